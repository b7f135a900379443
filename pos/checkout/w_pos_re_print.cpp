/*
 * Shows a list of recent sales, narrows it by a typed key and prints the chosen sale's receipt
 * again. The constructor builds the controls and ties every way of printing to cb_print. Opening
 * posts ue_refresh, which fills dw_bill through ShopDataService; searches afterwards filter those
 * loaded rows without a new read. cb_print_clicked takes the bill number from the current row and
 * hands it to fu_print, so the current row is the state that the list events, the search and
 * printing share.
 */
#include "pos/checkout/w_pos_re_print.h"

#include "client/globals.h"
#include "frame/list_nav.h"
#include "pos/checkout/shop_receipt.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QPointer>
#include <QTimer>

namespace pos {

namespace {

using namespace rt::ctl;

// The names here must match those bound in the constructor. The three hidden grids are never shown
// to the user; their data stores are what fu_print works in.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 23, 0, 2414, 232, 0, 0, 12, "Tahoma"},
    {Text, "st_find", "查找:", 69, 88, 229, 76, 0, 0, 12, "Tahoma"},
    {Edit, "sle_find", "", 256, 72, 1234, 112, 20, SelectOnFocus, 12},
    {PictureButton, "pb_find", "Preview!", 1513, 84, 110, 96, 20},
    {Button, "cb_print", "打印", 1650, 80, 370, 112, 30, 0, 12},
    {Button, "cb_close", "关闭", 2030, 80, 370, 112, 30, 0, 12},
    {Grid, "dw_bill", "dw_pos_re_print", 0, 252, 2432, 1452, 10},
    {Grid, "dw_hy", "dw_pos_hy", 1184, 704, 297, 116, 0, Hidden},
    {Grid, "dw_pay", "dw_pos_pay", 1184, 840, 297, 116, 0, Hidden},
    {Grid, "dw_print", "dw_pos_bill", 1184, 992, 297, 116, 0, Hidden},
};

} // namespace

const rt::EventTable<w_pos_re_print>& w_pos_re_print::userEvents()
{
    // Built on the first call and then shared by all instances of the window.
    static const rt::EventTable<w_pos_re_print> table{{"ue_refresh", &w_pos_re_print::ue_refresh}};
    return table;
}

w_pos_re_print::w_pos_re_print()
{
    setTitle(QStringLiteral("小票重打"));
    setFixedSizeUnits(2482, 1812);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(palette().color(QPalette::Button));
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_find", st_find)
        .bind("sle_find", sle_find)
        .bind("pb_find", pb_find)
        .bind("cb_print", cb_print)
        .bind("cb_close", cb_close)
        .bind("dw_bill", dw_bill)
        .bind("dw_hy", dw_hy)
        .bind("dw_pay", dw_pay)
        .bind("dw_print", dw_print);
    dw_bill->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list's columns as wide as this window's list.
    dw_bill->modify(QStringLiteral("c_row.X=5 c_row.Width=251 c_row_t.X=5 c_row_t.Width=251 showno.X=274 "
                                   "showno.Width=672 showno_t.X=274 showno_t.Width=672 billmoney.X=960 "
                                   "billmoney.Width=859 billmoney_t.X=960 billmoney_t.Width=859"));
    // Key 13 is Enter, so typing a key and pressing Enter takes the same path as clicking pb_find.
    sle_find->onKey = [this](int key, int) {
        if (key == 13)
            pb_find->triggerClicked();
    };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    cb_print->onClicked = [this] { cb_print_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
    // A click that hits no row reports a row below 1 and leaves the highlight where it was.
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
    // Double click and Enter both go through the button, so what prints is the list's current row
    // and not a row the event reports.
    dw_bill->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { cb_print->triggerClicked(); });
    dw_bill->on(QStringLiteral("ue_keyenter"), [this] { cb_print->triggerClicked(); });
}

void w_pos_re_print::open()
{
    // The list loads once the window shows.
    QPointer<w_pos_re_print> self(this);
    // A zero timer runs when control is back in the event loop, so a slow read does not hold up
    // open(). The guarded pointer turns null if the window is destroyed first, and the refresh is
    // then skipped.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->ue_refresh();
    });
}

void w_pos_re_print::ue_refresh()
{
    // A failed read is reported and the steps below still run; firstCurrent returns at once when
    // the list is empty.
    const Rows sales = ShopDataService().tillSales(gv_ck.trimmed(), 100);
    if (!sales.ok)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + sales.error);
    copyRows(sales, dw_bill->dataStore());
    dw_bill->setFocus(Qt::OtherFocusReason);
    firstCurrent();
}

QString w_pos_re_print::filterFor(const QString& typed)
{
    // A blank key gives an empty filter. Typing 15 gives BillMoney = 15 OR Lower(ShowNO) = the
    // quoted 15, while AB7 is no number and gives only Lower(ShowNO) = the quoted ab7. Both sides
    // are lowered because the comparison itself would tell the cases apart.
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return {};
    // The key is a literal of the filter, whatever quotes it holds.
    const QString byNumber = QStringLiteral("Lower(ShowNO) = ") + rt::quoteLiteral(key.toLower());
    if (const std::optional<rt::Decimal> amount = rt::Decimal::parse(key))
        return QStringLiteral("BillMoney = ") + amount->toString() + QStringLiteral(" OR ") + byNumber;
    return byNumber;
}

void w_pos_re_print::pb_find_clicked()
{
    // setFilter only stores the expression; filter() applies it. An empty expression brings all
    // loaded rows back.
    dw_bill->setFilter(filterFor(sle_find->text()));
    dw_bill->filter();
    if (dw_bill->rowCount() > 0) {
        dw_bill->setFocus(Qt::OtherFocusReason);
        firstCurrent();
    } else {
        // Nothing matched: focus returns to the field with its text selected, so the next key
        // typed replaces it.
        sle_find->setFocus(Qt::OtherFocusReason);
        sle_find->selectText(1, 100);
    }
}

void w_pos_re_print::firstCurrent()
{
    if (dw_bill->rowCount() < 1)
        return;
    // Rows count from 1. Highlight and scroll are set here as well, so they do not depend on
    // rowfocuschanged firing when row 1 is already current.
    dw_bill->setRow(1);
    frame::highlightOnly(*dw_bill, 1);
    dw_bill->scrollToRow(1);
}

void w_pos_re_print::cb_print_clicked()
{
    // With an empty or fully filtered list there is no valid current row, and the window stays
    // open. Otherwise it closes after fu_print, whichever result that returns.
    const int row = dw_bill->getRow();
    if (row < 1 || row > dw_bill->rowCount())
        return;
    fu_print(dw_bill->getItemString(row, QStringLiteral("billno")).trimmed());
    rt::close(this);
}

int w_pos_re_print::fu_print(const QString& billNo)
{
    // The order of the stores matters: bill, payments, then member data.
    return printShopReceipt(billNo, dw_print->dataStore(), dw_pay->dataStore(), dw_hy->dataStore()).printed() ? 1
                                                                                                               : 0;
}

} // namespace pos
