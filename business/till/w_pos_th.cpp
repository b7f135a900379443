/*
 * Finds sold lines by product text or by sales number and returns the chosen line's key with the
 * text typed beside it. The tabs swap the grid between two layouts, and cb_find_clicked fills
 * whichever is current. cb_th_clicked checks the selected row and the typed amount, stores value01
 * and value02 and closes; close packs them for the opener. An empty value01 means nothing was
 * confirmed, so both are cleared on opening and set after the checks pass.
 */
#include "business/till/w_pos_th.h"

#include "business/templates/column_settings.h"
#include "business/till/dialog_parts.h"
#include "business/till/till_records.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using namespace bizcore::tillui;

w_pos_th::w_pos_th()
{
    frameDialog(this, QStringLiteral("退货管理"), 3662, 1900);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Tab, "tab_1", "", 37, 16, 3570, 120, 0, 0, 12},
        {Page, "tabpage_1", "按商品信息退货"},
        {Page, "tabpage_2", "按销售单号退货"},
        {Text, "st_find", "请输入商品编码\\名称\\串号：", 37, 176, 1000, 80, 0, 0, 12},
        {Edit, "sle_value", "", 1040, 160, 1500, 100, 0, SelectOnFocus, 12},
        {Button, "cb_find", "查询", 2580, 156, 360, 108, 0, 0, 12},
        {Text, "st_msg", "", 37, 1620, 1900, 80, 0, 0, 10, nullptr, 400, 16711680},
        {Text, "st_num", "", 1960, 1620, 360, 80, 0, 0, 12},
        {Edit, "sle_amount", "", 2320, 1604, 400, 100, 0, SelectOnFocus, 12},
        {Button, "cb_th", "确定", 2780, 1600, 380, 108, 0, 0, 12},
        {Button, "cb_close", "关闭", 3220, 1600, 380, 108, 0, 0, 12},
        {Grid, "dw_th", "dw_pos_th", 37, 300, 3570, 1250},
    };
    rt::ControlSet(this, c, rows)
        .bind("tab_1", tab_1)
        .bind("st_find", st_find)
        .bind("sle_value", sle_value)
        .bind("cb_find", cb_find)
        .bind("st_msg", st_msg)
        .bind("st_num", st_num)
        .bind("sle_amount", sle_amount)
        .bind("cb_th", cb_th)
        .bind("cb_close", cb_close)
        .bind("dw_th", dw_th);
    dw_th->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_th->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    cb_find->onClicked = [this] { cb_find_clicked(); };
    cb_th->onClicked = [this] { cb_th_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
    tab_1->onSelectionChanged = [this](int, int newIndex) { tab_1_selectionchanged(newIndex); };
    // Row numbers start at 1, so a click that hits no row leaves the highlight as it is.
    dw_th->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_th, row);
    });
    // A double click goes through the same checks as the OK button, using whatever sle_amount
    // holds at that moment.
    dw_th->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { cb_th_clicked(); });
}

void w_pos_th::open()
{
    is_state = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    setTitle(is_state);
    // The opener's text serves as both title and mode switch, so it must match exactly. 退货管理
    // labels the edit as a quantity and prefills 1; other text, or none, labels it as a new serial
    // number and leaves it blank.
    if (is_state == QStringLiteral("退货管理")) {
        st_msg->setText(QStringLiteral("提示：在上表中选择要退货的商品，然后输入退货数量后，点击确定。"));
        st_num->setText(QStringLiteral("退货数量："));
        sle_amount->setText(QStringLiteral("1"));
    } else {
        st_msg->setText(QStringLiteral("提示：在上表中选择要换货的商品，然后输入新的串号，点击确定。"));
        st_num->setText(QStringLiteral("新串号："));
        sle_amount->clear();
    }
    value01.clear();
    value02.clear();
    // The constructor's grid layout has not had the flags applied yet, and opening does not go
    // through the tab handler.
    applyShowFlags();
}

