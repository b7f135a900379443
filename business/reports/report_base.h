#pragma once

#include "runtime/core/value.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace rt {
class DataStore;
class DataWindow;
class DatePicker;
class DropDownListBox;
class ReadAhead;
class Transaction;
Transaction& sqlca();
} // namespace rt

// What every report window shares, whatever window it is built on: the
// period of two date pickers (the working month's first day to today, read
// from 00:00:00 of the first day to 23:59:59 of the last), the filter values
// its layouts bind, the period line, printing and the export.
namespace bizcore::report {

// The first day of the working month (gv_year, gv_month), else of today's.
QDate firstOfWorkingMonth();

// A picker of the report windows: 1800-01-01 to 2999-12-31, calendar
// drop-down, 宋体 12 points.
rt::DatePicker* makePicker(QWidget* parent, const char* name);
// A picker of a control table given the same range and calendar.
void setUpPicker(rt::DatePicker* dp);
// Sets the pickers to the working month's first day and today.
void resetPeriod(rt::DatePicker* start, rt::DatePicker* end);
// The date a picker shows.
QDate pickerDate(const rt::DatePicker* dp);

// A typed filter as the layouts' LIKE arguments take it (the layout adds the
// "%"): blanks around it removed.
rt::Value prefix(const QString& typed);
// A code or name that was chosen, compared with "="; "" for none.
rt::Value chosen(const QString& entry);

// What the period line names: the bounds and the partners actually filtered
// by (empty: none).
struct PeriodLine {
    QDate start, end;
    QString separator = QStringLiteral(" 至 ");
    QString customer, product; // the shown names of the partners filtered by
    QString shop;              // the chain's office's choice of shops: "全部门店", "3 东门店"
    QString text() const;      // "日期：2026-01-01 至 2026-01-31 客户：… 商品：… 门店：…"
};

// The shops a report of the chain's office reads (brix::ReportRead): every
// shop, "全部门店" (brix::kEveryShop), then each shop by its code and name,
// in the order of their codes. Empty for any other session: a shop's login,
// a file, the first edition.
struct ShopChoice {
    qint32 key;
    QString label; // "全部门店", "3 东门店"
};
QList<ShopChoice> officeShops(rt::Transaction& t = rt::sqlca());
// Their read, for an opening's declared reads: false (nothing added) where
// none are offered, so that the session reads its own shop.
bool officeShopsAhead(rt::ReadAhead& ahead, rt::Transaction& t = rt::sqlca());
// Fills a box with them, 全部门店 first and chosen; false (the box left
// empty) when there are none.
bool fillShopChoice(rt::DropDownListBox& box, const QList<ShopChoice>& shops);
// A layout's shop column (regid, a row's key) names each shop as the box
// does ("3 东门店"); while shown, it is made wide enough for the longest.
// A layout without the column, or no shops, is left as it is.
void nameShopColumn(rt::DataStore& ds, const QList<ShopChoice>& shops);
// The shop of a row the office read (its regid column): 0 for the chain's
// own rows, and where no shops are offered (a shop's login reads its own).
// A command on the row names it by this shop and its key.
qint32 rowShop(const rt::DataStore& rows, int row, const QList<ShopChoice>& shops);

// A report statement's shop match on a chain's database, for the tables the
// first edition keeps without a RegID (T_BillIn, T_Supplier), which no
// statement can name there: a document joined to its lines by the number
// alone ("ON A.BillNO = B.BillNO", of a layout or a template designed from
// one) also matches their shop, and the first edition's shop column
// ("'' AS RegID") reads the row's. Elsewhere the statement stays as written.
void matchShops(rt::DataStore& ds, rt::Transaction& t = rt::sqlca());

// The text of a layout text object; has (when given) says whether the
// layout holds the object at all.
QString layoutText(rt::DataStore& ds, const QString& object, bool* has = nullptr);
// Sets it where the layout holds the object; false when it does not.
bool setLayoutText(rt::DataStore& ds, const QString& object, const QString& text);
// The layout's computed fields that show an option (f_getkey('…')) take
// its value, read once now: the report asks the server again at no
// repaint, row change, refresh or print.
void settleOptionFields(rt::DataStore& ds);

// The printer set-up, then the preview on paper ("" is A4), a layout wider
// than the paper zoomed to its width as the page set-up's best scale does,
// down to 71 %, turned to landscape where upright it needs less; wider
// still, it prints turned across sheets at its own zoom. A template's page
// prints as laid out. Cancel in the
// set-up prints nothing; withSetup false goes straight to the preview.
// True when the preview opened.
bool printReport(rt::DataStore& ds, const QString& paper, bool withSetup);

// A list's rows printed as a report prints: the printer set-up (unless
// withSetup is false: the preview's 打印 asks for the printer), then the
// preview of a copy headed by title and, under it, title2 (the period and
// whose list it is), on paper ("" is A4; the preview's page set-up changes
// it), zoomed to one page's width as the page set-up's best scale does (a
// list too wide for portrait turns landscape). No template's page applies:
// the one the till published for its receipts stays the till's. True when
// the preview opened.
bool printList(rt::DataStore& list, const QString& title, const QString& title2, const QString& paper = {},
               bool withSetup = true);

// The shown rows to a workbook with the two title lines; redrawing is off
// meanwhile.
void exportReport(rt::DataWindow& dw, const QString& title, const QString& title2);

} // namespace bizcore::report

namespace bizcore {

// A report window built on Window: the two pickers and the period they give.
// The window places the pickers; makePeriodPickers sets their defaults.
template <class Window> class ReportBase : public Window {
public:
    using Window::Window;

    QDateTime periodStart() const { return QDateTime(report::pickerDate(dp_start), QTime(0, 0)); }
    QDateTime periodEnd() const { return QDateTime(report::pickerDate(dp_end), QTime(23, 59, 59)); }
    static rt::Value prefix(const QString& typed) { return report::prefix(typed); }
    static rt::Value chosen(const QString& entry) { return report::chosen(entry); }

    rt::DatePicker *dp_start = nullptr, *dp_end = nullptr;

protected:
    void makePeriodPickers(QWidget* parent)
    {
        dp_start = report::makePicker(parent, "dp_start");
        dp_end = report::makePicker(parent, "dp_end");
        report::resetPeriod(dp_start, dp_end);
    }
    // The same for pickers a control table made.
    void usePeriodPickers()
    {
        report::setUpPicker(dp_start);
        report::setUpPicker(dp_end);
        report::resetPeriod(dp_start, dp_end);
    }
};

} // namespace bizcore
