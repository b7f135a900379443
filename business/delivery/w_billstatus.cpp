/*
 * Offers the sign-back states in a drop-down and hands the caller the text picked. The OK and
 * Cancel handlers just settle is_type and close the window; close() then puts it into the message
 * object, so the answer is passed on in one place whichever way the window goes.
 */
#include "business/delivery/w_billstatus.h"

#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

w_billstatus::w_billstatus()
{
    setTitle(QStringLiteral("签回状态"));
    setFixedSizeUnits(1737, 772);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 32, 24, 1646, 476, 0, KeepFont},
        {Button, "cb_cancel", "取消(&C)", 1198, 532, 457, 116, 0, 0, 0, "宋体"},
        {Button, "cb_ok", "确定(&O)", 727, 532, 457, 116, 0, 0, 0, "宋体"},
        {DropDown, "ddlb_type", "", 672, 220, 951, 92},
        {Text, "st_1", "请选择签回状态：", 87, 224, 603, 80},
        {Grid, "dw_dict", "dw_dict", 0, 0, 0, 0, 0, Hidden},
    };
    rt::ControlSet(this, client(), controls, {"Tahoma", 12})
        .bind("gb_1", gb_1)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("ddlb_type", ddlb_type)
        .bind("st_1", st_1)
        .bind("dw_dict", dw_dict);
    cb_cancel->onClicked = [this] {
        is_type.clear();
        rt::close(this);
    };
    // is_type is set before rt::close(), because close() passes on whatever it holds by then.
    cb_ok->onClicked = [this] {
        is_type = ddlb_type->text();
        rt::close(this);
    };
}

void w_billstatus::open()
{
    is_type.clear();
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(rt::Value(QStringLiteral("签回状态")));
    ddlb_type->addItem(QString());
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_type->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
    // Entry 1 is the empty one added before the dictionary names, so OK without a choice answers
    // an empty text.
    ddlb_type->selectItem(1);
}

void w_billstatus::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(is_type));
}