// The show flags hold for either layout, so they are applied after every
// switch as well.
void w_pos_th::applyShowFlags(bool serials, bool sizes)
{
    // Collects the property changes in one string, so the grid is modified once.
    QString m;
    if (gv_showph == 1 || serials) {
        // Shown for the rows alone, it keeps its heading unless the settings name it.
        if (gv_showph == 1 || !gv_phname.isEmpty())
            m += QStringLiteral("ph_t.text=") + rt::quoteLiteral(gv_phname) + u' ';
        m += QStringLiteral("ph.visible=1 ph_t.visible=1 ");
    } else {
        m += QStringLiteral("ph.visible=0 ph_t.visible=0 ");
    }
    // The flag or the caller's argument is enough to show colour and size, while gg follows its
    // flag alone. With gv_showsize 1 and gv_showgg 0, the four %1 places become 1 and the two %2
    // places become 0.
    const QString size = gv_showsize == 1 || sizes ? QStringLiteral("1") : QStringLiteral("0");
    const QString gg = gv_showgg == 1 ? QStringLiteral("1") : QStringLiteral("0");
    m += QStringLiteral("ys.visible=%1 ys_t.visible=%1 size.visible=%1 size_t.visible=%1 gg.visible=%2 gg_t.visible=%2")
             .arg(size, gg);
    dw_th->modify(m);
    // Hidden columns leave no empty heading between the shown ones.
    bizcore::closeGridGaps(dw_th->dataStore());
}

// Pages count from 1. The layout must be swapped first: column visibility set before setDataObject
// would belong to the old layout. The text in sle_value is kept, so it can be searched again under
// the other tab.
void w_pos_th::tab_1_selectionchanged(int newIndex)
{
    if (newIndex == 1) {
        st_find->setText(QStringLiteral("请输入商品编码\\名称\\串号："));
        dw_th->setDataObject(QStringLiteral("dw_pos_th"));
    } else {
        st_find->setText(QStringLiteral("请输入销售单号："));
        dw_th->setDataObject(QStringLiteral("dw_pos_th_billno"));
    }
    applyShowFlags();
    dw_th->setTransObject(rt::sqlca());
    sle_value->setFocus(Qt::OtherFocusReason);
}

void w_pos_th::cb_find_clicked()
{
    const QString value = sle_value->text().trimmed();
    if (value.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入查找信息后再查询！"));
        return;
    }
    // Old rows go before the query, so a failed retrieve leaves no earlier line to be picked by
    // mistake.
    dw_th->reset();
    dw_th->setTransObject(rt::sqlca());
    // Both layouts take a single argument, so one call serves either tab. A negative result is a
    // failure; finding no rows gives 0 and shows no message.
    if (dw_th->retrieve(rt::Value(value)) < 0)
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText(),
                       rt::Icon::Exclamation);
}

void w_pos_th::cb_th_clicked()
{
    const int row = dw_th->getRow();
    // Guards the getItem calls below against an empty grid or no current row.
    if (row <= 0 || row > dw_th->rowCount()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请选择记录后再退货！"));
        return;
    }
    const QString key = dw_th->getItem(row, QStringLiteral("iid")).toDecimal().toShortString();
    // The trimmed text is compared as a decimal, so 0.5 is refused here while 1.5 passes on to the
    // next check.
    const rt::Decimal q = rt::Value(sle_amount->text().trimmed()).toDecimal();
    if (q < rt::Decimal(1)) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入退货数量后再退货！"));
        return;
    }
    // Equality is allowed: with 3 in the amount column, 3 is accepted and 4 refused.
    if (dw_th->getItemDecimal(row, QStringLiteral("amount")) < q) {
        rt::messageBox(gs_msgtitle, QStringLiteral("退货数量不能大于销售数量！"));
        return;
    }
    // value02 keeps the text as typed, untrimmed, whereas the checks above used the trimmed
    // number.
    value01 = key;
    value02 = sle_amount->text();
    rt::close(this);
}

// Answers in two forms: the plain parameter holds just the key, the st_parm holds key, typed text
// and the cancelled flag.
void w_pos_th::close()
{
    st_parm st_th;
    st_th.value01 = value01;
    st_th.value02 = value02;
    st_th.cancelled = value01.isEmpty();
    rt::message().setParm(rt::Value(value01));
    rt::message().setObject(st_th);
}
