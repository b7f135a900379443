// The till window: its controls, opening, total, line selection, key map
// and resizing. The commands are in w_pos_commands.cpp.

#include "business/till/w_pos.h"

#include "business/templates/column_settings.h"
#include "business/till/till_line.h"
#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/stockpictures.h"

#include <QApplication>
#include <QKeyEvent>

using rt::Decimal;
using rt::Value;

namespace {

constexpr qint64 kWindowText = 33554432;
constexpr qint64 kButtonFace = 67108864;
constexpr qint64 kNavy = 8388608;

enum class Style { L, C, V, T, P };

rt::StaticText* text(QWidget* parent, QList<QWidget*>& all, const char* name, const QString& caption, Style style,
                     int x, int y, int w, int h)
{
    auto* t = new rt::StaticText(caption, parent);
    t->setObjectName(QString::fromLatin1(name));
    const bool big = style == Style::T || style == Style::P;
    const bool bold = style == Style::V || style == Style::T;
    rt::setControlFont(t, QStringLiteral("宋体"), big ? -16 : -12, bold ? 700 : 400);
    rt::setTextColorCode(t, (style == Style::V || style == Style::T) ? kNavy : kWindowText);
    rt::setBackColorCode(t, kButtonFace);
    rt::setGeometryUnits(t, x, y, w, h);
    t->setFocusPolicy(Qt::NoFocus);
    if (style == Style::L)
        t->setCursor(Qt::PointingHandCursor);
    all << t;
    return t;
}

rt::DataWindow* grid(QWidget* parent, QList<QWidget*>& all, const char* name, const QString& layout, int x, int y,
                     int w, int h, bool shown = false)
{
    auto* dw = new rt::DataWindow(parent);
    dw->setObjectName(QString::fromLatin1(name));
    if (!layout.isEmpty())
        dw->setDataObject(layout);
    rt::setGeometryUnits(dw, x, y, w, h);
    if (!shown) {
        dw->setFocusPolicy(Qt::NoFocus);
        dw->hide();
    }
    all << dw;
    return dw;
}

rt::GroupBox* box(QWidget* parent, QList<QWidget*>& all, const char* name, int x, int y, int w, int h)
{
    auto* g = new rt::GroupBox(QString(), parent);
    g->setObjectName(QString::fromLatin1(name));
    rt::setControlFont(g, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(g, x, y, w, h);
    all << g;
    return g;
}

rt::DropDownListBox* list(QWidget* parent, QList<QWidget*>& all, const char* name, int x, int y, int w)
{
    auto* l = new rt::DropDownListBox(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setSorted(false);
    rt::setControlFont(l, QStringLiteral("宋体"), -12, 400);
    rt::setGeometryUnits(l, x, y, w, 92);
    all << l;
    return l;
}

Decimal decimalOf(const QString& t)
{
    const std::optional<Decimal> d = Decimal::parse(t.trimmed());
    return d ? *d : Decimal(0);
}

} // namespace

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
        menu = qobject_cast<rt::Menu*>(
            rt::ClassRegistry::global().create(QStringLiteral("bizcore::m_pos"), rt::ClassKind::Menu));
        if (menu) {
            menu->setParent(this);
            menu->attach(this);
        }
    }

