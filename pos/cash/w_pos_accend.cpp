/*
 * Runs the cashier's shift handover: it shows the figures since the last one, takes the cash to
 * submit, and asks the service to close the shift. show keeps the figures on display in m_shown,
 * and those same figures go along with the handover, so the service can answer that they have
 * changed. In that case the window shows the new figures and waits for another confirmation. Three
 * of the figures also open the list of rows behind them.
 */
#include "pos/cash/w_pos_accend.h"

#include "business/accounts/entry_chain.h"
#include "client/globals.h"
#include "pos/cash/cash_lists.h"
#include "pos/cash/cash_parts.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

namespace pos {

namespace {

using namespace rt::ctl;

constexpr qint64 kNavy = 8388608;
constexpr qint64 kWindowText = 33554432;
constexpr qint64 kWhite = 16777215;

// A caption or figure; a figure that opens its detail list.
constexpr rt::ControlRow figure(const char* name, const char* text, int x, int y, int w, int h)
{
    // Builds a table row for a caption. The function that reads an amount from text has the same
    // name but lives in cash, so calls to it below are qualified.
    return {Text, name, text, x, y, w, h, 0, 0, 0, nullptr, 700, kNavy};
}
constexpr rt::ControlRow link(const char* name, int x, int y, int w, int h)
{
    return {Text, name, "0.00", x, y, w, h, 0, LinkLook, 0, nullptr, 700};
}

// Names here are the keys of the constructor's binds; the two lists must change together.
const rt::ControlRow kControls[] = {
    figure("st_1", "营业员：", 87, 36, 370, 92),
    figure("st_user", "", 398, 36, 663, 92),
    {Group, "gb_1", "", 37, 128, 2583, 1216, 10, NoFocus, 0, "Tahoma"},
    figure("st_5", "上期交班日期：", 105, 228, 581, 92),
    figure("st_predate", "", 667, 228, 741, 92),
    figure("st_6", "上期交班结存：", 1390, 228, 581, 92),
    figure("st_premoney", "0.00", 1943, 228, 581, 92),
    figure("st_7", "本期入款金额：", 105, 372, 581, 92),
    link("st_inmoney", 667, 372, 581, 92),
    figure("st_9", "本期出款金额：", 1390, 372, 581, 92),
    link("st_outmoney", 1943, 372, 581, 92),
    figure("st_11", "现金营业款：", 105, 496, 581, 92),
    link("st_cash", 667, 492, 581, 92),
    figure("st_8", "会员充值：", 1390, 496, 581, 92),
    figure("st_hycz", "0.00", 1943, 492, 581, 92),
    figure("st_2", "钱柜总现金：", 155, 620, 530, 92),
    figure("st_total", "0.00", 667, 620, 635, 92),
    figure("st_crk", "本期上交现金：", 105, 752, 581, 92),
    {Masked, "em_money", "########0.00", 658, 740, 672, 112, 20, SelectOnFocus, 0, nullptr, 700, kWindowText},
    figure("st_13", "现金结存：", 1440, 760, 530, 92),
    figure("st_balance", "0.00", 1943, 760, 635, 92),
    figure("st_4", "收银员密码：", 123, 896, 530, 92),
    {Edit, "sle_pwd", "", 658, 892, 672, 112, 30, Password, 0, nullptr, 700, kWindowText},
    figure("st_12", "存款账户：", 123, 1036, 530, 92),
    {DropDown, "ddplb_zh", "", 658, 1024, 1893, 112, 20, 0, 0, nullptr, 400, -1, kWhite},
    figure("st_3", "备注：", 123, 1192, 530, 92),
    {Edit, "sle_rem", "", 658, 1172, 1893, 112, 30, 0, 0, nullptr, 700, kWindowText},
    {Button, "cb_ok", "确定交班", 910, 1396, 457, 132, 40, 0, 0, "Tahoma"},
    {Button, "cb_close", "关闭", 1408, 1396, 457, 132, 40, 0, 0, "Tahoma"},
};

} // namespace

w_pos_accend::w_pos_accend()
{
    setTitle(QStringLiteral("收银交班"));
    setFixedSizeUnits(2697, 1692);
    setCentered(true);
    rt::ControlSet set(this, client(), kControls, {"宋体", 12});
    set.bind("st_1", st_1).bind("st_user", st_user).bind("gb_1", gb_1).bind("st_5", st_5);
    set.bind("st_predate", st_predate).bind("st_6", st_6).bind("st_premoney", st_premoney).bind("st_7", st_7);
    set.bind("st_inmoney", st_inmoney).bind("st_9", st_9).bind("st_outmoney", st_outmoney).bind("st_11", st_11);
    set.bind("st_cash", st_cash).bind("st_8", st_8).bind("st_hycz", st_hycz).bind("st_2", st_2);
    set.bind("st_total", st_total).bind("st_crk", st_crk).bind("em_money", em_money).bind("st_13", st_13);
    set.bind("st_balance", st_balance).bind("st_4", st_4).bind("sle_pwd", sle_pwd).bind("st_12", st_12);
    set.bind("ddplb_zh", ddplb_zh).bind("st_3", st_3).bind("sle_rem", sle_rem).bind("cb_ok", cb_ok);
    set.bind("cb_close", cb_close);

    em_money->onKey = [this](int key, int) {
        if (key != 13)
            return;
        // The balance is brought up to date before the focus moves. Leaving the field runs fu_js
        // again, which does no harm because it recalculates from the two texts.
        fu_js();
        sle_pwd->setFocus(Qt::TabFocusReason);
    };
    em_money->onLoseFocus = [this] { fu_js(); };
    rt::enterMovesFocus(sle_pwd, sle_rem);
    bizcore::accounts::enterMovesFocus(ddplb_zh, sle_rem);
    rt::enterMovesFocus(sle_rem, cb_ok);
    cash::enterClicks(cb_ok);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] { rt::close(this); };
    st_cash->onClicked = [] { rt::openWithParm(QStringLiteral("pos::w_pos_case_list"), rt::Value()); };
    st_inmoney->onClicked = [this] { openMovements(1); };
    st_outmoney->onClicked = [this] { openMovements(2); };
}

