#include "business/masterdata/w_fhtx.h"

#include "common/w_printview.h"
#include "frame/list_nav.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QTimer>

w_fhtx::w_fhtx()
{
    setTitle(QStringLiteral("发货提醒"));
    setFixedSizeUnits(3689, 1888);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(166, 202, 240));
    QWidget* c = client();
    cb_1 = new rt::CommandButton(QStringLiteral("打印(&P)"), c);
    cb_1->setObjectName(QStringLiteral("cb_1"));
    rt::setControlFont(cb_1, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(cb_1, 2592, 1628, 457, 132);
    cb_1->onClicked = [this] { f_printview(rt::Value(QString()), dw_tx->dataStore()); };
    cb_close = new rt::CommandButton(QStringLiteral("关闭(&C)"), c);
    cb_close->setObjectName(QStringLiteral("cb_close"));
    rt::setControlFont(cb_close, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(cb_close, 3077, 1628, 457, 132);
    cb_close->onClicked = [this] { rt::close(this); };
    dw_tx = new rt::DataWindow(c);
    dw_tx->setObjectName(QStringLiteral("dw_tx"));
    dw_tx->setDataObject(QStringLiteral("dw_djtx"));
    dw_tx->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_tx->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::setGeometryUnits(dw_tx, 32, 28, 3611, 1568);
    frame::useListGridRules(*dw_tx);
    dw_tx->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0) {
            dw_tx->setRow(row);
            frame::highlightOnly(*dw_tx, row);
        }
    });
    setTabOrder(dw_tx, cb_1);
    setTabOrder(cb_1, cb_close);
}

void w_fhtx::open()
{
    // Notes due today, whatever the time of day they carry.
    const QDateTime today(rt::now().date(), QTime(0, 0));
    dw_tx->setTransObject(rt::sqlca());
    dw_tx->retrieve(rt::Value(today));
    if (dw_tx->rowCount() == 0)
        rt::close(this);
}
