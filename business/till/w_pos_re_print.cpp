/*
 * Lists bills, narrows them by one search field and prints the receipt of the current one again.
 * open() retrieves the list, and a search only filters the rows already there without another
 * query. The button, a double click and the grid's Enter event all go through cb_print, whose
 * handler prints one receipt and closes the dialog.
 */
#include "business/till/w_pos_re_print.h"

#include "business/till/dialog_parts.h"
#include "business/till/till_receipt.h"
#include "frame/list_nav.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

const rt::EventTable<w_pos_re_print>& w_pos_re_print::userEvents()
{
    static const rt::EventTable<w_pos_re_print> table{{"ue_refresh", &w_pos_re_print::ue_refresh}};
    return table;
}

w_pos_re_print::w_pos_re_print()
{
    frameDialog(this, QStringLiteral("小票重打"), 1774, 1660);
    setFixedSizeUnits(1774, 1660);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 18, 4, 1728, 200, 0, 0, 12},
        {Text, "st_find", "查找:", 60, 84, 180, 72, 0, 0, 12},
        {Edit, "sle_find", "", 240, 68, 560, 96, 2, SelectOnFocus, 12},
        {PictureButton, "pb_find", "Preview!", 810, 64, 110, 100, 3},
        {Button, "cb_print", "打印", 1000, 60, 340, 108, 4, 0, 12},
        {Button, "cb_close", "关闭", 1370, 60, 340, 108, 5, 0, 12},
        {Grid, "dw_bill", "dw_pos_re_print", 18, 220, 1728, 1320, 1},
        {Grid, "dw_print", "", 0, 0, 0, 0, 0, Hidden},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_find", st_find)
        .bind("sle_find", sle_find)
        .bind("pb_find", pb_find)
        .bind("cb_print", cb_print)
        .bind("cb_close", cb_close)
        .bind("dw_bill", dw_bill)
        .bind("dw_print", dw_print);
    dw_bill->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Enter in the search field acts as a click on the search button.
    sle_find->onKey = [this](int key, int) {
        if (key == 13)
            pb_find->triggerClicked();
    };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    cb_print->onClicked = [this] { cb_print_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
    dw_bill->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_bill, row);
    });
    dw_bill->on(QStringLiteral("rowfocuschanged"), [this](int row) {
        if (row > 0) {
            frame::highlightOnly(*dw_bill, row);
            dw_bill->scrollToRow(row);
        }
    });
    // The position of the double click is not looked at, because cb_print_clicked() checks the
    // current row itself.
    dw_bill->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { cb_print->triggerClicked(); });
    dw_bill->on(QStringLiteral("ue_keyenter"), [this] { cb_print->triggerClicked(); });
}

void w_pos_re_print::open()
{
    ue_refresh();
    // The focus starts in the list, where the grid's Enter event prints the current row.
    dw_bill->setFocus(Qt::OtherFocusReason);
}

void w_pos_re_print::ue_refresh()
{
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->retrieve();
}

// Turns the typed text into a filter: "25.5" gives BillMoney = 25.5, while "XS01" is compared as
// xs01 with the lowered ShowNO. Anything that parses as a number is taken as an amount, so a bill
// number of digits only is not searched as such. Empty input gives an empty filter, which shows
// all rows again.
QString w_pos_re_print::filterFor(const QString& typed)
{
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return {};
    // The key can go in without quotes, since it has just parsed as a number.
    if (rt::Decimal::parse(key))
        return QStringLiteral("BillMoney = ") + key;
    // The key is a literal of the filter, whatever quotes it holds.
    return QStringLiteral("Lower(ShowNO) = ") + rt::quoteLiteral(key.toLower());
}

void w_pos_re_print::pb_find_clicked()
{
    dw_bill->setFilter(filterFor(sle_find->text()));
    // setFilter() only stores the expression; this call applies it. Each search replaces the one
    // before and does not narrow it further.
    dw_bill->filter();
    // With no match the focus returns to the search field for another try.
    if (dw_bill->rowCount() > 0)
        dw_bill->setFocus(Qt::OtherFocusReason);
    else
        sle_find->setFocus(Qt::OtherFocusReason);
}

void w_pos_re_print::cb_print_clicked()
{
    const int row = dw_bill->getRow();
    // An empty list has no current row; nothing is printed and the dialog stays open.
    if (row < 1 || row > dw_bill->rowCount())
        return;
    fu_print(dw_bill->getItemString(row, QStringLiteral("BillNO")).trimmed());
    // Closes after the one receipt, whatever fu_print() returned.
    rt::close(this);
}

int w_pos_re_print::fu_print(const QString& ls_billno)
{
    // The till's one receipt: template, title, lines, printer, preview and
    // the printed mark all come from the receipt configuration.
    const bizcore::PrintOutcome out = bizcore::till::printReceipt(ls_billno, dw_print->dataStore());
    // Success needs both the print and the printed mark: a receipt that came out but could not be
    // marked gives 0.
    return out.printed() && out.marked ? 1 : 0;
}