    QWidget* c = client();
    QList<QWidget*>& a = m_controls;
    dw_th = grid(c, a, "dw_th", QStringLiteral("dw_pos_th_iid"), 777, 736, 686, 400);
    st_zp = text(c, a, "st_zp", QStringLiteral("赠品  F4"), Style::L, 3296, 1196, 457, 76);
    dw_bill_m = grid(c, a, "dw_bill_m", QString(), 1472, 1176, 686, 400);
    dw_product = grid(c, a, "dw_product", QStringLiteral("dw_product_find"), 503, 1200, 453, 120);
    dw_kc = grid(c, a, "dw_kc", QStringLiteral("dw_store"), 110, 1192, 352, 136);
    st_th = text(c, a, "st_th", QStringLiteral("退货管理"), Style::L, 3296, 1632, 457, 76);
    dw_ywy = grid(c, a, "dw_ywy", QStringLiteral("dw_ywy_list"), 512, 1372, 357, 160);
    dw_dict = grid(c, a, "dw_dict", QStringLiteral("dw_dict"), 87, 1372, 407, 156);
    st_hyzk = text(c, a, "st_hyzk", QStringLiteral("1.0"), Style::V, 2322, 96, 384, 72);
    st_ljjf = text(c, a, "st_ljjf", QStringLiteral("0"), Style::V, 2322, 212, 384, 76);
    st_hylx = text(c, a, "st_hylx", QString(), Style::V, 1463, 96, 503, 72);
    st_zhye = text(c, a, "st_zhye", QStringLiteral("0.00"), Style::V, 1463, 216, 503, 72);
    st_hyxm = text(c, a, "st_hyxm", QStringLiteral("普通顾客"), Style::V, 448, 216, 649, 76);
    st_hykh = text(c, a, "st_hykh", QString(), Style::V, 448, 96, 649, 76);
    rt::setTextColorCode(st_hykh, kWindowText);
    st_zje = text(c, a, "st_zje", QStringLiteral("0.00"), Style::T, 2857, 2052, 699, 100);
    st_zje_t = text(c, a, "st_zje_t", QStringLiteral("总金额："), Style::T, 2491, 2052, 411, 88);
    sle_tm = new rt::SingleLineEdit(c);
    sle_tm->setObjectName(QStringLiteral("sle_tm"));
    rt::setControlFont(sle_tm, QStringLiteral("Tahoma"), -12, 400);
    rt::setGeometryUnits(sle_tm, 1422, 2032, 974, 112);
    a << sle_tm;
    st_tm = text(c, a, "st_tm", QStringLiteral("请输入品名/条码/助记码/串号："), Style::P, 59, 2044, 1399, 92);
    ddlb_yyy = list(c, a, "ddlb_yyy", 3301, 204, 617);
    ddlb_ck = list(c, a, "ddlb_ck", 3301, 72, 617);
    st_yyy_t = text(c, a, "st_yyy_t", QStringLiteral("营业员："), Style::C, 3026, 204, 293, 72);
    st_ck_t = text(c, a, "st_ck_t", QStringLiteral("仓  库："), Style::C, 3026, 84, 293, 72);
    st_ljjf_t = text(c, a, "st_ljjf_t", QStringLiteral("累计积分："), Style::C, 1979, 212, 384, 76);
    st_zhye_t = text(c, a, "st_zhye_t", QStringLiteral("账户余额："), Style::C, 1125, 216, 384, 72);
    st_hyxm_t = text(c, a, "st_hyxm_t", QStringLiteral("会员姓名："), Style::C, 91, 216, 384, 76);
    st_hyzk_t = text(c, a, "st_hyzk_t", QStringLiteral("会员折扣："), Style::C, 1979, 84, 384, 72);
    st_hylx_t = text(c, a, "st_hylx_t", QStringLiteral("会员类型："), Style::C, 1125, 84, 384, 72);
    st_hykh_t = text(c, a, "st_hykh_t", QStringLiteral("会员卡号："), Style::C, 91, 96, 370, 76);
    st_exit = text(c, a, "st_exit", QStringLiteral("退出  ESC"), Style::L, 3296, 1820, 457, 76);
    st_cdxp = text(c, a, "st_cdxp", QStringLiteral("重打小票  F7"), Style::L, 3296, 1540, 457, 76);
    st_xjhy = text(c, a, "st_xjhy", QStringLiteral("新建会员  F6"), Style::L, 3296, 1444, 457, 76);
    st_hysk = text(c, a, "st_hysk", QStringLiteral("会员刷卡  F5"), Style::L, 3296, 1344, 457, 76);
    st_zdzk = text(c, a, "st_zdzk", QStringLiteral("整单折扣  F3"), Style::L, 3296, 1100, 457, 76);
    st_gdj = text(c, a, "st_gdj", QStringLiteral("单品折扣  F2"), Style::L, 3296, 1008, 457, 76);
    st_gsl = text(c, a, "st_gsl", QStringLiteral("修改数量  F1"), Style::L, 3296, 912, 530, 76);
    st_qs = text(c, a, "st_qs", QStringLiteral("全删  F12"), Style::L, 3296, 764, 457, 76);
    st_del = text(c, a, "st_del", QStringLiteral("删除  Del"), Style::L, 3296, 672, 457, 76);
    st_qd = text(c, a, "st_qd", QStringLiteral("取单  F9"), Style::L, 3296, 576, 457, 76);
    st_gd = text(c, a, "st_gd", QStringLiteral("挂单  F8"), Style::L, 3296, 480, 457, 76);
    st_js = text(c, a, "st_js", QStringLiteral("结算  +"), Style::L, 3296, 388, 457, 76);
    dw_pos = grid(c, a, "dw_pos", QStringLiteral("dw_pos_det"), 18, 352, 3182, 1588, true);
    gb_2 = box(c, a, "gb_2", 23, 1944, 3950, 256);
    gb_1 = box(c, a, "gb_1", 23, 0, 3950, 328);
    gb_3 = box(c, a, "gb_3", 3232, 316, 741, 1620);
    // The design places, kept in layout units for the refit.
    const QList<std::pair<const char*, QRect>> design{
        {"dw_pos", {18, 352, 3182, 1588}},   {"gb_1", {23, 0, 3950, 328}},       {"gb_2", {23, 1944, 3950, 256}},
        {"gb_3", {3232, 316, 741, 1620}},    {"st_tm", {59, 2044, 1399, 92}},    {"sle_tm", {1422, 2032, 974, 112}},
        {"st_zje_t", {2491, 2052, 411, 88}}, {"st_zje", {2857, 2052, 699, 100}}, {"st_ck_t", {3026, 84, 293, 72}},
        {"st_yyy_t", {3026, 204, 293, 72}},  {"ddlb_ck", {3301, 72, 617, 92}},   {"ddlb_yyy", {3301, 204, 617, 92}}};
    for (const auto& [name, r] : design)
        for (QWidget* w : m_controls)
            if (w->objectName() == QLatin1String(name))
                m_units.insert(w, r);
    const QList<std::pair<rt::StaticText*, int>> labelRows{
        {st_js, 388},    {st_gd, 480},    {st_qd, 576},    {st_del, 672},  {st_qs, 764},
        {st_gsl, 912},   {st_gdj, 1008},  {st_zdzk, 1100}, {st_zp, 1196},  {st_hysk, 1344},
        {st_xjhy, 1444}, {st_cdxp, 1540}, {st_th, 1632},   {st_exit, 1820}};
    for (const auto& [label, y] : labelRows)
        m_units.insert(label, QRect(3296, y, label == st_gsl ? 530 : 457, 76));

