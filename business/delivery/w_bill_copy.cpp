/*
 * Lets the user pick one stored note and hands its IID back as text. open retrieves the notes by
 * the name prefix in the message parameter, and the search then filters the retrieved rows. The
 * button, Enter in the grid and a double click all end in cb_copy_clicked. The answer waits in
 * m_result until close writes it into the message, so a path that closes without a pick must leave
 * m_result empty.
 */
#include "business/delivery/w_bill_copy.h"

#include "client/globals.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QGroupBox>

w_bill_copy::w_bill_copy()
{
    setTitle(QStringLiteral("单据复制"));
    resizeUnits(2496, 1812);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    // The application's font throughout.
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 23, 0, 2414, 232, 0, KeepFont},
        {Text, "st_find", "查找:", 69, 88, 229, 76, 0, KeepFont},
        {Edit, "sle_find", "", 256, 72, 1234, 112, 0, SelectOnFocus | KeepFont},
        {PictureButton, "pb_find", "Preview!", 1513, 84, 110, 96},
        {Button, "cb_copy", "复制", 1650, 80, 370, 112, 0, KeepFont},
        {Button, "cb_close", "关闭", 2030, 80, 370, 112, 0, KeepFont},
        {Grid, "dw_bill", "dw_bill_copy", 0, 252, 2432, 1452},
    };
    rt::ControlSet(this, client(), controls)
        .bind("gb_1", gb_1)
        .bind("st_find", st_find)
        .bind("sle_find", sle_find)
        .bind("pb_find", pb_find)
        .bind("cb_copy", cb_copy)
        .bind("cb_close", cb_close)
        .bind("dw_bill", dw_bill);
    sle_find->onKey = [this](int key, int) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            pb_find_clicked();
    };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    cb_copy->onClicked = [this] { cb_copy_clicked(); };
    cb_close->onClicked = [this] {
        m_result.clear();
        rt::close(this);
    };

    rt::DataWindow* grid = dw_bill;
    // The highlighted row is always the one "复制" takes.
    grid->on(QStringLiteral("clicked"), [grid](int, int, int row, const QString&) {
        // Row 0 is a click outside the rows, on the heading for instance; the highlight then stays
        // where it is.
        if (row > 0)
            frame::highlightOnly(*grid, row);
    });
    grid->on(QStringLiteral("rowfocuschanged"), [grid](int row) {
        if (row > 0) {
            frame::highlightOnly(*grid, row);
            grid->scrollToRow(row);
        }
    });
    // A double click anywhere, the heading included, copies the current row.
    grid->on(QStringLiteral("doubleclicked"), [this](int, int, int, const QString&) { cb_copy_clicked(); });
    grid->on(QStringLiteral("ue_keyenter"), [this]() {
        cb_copy_clicked();
        return 1;
    });
}

QString w_bill_copy::prefixPattern(const QString& name)
{
    // "A!B" becomes "A!!B%", and an empty name becomes "%", which matches any name that is not
    // null. The doubling relies on the statement's LIKE naming "!" as its escape character.
    QString p = name;
    // "%" and "_" typed stay wildcards of the name; only the escape
    // character itself is made plain, alike on every engine.
    p.replace(u'!', QStringLiteral("!!"));
    return p + u'%';
}

QString w_bill_copy::searchFilter(const QString& typed)
{
    const QString text = typed.trimmed();
    // An empty filter brings all retrieved notes back.
    if (text.isEmpty())
        return QString();
    // The amount is written back by the decimal, so that only a number
    // reaches the expression.
    if (const std::optional<rt::Decimal> amount = rt::Decimal::parse(text))
        return QStringLiteral("BillMoney = ") + amount->toString();
    // "XS-01 " arrives here trimmed and is compared as "xs-01"; "120" does not get this far, as it
    // parses as a number and is sought as an amount.
    return QStringLiteral("Lower(ShowNO) = ") + rt::quoteLiteral(text.toLower());
}

QList<rt::Value> w_bill_copy::notesArguments() const
{
    // openingReads and open both read the parameter through here, so the message must not be
    // cleared before open has retrieved.
    const rt::Value parm = rt::message().stringParm;
    const QString name = parm.isNull() ? QString() : parm.toString();
    const bool all = gs_userid == QStringLiteral("admin") || f_getright(QStringLiteral("100102")) != 0;
    return {rt::Value(prefixPattern(name)), rt::Value(all ? QString() : gs_username)};
}

void w_bill_copy::openingReads(rt::ReadAhead& ahead)
{
    dw_bill->setTransObject(rt::sqlca());
    // Has to queue the same arguments that open retrieves with, hence the shared notesArguments().
    dw_bill->dataStore().readAhead(ahead, notesArguments());
}

void w_bill_copy::open()
{
    m_result.clear();
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->retrieve(notesArguments());
    frame::highlightOnly(*dw_bill, dw_bill->rowCount() > 0 ? 1 : 0);
    dw_bill->setFocus();
}

void w_bill_copy::pb_find_clicked()
{
    dw_bill->setFilter(searchFilter(sle_find->text()));
    dw_bill->filter();
    if (dw_bill->rowCount() > 0) {
        // Filtering changes which row has which number. The current row is what "复制" takes and the
        // highlight is what the user sees, so both are set to 1 together.
        dw_bill->setRow(1);
        frame::highlightOnly(*dw_bill, 1);
        dw_bill->setFocus();
    } else {
        sle_find->setFocus();
    }
}

void w_bill_copy::cb_copy_clicked()
{
    const int row = dw_bill->getRow();
    // With an empty list or a search without a match there is no row to take; the window stays
    // open.
    if (row < 1 || row > dw_bill->rowCount())
        return;
    m_result = QString::number(dw_bill->getItemDecimal(row, QStringLiteral("iid")).toInt64());
    rt::close(this);
}

void w_bill_copy::close()
{
    // The message may still hold the name prefix the window was opened with, so it is emptied
    // before the answer goes in.
    rt::message().clear();
    rt::message().setParm(rt::Value(m_result));
}
