/*
 * Shows a bill's lines in a grid and returns the iids of those the user left unticked, not the
 * ticked ones. The message parameter carries both ways: open() reads from it which lines to load,
 * and close() replaces it with the answer. The OK button builds that answer before closing the
 * window.
 */
#include "business/delivery/w_bill_print_select.h"

#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QFrame>

w_bill_print_select::w_bill_print_select()
{
    setTitle(QStringLiteral("单据打印项目选择"));
    setFixedSizeUnits(4082, 1936);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_print", "", 37, 32, 4014, 1588},
        {Button, "cb_ok", "确定(&O)", 1838, 1660, 462, 128},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 12}).bind("dw_print", dw_print).bind("cb_ok", cb_ok);
    rt::DataWindow* grid = dw_print;
    frame::useListGridRules(*dw_print);
    dw_print->on(QStringLiteral("clicked"),
                 [grid](int, int, int row, const QString&) { frame::highlightOnly(*grid, row); });
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
}

void w_bill_print_select::open()
{
    is_select.clear();
    const QString parm = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    const QString kind = parm.left(2);
    // The first two characters pick the layout, the rest is the retrieval argument: "XS1001" loads
    // dw_bill_print_select with "1001".
    dw_print->setDataObject(kind == QLatin1String("XS") ? QStringLiteral("dw_bill_print_select")
                                                        : QStringLiteral("dw_bill_dd_print_select"));
    dw_print->setTransObject(rt::sqlca());
    dw_print->retrieve(rt::Value(parm.mid(2)));
}

void w_bill_print_select::cb_ok_clicked()
{
    // Commits a cell still being edited, so the last tick counts.
    dw_print->acceptText();
    QStringList keys;
    for (int r = 1; r <= dw_print->rowCount(); ++r) {
        const rt::Value tick = dw_print->getItem(r, QStringLiteral("checkit"));
        if (!tick.isNull() && tick.toLong() == 1)
            continue;
        keys << QString::number(dw_print->getItem(r, QStringLiteral("iid")).toLong());
    }
    is_select = keys.join(u',');
    rt::close(this);
}

// Without OK, is_select is still empty, the same answer as all lines ticked.
void w_bill_print_select::close()
{
    rt::message().clear();
    rt::message().setParm(rt::Value(is_select));
}