// flag is 1 for deposits and 2 for withdrawals, and reaches the list as the text "1" or "2".
void w_pos_accend::openMovements(int flag)
{
    // The figure counts the cashier's open rows of its kind: the list runs
    // from the last handover, or from the oldest of those rows when it is
    // older (a handover of another login left it open), to today.
    QDate from = m_shown.preDate.date();
    const Rows oldest = ShopDataService().oldestOpenMovement(gs_username, flag);
    // A failed read is told but does not stop the list; its period then starts from the last
    // handover alone.
    if (!oldest.ok)
        cash::tell(QStringLiteral("数据读取没有成功！") + oldest.error);
    const QDateTime open = oldest.first(QStringLiteral("NDate")).toDateTime();
    // With a last handover on 5 March and an open row from 3 March, the list starts on 3 March, so
    // that row is in it.
    if (open.isValid() && (!from.isValid() || open.date() < from))
        from = open.date();
    const QDate today = rt::now().date();
    // With neither an earlier handover nor an open row, the period is today alone. A start later
    // than today is pulled back too, so from never passes to.
    if (!from.isValid() || from > today)
        from = today;
    rt::openWithObject(QStringLiteral("pos::w_pos_xjcr_list"), st_movements{QString::number(flag), from, today});
}

void w_pos_accend::openingReads(rt::ReadAhead& ahead)
{
    // Asks ahead for the figures open() will read, with the same user id and name; keep the two
    // calls alike.
    ShopDataService::shiftFiguresAhead(ahead, gs_userid, gs_username);
}

void w_pos_accend::open()
{
    limitToColumns(QStringLiteral("T_BillOutPay"), {{sle_rem, "Rem"}});
    for (const QString& name : cash::accountNames())
        ddplb_zh->addItem(name);
    // The first account is preselected. With none the text is empty, and cb_ok_clicked refuses the
    // handover until an account is given.
    ddplb_zh->setText(ddplb_zh->totalItems() > 0 ? ddplb_zh->text(1) : QString());
    const ShiftFigures f = ShopDataService().shiftFigures(gs_userid, gs_username);
    if (!f.drawer.ok)
        cash::tell(QStringLiteral("数据读取没有成功！") + f.drawer.error);
    // Shown after a failed read as well: the window stays open with whatever f holds.
    show(f);
    st_user->setText(gs_username);
    em_money->setFocus(Qt::OtherFocusReason);
}

