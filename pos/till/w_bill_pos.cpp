// The networked till window: its controls, opening, totals, key map,
// resizing and close. Scanning and the member card are in
// w_bill_pos_scan.cpp, the commands in w_bill_pos_commands.cpp.

#include "pos/till/w_bill_pos.h"

#include "business/templates/column_settings.h"
#include "business/till/held_sales.h"
#include "business/till/till_line.h"
#include "business/till/till_paths.h"
#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "pos/service/field_lengths.h"
#include "pos/service/shop_data_service.h"
#include "pos/service/shop_session.h"
#include "pos/till/figure_room.h"
#include "pos/till/m_pos.h"
#include "pos/till/receipt_template.h"
#include "pos/till/server_notice.h"
#include "pos/till/till_grid.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/colour.h"
#include "runtime/core/profile.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/text_fit.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/serverwait.h"
#include "runtime/ui/stockpictures.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <numeric>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// The item of exactly that text selected; false when the list has none.
bool reselect(rt::DropDownListBox* box, const QString& text)
{
    for (int i = 1; i <= box->totalItems(); ++i)
        if (box->text(i) == text)
            return box->selectItem(i) > 0;
    return false;
}

constexpr qint64 kWindow = 134217739;
constexpr qint64 kWindowText = 33554432;
constexpr qint64 kEditBack = 1073741824;
constexpr qint64 kBlack = 0, kWhite = 16777215, kRed = 255, kBlue = 16711680, kNavy = 8388608;
constexpr int kWindowWidth = 5527, kWindowHeight = 2712;
constexpr int kStripMargin = 40; // between a strip's last control and its frame

// The places of one row of controls (left to right) moved and narrowed so
// that the row ends at right or before: each gap gives what lies beyond a
// small space, then each control gives what lies above its least width
// (least[i], its own width for a control that keeps it), each in
// proportion. A row that fits keeps its places.
QList<QRect> closeUp(QList<QRect> places, const QList<int>& least, int right)
{
    if (places.isEmpty())
        return places;
    constexpr int kMinGap = 20;
    int over = places.last().x() + places.last().width() - right;
    if (over <= 0)
        return places;
    auto share = [&over](const QList<int>& can) {
        QList<int> give(can.size(), 0);
        const qint64 total = std::accumulate(can.cbegin(), can.cend(), qint64(0));
        if (total <= 0 || over <= 0)
            return give;
        const int taken = int(std::min<qint64>(over, total));
        int given = 0;
        for (qsizetype i = 0; i < can.size(); ++i) {
            give[i] = int(qint64(taken) * can[i] / total);
            given += give[i];
        }
        // What the rounding left, from the first that can still give.
        for (qsizetype i = 0; i < can.size() && given < taken; ++i) {
            const int g = std::min(can[i] - give[i], taken - given);
            give[i] += g;
            given += g;
        }
        over -= given;
        return give;
    };
    QList<int> gaps(places.size(), 0), spare(places.size(), 0);
    for (qsizetype i = 1; i < places.size(); ++i)
        gaps[i] = std::max(places[i].x() - (places[i - 1].x() + places[i - 1].width()) - kMinGap, 0);
    const QList<int> gapGive = share(gaps);
    for (qsizetype i = 0; i < places.size(); ++i)
        spare[i] = std::max(places[i].width() - least.value(i, places[i].width()), 0);
    const QList<int> widthGive = share(spare);
    int shift = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        shift += gapGive[i];
        places[i].translate(-shift, 0);
        places[i].setWidth(places[i].width() - widthGive[i]);
        shift += widthGive[i];
    }
    return places;
}

} // namespace

