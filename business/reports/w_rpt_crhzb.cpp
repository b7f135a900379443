#include "business/reports/report_folds.h"
#include "business/reports/report_window.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

namespace bizcore {

namespace {

// The products' purchases against their deliveries in the period: one row
// for every product ever on a delivery line, named as the delivery lines
// name it. Each side is one
// grouped query, merged here by product code.
class w_rpt_crhzb final : public ReportWindow {
public:
    w_rpt_crhzb() : ReportWindow(spec())
    {
        dw_data.setDataObject(QStringLiteral("dw_rpt_crhzb_data"));
        dw_in.setDataObject(QStringLiteral("dw_rpt_sprk_data"));
        dw_prod.setDataObject(QStringLiteral("dw_rpt_crhzb_product"));
        using namespace rt::ctl;
        // The product box stands where the customer box would.
        static const rt::ControlRow controls[] = {
            {Text, "st_prod", "", 1563, 240, 219, 76, 0, Inherited | KeepFont},
            {Edit, "sle_prod", "", 1792, 224, 663, 104, 0, Inherited | KeepFont},
        };
        rt::ControlSet(this, client(), controls);
    }

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品出入汇总表");
        s.layout = QStringLiteral("dw_rpt_crhzb");
        s.translated = {QStringLiteral("t_title"),     QStringLiteral("productid_t"), QStringLiteral("productname_t"),
                        QStringLiteral("gg_t"),        QStringLiteral("inamount_t"),  QStringLiteral("inmoney_t"),
                        QStringLiteral("outamount_t"), QStringLiteral("outmoney_t")};
        s.customerShown = false;
        s.customerFilter = false;
        // Sums by product over the chosen shops, a line with its own note.
        s.shopsRead = true;
        return s;
    }

    void reportReads(rt::ReadAhead& ahead) override
    {
        const QList<rt::Value> all = arguments();
        const QList<rt::Value> args{all.at(0), all.at(1), all.at(2)};
        for (rt::DataStore* ds : {&dw_data, &dw_in, &dw_prod}) {
            ds->setTransObject(rt::sqlca());
            report::matchShops(*ds);
            ds->readAhead(ahead, ds == &dw_prod ? QList<rt::Value>{} : args);
        }
    }

    void ue_refresh() override
    {
        dw_rpt->setFocus();
        dw_rpt->setRedraw(false);
        dw_rpt->reset();
        const QList<rt::Value> all = arguments();
        const QList<rt::Value> args{all.at(0), all.at(1), all.at(2)};
        QString failed;
        // The three sides in one read of the chosen shops.
        const bool ok = brix::readReport(chosenShop(), [&](rt::Transaction& t) {
            // Of one another's answers none depends on another's: together.
            rt::ReadAhead ahead(t);
            for (rt::DataStore* ds : {&dw_data, &dw_in, &dw_prod}) {
                ds->setTransObject(t);
                report::matchShops(*ds);
                ds->readAhead(ahead, ds == &dw_prod ? QList<rt::Value>{} : args);
            }
            ahead.send();
            for (rt::DataStore* ds : {&dw_data, &dw_in, &dw_prod}) {
                if ((ds == &dw_prod ? ds->retrieve() : ds->retrieve(args)) < 0) {
                    failed = ds->lastError();
                    return false;
                }
            }
            return true;
        });
        for (rt::DataStore* ds : {&dw_data, &dw_in, &dw_prod})
            ds->setTransObject(rt::sqlca());
        if (!ok)
            rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + failed, rt::Icon::Exclamation);
        else
            report::mergeInOut(dw_data, dw_in, dw_prod, dw_rpt->dataStore());
        dw_rpt->setRedraw(true);
        rt::DataStore& ds = dw_rpt->dataStore();
        report::setLayoutText(ds, QStringLiteral("t_title2"), periodLine());
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    }

    rt::DataStore dw_data, dw_in, dw_prod;
};

} // namespace

void register_w_rpt_crhzb(rt::Registrar& r) { r.window<w_rpt_crhzb>(QStringLiteral("w_rpt_crhzb")); }

} // namespace bizcore
