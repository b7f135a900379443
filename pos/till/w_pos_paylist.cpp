/*
 * Lists a period's payments in dw_main under the filters in the top boxes, and a clicked payment's
 * lines in dw_det. The constructor builds and wires the controls; open() then fills the choice
 * boxes either from a chosen shop's data or from the lists held in the client's globals.
 * ue_refresh() gathers the boxes into one filter, reads into dw_main and lets dw_print share those
 * rows, so printing needs no read. m_shops says at each read which shop is asked. The closing
 * times depend on the cashier and the period and are rebuilt when the cashier changes.
 */
#include "pos/till/w_pos_paylist.h"

#include "business/stock/w_store.h"
#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "frame/list_nav.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

namespace pos {

namespace {

using namespace rt::ctl;

// The names must match those bound in the constructor. After position and size come the tab order
// and the flags: the shop box's 75 puts it between the closing time (70) and the list (80). It and
// its label start hidden, for tills with no shops to choose from. dw_print has no size, as it only
// holds the printout.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 18, 4, 5408, 228},
    {Text, "st_1", "日期：", 46, 40, 220, 72, 0, 0, 0, "Tahoma"},
    {Date, "dp_start", "", 270, 28, 500, 92, 10},
    {Text, "st_2", "-", 782, 40, 40, 72, 0, 0, 0, "Tahoma"},
    {Date, "dp_end", "", 830, 28, 500, 92, 20},
    {Text, "st_ck", "仓库：", 1380, 40, 300, 72},
    {DropDown, "ddlb_ck", "", 1690, 28, 460, 92, 30},
    {Text, "st_3", "会员卡号：", 2200, 40, 420, 72},
    {Edit, "sle_hykh", "", 2630, 28, 460, 92, 40},
    {Text, "st_refresh", "查询", 3150, 40, 180, 72, 0, LinkLook | NoFocus},
    {Text, "st_print", "报表打印", 3370, 40, 380, 72, 0, LinkLook | NoFocus},
    {Text, "st_6", "营业员：", 46, 140, 340, 72},
    {DropDown, "ddlb_xsy", "", 390, 128, 460, 92, 50},
    {Text, "st_4", "收银员：", 900, 140, 340, 72},
    {DropDown, "ddlb_ywy", "", 1250, 128, 460, 92, 60},
    {Text, "st_5", "结账时间：", 1760, 140, 420, 72},
    {DropDown, "ddlb_jzsj", "", 2190, 128, 700, 92, 70},
    {Text, "st_shop", "门店：", 2950, 140, 260, 72, 0, Hidden},
    {DropDown, "ddlb_shop", "", 3220, 128, 700, 92, 75, Hidden},
    {Grid, "dw_main", "pos::dw_pos_paylist", 14, 248, 5408, 1368, 80},
    {Grid, "dw_det", "dw_pos_paylist_det", 14, 1648, 5408, 288, 90, NoHScroll},
    {Grid, "dw_print", "pos::dw_pos_paylist_print", 0, 0, 0, 0, 0, Hidden},
};

// A list of the names given, after the empty entry (all) and "admin".
void nameList(rt::DropDownListBox& list, const rt::DataStore* names)
{
    // Emptied first, because a change of shop fills the same box again.
    list.reset();
    list.addItem(QString());
    list.addItem(QStringLiteral("admin"));
    // Null is allowed and leaves just the two fixed entries; the overload below relies on that.
    if (names) {
        // A missing column gives no positive number, and the loop is then skipped.
        const int name = names->columnNumber(QStringLiteral("name"));
        for (int r = 1; name > 0 && r <= names->rowCount(); ++r)
            list.addItem(names->getItemString(r, name));
    }
    // Back to the empty entry, so that a refilled box never keeps a name of the previous list.
    list.selectItem(1);
}

// The same of the salesmen read; a name several shops give, once.
void nameList(rt::DropDownListBox& list, const Rows& names)
{
    // Only the two fixed entries come from this call. They take part in the search below, so a
    // salesman called "admin" is not listed a second time.
    nameList(list, nullptr);
    for (int r = 1; r <= names.count(); ++r) {
        const QString name = names.value(r, QStringLiteral("Name")).toString();
        // Positions count from 1; anything lower means the name is not in the box yet.
        if (list.findItem(name) < 1)
            list.addItem(name);
    }
    list.selectItem(1);
}

} // namespace

// Lets the refresh be raised by its event name as well as called directly.
const rt::EventTable<w_pos_paylist>& w_pos_paylist::userEvents()
{
    static const rt::EventTable<w_pos_paylist> table{{"ue_refresh", &w_pos_paylist::ue_refresh}};
    return table;
}