w_bill_pos::w_bill_pos()
{
    setTitle(QStringLiteral("POS收银管理"));
    resizeUnits(kWindowWidth, kWindowHeight);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(rt::colorFromCode(kWindow));

    // The till's menu is its library's; without it the till still works
    // from its keys and labels.
    if (rt::ClassRegistry::global().findClass(QStringLiteral("pos::m_pos"))) {
        menu = qobject_cast<rt::Menu*>(
            rt::ClassRegistry::global().create(QStringLiteral("pos::m_pos"), rt::ClassKind::Menu));
        if (menu) {
            menu->setParent(this);
            if (auto* table = qobject_cast<bizcore::ItemTableMenu*>(menu))
                table->attachTo(this);
            else
                menu->attach(this);
        }
    }

    using namespace rt::ctl;
    constexpr unsigned B = 0;
    // Creation order: later rows lie over earlier ones until the raise below.
    static const rt::ControlRow rows[] = {
        {Plain, "mdi_1", "", 0, 0, 0, 0, 0, NoFocus},
        {Text, "st_14", "新手不会请点这", 2875, 232, 891, 88, 0, AlignCenter | NoFocus, 16, "黑体", 700, kRed, kWindow},
        {Picture, "p_1", "image/zsjt.png", 3762, 184, 201, 116, 0, NoFocus},
        {Edit, "sle_address", "", 1925, 2368, 1801, 100, 370, B, 12, nullptr, 400, kWindowText, kEditBack},
        {Text, "st_13", "地址：", 1714, 2380, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Edit, "sle_rem", "", 4018, 2368, 1367, 100, 360, B, 12, nullptr, 400, kWindowText, kEditBack},
        {Text, "st_rem", "备注：", 3817, 2380, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Edit, "sle_tel", "", 1074, 2368, 585, 100, 350, B, 12, nullptr, 400, kWindowText, kEditBack},
        {Text, "st_12", "电话：", 873, 2380, 251, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Edit, "sle_name", "", 2789, 2252, 494, 100, 350, B, 12, nullptr, 400, kWindowText, kEditBack},
        {Grid, "dw_th", "dw_pos_th", 4567, 16, 334, 132, 0, Hidden | NoFocus},
        {Text, "st_1", "生日：", 50, 2380, 251, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_jf", "0", 4992, 2272, 389, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Text, "st_ye", "0", 4425, 2272, 352, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Text, "st_jb", "", 3497, 2268, 302, 84, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Grid, "dw_cust", "dw_cust_pos", 4946, 16, 251, 132, 0, Hidden | NoFocus},
        {Text, "st_card", "", 1920, 2268, 626, 84, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Text, "st_zk", "0", 4009, 2272, 206, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Grid, "dw_size", "dw_product_size", 2519, 16, 389, 132, 0, Hidden | NoFocus},
        {Text, "st_11", "查询商品", 1335, 2048, 329, 80, 0, LinkLook | NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Edit, "sle_tm", "", 562, 2032, 731, 104, 350, B, 12, nullptr, 700, kWindowText, kWhite},
        {Text, "st_10", "扫条形码(F2)", 50, 2044, 585, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_9", "积分：", 4791, 2272, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_8", "余额：", 4224, 2272, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_7", "折扣：", 3817, 2272, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_6", "级别：", 3296, 2272, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_5", "姓名：", 2592, 2272, 233, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_4", "卡号：", 1714, 2272, 270, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_3", "查询会员", 1335, 2272, 329, 80, 0, LinkLook | NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Edit, "sle_card", "", 562, 2256, 731, 104, 350, B, 12, nullptr, 700, kWindowText, kWhite},
        {Text, "st_2", "刷会员卡(F3)", 46, 2272, 585, 80, 0, NoFocus, 12, nullptr, 700, kBlack, kWindow},
        {Text, "st_jz", "结账（F5）", 4174, 2036, 626, 112, 0, LinkLook | AlignRight | NoFocus, 18, nullptr, 700, kNavy,
         kWindow},
        {Text, "st_bcjf", "0", 1979, 1800, 325, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWhite},
        {Text, "st_bcjf_t", "本次积分", 1522, 1800, 448, 80, 0, AlignCenter | NoFocus, 12, nullptr, 700, kBlack,
         kWhite},
        {Text, "st_zje", "0", 3497, 2032, 622, 100, 0, NoFocus, 18, nullptr, 700, kBlue, kWindow},
        {Text, "st_zhje_t", "总金额：", 3035, 2032, 485, 100, 0, AlignCenter | NoFocus, 18, nullptr, 700, kNavy,
         kWindow},
        {Text, "st_zqje", "0", 1083, 1800, 448, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWhite},
        {Text, "st_zqje_t", "折前金额", 635, 1800, 416, 80, 0, AlignCenter | NoFocus, 12, nullptr, 700, kBlack, kWhite},
        {Text, "st_sl", "0", 462, 1800, 238, 80, 0, NoFocus, 12, nullptr, 700, kBlue, kWhite},
        {Text, "st_sl_t", "合计数量", 46, 1800, 407, 80, 0, AlignCenter | NoFocus, 12, nullptr, 700, kBlack, kWhite},
        {Grid, "dw_kc", "dw_store", 3241, 16, 352, 132, 0, Hidden | NoFocus},
        {DropDown, "ddlb_ck", "", 393, 208, 590, 92, 80, B, 12, nullptr, 400, kBlack, kWhite},
        {DropDown, "ddlb_ywy", "", 1422, 208, 590, 92, 0, ClickFocus, 12, nullptr, 400, kBlack, kWhite},
        {Grid, "dw_print", "", 2949, 16, 238, 132, 0, Hidden | NoFocus},
        {Grid, "dw_bill_m", "dw_bill", 3698, 16, 251, 132, 0, Hidden | NoFocus},
        {Text, "salesmanname_t", "营业员", 1029, 216, 384, 96, 0, LinkLook | AlignCenter | NoFocus, 12, nullptr, 400,
         kBlue, kWindow},
        {Text, "ck_t", "仓库", 37, 216, 343, 96, 0, LinkLook | AlignRight | NoFocus, 12, nullptr, 400, kBlue, kWindow},
        {Grid, "dw_det", "dw_bill_det_pos", 18, 336, 5403, 1632, 320},
        {Grid, "dw_product", "dw_product_find", 4087, 16, 453, 132, 0, Hidden | NoFocus},
        {Group, "gb_1", "", 18, 1964, 5403, 212, 0, NoFocus, 12, nullptr, 400, kWindowText, kWindow},
        {Group, "gb_2", "", 18, 2188, 5403, 304, 0, NoFocus, 12, nullptr, 400, kWindowText, kWindow},
        {Text, "st_birthday", "", 247, 2376, 622, 84, 0, NoFocus, 12, nullptr, 700, kBlue, kWindow},
        {Line, "ln_1", "", 5, 158, 5088, 4, 0, NoFocus},
    };
    const rt::ControlSet set(this, client(), rows, {"宋体", 12});
    set.bind("mdi_1", mdi_1)
        .bind("st_14", st_14)
        .bind("p_1", p_1)
        .bind("sle_address", sle_address)
        .bind("st_13", st_13)
        .bind("sle_rem", sle_rem)
        .bind("st_rem", st_rem)
        .bind("sle_tel", sle_tel)
        .bind("st_12", st_12)
        .bind("sle_name", sle_name)
        .bind("dw_th", dw_th)
        .bind("st_1", st_1)
        .bind("st_jf", st_jf)
        .bind("st_ye", st_ye)
        .bind("st_jb", st_jb)
        .bind("dw_cust", dw_cust)
        .bind("st_card", st_card)
        .bind("st_zk", st_zk)
        .bind("dw_size", dw_size)
        .bind("st_11", st_11)
        .bind("sle_tm", sle_tm)
        .bind("st_10", st_10)
        .bind("st_9", st_9)
        .bind("st_8", st_8)
        .bind("st_7", st_7)
        .bind("st_6", st_6)
        .bind("st_5", st_5)
        .bind("st_4", st_4)
        .bind("st_3", st_3)
        .bind("sle_card", sle_card)
        .bind("st_2", st_2)
        .bind("st_jz", st_jz)
        .bind("st_bcjf", st_bcjf)
        .bind("st_bcjf_t", st_bcjf_t)
        .bind("st_zje", st_zje)
        .bind("st_zhje_t", st_zhje_t)
        .bind("st_zqje", st_zqje)
        .bind("st_zqje_t", st_zqje_t)
        .bind("st_sl", st_sl)
        .bind("st_sl_t", st_sl_t)
        .bind("dw_kc", dw_kc)
        .bind("ddlb_ck", ddlb_ck)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("dw_print", dw_print)
        .bind("dw_bill_m", dw_bill_m)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ck_t", ck_t)
        .bind("dw_det", dw_det)
        .bind("dw_product", dw_product)
        .bind("gb_1", gb_1)
        .bind("gb_2", gb_2)
        .bind("st_birthday", st_birthday)
        .bind("ln_1", ln_1);
    m_controls = set.controls();
    for (const rt::ControlRow& r : rows)
        m_units.insert(set.control(r.name), QRect(r.x, r.y, r.width, r.height));
    {
        // The totals whole up to 99,999 pieces and 9,999,999.99 yuan, a
        // return's sign too; what follows a widened one moves along.
        const QString pieces = QStringLiteral("-99999"), money = QStringLiteral("-9999999.99");
        const QList<QList<std::pair<QWidget*, QString>>> rows{
            {{st_sl_t, {}},
             {st_sl, pieces},
             {st_zqje_t, {}},
             {st_zqje, money},
             {st_bcjf_t, {}},
             {st_bcjf, QStringLiteral("-9999999")}},
            {{st_10, {}}, {sle_tm, {}}, {st_11, {}}, {st_zhje_t, {}}, {st_zje, money}, {st_jz, {}}}};
        for (const auto& row : rows) {
            QList<RowPlace> places;
            for (const auto& [control, widest] : row)
                places.append({control, m_units.value(control), widest});
            const QList<QRect> fitted = roomForFigures(places);
            for (qsizetype i = 0; i < row.size(); ++i) {
                m_units.insert(row[i].first, fitted[i]);
                rt::setGeometryUnits(row[i].first, fitted[i].x(), fitted[i].y(), fitted[i].width(), fitted[i].height());
            }
        }
    }
    m_designed = m_units;
    {
        rt::DataStore& d = dw_det->dataStore();
        // Figures whole up to 99,999 pieces and 9,999,999.99 yuan (a return's
        // sign too); the columns right of a widened one move with it.
        for (const char* c : {"amount", "kc"})
            rt::fitColumnWidth(d, QString::fromLatin1(c), {QStringLiteral("-99999")});
        for (const char* c : {"storeprice", "price", "billmoney", "jf"})
            rt::fitColumnWidth(d, QString::fromLatin1(c), {QStringLiteral("-9999999.99")});
        // The totals strip lies over the grid's foot: the rows end above it.
        const QRect grid = m_units.value(dw_det), strip = m_units.value(st_sl_t);
        d.modify(QStringLiteral("rizazarori.Footer.Height=%1").arg(grid.y() + grid.height() - strip.y()));
        for (int c = 1; c <= d.columnCount(); ++c)
            for (const QString& object : {d.columnName(c), d.columnName(c) + QStringLiteral("_t")}) {
                bool ok = false;
                const int x = d.describe(object + QStringLiteral(".x")).remove(u'"').toInt(&ok);
                if (ok)
                    m_designedX.append({object, x});
            }
    }
    ln_1->setStyleSheet(QStringLiteral("color: rgb(166, 202, 240);"));
    ddlb_ck->setSorted(false);
    ddlb_ywy->setSorted(false);

    // Frames behind what they frame; the totals row over the grid's bottom strip.
    gb_1->lower();
    gb_2->lower();
    for (rt::StaticText* t : {st_sl_t, st_sl, st_zqje_t, st_zqje, st_bcjf_t, st_bcjf, st_birthday})
        t->raise();
    // The captions reach a little into the values beside them: the values
    // are drawn over them.
    for (QWidget* v : std::initializer_list<QWidget*>{sle_tm, sle_card, sle_name, sle_tel, sle_address, sle_rem,
                                                      st_card, st_jb, st_zk, st_ye, st_jf, st_zje, ddlb_ck, ddlb_ywy})
        v->raise();

    st_jz->onClicked = [this] { ue_sk(); };
    salesmanname_t->onClicked = [this] { salesmanname_t_clicked(); };
    ck_t->onClicked = [this] { ck_t_clicked(); };
    ddlb_ck->onSelectionChanged = [this](int) { ddlb_ck_changed(); };
    st_11->onClicked = [this] { st_11_clicked(); };
    st_3->onClicked = [this] { st_3_clicked(); };
    dw_th->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) {
        if (row <= 0)
            return;
        dw_th->setRow(row);
        dw_th->selectRow(0, false);
        dw_th->selectRow(row, true);
    });
    dw_det->on(QStringLiteral("itemchanged"), [this](int, const QString&, const QString&) { fu_js(); });
    // A value the cell refuses is dropped without a word.
    dw_det->on(QStringLiteral("itemerror"), [](int, const QString&, const QString&) { return 3; });
    dw_det->on(QStringLiteral("clicked"), [this](int, int, int row, const QString&) { highlightLine(row, false); });
    dw_det->on(QStringLiteral("rowfocuschanged"), [this](int row) { highlightLine(row, true); });
    dw_det->on(QStringLiteral("rbuttondown"), [this](int, int, int, const QString&) { popupCashierMenu(); });

    for (QWidget* w : std::initializer_list<QWidget*>{sle_tm, sle_card, sle_name, sle_tel, sle_rem, sle_address,
                                                      ddlb_ck, ddlb_ywy, dw_det})
        w->installEventFilter(this);
    // A product saved in the editor, or read by another window, sells here at once.
    connect(&ProductCaches::instance(), &ProductCaches::renewed, this, [this] { refreshCaches(); });
    rt::setLongWaitNotice([this](bool waiting) { longWait(waiting); });
}

