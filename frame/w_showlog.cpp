#include "frame/w_showlog.h"

#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"

w_showlog::w_showlog()
{
    setTitle(QStringLiteral("日志查看"));
    resizeUnits(3305, 1848);
    setCentered(true);
    QWidget* c = client();
    setBackColor(QColor(236, 243, 252));

    dw_bg = frame::backgroundPanel(c, 3374, 1752);

    mle_1 = new rt::MultiLineEdit(c);
    mle_1->setObjectName(QStringLiteral("mle_1"));
    mle_1->setDisplayOnly(true);
    mle_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mle_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rt::setControlFont(mle_1, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(mle_1, 18, 16, 3250, 1536);

    cb_close = new rt::CommandButton(QStringLiteral("关闭(&C)"), c);
    cb_close->setObjectName(QStringLiteral("cb_close"));
    rt::setControlFont(cb_close, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(cb_close, 2674, 1588, 457, 132);
    cb_close->onClicked = [this] { rt::close(this); };

    setTabOrder(mle_1, cb_close);
}

void w_showlog::open()
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    mle_1->setText(rt::message().stringParm.toString());
}

void w_showlog::activate() { gv_window = this; }
