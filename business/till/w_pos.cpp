// The till window: its controls, opening, total, line selection, key map
// and resizing. The commands are in w_pos_commands.cpp.

#include "business/till/w_pos.h"

#include "business/till/till_line.h"
#include "business/till/till_receipt.h"
#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"

#include <QApplication>
#include <QKeyEvent>

using rt::Decimal;
using rt::Value;

namespace {

// Builds the till window and keeps it working. The constructor creates the controls from one
// table, binds them to the members and ties labels, grid and entry box to the ue_ commands; open()
// then fills the store, salesman and product lists from the database. Keys come in through key()
// or through the event filter, and both paths end in runKey(). The sale total is read from the
// grid by fu_js(), which also shows it. Resizing works on m_units, the place of each control in
// layout units, which the constructor fills and fitTo() rewrites. Product searches depend on
// open() having loaded dw_product and indexed it.
constexpr qint64 kWindowText = 33554432;
constexpr qint64 kButtonFace = 67108864;
constexpr qint64 kNavy = 8388608;

Decimal decimalOf(const QString& t)
{
    const std::optional<Decimal> d = Decimal::parse(t.trimmed());
    return d ? *d : Decimal(0);
}

} // namespace

// The steps depend on their order: the controls are created from the table, then bound, and only
// then can members such as sle_tm take cursors, filters and callbacks. The store, salesman and
// product lists are still empty when this returns; open() fills them.
w_pos::w_pos()
{
    setTitle(QStringLiteral("POS前台收银"));
    resizeUnits(4050, 2420);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(0xF0, 0xF0, 0xF0));

    // The menu belongs to the till menu's own area; without it the till
    // still works from its keys and labels. The networked till's menu has
    // the same name.
    if (rt::ClassRegistry::global().findClass(QStringLiteral("bizcore::m_pos"))) {
        // The cast gives null when the created object is not an rt::Menu, and menu then stays null
        // and nothing is attached.
        menu = qobject_cast<rt::Menu*>(
            rt::ClassRegistry::global().create(QStringLiteral("bizcore::m_pos"), rt::ClassKind::Menu));
        if (menu) {
            // The window becomes the menu's Qt parent and deletes it with itself, which is why the
            // destructor has no work to do.
            menu->setParent(this);
            menu->attach(this);
        }
    }

    QWidget* c = client();
    using namespace rt::ctl;
    // Frames only, drawn behind what they frame; the captions reach a little
    // into the values beside them, so the values come last, drawn over them.
    const rt::ControlRow rows[] = {
        {Group, "gb_3", "", 3232, 316, 741, 1620, 0, 0, 12, "Tahoma"},
        {Group, "gb_2", "", 23, 1944, 3950, 256, 0, 0, 12, "Tahoma"},
        {Group, "gb_1", "", 23, 0, 3950, 328, 0, 0, 12, "Tahoma"},
        {Grid, "dw_th", "dw_pos_th_iid", 777, 736, 686, 400, 0, NoFocus | Hidden},
        {Text, "st_zp", "赠品  F4", 3296, 1196, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Grid, "dw_bill_m", "", 1472, 1176, 686, 400, 0, NoFocus | Hidden},
        {Grid, "dw_product", "dw_product_find", 503, 1200, 453, 120, 0, NoFocus | Hidden},
        {Grid, "dw_kc", "dw_store", 110, 1192, 352, 136, 0, NoFocus | Hidden},
        {Text, "st_th", "退货管理", 3296, 1632, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Grid, "dw_ywy", "dw_ywy_list", 512, 1372, 357, 160, 0, NoFocus | Hidden},
        {Grid, "dw_dict", "dw_dict", 87, 1372, 407, 156, 0, NoFocus | Hidden},
        {Text, "st_zje_t", "总金额：", 2491, 2052, 411, 88, 0, NoFocus, 16, nullptr, 700, kNavy, kButtonFace},
        {Edit, "sle_tm", "", 1422, 2032, 974, 112, 0, 0, 12, "Tahoma"},
        {Text, "st_tm", "请输入品名/条码/助记码/串号：", 59, 2044, 1399, 92, 0, NoFocus, 16, nullptr, 400, kWindowText,
         kButtonFace},
        {DropDown, "ddlb_yyy", "", 3301, 204, 617, 92, 0, 0, 12},
        {DropDown, "ddlb_ck", "", 3301, 72, 617, 92, 0, 0, 12},
        {Text, "st_yyy_t", "营业员：", 3026, 204, 293, 72, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_ck_t", "仓  库：", 3026, 84, 293, 72, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_ljjf_t", "累计积分：", 1979, 212, 384, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_zhye_t", "账户余额：", 1125, 216, 384, 72, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_hyxm_t", "会员姓名：", 91, 216, 384, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_hyzk_t", "会员折扣：", 1979, 84, 384, 72, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_hylx_t", "会员类型：", 1125, 84, 384, 72, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_hykh_t", "会员卡号：", 91, 96, 370, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_exit", "退出  ESC", 3296, 1820, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_cdxp", "重打小票  F7", 3296, 1540, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_xjhy", "新建会员  F6", 3296, 1444, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_hysk", "会员刷卡  F5", 3296, 1344, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_zdzk", "整单折扣  F3", 3296, 1100, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_gdj", "单品折扣  F2", 3296, 1008, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_gsl", "修改数量  F1", 3296, 912, 530, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_qs", "全删  F12", 3296, 764, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_del", "删除  Del", 3296, 672, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_qd", "取单  F9", 3296, 576, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_gd", "挂单  F8", 3296, 480, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Text, "st_js", "结算  +", 3296, 388, 457, 76, 0, NoFocus, 12, nullptr, 400, kWindowText, kButtonFace},
        {Grid, "dw_pos", "dw_pos_det", 18, 352, 3182, 1588, 0, 0},
        {Text, "st_hykh", "", 448, 96, 649, 76, 0, NoFocus, 12, nullptr, 700, kWindowText, kButtonFace},
        {Text, "st_hylx", "", 1463, 96, 503, 72, 0, NoFocus, 12, nullptr, 700, kNavy, kButtonFace},
        {Text, "st_hyzk", "1.0", 2322, 96, 384, 72, 0, NoFocus, 12, nullptr, 700, kNavy, kButtonFace},
        {Text, "st_hyxm", "普通顾客", 448, 216, 649, 76, 0, NoFocus, 12, nullptr, 700, kNavy, kButtonFace},
        {Text, "st_zhye", "0.00", 1463, 216, 503, 72, 0, NoFocus, 12, nullptr, 700, kNavy, kButtonFace},
        {Text, "st_ljjf", "0", 2322, 212, 384, 76, 0, NoFocus, 12, nullptr, 700, kNavy, kButtonFace},
        {Text, "st_zje", "0.00", 2857, 2052, 699, 100, 0, NoFocus, 16, nullptr, 700, kNavy, kButtonFace},
    };
    // The names in the rows are the link between the table and the members: each bind() below
    // looks a control up by the same string, so a renamed row needs its bind() renamed too.
    const rt::ControlSet set(this, c, rows);
    set.bind("gb_3", gb_3)
        .bind("gb_2", gb_2)
        .bind("gb_1", gb_1)
        .bind("dw_th", dw_th)
        .bind("st_zp", st_zp)
        .bind("dw_bill_m", dw_bill_m)
        .bind("dw_product", dw_product)
        .bind("dw_kc", dw_kc)
        .bind("st_th", st_th)
        .bind("dw_ywy", dw_ywy)
        .bind("dw_dict", dw_dict)
        .bind("st_zje_t", st_zje_t)
        .bind("sle_tm", sle_tm)
        .bind("st_tm", st_tm)
        .bind("ddlb_yyy", ddlb_yyy)
        .bind("ddlb_ck", ddlb_ck)
        .bind("st_yyy_t", st_yyy_t)
        .bind("st_ck_t", st_ck_t)
        .bind("st_ljjf_t", st_ljjf_t)
        .bind("st_zhye_t", st_zhye_t)
        .bind("st_hyxm_t", st_hyxm_t)
        .bind("st_hyzk_t", st_hyzk_t)
        .bind("st_hylx_t", st_hylx_t)
        .bind("st_hykh_t", st_hykh_t)
        .bind("st_exit", st_exit)
        .bind("st_cdxp", st_cdxp)
        .bind("st_xjhy", st_xjhy)
        .bind("st_hysk", st_hysk)
        .bind("st_zdzk", st_zdzk)
        .bind("st_gdj", st_gdj)
        .bind("st_gsl", st_gsl)
        .bind("st_qs", st_qs)
        .bind("st_del", st_del)
        .bind("st_qd", st_qd)
        .bind("st_gd", st_gd)
        .bind("st_js", st_js)
        .bind("dw_pos", dw_pos)
        .bind("st_hykh", st_hykh)
        .bind("st_hylx", st_hylx)
        .bind("st_hyzk", st_hyzk)
        .bind("st_hyxm", st_hyxm)
        .bind("st_zhye", st_zhye)
        .bind("st_ljjf", st_ljjf)
        .bind("st_zje", st_zje);
    m_controls = set.controls();
    // The design places, kept in layout units for the refit.
    for (const rt::ControlRow& r : rows)
        m_units.insert(set.control(r.name), QRect(r.x, r.y, r.width, r.height));
    // The hand cursor marks the labels that act as buttons. They are the same fourteen that get a
    // click handler below.
    for (rt::StaticText* label : {st_zp, st_th, st_exit, st_cdxp, st_xjhy, st_hysk, st_zdzk, st_gdj, st_gsl, st_qs,
                                  st_del, st_qd, st_gd, st_js})
        label->setCursor(Qt::PointingHandCursor);

    // The receipts' price and quantity formats; the grid keeps its own.
    bizcore::till::takeReceiptFormats();
    bizcore::till::upgradeSeededReceipt();

    // Pairs each clickable label with its command. All of them except st_th also have a key in
    // runKey(). A label added here also belongs in the cursor list above and in the list that
    // fitTo() lines up under st_js.
    const QList<std::pair<rt::StaticText*, void (w_pos::*)()>> labels{
        {st_zp, &w_pos::ue_zp},     {st_th, &w_pos::ue_th},     {st_exit, &w_pos::ue_exit}, {st_cdxp, &w_pos::ue_cdxp},
        {st_xjhy, &w_pos::ue_xjhy}, {st_hysk, &w_pos::ue_hysk}, {st_zdzk, &w_pos::ue_zdzk}, {st_gdj, &w_pos::ue_dpzk},
        {st_gsl, &w_pos::ue_gsl},   {st_qs, &w_pos::ue_delall}, {st_del, &w_pos::ue_del},   {st_qd, &w_pos::ue_qd},
        {st_gd, &w_pos::ue_gd},     {st_js, &w_pos::ue_js}};
    for (const auto& [label, event] : labels) {
        // The member pointer is copied to a plain local because a lambda could not capture a
        // structured binding before C++20. It is captured by value, since the click comes long
        // after this loop has ended.
        auto ev = event;
        label->onClicked = [this, ev] { (this->*ev)(); };
    }

    // One key map for the window, the grid and the entry box.
    sle_tm->installEventFilter(this);
    dw_pos->installEventFilter(this);
    // A click and a change of the row focus both go through selectLine(), so the highlighted line
    // is also the current row, which the line commands read with getRow().
    dw_pos->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { selectLine(row); });
    dw_pos->on(QStringLiteral("rowfocuschanged"), [this](int row) { selectLine(row); });
    // Del edits a typed text; it deletes a line only while the box is empty.
    sle_tm->onKey = [this](int k, int) {
        // Enter gets this far because eventFilter() lets it through for the entry box; other keys
        // of the map are run there first.
        if (k == 13)
            sle_tm_enter();
    };
    // With click focus the grid is left out of the Tab order, so tabbing does not carry the
    // cashier away from the entry box.
    dw_pos->setFocusPolicy(Qt::ClickFocus);
    sle_tm->setFocus();
}

