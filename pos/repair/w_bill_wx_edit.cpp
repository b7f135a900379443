// The repair order editor's window: its controls as designed, the open,
// a new order, the shop's stock list, the buttons, the lines' events and
// the totals.

#include "pos/repair/repair_lines.h"
#include "pos/repair/w_bill_wx_edit.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/repair/repair_print.h"
#include "pos/repair/repair_texts.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

#include <QTimer>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

// Flag sets shared by the rows below: kLink is a caption with the link look, used for the texts
// rem2_t to rem4_t, rem6_t, rem9_t and rem11_t, while kEntry selects a box's content on focus so
// that typing replaces it.
constexpr unsigned kCaption = AlignRight;
constexpr unsigned kLink = AlignRight | LinkLook;
constexpr unsigned kEntry = SelectOnFocus;
// 16711680 is 255 * 65536: the full blue part sits in the third byte, where a 0xRRGGBB reading
// would put red.
constexpr qint64 kBlue = 16711680;

// The head from the serial lookup down to the repair note; the lines grid
// comes between it and the rest.
const rt::ControlRow kHead[] = {
    {Text, "st_1", "串号查找：", 69, 56, 398, 84, 0, 0, 0, nullptr, 700, kBlue},
    {Edit, "sle_ph", "", 439, 40, 992, 104, 30, kEntry, 0, nullptr, 700},
    {PictureButton, "pb_find", "Preview!", 1449, 44, 110, 96, 50},
    {Line, "ln_1", "", 18, 192, 4919, 8},
    {Text, "custid_t", "客户编码：", 5, 256, 407, 84, 0, kCaption},
    {Edit, "sle_cust", "", 411, 256, 471, 84, 30, kEntry},
    {PictureButton, "pb_search", "Preview!", 887, 252, 110, 96, 40},
    {Text, "custname_t", "客户名称：", 1042, 256, 384, 84, 0, kCaption},
    {Edit, "sle_custname", "", 1422, 256, 1591, 84, 50, kEntry},
    {Text, "billno_t", "维修单号：", 3049, 256, 389, 84, 0, kCaption},
    {Edit, "sle_showno", "", 3429, 256, 690, 84, 0, kEntry | DisplayOnly | ClickFocus},
    {Text, "address_t", "客户地址：", 5, 380, 407, 84, 0, kCaption},
    {Edit, "sle_address", "", 411, 372, 1605, 84, 60, kEntry},
    {Text, "linkman_t", "送修人：", 2043, 388, 384, 84, 0, kCaption},
    {Edit, "sle_linkman", "", 2423, 372, 590, 84, 70, kEntry},
    {Text, "tel_t", "联系电话：", 3049, 384, 389, 84, 0, kCaption},
    {Edit, "sle_tel", "", 3429, 372, 690, 84, 80, kEntry},
    {Text, "senddate_t", "维修日期：", 5, 508, 407, 84, 0, kCaption},
    {Date, "dp_date", "", 411, 496, 581, 100, 90},
    {Text, "ck_t", "分店：", 1047, 508, 384, 84, 0, kCaption},
    {DropDown, "ddlb_ck", "", 1431, 496, 590, 84, 100},
    {Text, "salesmanname_t", "维修人员：", 2043, 500, 384, 84, 0, kCaption},
    {DropDown, "ddlb_ywy", "", 2423, 496, 590, 84, 0, ClickFocus},
    {Text, "paytype_t", "付款方式：", 3049, 504, 389, 84, 0, kCaption},
    {DropDown, "ddlb_paytype", "", 3429, 496, 690, 84, 110, Sorted},
    {Text, "orderno_t", "串号编号：", 5, 636, 407, 84, 0, kCaption},
    {Edit, "sle_orderno", "", 411, 628, 581, 84, 130, kEntry},
    {DropDown, "ddlb_orderno", "", 398, 1532, 581, 84, 120, Hidden},
    // The custom fields; each list stands in for its edit box and stays hidden.
    {Text, "rem1_t", "品牌型号：", 1038, 632, 384, 84, 0, kCaption},
    {Edit, "sle_rem1", "", 1431, 628, 590, 84, 150, kEntry},
    {Text, "rem5_t", "颜色：", 2043, 636, 384, 84, 0, kCaption},
    {Edit, "sle_rem5", "", 2423, 628, 590, 84, 230, kEntry},
    {Text, "rem6_t", "外观：", 3049, 636, 389, 84, 0, kLink},
    {Edit, "sle_rem6", "", 3429, 628, 690, 84, 260, kEntry},
    {Text, "rem7_t", "随机附件：", 5, 752, 407, 84, 0, kCaption},
    {Edit, "sle_rem7", "", 411, 740, 581, 84, 310, kEntry},
    {Text, "rem8_t", "购买日期：", 1038, 752, 384, 84, 0, kCaption},
    {Edit, "sle_rem8", "", 1431, 740, 590, 84, 180, kEntry},
    {Text, "rem9_t", "是否保修：", 2043, 752, 384, 84, 0, kLink},
    {Edit, "sle_rem9", "", 2423, 740, 590, 84, 220, kEntry},
    {Text, "rem10_t", "取机日期：", 3049, 752, 389, 84, 0, kCaption},
    {Edit, "sle_rem10", "", 3429, 740, 690, 84, 250, kEntry},
    {Text, "rem11_t", "检测结果：", 5, 872, 407, 84, 0, kLink},
    {Edit, "sle_rem11", "", 411, 860, 581, 84, 300, kEntry},
    {Text, "rem12_t", "备用机：", 1038, 872, 384, 84, 0, kCaption},
    {Edit, "sle_rem12", "", 1431, 860, 590, 84, 350, kEntry},
    {Text, "rem13_t", "原SN码：", 2043, 872, 384, 84, 0, kCaption},
    {Edit, "sle_rem13", "", 2423, 860, 590, 84, 390, kEntry},
    {Text, "rem14_t", "新SN码：", 3049, 872, 389, 84, 0, kCaption},
    {Edit, "sle_rem14", "", 3429, 860, 690, 84, 430, kEntry},
    {Text, "rem2_t", "送修状态：", 5, 980, 407, 88, 0, kLink},
    {Edit, "sle_rem2", "", 411, 980, 1609, 88, 160, kEntry},
    {Text, "rem3_t", "故障描述：", 2043, 980, 384, 88, 0, kLink},
    {Edit, "sle_rem3", "", 2423, 980, 1701, 88, 210, kEntry},
    {Text, "rem4_t", "维修措施：", 5, 1104, 407, 88, 0, kLink},
    {Edit, "sle_rem4", "", 411, 1104, 3712, 88, 200, kEntry},
    {Text, "rem15_t", "自定义16：", 4261, 1088, 517, 84, 0, Hidden},
    {Edit, "sle_rem15", "", 4261, 976, 517, 84, 460, kEntry | Hidden},
    {DropDown, "ddlb_rem1", "", 1417, 1532, 590, 84, 320, Hidden},
    {DropDown, "ddlb_rem2", "", 2409, 1532, 590, 84, 140, Hidden},
    {DropDown, "ddlb_rem3", "", 3415, 1532, 690, 84, 270, Hidden},
    {DropDown, "ddlb_rem4", "", 398, 1524, 581, 84, 290, Hidden},
    {DropDown, "ddlb_rem5", "", 1417, 1524, 590, 84, 340, Hidden},
    {DropDown, "ddlb_rem6", "", 2409, 1524, 590, 84, 380, Hidden},
    {DropDown, "ddlb_rem7", "", 3415, 1524, 690, 84, 420, Hidden},
    {DropDown, "ddlb_rem8", "", 398, 1652, 581, 84, 280, Hidden},
    {DropDown, "ddlb_rem9", "", 1417, 1652, 590, 84, 330, Hidden},
    {DropDown, "ddlb_rem10", "", 2409, 1652, 590, 84, 370, Hidden},
    {DropDown, "ddlb_rem11", "", 3415, 1652, 690, 84, 410, Hidden},
    {DropDown, "ddlb_rem12", "", 411, 1604, 581, 84, 450, Hidden},
    {DropDown, "ddlb_rem13", "", 1431, 1604, 590, 84, 490, Hidden},
    {DropDown, "ddlb_rem14", "", 2423, 1604, 590, 84, 510, Hidden},
    {DropDown, "ddlb_rem15", "", 3429, 1604, 690, 84, 530, Hidden},
    {Text, "rem_t", "维修备注：", 5, 1232, 407, 88, 0, kCaption},
    {Edit, "sle_rem", "", 411, 1224, 3712, 88, 240, kEntry},
};

