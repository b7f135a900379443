#include "business/delivery/w_bill_copy.h"

#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

w_bill_copy::w_bill_copy()
{
    setTitle(QStringLiteral("单据复制"));
    resizeUnits(2400, 1700);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    QWidget* c = client();
    dw_1 = new rt::DataWindow(c);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->setDataObject(QStringLiteral("dw_bill_copy"));
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_1, 32, 32, 2320, 1380);
    dw_1->on(QStringLiteral("doubleclicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            dw_1->setRow(row);
        cb_copy_clicked();
        return 0;
    });
    cb_copy = new rt::CommandButton(QStringLiteral("复制"), c);
    cb_copy->setObjectName(QStringLiteral("cb_copy"));
    rt::setGeometryUnits(cb_copy, 1400, 1450, 420, 120);
    cb_copy->onClicked = [this] { cb_copy_clicked(); };
    cb_close = new rt::CommandButton(QStringLiteral("关闭"), c);
    cb_close->setObjectName(QStringLiteral("cb_close"));
    rt::setGeometryUnits(cb_close, 1880, 1450, 420, 120);
    cb_close->onClicked = [this] { rt::close(this); };
}

QString w_bill_copy::prefixPattern(const QString& name)
{
    QString p = name;
    p.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return p + u'%';
}

void w_bill_copy::open()
{
    m_result.clear();
    const rt::Value parm = rt::message().stringParm;
    const QString name = parm.isNull() ? QString() : parm.toString();
    const bool all = gs_userid == QStringLiteral("admin") || f_getright(QStringLiteral("100102")) != 0;
    dw_1->setTransObject(rt::sqlca());
    dw_1->retrieve(rt::Value(prefixPattern(name)), rt::Value(all ? QString() : gs_username));
}

void w_bill_copy::cb_copy_clicked()
{
    const int row = dw_1->getRow();
    if (row < 1)
        return;
    m_result = QString::number(dw_1->getItemDecimal(row, QStringLiteral("iid")).toInt64());
    rt::close(this);
}

void w_bill_copy::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(m_result));
}