void w_pos_accend::show(const ShiftFigures& f)
{
    // Replaced together with the labels, so a handover sends the figures the cashier is looking
    // at.
    m_shown = f;
    const rt::Decimal total = f.total();
    st_predate->setText(f.preDate.isValid() ? f.preDate.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString());
    st_premoney->setText(cash::money(f.preMoney));
    st_inmoney->setText(cash::money(f.drawer.deposits));
    st_outmoney->setText(cash::money(f.drawer.withdrawals));
    st_cash->setText(cash::money(f.drawer.cash));
    st_hycz->setText(cash::money(f.drawer.topUps));
    st_total->setText(cash::money(total));
    st_balance->setText(cash::money(total));
    em_money->setText(cash::money(total));
}

int w_pos_accend::fu_js()
{
    // What stays in the drawer: a total of 1500.00 with 1300.00 typed leaves 200.00. Text that is
    // no number counts as 0. More than the total gives a negative balance here; the refusal comes
    // in cb_ok_clicked.
    st_balance->setText(cash::money(cash::figure(st_total->text()) - cash::figure(em_money->text()), "########0.00"));
    return 1;
}

void w_pos_accend::cb_ok_clicked()
{
    const rt::Decimal submit = cash::figure(em_money->text());
    // Strictly greater, so submitting the whole drawer is allowed.
    const bool over = submit > cash::figure(st_total->text());
    const QString account = ddplb_zh->text().trimmed();
    // A wrong password is said before the cash and the account, as a
    // movement's is; a handover that goes to the server has its password
    // checked with its reads, in its first trip.
    if ((over || account.isEmpty()) && !cash::cashierPasswordRight(sle_pwd))
        return;
    if (over) {
        cash::tell(overDrawer(QStringLiteral("上交现金不能大于钱柜总现金！"), cash::figure(st_total->text())));
        return;
    }
    if (account.isEmpty()) {
        cash::tell(QStringLiteral("账户不能为空！"));
        ddplb_zh->setFocus(Qt::OtherFocusReason);
        return;
    }
    Handover h;
    // The figures as shown, not read afresh, so that takings since then can be noticed and
    // answered with Changed.
    h.shown = m_shown;
    h.submit = submit;
    h.account = account;
    h.rem = sle_rem->text().trimmed();
    h.store = gv_ck;
    h.now = rt::now();
    h.password = sle_pwd->text();
    const CashOutcome o = ShopDataService().closeShift(h);
    switch (o.kind) {
    case CashOutcome::Done:
        // Settled after its commit answer was lost: the cashier hears which way.
        if (!bizcore::tellLostAnswer(bizcore::LostUnit::Handover, o.lostAnswer))
            cash::tell(QStringLiteral("交班操作成功！"));
        rt::close(this);
        return;
    case CashOutcome::Changed: {
        // The cash typed stays; the cashier confirms again over the new figures.
        const QString typed = em_money->text();
        // show puts the new total into em_money, which is why the typed amount is saved before and
        // restored after. It also renews m_shown, so the next confirmation sends the new figures.
        // With 1300 typed and a total risen from 1500 to 1600, fu_js then shows a balance of 300.
        show(o.now);
        em_money->setText(typed);
        fu_js();
        cash::tell(QStringLiteral("交班期间有新的收款，请核对钱柜金额后再确定交班！"));
        return;
    }
    case CashOutcome::Refused:
    case CashOutcome::Failed:
        // tellLostAnswer returns true when it has told the outcome itself; the service's message
        // is for the other cases, so the cashier hears one message.
        if (!bizcore::tellLostAnswer(bizcore::LostUnit::Handover, o.lostAnswer))
            cash::tell(o.message);
        // Done after the message is closed. The window stays open with its entries, so the cashier
        // can correct the password and confirm again.
        if (o.wrongPassword)
            sle_pwd->setFocus(Qt::OtherFocusReason);
        return;
    }
}

} // namespace pos
