#include "business/delivery/w_billstatus.h"

#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

w_billstatus::w_billstatus()
{
    setTitle(QStringLiteral("签回状态"));
    setFixedSizeUnits(1737, 772);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    QWidget* c = client();
    gb_1 = new QGroupBox(c);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    rt::setGeometryUnits(gb_1, 32, 24, 1646, 476);
    cb_cancel = new rt::CommandButton(QStringLiteral("取消(&C)"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    rt::setControlFont(cb_cancel, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(cb_cancel, 1198, 532, 457, 116);
    cb_cancel->onClicked = [this] {
        is_type.clear();
        rt::close(this);
    };
    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(cb_ok, 727, 532, 457, 116);
    cb_ok->onClicked = [this] {
        is_type = ddlb_type->text();
        rt::close(this);
    };
    ddlb_type = new rt::DropDownListBox(c);
    ddlb_type->setObjectName(QStringLiteral("ddlb_type"));
    rt::setControlFont(ddlb_type, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(ddlb_type, 672, 220, 951, 92);
    st_1 = new rt::StaticText(QStringLiteral("请选择签回状态："), c);
    st_1->setObjectName(QStringLiteral("st_1"));
    rt::setControlFont(st_1, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(st_1, 87, 224, 603, 80);
    dw_dict = new rt::DataWindow(c);
    dw_dict->setObjectName(QStringLiteral("dw_dict"));
    dw_dict->setDataObject(QStringLiteral("dw_dict"));
    dw_dict->hide();
}

void w_billstatus::open()
{
    is_type.clear();
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(rt::Value(QStringLiteral("签回状态")));
    ddlb_type->addItem(QString());
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_type->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
    ddlb_type->selectItem(1);
}

void w_billstatus::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(is_type));
}