// Below the lines: the settlement block and the customer's account line
// (both hidden for good), the buttons, and what the window only works through.
const rt::ControlRow kFoot[] = {
    {Text, "st_ysje", "应收金额:", 5, 2180, 407, 64, 0, kCaption | Hidden},
    {Masked, "em_billmoney", "########0.00", 411, 2184, 581, 84, 400, Hidden | DisplayOnly},
    {Text, "st_yhje", "打折：", 1047, 2180, 274, 64, 0, kCaption | Hidden},
    {Masked, "em_zk", "0.00", 1312, 2184, 187, 84, 440, Hidden},
    {Text, "st_zk", "优惠金额:", 1522, 2176, 366, 64, 0, kCaption | Hidden},
    {Masked, "em_yhje", "########0.00", 1934, 2180, 375, 84, 480, Hidden},
    {Text, "st_yf", "运费：", 2331, 2188, 256, 64, 0, kCaption | Hidden},
    {Masked, "em_yf", "########0.00", 2578, 2180, 338, 84, 500, Hidden},
    {Text, "st_ssje", "实收金额：", 2958, 2180, 384, 64, 0, kCaption | Hidden},
    {Masked, "em_ssje", "########0.00", 3342, 2184, 453, 84, 520, Hidden},
    {Text, "st_bcqk", "本次欠款：", 3826, 2180, 384, 64, 0, kCaption | Hidden},
    {Masked, "em_qkje", "########0.00", 4197, 2184, 448, 84, 540, Hidden | DisplayOnly},
    {Text, "st_qqhk", "前欠货款:", 5, 2280, 407, 76, 0, kCaption | Hidden},
    {Masked, "em_qqhk", "########0.00", 411, 2276, 581, 84, 470, Hidden},
    {Text, "st_lqhk", "累欠货款:", 1486, 2280, 402, 76, 0, kCaption | Hidden},
    {Masked, "em_lqhk", "########0.00", 1934, 2276, 617, 84, 0, Hidden | DisplayOnly},
    {Text, "st_msg", "", 82, 2368, 4119, 76, 0, Hidden, 10, nullptr, 400, kBlue},
    {Button, "cb_ins", "新增", 1097, 2376, 517, 132, 480},
    {Button, "cb_del", "删除", 1682, 2376, 517, 132, 480},
    {Button, "cb_close", "关闭", 2853, 2376, 517, 132, 480},
    {Button, "cb_1", "保存", 2267, 2376, 517, 132, 480},
    {Edit, "sle_billno", "", 4261, 784, 517, 84, 0, Hidden | DisplayOnly},
    {Edit, "sle_iid", "", 4256, 276, 242, 80, 0, Hidden | DisplayOnly, 10},
    {Grid, "dw_bill_det", "dw_bill_wx_det", 0, 2500, 400, 88, 0, Hidden},
    {Grid, "dw_dd_d", "dw_bill_dd_det", 0, 2500, 400, 88, 0, Hidden},
    {Grid, "dw_print", "", 0, 2500, 400, 88, 0, Hidden},
};

} // namespace

