/*
 * Builds the delivery-note editor: control tables for the head, the money foot and the hidden
 * grids, and the DocumentSpec that tells the shared DocumentEditor which tables, rights and
 * options apply. The constructor creates and binds the controls, then sets the tab order and wires
 * the handlers, so a control must be bound before either step uses it. open applies what depends
 * on the user and the options, fills the lists and opens the documents. em and setEm carry amounts
 * between the masked fields and Decimal.
 */
#include "business/delivery/w_bill_edit.h"

#include "business/documents/head_controls.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

const rt::EventTable<w_bill_edit>& w_bill_edit::userEvents()
{
    // Maps event names to methods, built once and shared by all editors. A method that is to be
    // triggered by name needs its entry here.
    static const rt::EventTable<w_bill_edit> table{
        {"ue_new", &w_bill_edit::ue_new},     {"ue_save", &w_bill_edit::ue_save},
        {"ue_del", &w_bill_edit::ue_del},     {"ue_delrow", &w_bill_edit::ue_delrow},
        {"ue_close", &w_bill_edit::ue_close}, {"ue_find", &w_bill_edit::ue_find},
        {"ue_copy", &w_bill_edit::ue_copy},   {"ue_set", &w_bill_edit::ue_set},
        {"ue_dd", &w_bill_edit::ue_dd},       {"ue_import", &w_bill_edit::ue_import},
        {"ue_print", &w_bill_edit::ue_print},
    };
    return table;
}

bizcore::DocumentSpec w_bill_edit::deliverySpec()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Delivery;
    // The note's print looks up and marks notes in this same table under its own literal name, so
    // a change here has to be made in delivery_print.cpp too.
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.headFlag = QStringLiteral("1");
    s.lineFlag = QStringLiteral("2");
    s.numbers = bizcore::NumberRule::delivery();
    // Rights and options are stored as numbers in text and asked for when they are needed: open
    // hides the money foot by this right, and unlocks the number field by typedNumberOption.
    s.moneyRight = QStringLiteral("100104");
    // w_bill_copy asks for the same number before it lists other users' notes; the two must stay
    // alike, or the copy dialog and the editor would differ in whose notes they show.
    s.allNotesRight = QStringLiteral("100102");
    s.deleteRight = QStringLiteral("100203");
    s.editRight = QStringLiteral("100202");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    s.lastPriceOption = QStringLiteral("41");
    s.levelPriceOption = QStringLiteral("46");
    s.repeatCodeOption = QStringLiteral("40");
    s.quoteLineTable = QStringLiteral("T_BillBjDetail");
    return s;
}

