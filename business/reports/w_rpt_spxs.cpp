#include "business/reports/report_window.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QHash>
#include <array>
#include <vector>

namespace bizcore {

namespace {

using rt::Decimal;

// Columns of dw_rpt_spxs: the product, the average price, the 31 day
// columns C01…C31, the total quantity and amount.
constexpr int kProductId = 1, kName = 2, kGg = 3, kUnit = 4, kPrice = 5, kFirstDay = 6, kTotalNum = 37,
              kTotalMoney = 38;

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
        s.translated = {QStringLiteral("t_title"),      QStringLiteral("productname_t"), QStringLiteral("gg_t"),
                        QStringLiteral("unit_t"),       QStringLiteral("price_t"),       QStringLiteral("c_sum_t"),
                        QStringLiteral("c_summoney_t"), QStringLiteral("t_unit")};
        return s;
    }

    // Whether two dates of the period fall into one day column.
    static bool sharesADayColumn(const QDate& start, const QDate& end)
    {
        if (start > end)
            return false;
        if (start.daysTo(end) >= 31)
            return true;
        QList<int> seen;
        for (QDate d = start; d <= end; d = d.addDays(1)) {
            if (seen.contains(d.day()))
                return true;
            seen << d.day();
        }
        return false;
    }

    void ue_refresh() override
    {
        dw_rpt->setFocus();
        if (sharesADayColumn(periodStart().date(), periodEnd().date())) {
            rt::messageBox(
                gs_msgtitle,
                f_lang(QStringLiteral("所选期间有两天的日期号相同，不能分到同一天的栏里，请选择一个月以内的期间！")),
                rt::Icon::Exclamation);
            return;
        }
        dw_rpt->setRedraw(false);
        dw_rpt->reset();
        dw_data.setTransObject(rt::sqlca());
        if (dw_data.retrieve(arguments()) >= 0)
            fold();
        else
            rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + dw_data.lastError(),
                           rt::Icon::Exclamation);
        dw_rpt->setRedraw(true);
        rt::DataStore& ds = dw_rpt->dataStore();
        report::setLayoutText(ds, QStringLiteral("t_title2"), periodLine());
        report::setLayoutText(ds, QStringLiteral("t_user"), gs_username);
    }

    rt::DataStore dw_data;

private:
    struct Product {
        std::array<Decimal, 31> days{};
        Decimal quantity, money;
    };

    void fold()
    {
        rt::DataStore& out = dw_rpt->dataStore();
        const int lines = dw_data.rowCount();
        if (lines == 0) {
            // An empty period still shows its day columns, at 0.
            const int r = out.insertRow(0);
            for (int c = 0; c < 31; ++c)
                out.setItem(r, kFirstDay + c, rt::Value(Decimal(0)));
            return;
        }
        const int cDay = dw_data.columnNumber(QStringLiteral("nday"));
        const int cId = dw_data.columnNumber(QStringLiteral("productid"));
        const int cName = dw_data.columnNumber(QStringLiteral("productname"));
        const int cGg = dw_data.columnNumber(QStringLiteral("gg"));
        const int cUnit = dw_data.columnNumber(QStringLiteral("unit"));
        const int cAmount = dw_data.columnNumber(QStringLiteral("amount"));
        const int cMoney = dw_data.columnNumber(QStringLiteral("billmoney"));
        // A product's row by its code (codes compare without regard to case).
        QHash<QString, int> rowOf;
        std::vector<Product> products;
        for (int l = 1; l <= lines; ++l) {
            const QString id = dw_data.getItemString(l, cId);
            const QString key = id.toLower();
            auto it = rowOf.find(key);
            if (it == rowOf.end()) {
                const int r = out.insertRow(0);
                out.setItem(r, kProductId, rt::Value(id));
                out.setItem(r, kName, dw_data.getItem(l, cName));
                out.setItem(r, kGg, dw_data.getItem(l, cGg));
                out.setItem(r, kUnit, dw_data.getItem(l, cUnit));
                it = rowOf.insert(key, r);
                products.emplace_back();
            }
            Product& p = products[size_t(*it - 1)];
            const int day = int(dw_data.getItem(l, cDay).toLong());
            const rt::Value a = dw_data.getItem(l, cAmount);
            const rt::Value m = dw_data.getItem(l, cMoney);
            const Decimal amount = a.isNull() ? Decimal(0) : a.toDecimal();
            const Decimal money = m.isNull() ? Decimal(0) : m.toDecimal();
            if (day >= 1 && day <= 31)
                p.days[size_t(day - 1)] += amount;
            p.quantity += amount;
            p.money += money;
        }
        for (int r = 1; r <= int(products.size()); ++r) {
            const Product& p = products[size_t(r - 1)];
            for (int c = 0; c < 31; ++c)
                out.setItem(r, kFirstDay + c, rt::Value(p.days[size_t(c)]));
            out.setItem(r, kTotalNum, rt::Value(p.quantity));
            out.setItem(r, kTotalMoney, rt::Value(p.money));
            const bool none = p.quantity.isZero() || p.money.isZero();
            out.setItem(r, kPrice, rt::Value(none ? Decimal(0) : (p.money / p.quantity).round(2)));
        }
    }
};

} // namespace

void register_w_rpt_spxs(rt::Registrar& r) { r.window<w_rpt_spxs>(QStringLiteral("w_rpt_spxs")); }

} // namespace bizcore