w_bill_pos::~w_bill_pos() { rt::setLongWaitNotice({}); }

QString w_bill_pos::linesFilePath() { return bizcore::tillPath(QStringLiteral("poslist.txt")); }

QString w_bill_pos::heldFolder() { return bizcore::tillPath(QStringLiteral("BillFilePos")); }

QRect w_bill_pos::unitsOf(QWidget* control) const { return m_units.value(control); }

void w_bill_pos::showMessage(const QString& text)
{
    rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok);
}

namespace {

constexpr int kServerRetryMs = 1000;
// A checkout kept while no server answers waits as long as a sale whose
// commit answer was lost is settled: a failover's half minute with a
// connect's time to spare. Past it the cashier is told, and presses again.
constexpr qint64 kCheckoutWaitSeconds = 60;

} // namespace

QString w_bill_pos::serverNotice() const
{
    return m_serverNotice && !m_serverNotice->isHidden() ? m_serverNotice->text() : QString();
}

bool w_bill_pos::waitsForServer(const QString& why) const
{
    if (pairServers().isEmpty())
        return false;
    // A connection made again since (to a server about to go) is no answer:
    // a read lost with its server is waited for all the same.
    static const QStringList lost{QStringLiteral("没有连上数据库服务器"), QStringLiteral("与数据库服务器的连接已中断"),
                                  QStringLiteral("数据库服务器没有答复")};
    return !rt::sqlca().nativeHandle()
        || std::any_of(lost.begin(), lost.end(), [&](const QString& l) { return why.startsWith(l); });
}

