#include "business/delivery/w_bill_dd_select.h"

#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

w_bill_dd_select::w_bill_dd_select()
{
    setTitle(QStringLiteral("订单选择"));
    resizeUnits(3200, 1800);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    QWidget* c = client();
    dw_1 = new rt::DataWindow(c);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setDataObject(QStringLiteral("dw_bill_dd_select"));
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_1, 32, 32, 3120, 1480);
    cbx_all = new rt::CheckBox(QStringLiteral("显示已开单记录"), c);
    cbx_all->setObjectName(QStringLiteral("cbx_all"));
    rt::setControlFont(cbx_all, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cbx_all, 40, 1560, 800, 84);
    cbx_all->onClicked = [this] { fu_retrieve(); };
    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setGeometryUnits(cb_ok, 2200, 1540, 420, 120);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel = new rt::CommandButton(QStringLiteral("取消(&C)"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    rt::setGeometryUnits(cb_cancel, 2680, 1540, 420, 120);
    cb_cancel->onClicked = [this] { rt::close(this); };
}

void w_bill_dd_select::open()
{
    m_result = DdPickResult();
    dw_1->setTransObject(rt::sqlca());
    fu_retrieve();
}

int w_bill_dd_select::fu_retrieve() { return dw_1->retrieve(rt::Value(qint64(cbx_all->checked() ? 1 : 0))); }

void w_bill_dd_select::cb_ok_clicked()
{
    dw_1->acceptText();
    QStringList ticked;
    for (int r = 1; r <= dw_1->rowCount(); ++r)
        if (dw_1->getItemNumber(r, QStringLiteral("checkit")) == 1)
            ticked << dw_1->getItemString(r, QStringLiteral("billno"));
    m_result.billNos = ticked;
    m_result.cancelled = false;
    rt::close(this);
}

void w_bill_dd_select::close()
{
    const QString text = m_result.billNos.join(u',');
    rt::message().clear();
    rt::message().setParm(rt::Value(text));
    rt::message().setObject(m_result);
}
