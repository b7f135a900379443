/*
 * Runs a modal editor in which a stored phone repair order is worked on: its head fields, its part
 * lines and the repair's outcome. The constructor describes the document to the base editor and
 * wires the controls; open() then gathers what the window needs, loads the order and posts
 * ue_open, which brings in the shop's stock afterwards. Loading keeps a stamp, the shown number
 * and a copy of the order as read, and ue_save hands these on together with the edited values. The
 * line hooks are called by the base's line entry and recompute a line and the totals. One flag,
 * m_costHidden, is set before the order is loaded and governs the grid, the product copy, the
 * calculation and the save alike.
 */
#include "pos/repair/w_bill_wx_wxgl.h"

#include "business/documents/print_big.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "pos/repair/repair_lines.h"
#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/repair/repair_print.h"
#include "pos/repair/repair_texts.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QTextDocument>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

constexpr unsigned kLabel = AlignRight;
// Captions with the link look get a click handler in the constructor that offers stored texts for
// the field beside them. A new one needs both, the look here and the handler there.
constexpr unsigned kLink = AlignRight | LinkLook;
constexpr unsigned kField = SelectOnFocus;
// Fields of this kind refuse typing but still take the focus, which the Enter chain relies on: it
// runs through sle_yfmoney, sle_rcdman and sle_rem10.
constexpr unsigned kShown = SelectOnFocus | DisplayOnly;

// Three columns of caption and field in two frames, the parts grid in the
// lower one and the buttons below it; the customer code and the shown
// number lie beyond the right edge.
const rt::ControlRow kControls[] = {
    {Group, "gb_2", "", 41, 276, 4160, 952, 260},
    {Group, "gb_1", "", 41, 1224, 4160, 1264, 250},
    {Text, "custname_t", "客户名称", 41, 56, 357, 64, 0, kLabel},
    {Edit, "sle_custname", "", 411, 44, 919, 88, 50, kShown},
    {Text, "linkman_t", "送修人", 1435, 56, 375, 64, 0, kLabel},
    {Edit, "sle_linkman", "", 1819, 44, 919, 88, 70, kField},
    {Text, "tel_t", "联系电话", 2862, 56, 375, 64, 0, kLabel},
    {Edit, "sle_tel", "", 3246, 44, 919, 88, 80, kField},
    {Text, "ck_t", "门店", 41, 184, 357, 64, 0, kLabel},
    {DropDown, "ddlb_ck", "", 411, 172, 919, 88, 100, Disabled},
    {Text, "address_t", "客户地址", 1435, 184, 375, 64, 0, kLabel},
    {Edit, "sle_address", "", 1819, 172, 2346, 88, 60, kField},
    {Text, "rem1_t", "品牌型号", 41, 356, 357, 64, 0, kLabel},
    {Edit, "sle_rem1", "", 411, 344, 919, 88, 80, kField},
    {Text, "orderno_t", "序列号", 1435, 356, 375, 64, 0, kLabel},
    {Edit, "sle_orderno", "", 1819, 344, 919, 88, 90, kField},
    {Text, "rem8_t", "购买日期", 2862, 356, 375, 64, 0, kLabel},
    {Edit, "sle_rem8", "", 3246, 344, 919, 88, 70, kField},
    {Text, "config_t", "产品配置", 41, 480, 357, 64, 0, kLabel},
    {Edit, "sle_config", "", 411, 468, 919, 88, 180, kField},
    {Text, "rem5_t", "产品颜色", 1435, 480, 375, 64, 0, kLabel},
    {Edit, "sle_rem5", "", 1819, 468, 919, 88, 190, kField},
    {Text, "senddate_t", "送修日期", 2862, 480, 375, 64, 0, kLabel},
    {Date, "dp_date", "", 3246, 468, 919, 100, 200},
    {Text, "rem12_t", "备用机", 41, 608, 357, 64, 0, kLink},
    {Edit, "sle_rem12", "", 411, 596, 919, 88, 190, kField},
    {Text, "rem7_t", "随机附件", 1435, 608, 375, 64, 0, kLabel},
    {Edit, "sle_rem7", "", 1819, 596, 919, 88, 210, kField},
    {Text, "rem9_t", "保修", 2862, 608, 375, 64, 0, kLink},
    {Edit, "sle_rem9", "", 3246, 596, 919, 88, 200, kField},
    {Text, "rem6_t", "外观说明", 41, 732, 357, 64, 0, kLink},
    {Edit, "sle_rem6", "", 411, 720, 3753, 88, 220, kField},
    {Text, "rem3_t", "故障描述", 41, 852, 357, 64, 0, kLink},
    {MultiEdit, "sle_rem3", "", 411, 840, 3753, 88, 180, NoScrollBars},
    {Text, "rem2_t", "送修状态", 41, 976, 357, 64, 0, kLink},
    {Edit, "sle_rem2", "", 411, 964, 919, 88, 190, kField},
    {Text, "st_2", "预收金额", 1435, 976, 375, 64, 0, kLabel},
    {Edit, "sle_yfmoney", "", 1819, 964, 919, 88, 190, kShown},
    {Text, "st_7", "接件人员", 2862, 976, 375, 64, 0, kLabel},
    {Edit, "sle_rcdman", "", 3246, 964, 919, 88, 220, kShown},
    {Text, "rem_t", "备注说明", 41, 1108, 357, 64, 0, kLabel},
    {Edit, "sle_rem", "", 407, 1092, 3757, 96, 240, kField},
    {Text, "rem11_t", "检测结果", 41, 1308, 357, 64, 0, kLink},
    {Edit, "sle_rem11", "", 411, 1296, 919, 88, 190, kField},
    {Text, "rem10_t", "取机日期", 1435, 1308, 375, 64, 0, kLabel},
    {Edit, "sle_rem10", "", 1819, 1296, 919, 88, 220, kShown},
    {Text, "st_3", "维修人员", 2862, 1308, 375, 64, 0, kLabel},
    {DropDown, "ddlb_ywy", "", 3246, 1296, 919, 88, 210},
    {Text, "rem4_t", "维修措施", 41, 1440, 357, 64, 0, kLink},
    {Edit, "sle_rem4", "", 407, 1424, 3757, 100, 200, kField},
    {Text, "st_4", "送厂维修", 41, 1576, 357, 64, 0, kLabel},
    {DropDown, "ddplb_scwx", "", 411, 1564, 919, 88, 190},
    {Text, "st_5", "接修单位", 1435, 1576, 375, 64, 0, kLink},
    {Edit, "sle_jxdw", "", 1819, 1564, 919, 88, 200, kField},
    {Text, "rem14_t", "新序列号", 2862, 1576, 375, 64, 0, kLabel},
    {Edit, "sle_rem14", "", 3246, 1564, 919, 88, 190, kField},
    {Button, "cb_ins", "新增", 1097, 2516, 517, 132, 480},
    {Button, "cb_del", "删除", 1682, 2516, 517, 132, 480},
    {Button, "cb_1", "保存", 2267, 2516, 517, 132, 480},
    {Button, "cb_close", "关闭", 2853, 2516, 517, 132, 480},
    {Edit, "sle_cust", "", 4430, 44, 400, 88, 30, kField},
    {Edit, "sle_showno", "", 4430, 172, 600, 88, 0, DisplayOnly | NoFocus},
    {Edit, "sle_billno", "", 4430, 300, 400, 88, 0, Hidden | DisplayOnly},
    {Edit, "sle_iid", "", 4430, 428, 400, 80, 0, Hidden, 10},
    {Grid, "dw_bill_det", "dw_bill_wx_det", 0, 2560, 400, 88, 0, Hidden},
    {Grid, "dw_print", "", 0, 2560, 400, 88, 0, Hidden},
};