void w_bill_pos::longWait(bool waiting)
{
    if (waiting) {
        // The till's own read, on a pair, its notice not up yet.
        if (!m_ownRead || !serverNotice().isEmpty() || pairServers().isEmpty())
            return;
        m_noticeForWait = true;
        waitForServer();
        m_serverRetry->stop();
        return;
    }
    // Answered after all: the notice goes, unless the read failed and the
    // till waits for a server now.
    if (std::exchange(m_noticeForWait, false) && m_serverNotice && !m_serverRetry->isActive())
        m_serverNotice->hide();
}

void w_bill_pos::sayReadFailed(const QString& why)
{
    if (!waitsForServer(why)) {
        showMessage(ShopDataService::readFailedText(why));
        return;
    }
    if (const QString code = sle_tm->text().trimmed(); !code.isEmpty())
        m_heldScans << code;
    sle_tm->clear();
    waitForServer();
}

void w_bill_pos::waitForServer()
{
    if (!m_serverNotice) {
        m_serverNotice = makeServerNotice(this);
        m_serverRetry = new QTimer(this);
        m_serverRetry->setSingleShot(true);
        connect(m_serverRetry, &QTimer::timeout, this, [this] { retryServer(); });
    }
    if (m_serverNotice->isHidden()) {
        m_waitingSince = rt::now();
        m_serverWhy.clear();
    }
    showServerNotice();
    m_serverRetry->start(kServerRetryMs);
}

