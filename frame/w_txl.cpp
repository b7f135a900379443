#include "frame/w_txl.h"

#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"

#include <QFrame>

w_txl::w_txl()
{
    setTitle(QStringLiteral("通讯录"));
    setFixedSizeUnits(2290, 1600);
    setCentered(true);
    QWidget* c = client();

    dw_txl = new rt::DataWindow(c);
    dw_txl->setObjectName(QStringLiteral("dw_txl"));
    dw_txl->setDataObject(QStringLiteral("dw_txl"));
    dw_txl->setFrameShape(QFrame::StyledPanel);
    dw_txl->setFrameShadow(QFrame::Sunken);
    dw_txl->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_txl, 18, 16, 2254, 1328);

    // Over the tick column's heading, which has no text.
    cbx_all = new rt::CheckBox(QString(), c);
    cbx_all->setObjectName(QStringLiteral("cbx_all"));
    rt::setGeometryUnits(cbx_all, 82, 28, 80, 64);
    cbx_all->raise();
    cbx_all->onClicked = [this] { cbx_all_clicked(); };

    cb_ok = new rt::CommandButton(QStringLiteral("确定(&O)"), c);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    rt::setControlFont(cb_ok, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_ok, 1339, 1384, 443, 120);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel = new rt::CommandButton(QStringLiteral("取消(&C)"), c);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    rt::setControlFont(cb_cancel, QStringLiteral("宋体"), -12);
    rt::setGeometryUnits(cb_cancel, 1815, 1384, 443, 120);
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
}

void w_txl::open()
{
    setTitle(f_lang(title()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));
    dw_txl->setTransObject(rt::sqlca());
    dw_txl->retrieve();
    is_tel = QString();
}

void w_txl::cbx_all_clicked()
{
    const rt::Value tick(cbx_all->checked() ? 1 : 0);
    for (int r = 1; r <= dw_txl->rowCount(); ++r)
        dw_txl->setItem(r, QStringLiteral("checkit"), tick);
    dw_txl->acceptText();
}

void w_txl::cb_ok_clicked()
{
    // A tick just clicked counts.
    dw_txl->acceptText();
    QStringList tels;
    for (int r = 1; r <= dw_txl->rowCount(); ++r) {
        const rt::Value tick = dw_txl->getItem(r, QStringLiteral("checkit"));
        if (tick.isNull() || tick.toLong() != 0)
            tels << dw_txl->getItemString(r, QStringLiteral("tel"));
    }
    is_tel = tels.join(u',');
    m_chosen = true;
    rt::close(this);
}

void w_txl::cb_cancel_clicked()
{
    is_tel = QString();
    m_chosen = false;
    rt::close(this);
}

void w_txl::close()
{
    brix::PickerResult result;
    result.cancelled = !m_chosen;
    result.value = m_chosen ? is_tel : QString();
    rt::message().clear();
    rt::message().setParm(rt::Value(result.value));
    rt::message().setObject(result);
}