// Blank values for lineEntry(): kEmpty goes with the text columns and kZero with the numeric ones,
// so a column added there must be paired with the one of its own kind.
const Value kEmpty{QString()};
const Value kZero{Decimal(0)};

// Returns a trimmed copy; the field on the screen keeps its blanks. It takes one-line fields only,
// so ue_save trims the multi-line fault description by itself.
QString trimmed(const rt::SingleLineEdit* e) { return e->text().trimmed(); }

} // namespace

// Links event names to methods. open() posts "ue_open" by its text, so a name changed here must be
// changed there as well; the compiler does not notice a mismatch.
const rt::EventTable<w_bill_wx_wxgl>& w_bill_wx_wxgl::userEvents()
{
    // Built at the first call and shared by every window of this class from then on. It holds
    // member pointers and no object, so nothing in it belongs to one window.
    static const rt::EventTable<w_bill_wx_wxgl> table{
        {"ue_new", &w_bill_wx_wxgl::ue_new},       {"ue_save", &w_bill_wx_wxgl::ue_save},
        {"ue_delrow", &w_bill_wx_wxgl::ue_delrow}, {"ue_close", &w_bill_wx_wxgl::ue_close},
        {"ue_set", &w_bill_wx_wxgl::ue_set},       {"ue_open", &w_bill_wx_wxgl::ue_open}};
    return table;
}