w_pos::~w_pos() = default;

const rt::EventTable<w_pos>& w_pos::userEvents()
{
    // Built once, on the first call, and shared by all instances. Commands such as ue_hycz,
    // ue_printset and ue_yybb have neither a label nor a key in this window, so they are reached
    // by the names listed here.
    static const rt::EventTable<w_pos> table{
        {"ue_js", &w_pos::ue_js},     {"ue_gd", &w_pos::ue_gd},
        {"ue_qd", &w_pos::ue_qd},     {"ue_holdsale", &w_pos::ue_holdsale},
        {"ue_del", &w_pos::ue_del},   {"ue_delall", &w_pos::ue_delall},
        {"ue_gsl", &w_pos::ue_gsl},   {"ue_dpzk", &w_pos::ue_dpzk},
        {"ue_zdzk", &w_pos::ue_zdzk}, {"ue_zp", &w_pos::ue_zp},
        {"ue_th", &w_pos::ue_th},     {"ue_hysk", &w_pos::ue_hysk},
        {"ue_xjhy", &w_pos::ue_xjhy}, {"ue_hyjf", &w_pos::ue_hyjf},
        {"ue_hycz", &w_pos::ue_hycz}, {"ue_hyczcx", &w_pos::ue_hyczcx},
        {"ue_hyhk", &w_pos::ue_hyhk}, {"ue_cdxp", &w_pos::ue_cdxp},
        {"ue_exit", &w_pos::ue_exit}, {"ue_printset", &w_pos::ue_printset},
        {"ue_tmdy", &w_pos::ue_tmdy}, {"ue_ghsyy", &w_pos::ue_ghsyy},
        {"ue_xgmm", &w_pos::ue_xgmm}, {"ue_spxx", &w_pos::ue_spxx},
        {"ue_kccx", &w_pos::ue_kccx}, {"ue_djcx", &w_pos::ue_djcx},
        {"ue_yybb", &w_pos::ue_yybb}, {"ue_userchanged", &w_pos::ue_userchanged},
    };
    return table;
}