// Maps event names to member functions. The table holds no window's state, so one static copy,
// built on the first call, serves every instance. An event posted by name reaches its method only
// through an entry here or in the base's table.
const rt::EventTable<w_bill_wx_edit>& w_bill_wx_edit::userEvents()
{
    // The base's table gives the line moves and ue_addrow.
    static const rt::EventTable<w_bill_wx_edit> table{
        {"ue_new", &w_bill_wx_edit::ue_new},       {"ue_open", &w_bill_wx_edit::ue_open},
        {"ue_save", &w_bill_wx_edit::ue_save},     {"ue_delrow", &w_bill_wx_edit::ue_delrow},
        {"ue_set", &w_bill_wx_edit::ue_set},       {"ue_close", &w_bill_wx_edit::ue_close},
        {"ue_dd", &w_bill_wx_edit::ue_dd},
    };
    return table;
}

// Builds the settings that turn the general document editor into the repair editor. The
// constructor passes the result to its base before any member or control of the window exists, so
// nothing here may depend on them. Later code reads the settings back through spec(): open() for
// the head flag and options, fu_getno() for the number rule.
bizcore::DocumentSpec w_bill_wx_edit::repairSpec()
{
    bizcore::DocumentSpec s;
    s.kind = bizcore::DocKind::Delivery;
    s.headTable = QStringLiteral("T_Bill_Wx");
    s.lineTable = QStringLiteral("T_BillWxDetail");
    // open() hands this flag to dw_col as its only argument, so it decides which head settings
    // supply the defaults that startNew() fills in.
    s.headFlag = QStringLiteral("13");
    s.lineFlag = QStringLiteral("14");
    // The same rule serves the proposal read ahead in open() and the proposal made in fu_getno();
    // the two have to stay alike for the early read to be of use.
    s.numbers = editorNumberRule();
    s.moneyRight = QStringLiteral("100104");
    s.typedNumberOption = QStringLiteral("21");
    s.scanOption = QStringLiteral("29");
    s.lastPriceOption = QStringLiteral("41");
    s.levelPriceOption = QStringLiteral("46");
    s.repeatCodeOption = QStringLiteral("40");
    // The lines compute by quantity and price (lineCalc), not by settings.
    s.fixedLineFormula = true;
    s.navigateLines = true;
    s.firstPayType = true;
    // The parts come from the store's stock rows, each pick a variant of its
    // own colour and size, later picks inserted below; the repair lines have
    // no origin or expiry columns.
    bizcore::LineEntrySpec l = bizcore::LineEntrySpec::delivery();
    // Works on lists of column and value pairs, matching the column name alone. The plain name
    // lists below need removeAll instead.
    auto drop = [](bizcore::LineEntrySpec::Cells& cells) {
        cells.removeIf([](const auto& c) { return c.first == u"cd" || c.first == u"dqsj"; });
    };
    drop(l.missed);
    l.fillColumns.removeAll(QStringLiteral("cd"));
    l.fillColumns.removeAll(QStringLiteral("dqsj"));
    l.picker = QStringLiteral("w_product_find_kc");
    l.insertFurtherItems = true;
    l.exactStockRows = true;
    // A scanned part with option 41 takes its stock row's batch and prices
    // and the customer's last price of that batch from the sale lines.
    l.scanStockRow = true;
    // The typed text is looked for in code, name and pinyin; a line appended
    // from the last remark is numbered by its place.
    l.searchSpec = false;
    l.appendedLineNumbered = true;
    // Position matters: each new column goes directly behind its neighbour. The index of "unit" is
    // looked up after "size" is in, so it already counts the shift: with "ys" at 3 and "unit" at
    // 4, "size" takes 4, "unit" moves to 5 and "ph" takes 6. A neighbour not in the list gives -1
    // + 1 = 0, which puts the column in front.
    l.scanColumns.insert(l.scanColumns.indexOf(QStringLiteral("ys")) + 1, QStringLiteral("size"));
    l.scanColumns.insert(l.scanColumns.indexOf(QStringLiteral("unit")) + 1, QStringLiteral("ph"));
    s.lastPriceTable = QStringLiteral("t_billscdetail");
    // The line settings are copied here, so a change made to l below this point would not reach
    // the result.
    s.lines = l;
    return s;
}