// Describes how part lines are filled. It is used through repairSpec() while the base class is
// still being constructed, so it must not read any member of the window.
bizcore::LineEntrySpec w_bill_wx_wxgl::lineEntry()
{
    bizcore::LineEntrySpec s;
    s.missed = {{"productname", kEmpty}, {"gg", kEmpty},       {"ys", kEmpty},    {"size", kEmpty},
                {"unit", kEmpty},        {"ph", kEmpty},       {"amount", kZero}, {"inprice", kZero},
                {"price", kZero},        {"billmoney", kZero}, {"zl", kZero},     {"zzl", kZero}};
    // A pick cancelled leaves the line as it was; the typed text is looked
    // for in code, name and pinyin.
    s.searchSpec = false;
    s.exactStockRows = true;
    // A part picked or typed takes the product list's prices, or its stock
    // row's; only a scan asks for the customer's last price.
    s.fillColumns = {"productid", "productname", "producttype", "gg",  "ys",      "size",  "unit", "ph",       "amount",
                     "bzs",       "bz",          "zl",          "zzl", "inprice", "price", "zk",   "billmoney"};
    s.partnerPrices = false;
    // The same columns as fillColumns without productid and bz. A column added to one list is not
    // added to the other, so a picked and a scanned part can come to differ.
    s.scanColumns = {"productname", "producttype", "gg",  "ys",      "size",  "unit", "ph",       "amount",
                     "bzs",         "zl",          "zzl", "inprice", "price", "zk",   "billmoney"};
    s.scanStockRow = true;
    // A scanner's next code goes into the new line's code cell.
    s.scanStaysInCode = true;
    s.insertFurtherItems = true;
    // The picker is known by its window name alone, as text; the compiler does not check it.
    s.picker = QStringLiteral("w_product_find_kc");
    return s;
}

// Names the tables, options and line rules with which the shared document editor serves repair
// orders. Being an argument to the base constructor, it runs before any member of this class is
// set up. open() reads the two option numbers back through spec(), so they are written down only
// here.
bizcore::DocumentSpec w_bill_wx_wxgl::repairSpec()
{
    bizcore::DocumentSpec s;
    s.headTable = QStringLiteral("T_Bill_Wx");
    s.lineTable = QStringLiteral("T_BillWxDetail");
    s.headFlag = QStringLiteral("13");
    s.lineFlag = QStringLiteral("14");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    s.repeatCodeOption = QStringLiteral("40");
    // The last price of the customer's repair parts, of the stock row's batch.
    s.lastPriceOption = QStringLiteral("41");
    s.lastPriceTable = QStringLiteral("t_billscdetail");
    s.memberLevels = false;
    // 首条 … 末条 move the current part line, as in the repair editor.
    s.navigateLines = true;
    s.lines = lineEntry();
    return s;
}