// Loads the lists in the order store, salesman, product. The controls must already be bound, and
// each DataWindow gets its transaction before its retrieve, because the retrieve runs on that
// connection.
void w_pos::open()
{
    setTitle(QStringLiteral("POS前台收银（收银员：") + gs_username + QStringLiteral("）"));
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(QStringLiteral("仓库"));
    // Rows are numbered from 1, so the loop runs up to and including rowCount().
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_ck->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
    // The first store is preselected. With an empty list nothing is selected, and ue_js() refuses
    // the checkout while the store text is empty.
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);

    dw_ywy->setTransObject(rt::sqlca());
    dw_ywy->retrieve();
    // Holds the list position of the signed-in salesman, or 0 for no match. Each row adds one item
    // to the list, so row and position agree: with the names A, B, C and gs_ywy "B" it becomes 2.
    // If a name occurs twice, the later row wins.
    int chosen = 0;
    for (int r = 1; r <= dw_ywy->rowCount(); ++r) {
        const QString name = dw_ywy->getItemString(r, QStringLiteral("name"));
        ddlb_yyy->addItem(name);
        if (name.trimmed() == gs_ywy)
            chosen = r;
    }
    // Without a match the first salesman is taken, so the list shows a name whenever it has one.
    if (chosen > 0)
        ddlb_yyy->selectItem(chosen);
    else if (ddlb_yyy->totalItems() > 0)
        ddlb_yyy->selectItem(1);

    dw_product->setTransObject(rt::sqlca());
    dw_product->retrieve();
    // Must follow the retrieve: the index is built from the rows loaded at this moment and answers
    // with row numbers of dw_product.
    indexProducts();
    // Maximised when it shows, after its designed size is set: the size a
    // restore returns to.
    setWindowState(windowState() | Qt::WindowMaximized);
    sle_tm->setFocus();
}

