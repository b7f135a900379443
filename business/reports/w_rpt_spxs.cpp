#include "business/reports/report_folds.h"
#include "business/reports/report_window.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

namespace bizcore {

namespace {

// The products against the days of the month: the lines of the period folded
// into one row per product, its quantity of each day in the day's column.
// A day column holds one date only: a period in which two dates have the
// same day number is refused.
class w_rpt_spxs final : public ReportWindow {
public:
    w_rpt_spxs() : ReportWindow(spec()) { dw_data.setDataObject(QStringLiteral("dw_rpt_spxs_data")); }

    static ReportSpec spec()
    {
        ReportSpec s;
        s.title = QStringLiteral("商品销售明细表");
        s.layout = QStringLiteral("dw_rpt_spxs");
        s.shopsRead = true;
        // The layout's texts stand as written: only the frame is translated.
        return s;
    }

    void reportReads(rt::ReadAhead& ahead) override
    {
        if (report::sharesADayColumn(periodStart().date(), periodEnd().date()))
            return;
        dw_data.setTransObject(rt::sqlca());
        dw_data.readAhead(ahead, arguments());
    }

    void ue_refresh() override
    {
        dw_rpt->setFocus();
        if (report::sharesADayColumn(periodStart().date(), periodEnd().date())) {
            rt::messageBox(
                gs_msgtitle,
                f_lang(QStringLiteral("所选期间有两天的日期号相同，不能分到同一天的栏里，请选择一个月以内的期间！")),
                rt::Icon::Exclamation);
            return;
        }
        dw_rpt->setRedraw(false);
        dw_rpt->reset();
        int read = 0;
        brix::readReport(chosenShop(), [&](rt::Transaction& t) {
            dw_data.setTransObject(t);
            read = dw_data.retrieve(arguments());
            return read >= 0;
        });
        dw_data.setTransObject(rt::sqlca());
        if (read >= 0)
            report::foldDayTable(dw_data, dw_rpt->dataStore());
        else
            rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + dw_data.lastError(),
                           rt::Icon::Exclamation);
        dw_rpt->setRedraw(true);
        rt::DataStore& ds = dw_rpt->dataStore();
        report::setLayoutText(ds, QStringLiteral("t_title2"), periodLine());
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    }

    rt::DataStore dw_data;
};

} // namespace

void register_w_rpt_spxs(rt::Registrar& r) { r.window<w_rpt_spxs>(QStringLiteral("w_rpt_spxs")); }

} // namespace bizcore