w_bill_wx_wxgl::w_bill_wx_wxgl()
    : bizcore::DocumentEditor(repairSpec(),
                              {QStringLiteral("手机维修单"), QSize(4251, 2840), QStringLiteral("dw_bill_wx_det"),
                               QRect(69, 1696, 4091, 748), rt::windowBackColour(), bizcore::EditorForm::Modal})
{
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setFixedSizeUnits(4251, 2840);
    // Each name must match a row of kControls, and the member receives the control built from that
    // row. The set itself is a temporary; after this statement the window reaches its controls
    // through the members. Everything below that uses a control has to stay after it.
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_2", gb_2)
        .bind("gb_1", gb_1)
        .bind("custname_t", custname_t)
        .bind("sle_custname", sle_custname)
        .bind("linkman_t", linkman_t)
        .bind("sle_linkman", sle_linkman)
        .bind("tel_t", tel_t)
        .bind("sle_tel", sle_tel)
        .bind("ck_t", ck_t)
        .bind("ddlb_ck", ddlb_ck)
        .bind("address_t", address_t)
        .bind("sle_address", sle_address)
        .bind("rem1_t", rem1_t)
        .bind("sle_rem1", sle_rem1)
        .bind("orderno_t", orderno_t)
        .bind("sle_orderno", sle_orderno)
        .bind("rem8_t", rem8_t)
        .bind("sle_rem8", sle_rem8)
        .bind("config_t", config_t)
        .bind("sle_config", sle_config)
        .bind("rem5_t", rem5_t)
        .bind("sle_rem5", sle_rem5)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("rem12_t", rem12_t)
        .bind("sle_rem12", sle_rem12)
        .bind("rem7_t", rem7_t)
        .bind("sle_rem7", sle_rem7)
        .bind("rem9_t", rem9_t)
        .bind("sle_rem9", sle_rem9)
        .bind("rem6_t", rem6_t)
        .bind("sle_rem6", sle_rem6)
        .bind("rem3_t", rem3_t)
        .bind("sle_rem3", sle_rem3)
        .bind("rem2_t", rem2_t)
        .bind("sle_rem2", sle_rem2)
        .bind("st_2", st_2)
        .bind("sle_yfmoney", sle_yfmoney)
        .bind("st_7", st_7)
        .bind("sle_rcdman", sle_rcdman)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem)
        .bind("rem11_t", rem11_t)
        .bind("sle_rem11", sle_rem11)
        .bind("rem10_t", rem10_t)
        .bind("sle_rem10", sle_rem10)
        .bind("st_3", st_3)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("rem4_t", rem4_t)
        .bind("sle_rem4", sle_rem4)
        .bind("st_4", st_4)
        .bind("ddplb_scwx", ddplb_scwx)
        .bind("st_5", st_5)
        .bind("sle_jxdw", sle_jxdw)
        .bind("rem14_t", rem14_t)
        .bind("sle_rem14", sle_rem14)
        .bind("cb_ins", cb_ins)
        .bind("cb_del", cb_del)
        .bind("cb_1", cb_1)
        .bind("cb_close", cb_close)
        .bind("sle_cust", sle_cust)
        .bind("sle_showno", sle_showno)
        .bind("sle_billno", sle_billno)
        .bind("sle_iid", sle_iid)
        .bind("dw_bill_det", dw_bill_det)
        .bind("dw_print", dw_print);
    // The visible part grid, dw_det, is not among the bound controls; the handlers and the line
    // entry wired further down work on it, so this call comes before them.
    makeDetailGrid();
    // One line high: the text starts at the top so that it is seen whole.
    sle_rem3->document()->setDocumentMargin(0);
    // The fault description selects its first 100 characters on focus, so
    // the first key replaces them as it does a one-line field's text.
    sle_rem3->onGetFocus = [this] { sle_rem3->selectText(1, 100); };
    // 送厂维修 opens its list by the hand pointer alone, in the normal colour.
    st_4->setCursor(Qt::PointingHandCursor);
    // fu_loadbill looks the stored ReturnFactory text up among these three, and ue_save passes the
    // chosen text itself. Rewording one would leave orders stored with the old word without a
    // selection.
    for (const char* state : {"内部维修", "送厂维修", "送厂返回"})
        ddplb_scwx->addItem(QString::fromUtf8(state));

    // The Enter chain down the form; the last field keeps the focus.
    chain(sle_custname, [this] { return sle_address; });
    // The sender's name and telephone form a branch of their own that joins the customer's name at
    // the address. From there a single path leads to sle_rem14, which has no successor. Each
    // target is looked up when the chain is followed, not when it is wired.
    chain(sle_linkman, [this] { return sle_tel; });
    chain(sle_tel, [this] { return sle_address; });
    chain(sle_address, [this] { return sle_rem1; });
    chain(sle_rem1, [this] { return sle_orderno; });
    chain(sle_orderno, [this] { return sle_rem8; });
    chain(sle_rem8, [this] { return sle_config; });
    chain(sle_config, [this] { return sle_rem5; });
    chain(sle_rem5, [this] { return dp_date; });
    chain(dp_date, [this] { return sle_rem12; });
    chain(sle_rem12, [this] { return sle_rem7; });
    chain(sle_rem7, [this] { return sle_rem9; });
    chain(sle_rem9, [this] { return sle_rem6; });
    chain(sle_rem6, [this] { return sle_rem3; });
    chain(sle_rem3, [this] { return sle_rem2; });
    chain(sle_rem2, [this] { return sle_yfmoney; });
    chain(sle_yfmoney, [this] { return sle_rcdman; });
    chain(sle_rcdman, [this] { return sle_rem; });
    chain(sle_rem, [this] { return sle_rem11; });
    chain(sle_rem11, [this] { return sle_rem10; });
    chain(sle_rem10, [this] { return ddlb_ywy; });
    chain(ddlb_ywy, [this] { return sle_rem4; });
    chain(sle_rem4, [this] { return ddplb_scwx; });
    chain(ddplb_scwx, [this] { return sle_jxdw; });
    chain(sle_jxdw, [this] { return sle_rem14; });

    rem11_t->onClicked = [this] { pick(QStringLiteral("检测结果"), sle_rem11); };
    st_5->onClicked = [this] { pick(QStringLiteral("接修单位"), sle_jxdw); };
    st_4->onClicked = [this] { pick(QStringLiteral("维修措施"), sle_rem4); };
    rem2_t->onClicked = [this] { pick(QStringLiteral("送修状态"), sle_rem2); };
    rem3_t->onClicked = [this] { pick(QStringLiteral("故障描述"), sle_rem3); };
    // The list asked for is 外观 although the caption reads 外观说明, so the name cannot be taken from
    // the caption's text.
    rem6_t->onClicked = [this] { pick(QStringLiteral("外观"), sle_rem6); };
    rem9_t->onClicked = [this] { pick(QStringLiteral("保修"), sle_rem9); };
    rem12_t->onClicked = [this] { pick(QStringLiteral("备用机"), sle_rem12); };
    rem4_t->onClicked = [this] { pick(QStringLiteral("维修措施"), sle_rem4); };

    // 新增 takes the cell being typed, then appends a numbered line.
    cb_ins->onClicked = [this] {
        dw_det->acceptText();
        const int n = dw_det->insertRow(0);
        // The line's number is its position at the time it is added: with three lines present, the
        // new one is row 4 and gets sortid 4.
        dw_det->setItem(n, QStringLiteral("sortid"), Value(qint64(n)));
        dw_det->setRow(n);
    };
    cb_del->onClicked = [this] {
        // getRow() is 0 when there is no current line, as in an empty grid, and then nothing is
        // deleted. The row leaves the grid only; the stored order changes when ue_save succeeds.
        if (dw_det->getRow() > 0)
            dw_det->deleteRow(dw_det->getRow());
    };
    cb_1->onClicked = [this] { ue_save(); };
    cb_close->onClicked = [this] { ue_close(); };
    // Marks the shown number as typed, which makes ue_save derive the order's number from it anew.
    // open() clears the mark.
    sle_showno->onModified = [this] { ii_iseditno = 1; };

    wireLineEntry();
    // The find picture of a line searches every product for it, whatever
    // code the line holds.
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) {
        lineFindClicked(row, dwo, ii_isfind);
        return 0;
    });
}