w_pos_paylist::w_pos_paylist()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("营业报表查询"), 5458, 2176);
    // The control pointers are null until bound here, so everything that uses them has to come
    // after. The group, the date pickers and dw_main are members of the base class.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("dp_start", dp_start)
        .bind("st_2", st_2)
        .bind("dp_end", dp_end)
        .bind("st_ck", st_ck)
        .bind("ddlb_ck", ddlb_ck)
        .bind("st_3", st_3)
        .bind("sle_hykh", sle_hykh)
        .bind("st_refresh", st_refresh)
        .bind("st_print", st_print)
        .bind("st_6", st_6)
        .bind("ddlb_xsy", ddlb_xsy)
        .bind("st_4", st_4)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("st_5", st_5)
        .bind("ddlb_jzsj", ddlb_jzsj)
        .bind("st_shop", st_shop)
        .bind("ddlb_shop", ddlb_shop)
        .bind("dw_main", dw_main)
        .bind("dw_det", dw_det)
        .bind("dw_print", dw_print);
    for (rt::DatePicker* dp : {dp_start, dp_end})
        bizcore::report::setUpPicker(dp);
    // Done before open(), so that the filter and the list of closings find a period in the
    // pickers.
    bizcore::report::resetPeriod(dp_start, dp_end);
    m_followers << dw_main << dw_det;
    m_fillsHeight = dw_det;
    // The two link texts stand in for buttons and take no focus.
    st_refresh->onClicked = [this] { ue_refresh(); };
    st_print->onClicked = [this] { st_print_clicked(); };
    ddlb_ywy->onSelectionChanged = [this](int) { ddlb_ywy_selectionchanged(); };
    // Clicks on headings and on rows arrive through this one event; the handler tells them apart
    // by the object name and the row.
    dw_main->on(QStringLiteral("clicked"),
                [this](int, int, int row, const QString& dwo) { dw_main_clicked(row, dwo); });
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_det, row);
    });
    setWindowState(Qt::WindowMaximized);
}

// The shops offered go with the opening's first trip; their stores and
// names are read in the chosen shops' transaction.
void w_pos_paylist::openingReads(rt::ReadAhead& ahead) { OfficeShops::readAhead(ahead); }

// Runs after the constructor, on bound controls. The column headings follow the shop's own words
// for serial and size, quoted so that any character in them stays part of the text.
void w_pos_paylist::open()
{
    QString m = QStringLiteral("ph_t.text=") + rt::quoteLiteral(gv_phname) + QStringLiteral(" size_t.text=")
        + rt::quoteLiteral(gv_sizename) + QStringLiteral(" rem.visible=1 rem_t.visible=1");
    // The serial column is shown only where the shop's word for it is this one.
    if (gv_phname == QStringLiteral("串号"))
        m += QStringLiteral(" ph.visible=1 ph_t.visible=1");
    dw_det->modify(m);
    st_ck->setText(gv_ckname);
    // With shops on offer the boxes are filled from the chosen shop, and the early return keeps
    // the local lists out of them.
    if (m_shops.offer(*st_shop, *ddlb_shop)) {
        // Attached after the box has been filled, so that the filling itself starts no refresh.
        ddlb_shop->onSelectionChanged = [this](int) { ddlb_shop_selectionchanged(); };
        offerShopChoices();
        return;
    }
    ddlb_ck->reset();
    // Without the store list or its column the number stays 0 and no store is added.
    const int ck = gds_userck ? gds_userck->columnNumber(QStringLiteral("ck")) : 0;
    for (int r = 1; ck > 0 && r <= gds_userck->rowCount(); ++r)
        ddlb_ck->addItem(gds_userck->getItemString(r, ck).trimmed());
    // Unlike the name boxes this one has no empty entry: the first store is preselected.
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);
    nameList(*ddlb_xsy, gds_ywy);
    nameList(*ddlb_ywy, gds_ywy);
}

// The order matters: the refresh takes its filter from the boxes, and before they are refilled
// they still name the previous shop's store and people.
void w_pos_paylist::ddlb_shop_selectionchanged()
{
    offerShopChoices();
    ue_refresh();
}

void w_pos_paylist::offerShopChoices()
{
    // The office's own stores and salesmen are no shop's. Both in one
    // report read of the shops chosen: the reads below take their answers
    // from it.
    const qint32 shop = m_shops.chosen();
    const ShopDataService service(shop);
    const brix::ReportRead read(shop);
    rt::ReadAhead ahead(rt::sqlca());
    bizcore::storeChoiceAhead(ahead, shop);
    service.salesmenAhead(ahead);
    // Both reads must be queued before this, and the boxes filled after it, for one trip to serve
    // them all.
    ahead.send();
    bizcore::fillStoreChoice(*ddlb_ck, shop);
    const Rows names = service.salesmen();
    nameList(*ddlb_xsy, names);
    nameList(*ddlb_ywy, names);
    // The cashier is back at the empty entry, so the closings of the former one are dropped and
    // the fixed entries remain.
    ddlb_ywy_selectionchanged();
    // These lines belonged to a payment of the shops shown before.
    dw_det->reset();
    // List and printout get the same treatment, so that both show the same columns.
    for (rt::DataWindow* dw : {dw_main, dw_print})
        m_shops.showShopColumn(dw->dataStore());
}

