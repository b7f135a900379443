#include "business/till/w_pos_hycz.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_hycz::w_pos_hycz()
{
    frameDialog(this, QStringLiteral("会员充值"), 1801, 1180);
    QWidget* c = client();
    gb_1 = groupBox(c, "gb_1", 37, 16, 1710, 880);
    const int rowY[] = {72, 200, 328, 456, 584, 712};
    st_1 = text(c, "st_1", QStringLiteral("会员卡号："), 110, rowY[0], 400, 80);
    st_kh = text(c, "st_kh", QString(), 512, rowY[0], 1150, 80);
    st_5 = text(c, "st_5", QStringLiteral("姓名："), 110, rowY[1], 400, 80);
    st_name = text(c, "st_name", QString(), 512, rowY[1], 1150, 80);
    st_2 = text(c, "st_2", QStringLiteral("余额："), 110, rowY[2], 400, 80);
    st_money = text(c, "st_money", QString(), 512, rowY[2], 1150, 80);
    st_zk = text(c, "st_zk", QStringLiteral("充值："), 110, rowY[3], 400, 80);
    em_cz = masked(c, "em_cz", QStringLiteral("########0.00"), 512, rowY[3] - 12, 800, 96);
    st_3 = text(c, "st_3", QStringLiteral("赠送："), 110, rowY[4], 400, 80);
    em_zs = masked(c, "em_zs", QStringLiteral("########0.00"), 512, rowY[4] - 12, 800, 96);
    st_4 = text(c, "st_4", QStringLiteral("备注："), 110, rowY[5], 400, 80);
    sle_rem = edit(c, "sle_rem", 512, rowY[5] - 12, 1150, 96);
    // A negative amount corrects a top-up; it is asked for before it is booked.
    em_cz->setAllowNegative(true);
    em_zs->setAllowNegative(true);
    cb_ok = button(c, "cb_ok", QStringLiteral("充值"), 690, 940, 480, 120);
    cb_close = button(c, "cb_close", QStringLiteral("关闭"), 1260, 940, 480, 120);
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
    bizcore::tillui::showMember(st_kh, st_name, st_money, false);
    em_cz->setFocus(Qt::OtherFocusReason);
}

void w_pos_hycz::cb_ok_clicked()
{
    const QString card = st_kh->text();
    const rt::Decimal cz = em_cz->decimal();
    const rt::Decimal zs = em_zs->decimal();
    const QString rem = sle_rem->text().trimmed();
    if ((cz + zs).isZero()) {
        rt::messageBox(gs_msgtitle, QStringLiteral("请输入充值金额后再进行充值！"));
        return;
    }
    if ((cz.sign() < 0 || zs.sign() < 0)
        && rt::messageBox(gs_msgtitle, QStringLiteral("充值或赠送金额为负数，确定要扣减会员余额吗？"),
                          rt::Icon::Question, rt::Buttons::YesNo, 2)
            != 1)
        return;
    const auto r = bizcore::MemberAccount::topUp(rt::sqlca(), card, st_name->text(), cz, zs, rem, gs_username);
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

void w_pos_hycz::close() { bizcore::handBack({!ib_done, is_result, ib_done ? QStringList{is_result} : QStringList{}}); }