void w_bill_pos::showServerNotice()
{
    const QStringList servers = pairServers();
    QString text = reconnectingText();
    // A failover answers within a connect through the pair; a refusal that
    // lasts past it (a certificate, a login) will not go by itself.
    const qint64 connectSeconds = qint64(rt::kPairTimeouts.connectSeconds) * std::max<qsizetype>(servers.size(), 1);
    if (!m_serverWhy.isEmpty() && m_waitingSince.secsTo(rt::now()) >= connectSeconds)
        text += u'\n' + m_serverWhy;
    if (m_checkoutKept)
        text += QStringLiteral("\n连上后继续结账");
    placeServerNotice(m_serverNotice, text, dw_det->geometry());
}

void w_bill_pos::retryServer()
{
    QList<rt::Value> row;
    // A new connection asks for the primary: it answers once a server takes writes.
    if (rt::sqlca().selectInto(QStringLiteral("SELECT 1"), {}, row) != 0) {
        m_serverWhy = rt::sqlca().sqlErrText();
        if (m_checkoutKept && m_waitingSince.secsTo(rt::now()) >= kCheckoutWaitSeconds) {
            m_checkoutKept = false;
            showServerNotice();
            // The reason names each server after the sentence, which says
            // already that none was reached.
            const QString lead = QStringLiteral("没有连上数据库服务器：");
            showMessage(QStringLiteral("没有连上数据库服务器，本单还没有结账，请稍后再按结账（F5）！")
                        + (m_serverWhy.startsWith(lead) ? m_serverWhy.mid(lead.size()) : m_serverWhy));
        } else {
            showServerNotice();
        }
        m_serverRetry->start(kServerRetryMs);
        return;
    }
    m_serverNotice->hide();
    const QStringList held = std::exchange(m_heldScans, {});
    for (qsizetype i = 0; i < held.size(); ++i) {
        sle_tm->setText(held.at(i));
        sle_tm_enter();
        if (!serverNotice().isEmpty()) {
            // Lost again: the rest waits with it.
            m_heldScans << held.mid(i + 1);
            return;
        }
    }
    sle_tm->setFocus();
    if (std::exchange(m_checkoutKept, false))
        ue_sk();
}

// ---------------------------------------------------------------- opening

void w_bill_pos::applyCaptions()
{
    if (gv_lang == QLatin1String("2")) {
        const QList<std::pair<rt::StaticText*, const char*>> traditional{{salesmanname_t, "營業員："},
                                                                         {st_sl_t, "數量合計："},
                                                                         {st_zqje_t, "折前金額："},
                                                                         {st_bcjf_t, "本次積分："},
                                                                         {st_10, "掃描條碼(F2)"},
                                                                         {st_zhje_t, "總金額："},
                                                                         {st_jz, "結賬(F5)"},
                                                                         {st_2, "刷會員卡(F3)"},
                                                                         {st_3, "查詢會員"},
                                                                         {st_4, "卡號："},
                                                                         {st_5, "姓名："},
                                                                         {st_6, "級別："},
                                                                         {st_7, "折扣："},
                                                                         {st_8, "余額："},
                                                                         {st_9, "積分："},
                                                                         {st_1, "生日："}};
        for (const auto& [label, text] : traditional)
            label->setText(QString::fromUtf8(text));
    }
    ck_t->setText(gv_ckname);

    // A shown column stands under the caption the column settings give it,
    // an empty one too; a column the settings keep hidden that a line shows
    // (a serial, a size) under theirs when they name it, else as designed.
    rt::DataStore& d = dw_det->dataStore();
    if (gv_showph == 1 || !gv_phname.trimmed().isEmpty())
        d.modify(QStringLiteral("ph_t.Text=%1").arg(rt::quoteLiteral(gv_phname)));
    if (gv_showsize == 1 || !gv_sizename.trimmed().isEmpty())
        d.modify(QStringLiteral("size_t.Text=%1").arg(rt::quoteLiteral(gv_sizename)));
    showLineColumns();

    const bool help = rt::profileString(bizcore::tillPath(QStringLiteral("System.ini")), QStringLiteral("User"),
                                        QStringLiteral("ShowHelp"), QStringLiteral("1"))
        == QLatin1String("1");
    st_14->setVisible(help);
    p_1->setVisible(help);
}