// The order of steps matters. The queued reads go out first; product rows, shops, salesmen and the
// cost right are in place before the order is loaded, because loading selects from those lists and
// blanks the costs by that right. markUnchanged() comes last, so that filling the fields does not
// count as an edit.
void w_bill_wx_wxgl::open()
{
    setTitle(f_lang(title()));
    // The opening's reads that wait for none of the others, in one round
    // trip: the columns the fields are fitted to, the options, the cost
    // right and the order's stamp, head and lines.
    const Value parm = rt::message().stringParm;
    // A missing parameter becomes an empty id; the three order reads below are then not queued.
    const QString iid = parm.isNull() ? QString() : parm.toString();
    rt::ReadAhead ahead(rt::sqlca());
    // The column reads are those of the same table that limitToColumns() names below; the two have
    // to agree on it.
    for (const auto& [table, read] : rt::sqlca().columnReads({QStringLiteral("T_Bill_Wx")}))
        ahead.add(read.sql, read.params);
    QList<Value> optionParams;
    ahead.add(optionsQuery({spec().typedNumberOption, spec().scanOption}, optionParams), optionParams);
    // The right asked for here is the one f_getright() tests further down, so both must carry the
    // same code.
    rightAhead(ahead, QStringLiteral("100103"));
    if (!iid.isEmpty())
        for (const rt::Transaction::Query& q :
             {stampRead(iid), ShopDataService::repairOrderRead(iid), ShopDataService::repairOrderLinesRead(iid)})
            ahead.add(q.sql, q.params);
    // Everything to be fetched together has to be added before this point. The calls that follow
    // ask for the same data: limitToColumns() for the columns, readOptions() for the options,
    // f_getright() for the right and fu_loadbill() for the stamp, head and lines.
    ahead.send();
    // Ties each field to the column it is stored in, so that its length limit follows the database
    // and not a number kept here. A new field that is saved needs its pair in this list.
    limitToColumns(QStringLiteral("T_Bill_Wx"),
                   {{sle_custname, "CustName"}, {sle_address, "Address"}, {sle_linkman, "LinkMan"},
                    {sle_tel, "Tel"},           {sle_orderno, "OrderNO"}, {sle_rem, "Rem"},
                    {sle_rem1, "Rem1"},         {sle_rem2, "Rem2"},       {sle_rem3, "Rem3"},
                    {sle_rem4, "Rem4"},         {sle_rem5, "Rem5"},       {sle_rem6, "Rem6"},
                    {sle_rem7, "Rem7"},         {sle_rem8, "Rem8"},       {sle_rem9, "Rem9"},
                    {sle_rem10, "Rem10"},       {sle_rem11, "Rem11"},     {sle_rem12, "Rem12"},
                    {sle_rem14, "Rem14"},       {sle_config, "Config"},   {sle_rcdman, "RcdMan"}});
    ii_iseditno = 0;
    const QHash<QString, QString> options = readOptions({spec().typedNumberOption, spec().scanOption});
    // Only the exact answer "是" opens the shown number for typing; an option that is not set gives
    // an empty text and leaves it locked.
    sle_showno->setDisplayOnly(options.value(spec().typedNumberOption) != QStringLiteral("是"));
    is_isscan = options.value(spec().scanOption);

    // The shop's products as the session holds them.
    dw_product->setDataObject(QStringLiteral("dw_product_find"));
    // Copies the rows into the window's own list. The cost blanking below therefore changes this
    // copy and leaves the session's shared list with its costs. A missing or empty shared list
    // leaves the window's list without rows.
    if (gds_product && gds_product->rowCount() > 0)
        gds_product->rowsCopy(1, gds_product->rowCount(), rt::Buffer::Primary, dw_product->dataStore(), 1,
                              rt::Buffer::Primary);
    dw_kc->setDataObject(QStringLiteral("dw_store"));
    // The line entry's stock reads are the shop's rows only.
    brix::shopScope().confine(dw_kc->dataStore());

    for (const QString& store : ShopSession::stores())
        ddlb_ck->addItem(store);
    // Starts with the first shop, or with blank when the session has none. The list is disabled
    // for the user, so the later change to the order's shop comes from fu_loadbill.
    ddlb_ck->setText(ddlb_ck->totalItems() > 0 ? ddlb_ck->text(1) : QString());
    // A null shop means no filter: all salesmen are offered and the current user's own is
    // preselected. fu_loadbill fills the list again once the order's shop is known.
    fillSalesmen(QString(), gs_ywy);
    // Without the cost right the cost column is not shown (nor loaded).
    m_costHidden = f_getright(QStringLiteral("100103")) != 1;
    // Both markers take the same number: a hidden cost gives "inprice.visible=0
    // inprice_t.visible=0", so the column and its heading go together.
    dw_det->modify(QStringLiteral("inprice.visible=%1 inprice_t.visible=%1").arg(m_costHidden ? 0 : 1));
    if (m_costHidden)
        for (int r = 1; r <= dw_product->rowCount(); ++r)
            dw_product->setItem(r, QStringLiteral("inprice"), Value());

    fu_loadbill(iid);
    // Posted rather than called, so the stock is read after open() has returned and the window
    // need not wait for it.
    rt::postEvent(this, QStringLiteral("ue_open"));
    markUnchanged();
}