// Creates the controls in the order head, lines grid, foot, binds them to members by name, and
// attaches the handlers last, when the controls they use exist. Nothing is read from the database
// here; open() does that and replaces the provisional list entries.
w_bill_wx_edit::w_bill_wx_edit()
    : bizcore::DocumentEditor(repairSpec(),
                              {QStringLiteral("手机维修单"), QSize(4974, 2620), QStringLiteral("dw_bill_wx_det"),
                               QRect(18, 1328, 4919, 1024), QColor(236, 243, 252), bizcore::EditorForm::Modal})
{
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    // The design's 2620 counts the title bar and window frame: the client
    // ends as far below the buttons (2376 + 132) as the lookup row lies
    // below its top (40), and the size is fixed.
    setFixedSizeUnits(4974, 2376 + 132 + 40);
    // Each name bound must be the one in the kHead row, for the string is the only link between a
    // row of the table and its member. Renaming a control means changing both places.
    const rt::ControlSet head(this, client(), kHead, {"宋体", 12});
    head.bind("st_1", st_1)
        .bind("sle_ph", sle_ph)
        .bind("pb_find", pb_find)
        .bind("custid_t", custid_t)
        .bind("sle_cust", sle_cust)
        .bind("pb_search", pb_search)
        .bind("custname_t", custname_t)
        .bind("sle_custname", sle_custname)
        .bind("billno_t", billno_t)
        .bind("sle_showno", sle_showno)
        .bind("address_t", address_t)
        .bind("sle_address", sle_address)
        .bind("linkman_t", linkman_t)
        .bind("sle_linkman", sle_linkman)
        .bind("tel_t", tel_t)
        .bind("sle_tel", sle_tel)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("ck_t", ck_t)
        .bind("ddlb_ck", ddlb_ck)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("paytype_t", paytype_t)
        .bind("ddlb_paytype", ddlb_paytype)
        .bind("orderno_t", orderno_t)
        .bind("sle_orderno", sle_orderno)
        .bind("ddlb_orderno", ddlb_orderno)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem);
    // The controls count from 1 and the arrays from 0: "rem13_t", "sle_rem13" and "ddlb_rem13" go
    // to index 12. The joined names are temporaries that live until the end of the whole bind
    // chain, so the pointers are good for these calls only.
    for (int i = 1; i <= 15; ++i) {
        const QByteArray n = QByteArray::number(i);
        head.bind(("rem" + n + "_t").constData(), rem_captions[i - 1])
            .bind(("sle_rem" + n).constData(), sle_rems[i - 1])
            .bind(("ddlb_rem" + n).constData(), ddlb_rems[i - 1]);
    }
    // These two entries stand only until open() resets the list and fills it from the dictionary.
    ddlb_paytype->addItem(QStringLiteral("1.现金"));
    ddlb_paytype->addItem(QStringLiteral("2.支票"));
    dp_date->setMinimumDate(QDate(1800, 1, 1));
    dp_date->setMaximumDate(QDate(2999, 12, 31));

    // The grid has to be there before wireLineEntry() and the clicked handler below, which work on
    // dw_det.
    makeDetailGrid();

    // Hidden controls are bound as well because they carry working values: fu_js() reads discount,
    // rate, freight, payment and earlier debt from their texts and writes its results back into
    // them.
    rt::ControlSet(this, client(), kFoot, {"宋体", 12})
        .bind("st_ysje", st_ysje)
        .bind("em_billmoney", em_billmoney)
        .bind("st_yhje", st_yhje)
        .bind("em_zk", em_zk)
        .bind("st_zk", st_zk)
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
        .bind("st_msg", st_msg)
        .bind("cb_ins", cb_ins)
        .bind("cb_del", cb_del)
        .bind("cb_close", cb_close)
        .bind("cb_1", cb_1)
        .bind("sle_billno", sle_billno)
        .bind("sle_iid", sle_iid)
        .bind("dw_bill_det", dw_bill_det)
        .bind("dw_dd_d", dw_dd_d)
        .bind("dw_print", dw_print);

    // The buttons call the methods directly, while the event table offers ue_delrow, ue_save and
    // ue_close by name too; either way the same code runs. Only 新增 has a handler of its own,
    // because it also numbers the line it adds.
    cb_ins->onClicked = [this] { cb_ins_clicked(); };
    cb_del->onClicked = [this] { ue_delrow(); };
    cb_1->onClicked = [this] { ue_save(); };
    cb_close->onClicked = [this] { ue_close(); };
    wireHeader();
    wireLineEntry();
    // The find picture of a line searches every product for it, whatever
    // code the line holds.
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString& dwo) {
        lineFindClicked(row, dwo, ii_isfind);
        return 0;
    });
    // Index 12 is sle_rem13, the box captioned 原SN码.
    setLineExit(sle_rems[12]);
}

