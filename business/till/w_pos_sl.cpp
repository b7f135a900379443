/*
 * Lets the user edit one quantity and returns the text or a cancel. open loads the edit from the
 * message's string parameter, the two buttons set is_result and ib_ok and close the window, and
 * close turns that pair into the answer.
 */
#include "business/till/w_pos_sl.h"

#include "business/till/dialog_parts.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_sl::w_pos_sl()
{
    frameDialog(this, QStringLiteral("修改数量"), 1371, 640);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1280, 300, 0, 0, 12},
        {Text, "st_zk", "数量：", 120, 132, 260, 80, 0, 0, 14},
        {Masked, "em_sl", "#######0.######", 380, 116, 820, 100, 0, SelectOnFocus, 14},
        {Button, "cb_ok", "确定", 300, 380, 400, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 800, 380, 400, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_zk", st_zk)
        .bind("em_sl", em_sl)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);
    // Eight whole digits as before, and the six decimals a line quantity has.
    em_sl->onKey = [this](int key, int) {
        // Enter moves to the OK button without confirming; a second Enter there triggers it.
        if (key == 13)
            cb_ok->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_ok->onClicked = [this] {
        is_result = em_sl->text();
        ib_ok = true;
        rt::close(this);
    };
    cb_close->onClicked = [this] {
        is_result.clear();
        ib_ok = false;
        rt::close(this);
    };
}

void w_pos_sl::open()
{
    is_result.clear();
    // A null parameter gives an empty edit, not an error.
    const rt::Value parm = rt::message().stringParm;
    em_sl->setText(parm.isNull() ? QString() : parm.toString());
    em_sl->setFocus(Qt::OtherFocusReason);
}

// ib_ok starts false, so closing by other means than OK is a cancel as well. Typing 2.5 and
// pressing OK answers not cancelled, "2.5" and a one-item list; a cancel answers with an empty
// string and an empty list.
void w_pos_sl::close()
{
    // An emptied edit answers as a cancel: the till keeps the quantity.
    const bool taken = ib_ok && !is_result.trimmed().isEmpty();
    bizcore::handBack({!taken, taken ? is_result : QString(), taken ? QStringList{is_result} : QStringList{}});
}
