#include "pos/members/members.h"

#include "business/till/dialog_parts.h"
#include "business/till/member_account.h"
#include "business/till/w_pos_hycz_list.h"
#include "client/globals.h"
#include "pos/cash/cash_parts.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

#include <limits>

namespace pos {

namespace {

// T_Recharge.Rem holds 50 characters.
constexpr int kRemLimit = 50;
// The narrowest CustID column a card number moves into holds 50.
constexpr int kCardLimit = 50;

// A member whose figure was never stored (a row of an older editor) holds
// 0; a card of no member shows nothing.
bool neverStored(const rt::StaticText* figure, const QString& card)
{
    return figure->text().isEmpty()
        && bizcore::MemberAccount::byCard(card, rt::sqlca()).found == bizcore::MemberAccount::Found::Yes;
}

} // namespace

w_pos_hycz::w_pos_hycz()
{
    // Money to the cent, as typed, as the first edition's; never below 0.
    for (rt::MaskedEdit* e : {em_cz, em_zs})
        e->setAllowNegative(false);
    sle_rem->setSelectOnFocus(true);
    // Refused before anything is written: the row would not take it.
    cb_ok->onClicked = [this] {
        if (sle_rem->text().trimmed().size() > kRemLimit) {
            cash::tell(QStringLiteral("备注不能超过%1个字符！").arg(kRemLimit));
            sle_rem->setFocus(Qt::OtherFocusReason);
            return;
        }
        cb_ok_clicked();
    };
}

void w_pos_hycz::open()
{
    ::w_pos_hycz::open();
    // A member whose balance was never stored holds 0; a balance shows to
    // the cent, as the column keeps it, whatever form the engine gives.
    if (neverStored(st_money, st_kh->text()))
        st_money->setText(QStringLiteral("0.00"));
    else if (const std::optional<rt::Decimal> d = rt::Decimal::parse(st_money->text().trimmed()))
        st_money->setText(rt::format(rt::Value(*d), QStringLiteral("########0.00")));
}

w_pos_hyjf::w_pos_hyjf()
{
    sle_rem->setSelectOnFocus(true);
    // The chain's history: whole points, each change to the second.
    dw_jf->setDataObject(QStringLiteral("pos::dw_cust_jf_list"));
}

void w_pos_hyjf::open()
{
    ::w_pos_hyjf::open();
    if (neverStored(st_jf, st_kh->text()))
        st_jf->setText(QStringLiteral("0"));
}

void w_pos_hyjf::loadHistory(const QString& card)
{
    cash::load(dw_jf->dataStore(), ShopDataService().memberPoints(card));
}

QString w_pos_hyjf::failedText(int step) const
{
    return step == 1 ? QStringLiteral("充值没有成功，请重试1！") : QStringLiteral("增加积分没有成功！");
}

w_pos_hk::w_pos_hk()
{
    ib_tell_done = false;
    // A shop's cards carry letters too ("V0001"): the number is the text as
    // typed, refused before anything is written when no table would take it.
    em_kh->setValidator(nullptr);
    em_kh->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cb_ok->onClicked = [this] {
        if (em_kh->text().trimmed().size() > kCardLimit) {
            cash::tell(QStringLiteral("卡号不能超过%1个字符！").arg(kCardLimit));
            em_kh->setFocus(Qt::OtherFocusReason);
            return;
        }
        cb_ok_clicked();
    };
}

namespace {

using namespace rt::ctl;

const rt::ControlRow kHyczList[] = {
    {Group, "gb_1", "", 0, 0, 4576, 228, 0, NoFocus},
    {Text, "st_1", "充值日期：", 73, 96, 379, 80, 0, 0, 12, "Tahoma"},
    {Text, "st_2", "-", 997, 96, 82, 80, 0, AlignCenter, 12, "Tahoma"},
    {PictureButton, "pb_refresh", "Preview!", 1696, 88, 110, 96, 30},
    {Button, "cb_print", "打印(&P)", 1920, 72, 457, 128, 40},
    {Button, "cb_export", "导出", 2405, 72, 457, 128, 50},
    {Button, "cb_exit", "退出", 2885, 72, 457, 128, 60},
    {Date, "dp_start", "", 407, 80, 576, 116},
    {Date, "dp_end", "", 1093, 80, 576, 116},
    {Grid, "dw_main", "dw_shop_topups", 9, 248, 4549, 1788},
};

const rt::ControlRow kJfdh[] = {
    {Group, "gb_1", "", 37, 24, 1898, 480, 0, NoFocus},
    {Text, "st_2", "会员当前积分余额：", 50, 120, 870, 80, 0, AlignRight},
    {Text, "st_jfye", "", 930, 120, 900, 80},
    {Text, "st_1", "请输入需要兑换的积分数：", 50, 300, 870, 80, 0, AlignRight},
    {Edit, "sle_jf", "0", 930, 288, 700, 96, 10, SelectOnFocus},
    {Button, "cb_ok", "兑换", 560, 560, 400, 120, 20},
    {Button, "cb_cancel", "取消", 1010, 560, 400, 120, 30},
};

} // namespace

w_pos_jfdh::w_pos_jfdh()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("积分兑换"), 1980, 820);
    rt::ControlSet(this, client(), kJfdh, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_2", st_2)
        .bind("st_jfye", st_jfye)
        .bind("st_1", st_1)
        .bind("sle_jf", sle_jf)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel);
    rt::enterMovesFocus(sle_jf, cb_ok);
    cash::enterClicks(cb_ok);
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] {
        is_jf = QStringLiteral("0");
        rt::close(this);
    };
}

