/*
 * Builds the purchase editor window: constant row tables describe the controls, the constructor
 * creates them and binds them to members, and open() fills them either for a new purchase or from
 * the key passed in the message. Control then moves by the keyboard: wireHeader() gives the header
 * and money boxes their successors for Enter, running from the supplier's name through the custom
 * fields to the line grid. ii_show (viewing) and ii_isnew (not stored yet) are the shared state;
 * they decide whether supplier defaults may be filled in and whether the window is locked. The
 * controls must exist before they are wired, and the grids need their transaction before a
 * purchase is loaded.
 */
#include "business/purchases/w_bill_in_edit.h"

#include "business/documents/head_controls.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

#include <QPalette>

using rt::Decimal;
using rt::Value;

const rt::EventTable<w_bill_in_edit>& w_bill_in_edit::userEvents()
{
    // Built on the first call and shared by every editor window; the entries are member pointers,
    // so the table holds nothing of a particular window.
    static const rt::EventTable<w_bill_in_edit> table{
        {"ue_new", &w_bill_in_edit::ue_new},     {"ue_save", &w_bill_in_edit::ue_save},
        {"ue_del", &w_bill_in_edit::ue_del},     {"ue_print", &w_bill_in_edit::ue_print},
        {"ue_close", &w_bill_in_edit::ue_close}, {"ue_set", &w_bill_in_edit::ue_set},
    };
    return table;
}

// Static because the constructor passes the result to the base class, before any member of this
// window exists.
bizcore::DocumentSpec w_bill_in_edit::purchaseSpec()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Purchase;
    // Head table, line table, partner column and number rule repeat what storeSpec() gives the
    // store. They must change together, or the editor and the save would work on different tables
    // or numbers.
    s.headTable = QStringLiteral("T_BillIn");
    s.lineTable = QStringLiteral("T_BillInDetail");
    // The flags pick the column settings: "3" those of the head, "4" those of the lines, the same
    // "4" whose columns savePurchase takes.
    s.headFlag = QStringLiteral("3");
    s.lineFlag = QStringLiteral("4");
    s.numbers = bizcore::NumberRule::purchase();
    s.supplier = true;
    s.typedNumberOption = QStringLiteral("21");
    s.lastPriceOption = QStringLiteral("41");
    s.scanOption = QStringLiteral("29");
    s.partnerColumn = QStringLiteral("SuppID");
    s.memberLevels = false;
    s.lines = bizcore::LineEntrySpec::purchase();
    s.codeFromStart = true;
    s.navigateLines = true;
    s.partnerLayout = QStringLiteral("dw_supp");
    s.firstPayType = true;
    s.salesmanEmpty = true;
    return s;
}

