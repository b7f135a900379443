/*
 * Books a top-up and a bonus on a member's balance. open() fills the member labels,
 * cb_ok_clicked() checks the two amounts and calls MemberAccount::topUp, and close() hands the
 * card number back once ib_done is set. An attempt that fails keeps the dialog open, and m_again
 * carries what was tried into the next click, so the same window instance has to serve the
 * retries.
 */
#include "business/till/w_pos_hycz.h"

#include "business/documents/lost_answer.h"
#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_hycz::w_pos_hycz()
{
    frameDialog(this, QStringLiteral("会员充值"), 1801, 1180);
    QWidget* c = client();
    // Tops of the six rows, 128 units apart. Entry fields start 12 units above their label: the
    // fourth label is at 456 and em_cz at 444.
    constexpr int rowY[] = {72, 200, 328, 456, 584, 712};
    using namespace rt::ctl;
    // A negative amount corrects a top-up; it is asked for before it is booked.
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1710, 880, 0, 0, 12},
        {Text, "st_1", "会员卡号：", 110, rowY[0], 400, 80, 0, 0, 14},
        {Text, "st_kh", "", 512, rowY[0], 1150, 80, 0, 0, 14},
        {Text, "st_5", "姓名：", 110, rowY[1], 400, 80, 0, 0, 14},
        {Text, "st_name", "", 512, rowY[1], 1150, 80, 0, 0, 14},
        {Text, "st_2", "余额：", 110, rowY[2], 400, 80, 0, 0, 14},
        {Text, "st_money", "", 512, rowY[2], 1150, 80, 0, 0, 14},
        {Text, "st_zk", "充值：", 110, rowY[3], 400, 80, 0, 0, 14},
        {Masked, "em_cz", "########0.00", 512, rowY[3] - 12, 800, 96, 0, SelectOnFocus | AllowNegative, 14},
        {Text, "st_3", "赠送：", 110, rowY[4], 400, 80, 0, 0, 14},
        {Masked, "em_zs", "########0.00", 512, rowY[4] - 12, 800, 96, 0, SelectOnFocus | AllowNegative, 14},
        {Text, "st_4", "备注：", 110, rowY[5], 400, 80, 0, 0, 14},
        {Edit, "sle_rem", "", 512, rowY[5] - 12, 1150, 96, 0, SelectOnFocus, 14},
        {Button, "cb_ok", "充值", 690, 940, 480, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 1260, 940, 480, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_kh", st_kh)
        .bind("st_5", st_5)
        .bind("st_name", st_name)
        .bind("st_2", st_2)
        .bind("st_money", st_money)
        .bind("st_zk", st_zk)
        .bind("em_cz", em_cz)
        .bind("st_3", st_3)
        .bind("em_zs", em_zs)
        .bind("st_4", st_4)
        .bind("sle_rem", sle_rem)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);
    // Enter leads from the amount to the bonus and from there to the remark, but no further:
    // booking takes a deliberate step to the button.
    em_cz->onKey = [this](int key, int) {
        if (key == 13)
            em_zs->setFocus(Qt::TabFocusReason);
    };
    em_zs->onKey = [this](int key, int) {
        if (key == 13)
            sle_rem->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        rt::close(this);
    };
    setTabOrder(em_cz, em_zs);
    setTabOrder(em_zs, sle_rem);
    setTabOrder(sle_rem, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

void w_pos_hycz::open()
{
    is_result.clear();
    // The last argument chooses what the third label shows: false gives the balance here, while
    // the points dialog passes true for the points total.
    bizcore::tillui::showMember(st_kh, st_name, st_money, false);
    em_cz->setFocus(Qt::OtherFocusReason);
}

void w_pos_hycz::cb_ok_clicked()
{
    const QString card = st_kh->text();
    const rt::Decimal cz = em_cz->decimal();
    const rt::Decimal zs = em_zs->decimal();
    const QString rem = sle_rem->text().trimmed();
    // The sum is tested, not each amount. A bonus alone passes (0 and 50), while two zeros, or 100
    // with -100, stop here.
    if ((cz + zs).isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入充值金额后再进行充值！"));
        return;
    }
    // Each amount is looked at by itself, so 100 with a bonus of -20 asks too, although the sum is
    // positive. Only the answer 1 goes on; otherwise the entries stay as typed and nothing is
    // booked.
    if ((cz.sign() < 0 || zs.sign() < 0)
        && rt::messageBox(gs_msgtitle, QStringLiteral("充值或赠送金额为负数，确定要扣减会员余额吗？"),
                          rt::Icon::Question, rt::Buttons::YesNo, 2)
            != 1)
        return;
    // m_again goes in with the new attempt so that an earlier one whose answer was lost can be
    // found rather than booked a second time.
    const auto r = bizcore::MemberAccount::topUp(rt::sqlca(), card, st_name->text(), cz, zs, rem, gs_username,
                                                 brix::shopKey(), m_again);
    using bizcore::LostAnswer;
    // Until a save answers, the attempts whose answers were lost stay asked
    // for: 充值 again looks for every key they took.
    m_again = r.outcome == bizcore::MemberAccount::Outcome::Failed ? r.tried : bizcore::MemberAccount::Again{};
    // Settled now, or on a 充值 again after it was not known.
    const LostAnswer told = r.lostAnswer;
    // The balance as stored (by this attempt or the lost one found) is
    // shown while the outcome is told, not the one the dialog opened with.
    if (r.outcome == bizcore::MemberAccount::Outcome::Done)
        st_money->setText(rt::format(rt::Value(r.after), QStringLiteral("0.00")));
    // With NotKnown the dialog stays open and m_again is ready for the next click. When the lost
    // answer has been settled, control goes on and r.outcome decides between the failure text and
    // closing.
    if (bizcore::tellLostAnswer(bizcore::LostUnit::TopUp, told) && told == LostAnswer::NotKnown)
        return;
    // Step 2 has a text of its own; all other steps are shown as 1.
    if (r.outcome != bizcore::MemberAccount::Outcome::Done) {
        rt::messageBox(
            gs_msgtitle,
            (r.step == 2 ? QStringLiteral("充值没有成功，请重试2！") : QStringLiteral("充值没有成功，请重试1！"))
                + r.error,
            rt::Icon::Exclamation);
        return;
    }
    is_result = card;
    ib_done = true;
    rt::close(this);
}

// ib_done decides whether the hand-back counts as a top-up, and it is set only after the outcome
// Done. Closing without one gives true, is_result and an empty list.
void w_pos_hycz::close() { bizcore::handBack({!ib_done, is_result, ib_done ? QStringList{is_result} : QStringList{}}); }