// Keeps the global pointer on the window in front; it is set at each activation, so coming back
// from another window restores it.
void w_bill_wx_wxgl::activate() { gv_window = this; }

// Replaces the stock rows used by the line entry. The old rows are dropped before the result is
// examined, so a failed read leaves no stock rather than an outdated one.
void w_bill_wx_wxgl::ue_open()
{
    const Rows stock = ShopDataService().shopStock();
    dw_kc->reset();
    if (stock.ok)
        copyRows(stock, dw_kc->dataStore());
}

// Rebuilds the salesman list for a shop and selects the chosen name. Salesmen without a shop are
// offered everywhere: for shop "A", those marked "A" or blank stay and one marked "B" is left out.
// Only a null shop switches the filter off; an empty, non-null one still leaves out everybody who
// belongs to a shop.
void w_bill_wx_wxgl::fillSalesmen(const QString& store, const QString& chosen)
{
    ddlb_ywy->reset();
    // The blank first entry lets an order have no salesman, and it is there even when the session
    // holds no salesman list.
    ddlb_ywy->addItem(QString());
    if (!gds_ywy)
        return;
    for (int r = 1; r <= gds_ywy->rowCount(); ++r) {
        const QString ck = gds_ywy->getItemString(r, QStringLiteral("Ck")).trimmed();
        const QString name = gds_ywy->getItemString(r, QStringLiteral("Name"));
        if (!store.isNull() && !ck.isEmpty() && ck != store)
            continue;
        const int at = ddlb_ywy->addItem(name);
        // The name is trimmed for the comparison only; the list keeps it as stored. That is why
        // callers pass the chosen name already trimmed.
        if (!chosen.isEmpty() && name.trimmed() == chosen)
            ddlb_ywy->selectItem(at);
    }
}