namespace {

using namespace rt::ctl;

constexpr unsigned kCaption = AlignCenter;
constexpr unsigned kEntry = SelectOnFocus;
// A return is a purchase with negative quantities, so its amounts must be able to go below zero.
constexpr unsigned kMoney = SelectOnFocus | AllowNegative;

// Each row gives kind, name, text, x, y, width and height, with the style flags last; the name is
// what bind() looks up. Every custom field has two controls of equal x and width, an edit and a
// hidden list: sle_rem1 and ddlb_rem1 both start at 1422 and are 590 wide. The lists' y values,
// from 1208 on, lie inside the line grid's area (1064 to 2136), so a list has to be moved up
// before it is shown.
const rt::ControlRow kHead[] = {
    {Line, "ln_1", "", -18, 196, 4192, 8, 0, FlatLine},
    {Text, "suppid_t", "供 应 商：", 5, 260, 407, 64, 0, kCaption},
    {Edit, "sle_supp", "", 411, 248, 471, 92, 0, kEntry},
    {PictureButton, "pb_search", "Preview!", 887, 248, 110, 96},
    {Text, "suppname_t", "名  称：", 1042, 260, 384, 64, 0, kCaption},
    {Edit, "sle_suppname", "", 1422, 248, 1582, 92, 0, kEntry},
    {Text, "billno_t", "NO：", 3058, 260, 375, 64, 0, kCaption},
    {Edit, "sle_showno", "", 3429, 248, 690, 92, 0, kEntry | DisplayOnly | ClickFocus},
    {Text, "senddate_t", "开单日期：", 5, 384, 407, 64, 0, kCaption},
    {Date, "dp_date", "", 411, 372, 581, 100},
    {Text, "ck_t", "收货仓库：", 1047, 384, 384, 64, 0, kCaption},
    {DropDown, "ddlb_ck", "", 1422, 372, 590, 92},
    {Text, "salesmanname_t", "经办人：", 2039, 384, 384, 64, 0, kCaption},
    {DropDown, "ddlb_ywy", "", 2423, 376, 590, 92},
    {Text, "paytype_t", "付款方式：", 3058, 384, 375, 64, 0, kCaption},
    {DropDown, "ddlb_paytype", "", 3429, 376, 690, 92, 0, Sorted},
    {Text, "inbillno_t", "原始单号：", 5, 516, 407, 64, 0, kCaption},
    {Edit, "sle_inbillno", "", 411, 504, 581, 84, 0, kEntry},
    // The fifteen custom fields, four to a row after the source number.
    {Text, "rem1_t", "自定义1：", 1042, 516, 384, 64, 0, kCaption},
    {Edit, "sle_rem1", "", 1422, 504, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem1", "", 1422, 1208, 590, 92, 0, Hidden},
    {Text, "rem2_t", "自定义2：", 2039, 516, 384, 64, 0, kCaption},
    {Edit, "sle_rem2", "", 2423, 504, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem2", "", 2423, 1208, 590, 92, 0, Hidden},
    {Text, "rem3_t", "自定义3：", 3049, 516, 389, 64, 0, kCaption},
    {Edit, "sle_rem3", "", 3429, 504, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem3", "", 3429, 1208, 690, 92, 0, Hidden},
    {Text, "rem4_t", "自定义4：", 5, 620, 407, 64, 0, kCaption},
    {Edit, "sle_rem4", "", 411, 616, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem4", "", 411, 1348, 581, 92, 0, Hidden},
    {Text, "rem5_t", "自定义5：", 1042, 628, 384, 64, 0, kCaption},
    {Edit, "sle_rem5", "", 1422, 616, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem5", "", 1422, 1348, 590, 92, 0, Hidden},
    {Text, "rem6_t", "自定义6：", 2039, 628, 384, 64, 0, kCaption},
    {Edit, "sle_rem6", "", 2423, 616, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem6", "", 2423, 1348, 590, 92, 0, Hidden},
    {Text, "rem7_t", "自定义7：", 3049, 628, 389, 64, 0, kCaption},
    {Edit, "sle_rem7", "", 3429, 616, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem7", "", 3429, 1348, 690, 92, 0, Hidden},
    {Text, "rem8_t", "自定义8：", 5, 732, 407, 64, 0, kCaption},
    {Edit, "sle_rem8", "", 411, 728, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem8", "", 411, 1476, 581, 92, 0, Hidden},
    {Text, "rem9_t", "自定义9：", 1042, 740, 384, 64, 0, kCaption},
    {Edit, "sle_rem9", "", 1422, 728, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem9", "", 1422, 1476, 590, 92, 0, Hidden},
    {Text, "rem10_t", "自定义10：", 2039, 740, 384, 64, 0, kCaption},
    {Edit, "sle_rem10", "", 2423, 728, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem10", "", 2423, 1476, 590, 92, 0, Hidden},
    {Text, "rem11_t", "自定义11：", 3049, 740, 389, 64, 0, kCaption},
    {Edit, "sle_rem11", "", 3429, 728, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem11", "", 3429, 1476, 690, 92, 0, Hidden},
    {Text, "rem12_t", "自定义12：", 5, 844, 407, 64, 0, kCaption},
    {Edit, "sle_rem12", "", 411, 840, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem12", "", 411, 1604, 581, 92, 0, Hidden},
    {Text, "rem13_t", "自定义13：", 1042, 852, 384, 64, 0, kCaption},
    {Edit, "sle_rem13", "", 1422, 840, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem13", "", 1422, 1604, 590, 92, 0, Hidden},
    {Text, "rem14_t", "自定义14：", 2039, 852, 384, 64, 0, kCaption},
    {Edit, "sle_rem14", "", 2423, 840, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem14", "", 2423, 1604, 590, 92, 0, Hidden},
    {Text, "rem15_t", "自定义15：", 3049, 852, 389, 64, 0, kCaption},
    {Edit, "sle_rem15", "", 3429, 840, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem15", "", 3429, 1604, 690, 92, 0, Hidden},
    {Text, "rem_t", "备 注：", 27, 960, 384, 64, 0, kCaption},
    {Edit, "sle_rem", "", 411, 948, 3707, 92, 0, kEntry},
};

// Just the paid and discount amounts are typed, and PurchaseHead carries only these two. The save
// derives the rest from the lines: a total of 1000 with 50 discount and 600 paid is stored as 950
// payable and 350 owed.
const rt::ControlRow kMoneyFoot[] = {
    {Text, "st_inbillno", "应付金额：", 14, 2172, 407, 64, 0, kCaption},
    {Masked, "em_billmoney", "########0.00", 411, 2180, 581, 92, 0, kMoney | DisplayOnly},
    {Text, "st_sfje", "实付金额：", 1047, 2172, 384, 64, 0, kCaption},
    {Masked, "em_paymoney", "########0.00", 1422, 2180, 590, 92, 0, kMoney},
    {Text, "st_yhje", "优惠金额：", 2039, 2172, 384, 64, 0, kCaption},
    {Masked, "em_yhmoney", "########0.00", 2427, 2180, 590, 92, 0, kMoney},
    {Text, "st_qkje", "欠款金额：", 3058, 2172, 384, 64, 0, kCaption},
    {Masked, "em_qkmoney", "########0.00", 3429, 2180, 690, 92, 0, kMoney | DisplayOnly},
};

} // namespace

w_bill_in_edit::w_bill_in_edit()
    : bizcore::DocumentEditor(purchaseSpec(),
                              {QStringLiteral("采购管理"), QSize(4219, kDesignedHeight),
                               QStringLiteral("dw_bill_in_det"), QRect(18, 1064, 4110, 1072)})
{
    menu = attachMenu(new m_bill_in_edit);
    buildHeader();
    makeDetailGrid();
    buildMoney();
    using namespace rt::ctl;
    // What the window only works through.
    static const rt::ControlRow hidden[] = {
        {Edit, "sle_iid", "", 1271, 52, 242, 80, 0, Hidden | SelectOnFocus},
        {Edit, "sle_billno", "", 1573, 48, 517, 84, 0, Hidden | DisplayOnly | SelectOnFocus},
        {Grid, "dw_bill_m", "dw_billin", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill_det", "dw_bill_in_det", 0, 0, 0, 0, 0, Hidden},
    };
    // These controls hold state instead of showing it: sle_iid and sle_billno are the key and
    // number of the purchase, and headGrid() hands out dw_bill_m.
    rt::ControlSet(this, client(), hidden, {"宋体", 12})
        .bind("sle_iid", sle_iid)
        .bind("sle_billno", sle_billno)
        .bind("dw_bill_m", dw_bill_m)
        .bind("dw_bill_det", dw_bill_det);

    // Wiring comes after all the building, since it dereferences dw_supp and sle_supp and hands
    // the control pointers to chain() at once.
    wireHeader();
    wireLineEntry();
    setLineExit(em_paymoney);
}

void w_bill_in_edit::buildHeader()
{
    // Inside this function the local head hides the HeadLayout member of the same name.
    const rt::ControlSet head(this, client(), kHead, {"宋体", 12});
    head.bind("ln_1", ln_1)
        .bind("suppid_t", suppid_t)
        .bind("sle_supp", sle_supp)
        .bind("pb_search", pb_search)
        .bind("suppname_t", suppname_t)
        .bind("sle_suppname", sle_suppname)
        .bind("inbillno_t", inbillno_t)
        .bind("sle_inbillno", sle_inbillno);
    // Fills the members not bound above, such as sle_showno, dp_date, ddlb_ck and the sle_rems
    // array, which open() and wireHeader() use without a null check.
    bizcore::bindSharedHead(head, *this);
    // The line takes the palette's link colour. It is copied once here, so a later palette change
    // does not reach it.
    QPalette rule = ln_1->palette();
    rule.setColor(QPalette::WindowText, rule.color(QPalette::Link));
    ln_1->setPalette(rule);
}

void w_bill_in_edit::buildMoney()
{
    rt::ControlSet(this, client(), kMoneyFoot, {"宋体", 12})
        .bind("st_inbillno", st_inbillno)
        .bind("em_billmoney", em_billmoney)
        .bind("st_sfje", st_sfje)
        .bind("em_paymoney", em_paymoney)
        .bind("st_yhje", st_yhje)
        .bind("em_yhmoney", em_yhmoney)
        .bind("st_qkje", st_qkje)
        .bind("em_qkmoney", em_qkmoney);
}

void w_bill_in_edit::open()
{
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    // The option's text is kept as it is; lineScanMode() compares it with "是" each time it is
    // asked.
    is_isscan = f_getoption(spec().scanOption);
    setTitle(f_lang(gs_menuname));
    menu->translate();
    dw_det->modify(QStringLiteral("s_productid.text='") + f_lang(QStringLiteral("合计：")) + u'\'');
    for (rt::StaticText* t : {st_inbillno, st_sfje, st_yhje, st_qkje})
        t->setText(f_lang(t->text()));
    // Both flags start as for a new purchase. ii_isnew is tested after the load below, so it has
    // to be set before it.
    ii_show = 0;
    ii_isnew = 1;
    fu_setdw();
    // This number is provisional: a new purchase is numbered again when saved, by the clock's date
    // and not by dp_date.
    fu_getno();
    // A new purchase is dated today.
    dp_date->setValue(Value(rt::now()));
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);
    rt::Transaction& t = rt::sqlca();
    for (rt::DataWindow* dw : {dw_det, dw_bill_m, dw_bill_det})
        dw->setTransObject(t);
    fu_js();

    const Value parm = rt::message().stringParm;
    // Null or "0" means a new purchase. Other text is taken as the key: " 125 " gives 125, while
    // text that is no number gives 0.
    if (!parm.isNull() && parm.toString() != QStringLiteral("0")) {
        // Set before the load and kept even if nothing is found, so the supplier button stays
        // inert and no defaults are filled in.
        ii_show = 1;
        fu_loadbill(parm.toString().trimmed().toLongLong());
        // A document shown takes no typing; an empty view stays as it opened.
        if (ii_isnew == 0)
            showOnly();
    } else {
        // Only a new purchase gets the defaults; on a stored one they could replace its recorded
        // values.
        fu_setdefault();
    }
    sle_supp->setFocus(Qt::OtherFocusReason);
    // Comes last, so that the number, date and defaults filled in above do not count as the user's
    // changes.
    markUnchanged();
}

// Several editors can be open at once, so the global is pointed at whichever became active last.
void w_bill_in_edit::activate() { gv_window = this; }

void w_bill_in_edit::ue_close() { rt::close(this); }

Decimal w_bill_in_edit::em(rt::MaskedEdit* e) const { return amountOf(e->text()); }

// The line entry reads store and supplier from the boxes at each call, so a change in the head
// applies from the next question on.
QString w_bill_in_edit::lineStore() const { return ddlb_ck->text(); }

QString w_bill_in_edit::linePartner() const { return sle_supp->text(); }

void w_bill_in_edit::wireHeader()
{
    // Pinyin codes are found in either case.
    bizcore::PartnerSearch::Kind kind = bizcore::PartnerSearch::suppliers();
    m_suppliers = std::make_unique<bizcore::PartnerSearch>(kind, *dw_supp, *sle_supp);
    m_suppliers->setNameBox(sle_suppname, QStringLiteral("T_Supplier"));
    // A null result from the picker is passed on as an empty code.
    m_suppliers->choose = [this](const QString& text) {
        const Value code = openPicker(QStringLiteral("w_supp_select"), text);
        return code.isNull() ? QString() : code.toString();
    };
    chain(sle_supp, {}, [this] { sle_supp_enter(); });
    pb_search->onClicked = [this] { pb_search_clicked(); };
    chain(sle_suppname, [this] { return dp_date; });
    chain(dp_date, [this] { return ddlb_ck; });
    chain(ddlb_ck, [this] { return ddlb_ywy; });
    chain(ddlb_ywy, [this] { return ddlb_paytype; });
    chain(ddlb_paytype, [this] { return sle_inbillno; });
    // The successor is worked out when focus moves, not here, because the column settings decide
    // which custom fields are visible.
    chain(sle_inbillno, [this] { return firstVisible({sle_rems[0], ddlb_rems[0]}, sle_rem); });
    for (int i = 0; i < 15; ++i) {
        // From field 3 (i = 2) Enter goes to whichever control of field 4 is visible, and straight
        // to the remark if neither is, without trying field 5. Field 15 (i = 14) has no successor
        // in the arrays and must not index them. i is captured by value because the lambda
        // outlives the loop.
        auto next = [this, i]() -> QWidget* {
            return i == 14 ? sle_rem : firstVisible({sle_rems[i + 1], ddlb_rems[i + 1]}, sle_rem);
        };
        chain(sle_rems[i], next);
        chain(ddlb_rems[i], next);
    }
    chain(
        sle_rem, [this] { return dw_det; },
        [this] {
            // The first line of a purchase starts here.
            if (dw_det->rowCount() == 0) {
                // insertRow(0) appends, and rows count from 1, so the new line is row 1. With
                // lines already present the grid is left alone, and repeated Enter adds no blank
                // ones.
                dw_det->insertRow(0);
                dw_det->setRow(1);
                dw_det->setColumn(QStringLiteral("productid"));
            }
        });
    chain(em_billmoney, [this] { return em_paymoney; });
    // 欠款金额 follows 实付 and 优惠 as they are typed: on Enter and when the
    // box is left changed, by Tab or a click.
    chainRecomputing(
        em_paymoney, [this] { return em_yhmoney; }, [this] { fu_js(); });
    // The discount leads back to the source number, so Enter circles through head and money.
    chainRecomputing(
        em_yhmoney, [this] { return sle_inbillno; }, [this] { fu_js(); });
    chain(em_qkmoney, [this] { return sle_inbillno; });
}

// The search stands first in the condition so that it also runs while viewing; swapping the
// operands would stop it there. Defaults follow only when a supplier was taken and the purchase is
// being entered, and the totals are worked out again in either case.
void w_bill_in_edit::sle_supp_enter()
{
    // Also on a stored purchase shown: only its search button is inert.
    if (m_suppliers->search() && ii_show == 0)
        fu_setdefault();
    fu_js();
}

// Defaults are refreshed only after a successful pick, because "[Col]" and "<Col>" settings draw
// on the current supplier's record.
void w_bill_in_edit::pb_search_clicked()
{
    if (ii_show == 1)
        return;
    // The button lists every supplier, whatever the box holds, and asks
    // also when only one would match.
    if (m_suppliers->pick(QString()))
        fu_setdefault();
}