// Points gv_window at the till each time the window becomes active, so that code going through
// that global acts on this window.
void w_pos::activate() { gv_window = rt::WindowRef(this); }

void w_pos::ue_userchanged()
{
    // The menu's commands reach the till again, whatever window was current.
    gv_window = rt::WindowRef(this);
    // Same wording as in open(), built again because gs_username now holds another name.
    setTitle(QStringLiteral("POS前台收银（收银员：") + gs_username + QStringLiteral("）"));
}

// Returns the total as it is displayed, not the raw sum: the value is formatted to two decimals,
// put in st_zje and parsed back. A sum of 12.304 is shown and returned as 12.30, so a caller and
// the cashier see the same figure.
Decimal w_pos::fu_js()
{
    // Commits a cell still being edited, so that the sum takes in what was just typed.
    dw_pos->acceptText();
    Decimal total(0);
    if (dw_pos->rowCount() > 0) {
        // The summary field is read through row 1, which exists only when the grid has lines; an
        // empty grid or a null sum gives 0.
        const Value v = dw_pos->dataStore().getItem(1, QStringLiteral("s_zhje"));
        total = v.isNull() ? Decimal(0) : v.toDecimal();
    }
    st_zje->setText(rt::format(Value(total), QStringLiteral("0.00")));
    return decimalOf(st_zje->text());
}

