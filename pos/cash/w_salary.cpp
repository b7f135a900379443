/*
 * Shows, works out and saves the salary sheet of one month. ue_retrieve() fills dw_main from the
 * saved lines or, when the month has none, from its commissions; ue_calc() refreshes the
 * commissions in the grid, and ue_save() collects the rows and stores them. year() and month()
 * read the drop-down lists on each call, so the lists decide which month a method works on.
 * ib_saved records whether the sheet came from or went to storage, and showState() turns it into
 * the state text. The buttons and the named user events lead to the same methods.
 */
#include "pos/cash/w_salary.h"

#include "business/reports/report_base.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

constexpr qint64 kNavy = 8388608;
constexpr qint64 kRed = 255;

const rt::ControlRow kControls[] = {
    {Text, "st_year", "年份：", 40, 52, 240, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {DropDown, "ddlb_year", "", 290, 40, 360, 108, 10},
    {Text, "st_month", "月份：", 680, 52, 240, 92, 0, AlignRight, 0, nullptr, 400, kNavy},
    {DropDown, "ddlb_month", "", 930, 40, 260, 108, 20},
    {Button, "cb_read", "读取", 1240, 36, 340, 112, 30},
    {Text, "st_state", "", 1640, 52, 1200, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Grid, "dw_main", "dw_salary", 40, 190, 3560, 1400, 40},
    {Button, "cb_calc", "重新计算提成", 40, 1640, 560, 120, 50},
    {Button, "cb_save", "保存", 1280, 1640, 400, 120, 60},
    {Button, "cb_print", "打印", 1720, 1640, 400, 120, 70},
    {Button, "cb_export", "导出", 2160, 1640, 400, 120, 80},
    {Button, "cb_close", "关闭", 2600, 1640, 400, 120, 90},
};

// A null cell counts as 0, so a line whose pay or deduction was left blank can still be saved.
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

} // namespace

// ue_refresh shares the handler of ue_retrieve: a refresh reads the month again and replaces the
// rows, including edits that were not saved.
const rt::EventTable<w_salary>& w_salary::userEvents()
{
    static const rt::EventTable<w_salary> table{
        {"ue_retrieve", &w_salary::ue_retrieve}, {"ue_refresh", &w_salary::ue_retrieve},
        {"ue_calc", &w_salary::ue_calc},         {"ue_save", &w_salary::ue_save},
        {"ue_print", &w_salary::ue_print},       {"ue_export", &w_salary::ue_export},
    };
    return table;
}

w_salary::w_salary()
{
    setTitle(QStringLiteral("员工工资管理"));
    resizeUnits(3660, 1900);
    setCentered(true);
    setBackColor(rt::windowBackColour());
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("st_year", st_year)
        .bind("ddlb_year", ddlb_year)
        .bind("st_month", st_month)
        .bind("ddlb_month", ddlb_month)
        .bind("cb_read", cb_read)
        .bind("st_state", st_state)
        .bind("dw_main", dw_main)
        .bind("cb_calc", cb_calc)
        .bind("cb_save", cb_save)
        .bind("cb_print", cb_print)
        .bind("cb_export", cb_export)
        .bind("cb_close", cb_close);
    cb_read->onClicked = [this] { ue_retrieve(); };
    cb_calc->onClicked = [this] { ue_calc(); };
    cb_save->onClicked = [this] { ue_save(); };
    cb_print->onClicked = [this] { ue_print(); };
    cb_export->onClicked = [this] { ue_export(); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_salary::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

namespace {

// The working month, else the clock's.
std::pair<int, int> workingMonth()
{
    const QDate today = rt::today();
    // Year and month fall back separately. With gv_year 0, gv_month 5 and a clock in March 2024
    // the result is 2024 and 5; a gv_month of 13 would give 3.
    return {gv_year > 0 ? int(gv_year) : today.year(), gv_month >= 1 && gv_month <= 12 ? int(gv_month) : today.month()};
}

} // namespace

void w_salary::openingReads(rt::ReadAhead& ahead)
{
    // open() selects this same month before it calls ue_retrieve(), so the read made ahead is for
    // the month the window opens with.
    const auto [y, m] = workingMonth();
    ShopDataService::monthSalariesAhead(ahead, y, m);
}

void w_salary::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* t : {st_year, st_month})
        t->setText(f_lang(t->text()));
    for (rt::CommandButton* b : {cb_read, cb_calc, cb_save, cb_print, cb_export, cb_close})
        b->setText(f_lang(b->text()));
    const QDate today = rt::today();
    const auto [y, m] = workingMonth();
    ddlb_year->reset();
    // The range spans the working year and the clock's year, whichever is earlier, so the year
    // selected below is in the list. A working year of 2020 on a 2024 clock lists 2015 to 2025.
    for (int i = std::min(y, today.year()) - 5; i <= std::max(y, today.year()) + 1; ++i)
        ddlb_year->addItem(QString::number(i));
    ddlb_year->selectItem(QString::number(y));
    ddlb_month->reset();
    for (int i = 1; i <= 12; ++i)
        ddlb_month->addItem(QString::number(i));
    ddlb_month->selectItem(QString::number(m));
    // Both lists must have their selection by now, because ue_retrieve() takes the month from
    // their text.
    ue_retrieve();
}

void w_salary::activate() { gv_window = this; }

// toInt() gives 0 for an empty or non-numeric text, which ue_retrieve() turns away as out of
// range.
int w_salary::year() const { return ddlb_year->text().trimmed().toInt(); }
int w_salary::month() const { return ddlb_month->text().trimmed().toInt(); }