void w_pos_paylist::ue_refresh()
{
    PaymentFilter f;
    f.from = periodStart();
    f.to = periodEnd();
    f.card = sle_hykh->text();
    f.cashier = ddlb_ywy->text();
    f.salesman = ddlb_xsy->text();
    // Trimmed because it is compared with the fixed entries below.
    f.closing = ddlb_jzsj->text().trimmed();
    f.store = ddlb_ck->text();
    const ShopDataService service(m_shops.chosen());
    // Either step can fail, the read or the sharing of its rows. Both grids are then emptied, so
    // that rows of an earlier filter are not taken for the answer to this one.
    QString why;
    // One read: the printout shows the list's own rows (the same columns),
    // not a second read of them.
    if (!service.payments(f, dw_main->dataStore(), &why)
        || dw_main->dataStore().shareData(dw_print->dataStore()) != 1) {
        dw_main->reset();
        dw_print->reset();
        rt::messageBox(gs_msgtitle, ShopDataService::readFailedText(why), rt::Icon::Exclamation);
        return;
    }
    // The printed date line follows the closing chosen: the words for open payments as they stand,
    // for closed ones the period, such as "2026-03-01 - 2026-03-02", and for a single closing its
    // own time.
    if (f.closing == QStringLiteral("未结账"))
        dw_print->modify(QStringLiteral("t_date.text=") + rt::quoteLiteral(f.closing));
    else if (f.closing == QStringLiteral("已结账"))
        dw_print->modify(QStringLiteral("t_date.text=")
                         + rt::quoteLiteral(f.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" - ")
                                            + f.to.toString(QStringLiteral("yyyy-MM-dd"))));
    else if (!f.closing.isEmpty())
        dw_print->modify(QStringLiteral("t_date.text=") + rt::quoteLiteral(f.closing));
    dw_print->modify(QStringLiteral("t_syy.text=") + rt::quoteLiteral(f.cashier.trimmed()));
    if (m_shops.offered())
        dw_print->modify(QStringLiteral("t_shop.visible=1 t_shop.text=") + rt::quoteLiteral(m_shops.printedName()));
    dw_main->setFocus(Qt::OtherFocusReason);
}

void w_pos_paylist::ddlb_ywy_selectionchanged()
{
    const QString cashier = ddlb_ywy->text();
    ddlb_jzsj->reset();
    // The last two are the very texts ue_refresh() compares with; change them in both places.
    for (const char* fixed : {"", "未结账", "已结账"})
        ddlb_jzsj->addItem(QString::fromUtf8(fixed));
    // Closings belong to a cashier, so with the empty entry there is nothing to read.
    if (!cashier.isEmpty()) {
        const Rows closings = ShopDataService(m_shops.chosen()).handovers(periodStart(), periodEnd(), cashier);
        for (int r = 1; r <= closings.count(); ++r) {
            // A closing without a valid time is left out. The others read like "2026-03-02
            // 17:20:00", and that text goes back to the service as the filter.
            const QDateTime at = closings.value(r, QStringLiteral("NDate")).toDateTime();
            if (at.isValid())
                ddlb_jzsj->addItem(at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
    }
    ddlb_jzsj->selectItem(1);
}

void w_pos_paylist::dw_main_clicked(int row, const QString& dwo)
{
    // A heading is named after its column plus "_t": "billno_t" loses its last two characters and
    // the list is sorted by "billno A", ascending.
    if (dwo.endsWith(QLatin1String("_t"))) {
        dw_main->setSort(dwo.left(dwo.size() - 2) + QStringLiteral(" A"));
        dw_main->sort();
    }
    // A click beside the rows names no payment, and the lines below stay as they are.
    if (row <= 0)
        return;
    frame::highlightOnly(*dw_main, row);
    // A payment's lines are its own shop's: every shop's numbers run alike.
    copyRows(ShopDataService(m_shops.rowShop(dw_main->dataStore(), row))
                 .paymentLines(dw_main->getItemString(row, QStringLiteral("billno"))),
             dw_det->dataStore());
}

void w_pos_paylist::st_print_clicked()
{
    // The rows are those of the last refresh; before the first one, or after a failed one, there
    // is nothing to print.
    if (dw_print->rowCount() <= 0)
        return;
    bizcore::report::printReport(dw_print->dataStore(), QStringLiteral("A4"), false);
}

} // namespace pos

// Makes the window known by its name to code that opens windows by name.
POS_REGISTER(w_pos_paylist) { r.window<pos::w_pos_paylist>(QStringLiteral("w_pos_paylist")); }