// Fills the window from the stored order. When no head is found it returns before touching a
// field, so what open() prepared stays; the result is 0 either way and tells the caller nothing.
int w_bill_wx_wxgl::fu_loadbill(const QString& ls_iid)
{
    const ShopDataService service;
    // Read before the head on purpose to keep: if someone changes the order in between, an older
    // stamp is paired with newer data, which a comparison can notice. The other way round, old
    // data would carry a fresh stamp.
    const std::optional<qint64> stamp = readStamp(ls_iid);
    const Rows head = service.repairOrder(ls_iid);
    if (!head.found())
        return 0;
    keepStamp(stamp);
    sle_iid->setText(ls_iid);
    // Reads a head column as text and turns a database null into an empty field.
    auto s = [&](const char* c) {
        const Value v = head.first(QString::fromLatin1(c));
        return v.isNull() ? QString() : v.toString();
    };
    sle_billno->setText(s("BillNO"));
    sle_showno->setText(s("ShowNO"));
    // Remembered for ue_save, which compares it with the field to find out whether the number was
    // changed.
    m_loadedShowNo = sle_showno->text();
    const Value date = head.first(QStringLiteral("NDate"));
    // A null date leaves the picker at the value it already has.
    if (!date.isNull())
        dp_date->setValue(date);
    sle_cust->setText(s("CustID"));
    sle_custname->setText(s("CustName"));
    sle_address->setText(s("Address"));
    const QString ck = s("Ck");
    for (int i = 1; i <= ddlb_ck->totalItems(); ++i)
        if (ddlb_ck->text(i) == ck)
            ddlb_ck->selectItem(i);
    sle_linkman->setText(s("LinkMan"));
    sle_tel->setText(s("Tel"));
    sle_rem->setText(s("Rem"));
    sle_orderno->setText(s("OrderNO"));
    // Position i stands for column Rem(i+1): i = 3 reads Rem4 into sle_rem4. The two gaps are
    // Rem3, whose field is multi-line and of another type, and Rem13, which has no field. ue_save
    // uses the same layout, so both arrays must be changed together.
    rt::SingleLineEdit* const rems[] = {sle_rem1, sle_rem2, nullptr,   sle_rem4,  sle_rem5,  sle_rem6, sle_rem7,
                                        sle_rem8, sle_rem9, sle_rem10, sle_rem11, sle_rem12, nullptr,  sle_rem14};
    for (int i = 0; i < 14; ++i)
        if (rems[i])
            rems[i]->setText(s(QStringLiteral("Rem%1").arg(i + 1).toLatin1().constData()));
    sle_rem3->setText(s("Rem3"));
    sle_config->setText(s("Config"));
    sle_yfmoney->setText(s("YfMoney"));
    const int state = ddplb_scwx->findItem(s("ReturnFactory"));
    // Without a stored text, or with one that is not in the list, nothing is selected.
    if (!s("ReturnFactory").isEmpty() && state > 0)
        ddplb_scwx->selectItem(state);
    sle_jxdw->setText(s("ReceFactory"));
    sle_rcdman->setText(s("RcdMan"));
    // Replaces the list made in open(): now only the salesmen of the order's shop and those
    // without one, with the order's own salesman selected instead of the current user.
    fillSalesmen(ck, s("SalesmanName").trimmed());

    const Rows lines = service.repairOrderLinesOf(ls_iid);
    dw_det->reset();
    dw_bill_det->reset();
    // Emptied first, so that a failed read of the lines leaves no copy of the order behind for the
    // save.
    m_loaded.reset();
    if (lines.ok) {
        copyRows(lines, dw_det->dataStore());
        copyRows(lines, dw_bill_det->dataStore());
        // Built from the rows as read and not from the grid, so it keeps the costs that are
        // blanked in the grids below.
        m_loaded = loadedOrder(head, lines);
    }
    // A user without the cost right gets no cost in the grid; the save
    // takes it from the stored lines, stock or product.
    if (m_costHidden)
        for (rt::DataWindow* grid : {dw_det, dw_bill_det})
            for (int r = 1; r <= grid->rowCount(); ++r)
                for (const char* c : {"inprice", "inmoney", "lr"})
                    grid->setItem(r, QString::fromLatin1(c), Value());
    // Filling and blanking mark the rows as changed; clearing the marks afterwards makes the
    // loaded lines count as untouched. It has to follow both steps.
    dw_det->resetUpdate();
    fu_js();
    ii_isnew = 0;
    return 0;
}

// Tells the shared line entry which shop the parts belong to; it follows the order's shop once
// that is loaded.
QString w_bill_wx_wxgl::lineStore() const { return ddlb_ck->text(); }

// The customer's code, from the field beyond the right edge, and not the name on show.
QString w_bill_wx_wxgl::linePartner() const { return sle_cust->text(); }

// Computes the current line, then the totals. When the line cannot be computed the totals are left
// alone and 0 is returned. The helper is told whether costs are hidden, since the cost cells are
// then null.
int w_bill_wx_wxgl::lineCalc()
{
    if (!computeRepairLine(*dw_det, m_costHidden))
        return 0;
    dw_det->acceptText();
    return fu_js();
}

// Runs for a line that has just been given its part. The quantity becomes 1 whatever the cell
// held, while zk is set to 0 only when it is null, so a value already there stays.
void w_bill_wx_wxgl::lineFilled(int row, const QString&, const QString&, const QString&,
                                const std::function<Value(const char*)>&)
{
    dw_det->setItem(row, QStringLiteral("amount"), Value(rt::Decimal(1)));
    if (dw_det->getItem(row, QStringLiteral("zk")).isNull())
        dw_det->setItem(row, QStringLiteral("zk"), Value(rt::Decimal(0)));
}

