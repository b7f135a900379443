/*
 * Moves a member from one card number to another through a modal dialog. open() takes the old
 * number from the message's string parameter and shows it in st_kh; cb_ok_clicked() reads both
 * numbers back from the controls and gives them to MemberAccount::changeCard. A refused or failed
 * change only shows a message and leaves the dialog open for another try. is_result links the
 * steps: it stays empty until a change went through, and close() hands it back.
 */
#include "business/till/w_pos_hk.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_hk::w_pos_hk()
{
    frameDialog(this, QStringLiteral("会员换卡"), 1545, 824);
    setFixedSizeUnits(1545, 824);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1460, 420, 0, 0, 12},
        {Text, "st_1", "会员卡号：", 100, 100, 400, 80, 0, 0, 14},
        {Text, "st_kh", "", 500, 100, 930, 80, 0, 0, 14},
        {Text, "st_zk", "新卡号码：", 100, 268, 400, 80, 0, 0, 14},
        {Masked, "em_kh", "", 500, 256, 930, 96, 0, SelectOnFocus, 14},
        {Button, "cb_ok", "确定", 450, 500, 440, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 1000, 500, 440, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_kh", st_kh)
        .bind("st_zk", st_zk)
        .bind("em_kh", em_kh)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);
    // A card number is a code, not an amount: up to 20 digits kept as typed,
    // leading zeros included, with no number's picture put over them.
    em_kh->setValidator(new rt::MaskValidator(rt::EditMask(QStringLiteral("####################")), em_kh));
    // Enter (key 13) only moves the focus to the button, so the change still needs a separate
    // confirmation.
    em_kh->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        rt::close(this);
    };
    setTabOrder(em_kh, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

void w_pos_hk::open()
{
    is_result.clear();
    st_kh->setText(rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString());
    em_kh->setFocus(Qt::OtherFocusReason);
}

void w_pos_hk::cb_ok_clicked()
{
    // The label is the only place the old number is kept, so its text must stay the bare number.
    const QString oldId = st_kh->text();
    const QString newId = em_kh->text().trimmed();
    if (newId.isEmpty()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请您输入卡号后再确定！"));
        return;
    }
    const auto r = bizcore::MemberAccount::changeCard(rt::sqlca(), oldId, newId);
    using O = bizcore::MemberAccount::Outcome;
    if (r.outcome == O::Refused) {
        rt::messageBox(gs_msgtitle, QStringLiteral("该卡号已被使用，请选择其他卡号！"));
        return;
    }
    // Step 0 is worded as a failed read. A later step puts its number into the text: step 2 gives
    // 请重试2, followed by r.error.
    if (r.outcome == O::Failed) {
        // A failed check of the number blocks the change like a taken number.
        const QString text =
            r.step == 0 ? QStringLiteral("数据读取没有成功！") : QStringLiteral("换卡没有成功，请重试%1！").arg(r.step);
        rt::messageBox(gs_msgtitle, text + r.error, rt::Icon::Exclamation);
        return;
    }
    // Must be set before the dialog closes, because close() builds the hand-back from it.
    is_result = newId;
    if (ib_tell_done)
        rt::messageBox(gs_msgtitle, QStringLiteral("会员换卡成功！"));
    rt::close(this);
}

void w_pos_hk::close()
{
    // After a change to 1005 this passes false, "1005" and a list with that one entry; after a
    // cancel it passes true, "" and an empty list.
    bizcore::handBack({is_result.isEmpty(), is_result, is_result.isEmpty() ? QStringList{} : QStringList{is_result}});
}
