/*
 * Lets the user edit one text and hands the result back to the caller. open() loads the text from
 * the message parameter, the two buttons set is_result and ib_ok and close the window, and close()
 * turns that pair into the answer.
 */
#include "pos/checkout/w_pos_rem.h"

#include "business/till/dialog_parts.h"
#include "pos/service/field_lengths.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/stockpictures.h"

namespace pos {

namespace {

using namespace rt::ctl;

const rt::ControlRow kControls[] = {
    {MultiEdit, "mle_rem", "", 50, 80, 1399, 416, 10, NoVScroll, 14},
    {Button, "cb_close", "关闭", 869, 564, 384, 128, 30, 0, 12},
    {Button, "cb_ok", "确定", 421, 564, 384, 128, 20, 0, 12},
    {Group, "gb_1", "", 14, 24, 1486, 504, 0, 0, 12},
};

} // namespace

w_pos_rem::w_pos_rem()
{
    setTitle(QStringLiteral("修改备注"));
    setFixedSizeUnits(1545, 824);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("mle_rem", mle_rem)
        .bind("cb_close", cb_close)
        .bind("cb_ok", cb_ok)
        .bind("gb_1", gb_1);
    // Sent to the back so that the frame does not cover the controls inside it.
    gb_1->lower();
    cb_ok->onClicked = [this] {
        is_result = mle_rem->text();
        ib_ok = true;
        rt::close(this);
    };
    cb_close->onClicked = [this] {
        is_result.clear();
        ib_ok = false;
        rt::close(this);
    };
}

void w_pos_rem::open()
{
    // The remark of a sale line.
    limitToColumns(QStringLiteral("T_BillDetail"), {{mle_rem, "Rem"}});
    // Starts as a cancel, so closing the window without either button is answered as one.
    is_result.clear();
    ib_ok = false;
    // A null parameter opens the field empty.
    const rt::Value parm = rt::message().stringParm;
    mle_rem->setText(parm.isNull() ? QString() : parm.toString());
    mle_rem->setFocus(Qt::OtherFocusReason);
}

// The first value is the cancel flag, hence the negation: only cb_ok leaves ib_ok true.
void w_pos_rem::close() { bizcore::handBack({!ib_ok, is_result, {is_result}}); }

} // namespace pos