void w_bill_pos::open()
{
    gv_window = rt::WindowRef(this);
    setTitle(QStringLiteral("POS收银管理（收银员：") + gs_username + QStringLiteral("）"));
    gv_value1 = QStringLiteral("销售");
    if (auto* m = qobject_cast<m_pos*>(menu))
        m->applyTillChanges(gv_lang, gv_phname);
    applyCaptions();
    ue_open();
    // After the opening's reads, which bring the columns' lengths.
    limitToColumns(QStringLiteral("T_Bill"),
                   {{sle_name, "CustName"}, {sle_tel, "Tel"}, {sle_address, "Address"}, {sle_rem, "Rem"}});
    // Maximised when it shows, after its designed size is set: the size a
    // restore returns to.
    setWindowState(windowState() | Qt::WindowMaximized);
    sle_tm->setFocus();
}

void w_bill_pos::activate() { gv_window = rt::WindowRef(this); }

void w_bill_pos::openingReads(rt::ReadAhead& ahead)
{
    // What ue_open reads first: the shop's stock and the receipt's template.
    ShopDataService::shopStockAhead(ahead);
    if (const QString name = bizcore::f_poskey(QStringLiteral("ModelName")); !name.isEmpty())
        ShopDataService::templateByNameAhead(ahead, name);
}

void w_bill_pos::refreshCaches()
{
    rt::DataStore& p = dw_product->dataStore();
    p.setFilter(QString());
    p.filter();
    p.reset();
    if (gds_product && gds_product->rowCount() > 0)
        gds_product->rowsCopy(1, gds_product->rowCount(), rt::Buffer::Primary, p, 1, rt::Buffer::Primary);
    m_index.indexProducts(p);
    rt::DataStore& s = dw_size->dataStore();
    s.reset();
    if (gds_size)
        fillByName(s, *gds_size);
    m_index.indexSizes(s);
}

void w_bill_pos::loadStock() { loadStock(ShopDataService().shopStock()); }

void w_bill_pos::loadStock(const Rows& stock)
{
    dw_kc->dataStore().reset();
    if (!stock.ok)
        showMessage(ShopDataService::readFailedText(stock.error));
    fillByName(dw_kc->dataStore(), stock);
}

void w_bill_pos::ue_open()
{
    const QString name = bizcore::f_poskey(QStringLiteral("ModelName"));
    Rows stock, chosen;
    ShopDataService().tillOpening(name, &stock, &chosen);
    loadStock(stock);
    refreshCaches();
    loadStores();
    loadSalesmen(true);
    restoreLines();
    if (!name.isEmpty())
        loadTemplate(chosen);
    sle_tm->setFocus();
}

void w_bill_pos::loadStores()
{
    ddlb_ck->reset();
    for (const QString& store : ShopSession::stores())
        ddlb_ck->addItem(store);
    if (ddlb_ck->totalItems() > 0)
        ddlb_ck->selectItem(1);
}

void w_bill_pos::loadSalesmen(bool preselect)
{
    const QString store = ddlb_ck->text().trimmed();
    ddlb_ywy->reset();
    ddlb_ywy->addItem(QString());
    int shown = 1;
    if (gds_ywy) {
        for (int r = 1; r <= gds_ywy->rowCount(); ++r) {
            const QString ck = gds_ywy->getItemString(r, QStringLiteral("ck")).trimmed();
            if (ck != store && !ck.isEmpty())
                continue;
            const QString name = gds_ywy->getItemString(r, QStringLiteral("name"));
            const int at = ddlb_ywy->addItem(name);
            if (preselect && name.trimmed() == gs_username)
                shown = at;
        }
    }
    ddlb_ywy->selectItem(shown);
}

void w_bill_pos::restoreLines()
{
    dw_det->dataStore().reset();
    const QString path = linesFilePath();
    if (QFileInfo::exists(path)) {
        const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore::load(path, dw_det->dataStore());
        if (!r.ok)
            showMessage(QStringLiteral("上次未结商品读取没有成功！") + r.error);
    }
    fu_js();
}

void w_bill_pos::loadTemplate()
{
    const QString name = bizcore::f_poskey(QStringLiteral("ModelName"));
    if (name.isEmpty())
        return;
    loadTemplate(ShopDataService().templateByName(name));
}

void w_bill_pos::loadTemplate(const Rows& chosen)
{
    if (!chosen.ok)
        showMessage(ShopDataService::readFailedText(chosen.error));
    ReceiptTemplate::fromRow(chosen).publish();
}

void w_bill_pos::ue_userchanged()
{
    // The menu's commands reach the till again, whatever window was current.
    gv_window = rt::WindowRef(this);
    setTitle(QStringLiteral("前台收银管理（收银员：") + gs_username + QStringLiteral("）"));
    // The stores are the new cashier's. The sale on screen stays, and so do
    // its store and salesman where the new cashier may work in that store.
    const QString store = ddlb_ck->text(), salesman = ddlb_ywy->text();
    loadStores();
    if (reselect(ddlb_ck, store))
        return;
    loadSalesmen(false);
    reselect(ddlb_ywy, salesman);
}

