/*
 * Passes a template name in and out through the shared message object: open() puts the opener's
 * name into the edit, and close() sends back what is_billname holds. Between them cb_ok_clicked()
 * is the one place that fills is_billname, after its checks have passed.
 */
#include "business/templates/w_bill_name.h"

#include "business/templates/template_store.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controltable.h"

w_bill_name::w_bill_name()
{
    setTitle(QStringLiteral("单据名称"));
    resizeUnits(1330, 520);
    setCentered(true);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Group, "gb_1", "", 37, 16, 1243, 256, 0, KeepFont},
        {Text, "st_name", "单据名称:", 91, 124, 315, 64},
        {Edit, "sle_billname", "", 411, 108, 814, 92},
        {Button, "cb_ok", "确认(&O)", 878, 312, 402, 112},
    };
    rt::ControlSet(this, client(), controls, {"宋体", 10})
        .bind("gb_1", gb_1)
        .bind("st_name", st_name)
        .bind("sle_billname", sle_billname)
        .bind("cb_ok", cb_ok);
    sle_billname->setLimit(255);
    sle_billname->onKey = [this](int key, int flags) { sle_billname_ue_key(key, flags); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_ok->onKey = [this](int key, int flags) { cb_ok_ue_key(key, flags); };
}

void w_bill_name::open()
{
    is_oldname = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    // Cleared so that closing before an accepted OK hands back an empty name, not the old one
    // still shown in the edit.
    is_billname.clear();
    sle_billname->setText(is_oldname);
    sle_billname->setFocus(Qt::OtherFocusReason);
}

void w_bill_name::sle_billname_ue_key(int key, int)
{
    // The key code that moves the focus to the button here clicks it in cb_ok_ue_key(), so two
    // presses confirm the name.
    if (key == 13)
        cb_ok->setFocus(Qt::TabFocusReason);
}

void w_bill_name::cb_ok_ue_key(int key, int)
{
    if (key == 13)
        cb_ok->triggerClicked();
}

void w_bill_name::cb_ok_clicked()
{
    // Trimmed before the checks: a name of blanks counts as empty, and " A " is looked up and
    // handed back as "A".
    const QString name = sle_billname->text().trimmed();
    if (name.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入单据名称后再确定！"));
        return;
    }
    // A count that fails blocks the name: it is not taken as "unused".
    const int n = bizcore::TemplateStore().countNamed(name, is_oldname);
    if (n < 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + rt::sqlca().sqlErrText(),
                       rt::Icon::Exclamation);
        return;
    }
    if (n > 0) {
        rt::messageBox(gs_msgtitle, QStringLiteral("当前名称已被使用，请选择其他名称！"));
        return;
    }
    // Reached only past the three refusals above, each of which leaves the dialog open for another
    // try.
    is_billname = name;
    rt::close(this);
}

void w_bill_name::close() { rt::message().setParm(rt::Value(is_billname)); }
