/*
 * Adds or deducts member points and shows the member's points history below the entry fields.
 * open() fills the labels and loads the history for the same card; cb_ok_clicked() passes the
 * signed change to MemberAccount::addPoints, which has the final say on whether the total covers a
 * deduction. Refusal and failure keep the dialog open, while success sets is_result and ib_done,
 * from which close() builds the hand-back.
 */
#include "business/till/w_pos_hyjf.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_hyjf::w_pos_hyjf()
{
    frameDialog(this, QStringLiteral("会员积分"), 3159, 1920);
    QWidget* c = client();
    using namespace rt::ctl;
    // The mask of em_cz has no decimal places, so points are entered as whole numbers.
    // AllowNegative is what lets a deduction such as -50 be typed.
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 3072, 660, 0, 0, 12},
        {Text, "st_1", "会员卡号：", 110, 72, 400, 80, 0, 0, 14},
        {Text, "st_kh", "", 512, 72, 900, 80, 0, 0, 14},
        {Text, "st_5", "姓名：", 110, 188, 400, 80, 0, 0, 14},
        {Text, "st_name", "", 512, 188, 900, 80, 0, 0, 14},
        {Text, "st_2", "积分总额：", 110, 304, 400, 80, 0, 0, 14},
        {Text, "st_jf", "", 512, 304, 900, 80, 0, 0, 14},
        {Text, "st_zk", "本次积分：", 110, 420, 400, 80, 0, 0, 14},
        {Masked, "em_cz", "####################", 512, 408, 700, 96, 0, SelectOnFocus | AllowNegative, 14},
        {Text, "st_3", "注：扣减积分请输入负数！", 1240, 420, 1200, 80, 0, 0, 14, nullptr, 400, 16711680},
        {Text, "st_4", "备注：", 110, 540, 400, 80, 0, 0, 14},
        {Edit, "sle_rem", "", 512, 528, 2500, 96, 0, SelectOnFocus, 14},
        {Group, "gb_2", "", 37, 690, 3072, 920, 0, 0, 12},
        {Grid, "dw_jf", "dw_cust_jf_list", 60, 730, 3020, 860},
        {Button, "cb_ok", "确定", 1900, 1650, 480, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 2520, 1650, 480, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_kh", st_kh)
        .bind("st_5", st_5)
        .bind("st_name", st_name)
        .bind("st_2", st_2)
        .bind("st_jf", st_jf)
        .bind("st_zk", st_zk)
        .bind("em_cz", em_cz)
        .bind("st_3", st_3)
        .bind("st_4", st_4)
        .bind("sle_rem", sle_rem)
        .bind("gb_2", gb_2)
        .bind("dw_jf", dw_jf)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);
    dw_jf->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row > 0)
            frame::highlightOnly(*dw_jf, row);
    });
    // Enter skips the history and goes straight to the remark, whereas Tab stops at the grid in
    // between.
    em_cz->onKey = [this](int key, int) {
        if (key == 13)
            sle_rem->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        rt::close(this);
    };
    setTabOrder(em_cz, dw_jf);
    setTabOrder(dw_jf, sle_rem);
    setTabOrder(sle_rem, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

void w_pos_hyjf::open()
{
    is_result.clear();
    // showMember() fills the labels and also returns the card number, which selects the history
    // rows.
    loadHistory(bizcore::tillui::showMember(st_kh, st_name, st_jf, true));
    em_cz->setFocus(Qt::OtherFocusReason);
}

// The transaction has to be set before retrieve(), which takes the card number as its only
// argument.
void w_pos_hyjf::loadHistory(const QString& card)
{
    dw_jf->setTransObject(rt::sqlca());
    dw_jf->retrieve(rt::Value(card));
}

// The step is ignored: each failure gets the same text, and the caller appends the error detail
// for step 2 alone.
QString w_pos_hyjf::failedText(int) const { return QStringLiteral("增加积分没有成功！"); }

void w_pos_hyjf::cb_ok_clicked()
{
    const QString card = st_kh->text();
    const rt::Decimal change = em_cz->decimal();
    const QString rem = sle_rem->text().trimmed();
    // Zero is the only value stopped here; a negative change goes on, since it is a deduction.
    if (change.isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入积分后再进行确定！"));
        return;
    }
    // The total is read again inside the unit: what another till did since
    // the dialog opened counts.
    const auto r = bizcore::MemberAccount::addPoints(rt::sqlca(), card, st_name->text(), change, rem, gs_username);
    using O = bizcore::MemberAccount::Outcome;
    // The label is brought up to the total found at booking. If it showed 120, another till has
    // since taken 40 and -100 is entered, the change is refused and the label now reads 80, so the
    // user sees why.
    if (r.outcome == O::Refused) {
        st_jf->setText(r.before.toString());
        rt::messageBox(gs_msgtitle, QStringLiteral("本次扣减积分大于积分总额，请重新输入！"));
        return;
    }
    if (r.outcome == O::Failed) {
        rt::messageBox(gs_msgtitle, failedText(r.step) + (r.step == 2 ? r.error : QString()), rt::Icon::Exclamation);
        return;
    }
    // Both are set before closing because close() reads them: ib_done marks the change as booked,
    // is_result names the card.
    is_result = card;
    ib_done = true;
    rt::close(this);
}

// A booked change hands back false, the card number and a one-entry list; leaving without one
// hands back true and an empty list.
void w_pos_hyjf::close() { bizcore::handBack({!ib_done, is_result, ib_done ? QStringList{is_result} : QStringList{}}); }
