// The till's commands that open other windows: the event table, the
// module windows with their rights, returns, points, arrears, remark, exit.

#include "business/documents/zk.h"
#include "business/till/dialog_parts.h"
#include "business/till/till_records.h"
#include "client/globals.h"
#include "client/relogin.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/till_grid.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

#include <any>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// Binds the till's event names to its commands and runs the ones that open other windows. An event
// found in userEvents() calls either a command of its own or ue_module<N>, which takes row N of
// kModules through openModule: right check, menu globals, then the window by name. Commands that
// need an answer clear the shared rt::message() first and read the answer as soon as the window
// closes. Their results go into the member strip's labels or the line grid, and changed amounts
// pass through fu_js_row or fu_js. The chosen store is left in the global gv_ck before windows
// that get no store as a parameter.
struct Module {
    const char* event; // as the event table names it
    const char* right; // nullptr: every user
    const char* window;
    const char* parm = nullptr;
    int menuId = 0; // with the menu caption: what the main window sets before it opens a module
    const char* menuName = nullptr;
};

// The library's own classes are named qualified: the first edition has
// windows of the same names.
const Module kModules[] = {
    {"ue_ztrk", nullptr, "pos::w_pos_xjcr", "1"},
    {"ue_ztck", nullptr, "pos::w_pos_xjcr", "2"},
    {"ue_spxxgl", "500101", "w_product"},
    {"ue_yymxcx", nullptr, "pos::w_pos_paylist"},
    {"ue_rjbbcx", nullptr, "pos::w_pos_rpt"},
    {"ue_hybl", nullptr, "w_cust"},
    {"ue_hyczjl", nullptr, "pos::w_pos_hycz_list"},
    {"ue_wxgl", nullptr, "pos::w_bill_wx_list"},
    {"ue_yhgl", "990101", "w_user", nullptr, 9901, "用户管理"},
    {"ue_xgmm", nullptr, "w_chgpwd"},
    {"ue_zhsz", nullptr, "pos::w_pos_accset"},
    {"ue_rcsr", nullptr, "w_rcsr"},
    {"ue_rczc", nullptr, "w_rczc"},
    {"ue_gysgl", "200301", "w_supp"},
    {"ue_cprk", "200101", "w_bill_in_list", "采购管理", 2001, "采购管理"},
    // The transfer list takes its title from the module globals, which the
    // purchase list's command may have left set to its own.
    {"ue_spdb", "300101", "w_bill_db_list", nullptr, 3001, "调拔管理"},
    {"ue_kccx", "100901", "w_store"},
    // The exchange list is the returns window in its exchange mode.
    {"ue_hhgl", nullptr, "pos::w_pos_th", "换货管理"},
    {"ue_chzz", nullptr, "pos::w_chzz"},
    {"ue_xslrcx", "400901", "w_rpt_sprb"},
    {"ue_xsmxcx", "100301", "w_rpt_dzd"},
    {"ue_jzcx", nullptr, "pos::w_pos_accend_rpt"},
    {"ue_yggl", "500301", "w_sale"},
    {"ue_gzgl", "700801", "w_salary"},
    {"ue_bzwd", nullptr, "pos::w_spys"},
    {"ue_dysz", nullptr, "pos::w_print_set"},
    {"ue_tmdy", nullptr, "pos::w_barcode_print"},
};
// Taken from the table itself, so it follows when rows are added; valid indexes run from 0 to
// kModuleCount - 1.
constexpr int kModuleCount = int(std::size(kModules));

