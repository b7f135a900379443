/*
 * Lets the user tick rows in a grid and hands their numbers back through the shared message.
 * open() fills the grid; the OK and Cancel handlers only set is_tel and m_chosen and ask for the
 * window to close, and close() turns those two into the result. m_chosen starts false, so a window
 * closed without OK reports a cancel.
 */
#include "frame/w_txl.h"

#include "client/f_lang.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

#include <QFrame>

w_txl::w_txl()
{
    setTitle(QStringLiteral("通讯录"));
    setFixedSizeUnits(2290, 1600);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_txl", "dw_txl", 18, 16, 2254, 1328},
        // Over the tick column's heading, which has no text.
        {Check, "cbx_all", "", 82, 28, 80, 64, 0, KeepFont},
        {Button, "cb_ok", "确定(&O)", 1339, 1384, 443, 120},
        {Button, "cb_cancel", "取消(&C)", 1815, 1384, 443, 120},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12})
        .bind("dw_txl", dw_txl)
        .bind("cbx_all", cbx_all)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    cbx_all->onClicked = [this] { cbx_all_clicked(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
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
    // Rows count from 1, so the last one is rowCount() itself; an empty grid is left alone.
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
    // Numbers 111 and 333 ticked in rows 1 and 3 give "111,333".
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
    // clear() has to come before the two setters, or it would wipe the result just stored.
    rt::message().clear();
    rt::message().setParm(rt::Value(result.value));
    rt::message().setObject(result);
}
