/*
 * Picks one sale line and hands it back through the message object. open() empties the answer and
 * queues the first search, ue_refresh() fills dw_find from the text box, and a row is taken by the
 * confirm button or a double click, both through cb_ok_clicked(). is_result and m_result carry the
 * choice to close(), which publishes them together, so each way out of the window has to leave the
 * two in agreement.
 */
#include "pos/repair/w_bill_wx_find.h"

#include "client/f_lang.h"
#include "common/shop_scope.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QTimer>

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {Text, "st_1", "商品查找：", 64, 36, 379, 84},
    {Edit, "sle_value", "", 398, 24, 1353, 112, 10},
    {PictureButton, "pb_1", "Preview!", 1783, 40, 110, 96, 20},
    {Button, "cb_ok", "确定", 2688, 20, 457, 120, 10},
    {Button, "cb_close", "取消", 3154, 20, 457, 120, 20},
    {Grid, "dw_find", "dw_bill_wx_find", 37, 160, 3579, 1904, 10, NoScrollBars, 12, "宋体"},
};

} // namespace

const rt::EventTable<w_bill_wx_find>& w_bill_wx_find::userEvents()
{
    static const rt::EventTable<w_bill_wx_find> table{{"ue_refresh", &w_bill_wx_find::ue_refresh}};
    return table;
}

w_bill_wx_find::w_bill_wx_find()
{
    setTitle(QStringLiteral("商品查找"));
    setFixedSizeUnits(3703, 2204);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    rt::ControlSet(this, client(), kControls, {"Tahoma", 12})
        .bind("st_1", st_1)
        .bind("sle_value", sle_value)
        .bind("pb_1", pb_1)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close)
        .bind("dw_find", dw_find);
    pb_1->onClicked = [this] { ue_refresh(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        m_result = {};
        rt::close(this);
    };
    dw_find->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0) {
            dw_find->setRow(row);
            frame::highlightOnly(*dw_find, row);
        }
    });
    dw_find->on(QStringLiteral("rowfocuschanged"), [this](int row) {
        if (row > 0) {
            frame::highlightOnly(*dw_find, row);
            dw_find->scrollToRow(row);
        }
    });
    // The row is made current first because cb_ok_clicked() takes no argument and reads getRow().
    dw_find->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        if (row > 0) {
            dw_find->setRow(row);
            cb_ok_clicked();
        }
    });
}

void w_bill_wx_find::open()
{
    setTitle(f_lang(title()));
    st_1->setText(f_lang(st_1->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_close->setText(f_lang(cb_close->text()));
    const rt::Value parm = rt::message().stringParm;
    sle_value->setText(parm.isNull() ? QString() : parm.toString());
    is_result.clear();
    m_result = {};
    // The first search once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (isLive())
            ue_refresh();
    });
}

void w_bill_wx_find::ue_refresh()
{
    // The shop's condition is bound into the layout's statement once; the
    // text is an argument, never part of the statement.
    if (!m_confined)
        m_confined = brix::shopScope().confine(dw_find->dataStore());
    // Without the shop's condition nothing is read, and the grid is emptied so that no earlier
    // rows stay on offer. m_confined stays false, so the next search tries again.
    if (!m_confined) {
        dw_find->reset();
        return;
    }
    dw_find->setTransObject(rt::sqlca());
    dw_find->retrieve(rt::Value(sle_value->text().trimmed()));
    if (dw_find->rowCount() > 0) {
        dw_find->setRow(1);
        frame::highlightOnly(*dw_find, 1);
    }
}

void w_bill_wx_find::cb_ok_clicked()
{
    const int row = dw_find->getRow();
    // An empty grid has no row to take, so the window stays open and the answer stays as it was.
    if (row < 1 || row > dw_find->rowCount())
        return;
    brix::PickerResult r;
    for (const QString& column : {QStringLiteral("custid"), QStringLiteral("custname"), QStringLiteral("ndate"),
                                  QStringLiteral("productid"), QStringLiteral("productname"), QStringLiteral("ph"),
                                  QStringLiteral("amount"), QStringLiteral("price"), QStringLiteral("ys"),
                                  QStringLiteral("size")}) {
        const rt::Value v = dw_find->getItem(row, column);
        // Only strings are trimmed. Nulls and other types pass through as they are, so a numeric
        // column keeps its type for the caller.
        r.fields.insert(column, v.isNull() || v.type() != rt::Type::String ? v : rt::Value(v.toString().trimmed()));
    }
    auto text = [&](const char* column) {
        const rt::Value v = r.field(QString::fromLatin1(column));
        return v.isNull() ? QString() : v.toString();
    };
    // A null gives an empty place, not a shorter text: "C1", null, "X", "9" becomes "C1,,X,9". The
    // three commas are there even when all four are null, so a picked line never gives an empty
    // is_result, which close() relies on.
    r.value = text("custid") + u',' + text("custname") + u',' + text("productname") + u',' + text("ph");
    r.cancelled = false;
    is_result = r.value;
    m_result = r;
    rt::close(this);
}

void w_bill_wx_find::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(is_result));
    // An empty text means nothing was picked, so the object goes back to its default and both
    // halves of the answer say the same.
    if (is_result.isEmpty())
        m_result = {};
    rt::message().setObject(m_result);
}

} // namespace pos
