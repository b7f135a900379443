// The order editor's window: its controls as designed, the open and
// activate events, and its shape from the column settings (fu_setdw).

#include "business/orders/w_bill_dd_edit.h"

#include "business/documents/head_controls.h"
#include "business/documents/print_big.h"
#include "business/menus/m_bill_dd.h"
#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/message.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using bizcore::HeadField;
using rt::Value;

// Ties event names to this window's handlers. The table is a static local, built on the first call
// and shared by all instances, so the returned reference stays valid.
const rt::EventTable<w_bill_dd_edit>& w_bill_dd_edit::userEvents()
{
    // No ue_edit: the menu's 修改 reaches nothing here.
    static const rt::EventTable<w_bill_dd_edit> table{
        {"ue_new", &w_bill_dd_edit::ue_new},     {"ue_save", &w_bill_dd_edit::ue_save},
        {"ue_del", &w_bill_dd_edit::ue_del},     {"ue_delrow", &w_bill_dd_edit::ue_delrow},
        {"ue_find", &w_bill_dd_edit::ue_find},   {"ue_set", &w_bill_dd_edit::ue_set},
        {"ue_close", &w_bill_dd_edit::ue_close},
    };
    return table;
}

// Static because its result is an argument to the base constructor, when no member of the window
// exists yet. open and fu_setdw read the rights, options and flags back through spec(), so a value
// changed here reaches them without a second edit.
bizcore::DocumentSpec w_bill_dd_edit::orderSpec()
{
    bizcore::DocumentSpec s;
    s.headTable = QStringLiteral("T_Bill_Dd");
    s.lineTable = QStringLiteral("T_BillDdDetail");
    s.headFlag = QStringLiteral("5");
    s.lineFlag = QStringLiteral("6");
    s.numbers = bizcore::NumberRule::order();
    s.moneyRight = QStringLiteral("100104"); // the customer line
    s.allNotesRight = QStringLiteral("100102");
    s.deleteRight = QStringLiteral("100203");
    s.editRight = QStringLiteral("100202");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    // The customer's last order price always wins; the member level's price
    // goes into the discount column, never into the price.
    s.lastPriceAlways = true;
    s.lines = bizcore::LineEntrySpec::order();
    return s;
}