    // Frames only: drawn behind what they frame. The captions reach a little
    // into the values beside them: the values are drawn over them.
    for (rt::GroupBox* g : {gb_1, gb_2, gb_3})
        g->lower();
    for (rt::StaticText* v : {st_hykh, st_hylx, st_hyzk, st_hyxm, st_zhye, st_ljjf, st_zje})
        v->raise();

    // Prices and amounts in the shown formats of document lines.
    gs_priceformat = bizcore::colFormat(QStringLiteral("2"), QStringLiteral("Price"), QStringLiteral("########0.00"));
    gs_amountformat =
        bizcore::colFormat(QStringLiteral("2"), QStringLiteral("BillMoney"), QStringLiteral("########0.00"));
    const QString price = rt::quoteLiteral(gs_priceformat), amount = rt::quoteLiteral(gs_amountformat);
    dw_pos->dataStore().modify(QStringLiteral("price.format=%1 storeprice.format=%1 inprice.format=%1 "
                                              "billmoney.format=%2")
                                   .arg(price, amount));

    const QList<std::pair<rt::StaticText*, void (w_pos::*)()>> labels{
        {st_zp, &w_pos::ue_zp},     {st_th, &w_pos::ue_th},     {st_exit, &w_pos::ue_exit}, {st_cdxp, &w_pos::ue_cdxp},
        {st_xjhy, &w_pos::ue_xjhy}, {st_hysk, &w_pos::ue_hysk}, {st_zdzk, &w_pos::ue_zdzk}, {st_gdj, &w_pos::ue_dpzk},
        {st_gsl, &w_pos::ue_gsl},   {st_qs, &w_pos::ue_delall}, {st_del, &w_pos::ue_del},   {st_qd, &w_pos::ue_qd},
        {st_gd, &w_pos::ue_gd},     {st_js, &w_pos::ue_js}};
    for (const auto& [label, event] : labels) {
        auto ev = event;
        label->onClicked = [this, ev] { (this->*ev)(); };
    }