// Works one line out again after its fields have changed, then refreshes the total. The result is
// 1 on both paths, so it tells a caller nothing about success.
int w_pos::fu_js_row(int ll_row)
{
    dw_pos->acceptText();
    // When the line could not be worked out, the total is left as it was; addItem() therefore
    // calls fu_js() once more by itself.
    if (!bizcore::TillLine::applyRow(dw_pos->dataStore(), ll_row))
        return 1;
    dw_pos->acceptText();
    fu_js();
    return 1;
}

void w_pos::selectLine(int row)
{
    // Events can report row 0 or a row that is gone; those leave the current selection alone.
    if (row <= 0 || row > dw_pos->rowCount())
        return;
    dw_pos->setRow(row);
    // Row 0 stands for all rows: the old highlight is cleared first, so exactly one line ends up
    // selected.
    dw_pos->selectRow(0, false);
    dw_pos->selectRow(row, true);
}

bool w_pos::runKey(int k)
{
    using Command = void (w_pos::*)();
    // The codes are those given by rt::virtualKeyCode(). They follow the keys printed on the
    // labels: 112 is F1 and changes the quantity, 123 is F12 and deletes all lines, 46 is Del.
    // Each code occurs once.
    static const QList<std::pair<int, Command>> map{
        {187, &w_pos::ue_js},     {119, &w_pos::ue_gd},   {120, &w_pos::ue_qd},   {46, &w_pos::ue_del},
        {123, &w_pos::ue_delall}, {112, &w_pos::ue_gsl},  {113, &w_pos::ue_dpzk}, {114, &w_pos::ue_zdzk},
        {115, &w_pos::ue_zp},     {116, &w_pos::ue_hysk}, {117, &w_pos::ue_xjhy}, {118, &w_pos::ue_cdxp},
        {27, &w_pos::ue_exit}};
    for (const auto& [code, command] : map) {
        if (code == k) {
            (this->*command)();
            // True means that the key belonged to the map, even when its command found no line and
            // did nothing. The event filter relies on this to keep the key from the control.
            return true;
        }
    }
    return false;
}

// Takes the keys that reach the window itself; the flags play no part, so modifiers do not change
// the command.
void w_pos::key(int k, int) { runKey(k); }

// The sizes passed in are ignored: fitTo() calculates in layout units, so the window is asked for
// its size in those.
void w_pos::resize(int, int, int) { fitTo(widthUnits(), heightUnits()); }