// Prepares the window in dependent steps: the database reads are queued and sent together, then
// the options, lists and rights are applied, and only then is an order started or loaded, since
// both need the lists and head settings in place. The message's string parameter chooses between
// the two, and the stock list is left to a timer.
void w_bill_wx_edit::open()
{
    setTitle(f_lang(title()));
    // The opening's reads in one round trip: the order's column lengths,
    // its options, the head settings and the number proposed.
    rt::Transaction& t = rt::sqlca();
    // Each read queued here belongs to a later step: the column lengths to limitToColumns(), the
    // options to readOptions(), the head settings to headSettings.retrieve() and the number to
    // fu_getno(). The object lives until open() returns, so it spans all of them. A step that
    // changes its question needs the same change here.
    rt::ReadAhead ahead(t);
    for (const auto& [table, read] : t.columnReads({QStringLiteral("T_Bill_Wx")}))
        ahead.add(read.sql, read.params);
    // One list feeds both the query sent ahead and readOptions() below, so the two ask for the
    // same ids in the same order.
    const QStringList optionIds{spec().typedNumberOption, spec().scanOption};
    {
        QList<Value> params;
        const QString sql = optionsQuery(optionIds, params);
        ahead.add(sql, params);
    }
    // Layout and shop restriction are set before headSettings is used, so that the read sent ahead
    // and the later retrieve() work from the same definition. Scope 0 is passed here, whereas the
    // stock list further down takes the default scope.
    dw_col_m->setDataObject(QStringLiteral("dw_col"));
    brix::shopScope(0).confine(dw_col_m->dataStore());
    const GridRead headSettings{dw_col_m, {}, {Value(spec().headFlag)}};
    headSettings.ahead(ahead);
    // A number is proposed only where no key was passed, the same test that leads to startNew()
    // below; a stored order brings its own. Today's date is used because startNew() puts today
    // into dp_date before it asks for the number.
    if (rt::message().stringParm.isNull() || rt::message().stringParm.toString().isEmpty())
        bizcore::NumberService::proposalAhead(ahead, spec().numbers, rt::now().date());
    ahead.send();
    {
        // Pairs each edit with the T_Bill_Wx column it is stored in, so that the column's length
        // can limit what is typed. The fifteen custom fields follow in the loop, where sle_rems[i]
        // and rems[i] must name the same field: index 9 is sle_rem10 with "Rem10".
        QList<std::pair<QWidget*, const char*>> fields{
            {sle_custname, "CustName"}, {sle_address, "Address"}, {sle_linkman, "LinkMan"},
            {sle_tel, "Tel"},           {sle_orderno, "OrderNO"}, {sle_rem, "Rem"}};
        static const char* const rems[15] = {"Rem1", "Rem2",  "Rem3",  "Rem4",  "Rem5",  "Rem6",  "Rem7", "Rem8",
                                             "Rem9", "Rem10", "Rem11", "Rem12", "Rem13", "Rem14", "Rem15"};
        for (int i = 0; i < 15; ++i)
            fields.append({sle_rems[i], rems[i]});
        limitToColumns(QStringLiteral("T_Bill_Wx"), fields);
    }
    for (rt::StaticText* t : {st_ysje, st_yhje, st_zk, st_yf, st_ssje, st_bcqk, st_qqhk, st_lqhk})
        t->setText(f_lang(t->text()));
    ii_iseditno = 0;
    // If the read fails, the user is told and each value is "". The comparison with 是 is then
    // false, so the order number stays closed to typing.
    const QHash<QString, QString> options = readOptions(optionIds);
    const bool typed = options.value(spec().typedNumberOption) == QStringLiteral("是");
    // The two settings go together: without the option the number can be clicked, for instance to
    // copy it, but not changed, and the Tab key passes over it.
    sle_showno->setDisplayOnly(!typed);
    sle_showno->setFocusPolicy(typed ? Qt::StrongFocus : Qt::ClickFocus);
    is_isscan = options.value(spec().scanOption);

    // The lookups are the shop's: its products, customers found as typed,
    // the stores the user may use, its pay types and repair staff.
    dw_product->setDataObject(QStringLiteral("dw_product_find"));
    dw_cust->setDataObject(spec().partnerLayout);
    dw_kc->setDataObject(QStringLiteral("dw_store"));
    // A scan reads the store's rows again: only the shop's.
    brix::shopScope().confine(dw_kc->dataStore());
    // Takes a private copy of the shared product list, so blanking the costs further down changes
    // this window's rows and not those of gds_product. The list pointer may be null and the list
    // may be empty; dw_product then has no rows.
    if (gds_product && gds_product->rowCount() > 0)
        gds_product->rowsCopy(1, gds_product->rowCount(), rt::Buffer::Primary, dw_product->dataStore(), 1,
                              rt::Buffer::Primary);
    ddlb_ck->reset();
    ddlb_paytype->reset();
    for (const QString& store : ShopSession::stores())
        ddlb_ck->addItem(store);
    // The dictionary holds many lists in one table, told apart by DictName. Rows are counted from
    // 1, and an entry without a name is skipped. Without a dictionary the list stays empty, and
    // startNew() then leaves the pay type blank.
    if (gds_dict) {
        for (int r = 1; r <= gds_dict->rowCount(); ++r) {
            const QString name = gds_dict->getItemString(r, QStringLiteral("Name"));
            if (!name.isEmpty()
                && gds_dict->getItemString(r, QStringLiteral("DictName")).trimmed() == QStringLiteral("支付方式"))
                ddlb_paytype->addItem(payTypeEntry(name, gds_dict->getItemString(r, QStringLiteral("Code"))));
        }
    }
    // The first store the user may use becomes the order's store, and lineStore() reports it for
    // the lines. With no store at all the text is empty.
    ddlb_ck->setText(ddlb_ck->totalItems() > 0 ? ddlb_ck->text(1) : QString());
    ddlb_ywy->reset();
    // The blank first entry lets an order have no repairer; gs_ywy is then preselected through
    // selectSalesman().
    ddlb_ywy->addItem(QString());
    if (gds_ywy)
        for (int r = 1; r <= gds_ywy->rowCount(); ++r)
            ddlb_ywy->addItem(gds_ywy->getItemString(r, QStringLiteral("Name")));
    selectSalesman(ddlb_ywy, gs_ywy);
    // Only the answer 1 shows costs; any other value hides them. Hiding takes more than the
    // column: the figures are also blanked in dw_product here and in dw_kc in ue_open(), and
    // lineCalc() passes the flag on so that the calculation knows the cost is withheld. A new
    // source of inprice has to follow the same flag.
    m_costHidden = f_getright(QStringLiteral("100103")) != 1;
    dw_det->modify(QStringLiteral("inprice.visible=%1").arg(m_costHidden ? 0 : 1));
    if (m_costHidden)
        for (int r = 1; r <= dw_product->rowCount(); ++r)
            dw_product->setItem(r, QStringLiteral("inprice"), Value());
    // The head defaults read the chain's repair head settings.
    headSettings.retrieve();

    // Opened with a key: that stored order; else a new one.
    const Value parm = rt::message().stringParm;
    // A null parameter and an empty one mean the same, a new order.
    const QString key = parm.isNull() ? QString() : parm.toString();
    if (key.isEmpty())
        startNew();
    else
        fu_loadbill(key);
    // The stock list follows once the window is up.
    QTimer::singleShot(0, this, [this] { ue_open(); });
}

