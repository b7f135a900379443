#include "business/till/w_pos_sl.h"

#include "business/till/dialog_parts.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_sl::w_pos_sl()
{
    frameDialog(this, QStringLiteral("修改数量"), 1371, 640);
    QWidget* c = client();
    gb_1 = groupBox(c, "gb_1", 37, 16, 1280, 300);
    st_zk = text(c, "st_zk", QStringLiteral("数量："), 120, 132, 260, 80);
    // Eight whole digits as before, and the six decimals a line quantity has.
    em_sl = masked(c, "em_sl", QStringLiteral("#######0.######"), 380, 116, 820, 100);
    cb_ok = button(c, "cb_ok", QStringLiteral("确定"), 300, 380, 400, 120);
    cb_close = button(c, "cb_close", QStringLiteral("关闭"), 800, 380, 400, 120);
    em_sl->onKey = [this](int key, int) {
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
    const rt::Value parm = rt::message().stringParm;
    em_sl->setText(parm.isNull() ? QString() : parm.toString());
    em_sl->setFocus(Qt::OtherFocusReason);
}

void w_pos_sl::close()
{
    // An emptied edit answers as a cancel: the till keeps the quantity.
    const bool taken = ib_ok && !is_result.trimmed().isEmpty();
    bizcore::handBack({!taken, taken ? is_result : QString(), taken ? QStringList{is_result} : QStringList{}});
}