void w_pos_jfdh::open()
{
    is_jf = QStringLiteral("0");
    const rt::Value parm = rt::message().stringParm;
    st_jfye->setText(parm.isNull() ? QString() : parm.toString());
    sle_jf->setFocus(Qt::OtherFocusReason);
}

void w_pos_jfdh::cb_ok_clicked()
{
    // A fraction is dropped; more than the member holds is said so.
    const rt::Decimal typed = cash::figure(sle_jf->text()).truncate(0);
    const rt::Decimal balance = cash::figure(st_jfye->text());
    if (typed.sign() <= 0) {
        cash::tell(QStringLiteral("请输入积分以后再确定！"));
        return;
    }
    if (typed > balance || typed > rt::Decimal(std::numeric_limits<qint32>::max())) {
        cash::tell(QStringLiteral("积分不足，不能兑换！"));
        return;
    }
    is_jf = typed.normalized().toString();
    rt::close(this);
}

void w_pos_jfdh::close()
{
    const bool taken = is_jf != QLatin1String("0");
    bizcore::handBack({!taken, is_jf, QStringList{is_jf}});
}

const rt::EventTable<w_pos_hycz_list>& w_pos_hycz_list::userEvents()
{
    static const rt::EventTable<w_pos_hycz_list> table{{"ue_refresh", &w_pos_hycz_list::ue_refresh}};
    return table;
}

w_pos_hycz_list::w_pos_hycz_list()
{
    bizcore::tillui::frameDialog(this, QStringLiteral("充值明细查询"), 4613, 2176);
    rt::ControlSet(this, client(), kHyczList, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_2", st_2)
        .bind("pb_refresh", pb_refresh)
        .bind("cb_print", cb_print)
        .bind("cb_export", cb_export)
        .bind("cb_exit", cb_exit)
        .bind("dp_start", dp_start)
        .bind("dp_end", dp_end)
        .bind("dw_main", dw_main);
    useTableControls();
    cash::highlightOnClick(dw_main);
    pb_refresh->onClicked = [this] { ue_refresh(); };
    cb_print->onClicked = [this] { printGrid(); };
    cb_export->onClicked = [this] { cb_export_clicked(); };
    cb_exit->onClicked = [this] { rt::close(this); };
}

void w_pos_hycz_list::ue_refresh()
{
    cash::load(dw_main->dataStore(), ShopDataService().cashierTopUps(periodStart(), periodEnd(), gs_username));
    dw_main->setFocus(Qt::OtherFocusReason);
}

QString w_pos_hycz_list::exportTitle2() const { return ::w_pos_hycz_list::exportTitle2(periodStart(), periodEnd()); }

void w_pos_hycz_list::cb_export_clicked() { exportGrid(QStringLiteral("会员充值记录"), exportTitle2()); }

} // namespace pos