    // One key map for the window, the grid and the entry box.
    sle_tm->installEventFilter(this);
    dw_pos->installEventFilter(this);
    dw_pos->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { selectLine(row); });
    dw_pos->on(QStringLiteral("rowfocuschanged"), [this](int row) { selectLine(row); });
    // Del edits a typed text; it deletes a line only while the box is empty.
    sle_tm->onKey = [this](int k, int) {
        if (k == 13)
            sle_tm_enter();
    };
    dw_pos->setFocusPolicy(Qt::ClickFocus);
    sle_tm->setFocus();
}

w_pos::~w_pos() = default;

const rt::EventTable<w_pos>& w_pos::userEvents()
{
    static const rt::EventTable<w_pos> table{
        {"ue_js", &w_pos::ue_js},
        {"ue_gd", &w_pos::ue_gd},
        {"ue_qd", &w_pos::ue_qd},
        {"ue_del", &w_pos::ue_del},
        {"ue_delall", &w_pos::ue_delall},
        {"ue_gsl", &w_pos::ue_gsl},
        {"ue_dpzk", &w_pos::ue_dpzk},
        {"ue_zdzk", &w_pos::ue_zdzk},
        {"ue_zp", &w_pos::ue_zp},
        {"ue_th", &w_pos::ue_th},
        {"ue_hysk", &w_pos::ue_hysk},
        {"ue_xjhy", &w_pos::ue_xjhy},
        {"ue_hyjf", &w_pos::ue_hyjf},
        {"ue_hycz", &w_pos::ue_hycz},
        {"ue_hyczcx", &w_pos::ue_hyczcx},
        {"ue_hyhk", &w_pos::ue_hyhk},
        {"ue_cdxp", &w_pos::ue_cdxp},
        {"ue_exit", &w_pos::ue_exit},
        {"ue_printset", &w_pos::ue_printset},
        {"ue_tmdy", &w_pos::ue_tmdy},
        {"ue_ghsyy", &w_pos::ue_ghsyy},
        {"ue_xgmm", &w_pos::ue_xgmm},
        {"ue_spxx", &w_pos::ue_spxx},
        {"ue_kccx", &w_pos::ue_kccx},
        {"ue_djcx", &w_pos::ue_djcx},
        {"ue_yybb", &w_pos::ue_yybb},
    };
    return table;
}

void w_pos::open()
{
    setTitle(QStringLiteral("POS前台收银（收银员：") + gs_username + QStringLiteral("）"));
    dw_dict->setTransObject(rt::sqlca());
    dw_dict->retrieve(QStringLiteral("仓库"));
    for (int r = 1; r <= dw_dict->rowCount(); ++r)
        ddlb_ck->addItem(dw_dict->getItemString(r, QStringLiteral("name")));
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);

    dw_ywy->setTransObject(rt::sqlca());
    dw_ywy->retrieve();
    int chosen = 0;
    for (int r = 1; r <= dw_ywy->rowCount(); ++r) {
        const QString name = dw_ywy->getItemString(r, QStringLiteral("name"));
        ddlb_yyy->addItem(name);
        if (name.trimmed() == gs_ywy)
            chosen = r;
    }
    if (chosen > 0)
        ddlb_yyy->selectItem(chosen);
    else if (ddlb_yyy->totalItems() > 0)
        ddlb_yyy->selectItem(1);

    dw_product->setTransObject(rt::sqlca());
    dw_product->retrieve();
    indexProducts();
    // Maximised when it shows, after its designed size is set: the size a
    // restore returns to.
    setWindowState(windowState() | Qt::WindowMaximized);
    sle_tm->setFocus();
}

void w_pos::activate() { gv_window = rt::WindowRef(this); }

Decimal w_pos::fu_js()
{
    dw_pos->acceptText();
    Decimal total(0);
    if (dw_pos->rowCount() > 0) {
        const Value v = dw_pos->dataStore().getItem(1, QStringLiteral("s_zhje"));
        total = v.isNull() ? Decimal(0) : v.toDecimal();
    }
    st_zje->setText(rt::format(Value(total), QStringLiteral("0.00")));
    return decimalOf(st_zje->text());
}

int w_pos::fu_js_row(int ll_row)
{
    dw_pos->acceptText();
    if (!bizcore::TillLine::applyRow(dw_pos->dataStore(), ll_row))
        return 1;
    dw_pos->acceptText();
    fu_js();
    return 1;
}

