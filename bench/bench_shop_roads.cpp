// A shop's own roads through the client, over a link to the chain's server
// as a shop has it across the internet: shop 1's client of the chain's demo
// from its own start (its program folder's DbServer names the link), then
// the login, the till from the desk, scans, a member's card, sales with
// their receipts, a return. For each road, the first time in the session and again:
// the round trips the link saw and the time taken. Not a Google Benchmark:
// a road happens once a session.
//
//   TARVO_BENCH_PG="host=… port=… user=…" [TARVO_BENCH_LINK_MS=10] bench_shop_roads
//
// TARVO_BENCH_LINK_MS: the time the link holds each direction (10: a round
// trip of 20 ms; 0: none, the trips still counted). Goals (round trips after
// the connection is made): start to the login window 3, the login to the
// desk 6, the till 3, a scan of a product the till has read 1, the till's
// 收款 to the payment window 1 (its options and the liveness of the
// server), a sale from the payment window's 收款 to its receipt printed
// and marked printed 3. Exits 1 when a road failed or missed its goal.

#include "bench/link_relay.h"
#include "pos/checkout/w_pos_pay.h"
#include "pos/till/w_bill_pos.h"
#include "pos/till/w_pos_th.h"
#include "tests/pos/chain_client.h"
#include "tests/support/modal_closer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <libpq-fe.h>

#include <cstdio>
#include <vector>

namespace {

struct Road {
    QString name;
    int goal = -1; // round trips; -1: none
    long long trips = -1;
    double ms = 0;
};

std::vector<Road> roads;
benchlink::LinkRelay relay;
long long connectTrips = 0; // what making a connection costs at the link
long long mark = 0;
QElapsedTimer clock;

void begin()
{
    mark = relay.roundTrips();
    clock.restart();
}

void end(const QString& name, int goal, bool connects = false)
{
    Road r;
    r.name = name;
    r.goal = goal;
    r.trips = relay.roundTrips() - mark - (connects ? connectTrips : 0);
    r.ms = double(clock.nsecsElapsed()) / 1e6;
    roads.push_back(r);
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
bool sell(pos::w_bill_pos* w, const QString& opening)
{
    bool paid = false;
    tarvo::test::inModal([&](QWidget* m) {
        if (qobject_cast<pos::w_pos_pay*>(m)) {
            paid = true;
            end(opening, 1);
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
    postest::ChainClient shop;
    QString why;
    if (!shop.setUp(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    // The receipt printed at once, not shown first: the road ends with it
    // marked printed.
    rt::Transaction& owner = shop.demo->owner;
    if (owner.execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'")) < 0
        || owner.commit() != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(owner.sqlErrText()));
        return 2;
    }
    const QString database = shop.demo->chain.database();
    const QString login = shop.demo->chain.shopLogin(QStringLiteral("1"));
    // Shop 1's program folder: its server is the link.
    shop.demo->folder.writeFile(
        "System.ini",
        QStringLiteral("[Server]\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\nRegID=1\r\nServer=localhost\r\n"
                       "DbServer=127.0.0.1:%1/%2\r\nDbUser=%3\r\n")
            .arg(relay.port())
            .arg(database, login)
            .toUtf8());
    {
        // What a connection costs at the link, to count the roads after it.
        const long long before = relay.roundTrips();
        const QByteArray info =
            QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(relay.port()).arg(database, login).toUtf8();
        PGconn* c = PQconnectdb(info.constData());
        const bool up = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        if (!up) {
            std::fprintf(stderr, "no connection through the link\n");
            return 2;
        }
        connectTrips = relay.roundTrips() - before;
    }

    bool ok = true;
    delivo client;
    bool atLogin = false;
    clienttest::whenModal([&] {
        auto* w = clienttest::openWindow<w_login>(QStringLiteral("w_login"));
        if (!w)
            return;
        atLogin = true;
        end(QStringLiteral("start to the login window"), 3, true);
        w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(QStringLiteral("admin")));
        w->sle_pwd->setText(QStringLiteral("888888"));
        begin();
        clienttest::whenModal([] {
            // The desk's reminder after the login: the desk is there.
            end(QStringLiteral("login to the desk"), 6);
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
    auto* frame = clienttest::openWindow<w_frame>("w_frame");
    if (!atLogin || !frame) {
        std::fprintf(stderr, "the client did not reach its desk\n");
        return 1;
    }
    if (roads.size() < 2)
        end(QStringLiteral("login to the desk"), 6);

    pos::w_bill_pos* till = nullptr;
    for (const char* when : {"", " again"}) {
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
    for (int sale = 1; sale <= 2; ++sale) {
        const QString nth = sale == 1 ? QString() : QStringLiteral(" (a later sale, a member's)");
        begin();
        scan(till, QStringLiteral("2000001000038"));
        end(QStringLiteral("a scan of a product") + nth, sale == 1 ? -1 : 1);
        begin();
        scan(till, QStringLiteral("2000001000038"));
        end(QStringLiteral("the same product again") + nth, 1);
        if (sale == 2) {
            begin();
            till->sle_card->setFocus();
            QTest::keyClicks(till->sle_card, QStringLiteral("13800000213"));
            QTest::keyClick(till->sle_card, Qt::Key_Return);
            QApplication::processEvents();
            end(QStringLiteral("a member's card read"), -1);
        }
        begin();
        const bool paid = sell(till, QStringLiteral("the till's 收款 to the payment window") + nth);
        end(QStringLiteral("a sale, 收款 to its receipt printed") + nth, 3);
        if (!paid || till->dw_det->rowCount() != 0) {
            std::fprintf(stderr, "the sale was not stored: %s\n",
                         qPrintable(shop.dialogs->messages().texts().join(QStringLiteral(" / "))));
            ok = false;
        }
    }

    // A return of a line of the last sale, found by its number in 退货管理,
    // then paid back through the same checkout.
    {
        QList<rt::Value> last;
        owner.selectInto(QStringLiteral("SELECT BillNO FROM T_Bill WHERE RegID = '1' ORDER BY IID DESC LIMIT 1"), {},
                         last);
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
            && sell(till, QStringLiteral("the till's 收款 to the payment window (a return)"));
        end(QStringLiteral("a return, 收款 to its receipt printed"), 3);
        if (!paid || till->dw_det->rowCount() != 0) {
            std::fprintf(stderr, "the return was not stored: %s\n",
                         qPrintable(shop.dialogs->messages().texts().join(QStringLiteral(" / "))));
            ok = false;
        }
    }

    std::printf("through a link of %d ms each way; a connection costs %lld round trips there, left out of the "
                "roads that make one\n",
                delay, connectTrips);
    std::printf("%-58s %6s %6s %9s\n", "road", "trips", "goal", "ms");
    for (const Road& r : roads) {
        const bool met = r.goal < 0 || r.trips <= r.goal;
        ok = ok && met;
        std::printf("%-58s %6lld %6s %9.1f%s\n", qPrintable(r.name), r.trips,
                    r.goal < 0 ? "-" : qPrintable(QString::number(r.goal)), r.ms, met ? "" : "  ! missed");
    }
    shop.tearDown();
    relay.stop();
    return ok ? 0 : 1;
}
