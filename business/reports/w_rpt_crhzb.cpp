#include "business/reports/report_window.h"
#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

#include <QMap>

namespace bizcore {

namespace {

using rt::Decimal;

// The products' purchases against their deliveries in the period: one row
// for every product ever on a delivery line and every product purchased in
// the period, named as the product table names it. Each side is one
// grouped query, merged here by product code.
class w_rpt_crhzb final : public ReportWindow {
public:
    w_rpt_crhzb() : ReportWindow(spec())
    {
        dw_data.setDataObject(QStringLiteral("dw_rpt_crhzb_data"));
        dw_in.setDataObject(QStringLiteral("dw_rpt_sprk_data"));
        dw_prod.setDataObject(QStringLiteral("dw_rpt_crhzb_product"));
        // The product box stands where the customer box would.
        rt::setGeometryUnits(st_prod, 1563, 240, 219, 76);
        rt::setGeometryUnits(sle_prod, 1792, 224, 663, 104);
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
        return s;
    }

    void ue_refresh() override
    {
        dw_rpt->setFocus();
        dw_rpt->setRedraw(false);
        dw_rpt->reset();
        const QList<rt::Value> all = arguments();
        const QList<rt::Value> args{all.at(0), all.at(1), all.at(2)};
        bool ok = true;
        for (rt::DataStore* ds : {&dw_data, &dw_in, &dw_prod}) {
            ds->setTransObject(rt::sqlca());
            if (ok && (ds == &dw_prod ? ds->retrieve() : ds->retrieve(args)) < 0) {
                ok = false;
                rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + ds->lastError(),
                               rt::Icon::Exclamation);
            }
        }
        if (ok)
            merge();
        dw_rpt->setRedraw(true);
        rt::DataStore& ds = dw_rpt->dataStore();
        report::setLayoutText(ds, QStringLiteral("t_title2"), periodLine());
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    }

    rt::DataStore dw_data, dw_in, dw_prod;

private:
    struct Figures {
        QString id;
        Decimal inAmount, inMoney, outAmount, outMoney;
    };

    static Decimal dec(const rt::Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

    void merge()
    {
        // By code, without regard to case, in code order.
        QMap<QString, Figures> rows;
        for (int r = 1; r <= dw_data.rowCount(); ++r) {
            const QString id = dw_data.getItemString(r, 1);
            Figures& f = rows[id.toLower()];
            f.id = id;
            f.outAmount += dec(dw_data.getItem(r, 2));
            f.outMoney += dec(dw_data.getItem(r, 3));
        }
        for (int r = 1; r <= dw_in.rowCount(); ++r) {
            const QString id = dw_in.getItemString(r, 1);
            Figures& f = rows[id.toLower()];
            if (f.id.isEmpty())
                f.id = id;
            f.inAmount += dec(dw_in.getItem(r, 2));
            f.inMoney += dec(dw_in.getItem(r, 3));
        }
        QHash<QString, int> named;
        for (int r = dw_prod.rowCount(); r >= 1; --r) // the first of a code wins
            named.insert(dw_prod.getItemString(r, 1).toLower(), r);
        rt::DataStore& out = dw_rpt->dataStore();
        for (const Figures& f : rows) {
            const int r = out.insertRow(0);
            out.setItem(r, 1, rt::Value(f.id));
            if (const auto p = named.constFind(f.id.toLower()); p != named.constEnd()) {
                out.setItem(r, 2, rt::Value(dw_prod.getItemString(*p, 2).trimmed()));
                out.setItem(r, 3, rt::Value(dw_prod.getItemString(*p, 3).trimmed()));
            }
            out.setItem(r, 4, rt::Value(f.inAmount));
            out.setItem(r, 5, rt::Value(f.inMoney));
            out.setItem(r, 6, rt::Value(f.outAmount));
            out.setItem(r, 7, rt::Value(f.outMoney));
        }
    }
};

} // namespace

void register_w_rpt_crhzb(rt::Registrar& r) { r.window<w_rpt_crhzb>(QStringLiteral("w_rpt_crhzb")); }

} // namespace bizcore