void w_bill_wx_edit::activate() { gv_window = this; }

// Starting over discards what is on the screen, so mayReplaceDocument() has the say first. open()
// calls startNew() directly because nothing has been entered yet.
void w_bill_wx_edit::ue_new()
{
    if (mayReplaceDocument())
        startNew();
}

// Resets the form to a blank order. The order of steps counts: texts are emptied before the
// defaults go in, the date is set before fu_getno() derives the number from it, and
// markUnchanged() comes last so that none of this filling counts as the user's edit.
void w_bill_wx_edit::startNew()
{
    ii_isnew = 1;
    sle_cust->setText(QString());
    sle_custname->setText(QString());
    for (rt::MaskedEdit* e : {em_billmoney, em_zk, em_yhje, em_ssje, em_qkje, em_qqhk, em_yf, em_lqhk})
        e->setText(QStringLiteral("0.00"));
    // The time part is midnight, so the control holds a plain day.
    dp_date->setValue(QDateTime(rt::now().date(), QTime(0, 0)));
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->text(1) : QString());
    for (rt::SingleLineEdit* e : {sle_address, sle_linkman, sle_tel, sle_orderno, sle_rem})
        e->setText(QString());
    // The head settings' defaults of the customer's name and the note, the
    // last row of a column winning.
    for (int r = 1; r <= dw_col_m->rowCount(); ++r) {
        // Only these two columns take a default here. An empty default is written like any other:
        // rows for CustName with "A" and then "" leave the name empty.
        const QString column = dw_col_m->getItemString(r, QStringLiteral("colname")).trimmed();
        const QString text = dw_col_m->getItemString(r, QStringLiteral("coldefault")).trimmed();
        if (column == u"CustName")
            sle_custname->setText(text);
        else if (column == u"Rem")
            sle_rem->setText(text);
    }
    st_msg->setText(QString());
    selectSalesman(ddlb_ywy, gs_ywy);
    // Proposes from dp_date, which must already show the new order's day.
    fu_getno();
    // A new order starts with twenty blank lines; insertRow(0) appends each at the end. fu_js()
    // thus finds a first row to read its total from.
    dw_det->reset();
    for (int i = 0; i < 20; ++i)
        dw_det->insertRow(0);
    sle_cust->setFocus(Qt::OtherFocusReason);
    markUnchanged();
}