void w_bill_pos::ue_refresh()
{
    const QString store = ddlb_ck->text(), salesman = ddlb_ywy->text();
    // What it renews (salesmen, dictionary, products, sizes, stock, the
    // receipt's template) in one round trip.
    rt::ReadAhead ahead(rt::sqlca());
    ShopSession::refreshReadsAhead(ahead);
    ShopSession::productReadsAhead(ahead);
    ShopDataService::shopStockAhead(ahead);
    if (const QString name = bizcore::f_poskey(QStringLiteral("ModelName")); !name.isEmpty())
        ShopDataService::templateByNameAhead(ahead, name);
    ahead.send();
    QString why;
    // The product list and its index follow the caches as they are renewed.
    for (bool (*read)(QString*) : {&ShopSession::refresh, &ShopSession::loadProducts, &ShopSession::loadSizes})
        if (!read(&why)) {
            showMessage(ShopDataService::readFailedText(why));
            break;
        }
    loadStock();
    loadStores();
    reselect(ddlb_ck, store);
    loadSalesmen(false);
    reselect(ddlb_ywy, salesman);
    loadTemplate();
    sle_tm->setFocus();
}

int w_bill_pos::productRow(const QString& productId)
{
    if (productId.isEmpty())
        return 0;
    if (const int r = m_index.productRow(productId); r > 0)
        return r;
    QString why;
    if (!ShopSession::loadProducts(&why)) {
        sayReadFailed(why);
        return 0;
    }
    if (const int r = m_index.productRow(productId); r > 0)
        return r;
    showMessage(QStringLiteral("商品资料中没有编号为【%1】的商品！").arg(productId.trimmed()));
    return 0;
}

void w_bill_pos::ue_set()
{
    brix::openByNameOrSay(QStringLiteral("w_bill_set"), Value(QStringLiteral("OUT")), this);
    ShopSession::loadColumns(QStringLiteral("1"), QStringLiteral("2"));
}

void w_bill_pos::ue_close() { rt::close(this); }

void w_bill_pos::ue_addrow() { dw_det->dataStore().insertRow(0); }

// ---------------------------------------------------------------- totals

int w_bill_pos::fu_js()
{
    dw_det->acceptText();
    rt::DataStore& d = dw_det->dataStore();
    auto sum = [&](const char* name) {
        const Value v = d.rowCount() > 0 ? d.getItem(1, QString::fromLatin1(name)) : Value();
        return (v.isNull() ? Decimal(0) : v.toDecimal()).round(2).normalized().toString();
    };
    st_sl->setText(sum("s_amount"));
    st_zqje->setText(sum("s_zqje"));
    st_bcjf->setText(sum("s_jf"));
    st_zje->setText(sum("s_zhje"));
    showLineColumns();
    return 1;
}

void w_bill_pos::showLineColumns()
{
    rt::DataStore& d = dw_det->dataStore();
    auto carried = [&](const char* column) {
        const QString name = QString::fromLatin1(column);
        for (int r = 1; r <= d.rowCount(); ++r)
            if (!d.getItemString(r, name).trimmed().isEmpty())
                return true;
        return false;
    };
    // Lines that differ only in colour, size or batch must not look alike:
    // a line carrying one shows its column whatever the settings say.
    const bool ph = gv_showph == 1 || carried("ph");
    const bool size = gv_showsize == 1 || carried("ys") || carried("size");
    const bool gg = gv_showgg == 1;
    const int shown = (ph ? 1 : 0) | (size ? 2 : 0) | (gg ? 4 : 0);
    if (shown == m_shownColumns)
        return;
    m_shownColumns = shown;
    // From the designed places, so that a column shown again stands where it
    // was designed; a hidden column takes its heading with it and the shown
    // ones close up.
    QString m;
    for (const auto& [object, x] : std::as_const(m_designedX))
        m += QStringLiteral("%1.X=%2 ").arg(object).arg(x);
    const auto visible = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    m += QStringLiteral("ph.Visible=%1 ph_t.Visible=%1 ys.Visible=%2 ys_t.Visible=%2 size.Visible=%2 "
                        "size_t.Visible=%2 gg.Visible=%3 gg_t.Visible=%3")
             .arg(visible(ph), visible(size), visible(gg));
    d.modify(m);
    bizcore::closeGridGaps(d);
}

int w_bill_pos::fu_js_row(int row)
{
    dw_det->acceptText();
    rt::DataStore& d = dw_det->dataStore();
    const bool inGrid = row >= 1 && row <= d.rowCount();
    // What the line holds that its prices do not give: the points a
    // redemption spent, and a return's commission, the sold line's stored
    // figure for the pieces taken back.
    const Value spent = inGrid ? d.getItem(row, QStringLiteral("jf")) : Value();
    const QString back = inGrid ? d.getItemString(row, QStringLiteral("backiid")).trimmed() : QString();
    if (!back.isEmpty() && !m_soldCommission.contains(back)) {
        // A line kept from an earlier opening: its own figure for its pieces.
        const Decimal pieces = decimalOf(d.getItem(row, QStringLiteral("amount")));
        m_soldCommission.insert(back, {-decimalOf(d.getItem(row, QStringLiteral("tcmoney"))), -pieces});
    }
    if (bizcore::TillLine::applyRow(d, row, bizcore::TillLine::Edition::Networked)) {
        // A redemption line spent nothing yet when a return brings it.
        if (isRedemption(d, row))
            d.setItem(row, QStringLiteral("jf"), spent.isNull() ? Value(Decimal(0)) : spent);
        if (!back.isEmpty()) {
            const auto [commission, sold] = m_soldCommission.value(back);
            const Decimal amount = decimalOf(d.getItem(row, QStringLiteral("amount")));
            d.setItem(row, QStringLiteral("tcmoney"),
                      sold.isZero() ? Decimal(0) : (commission * amount / sold).round(6));
        }
        dw_det->acceptText();
    }
    return fu_js();
}

