/*
 * Records cash put into or taken out of the drawer in the middle of a shift. open() takes the
 * direction from the message parameter into is_flag, words the window to suit and shows the
 * drawer's total; cb_ok_clicked() tests the amount against that shown total and hands the movement
 * to ShopDataService. The window closes only when the outcome is Done; after a refusal it stays
 * open with what was typed. openingReads() asks ahead for the same shift figures that open() then
 * uses.
 */
#include "pos/cash/w_pos_xjcr.h"

#include "client/globals.h"
#include "pos/cash/cash_parts.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

namespace pos {

namespace {

using namespace rt::ctl;

constexpr qint64 kNavy = 8388608;
constexpr qint64 kRed = 255;
constexpr qint64 kWindowText = 33554432;

const rt::ControlRow kControls[] = {
    {Text, "st_1", "营业员：", 87, 36, 370, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Text, "st_user", "", 398, 36, 663, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Group, "gb_1", "", 37, 128, 2583, 804, 0, NoFocus, 0, "Tahoma"},
    {Text, "st_2", "钱柜总现金：", 123, 296, 530, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Text, "st_total", "0.00", 626, 296, 672, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Text, "st_crk", "金额：", 123, 444, 530, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Masked, "em_money", "########0.00", 626, 432, 672, 112, 20, SelectOnFocus, 0, nullptr, 700, kWindowText},
    {Text, "st_4", "收银员密码：", 123, 588, 530, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Edit, "sle_pwd", "", 626, 584, 672, 112, 30, Password, 0, nullptr, 700, kWindowText},
    {Text, "st_3", "备注：", 123, 748, 530, 92, 0, 0, 0, nullptr, 700, kNavy},
    {Edit, "sle_rem", "", 626, 732, 1893, 112, 30, 0, 0, nullptr, 700, kWindowText},
    {Button, "cb_find", "查询", 32, 1016, 457, 132, 40, 0, 0, "Tahoma"},
    {Button, "cb_ok", "确定", 910, 1016, 457, 132, 40, 0, 0, "Tahoma"},
    {Button, "cb_close", "关闭", 1408, 1016, 457, 132, 40, 0, 0, "Tahoma"},
};

} // namespace

w_pos_xjcr::w_pos_xjcr()
{
    setTitle(QStringLiteral("中途入款"));
    setFixedSizeUnits(2697, 1312);
    setCentered(true);
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("st_1", st_1)
        .bind("st_user", st_user)
        .bind("gb_1", gb_1)
        .bind("st_2", st_2)
        .bind("st_total", st_total)
        .bind("st_crk", st_crk)
        .bind("em_money", em_money)
        .bind("st_4", st_4)
        .bind("sle_pwd", sle_pwd)
        .bind("st_3", st_3)
        .bind("sle_rem", sle_rem)
        .bind("cb_find", cb_find)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);
    // Enter leads from the amount through the password and the remark to the OK button, so a
    // movement can be entered from the keyboard alone.
    rt::enterMovesFocus(em_money, sle_pwd);
    rt::enterMovesFocus(sle_pwd, sle_rem);
    rt::enterMovesFocus(sle_rem, cb_ok);
    cash::enterClicks(cb_ok);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_find->onClicked = [] { rt::openWithParm(QStringLiteral("pos::w_pos_xjcr_list"), rt::Value(QString())); };
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_pos_xjcr::open()
{
    // The remark field takes its length limit from the Rem column of T_BillOutPay.
    limitToColumns(QStringLiteral("T_BillOutPay"), {{sle_rem, "Rem"}});
    // The direction is copied to is_flag because cb_ok_clicked() needs it long after opening. Only
    // "1" means a deposit; a null, an empty text or another value is handled as a withdrawal.
    const rt::Value parm = rt::message().stringParm;
    is_flag = parm.isNull() ? QString() : parm.toString();
    if (is_flag == QLatin1String("1")) {
        setTitle(QStringLiteral("中途入款"));
        st_crk->setText(QStringLiteral("入款金额："));
    } else {
        setTitle(QStringLiteral("中途出款"));
        st_crk->setText(QStringLiteral("出款金额："));
        rt::setTextColorCode(st_crk, kRed);
    }
    // The drawer as the handover counts it: the balance the last handover
    // left and the rows since. A failed read shows 0, as the total of an
    // empty drawer, and says so: a withdrawal is then refused, and the save
    // reads the drawer again anyway.
    const ShiftFigures f = ShopDataService().shiftFigures(gs_userid, gs_username);
    // The label is more than display: cb_ok_clicked() reads it back through cash::figure() as the
    // limit of a withdrawal, so its text has to stay a plain number.
    st_total->setText((f.drawer.ok ? f.total() : rt::Decimal(0)).normalized().toString());
    if (!f.drawer.ok)
        cash::tell(ShopDataService::readFailedText(f.drawer.error));
    st_user->setText(gs_username);
    em_money->setFocus(Qt::OtherFocusReason);
}

void w_pos_xjcr::openingReads(rt::ReadAhead& ahead)
{
    // The user id and name must match those open() passes to shiftFigures(), or the read made
    // ahead would be for other figures.
    ShopDataService::shiftFiguresAhead(ahead, gs_userid, gs_username);
}

void w_pos_xjcr::cb_ok_clicked()
{
    const rt::Decimal pay = em_money->decimal();
    // This has to be the same test as in open(), so that the movement recorded is the one the
    // title named.
    const bool withdrawal = is_flag != QLatin1String("1");
    // Only a withdrawal is limited, and the whole drawer may be taken: with 200 shown, 200 passes
    // and 200.01 is over. A deposit of 500 passes whatever the total is.
    const bool overShown = withdrawal && pay > cash::figure(st_total->text());
    // A wrong password is said before the amount; a movement that goes to
    // the server has its password checked with its reads, in its first trip.
    if ((pay.sign() <= 0 || overShown) && !cash::cashierPasswordRight(sle_pwd))
        return;
    // Zero is refused along with negative amounts. This message is reached only with the right
    // password, since the test above returns first on a wrong one.
    if (pay.sign() <= 0) {
        cash::tell(QStringLiteral("请填写正确的金额后再确定！"));
        return;
    }
    if (overShown) {
        cash::tell(overDrawer(QStringLiteral("出款金额不能大于钱柜总现金！"), cash::figure(st_total->text())));
        return;
    }
    // The service takes 2 for a withdrawal and 1 for a deposit, and the amount goes positive in
    // both cases. The typed password travels with the movement because on this path nothing has
    // checked it yet.
    const CashOutcome o = ShopDataService().recordCashMovement(
        {withdrawal ? 2 : 1, pay, sle_rem->text().trimmed(), rt::now(), sle_pwd->text()});
    // Every outcome but Done shows the service's own message and keeps the window open. The focus
    // moves only for a wrong password, as that is the field to type again.
    if (o.kind != CashOutcome::Done) {
        cash::tell(o.message);
        if (o.wrongPassword)
            sle_pwd->setFocus(Qt::OtherFocusReason);
        return;
    }
    cash::tell((withdrawal ? QStringLiteral("中途出款") : QStringLiteral("中途入款")) + QStringLiteral("操作成功！"));
    rt::close(this);
}

} // namespace pos
