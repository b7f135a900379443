/*
 * Gives the report windows their shared steps: the period pickers and filter values, the office's
 * choice of shops, changes to a layout or its statement before it is used, and printing and
 * export. The shop functions pass one list along: officeShops reads it, fillShopChoice offers it,
 * and nameShopColumn and rowShop translate a row's regid with it; an empty list switches them off.
 * Layouts are read and changed through describe and modify texts. printReport and printList end in
 * the same preview step, but printList first builds a headed copy.
 */
#include "business/reports/report_base.h"

#include "client/globals.h"
#include "common/dwtoexcel.h"
#include "common/f_print.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/rendersource.h"
#include "runtime/dw/text_fit.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <QRegularExpression>

namespace bizcore::report {

// The globals count when both are in range: 2026 and 3 give 2026-03-01, while a year of 0 or a
// month of 13 falls back to the first of today's month.
QDate firstOfWorkingMonth()
{
    // Read once, so that year and month of the fallback come from the same day even when the call
    // runs across midnight.
    const QDate today = rt::today();
    return (gv_year > 0 && gv_month >= 1 && gv_month <= 12) ? QDate(gv_year, gv_month, 1)
                                                            : QDate(today.year(), today.month(), 1);
}

// The picker gets range, calendar and font but no date; resetPeriod sets that afterwards.
rt::DatePicker* makePicker(QWidget* parent, const char* name)
{
    auto* dp = new rt::DatePicker(parent);
    dp->setObjectName(QString::fromLatin1(name));
    setUpPicker(dp);
    rt::setControlFont(dp, QStringLiteral("宋体"), -12);
    return dp;
}

void setUpPicker(rt::DatePicker* dp)
{
    dp->setMinimumDate(QDate(1800, 1, 1));
    dp->setMaximumDate(QDate(2999, 12, 31));
    dp->setCalendarPopup(true);
}

// The end is today, not the working month's last day: working month 2026-01 opened on 2026-03-05
// gives 2026-01-01 to 2026-03-05. Both pickers stand at 00:00; ReportBase::periodEnd puts 23:59:59
// on the end's date.
void resetPeriod(rt::DatePicker* start, rt::DatePicker* end)
{
    start->setValue(QDateTime(firstOfWorkingMonth(), QTime(0, 0)));
    end->setValue(QDateTime(rt::today(), QTime(0, 0)));
}

// Drops the picker's time of day, so that the period's bounds take their times from ReportBase
// alone.
QDate pickerDate(const rt::DatePicker* dp) { return dp->value().toDateTime().date(); }

namespace {

// An empty text binds as "", never as null: the layouts compare with ''.
rt::Value text(const QString& s) { return rt::Value(s.isEmpty() ? QStringLiteral("") : s); }

} // namespace

// Blanks alone become "", which leaves just the layout's "%" to match by.
rt::Value prefix(const QString& typed) { return text(typed.trimmed()); }

// Inner blanks stay, since the value is compared whole: " 3 A " binds as "3 A".
rt::Value chosen(const QString& entry) { return text(entry.trimmed()); }

QString PeriodLine::text() const
{
    QString line = QStringLiteral("日期：") + start.toString(QStringLiteral("yyyy-MM-dd")) + separator
        + end.toString(QStringLiteral("yyyy-MM-dd"));
    // A filter that is empty drops out together with its label, so the line names just what
    // narrowed the rows.
    if (!customer.isEmpty())
        line += QStringLiteral(" 客户：") + customer;
    if (!product.isEmpty())
        line += QStringLiteral(" 商品：") + product;
    if (!shop.isEmpty())
        line += QStringLiteral(" 门店：") + shop;
    return line;
}

namespace {

// Codes are whole numbers: in their order, 2 before 10.
const QString kOfficeShops =
    QStringLiteral("SELECT RegID, ShopName FROM T_ShopLogin WHERE RegID <> '' ORDER BY length(RegID), RegID");

// Comparing with QString() holds for a null and for an empty login shop alike, so either counts as
// the office.
bool choosesShops(rt::Transaction& t)
{
    return brix::serverDatabase(t) && t.isChainDatabase() && t.loginShop() == QString();
}

} // namespace

// Uses the same test and the same statement text as officeShops, so what is declared ahead is what
// is read later. Change the two together.
bool officeShopsAhead(rt::ReadAhead& ahead, rt::Transaction& t)
{
    if (!choosesShops(t))
        return false;
    ahead.add(kOfficeShops);
    return true;
}

QList<ShopChoice> officeShops(rt::Transaction& t)
{
    if (!choosesShops(t))
        return {};
    rt::RowSet rows;
    // A failed read gives the same empty list as a session without a choice: no box entries and no
    // names in the shop column.
    if (t.select(kOfficeShops, {}, rows) != 0)
        return {};
    // The entry for the whole chain must come first, because fillShopChoice selects position 1.
    QList<ShopChoice> out{{brix::kEveryShop, QStringLiteral("全部门店")}};
    for (int r = 1; r <= rows.rowCount(); ++r) {
        const QString code = rows.value(r, 1).toString();
        const QString name = rows.value(r, 2).toString().trimmed();
        // The key is the code as a number and the label keeps its text: code "3" with a name gives
        // key 3 and "3 name", without a name just "3".
        out.append({code.toInt(), name.isEmpty() ? code : code + u' ' + name});
    }
    return out;
}

// Entries go in by list order, so box position n stands for shops[n - 1]. The reset comes first,
// so a refill does not double them and an empty list leaves no old ones.
bool fillShopChoice(rt::DropDownListBox& box, const QList<ShopChoice>& shops)
{
    box.reset();
    for (const ShopChoice& s : shops)
        box.addItem(s.label);
    if (shops.isEmpty())
        return false;
    box.selectItem(1);
    return true;
}

void nameShopColumn(rt::DataStore& ds, const QList<ShopChoice>& shops)
{
    if (shops.isEmpty() || ds.columnNumber(QStringLiteral("regid")) < 1)
        return;
    QList<QPair<QString, QString>> names;
    QStringList labels;
    for (const ShopChoice& s : shops) {
        // This entry is a choice for the whole read, not the key of a row, so it gets no place in
        // the column's code table.
        if (s.key == brix::kEveryShop)
            continue;
        // The pair is shown text, then stored value: "3 name" is displayed for a regid of "3".
        names.append({s.label, QString::number(s.key)});
        labels << s.label;
    }
    ds.modify(QStringLiteral("regid.values=") + rt::writeLayoutValue(rt::codeTableValues(names), rt::Quote::Double));
    // A hidden column needs no room, so its width stays as the layout has it.
    if (ds.describe(QStringLiteral("regid.visible")) == QLatin1String("1"))
        rt::fitColumnWidth(ds, QStringLiteral("regid"), labels);
}

// Rows count from 1. No shops, a row out of range, a layout without regid and a text that is not a
// number give 0, the same as the chain's own rows.
qint32 rowShop(const rt::DataStore& rows, int row, const QList<ShopChoice>& shops)
{
    if (shops.isEmpty() || row < 1 || row > rows.rowCount())
        return 0;
    const int column = rows.columnNumber(QStringLiteral("regid"));
    return column > 0 ? rows.getItemString(row, column).trimmed().toInt() : 0;
}

// Safe to repeat on one DataStore: BalanceReport calls it both before reading ahead and before a
// refresh. "ON A.BillNO = B.BillNO" becomes "ON A.BillNO = B.BillNO AND A.RegID = B.RegID"; on the
// second run the pattern's lookahead sees the added "AND A.RegID" and leaves the join alone.
void matchShops(rt::DataStore& ds, rt::Transaction& t)
{
    if (!brix::chainDatabase(t))
        return;
    // A join that matches the shop already (the COALESCE form too) stays.
    static const QRegularExpression join(
        QStringLiteral(R"(\bON\s+(\w+)\.BillNO\s*=\s*(\w+)\.BillNO\b(?!\s+AND\s+(?:COALESCE\(\s*)?\1\.RegID\b))"),
        QRegularExpression::CaseInsensitiveOption);
    // Once replaced by the plain column name, the literal is gone, so this pattern too finds
    // nothing on a second run.
    static const QRegularExpression column(QStringLiteral(R"('' AS RegID\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString sql = ds.getSQLSelect();
    QString matched = sql;
    matched.replace(join, QStringLiteral("ON \\1.BillNO = \\2.BillNO AND \\1.RegID = \\2.RegID"));
    matched.replace(column, QStringLiteral("RegID"));
    // The statement is set again just when it changed, and its present parameters go with it so
    // that the arguments still bind.
    if (matched != sql)
        ds.setSQLSelect(matched, ds.selectParams());
}

// An object of another type, such as a column, counts as not held: the result is then empty and
// has is false. That flag tells a missing object from a text that is empty.
QString layoutText(rt::DataStore& ds, const QString& object, bool* has)
{
    const QString type = ds.describe(object + QStringLiteral(".type"));
    const bool found = type == QLatin1String("text");
    if (has)
        *has = found;
    return found ? ds.describe(object + QStringLiteral(".text")) : QString();
}

bool setLayoutText(rt::DataStore& ds, const QString& object, const QString& text)
{
    bool has = false;
    layoutText(ds, object, &has);
    if (has)
        ds.modify(object + QStringLiteral(".text=") + rt::writeLayoutValue(text, rt::Quote::Double));
    return has;
}

// Replaces a field's expression by the option's value as a literal. The field no longer calls
// f_getkey then, so a later change of the option does not reach this layout, and a second call
// here passes the field by.
void settleOptionFields(rt::DataStore& ds)
{
    // The call must be the whole expression. One that joins it with other text does not match and
    // goes on being computed.
    static const QRegularExpression option(QStringLiteral(R"(^\s*f_getkey\s*\(\s*'([^'~]*)'\s*\)\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString objects = ds.describe(QLatin1String(rt::Layout::rootName) + QStringLiteral(".objects"));
    for (const QString& object : objects.split(u'\t', Qt::SkipEmptyParts)) {
        if (ds.describe(object + QStringLiteral(".type")) != QLatin1String("compute"))
            continue;
        QString expression = ds.describe(object + QStringLiteral(".expression"));
        // describe may hand the expression back in double quotes; with them on, the anchored
        // pattern would not match.
        if (expression.size() > 1 && expression.startsWith(u'"') && expression.endsWith(u'"'))
            expression = expression.mid(1, expression.size() - 2);
        const QRegularExpressionMatch m = option.match(expression);
        if (!m.hasMatch())
            continue;
        const QString value = f_getkey(rt::Value(m.captured(1)));
        ds.modify(object + QStringLiteral(".expression=")
                  + rt::writeLayoutValue(rt::quoteLiteral(value), rt::Quote::Double));
    }
}

namespace {

// The zooms the fit to the paper's width stays above. A report's 12-point
// figures still read at 71 %; a table wider than that (the 31 days of the
// product × day table) goes over more sheets at full size. A list keeps the
// page set-up's own floor.
constexpr int16_t kReportFitAbove = 70;
// Lower than the reports' floor, so a wide list is shrunk further before it spreads over sheets.
constexpr int16_t kListFitAbove = 40;

bool showPrint(rt::DataStore& ds, const QString& paper, bool withSetup, int16_t fitAbove)
{
    // Cancel in the set-up stops the print; no set-up to show is no Cancel.
    if (withSetup && rt::printSetup() == 0)
        return false;
    f_printview(rt::Value(paper), ds, fitAbove);
    return true;
}

} // namespace

bool printReport(rt::DataStore& ds, const QString& paper, bool withSetup)
{
    return showPrint(ds, paper, withSetup, kReportFitAbove);
}

// Works on a copy made from the list's own syntax, so the titles, the moved headings and the
// changed processing do not touch the list on screen. False means no layout, a copy that could not
// be created, or a cancelled set-up.
bool printList(rt::DataStore& list, const QString& title, const QString& title2, const QString& paper, bool withSetup)
{
    rt::DataStore page;
    if (!list.hasLayout() || page.create(list.describe(QStringLiteral("rizazarori.syntax"))) != 1)
        return false;
    // An empty list skips the copy of rows and still prints, with titles and headings.
    if (list.rowCount() > 0)
        list.rowsCopy(1, list.rowCount(), rt::Buffer::Primary, page, 1, rt::Buffer::Primary);
    // The titles go above the headings, across the list's width.
    constexpr int kTop = 16, kTitle = 100, kGap = 24, kTitle2 = 64;
    // 16 + 100 + 24 + 64 + 24 = 228: both titles with their gaps, by which the headings move down
    // and the header band grows.
    constexpr int kGrow = kTop + kTitle + kGap + kTitle2 + kGap;
    int width = 0;
    const QStringList names =
        page.describe(QStringLiteral("rizazarori.objects")).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        // A property that is no plain number leaves its flag false, and the object is then not
        // measured or not moved.
        bool xOk = false, wOk = false, yOk = false;
        const int x = page.describe(name + QStringLiteral(".x")).remove(u'"').toInt(&xOk);
        const int w = page.describe(name + QStringLiteral(".width")).remove(u'"').toInt(&wOk);
        const int y = page.describe(name + QStringLiteral(".y")).remove(u'"').toInt(&yOk);
        const QString band = page.describe(name + QStringLiteral(".band")).remove(u'"');
        // The width is the furthest right edge of what is shown: x 900 with width 300 gives 1200.
        // Hidden objects would widen the titles for nothing.
        if (xOk && wOk && page.describe(name + QStringLiteral(".visible")).remove(u'"') != QLatin1String("0"))
            width = std::max(width, x + w);
        // Objects outside the header band keep their y and follow the taller header.
        if (yOk && band == QLatin1String("header"))
            page.modify(name + QStringLiteral(".y=") + QString::number(y + kGrow));
    }
    const int header = page.describe(QStringLiteral("rizazarori.header.height")).remove(u'"').toInt();
    page.modify(QStringLiteral("rizazarori.header.height=%1").arg(header + kGrow));
    // A grid's lines would cross the titles: on paper the list is a table.
    page.modify(QStringLiteral("rizazarori.processing=0"));
    // The titles are created after the loop above; made before it, they would be pushed down with
    // the headings.
    const QString common = QStringLiteral("border='0' color='33554432' x='0' width='%1' font.face='宋体' "
                                          "background.mode='1' background.color='553648127'")
                               .arg(width);
    page.modify(QStringLiteral("create text(band=header name=t_title alignment='2' y='%1' height='%2' text='' "
                               "font.height='-16' font.weight='700' %3)")
                    .arg(kTop)
                    .arg(kTitle)
                    .arg(common));
    // Starts at 16 + 100 + 24 = 140 and ends at 204, which leaves 24 above the moved headings.
    page.modify(QStringLiteral("create text(band=header name=t_title2 alignment='0' y='%1' height='%2' text='' "
                               "font.height='-10' font.weight='400' %3)")
                    .arg(kTop + kTitle + kGap)
                    .arg(kTitle2)
                    .arg(common));
    // The titles were created empty and are filled here, so that quotes in a title pass through
    // writeLayoutValue instead of breaking the create text.
    setLayoutText(page, QStringLiteral("t_title"), title);
    setLayoutText(page, QStringLiteral("t_title2"), title2);
    DataStorePrintGrid grid(page);
    grid.setObjectProperty(QStringLiteral("rizazarori.print.paper.size"), lookupPaperCode(printPaperName(paper)));
    // The queue names the job by the list's layout, as it names the list's own print.
    grid.setObjectProperty(QStringLiteral("rizazarori.print.documentname"), rt::Value(list.dataObject()));
    const int kept = gv_styleid;
    // The preview runs with the global style at 0, and the kept value returns afterwards whether
    // the preview opened or the set-up was cancelled. Leave no early return between the two.
    gv_styleid = 0;
    const bool shown = showPrint(page, paper, withSetup, kListFitAbove);
    gv_styleid = kept;
    return shown;
}

void exportReport(rt::DataWindow& dw, const QString& title, const QString& title2)
{
    dw.setRedraw(false);
    f_dwtoexcel(dw.dataStore(), rt::Value(title), rt::Value(title2));
    dw.setRedraw(true);
}

} // namespace bizcore::report
