// A shop's own roads through the client, over a link to the chain's server
// as a shop has it across the internet: shop 1's client of the chain's demo
// from its own start (its program folder's DbServer names the link), then
// the login, the till from the desk, scans, a member's card, sales with
// their receipts, a return. Each walk runs in a fresh process of its own,
// as a new user's first use meets it (no statement's types, no cache of the
// session known yet), once with the demo's option 42 at 是 (the receipt
// previewed, then printed from the preview) and once at 否 (printed at
// once). For each road, the first time in the process and again: the round
// trips the link saw and the time taken. Not a Google Benchmark: a road
// happens once a session.
//
//   TARVO_BENCH_PG="host=… port=… user=…" [TARVO_BENCH_LINK_MS=10] [TARVO_ROADS_ONLY=pattern]
//     [TARVO_ROADS_SAY=1] bench_shop_roads
//
// TARVO_BENCH_LINK_MS: the time the link holds each direction (10: a round
// trip of 20 ms; 0: none, the trips still counted). Goals (round trips after
// the connection is made): start to the login window 3, the login to the
// desk 3, the till 3, the first scan of a product with size barcodes 1, the
// process's first scan of another 2, a scan of a product the till has read
// 1, a member's card 2, the till's 收款 to the payment window 1 (its options
// and the liveness of the server), a sale from the payment window's 收款 to
// its receipt printed and marked printed 3, the first walk-in sale of the
// process too, the handover's 确定交班 2, every unit 2 inside the shop's
// lock; then every entry of shop 1's desk
// and till menu and of the office's desk, each in a process of its own, as
// tests/pos/desk_walk.h walks it (each on the demo made anew): 3 to open
// (and again), 2 each command the window offers, 2 inside the shop's lock,
// a line's code and Enter in the delivery note 1 (without a customer and
// with one), a code the store holds in several rows to the product picker
// 2 and its pick to the line filled 2; where an entry's walk gave a stored
// document's command (查看, 修改, 打印, 删除), the same entry again in a
// process whose clock stands a month on, its list widened to last month
// (its 全部, or its start date and 查询) and only those commands given on
// what it then shows ("… (earlier month) …", the same goals). Every road
// ends when the event loop is idle after it. Every walk is judged from a
// program folder that learnt nothing, then walked again from one that
// learnt it, its figures printed beside the first. Exits 1 when a road
// failed or missed its goal.

#include "bench/link_relay.h"
#include "common/w_printview.h"
#include "pos/cash/w_pos_accend.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_th.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/menu.h"
#include "tests/pos/chain_client.h"
#include "tests/pos/desk_walk.h"
#include "tests/pos/walk_rows.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <libpq-fe.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

struct Road {
    QString name;
    int goal = -1; // round trips; -1: none
    long long trips = -1;
    double ms = 0;
    long long later = -1; // the same road from a folder that learnt it; -1: not walked so
};

std::vector<Road> roads;
QString preview; // "(42 是)" or "(42 否)", said in each line
benchlink::LinkRelay relay;
long long connectTrips = 0; // what making a connection costs at the link
long long mark = 0;
QElapsedTimer clock;

void begin()
{
    rt::sqlengine::takeLockedUnits();
    mark = relay.roundTrips();
    clock.restart();
}

void end(const QString& name, int goal, bool connects = false)
{
    Road r;
    r.name = name + QLatin1Char(' ') + preview;
    r.goal = goal;
    r.trips = relay.roundTrips() - mark - (connects ? connectTrips : 0);
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    roads.push_back(r);
    // The road's longest unit of work holding the shop's lock: every other
    // till of the shop waits through its trips.
    long long held = -1;
    for (const rt::sqlengine::LockedUnit& u : rt::sqlengine::takeLockedUnits())
        held = std::max(held, static_cast<long long>(u.trips));
    if (held >= 0) {
        Road l;
        l.name = name + QStringLiteral(", its longest unit inside the shop's lock ") + preview;
        l.goal = 2;
        l.trips = held;
        roads.push_back(l);
    }
}

// A code typed into the till's entry and Enter.
void scan(pos::w_bill_pos* w, const QString& code)
{
    w->sle_tm->setFocus();
    QTest::keyClicks(w->sle_tm, code);
    QTest::keyClick(w->sle_tm, Qt::Key_Return);
    QApplication::processEvents();
}

// 收款 (F5) in the till to the payment window open (the road `opening`,
// its goal 1), then 收款 (F5) in the payment window: the sale stored and its
// receipt printed, the road the caller ends. False when the payment window
// did not open.
// The receipt's preview, when option 42 shows one, printed from it as the
// cashier prints it.
void printPreviewWhenShown()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries] {
        auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget());
        if (w && !qobject_cast<pos::w_pos_pay*>(w)) {
            timer->deleteLater();
            if (auto* p = qobject_cast<w_printview*>(w))
                p->ue_print();
            else
                w->QWidget::close();
            return;
        }
        if (++*tries > 2000)
            timer->deleteLater();
    });
    timer->start();
}

bool sell(pos::w_bill_pos* w, const QString& opening, bool previewed)
{
    bool paid = false;
    tarvo::test::inModal([&](QWidget* m) {
        if (qobject_cast<pos::w_pos_pay*>(m)) {
            paid = true;
            end(opening, 1);
            if (previewed)
                printPreviewWhenShown();
            begin();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            m->close();
        }
    });
    w->sle_tm->setFocus();
    QTest::keyClick(w->sle_tm, Qt::Key_F5);
    QApplication::processEvents();
    return paid;
}

// A desk entry's walk through the link, its roads kept as they end.
struct EntryWalk {
    QString group, target;
    QString name; // "shop 销售管理/w_bill_list", as the test names it
    postest::DeskWalk walk;
    std::function<void()> act;

    // entry: "shop" or "office", then its group and target.
    EntryWalk(w_frame* frame, QPointer<pos::w_bill_pos> till, const QStringList& entry,
              tarvo::test::ScriptedDialogs& dialogs)
        : group(entry.value(1)), target(entry.value(2))
    {
        name =
            entry.value(0) + u' ' + (group.isEmpty() ? QStringLiteral("w_bill_pos/") + target : group + u'/' + target);
        walk.trips = [] { return relay.roundTrips(); };
        walk.answer = [&dialogs](int n) { dialogs.messages().answer(n); };
        walk.failed = [](const QString& fault) {
            std::printf("FAULT\t%s\n", qPrintable(QString(fault).replace(u'\t', u' ')));
            std::fflush(stdout);
        };
        walk.walked = [](const postest::WalkedRoad& r) {
            roads.push_back({r.name + u' ' + preview, r.goal, r.trips, r.ms});
            if (r.locked >= 0)
                roads.push_back({r.name + QStringLiteral(", inside the shop's lock ") + preview, 2, r.locked, 0});
        };
        act = [this, frame, till] {
            if (!group.isEmpty())
                postest::ChainClient::clickDesk(frame, group, target);
            else if (till)
                till->menu->click(target);
        };
    }
};

// One desk entry (shop's or office's: "office" first in TARVO_ROADS_ENTRY,
// then its group and target, tab-separated) walked as the test walks it:
// opened, every command it offers given, opened again; each road ended when
// the event loop is idle after it. Whether it gave a stored document's
// command, in *documents.
bool walkEntry(w_frame* frame, QPointer<pos::w_bill_pos> till, const QStringList& entry,
               tarvo::test::ScriptedDialogs& dialogs, bool* documents)
{
    EntryWalk e(frame, till, entry, dialogs);
    postest::DeskWalk& walk = e.walk;
    const QString& name = e.name;
    const std::function<void()>& act = e.act;
    // Each command given again too, its later use printed as a road of its own.
    walk.compared = [](const postest::WalkedRoad&, const postest::WalkedRoad&) {};
    if (e.group.isEmpty() && !till)
        return false;
    QPointer<rt::Window> opened;
    walk.road(
        name + QStringLiteral(" open"), 3, act, [&](rt::Window* modal) { walk.giveAll(name, modal, {}); }, &opened);
    if (opened && opened != till.data()) {
        walk.giveAll(name, opened, [&]() -> rt::Window* {
            QPointer<rt::Window> w;
            walk.road(name + QStringLiteral(" reopened"), 3, act, {}, &w);
            return w;
        });
        if (opened)
            walk.leave(opened);
    }
    // A command that ended the program (a login given up) leaves no process
    // to open the entry again in.
    if (rt::Session::instance().ended())
        return true;
    *documents = std::any_of(walk.given.cbegin(), walk.given.cend(), postest::documentCommand);
    // A line's code and Enter in the delivery note, last: the lines it types
    // change what a command would find.
    auto typeLine = [&](rt::Window* w) {
        if (w && w->className() == QLatin1String("w_bill_edit"))
            walk.codeAndEnter(name, w);
    };
    walk.road(name + QStringLiteral(" open again"), 3, act, typeLine, &opened);
    QPointer<rt::Window> note = opened;
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o);
            !note && w && w->isLive() && w->className() == QLatin1String("w_bill_edit"))
            note = w;
    if (note && note != till.data())
        typeLine(note);
    if (opened && opened != till.data())
        walk.leave(opened);
    postest::DeskWalk::idle();
    return true;
}

// The entry's stored documents of an earlier month (the child's clock a
// month on), walked as the test walks them.
bool walkEarlier(w_frame* frame, QPointer<pos::w_bill_pos> till, const QStringList& entry,
                 tarvo::test::ScriptedDialogs& dialogs)
{
    EntryWalk e(frame, till, entry, dialogs);
    if (e.group.isEmpty() && !till)
        return false;
    e.walk.earlierMonth(e.name, e.act, till);
    postest::DeskWalk::idle();
    return true;
}

} // namespace

namespace {

// A child's walk: from the client's start to the login window ("start"),
// to the till and a size barcode's first scan ("size"), the till's roads
// with their sales and a return ("walk"), the login's desk entries
// ("entries"), one entry's walk ("desk") or its earlier month's
// ("earlier"). Prints its roads to the parent (and DOCUMENTS where a desk
// entry's walk gave a stored document's command).
int walk(const QString& what, bool previewed)
{
    preview = previewed ? QStringLiteral("(42 是)") : QStringLiteral("(42 否)");
    const QByteArray server = qgetenv("TARVO_BENCH_PG");
    const QString host = QString::fromUtf8(server).section(QStringLiteral("host="), 1).section(u' ', 0, 0);
    const QString port = QString::fromUtf8(server).section(QStringLiteral("port="), 1).section(u' ', 0, 0);
    const int delay =
        qEnvironmentVariableIsSet("TARVO_BENCH_LINK_MS") ? qEnvironmentVariableIntValue("TARVO_BENCH_LINK_MS") : 10;
    if (!relay.start(host.toStdString(), port.isEmpty() ? 5432 : port.toInt(), delay)) {
        std::fprintf(stderr, "the link could not listen\n");
        return 2;
    }
    if (!postest::ChainClient::loadLibraries()) {
        std::fprintf(stderr, "the libraries did not load\n");
        return 2;
    }
    const QString database = qEnvironmentVariable("TARVO_ROADS_DB");
    const QString login = qEnvironmentVariable("TARVO_ROADS_LOGIN");
    const QString folder = qEnvironmentVariable("TARVO_ROADS_FOLDER");
    const QStringList entry = qEnvironmentVariable("TARVO_ROADS_ENTRY").split(u'\t');
    const bool office = entry.value(0) == QLatin1String("office");
    QList<int> quits;
    clienttest::resetSession(&quits);
    clienttest::resetGlobals();
    QDir::setCurrent(folder);
    // Each walk a minute after the one before, as users sign in at times of
    // their own: the same second would give the login's log the key the
    // last walk's took, and the walk would pay for finding another.
    // An earlier month's walk a month on: the demo's documents are then
    // last month's.
    rt::FixedClock clockAt(QDateTime(what == QLatin1String("earlier") ? QDate(2026, 4, 2) : QDate(2026, 3, 2),
                                     QTime(17, 30).addSecs(60 * qEnvironmentVariableIntValue("TARVO_ROADS_MINUTE"))));
    tarvo::test::ScriptedDialogs dialogs;
    // TARVO_ROADS_SAY: each message a walk's windows say, on stderr (why a
    // road ended where it did).
    if (qEnvironmentVariableIsSet("TARVO_ROADS_SAY"))
        dialogs.messages().onShown = [](const tarvo::test::ShownMessage& m) {
            std::fprintf(stderr, "said: %s\n", qPrintable(m.text));
        };
    QTemporaryDir out;
    rt::PrintFileScope printed(out.filePath(QStringLiteral("receipt.pdf")));
    // Shop 1's program folder: its server is the link.
    QFile ini(QDir(folder).filePath(QStringLiteral("System.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || ini.write(QStringLiteral("[Server]\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\n%4"
                                    "Server=localhost\r\nDbServer=127.0.0.1:%1/%2\r\nDbUser=%3\r\n")
                         .arg(relay.port())
                         .arg(database, login, office ? QString() : QStringLiteral("RegID=1\r\n"))
                         .toUtf8())
            < 0) {
        std::fprintf(stderr, "the program folder\n");
        return 2;
    }
    ini.close();
    {
        // What a connection costs at the link, to count the roads after it;
        // its farewell passed before the first road begins.
        const long long before = relay.roundTrips();
        const QByteArray info =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(relay.port()).arg(database, login).toUtf8();
        PGconn* c = PQconnectdb(info.constData());
        const bool up = PQstatus(c) == CONNECTION_OK;
        const long long made = relay.roundTrips() - before;
        PQfinish(c);
        if (!up) {
            std::fprintf(stderr, "no connection through the link\n");
            return 2;
        }
        connectTrips = made;
        QThread::msleep(static_cast<unsigned long>(2 * delay + 50));
        std::printf("CONNECT\t%lld\n", connectTrips);
    }

    bool ok = true;
    delivo client;
    bool atLogin = false;
    clienttest::whenModal([&] {
        auto* w = clienttest::openWindow<w_login>(QStringLiteral("w_login"));
        if (!w)
            return;
        atLogin = true;
        // The road ends when the event loop is idle after the window shows.
        postest::DeskWalk::idle();
        end(QStringLiteral("start to the login window"), 3, true);
        if (what == QLatin1String("start")) {
            w->cb_cancel->triggerClicked();
            return;
        }
        w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(QStringLiteral("admin")));
        w->sle_pwd->setText(QStringLiteral("888888"));
        begin();
        clienttest::whenModal([] {
            // The desk's reminder after the login: the desk is there, the
            // road over once the event loop is idle after it.
            postest::DeskWalk::idle();
            end(QStringLiteral("login to the desk"), 3);
            if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
                rt::close(reminder);
        });
        w->cb_ok->triggerClicked();
    });
    if (rt::sqlca().isConnected())
        rt::sqlca().disconnect();
    begin();
    rt::Session::instance().start(&client, QString());
    QApplication::processEvents();
    auto report = [&] {
        for (const Road& r : roads)
            std::printf("ROAD\t%s\t%d\t%lld\t%.1f\n", qPrintable(r.name), r.goal, r.trips, r.ms);
        std::fflush(stdout);
    };
    if (what == QLatin1String("start")) {
        report();
        return atLogin ? 0 : 1;
    }
    auto* frame = clienttest::openWindow<w_frame>("w_frame");
    if (!atLogin || !frame) {
        std::fprintf(stderr, "the client did not reach its desk\n");
        return 1;
    }
    if (roads.size() < 2)
        end(QStringLiteral("login to the desk"), 3);
    postest::DeskWalk::idle();
    if (what == QLatin1String("entries")) {
        // The entries the login's desk (and the shop's till menu) give.
        QList<postest::DeskEntry> found = postest::DeskWalk::entries(frame);
        pos::w_bill_pos* till = nullptr;
        if (!office
            && postest::ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos"))) {
            postest::DeskWalk::idle();
            till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
            found += postest::DeskWalk::tillEntries(till);
        }
        for (const postest::DeskEntry& e : found)
            if (postest::leftOut(e.name.section(u'/', -1)).isEmpty())
                std::printf("ENTRY\t%s\t%s\n", qPrintable(e.group), qPrintable(e.target));
        std::fflush(stdout);
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        QApplication::processEvents();
        return 0;
    }
    if (what == QLatin1String("desk") || what == QLatin1String("earlier")) {
        pos::w_bill_pos* till = nullptr;
        if (entry.value(1).isEmpty()
            && postest::ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos"))) {
            postest::DeskWalk::idle();
            till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
            if (till && till->ddlb_ywy->text().trimmed().isEmpty())
                till->ddlb_ywy->selectItem(2);
            rt::sqlengine::forgetPostgresTypes();
        }
        bool documents = false;
        ok = what == QLatin1String("earlier") ? walkEarlier(frame, till, entry, dialogs)
                                              : walkEntry(frame, till, entry, dialogs, &documents);
        report();
        if (documents)
            std::printf("DOCUMENTS\n");
        std::fflush(stdout);
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        QApplication::processEvents();
        return ok ? 0 : 1;
    }

    pos::w_bill_pos* till = nullptr;
    for (const char* when : {"", " again"}) {
        if (what != QLatin1String("walk") && till)
            break;
        if (till)
            rt::close(till);
        QApplication::processEvents();
        begin();
        if (postest::ChainClient::clickDesk(frame, QStringLiteral("门店管理"), QStringLiteral("w_bill_pos")))
            till = clienttest::openWindow<pos::w_bill_pos>("w_bill_pos");
        end(QStringLiteral("the till from the desk") + QString::fromLatin1(when), 3);
        if (!till) {
            std::fprintf(stderr, "the till did not open\n");
            return 1;
        }
    }
    if (till->ddlb_ywy->text().trimmed().isEmpty())
        till->ddlb_ywy->selectItem(2);
    if (what == QLatin1String("size")) {
        // A white M T-shirt's size barcode, the process's first scan.
        begin();
        scan(till, QStringLiteral("2000002010029"));
        end(QStringLiteral("the first scan of a product with size barcodes"), 1);
        if (till->dw_det->rowCount() != 1) {
            std::fprintf(stderr, "the size barcode added no line\n");
            ok = false;
        }
        begin();
        scan(till, QStringLiteral("2000002010029"));
        end(QStringLiteral("the same size barcode again"), 1);
        report();
        // Nothing kept of the scans for the next walk.
        till->dw_det->reset();
        rt::close(till);
        QApplication::processEvents();
        return ok ? 0 : 1;
    }
    for (int sale = 1; sale <= 2; ++sale) {
        const QString nth = sale == 1 ? QString() : QStringLiteral(" (a later sale, a member's)");
        begin();
        scan(till, QStringLiteral("2000001000038"));
        end(QStringLiteral("a scan of a product") + nth, sale == 1 ? 2 : 1);
        begin();
        scan(till, QStringLiteral("2000001000038"));
        end(QStringLiteral("the same product again") + nth, 1);
        if (sale == 2) {
            begin();
            till->sle_card->setFocus();
            QTest::keyClicks(till->sle_card, QStringLiteral("13800000213"));
            QTest::keyClick(till->sle_card, Qt::Key_Return);
            QApplication::processEvents();
            end(QStringLiteral("a member's card read"), 2);
        }
        begin();
        const bool paid = sell(till, QStringLiteral("the till's 收款 to the payment window") + nth, previewed);
        end(sale == 1 ? QStringLiteral("the first walk-in sale, 收款 to its receipt printed")
                      : QStringLiteral("a sale, 收款 to its receipt printed") + nth,
            3);
        if (!paid || till->dw_det->rowCount() != 0) {
            std::fprintf(stderr, "the sale was not stored: %s\n",
                         qPrintable(dialogs.messages().texts().join(QStringLiteral(" / "))));
            ok = false;
        }
    }

    // A return of a line of the last sale, found by its number in 退货管理,
    // then paid back through the same checkout.
    {
        QList<rt::Value> last;
        rt::sqlca().selectInto(QStringLiteral("SELECT BillNO FROM T_Bill WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"),
                               {}, last);
        bool found = false;
        begin();
        tarvo::test::inModal([&](QWidget* m) {
            auto* th = qobject_cast<pos::w_pos_th*>(m);
            if (!th) {
                m->close();
                return;
            }
            th->tab_1->selectTab(2);
            th->sle_value->setText(last.value(0).toString());
            th->cb_find->triggerClicked();
            found = th->dw_th->rowCount() > 0;
            th->dw_th->setRow(1);
            th->sle_amount->setText(QStringLiteral("1"));
            th->cb_th->triggerClicked();
        });
        till->ue_thgl();
        QApplication::processEvents();
        end(QStringLiteral("a sold line found and taken back"), -1);
        begin();
        const bool paid = found && till->dw_det->rowCount() == 1
            && sell(till, QStringLiteral("the till's 收款 to the payment window (a return)"), previewed);
        end(QStringLiteral("a return, 收款 to its receipt printed"), 3);
        if (!paid || till->dw_det->rowCount() != 0) {
            std::fprintf(stderr, "the return was not stored: %s\n",
                         qPrintable(dialogs.messages().texts().join(QStringLiteral(" / "))));
            ok = false;
        }
    }
    // The cashier's handover at the end of the walk: 100 handed in.
    {
        bool closed = false;
        tarvo::test::inModal([&](QWidget* m) {
            auto* w = qobject_cast<pos::w_pos_accend*>(m);
            if (!w) {
                m->close();
                return;
            }
            w->em_money->setValue(rt::Value(rt::Decimal(100)));
            w->sle_pwd->setText(QStringLiteral("888888"));
            begin();
            w->cb_ok->triggerClicked();
            QApplication::processEvents();
            end(QStringLiteral("收银交班 确定交班"), 2);
            closed = true;
            if (w->isLive())
                rt::close(w);
        });
        till->menu->click(QStringLiteral("m_收银交班"));
        QApplication::processEvents();
        if (!closed || !dialogs.messages().texts().contains(QStringLiteral("交班操作成功！"))) {
            std::fprintf(stderr, "the handover was not stored: %s\n",
                         qPrintable(dialogs.messages().texts().join(QStringLiteral(" / "))));
            ok = false;
        }
    }
    report();
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
            rt::close(w);
    QApplication::processEvents();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray server = qgetenv("TARVO_BENCH_PG");
    if (server.isEmpty()) {
        std::fprintf(stderr, "TARVO_BENCH_PG is not set\n");
        return 2;
    }
    // The chain's demo is made on the server directly; only the client's
    // own connections go through the link.
    qputenv("TARVO_TEST_PG", server);
    if (const QString child = qEnvironmentVariable("TARVO_ROADS_WALK"); !child.isEmpty())
        return walk(child.section(u' ', 0, 0), child.section(u' ', 1) == QLatin1String("yes"));
    const int delay =
        qEnvironmentVariableIsSet("TARVO_BENCH_LINK_MS") ? qEnvironmentVariableIntValue("TARVO_BENCH_LINK_MS") : 10;
    if (!postest::ChainClient::loadLibraries()) {
        std::fprintf(stderr, "the libraries did not load\n");
        return 2;
    }
    postest::ChainClient shop;
    QString why;
    if (!shop.setUp(&why) || !postest::addDemoDocuments(*shop.demo, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    bool ok = true;
    QString connects;
    // Each walk in a process of its own: nothing of an earlier one known.
    int minute = 0;
    // A walk in a child process of its own; its ENTRY lines in *entries,
    // whether it gave a stored document's command in *documents.
    auto run = [&](const char* what, const char* option, const QString& entry, QList<QStringList>* entries,
                   bool* documents = nullptr) {
        rt::Transaction& owner = shop.demo->owner;
        if (owner.execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '42'"),
                          {rt::Value(QString::fromUtf8(option))})
                < 0
            || owner.commit() != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(owner.sqlErrText()));
            ok = false;
            return;
        }
        const bool office = entry.startsWith(QLatin1String("office"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_ROADS_WALK"),
                   QString::fromLatin1(what) + QLatin1Char(' ')
                       + QLatin1String(option == std::string_view("是") ? "yes" : "no"));
        env.insert(QStringLiteral("TARVO_ROADS_MINUTE"), QString::number(minute++));
        env.insert(QStringLiteral("TARVO_ROADS_DB"), shop.demo->chain.database());
        env.insert(QStringLiteral("TARVO_ROADS_LOGIN"),
                   office ? shop.demo->chain.officeLogin() : shop.demo->chain.shopLogin(QStringLiteral("1")));
        env.insert(QStringLiteral("TARVO_ROADS_FOLDER"), shop.demo->folder.path());
        env.insert(QStringLiteral("TARVO_ROADS_ENTRY"), entry);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        const QString said = QString::fromLatin1(what) + u' ' + QString(entry).replace(u'\t', u' ');
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) {
            std::fprintf(stderr, "the walk \"%s\" did not end\n", qPrintable(said));
            child.kill();
            child.waitForFinished();
            ok = false;
            return;
        }
        if (child.exitCode() != 0) {
            std::fprintf(stderr, "the walk \"%s\" (42 %s) failed\n", qPrintable(said), option);
            ok = false;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('\t');
            if (f.value(0) == "CONNECT") {
                connects = QString::fromUtf8(f.value(1));
            } else if (f.value(0) == "DOCUMENTS" && documents) {
                *documents = true;
            } else if (f.value(0) == "ENTRY" && entries) {
                entries->append({QString::fromUtf8(f.value(1)), QString::fromUtf8(f.value(2))});
            } else if (f.value(0) == "FAULT") {
                std::printf("! not stored: %s (42 %s)\n", f.value(1).constData(), option);
                ok = false;
            } else if (f.value(0) == "ROAD" && f.size() == 5) {
                Road r;
                r.name = QString::fromUtf8(f.at(1));
                r.goal = f.at(2).toInt();
                r.trips = f.at(3).toLongLong();
                r.ms = f.at(4).toDouble();
                roads.push_back(r);
            }
        }
    };
    // A walk judged from a program folder that learnt nothing (a new PC's
    // first use), then from a fresh process that reads what that walk
    // learnt (its figures told beside the first); each on the demo made
    // anew, so that what one walk stored (a sale, a handover, a deleted
    // document) is no other's. Whether the judged walk gave a stored
    // document's command, in *documents.
    auto twice = [&](const char* what, const char* option, const QString& entry, bool* documents = nullptr) {
        const size_t told = roads.size();
        QByteArray learnt;
        for (const bool judged : {true, false}) {
            shop.tearDown();
            if (!shop.setUp(&why) || !postest::addDemoDocuments(*shop.demo, &why)
                || (!learnt.isEmpty() && !shop.demo->folder.writeFile("OpeningReads.json", learnt))) {
                std::fprintf(stderr, "%s\n", qPrintable(why));
                return false;
            }
            const size_t first = roads.size();
            run(what, option, entry, nullptr, judged ? documents : nullptr);
            if (!judged) {
                for (size_t i = first; i < roads.size(); ++i)
                    for (size_t j = told; j < first; ++j)
                        if (roads[j].name == roads[i].name && roads[j].later < 0) {
                            roads[j].later = roads[i].trips;
                            break;
                        }
                roads.resize(first);
            }
            QFile kept(shop.demo->folder.filePath(QStringLiteral("OpeningReads.json")));
            learnt = kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
        }
        return true;
    };
    // TARVO_ROADS_ONLY: a pattern; only the walks it finds in their names
    // ("start", "size", "walk", "shop 销售管理/w_bill_list") are walked.
    const QRegularExpression only(qEnvironmentVariable("TARVO_ROADS_ONLY"));
    auto wanted = [&only](const QString& name) { return only.pattern().isEmpty() || only.match(name).hasMatch(); };
    for (const char* what : {"start", "size", "walk"})
        for (const char* option : {"是", "否"})
            if (wanted(QString::fromLatin1(what)) && !twice(what, option, QString()))
                return 2;
    // Every entry of the shop's desk and till menu, then the office's desk,
    // each walked in a process of its own, in the order the desk gives them.
    for (const QString login : {QStringLiteral("shop"), QStringLiteral("office")}) {
        QList<QStringList> entries;
        run("entries", "是", login, &entries);
        for (const QStringList& e : entries) {
            if (!wanted(login + u' ' + (e.value(0).isEmpty() ? QStringLiteral("w_bill_pos") : e.value(0)) + u'/'
                        + e.value(1)))
                continue;
            const QString entry = login + u'\t' + e.value(0) + u'\t' + e.value(1);
            bool documents = false;
            if (!twice("desk", "是", entry, &documents))
                return 2;
            // Where it gave a stored document's command: the same on an
            // earlier month's documents.
            if (documents && !twice("earlier", "是", entry))
                return 2;
        }
    }

    std::printf("through a link of %d ms each way; a connection costs %s round trips there, left out of the "
                "roads that make one; each walk from a fresh process of its own on a demo made anew, from a "
                "program folder that learnt nothing (later: from one that learnt it)\n",
                delay, qPrintable(connects));
    std::printf("%-70s %6s %6s %6s %9s\n", "road", "trips", "later", "goal", "ms");
    for (const Road& r : roads) {
        const bool met = r.goal < 0 || r.trips <= r.goal;
        ok = ok && met;
        std::printf("%-70s %6lld %6s %6s %9.1f%s\n", qPrintable(r.name), r.trips,
                    r.later < 0 ? "-" : qPrintable(QString::number(r.later)),
                    r.goal < 0 ? "-" : qPrintable(QString::number(r.goal)), r.ms, met ? "" : "  ! missed");
    }
    shop.tearDown();
    return ok ? 0 : 1;
}