// The text a dialog just closed with; nullopt when it was cancelled.
std::optional<QString> dialogText()
{
    // A structured result takes precedence over the message text. It can tell a confirmed empty
    // text, returned as an empty string, from a cancel, returned as nullopt.
    if (const bizcore::DialogResult* r = bizcore::lastDialogResult())
        return r->cancelled ? std::nullopt : std::optional<QString>(r->text);
    // Without a structured result only the message string is left, and there an empty text counts
    // as cancelled.
    const Value v = rt::message().stringParm;
    if (v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

// Folds cancelled and empty into one empty string, which suits callers that need a real value,
// such as a new card number or a count of points. Where an empty answer has a meaning of its own,
// call dialogText() directly, as ue_xgbz does.
QString openForText(const QString& window, const Value& parm, rt::Window* parent)
{
    // Cleared before opening, so that a window closing without an answer does not leave an earlier
    // window's text to be read as its own.
    rt::message().clear();
    brix::openByNameOrSay(window, parm, parent);
    return dialogText().value_or(QString());
}

} // namespace

// The number in ue_module<N> is the only link to a row of kModules; the event text there is not
// compared. A row inserted in the middle shifts all the later ones, so the numbers here must move
// with it. For example, ue_hhgl runs ue_module<17>, and row 17, counted from 0, opens
// pos::w_pos_th with 换货管理.
const rt::EventTable<w_bill_pos>& w_bill_pos::userEvents()
{
    // The module events in the order of kModules.
    static const rt::EventTable<w_bill_pos> table{
        {"ue_open", &w_bill_pos::ue_open},
        {"ue_close", &w_bill_pos::ue_close},
        {"ue_addrow", &w_bill_pos::ue_addrow},
        {"ue_refresh", &w_bill_pos::ue_refresh},
        {"ue_set", &w_bill_pos::ue_set},
        {"ue_sk", &w_bill_pos::ue_sk},
        {"ue_gd", &w_bill_pos::ue_gd},
        {"ue_qd", &w_bill_pos::ue_qd},
        {"ue_holdsale", &w_bill_pos::ue_holdsale},
        {"ue_xgzk", &w_bill_pos::ue_xgzk},
        {"ue_xgsl", &w_bill_pos::ue_xgsl},
        {"ue_scdqsp", &w_bill_pos::ue_scdqsp},
        {"ue_scqbsp", &w_bill_pos::ue_scqbsp},
        {"ue_zs", &w_bill_pos::ue_zs},
        {"ue_thgl", &w_bill_pos::ue_thgl},
        {"ue_jfdh", &w_bill_pos::ue_jfdh},
        {"ue_hyjf", &w_bill_pos::ue_hyjf},
        {"ue_qk", &w_bill_pos::ue_qk},
        {"ue_xgbz", &w_bill_pos::ue_xgbz},
        {"ue_exit", &w_bill_pos::ue_exit},
        {"ue_syjb", &w_bill_pos::ue_syjb},
        {"ue_xpcd", &w_bill_pos::ue_xpcd},
        {"ue_hyhk", &w_bill_pos::ue_hyhk},
        {"ue_hycz", &w_bill_pos::ue_hycz},
        {"ue_ghsyy", &w_bill_pos::ue_ghsyy},
        {"ue_userchanged", &w_bill_pos::ue_userchanged},
        {"ue_ztrk", &w_bill_pos::ue_module<0>},
        {"ue_ztck", &w_bill_pos::ue_module<1>},
        {"ue_spxxgl", &w_bill_pos::ue_module<2>},
        {"ue_yymxcx", &w_bill_pos::ue_module<3>},
        {"ue_rjbbcx", &w_bill_pos::ue_module<4>},
        {"ue_hybl", &w_bill_pos::ue_module<5>},
        {"ue_hyczjl", &w_bill_pos::ue_module<6>},
        {"ue_wxgl", &w_bill_pos::ue_module<7>},
        {"ue_yhgl", &w_bill_pos::ue_module<8>},
        {"ue_xgmm", &w_bill_pos::ue_module<9>},
        {"ue_zhsz", &w_bill_pos::ue_module<10>},
        {"ue_rcsr", &w_bill_pos::ue_module<11>},
        {"ue_rczc", &w_bill_pos::ue_module<12>},
        {"ue_gysgl", &w_bill_pos::ue_module<13>},
        {"ue_cprk", &w_bill_pos::ue_module<14>},
        {"ue_spdb", &w_bill_pos::ue_module<15>},
        {"ue_kccx", &w_bill_pos::ue_module<16>},
        {"ue_hhgl", &w_bill_pos::ue_module<17>},
        {"ue_chzz", &w_bill_pos::ue_module<18>},
        {"ue_xslrcx", &w_bill_pos::ue_module<19>},
        {"ue_xsmxcx", &w_bill_pos::ue_module<20>},
        {"ue_jzcx", &w_bill_pos::ue_module<21>},
        {"ue_yggl", &w_bill_pos::ue_module<22>},
        {"ue_gzgl", &w_bill_pos::ue_module<23>},
        {"ue_bzwd", &w_bill_pos::ue_module<24>},
        {"ue_dysz", &w_bill_pos::ue_module<25>},
        {"ue_tmdy", &w_bill_pos::ue_module<26>},
    };
    // The table is a function-local static: built at the first call and handed out by reference
    // from then on.
    return table;
}

// Shows the refusal itself, so a caller only has to return on false without a message of its own.
bool w_bill_pos::moduleAllowed(const QString& right)
{
    // f_getright passes the login "admin" and reads the login's rows of this shop.
    if (f_getright(Value(right)) > 0)
        return true;
    showMessage(QStringLiteral("您没有运行本模块的权限，请联系管理员授权！"));
    return false;
}

void w_bill_pos::openModule(int n)
{
    const Module& m = kModules[n];
    Q_ASSERT(n < kModuleCount);
    // A null right skips the check altogether. The check comes before the menu globals are
    // touched, so a refused command leaves them as they were.
    if (m.right && !moduleAllowed(QString::fromLatin1(m.right)))
        return;
    // Rows with menuId 0 leave both globals as the last command set them; a window that reads its
    // title or rights from them needs its own id and caption in the table.
    if (m.menuId) {
        gi_menuid = m.menuId;
        gs_menuname = QString::fromUtf8(m.menuName);
    }
    // Parameters and captions are decoded as UTF-8 because the table holds Chinese text; event,
    // right and window names are plain ASCII. A row without a parameter passes a null Value, not
    // an empty string.
    brix::openByNameOrSay(QString::fromLatin1(m.window), m.parm ? Value(QString::fromUtf8(m.parm)) : Value(), this);
}

void w_bill_pos::salesmanname_t_clicked()
{
    // The same right and window as the ue_yggl row of kModules; a change to one belongs in the
    // other too.
    if (moduleAllowed(QStringLiteral("500301")))
        brix::openByNameOrSay(QStringLiteral("w_sale"), Value(), this);
}

void w_bill_pos::ck_t_clicked()
{
    // This right stands only here, since the store label has no row in kModules. The parameter
    // names the dictionary section to open.
    if (moduleAllowed(QStringLiteral("990401")))
        brix::openByNameOrSay(QStringLiteral("w_dict"), Value(QStringLiteral("仓库")), this);
}

void w_bill_pos::ddlb_ck_changed()
{
    // Brings the global into line with the list before the salesmen are loaded again; false asks
    // for no preselected salesman.
    gv_ck = ddlb_ck->text();
    loadSalesmen(false);
}

// ---------------------------------------------------------------- store windows

void w_bill_pos::ue_syjb()
{
    // The handover window is opened without a parameter, so the store has to be in gv_ck by then.
    gv_ck = ddlb_ck->text();
    if (gv_ck.isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再进行交班！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_accend"), Value(), this);
}

void w_bill_pos::ue_xpcd()
{
    // Unlike the handover in ue_syjb, an empty store does not stop the command here.
    gv_ck = ddlb_ck->text();
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_re_print"), Value(), this);
}

void w_bill_pos::ue_ghsyy()
{
    // The session may be over once signIn returns, so it is tested before the window is touched
    // again. The title is then rebuilt from gs_username; the sale in the grid is left alone.
    relogin::signIn(this);
    if (rt::Session::instance().ended())
        return;
    setTitle(QStringLiteral("前台收银管理（收银员：") + gs_username + QStringLiteral("）"));
}

// ---------------------------------------------------------------- member windows

void w_bill_pos::ue_hyhk()
{
    const QString card = st_card->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行换卡操作！"));
        return;
    }
    // An empty answer, cancelled or not, leaves the old card in place.
    const QString fresh = openForText(QStringLiteral("pos::w_pos_hk"), Value(card), this);
    if (fresh.isEmpty())
        return;
    sle_card->setText(fresh);
    // st_card is the one that counts afterwards: checkout, top-up, points and arrears all take the
    // card number from this label, not from the entry field.
    st_card->setText(fresh);
}

void w_bill_pos::ue_hycz()
{
    const QString card = st_card->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行充值操作！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_hycz"), Value(card), this);
    // The balance is read again whatever happened in the window, so the label shows the server's
    // figure rather than one worked out here. If the read fails, the old figure stays on screen
    // after the message.
    const Rows r = ShopDataService().cardBalance(card);
    if (!r.ok) {
        showMessage(QStringLiteral("会员资料读取没有成功！") + r.error);
        return;
    }
    // Money is shown with two decimals, so 1234.5 appears as 1234.50; ue_sk later parses this
    // label back into the sale's balance.
    st_ye->setText(rt::format(Value(decimalOf(r.first(QStringLiteral("CardMoney")))), QStringLiteral("########0.00")));
}

void w_bill_pos::ue_hyjf()
{
    const QString card = st_card->text();
    if (card.isEmpty()) {
        showMessage(QStringLiteral("请刷卡以后再进行积分操作！"));
        return;
    }
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_hyjf"), Value(card), this);
    // As after a top-up, the figure comes from a fresh read and not from the window's answer, and
    // a failed read leaves the label unchanged.
    const Rows r = ShopDataService().memberByCard(card);
    if (!r.ok) {
        showMessage(QStringLiteral("会员资料读取没有成功！") + r.error);
        return;
    }
    st_jf->setText(rt::format(Value(decimalOf(r.first(QStringLiteral("Jf")))), QStringLiteral("########0")));
}

void w_bill_pos::ue_jfdh()
{
    const int row = dw_det->getRow();
    if (row < 1)
        return;
    // Taken from the label and not from ii_jfye, because the label is already reduced by points
    // redeemed on other lines of this sale. With 500 points and 200 spent, only 300 can still be
    // offered.
    const qint64 balance = decimalOf(Value(st_jf->text())).round(0).toInt64();
    if (balance < 1) {
        showMessage(QStringLiteral("积分不足，不能兑换！"));
        return;
    }
    const QString answer = openForText(QStringLiteral("pos::w_pos_jfdh"), Value(QString::number(balance)), this);
    const qint64 points = decimalOf(Value(answer)).round(0).toInt64();
    // Zero points means nothing to redeem and ends without a message; a negative or too large
    // number is refused aloud below.
    if (points == 0)
        return;
    // No more than the member holds, and never a gain.
    if (points < 0 || points > balance) {
        showMessage(QStringLiteral("积分不足，不能兑换！"));
        return;
    }
    rt::DataStore& d = dw_det->dataStore();
    // Points taken again on the line add to what it spent already.
    const Decimal before = isRedemption(d, row) ? decimalOf(d.getItem(row, QStringLiteral("jf"))) : Decimal(0);
    QString name = d.getItemString(row, QStringLiteral("productname"));
    // The mark is added once only, so a second redemption on the same line does not repeat it in
    // the name.
    if (!name.contains(redemptionMark()))
        name += redemptionMark();
    d.setItem(row, QStringLiteral("productname"), name);
    // A redeemed line costs nothing and earns no points per unit; the recompute below then works
    // from these zeros.
    for (const char* c : {"price", "dwjf", "zkmoney"})
        d.setItem(row, QString::fromLatin1(c), Decimal(0));
    d.setItem(row, QStringLiteral("rem"), QStringLiteral("积分兑换"));
    dw_det->acceptText();
    fu_js_row(row);
    // Set after fu_js_row, which recomputes the line's points and would overwrite this figure.
    // Spent points are stored as negatives: with a balance of 500, taking 200 gives jf -200 and a
    // label of 300; another 100 on the same line gives -200 - 100 = -300 and a label of 200.
    d.setItem(row, QStringLiteral("jf"), before - Decimal(points));
    st_jf->setText(QString::number(balance - points));
    dw_det->acceptText();
    // 本次积分 counts the points spent, as the sale stores them.
    fu_js();
}

// ---------------------------------------------------------------- returns

void w_bill_pos::ue_thgl()
{
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_th"), Value(QStringLiteral("退货管理")), this);
    // No object, a cancelled window and an empty key all mean that nothing is taken back.
    const st_parm* parm = rt::message().object<st_parm>();
    if (!parm || parm->cancelled || parm->value01.isEmpty())
        return;
    const QString key = parm->value01;
    const Decimal back = decimalOf(Value(parm->value02));
    bool isNumber = false;
    // The key must be the whole number of a sold line. Any other text skips the server read and
    // ends in the refusal below through an empty result, with no error text to add.
    const qint64 iid = key.trimmed().toLongLong(&isNumber);
    const Rows sold = isNumber ? ShopDataService().soldLine(iid) : Rows{true, {}, {}};
    if (!sold.found()) {
        showMessage(QStringLiteral("退货没有成功！") + sold.error);
        return;
    }
    auto t = [&](const char* c) { return textOf(sold.first(QString::fromLatin1(c))).trimmed(); };
    auto v = [&](const char* c) { return sold.first(QString::fromLatin1(c)); };
    // These figures come from the sold line, not from the product list, so a price changed since
    // the sale does not alter the refund. The quantity sold also serves as a divisor below, hence
    // the guard against zero there.
    const Decimal inPrice = decimalOf(v("InPrice")), price = decimalOf(v("Price")), soldAmount = decimalOf(v("Amount")),
                  soldOff = decimalOf(v("ZkMoney")), soldCommission = decimalOf(v("TcMoney"));
    // Goods coming back carry a negative quantity: 2 pieces at 30 give an amount of -2 and a
    // billmoney of -60.
    const Decimal quantity = -back;
    // A product no longer in the till's list does not stop the return, since name, prices and
    // sizes come from the sold line. Only the points settings need the list, and they fall back to
    // jffs 1 and dwjf 0.
    const int prow = m_index.productRow(t("productid"));
    const rt::DataStore& p = dw_product->dataStore();

    rt::DataStore& d = dw_det->dataStore();
    const int r = d.insertRow(0);
    // Writes one column of the new row r; the values must all be in place before fu_js_row works
    // on the row.
    auto set = [&](const char* c, const Value& v) { d.setItem(r, QString::fromLatin1(c), v); };
    for (const char* c : {"productid", "productname", "producttype", "typecode", "gg", "unit", "ph", "ys", "size"})
        set(c, t(c));
    set("kc", Decimal(0));
    set("inprice", inPrice);
    set("storeprice", v("StorePrice"));
    set("price", price);
    set("amount", quantity);
    set("zk", v("Zk"));
    // The sold line's discount, for the part taken back.
    set("zkmoney", soldAmount.isZero() ? Decimal(0) : (soldOff * back / soldAmount).round(2));
    set("inmoney", quantity * inPrice);
    set("billmoney", quantity * price);
    set("jffs",
        prow > 0 ? Value(qint64(decimalOf(p.getItem(prow, QStringLiteral("jffs"))).toInt64())) : Value(qint64(1)));
    set("dwjf", prow > 0 ? p.getItem(prow, QStringLiteral("jf")) : Value(Decimal(0)));
    // The sold line's commission goes back with the pieces, as the sale
    // stored it (the checkout may have worked it out again).
    set("tcfs", Value(qint64(decimalOf(v("Tcfs")).toInt64())));
    set("tcbl", v("Tcbl"));
    // Stored before fu_js_row below, so that the recompute can find it. The whole commission and
    // the whole quantity are kept, not a finished share, because ue_xgsl may still change how much
    // comes back. A commission of 6 on 3 pieces makes 2 for one piece returned. Returning the same
    // sold line again replaces the entry under its key.
    m_soldCommission.insert(key.trimmed(), {soldCommission, soldAmount});
    set("backiid", key);
    // Runs once backiid is set, since that column is what makes the line a return; it updates the
    // totals as well.
    fu_js_row(r);
    highlightLine(r, true);
    // Focus goes back to the scan field so that the next item can be scanned at once.
    sle_tm->setFocus();
}

// ---------------------------------------------------------------- arrears, remark, exit

void w_bill_pos::ue_qk()
{
    const QString custId = st_card->text();
    const QString name = sle_name->text().trimmed();
    // Set even when empty, before the test, so after a refusal the global still matches the list.
    gv_ck = ddlb_ck->text().trimmed();
    if (gv_ck.isEmpty()) {
        showMessage(QStringLiteral("请选择门店后再收款！"));
        return;
    }
    if (custId.isEmpty()) {
        showMessage(QStringLiteral("请选择会员后再收款！"));
        return;
    }
    // Code and name apart: a card number may hold a comma.
    st_parm member;
    member.value01 = custId;
    member.value02 = name;
    rt::message().clear();
    // Only a window class registered under this name can be handed the member object. Otherwise
    // the opening goes by name without a parameter, and the member is not passed on.
    if (rt::ClassRegistry::global().findClass(QStringLiteral("w_bill_pay")))
        rt::openWithObject(QStringLiteral("w_bill_pay"), std::any(member), this);
    else
        brix::openByNameOrSay(QStringLiteral("w_bill_pay"), Value(), this);
}

void w_bill_pos::ue_xgbz()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    rt::message().clear();
    // The current remark is passed in as the starting text. The answer is read through
    // dialogText() and not openForText, so that a remark confirmed as empty clears the line's
    // text.
    brix::openByNameOrSay(QStringLiteral("pos::w_pos_rem"), Value(dw_det->getItemString(row, QStringLiteral("rem"))),
                          this);
    // A cancelled remark keeps the line's remark.
    if (const std::optional<QString> t = dialogText())
        dw_det->setItem(row, QStringLiteral("rem"), *t);
}

void w_bill_pos::ue_exit()
{
    // The first button is the default, and an answer of 1 is Yes; anything else, including a
    // dismissed box, keeps the till open.
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要退出系统吗？"), rt::Icon::Question, rt::Buttons::YesNo, 1)
        != 1)
        return;
    rt::close(this);
}

} // namespace pos
