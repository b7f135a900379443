/*
 * Shows a grid of reminders for the current day and closes the window when there are none.
 * openingReads queues the grid's query, open retrieves it, and both take their date from dueDay.
 * The print button hands the grid's data store to f_printview.
 */
#include "business/masterdata/w_fhtx.h"

#include "common/w_printview.h"
#include "frame/list_nav.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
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
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Button, "cb_1", "打印(&P)", 2592, 1628, 457, 132, 20},
        {Button, "cb_close", "关闭(&C)", 3077, 1628, 457, 132, 30},
        {Grid, "dw_tx", "dw_djtx", 32, 28, 3611, 1568, 10},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("cb_1", cb_1)
        .bind("cb_close", cb_close)
        .bind("dw_tx", dw_tx);
    cb_1->onClicked = [this] { f_printview(rt::Value(QStringLiteral("P")), dw_tx->dataStore()); };
    cb_close->onClicked = [this] { rt::close(this); };
    frame::useListGridRules(*dw_tx);
    // Rows count from 1, so a click that hits no row leaves the current row and the highlight
    // alone.
    dw_tx->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0) {
            dw_tx->setRow(row);
            frame::highlightOnly(*dw_tx, row);
        }
    });
}

namespace {
// Notes due today, whatever the time of day they carry.
QDateTime dueDay() { return QDateTime(rt::now().date(), QTime(0, 0)); }
} // namespace

void w_fhtx::openingReads(rt::ReadAhead& ahead)
{
    dw_tx->setTransObject(rt::sqlca());
    // The argument has to equal the one open uses. dueDay drops the time, so calls at 14:35 and
    // 14:36 both give midnight of that day.
    dw_tx->dataStore().readAhead(ahead, {rt::Value(dueDay())});
}

void w_fhtx::open()
{
    dw_tx->setTransObject(rt::sqlca());
    dw_tx->retrieve(rt::Value(dueDay()));
    if (dw_tx->rowCount() == 0)
        rt::close(this);
}