namespace {

using namespace rt::ctl;

constexpr unsigned kCaption = AlignRight;
constexpr unsigned kEntry = SelectOnFocus;
// The masks of the money foot have no place for a sign; this flag is what admits a negative
// amount.
constexpr unsigned kMoney = SelectOnFocus | AllowNegative;

// A row gives kind, name and text, then x, y, width and height. The names are what the controls
// are bound by, so they cannot be changed here alone. A field and its list share one rectangle,
// for example 1431, 620, 590, 84 for sle_rem1 and ddlb_rem1, and have to be moved together; the
// lists start hidden. sle_showno starts as display only, until open decides by option.
const rt::ControlRow kHead[] = {
    {Line, "ln_1", "", 18, 196, 4919, 8},
    {Text, "custid_t", "客户编码：", 5, 256, 407, 80, 0, kCaption},
    {Edit, "sle_cust", "", 411, 256, 471, 84, 0, kEntry},
    {PictureButton, "pb_search", "Preview!", 887, 252, 110, 96},
    {Text, "custname_t", "客户名称：", 1042, 256, 384, 80, 0, kCaption},
    {Edit, "sle_custname", "", 1422, 256, 1591, 84, 0, kEntry},
    {Text, "billno_t", "NO：", 3049, 256, 389, 80, 0, kCaption},
    {Edit, "sle_showno", "", 3429, 256, 690, 84, 0, kEntry | DisplayOnly},
    {Text, "address_t", "客户地址：", 5, 380, 407, 80, 0, kCaption},
    {Edit, "sle_address", "", 411, 372, 1605, 84, 0, kEntry},
    {Text, "linkman_t", "联系人：", 2039, 388, 384, 80, 0, kCaption},
    {Edit, "sle_linkman", "", 2423, 372, 590, 84, 0, kEntry},
    {Text, "tel_t", "联系电话：", 3049, 384, 389, 80, 0, kCaption},
    {Edit, "sle_tel", "", 3429, 372, 690, 84, 0, kEntry},
    {Text, "senddate_t", "送货日期：", 5, 508, 407, 80, 0, kCaption},
    {Date, "dp_date", "", 411, 496, 581, 100},
    {Text, "ck_t", "出货仓库：", 1047, 508, 384, 80, 0, kCaption},
    {DropDown, "ddlb_ck", "", 1431, 496, 590, 84},
    {Text, "salesmanname_t", "业务员：", 2039, 500, 384, 80, 0, kCaption},
    {DropDown, "ddlb_ywy", "", 2423, 496, 590, 84, 0, ClickFocus},
    {Text, "paytype_t", "付款方式：", 3049, 504, 389, 80, 0, kCaption},
    {DropDown, "ddlb_paytype", "", 3429, 496, 690, 84, 0, Sorted},
    // The order number and the fifteen custom fields, four to a row; a list
    // stands behind each field for the fields that pick from one.
    {Text, "orderno_t", "自定义1：", 5, 624, 407, 80, 0, kCaption},
    {Edit, "sle_orderno", "", 411, 620, 581, 84, 0, kEntry},
    {DropDown, "ddlb_orderno", "", 411, 620, 581, 84, 0, Hidden},
    {Text, "rem1_t", "自定义2：", 1042, 632, 384, 80, 0, kCaption},
    {Edit, "sle_rem1", "", 1431, 620, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem1", "", 1431, 620, 590, 84, 0, Hidden},
    {Text, "rem2_t", "自定义3：", 2039, 632, 384, 80, 0, kCaption},
    {Edit, "sle_rem2", "", 2423, 620, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem2", "", 2423, 620, 590, 84, 0, Hidden},
    {Text, "rem3_t", "自定义4：", 3049, 632, 389, 80, 0, kCaption},
    {Edit, "sle_rem3", "", 3429, 620, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem3", "", 3429, 620, 690, 84, 0, Hidden},
    {Text, "rem4_t", "自定义5：", 5, 736, 407, 80, 0, kCaption},
    {Edit, "sle_rem4", "", 411, 732, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem4", "", 411, 732, 581, 84, 0, Hidden},
    {Text, "rem5_t", "自定义6：", 1042, 744, 384, 80, 0, kCaption},
    {Edit, "sle_rem5", "", 1431, 732, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem5", "", 1431, 732, 590, 84, 0, Hidden},
    {Text, "rem6_t", "自定义7：", 2039, 744, 384, 80, 0, kCaption},
    {Edit, "sle_rem6", "", 2423, 732, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem6", "", 2423, 732, 590, 84, 0, Hidden},
    {Text, "rem7_t", "自定义8：", 3049, 744, 389, 80, 0, kCaption},
    {Edit, "sle_rem7", "", 3429, 732, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem7", "", 3429, 732, 690, 84, 0, Hidden},
    {Text, "rem8_t", "自定义9：", 5, 848, 407, 80, 0, kCaption},
    {Edit, "sle_rem8", "", 411, 844, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem8", "", 411, 844, 581, 84, 0, Hidden},
    {Text, "rem9_t", "自定义10：", 1042, 856, 384, 80, 0, kCaption},
    {Edit, "sle_rem9", "", 1431, 844, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem9", "", 1431, 844, 590, 84, 0, Hidden},
    {Text, "rem10_t", "自定义11：", 2039, 856, 384, 80, 0, kCaption},
    {Edit, "sle_rem10", "", 2423, 844, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem10", "", 2423, 844, 590, 84, 0, Hidden},
    {Text, "rem11_t", "自定义12：", 3049, 856, 389, 80, 0, kCaption},
    {Edit, "sle_rem11", "", 3429, 844, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem11", "", 3429, 844, 690, 84, 0, Hidden},
    {Text, "rem12_t", "自定义13：", 5, 960, 407, 80, 0, kCaption},
    {Edit, "sle_rem12", "", 411, 956, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem12", "", 411, 956, 581, 84, 0, Hidden},
    {Text, "rem13_t", "自定义14：", 1042, 968, 384, 80, 0, kCaption},
    {Edit, "sle_rem13", "", 1431, 956, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem13", "", 1431, 956, 590, 84, 0, Hidden},
    {Text, "rem14_t", "自定义15：", 2039, 968, 384, 80, 0, kCaption},
    {Edit, "sle_rem14", "", 2423, 956, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem14", "", 2423, 956, 590, 84, 0, Hidden},
    {Text, "rem15_t", "自定义16：", 3049, 968, 389, 80, 0, kCaption},
    {Edit, "sle_rem15", "", 3429, 956, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem15", "", 3429, 956, 690, 84, 0, Hidden},
    {Text, "rem_t", "备注：", 9, 1072, 407, 100, 0, kCaption},
    {Edit, "sle_rem", "", 411, 1064, 3712, 84, 0, kEntry},
};

// The money foot, hidden together without the money right.
const rt::ControlRow kMoneyFoot[] = {
    {Text, "st_ysje", "应收金额:", 5, 2180, 407, 64, 0, kCaption},
    {Masked, "em_billmoney", "########0.00", 411, 2184, 581, 84, 0, kMoney | DisplayOnly},
    {Text, "st_zk", "打折：", 1047, 2180, 274, 64, 0, kCaption},
    {Masked, "em_zk", "#0.00", 1312, 2184, 187, 84, 0, kMoney},
    {Text, "st_yhje", "优惠金额:", 1522, 2176, 366, 64, 0, kCaption},
    {Masked, "em_yhje", "########0.00", 1934, 2180, 375, 84, 0, kMoney},
    {Text, "st_yf", "订金：", 2336, 2188, 256, 64, 0, kCaption},
    {Masked, "em_yf", "########0.00", 2583, 2180, 338, 84, 0, kMoney},
    {Text, "st_ssje", "实收金额：", 2958, 2180, 384, 64, 0, kCaption},
    {Masked, "em_ssje", "########0.00", 3342, 2184, 453, 84, 0, kMoney},
    {Text, "st_bcqk", "本次欠款：", 3826, 2180, 384, 64, 0, kCaption},
    {Masked, "em_qkje", "########0.00", 4197, 2184, 448, 84, 0, kMoney | DisplayOnly},
    {Text, "st_qqhk", "前欠货款:", 5, 2280, 407, 76, 0, kCaption},
    {Masked, "em_qqhk", "########0.00", 411, 2276, 581, 84, 0, kMoney},
    {Text, "st_lqhk", "累欠货款:", 1486, 2280, 402, 76, 0, kCaption},
    {Masked, "em_lqhk", "########0.00", 1934, 2276, 617, 84, 0, kMoney | DisplayOnly | ClickFocus},
    {Text, "st_msg", "", 82, 2368, 4119, 76, 0, 0, 10, nullptr, 400, 16711680},
};

} // namespace

w_bill_edit::w_bill_edit()
    : bizcore::DocumentEditor(deliverySpec(),
                              {QStringLiteral("开单管理"), QSize(5029, kDesignedHeight), QStringLiteral("dw_bill_det"),
                               QRect(18, 1180, 4919, 976)})
{
    menu = attachMenu(new m_bill);
    buildHeader();
    makeDetailGrid();
    // Binds the em_ fields that the tab order below takes by pointer; called any later, those
    // pointers would not be set yet.
    buildMoney();
    using namespace rt::ctl;
    // Grids the window only works through.
    static const rt::ControlRow hidden[] = {
        {Edit, "sle_iid", "", 1271, 52, 242, 80, 0, Hidden | SelectOnFocus},
        {Edit, "sle_billno", "", 1573, 52, 517, 84, 0, Hidden | DisplayOnly | SelectOnFocus},
        {Grid, "dw_dd_d", "dw_bill_dd_det", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill", "dw_bill_list", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill_m", "dw_bill", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill_det", "dw_bill_det", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_qk", "dw_bill_out_qk", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_print", "", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_billin", "dw_billin_info", 0, 0, 0, 0, 0, Hidden},
    };
    // The dw_bill_det bound here is not the grid the user sees: the visible lines are in dw_det,
    // which the base class sets up with the same layout name. dw_print starts without a layout.
    rt::ControlSet(this, client(), hidden, {"宋体", 12})
        .bind("sle_iid", sle_iid)
        .bind("sle_billno", sle_billno)
        .bind("dw_dd_d", dw_dd_d)
        .bind("dw_bill", dw_bill)
        .bind("dw_bill_m", dw_bill_m)
        .bind("dw_bill_det", dw_bill_det)
        .bind("dw_qk", dw_qk)
        .bind("dw_print", dw_print)
        .bind("dw_billin", dw_billin);

    // The numbers set the order, not the places on the screen: em_qqhk with 430 comes between
    // em_zk with 400 and em_yhje with 440, although it stands one row lower than both. The gaps
    // leave room for a field in between.
    bizcore::orderCustomerHeadTabs(*this, {{320, dw_det},
                                           {360, em_billmoney},
                                           {400, em_zk},
                                           {430, em_qqhk},
                                           {440, em_yhje},
                                           {460, em_yf},
                                           {480, em_ssje},
                                           {500, em_qkje}});
    // Wiring comes last, when head, line grid, money foot and hidden grids all exist for the
    // handlers to attach to.
    wireHeader();
    wireLines();
}

void w_bill_edit::buildHeader()
{
    // The shared helper sets this window's head pointers from the control names in kHead, so a
    // head field renamed in the table must be renamed in the helper as well.
    bizcore::bindCustomerHead(rt::ControlSet(this, client(), kHead, {"宋体", 12}), *this);
}

void w_bill_edit::buildMoney()
{
    // Kept in a variable, unlike the other control sets, because its list of controls is needed
    // after the binding.
    const rt::ControlSet foot(this, client(), kMoneyFoot, {"宋体", 12});
    foot.bind("st_ysje", st_ysje)
        .bind("em_billmoney", em_billmoney)
        .bind("st_zk", st_zk)
        .bind("em_zk", em_zk)
        .bind("st_yhje", st_yhje)
        .bind("em_yhje", em_yhje)
        .bind("st_yf", st_yf)
        .bind("em_yf", em_yf)
        .bind("st_ssje", st_ssje)
        .bind("em_ssje", em_ssje)
        .bind("st_bcqk", st_bcqk)
        .bind("em_qkje", em_qkje)
        .bind("st_qqhk", st_qqhk)
        .bind("em_qqhk", em_qqhk)
        .bind("st_lqhk", st_lqhk)
        .bind("em_lqhk", em_lqhk)
        .bind("st_msg", st_msg);
    // Holds the whole foot, captions and the message line st_msg included, for open to hide. A row
    // added to kMoneyFoot is covered without further code.
    moneyControls = foot.controls();
}

void w_bill_edit::open()
{
    setTitle(f_lang(title()));
    // f_lang is given the caption as kMoneyFoot set it, so the text in the table doubles as the
    // key of its translation. A new caption in the foot has to be added to this list.
    for (rt::StaticText* t : {st_ysje, st_yhje, st_zk, st_yf, st_ssje, st_bcqk, st_qqhk, st_lqhk})
        t->setText(f_lang(t->text()));
    ii_iseditno = 0;
    fu_setdw();
    // An empty right would mean there is nothing to ask for, and the foot would stay visible; here
    // it is 100104, and a result of 0 hides the foot. Hiding leaves the fields' contents alone, so
    // em and setEm work on them as before.
    if (!spec().moneyRight.isEmpty() && f_getright(spec().moneyRight) == 0)
        for (QWidget* w : std::as_const(moneyControls))
            w->hide();
    // The number can be typed only when option 21 allows it; otherwise the field goes on as
    // display only, the state kHead gives it.
    sle_showno->setDisplayOnly(!option(spec().typedNumberOption, QStringLiteral("是")));
    // Keeps the option's text and not a yes or no, so a reader of is_isscan has to compare it with
    // "是".
    is_isscan = f_getoption(spec().scanOption);
    readLineLimit();
    // The warehouse, payment and salesman lists are filled before a note is opened or started,
    // since either may need to select an entry in them.
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);

    // Hands the shared opening the grids it works on and, as a callback, this window's way to
    // begin an empty note. dw_print and dw_billin are not among them. The returned statement is
    // kept in is_sql.
    is_sql = openDocuments({dw_det, dw_bill_m, dw_bill, dw_bill_det, dw_qk, dw_dd_d}, [this] { startNew(); });
    ii_isimport = 0;
    fu_setsys();
}

// Several notes can be open at once, each in a window of its own, so gv_window has to follow the
// one the user turns to.
void w_bill_edit::activate() { gv_window = this; }

void w_bill_edit::close()
{
    // gv_styleid is global and outlives the window; without the reset the value left from this
    // note would still be there for whatever reads it next.
    gv_styleid = 0;
    DocumentEditor::close();
}

// Asks the runtime to close the window. The member close() is only the step run while closing, and
// calling it directly would not take the window away.
void w_bill_edit::ue_close() { rt::close(this); }

// The field's text is where the amount is kept: em parses it on each call and has no copy of its
// own.
Decimal w_bill_edit::em(rt::MaskedEdit* e) const { return amountOf(e->text()); }

// The amount is written in the form money() gives it, so a later em reads back that form and not
// the Decimal passed in.
void w_bill_edit::setEm(rt::MaskedEdit* e, const Decimal& d) { e->setText(money(d)); }