void w_pos::selectLine(int row)
{
    if (row <= 0 || row > dw_pos->rowCount())
        return;
    dw_pos->setRow(row);
    dw_pos->selectRow(0, false);
    dw_pos->selectRow(row, true);
}

bool w_pos::runKey(int k)
{
    using Command = void (w_pos::*)();
    static const QList<std::pair<int, Command>> map{
        {187, &w_pos::ue_js},     {119, &w_pos::ue_gd},   {120, &w_pos::ue_qd},   {46, &w_pos::ue_del},
        {123, &w_pos::ue_delall}, {112, &w_pos::ue_gsl},  {113, &w_pos::ue_dpzk}, {114, &w_pos::ue_zdzk},
        {115, &w_pos::ue_zp},     {116, &w_pos::ue_hysk}, {117, &w_pos::ue_xjhy}, {118, &w_pos::ue_cdxp},
        {27, &w_pos::ue_exit}};
    for (const auto& [code, command] : map) {
        if (code == k) {
            (this->*command)();
            return true;
        }
    }
    return false;
}

void w_pos::key(int k, int) { runKey(k); }

void w_pos::resize(int, int, int) { fitTo(widthUnits(), heightUnits()); }

void w_pos::fitTo(int W, int H)
{
    // Worked in layout units throughout, so that pixels never round a rule.
    auto g = [this](QWidget* w) { return m_units.value(w); };
    auto put = [this](QWidget* w, const QRect& r) {
        m_units.insert(w, r);
        rt::setGeometryUnits(w, r.x(), r.y(), r.width(), r.height());
    };
    auto setX = [&](QWidget* w, int x) { put(w, QRect(x, g(w).y(), g(w).width(), g(w).height())); };
    auto setY = [&](QWidget* w, int y) { put(w, QRect(g(w).x(), y, g(w).width(), g(w).height())); };
    auto setW = [&](QWidget* w, int v) { put(w, QRect(g(w).x(), g(w).y(), std::max(v, 0), g(w).height())); };
    auto setH = [&](QWidget* w, int v) { put(w, QRect(g(w).x(), g(w).y(), g(w).width(), std::max(v, 0))); };
    setW(dw_pos, W - 860);
    setH(dw_pos, H - g(gb_1).height() - g(gb_2).height() - 300);
    setW(gb_1, W - 100);
    setW(gb_2, W - 100);
    setY(gb_2, g(gb_1).height() + g(dw_pos).height());
    setY(st_tm, g(gb_2).y() + 100);
    for (QWidget* w : {static_cast<QWidget*>(sle_tm), static_cast<QWidget*>(st_zje_t), static_cast<QWidget*>(st_zje)})
        setY(w, g(st_tm).y());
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

bool w_pos::eventFilter(QObject* watched, QEvent* event)
{
    // The entry box and the grid would take some keys of the map for
    // themselves ("=", Del); the map comes first, once.
    if (event->type() == QEvent::KeyPress && (watched == sle_tm || watched == dw_pos)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int code = rt::virtualKeyCode(ke);
        if (watched == sle_tm && (code == 13 || (code == 46 && !sle_tm->text().isEmpty())))
            return false;
        if (code != 13 && runKey(code))
            return true;
    }
    return rt::MainWindow::eventFilter(watched, event);
}

void w_pos::indexProducts() { m_index.indexProducts(dw_product->dataStore()); }

QList<int> w_pos::searchProducts(const QString& t) const { return m_index.search(t); }

QList<w_pos::StockRow> w_pos::stockRows(const QString& store, const QString& productId)
{
    rt::RowSet rs;
    QList<StockRow> out;
    if (rt::sqlca().select(QStringLiteral("SELECT Ph, InPrice, Price, CD, Scrq, Bzq, Dqsj, Amount FROM T_Store WHERE "
                                          "Ck = ? AND PID = ? ORDER BY IID"),
                           {store, productId}, rs)
        != 0)
        return out;
    for (int r = 1; r <= rs.rowCount(); ++r)
        out.append({rs.value(r, 1), rs.value(r, 2), rs.value(r, 3), rs.value(r, 4), rs.value(r, 5), rs.value(r, 6),
                    rs.value(r, 7), rs.value(r, 8)});
    return out;
}