void w_bill_pos::highlightLine(int row, bool scroll)
{
    if (row < 1 || row > dw_det->rowCount())
        return;
    dw_det->setRow(row);
    dw_det->selectRow(0, false);
    if (scroll)
        dw_det->scrollToRow(row);
    dw_det->selectRow(row, true);
}

void w_bill_pos::popupCashierMenu()
{
    // The window's own menu: a right-click makes no menu of its own.
    if (!menu)
        return;
    if (QAction* group = menu->menuAction(QStringLiteral("m_收银管理")); group && group->menu())
        group->menu()->popup(QCursor::pos());
}

// ---------------------------------------------------------------- keys, size, close

bool w_bill_pos::runKey(int k)
{
    switch (k) {
    case 113: sle_tm->setFocus(); return true;
    case 114: sle_card->setFocus(); return true;
    case 116: ue_sk(); return true;
    default: return false;
    }
}

void w_bill_pos::key(int k, int) { runKey(k); }

bool w_bill_pos::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int code = rt::virtualKeyCode(static_cast<QKeyEvent*>(event));
        if (runKey(code))
            return true;
        if (code == 13) {
            // Enter walks store, salesman, barcode; in the two entry fields it looks up.
            if (watched == ddlb_ck) {
                ddlb_ywy->setFocus();
                return true;
            }
            if (watched == ddlb_ywy) {
                sle_tm->setFocus();
                return true;
            }
            if (watched == sle_tm) {
                sle_tm_enter();
                return true;
            }
            if (watched == sle_card) {
                sle_card_enter();
                return true;
            }
        }
    }
    return rt::MainWindow::eventFilter(watched, event);
}

void w_bill_pos::resize(int, int, int) { fitTo(widthUnits()); }

void w_bill_pos::fitTo(int width)
{
    const int w = std::max(width - 80, 0);
    for (QWidget* c : {static_cast<QWidget*>(dw_det), static_cast<QWidget*>(gb_1), static_cast<QWidget*>(gb_2)}) {
        QRect r = m_units.value(c);
        r.setWidth(w);
        m_units.insert(c, r);
        rt::setGeometryUnits(c, r.x(), r.y(), r.width(), r.height());
    }
    QRect l = m_units.value(ln_1);
    l.setWidth(std::max(width - l.x(), 0));
    m_units.insert(ln_1, l);
    rt::setGeometryUnits(ln_1, l.x(), l.y(), l.width(), l.height());

    // Narrower than designed (a 1024-pixel screen), the strips' rows close
    // up so that each ends inside its frame: the gaps first, then the entry
    // fields and figures down to what their contents need (a card number, a
    // name, a birthday, a telephone, a balance), never the captions, so
    // that every caption and "结账（F5）" stay whole.
    struct Place {
        QWidget* control;
        int least = -1; // layout units; -1: keeps its width
    };
    const QList<Place> strips[] = {
        {{st_10}, {sle_tm}, {st_11}, {st_zhje_t}, {st_zje}, {st_jz}},
        {{st_2},
         {sle_card, 400},
         {st_3},
         {st_4},
         {st_card, 350},
         {st_5},
         {sle_name, 300},
         {st_6},
         {st_jb},
         {st_7},
         {st_zk, 150},
         {st_8},
         {st_ye, 260},
         {st_9},
         {st_jf, 250}},
        {{st_1}, {st_birthday, 420}, {st_12}, {sle_tel, 430}, {st_13}, {sle_address, 600}, {st_rem}, {sle_rem, 500}},
    };
    const int right = m_units.value(gb_1).x() + m_units.value(gb_1).width() - kStripMargin;
    for (const QList<Place>& strip : strips) {
        QList<QRect> places;
        QList<int> least;
        for (const Place& p : strip) {
            places << m_designed.value(p.control);
            least << (p.least < 0 ? places.last().width() : p.least);
        }
        places = closeUp(places, least, right);
        for (qsizetype i = 0; i < strip.size(); ++i) {
            m_units.insert(strip[i].control, places[i]);
            rt::setGeometryUnits(strip[i].control, places[i].x(), places[i].y(), places[i].width(), places[i].height());
        }
    }
}

void w_bill_pos::close()
{
    gv_value1.clear();
    dw_det->acceptText();
    const bizcore::HeldSaleStore::Result r = bizcore::HeldSaleStore::write(linesFilePath(), dw_det->dataStore());
    if (!r.ok)
        showMessage(QStringLiteral("未结商品保存没有成功！") + r.error);
}

} // namespace pos
