/*
 * Looks up one member from typed or swiped text and hands the record back to the opener. The OK
 * button, or Enter in the edit, runs the lookup; a failed, ambiguous or empty result shows a
 * message and leaves the dialog open for another try. A match fills is_return and is_fields and
 * closes the window, and close then builds the answer from those two, so they must be set before
 * rt::close.
 */
#include "business/till/w_pos_sk.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"

using namespace bizcore::tillui;

w_pos_sk::w_pos_sk()
{
    frameDialog(this, QStringLiteral("刷卡"), 2331, 440);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 2240, 300, 0, 0, 12},
        {Text, "st_1", "请输入会员卡号/姓名/手机号：", 80, 136, 1000, 80, 0, 0, 12},
        {Edit, "sle_id", "", 1080, 120, 800, 100, 0, SelectOnFocus, 14},
        {Button, "cb_ok", "确定", 1920, 116, 300, 108, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows).bind("gb_1", gb_1).bind("st_1", st_1).bind("sle_id", sle_id).bind("cb_ok", cb_ok);
    // Enter (13) acts as the OK button, so a card reader that sends Enter after the number submits
    // by itself. Escape (27) leaves with is_return still empty, which counts as a cancel.
    sle_id->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
        else if (key == 27)
            rt::close(this);
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
}

void w_pos_sk::open()
{
    is_return.clear();
    is_fields.clear();
    sle_id->setFocus(Qt::OtherFocusReason);
}

// Turns nulls into neutral values before formatting: a missing discount becomes 1, which leaves a
// price unchanged, and missing points or balance become 0. A null discount, null points and a
// balance of 12.5 give "1.0", "0" and "12.50".
QStringList w_pos_sk::recordOf(const QString& custId, const QString& name, const QString& level, const rt::Value& zk,
                               const rt::Value& jf, const rt::Value& ye)
{
    const auto orZero = [](const rt::Value& v) { return v.isNull() ? rt::Value(rt::Decimal(0)) : v; };
    return {custId,
            name,
            level,
            rt::format(zk.isNull() ? rt::Value(rt::Decimal(1)) : zk, QStringLiteral("#0.0#")),
            rt::format(orZero(jf), QStringLiteral("#######0")),
            rt::format(orZero(ye), QStringLiteral("########0.00"))};
}

void w_pos_sk::cb_ok_clicked()
{
    const QString value = sle_id->text().trimmed();
    const auto refocus = [this] { sle_id->setFocus(Qt::OtherFocusReason); };
    if (value.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入会员信息后再查询！"));
        refocus();
        return;
    }
    const auto l = bizcore::MemberAccount::find(value, rt::sqlca());
    using F = bizcore::MemberAccount::Found;
    // Error, Ambiguous and No each return early, so l.member is read below for a single match
    // alone.
    if (l.found == F::Error) {
        rt::messageBox(gs_msgtitle, QStringLiteral("数据读取没有成功！") + l.error, rt::Icon::Exclamation);
        refocus();
        return;
    }
    if (l.found == F::Ambiguous) {
        rt::messageBox(gs_msgtitle, QStringLiteral("有多个会员符合该信息，请输入会员卡号！"));
        refocus();
        return;
    }
    if (l.found == F::No) {
        rt::messageBox(gs_msgtitle, QStringLiteral("系统中没有该会员的信息！"));
        refocus();
        return;
    }
    const bizcore::Member& m = l.member;
    // The discount travels as the factor the till prices with, whichever
    // scale the customer record keeps.
    is_fields = recordOf(m.custId, m.custName, m.custLevel, m.zkStored.isNull() ? rt::Value() : rt::Value(m.zk),
                         m.jfStored, m.yeStored);
    // The list keeps the values apart even where a name contains a comma, which the joined text
    // cannot.
    is_return = is_fields.join(u',');
    rt::close(this);
}

// An empty is_return doubles as the cancelled flag. A found member can't be mistaken for a cancel,
// since six joined fields contain five commas even if blank.
void w_pos_sk::close() { bizcore::handBack({is_return.isEmpty(), is_return, is_fields}); }