// Fills the stock list with the shop's stock. open() runs it through a zero timer, so it comes
// after open() has returned to the event loop, and it can be repeated by its event name. The old
// rows go first: after a failed read the list is empty, not out of date.
void w_bill_wx_edit::ue_open()
{
    const Rows stock = ShopDataService().deskStock();
    dw_kc->reset();
    if (stock.ok)
        copyRows(stock, dw_kc->dataStore());
    // The rows have just been replaced, so the cost has to be blanked again on each load.
    if (m_costHidden)
        for (int r = 1; r <= dw_kc->rowCount(); ++r)
            dw_kc->setItem(r, QStringLiteral("inprice"), Value());
}

// Proposes the internal and the shown number for the date in dp_date and puts them into sle_billno
// and sle_showno. If no proposal can be made, both are emptied, so an earlier number does not
// linger. The result is 1 in either case; a caller can tell failure only by the empty fields.
int w_bill_wx_edit::fu_getno()
{
    const bizcore::ProposedNumber p = bizcore::NumberService::propose(spec().numbers, dp_date->value().toDate());
    sle_billno->setText(p.ok ? p.billNo : QString());
    sle_showno->setText(p.ok ? p.showNo : QString());
    return 1;
}

int w_bill_wx_edit::fu_js()
{
    // Takes in the cell still being edited; otherwise the total would miss the value just typed.
    dw_det->acceptText();
    // No lines left is a total of nothing.
    const Decimal receivable = dw_det->rowCount() > 0 ? dw_det->getItemDecimal(1, QStringLiteral("s_billmoney"))
                                                      : Decimal(0);
    em_billmoney->setText(money(receivable));
    const Decimal before = amountOf(em_qqhk->text());
    const Decimal freight = amountOf(em_yf->text());
    // The block is hidden, so a discount the goods no longer carry (a line
    // removed or lowered) cannot be corrected by hand: it follows the rate
    // again, as one of 0 does.
    const Decimal kept = amountOf(em_yhje->text());
    // A discount that is not zero and still fits the total is kept as it stands, and the rate is
    // not consulted. Otherwise the amount is worked out anew from em_zk, with the rate brought
    // into bounds first.
    if (kept.isZero() || !discountFits(kept, receivable))
        em_yhje->setText(money(discountAmount(receivable, boundedRate(amountOf(em_zk->text())))));
    // The discount is read from its field again, since the step above may have replaced it; kept
    // could be stale here.
    const Decimal balance = receivable - amountOf(em_yhje->text()) - freight - amountOf(em_ssje->text());
    // This order's debt stops at zero, but the running debt below uses the balance with its sign,
    // so an overpayment reduces what was owed before. With 200.00 receivable, 20.00 discount, no
    // freight and 190.00 paid, the balance is -10.00: em_qkje shows 0.00, and 30.00 owed before
    // becomes 20.00.
    em_qkje->setText(money(balance.sign() < 0 ? Decimal(0) : balance));
    em_lqhk->setText(money(before + balance));
    return 1;
}