// Each step reads places set by earlier ones, so the order matters: grid, frames, then what hangs
// on them. For 4050 by 2420 the grid becomes 4050 - 860 = 3190 wide and 2420 - 328 - 256 - 300 =
// 1536 high, gb_2 moves to y = 328 + 1536 = 1864 and st_tm to 1964.
void w_pos::fitTo(int W, int H)
{
    // Worked in layout units throughout, so that pixels never round a rule.
    auto g = [this](QWidget* w) { return m_units.value(w); };
    // Records the new place before applying it, so that later steps read the updated value through
    // g() and not the design value.
    auto put = [this](QWidget* w, const QRect& r) {
        m_units.insert(w, r);
        rt::setGeometryUnits(w, r.x(), r.y(), r.width(), r.height());
    };
    auto setX = [&](QWidget* w, int x) { put(w, QRect(x, g(w).y(), g(w).width(), g(w).height())); };
    auto setY = [&](QWidget* w, int y) { put(w, QRect(g(w).x(), y, g(w).width(), g(w).height())); };
    // A narrow window would make the width negative: 800 - 860 is -60 and becomes 0. setH() does
    // the same for heights.
    auto setW = [&](QWidget* w, int v) { put(w, QRect(g(w).x(), g(w).y(), std::max(v, 0), g(w).height())); };
    auto setH = [&](QWidget* w, int v) { put(w, QRect(g(w).x(), g(w).y(), g(w).width(), std::max(v, 0))); };
    setW(dw_pos, W - 860);
    setH(dw_pos, H - g(gb_1).height() - g(gb_2).height() - 300);
    setW(gb_1, W - 100);
    setW(gb_2, W - 100);
    setY(gb_2, g(gb_1).height() + g(dw_pos).height());
    setY(st_tm, g(gb_2).y() + 100);
    // The casts give the braced list a single element type; without them the differing control
    // types could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(sle_tm), static_cast<QWidget*>(st_zje_t), static_cast<QWidget*>(st_zje)})
        setY(w, g(st_tm).y());
    // The grid's right edge carries the whole right side. With the grid at x = 18 and 3190 wide it
    // is 3208, which puts st_ck_t at 3008, ddlb_ck at 3008 + 293 = 3301 and gb_3 at 3228.
    const int right = g(dw_pos).x() + g(dw_pos).width();
    setX(st_ck_t, right - 200);
    setX(st_yyy_t, right - 200);
    setX(ddlb_ck, g(st_ck_t).x() + g(st_ck_t).width());
    setX(ddlb_yyy, g(st_yyy_t).x() + g(st_yyy_t).width());
    setX(gb_3, right + 20);
    setH(gb_3, g(dw_pos).height() + 30);
    setX(st_js, g(gb_3).x() + 80);
    for (QWidget* w :
         {st_gd, st_qd, st_del, st_qs, st_gsl, st_gdj, st_zp, st_zdzk, st_hysk, st_xjhy, st_cdxp, st_th, st_exit})
        setX(w, g(st_js).x());
}

// Sees the keys of the entry box and the grid before those controls do. Returning true ends the
// event there; returning false hands it on to the control.
bool w_pos::eventFilter(QObject* watched, QEvent* event)
{
    // The entry box and the grid would take some keys of the map for
    // themselves ("=", Del); the map comes first, once.
    if (event->type() == QEvent::KeyPress && (watched == sle_tm || watched == dw_pos)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int code = rt::virtualKeyCode(ke);
        // Two keys stay with the entry box: Enter, which its onKey turns into an item entry, and
        // Del while there is text to edit. With an empty box Del falls through to the map and
        // deletes the current line.
        if (watched == sle_tm && (code == 13 || (code == 46 && !sle_tm->text().isEmpty())))
            return false;
        // A key that ran a command is swallowed, so the plus key that starts the checkout does not
        // also type a character into the box.
        if (code != 13 && runKey(code))
            return true;
    }
    return rt::MainWindow::eventFilter(watched, event);
}

// The index keeps row numbers, so it has to be built again whenever dw_product is retrieved or
// reordered.
void w_pos::indexProducts() { m_index.indexProducts(dw_product->dataStore()); }

QList<int> w_pos::searchProducts(const QString& t) const { return m_index.search(t); }

// An empty list means either no stock or a failed query; callers cannot tell the two apart. The
// rows come in the order of IID, so a caller that stops at its first match gets the one with the
// lowest IID.
QList<w_pos::StockRow> w_pos::stockRows(const QString& store, const QString& productId)
{
    rt::RowSet rs;
    QList<StockRow> out;
    if (rt::sqlca().select(QStringLiteral("SELECT Ph, InPrice, Price, CD, Scrq, Bzq, Dqsj, Amount FROM T_Store WHERE "
                                          "Ck = ? AND PID = ? ORDER BY IID"),
                           {store, productId}, rs)
        != 0)
        return out;
    // Columns count from 1, and their order in the SELECT must match the order of the StockRow
    // fields, because the struct is filled by position: Ph goes to ph, and Amount, the eighth, to
    // amount.
    for (int r = 1; r <= rs.rowCount(); ++r)
        out.append({rs.value(r, 1), rs.value(r, 2), rs.value(r, 3), rs.value(r, 4), rs.value(r, 5), rs.value(r, 6),
                    rs.value(r, 7), rs.value(r, 8)});
    return out;
}