// Shows ib_saved as it stands, so a caller sets the flag first: navy for a saved month, red for
// one not saved yet.
void w_salary::showState()
{
    st_state->setText(f_lang(ib_saved ? QStringLiteral("本月工资已保存") : QStringLiteral("本月工资尚未保存")));
    rt::setTextColorCode(st_state, ib_saved ? kNavy : kRed);
}

void w_salary::ue_retrieve()
{
    // Without a usable year and month the grid is left as it is and no message appears.
    if (year() < 1 || month() < 1 || month() > 12)
        return;
    const ShopDataService service;
    QList<SalaryLine> lines;
    QString error;
    // A failed read returns before the grid is reset, so the rows on screen survive it.
    if (!service.savedSalaries(year(), month(), &lines, &error)) {
        say(QStringLiteral("数据读取没有成功！") + error);
        return;
    }
    // No saved lines means the month was not saved yet. Only then does the next test read the
    // commissions into the same list; a saved month keeps the commissions it was stored with until
    // ue_calc() is run.
    ib_saved = !lines.isEmpty();
    if (!ib_saved && !service.monthCommissions(year(), month(), &lines, &error)) {
        say(QStringLiteral("数据读取没有成功！") + error);
        return;
    }
    // Drawing is off while the rows are replaced, and no return may come between here and
    // setRedraw(true), or the grid would stay frozen.
    dw_main->setRedraw(false);
    dw_main->reset();
    for (const SalaryLine& l : lines) {
        // Row 0 means append; the call returns the number of the new row, counted from 1.
        const int r = dw_main->insertRow(0);
        dw_main->setItem(r, QStringLiteral("salesmanid"), l.code);
        dw_main->setItem(r, QStringLiteral("salesmanname"), l.name);
        dw_main->setItem(r, QStringLiteral("basepay"), l.basePay);
        dw_main->setItem(r, QStringLiteral("deduction"), l.deduction);
        dw_main->setItem(r, QStringLiteral("commission"), l.commission);
        dw_main->setItem(r, QStringLiteral("rem"), l.rem);
    }
    // The rows just loaded were set by code, so their change marks are cleared and do not count as
    // edits.
    dw_main->resetUpdate();
    dw_main->setRedraw(true);
    showState();
}

// Updates the rows in place instead of reloading them, so base pay, deductions and remarks typed
// since the last save are kept. The results stay in the grid until ue_save() stores them.
void w_salary::ue_calc()
{
    QList<SalaryLine> lines;
    QString error;
    if (!ShopDataService().monthCommissions(year(), month(), &lines, &error)) {
        say(QStringLiteral("数据读取没有成功！") + error);
        return;
    }
    // Takes over the cell still being edited before rows are added or set from code.
    dw_main->acceptText();
    for (const SalaryLine& l : lines) {
        int row = 0;
        // The search ends at the first row with the code, as row is then no longer 0. The grid's
        // code is trimmed because stored codes may carry padding that would defeat the comparison.
        for (int r = 1; r <= dw_main->rowCount() && row == 0; ++r)
            if (dw_main->getItemString(r, QStringLiteral("salesmanid")).trimmed() == l.code)
                row = r;
        // A salesman added since the sheet was saved joins it.
        if (row == 0) {
            row = dw_main->insertRow(0);
            dw_main->setItem(row, QStringLiteral("salesmanid"), l.code);
            dw_main->setItem(row, QStringLiteral("salesmanname"), l.name);
            dw_main->setItem(row, QStringLiteral("basepay"), Decimal(0));
            dw_main->setItem(row, QStringLiteral("deduction"), Decimal(0));
        }
        // Runs for found and newly added rows alike; it is the one column this method overwrites
        // in an existing row.
        dw_main->setItem(row, QStringLiteral("commission"), l.commission);
    }
}

void w_salary::ue_save()
{
    // A negative result means the value in the cell being edited was not accepted, so nothing is
    // saved until it is corrected.
    if (dw_main->acceptText() < 0)
        return;
    QList<SalaryLine> lines;
    for (int r = 1; r <= dw_main->rowCount(); ++r) {
        SalaryLine l;
        l.code = dw_main->getItemString(r, QStringLiteral("salesmanid")).trimmed();
        l.name = dw_main->getItemString(r, QStringLiteral("salesmanname")).trimmed();
        l.basePay = dec(dw_main->getItem(r, QStringLiteral("basepay")));
        l.deduction = dec(dw_main->getItem(r, QStringLiteral("deduction")));
        l.commission = dec(dw_main->getItem(r, QStringLiteral("commission")));
        l.rem = dw_main->getItemString(r, QStringLiteral("rem")).trimmed();
        lines << l;
    }
    QString error;
    // The whole sheet goes to the service in one call under the chosen month. On failure the
    // change marks and ib_saved stay as they were, so the sheet still stands as unsaved work.
    if (!ShopDataService().saveSalaries(year(), month(), lines, rt::now(), &error)) {
        say(QStringLiteral("数据保存没有成功！") + error);
        return;
    }
    // Cleared only after the write succeeded, since the grid now equals what is stored.
    dw_main->resetUpdate();
    ib_saved = true;
    showState();
    say(QStringLiteral("工资数据保存成功！"));
}

void w_salary::ue_print()
{
    // Without this a value typed but not yet left would be missing from the printout, which is
    // made from the data store behind the grid.
    dw_main->acceptText();
    f_printview(Value(QString()), dw_main->dataStore());
}

void w_salary::ue_export()
{
    dw_main->acceptText();
    // The period is given as text: year 2024 and month 3 become "2024年3月".
    bizcore::report::exportReport(*dw_main, title(), QStringLiteral("%1年%2月").arg(year()).arg(month()));
}

// Registers the class under its name, so the window can be opened by that text.
POS_REGISTER(salary) { r.window<w_salary>(QStringLiteral("w_salary")); }

} // namespace pos