void w_bill_wx_wxgl::pick(const QString& dictName, QWidget* field) { pickRepairText(dictName, field, this); }

void w_bill_wx_wxgl::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Takes the cell being typed, tidies and checks the lines, gathers the fields into one record and
// leaves the storing to saveProcessedOrder(). Each refusal returns with the window open and the
// entries still in it; only success closes it.
void w_bill_wx_wxgl::ue_save()
{
    dw_det->acceptText();
    // The lines the save drops go before their codes are checked, and the
    // totals follow them.
    tidyRepairLines(dw_det->dataStore());
    fu_js();
    // The check reports through say(), so the user has been told when it answers true. Nothing has
    // been stored by then, though the lines dropped above are already gone from the grid.
    if (refusedLineCode([this](const QString& t) { say(t); }))
        return;
    ProcessedOrder o;
    o.iid = sle_iid->text();
    // The stamp and the copy kept at loading travel with the edited values, so the save has the
    // order as it was read beside the order as it is now.
    o.stamp = loadedStamp();
    o.loaded = m_loaded;
    o.billNo = sle_billno->text();
    o.showNo = sle_showno->text();
    // A typed shown number gives the order's number: the prefix only whole.
    if (o.showNo != m_loadedShowNo)
        ii_iseditno = 1;
    // An untouched number keeps the stored one from the hidden field. If the shown number was
    // loaded as 12 and now reads 15, the mark is set and the number is derived from 15.
    if (ii_iseditno == 1)
        o.billNo = editorNumberFromShown(o.showNo);
    o.date = dp_date->value().toDate();
    o.now = rt::now();
    o.custId = trimmed(sle_cust);
    o.custName = trimmed(sle_custname);
    o.address = sle_address->text();
    o.linkMan = trimmed(sle_linkman);
    o.tel = trimmed(sle_tel);
    o.salesman = ddlb_ywy->text();
    o.orderNo = trimmed(sle_orderno);
    o.rem = trimmed(sle_rem);
    rt::SingleLineEdit* const rems[] = {sle_rem1, sle_rem2, nullptr,   sle_rem4,  sle_rem5,  sle_rem6, sle_rem7,
                                        sle_rem8, sle_rem9, sle_rem10, sle_rem11, sle_rem12, nullptr,  sle_rem14};
    // The slots of Rem3 and Rem13 are passed over here. The first is filled from the multi-line
    // field right after the loop; the second stays as the record was created.
    for (int i = 0; i < 14; ++i)
        if (rems[i])
            o.rems[static_cast<size_t>(i)] = trimmed(rems[i]);
    o.rems[2] = sle_rem3->text().trimmed();
    o.config = trimmed(sle_config);
    o.returnFactory = ddplb_scwx->text().trimmed();
    o.receFactory = trimmed(sle_jxdw);
    // Tells the save that null costs in the lines mean "not shown to this user" and not "no cost".
    o.costHidden = m_costHidden;
    // A pointer to the grid's live rows, not a copy: the record is only good while the window
    // exists, and a change made to the lines through it shows in the grid.
    o.lines = &dw_det->dataStore();

    const bizcore::StoreOutcome out = saveProcessedOrder(o);
    if (!out.ok) {
        // The outcome says itself whether its message is to be translated; otherwise the text is
        // shown as it came.
        say(out.translate ? f_lang(out.message) : out.message);
        if (!out.focus.isEmpty())
            sle_cust->setFocus();
        return;
    }
    // Reached only after a successful save, and called while the window is still open.
    documentSaved();
    ue_close();
}

// The button, the named event and a successful save all end here. Nothing is asked or stored at
// this point.
void w_bill_wx_wxgl::ue_close() { rt::close(this); }

void w_bill_wx_wxgl::ue_set() { repairColumnSettings(this); }

int w_bill_wx_wxgl::fu_setdw() { return layRepairLines(*dw_col, *dw_det); }

int w_bill_wx_wxgl::fu_print(const QString& ls_billno)
{
    // Works on the rows of the hidden grid dw_print, the same ones that fu_setbig() changes, so
    // the two calls affect each other's result.
    return printProductionOrder(ls_billno, dw_print->dataStore());
}

int w_bill_wx_wxgl::fu_setbig() { return bizcore::setBig(dw_print->dataStore()); }

// Returns the text converted to traditional characters; the text passed in stays as it is.
QString w_bill_wx_wxgl::fu_gbtobig(const QString& ls_src) const { return rt::toTraditional(ls_src); }

} // namespace pos