// Adds a line through the base's ue_addrow() and numbers the last row by its place: with twenty
// lines present, the new one gets sortid 21. It counts on the added row being the last.
// acceptText() then settles the pending edit.
void w_bill_wx_edit::cb_ins_clicked()
{
    ue_addrow();
    const int n = dw_det->rowCount();
    dw_det->setItem(n, QStringLiteral("sortid"), Value(qint64(n)));
    dw_det->acceptText();
}

// Removes the current line and totals again, which also lets fu_js() replace a discount the
// smaller total no longer carries. Without a current row nothing happens. Removing the last line
// is allowed, as fu_js() takes an empty grid for a total of 0.
void w_bill_wx_edit::ue_delrow()
{
    const int r = dw_det->getRow();
    if (r < 1)
        return;
    dw_det->deleteRow(r);
    fu_js();
}

void w_bill_wx_edit::ue_set() { repairColumnSettings(this); }

void w_bill_wx_edit::ue_close() { rt::close(this); }

// Computes the line first and the order's totals after it, as these sum the line amounts. If the
// line calculation reports false, the result is 0 and the settlement block keeps its former
// figures; otherwise it is the 1 of fu_js().
int w_bill_wx_edit::lineCalc()
{
    if (!computeRepairLine(*dw_det, m_costHidden))
        return 0;
    return fu_js();
}

// Read from the list at each call, so a change of store applies from the next question on, without
// being passed to the line entry.
QString w_bill_wx_edit::lineStore() const { return ddlb_ck->text(); }

// Called with the row an item was filled into. The quantity is set to 1 whatever the cell held,
// and the other arguments are not needed, hence unnamed.
void w_bill_wx_edit::lineFilled(int row, const QString&, const QString&, const QString&,
                                const std::function<Value(const char*)>&)
{
    dw_det->setItem(row, QStringLiteral("amount"), Value(Decimal(1)));
}

QString w_bill_wx_edit::linePartner() const { return sle_cust->text(); }

// Searches only the customers already held in dw_cust and does not query the database. Rows count
// from 1, so a result of 0 or less means not found and gives an empty level, the same as a
// customer stored without one. The code is trimmed here because linePartner() hands out the
// field's text as typed.
QString w_bill_wx_edit::partnerLevel(const QString& partner) const
{
    const int row = dw_cust->find(equalsFilter(QStringLiteral("custid"), partner.trimmed()), 1, dw_cust->rowCount());
    return row > 0 ? dw_cust->getItemString(row, QStringLiteral("custlevel")) : QString();
}

} // namespace pos