namespace {

using namespace rt::ctl;

constexpr unsigned kCaption = AlignRight;
constexpr unsigned kEntry = SelectOnFocus;

// Each row gives kind, name and text, then x, y, width and height in layout units, with any flags
// later in the row. The custom rows stand 112 units apart, their edits at y 620, 732, 844 and 956.
// A list shares x and width with its edit: ddlb_orderno has 411 and 581 like sle_orderno, but
// waits at y 1208 instead of 620. Caption numbers run one ahead of the names, so rem1 shows 自定义2
// and rem15 shows 自定义16.
const rt::ControlRow kHead[] = {
    {Line, "ln_1", "", 18, 196, 4919, 8},
    {Text, "custid_t", "客户编码：", 5, 256, 407, 80, 0, kCaption},
    {Edit, "sle_cust", "", 411, 256, 471, 84, 0, kEntry},
    {PictureButton, "pb_search", "Preview!", 887, 252, 110, 96},
    {Text, "custname_t", "客户名称：", 1042, 256, 384, 80, 0, kCaption},
    {Edit, "sle_custname", "", 1422, 256, 1591, 84, 0, kEntry},
    {Text, "billno_t", "NO：", 3049, 256, 389, 80, 0, kCaption},
    {Edit, "sle_showno", "", 3429, 256, 690, 84, 0, kEntry | DisplayOnly | ClickFocus},
    {Text, "address_t", "客户地址：", 5, 380, 407, 80, 0, kCaption},
    {Edit, "sle_address", "", 411, 372, 1605, 84, 0, kEntry},
    {Text, "linkman_t", "联系人：", 2039, 388, 384, 80, 0, kCaption},
    {Edit, "sle_linkman", "", 2423, 372, 590, 84, 0, kEntry},
    {Text, "tel_t", "联系电话：", 3049, 384, 389, 80, 0, kCaption},
    {Edit, "sle_tel", "", 3429, 372, 690, 84, 0, kEntry},
    {Text, "senddate_t", "交货日期：", 5, 508, 407, 80, 0, kCaption},
    {Date, "dp_date", "", 411, 496, 581, 100},
    {Text, "ck_t", "出货仓库：", 1047, 508, 384, 80, 0, kCaption},
    {DropDown, "ddlb_ck", "", 1431, 496, 590, 84},
    {Text, "salesmanname_t", "业务员：", 2039, 500, 384, 80, 0, kCaption},
    {DropDown, "ddlb_ywy", "", 2423, 496, 590, 84, 0, ClickFocus},
    {Text, "paytype_t", "付款方式：", 3049, 504, 389, 80, 0, kCaption},
    {DropDown, "ddlb_paytype", "", 3429, 496, 690, 84},
    // The order number and the fifteen custom fields, four to a row; a list
    // stands below the head until the layout puts it on its edit's place.
    {Text, "orderno_t", "自定义1：", 5, 624, 407, 80, 0, kCaption},
    {Edit, "sle_orderno", "", 411, 620, 581, 84, 0, kEntry},
    {DropDown, "ddlb_orderno", "", 411, 1208, 581, 84, 0, Hidden},
    {Text, "rem1_t", "自定义2：", 1042, 632, 384, 80, 0, kCaption},
    {Edit, "sle_rem1", "", 1431, 620, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem1", "", 1431, 1208, 590, 84, 0, Hidden},
    {Text, "rem2_t", "自定义3：", 2039, 632, 384, 80, 0, kCaption},
    {Edit, "sle_rem2", "", 2423, 620, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem2", "", 2423, 1208, 590, 84, 0, Hidden},
    {Text, "rem3_t", "自定义4：", 3049, 632, 389, 80, 0, kCaption},
    {Edit, "sle_rem3", "", 3429, 620, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem3", "", 3429, 1208, 690, 84, 0, Hidden},
    {Text, "rem4_t", "自定义5：", 5, 736, 407, 80, 0, kCaption},
    {Edit, "sle_rem4", "", 411, 732, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem4", "", 411, 1348, 581, 84, 0, Hidden},
    {Text, "rem5_t", "自定义6：", 1042, 744, 384, 80, 0, kCaption},
    {Edit, "sle_rem5", "", 1431, 732, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem5", "", 1431, 1348, 590, 84, 0, Hidden},
    {Text, "rem6_t", "自定义7：", 2039, 744, 384, 80, 0, kCaption},
    {Edit, "sle_rem6", "", 2423, 732, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem6", "", 2423, 1348, 590, 84, 0, Hidden},
    {Text, "rem7_t", "自定义8：", 3049, 744, 389, 80, 0, kCaption},
    {Edit, "sle_rem7", "", 3429, 732, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem7", "", 3429, 1348, 690, 84, 0, Hidden},
    {Text, "rem8_t", "自定义9：", 5, 848, 407, 80, 0, kCaption},
    {Edit, "sle_rem8", "", 411, 844, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem8", "", 411, 1476, 581, 84, 0, Hidden},
    {Text, "rem9_t", "自定义10：", 1042, 856, 384, 80, 0, kCaption},
    {Edit, "sle_rem9", "", 1431, 844, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem9", "", 1431, 1476, 590, 84, 0, Hidden},
    {Text, "rem10_t", "自定义11：", 2039, 856, 384, 80, 0, kCaption},
    {Edit, "sle_rem10", "", 2423, 844, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem10", "", 2423, 1476, 590, 84, 0, Hidden},
    {Text, "rem11_t", "自定义12：", 3049, 856, 389, 80, 0, kCaption},
    {Edit, "sle_rem11", "", 3429, 844, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem11", "", 3429, 1476, 690, 84, 0, Hidden},
    {Text, "rem12_t", "自定义13：", 5, 960, 407, 80, 0, kCaption},
    {Edit, "sle_rem12", "", 411, 956, 581, 84, 0, kEntry},
    {DropDown, "ddlb_rem12", "", 411, 1604, 581, 84, 0, Hidden},
    {Text, "rem13_t", "自定义14：", 1042, 968, 384, 80, 0, kCaption},
    {Edit, "sle_rem13", "", 1431, 956, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem13", "", 1431, 1604, 590, 84, 0, Hidden},
    {Text, "rem14_t", "自定义15：", 2039, 968, 384, 80, 0, kCaption},
    {Edit, "sle_rem14", "", 2423, 956, 590, 84, 0, kEntry},
    {DropDown, "ddlb_rem14", "", 2423, 1604, 590, 84, 0, Hidden},
    {Text, "rem15_t", "自定义16：", 3049, 968, 389, 80, 0, kCaption},
    {Edit, "sle_rem15", "", 3429, 956, 690, 84, 0, kEntry},
    {DropDown, "ddlb_rem15", "", 3429, 1604, 690, 84, 0, Hidden},
    {Text, "rem_t", "备注：", 9, 1080, 407, 80, 0, kCaption},
    {Edit, "sle_rem", "", 411, 1064, 3712, 84, 0, kEntry},
};

} // namespace

// Creates the controls before it wires them: the tab order and the wiring come last because the
// control members are null until the head, the detail grid and the working controls have been
// made. No order is loaded here; that waits for open.
w_bill_dd_edit::w_bill_dd_edit()
    : bizcore::DocumentEditor(orderSpec(),
                              {QStringLiteral("订单管理"), QSize(5029, kDesignedHeight),
                               QStringLiteral("dw_bill_dd_det"), QRect(18, 1180, 4919, 1168)})
{
    menu = attachMenu(new m_bill_dd);
    buildHeader();
    makeDetailGrid();
    using namespace rt::ctl;
    // The message line starts at 2368, 20 units below the designed bottom edge of the line grid
    // (1180 + 1168 = 2348).
    static const rt::ControlRow rest[] = {
        {Text, "st_msg", "", 82, 2368, 4119, 76, 0, 0, 10, nullptr, 400, 16711680},
        // What the window only works through.
        {Edit, "sle_iid", "", 1271, 52, 242, 80, 0, Hidden | SelectOnFocus},
        {Edit, "sle_billno", "", 1573, 52, 517, 84, 0, Hidden | DisplayOnly | SelectOnFocus},
        {Grid, "dw_bill", "dw_bill_dd_list", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill_m", "dw_bill_dd", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_bill_det", "dw_bill_dd_det", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_print", "", 718, 1872, 558, 160, 0, Hidden},
    };
    // The names must match those in the table above; each bind hands the control of that name to
    // its member.
    rt::ControlSet(this, client(), rest, {"宋体", 12})
        .bind("st_msg", st_msg)
        .bind("sle_iid", sle_iid)
        .bind("sle_billno", sle_billno)
        .bind("dw_bill", dw_bill)
        .bind("dw_bill_m", dw_bill_m)
        .bind("dw_bill_det", dw_bill_det)
        .bind("dw_print", dw_print);

    // Takes the value of dw_det at this moment, so makeDetailGrid has to have run already.
    bizcore::orderCustomerHeadTabs(*this, {{320, dw_det}});
    wireHeader();
    wireLines();
}

// Makes the controls of kHead and passes this window to bindCustomerHead to receive them. fu_setdw
// later hands these same captions, edits and lists to the head layout, so it cannot run before
// this.
void w_bill_dd_edit::buildHeader()
{
    bizcore::bindCustomerHead(rt::ControlSet(this, client(), kHead, {"宋体", 12}), *this);
}

// Readies the window before any order is shown: title and column shape first, then rights and
// options, then the lookup lists, and openDocuments last. startNew is passed as a callback, so
// whenever it runs it finds the number mode, the scan mode and the lists already settled.
void w_bill_dd_edit::open()
{
    setTitle(f_lang(title()));
    ii_iseditno = 0;
    fu_setdw();
    // Without the right to the customer line the control itself is hidden, so text put into it
    // later stays unseen too.
    if (f_getright(spec().moneyRight) == 0)
        st_msg->hide();
    const bool typed = option(spec().typedNumberOption, QStringLiteral("是"));
    // kHead creates the number box display-only; this opens it for typing when the option allows
    // that.
    sle_showno->setDisplayOnly(!typed);
    // Typed or not, Tab never stops on the number: a click reaches it.
    sle_showno->setFocusPolicy(Qt::ClickFocus);
    // Kept as the raw option text. lineScanMode compares it with 是 exactly, so every other value,
    // an empty one included, means that codes are not scanned.
    is_isscan = f_getoption(spec().scanOption);
    loadLookups(ddlb_ck, ddlb_paytype, ddlb_ywy);

    is_sql = openDocuments({dw_det, dw_bill_m, dw_bill, dw_bill_det}, [this] { startNew(); });
}

// Makes this the window that code working through the global gv_window reaches, again at each
// activation, since another window may have put itself there in between.
void w_bill_dd_edit::activate() { gv_window = this; }

void w_bill_dd_edit::ue_close() { rt::close(this); }

// Shapes the window from the column settings: the head fields first, then the line grid, then the
// totals under it. Each part reads what the one before has set, so the order has to stay. It does
// not depend on the window being hidden and can run again on one already shown. The result is 1 in
// every case.
int w_bill_dd_edit::fu_setdw()
{
    // Has to come first: the head below is read from dw_col_m and the lines from dw_col, which
    // this call fills.
    loadColumnSettings(); // dw_col_m: the head rows, dw_col: the line rows

    QList<HeadField> fields;
    // Pairs each settings name with its caption. These fields pass null for both the edit and the
    // list, so the layout has no pair of controls to switch between for them, unlike the custom
    // fields below.
    const std::pair<const char*, rt::StaticText*> fixed[] = {{"CustID", custid_t},   {"CustName", custname_t},
                                                             {"BillNO", billno_t},   {"SendDate", senddate_t},
                                                             {"Ck", ck_t},           {"SalesmanName", salesmanname_t},
                                                             {"PayType", paytype_t}, {"Address", address_t},
                                                             {"LinkMan", linkman_t}, {"Tel", tel_t}};
    for (const auto& [name, label] : fixed)
        fields << HeadField{QString::fromLatin1(name), HeadField::Kind::Caption, label, nullptr, nullptr, false};
    // The order number takes slot 0 of rem_captions, which is why that array has 16 entries while
    // the edits and lists have 15.
    fields << HeadField{QStringLiteral("OrderNO"),
                        HeadField::Kind::Switchable,
                        rem_captions[0],
                        sle_orderno,
                        ddlb_orderno,
                        false,
                        true};
    // The remark keeps its text: a new order starts it empty.
    fields << HeadField{QStringLiteral("Rem"), HeadField::Kind::Caption, rem_t, nullptr, nullptr, false};
    // Captions are indexed from 1 here, as slot 0 belongs to the order number, but edits and lists
    // from 0. For i = 4 the field Rem4 gets rem_captions[4], sle_rems[3] and ddlb_rems[3], and
    // sle_rems[3] is sle_rem4.
    for (int i = 1; i <= 15; ++i)
        fields << HeadField{QStringLiteral("Rem%1").arg(i),
                            HeadField::Kind::Switchable,
                            rem_captions[i],
                            sle_rems[i - 1],
                            ddlb_rems[i - 1],
                            false};
    // The fields must be known before the settings are applied to them, and the settings applied
    // before arrange places the controls.
    head.setFields(fields);
    head.apply(bizcore::settingsOf(dw_col_m->dataStore()));

    bizcore::HeadArrangement a;
    // The leftmost field of each custom row, those at x 411 in kHead. If the fields there are
    // regrouped into other rows, this list has to follow.
    a.testedFields = {QStringLiteral("OrderNO"), QStringLiteral("Rem4"), QStringLiteral("Rem8"),
                      QStringLiteral("Rem12")};
    a.remarkCaption = rem_t;
    a.remarkEdit = sle_rem;
    a.grid = dw_det;
    // Until the window is shown its client height is not yet a dependable measure, so the designed
    // 2648 is used. Once visible, its present height counts, and a resized window is arranged to
    // the size it has.
    a.windowHeight = isVisible() ? rt::geometryUnits(client()).height() : kDesignedHeight;
    head.arrange(a);

    bizcore::ColumnSettings lines(spec().lineFlag, 10);
    // The rows go in before apply, which carries them over to the detail grid.
    lines.setRows(bizcore::settingsOf(dw_col->dataStore()));
    lines.apply(dw_det->dataStore());
    // The totals stand under their columns wherever the settings put them.
    rt::DataStore& grid = dw_det->dataStore();
    // Must follow lines.apply, because it copies the position, width and visibility the columns
    // have after the settings. Each total is named after its column with s_ in front, so a column
    // added to this list needs such a total in the grid's layout.
    for (const char* column : {"amount", "billmoney", "zzl"}) {
        const QString c = QString::fromLatin1(column);
        const QString shown = grid.describe(c + QStringLiteral(".visible"));
        // All values go through one arg call, which fills every %1 with the column name and does
        // not expand markers inside the values. For amount at x 900, width 300 and shown, the text
        // is "s_amount.x=900 s_amount.width=300 s_amount.visible=1". Only the exact answer "0"
        // hides a total; anything else shows it.
        grid.modify(QStringLiteral("s_%1.x=%2 s_%1.width=%3 s_%1.visible=%4")
                        .arg(c, grid.describe(c + QStringLiteral(".x")), grid.describe(c + QStringLiteral(".width")),
                             shown == QStringLiteral("0") ? QStringLiteral("0") : QStringLiteral("1")));
    }
    return 1;
}

// Works on the store of dw_print, so the data to convert must be there before the call; the order
// on screen is in other grids and is not touched.
int w_bill_dd_edit::fu_setbig() { return bizcore::setBig(dw_print->dataStore()); }

// The source text is left as it is; the converted text is the return value.
QString w_bill_dd_edit::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }
