/*
 * Shows what the shop's data holds on one serial number, in a dialog with an edit field and a
 * grid. The constructor lays out the controls and wires their events; open() then puts the
 * caller's serial in the field. The search button, a double-click and the opening itself all end
 * in ue_refresh(), which takes its text from that field alone and has the service fill the grid's
 * data store.
 */
#include "pos/till/w_chzz.h"

#include "business/till/dialog_parts.h"
#include "client/globals.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "pos/registration.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

namespace pos {

namespace {

using namespace rt::ctl;

// The names are the keys the constructor binds to members, so a renamed control must change in
// both places.
const rt::ControlRow kControls[] = {
    {Text, "st_1", "请输入串号：", 37, 52, 480, 80},
    {Edit, "sle_value", "", 520, 36, 1100, 100, 10},
    {Button, "cb_ok", "查询", 1660, 32, 360, 108, 20},
    {Button, "cb_close", "关闭", 2060, 32, 360, 108, 30},
    {Grid, "dw_find", "pos::dw_chzz", 37, 170, 5000, 1700, 40},
};

} // namespace

const rt::EventTable<w_chzz>& w_chzz::userEvents()
{
    static const rt::EventTable<w_chzz> table{{"ue_refresh", &w_chzz::ue_refresh}};
    return table;
}

w_chzz::w_chzz()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("串号追踪"), 5080, 1960);
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("sle_value", sle_value)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close)
        .bind("dw_find", dw_find);
    cb_ok->onClicked = [this] { ue_refresh(); };
    cb_close->onClicked = [this] { rt::close(this); };
    dw_find->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_find, row);
    });
    dw_find->on(QStringLiteral("rowfocuschanged"), [this](int row) {
        if (row > 0) {
            frame::highlightOnly(*dw_find, row);
            dw_find->scrollToRow(row);
        }
    });
    // Repeats the search for the text in the field; the row's own values are not used.
    dw_find->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        if (row <= 0)
            return;
        frame::highlightOnly(*dw_find, row);
        ue_refresh();
    });
}

void w_chzz::open()
{
    // A null parameter leaves the field empty, so the search below returns at once and the dialog
    // waits for input.
    const rt::Value parm = rt::message().stringParm;
    sle_value->setText(parm.isNull() ? QString() : parm.toString());
    ue_refresh();
}

void w_chzz::ue_refresh()
{
    const QString typed = sle_value->text().trimmed();
    // Blank input, or spaces alone, keeps the rows of the last search and shows no box.
    if (typed.isEmpty())
        return;
    // The right is asked at each search: purchase prices are not even read without it.
    QString why;
    // Exactly 1 grants the right; every other result searches without it.
    if (!ShopDataService().serialTrail(typed, f_getright(QStringLiteral("100103")) == 1, dw_find->dataStore(), &why))
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + why, rt::Icon::Exclamation);
}

} // namespace pos

POS_REGISTER(w_chzz) { r.window<pos::w_chzz>(QStringLiteral("w_chzz")); }
