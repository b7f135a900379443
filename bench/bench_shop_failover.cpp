// A chain on a pair of servers kept by pg_auto_failover, losing its
// primary again and again while its shops sell: 20 tills of 2 shops, each a
// process with a connection of its own, selling 30-line sales through the
// shop data service, each under a save key, saved again after a failure
// until stored (a cashier pressing save once more). The tills reach each
// node through a relay of its own (bench/link_relay.h). First the pair's
// sales per second against one node made as the pair's nodes are (its
// settings theirs), by turns: pair, one node, one node, pair. Then the
// primary is lost by turns in three ways: killed, as a machine whose
// processes all end (the relay passes the refusal on); hung, every process
// of the node stopped where it is (the postmaster and all its children),
// its kernel still taking connections and acknowledging what is sent, so
// that only the tills' own waits find it; and a silent link, the relay
// forwarding nothing (a cable pulled: the tills' TCP time-outs end their
// connections) while the node is hung as well, so that the monitor and the
// standby lose it too. Each time the old node rejoins as the standby
// (started again, or let go on) before the next loss. Printed per
// failover: the worst till's seconds from the loss to its next stored
// sale, the sales acknowledged since the last one and those acknowledged
// but missing on the new primary, and the sales stored twice; at the end
// the worst of each kind.
//
//   TMPDIR=<a folder the postgres user may enter> bench_shop_failover [--defaults] [--set name=value]…
//       [failovers [seconds]]
//
// Run as root (the formation runs as the postgres user). Defaults: 10
// failovers of each kind (0: the rate alone), 30 s a turn of the rate. The monitor's and
// the keepers' times are those docs/chain-server.md recommends; --defaults
// leaves pg_auto_failover's own. The nodes' settings docs/chain-server.md
// recommends are set on every node of both, and each --set after them (to
// weigh another). The servers sync their writes (fsync on) and the standby
// is synchronous. Goals: no acknowledged sale missing, none stored
// twice, the worst till of each kind selling again within 30 s of a loss (with the
// recommended times), the pair's sales per second at least 0.8 of one
// node's. Exits 1 when one is missed, 3 when no formation can be made here.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_chain.h"
#include "bench/link_relay.h"
#include "tests/support/pg_formation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using tarvo::test::Formation;

constexpr int kLines = 30;
constexpr int kTills = 20;
constexpr int kShops = 2;
const QString kChain = QStringLiteral("chain");
const QString kOneChain = QStringLiteral("single"); // one node's, its logins apart

// docs/chain-server.md, "The times".
constexpr Formation::Times kRecommended{2000, 2000, 2, 1000, 6000, 15000, 10};

// docs/chain-server.md, "The rate": on each node, by ALTER SYSTEM.
const QStringList kNodeSettings{QStringLiteral("wal_receiver_status_interval=1"),
                                QStringLiteral("hot_standby_feedback=off")};

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A till: sells until the stop file is there; "stored <key> <ms>" for each
// sale it was told was stored, what a failed save said on stderr.
int till(const QString& stop, int shop, const QString& tag)
{
    for (const char* name : {"delivo", "frame", "brix_public", "bizcore"})
        rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (rt::sqlca().connect(qEnvironmentVariable("TARVO_FAILOVER_DB")) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
        return 1;
    }
    gv_regid = shop;
    gs_username = QStringLiteral("收银员");
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_pos_det"));
    auto decimal = [](double v) { return *rt::Decimal::parse(QString::number(v, 'f', 2)); };
    for (int i = 1; i <= kLines; ++i) {
        const int r = lines.insertRow(0);
        lines.setItem(r, "productid", QStringLiteral("P%1").arg(i));
        lines.setItem(r, "productname", QStringLiteral("商品%1").arg(i));
        lines.setItem(r, "amount", decimal(1));
        lines.setItem(r, "price", decimal(2.5));
        lines.setItem(r, "inprice", decimal(1.5));
        lines.setItem(r, "billmoney", decimal(2.5));
    }
    const pos::ShopDataService service;
    for (int n = 1; !QFile::exists(stop); ++n) {
        pos::Sale sale;
        sale.saveKey = QStringLiteral("%1-%2").arg(tag).arg(n);
        sale.ck = QStringLiteral("门店");
        sale.zje = sale.pay.zje = sale.pay.yfje = sale.pay.payxj = decimal(2.5 * kLines);
        sale.lines = &lines;
        QElapsedTimer trying;
        trying.start();
        for (;;) {
            sale.now = QDateTime::currentDateTime();
            const pos::SaleOutcome o = service.saveSale(sale);
            if (o.ok) {
                std::printf("stored %s %lld\n", qPrintable(sale.saveKey), nowMs());
                // A lost commit answer the save settled by itself.
                if (o.lostAnswer == bizcore::LostAnswer::WasStored || o.lostAnswer == bizcore::LostAnswer::StoredNow) {
                    std::printf("settled %s %s\n", qPrintable(sale.saveKey),
                                o.lostAnswer == bizcore::LostAnswer::WasStored ? "stored-before" : "stored-now");
                    std::fprintf(stderr, "%lld %s: settled: %s\n", nowMs(), qPrintable(sale.saveKey),
                                 qPrintable(o.lostWhy.simplified()));
                }
                std::fflush(stdout);
                break;
            }
            // One left for the cashier to guess.
            if (o.lostAnswer == bizcore::LostAnswer::NotKnown) {
                std::printf("unsettled %s\n", qPrintable(sale.saveKey));
                std::fflush(stdout);
            }
            std::fprintf(stderr, "%lld %s: %s\n", nowMs(), qPrintable(sale.saveKey),
                         qPrintable(o.message.simplified()));
            if (trying.elapsed() > 300000 || QFile::exists(stop))
                return 3;
            QThread::msleep(200);
        }
    }
    return 0;
}

// Each "name=value" set on the node's server (ALTER SYSTEM) and loaded.
bool setOn(const Formation& f, const QString& node, const QStringList& settings, QString* why)
{
    rt::Transaction t;
    // The keeper may still be restarting its server as it takes its state.
    QElapsedTimer trying;
    trying.start();
    while (t.connect(rt::dbParmOf(f.one(node, QStringLiteral("postgres"), QStringLiteral("postgres")))) != 0) {
        if (trying.elapsed() > 60000) {
            *why = QStringLiteral("%1 (port %2): %3 %4").arg(node, f.port(node), t.sqlErrText(), f.states());
            return false;
        }
        QThread::msleep(500);
    }
    for (const QString& s : settings) {
        const qsizetype is = s.indexOf(QLatin1Char('='));
        QString value = s.mid(is + 1);
        if (is <= 0
            || t.executeScript(QStringLiteral("ALTER SYSTEM SET %1 = '%2'").arg(s.left(is), value.replace('\'', "''")))
                != 0) {
            *why = s + QStringLiteral(": ") + t.sqlErrText();
            return false;
        }
    }
    if (t.executeScript(QStringLiteral("SELECT pg_reload_conf()")) != 0) {
        *why = t.sqlErrText();
        return false;
    }
    return true;
}

// What a till's login sees of each setting, "name=value" (pg_autoctl sets
// some of its own and could override).
QString seen(const rt::DataSource& source, const QStringList& settings)
{
    rt::Transaction t;
    if (t.connect(rt::dbParmOf(benchchain::asShop(source, 1))) != 0)
        return t.sqlErrText();
    const QStringList names = QStringList(settings) << QStringLiteral("synchronous_standby_names=");
    QStringList out;
    for (QString s : names) {
        s = s.left(s.indexOf(QLatin1Char('=')));
        QList<rt::Value> row;
        out << s + QLatin1Char('=')
                + (t.selectInto(QStringLiteral("SELECT current_setting(?)"), {rt::Value(s)}, row) == 0
                       ? row.value(0).toString()
                       : t.sqlErrText());
    }
    return out.join(QLatin1Char(' '));
}

// The tills and what they said.
struct Tills {
    std::vector<std::unique_ptr<QProcess>> procs;
    QHash<QString, qint64> acked;             // save key: the moment its till was told
    std::vector<std::vector<qint64>> moments; // each till's, in order
    // Lost commit answers the tills' saves settled (stored before, stored
    // now), and those they could not.
    int settledBefore = 0, settledNow = 0, unsettled = 0;

    void read()
    {
        for (size_t t = 0; t < procs.size(); ++t)
            while (procs[t]->canReadLine()) {
                const QList<QByteArray> f = procs[t]->readLine().simplified().split(' ');
                if (f.size() == 3 && f.at(0) == "stored") {
                    acked.insert(QString::fromUtf8(f.at(1)), f.at(2).toLongLong());
                    moments[t].push_back(f.at(2).toLongLong());
                } else if (f.size() == 3 && f.at(0) == "settled") {
                    ++(f.at(2) == "stored-before" ? settledBefore : settledNow);
                } else if (f.size() == 2 && f.at(0) == "unsettled") {
                    ++unsettled;
                }
            }
    }
    // What they say for ms.
    void pump(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            for (auto& p : procs)
                p->waitForReadyRead(5);
            read();
        } while (clock.elapsed() < ms);
    }
    // The worst till's milliseconds from the moment to its first sale after
    // it; -1 while one has none.
    qint64 worstSince(qint64 moment) const
    {
        qint64 worst = 0;
        for (const auto& m : moments) {
            const auto after = std::upper_bound(m.begin(), m.end(), moment);
            if (after == m.end())
                return -1;
            worst = std::max(worst, *after - moment);
        }
        return worst;
    }
    qint64 between(qint64 from, qint64 to) const
    {
        qint64 n = 0;
        for (const auto& m : moments)
            n += std::upper_bound(m.begin(), m.end(), to) - std::upper_bound(m.begin(), m.end(), from);
        return n;
    }
    bool alive() const
    {
        return std::all_of(procs.begin(), procs.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    }
};

// The chain's sales on a node by save key, with how often each is there.
bool keysOn(const Formation& f, const QString& node, QHash<QString, int>* keys, QString* why)
{
    rt::DataSource s = f.one(node, kChain, kChain);
    s.password = benchchain::passwords().value(kChain);
    rt::Transaction t;
    rt::RowSet rows;
    if (t.connect(rt::dbParmOf(s)) != 0
        || t.select(QStringLiteral("SELECT SaveKey, COUNT(*) FROM T_Bill WHERE SaveKey LIKE 'f%' GROUP BY SaveKey"), {},
                    rows)
            != 0) {
        *why = t.sqlErrText();
        return false;
    }
    keys->clear();
    for (int r = 1; r <= rows.rowCount(); ++r)
        keys->insert(rows.value(r, 1).toString(), int(rows.value(r, 2).toLong()));
    return true;
}

// The acknowledged sales missing from keys, and the sales there twice.
std::pair<int, int> lostAndTwice(const Tills& tills, const QHash<QString, int>& keys)
{
    int lost = 0, twice = 0;
    for (auto i = tills.acked.cbegin(); i != tills.acked.cend(); ++i)
        lost += keys.contains(i.key()) ? 0 : 1;
    for (auto i = keys.cbegin(); i != keys.cend(); ++i)
        twice += i.value() > 1 ? 1 : 0;
    return {lost, twice};
}

// Each of the tills started, selling on the source's chain as its shop
// until the stop file is there, its save keys "<tag>t<till>-<n>"; what a
// till's save said in its .err file of the folder.
void startTills(Tills& tills, const rt::DataSource& source, const QString& tag, const QString& stop,
                const QString& folder)
{
    tills.procs.clear();
    tills.acked.clear();
    tills.moments.assign(kTills, {});
    for (int t = 0; t < kTills; ++t) {
        const int shop = t % kShops + 1;
        const rt::DataSource s = benchchain::asShop(source, shop);
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_FAILOVER_DB"), rt::dbParmOf(s));
        p->setProcessEnvironment(env);
        p->setStandardErrorFile(folder + QStringLiteral("/till%1.err").arg(t), QIODevice::Append);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--till"), stop, QString::number(shop), QStringLiteral("%1t%2").arg(tag).arg(t)});
        tills.procs.push_back(std::move(p));
    }
}

// Waits until every till sold once since the moment, within seconds.
bool selling(Tills& tills, qint64 moment, int seconds)
{
    while (tills.worstSince(moment) < 0 && nowMs() - moment < seconds * 1000 && tills.alive())
        tills.pump(200);
    return tills.worstSince(moment) >= 0;
}

// The tills stopped; false when one did not end as it should.
bool stopTills(Tills& tills, const QString& stop)
{
    QFile(stop).open(QIODevice::WriteOnly);
    bool ok = true;
    for (auto& p : tills.procs) {
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished(5000);
        }
        ok = ok && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }
    tills.read();
    QFile::remove(stop);
    return ok;
}

// The tills' last words (the formation's folder goes with it).
void lastWords(const QString& folder)
{
    for (int t = 0; t < kTills; ++t) {
        QFile err(folder + QStringLiteral("/till%1.err").arg(t));
        if (err.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "till %d: %s\n", t, err.readAll().right(600).constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--till"))
        return till(args.value(1), args.value(2).toInt(), args.value(3));
    const bool defaults = args.removeAll(QStringLiteral("--defaults")) > 0;
    QStringList settings = kNodeSettings;
    for (qsizetype i; (i = args.indexOf(QStringLiteral("--set"))) >= 0;) {
        const QString s = args.value(i + 1);
        // One given again replaces the recommended one.
        if (const qsizetype is = s.indexOf(QLatin1Char('=')); is > 0)
            settings.removeIf([&](const QString& was) { return was.startsWith(s.left(is + 1)); });
        settings << s;
        args.remove(i, std::min<qsizetype>(2, args.size() - i));
    }
    const int failovers = args.value(0, QStringLiteral("10")).toInt();
    const int seconds = args.value(1, QStringLiteral("30")).toInt();
    if (const QString why = Formation::missing(); !why.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 3;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A till gone while its pipe is written to must not end the run before
    // the formations are stopped.
    std::signal(SIGPIPE, SIG_IGN);

    // The pair, and one node alone made as its nodes are.
    Formation f, single;
    QString why;
    QElapsedTimer clock;
    clock.start();
    Formation::Options options;
    options.fsync = true;
    options.times = defaults ? std::nullopt : std::optional<Formation::Times>(kRecommended);
    Formation::Options alone = options;
    alone.standby = false;
    if (!f.start(&why, options) || !single.start(&why, alone) || !setOn(f, QStringLiteral("a"), settings, &why)
        || !setOn(f, QStringLiteral("b"), settings, &why) || !setOn(single, QStringLiteral("a"), settings, &why)) {
        std::fprintf(stderr, "the formation: %s\n", qPrintable(why));
        return 2;
    }
    std::printf("formations up in %.1f s (%s times, fsync on, synchronous standby, on every node %s): %s; one "
                "node: %s\n",
                clock.elapsed() / 1000.0, defaults ? "pg_auto_failover's default" : "the recommended",
                qPrintable(settings.join(QLatin1Char(' '))), qPrintable(f.states()), qPrintable(single.states()));
    benchlink::LinkRelay relays[3];
    const QString nodes[2] = {QStringLiteral("a"), QStringLiteral("b")};
    for (int i = 0; i < 3; ++i)
        if (!relays[i].start("127.0.0.1", (i < 2 ? f : single).port(nodes[i % 2]).toInt(), 0)) {
            std::fprintf(stderr, "a relay could not listen\n");
            return 2;
        }
    if (!benchchain::makeChain(f.pair(kChain, QStringLiteral("postgres")), kShops, kLines, &why)
        || !benchchain::makeChain(single.one(QStringLiteral("a"), kOneChain, QStringLiteral("postgres")), kShops,
                                  kLines, &why)) {
        std::fprintf(stderr, "the chain: %s\n", qPrintable(why));
        return 2;
    }
    // The tills' sources, through the relays.
    rt::DataSource onPair = f.pair(kChain, QString());
    onPair.port = QStringLiteral("%1,%2").arg(relays[0].port()).arg(relays[1].port());
    rt::DataSource onOne = single.one(QStringLiteral("a"), kOneChain, QString());
    onOne.port = QString::number(relays[2].port());
    std::printf("a till sees on the pair: %s; on one node: %s\n", qPrintable(seen(onPair, settings)),
                qPrintable(seen(onOne, settings)));
    const QString stop = f.folder() + QStringLiteral("/stop-tills");
    Tills tills;
    bool ok = true;

    // The rate on the fresh chains, by turns: the pair, one node, one node,
    // the pair, so that what drifts (the rows growing, the servers'
    // checkpoints) falls on both alike. Each turn's tills connect anew.
    double pairRate = 0, oneRate = 0;
    {
        QList<double> turns;
        for (const bool pair : {true, false, false, true}) {
            startTills(tills, pair ? onPair : onOne, QStringLiteral("r%1").arg(turns.size() + 1), stop,
                       (pair ? f : single).folder());
            if (!selling(tills, nowMs() - 1, 120)) {
                ok = false;
                break;
            }
            tills.pump(3000);
            const qint64 from = nowMs();
            tills.pump(seconds * 1000);
            const qint64 to = nowMs();
            turns << double(tills.between(from, to)) * 1000.0 / double(to - from);
            ok = stopTills(tills, stop) && ok;
        }
        if (turns.size() == 4) {
            pairRate = (turns[0] + turns[3]) / 2;
            oneRate = (turns[1] + turns[2]) / 2;
            std::printf("sales per second at %d tills of %d shops, %d s a turn: the pair %.1f (turns %.1f and "
                        "%.1f), one node %.1f (%.1f and %.1f)\n",
                        kTills, kShops, seconds, pairRate, turns[0], turns[3], oneRate, turns[1], turns[2]);
        } else {
            std::printf("the run did not finish\n");
            lastWords(f.folder());
            lastWords(single.folder());
            return 1;
        }
    }

    if (failovers > 0)
        startTills(tills, onPair, QStringLiteral("f"), stop, f.folder());
    else
        tills = Tills();
    if (failovers > 0 && !selling(tills, nowMs() - 1, 120)) {
        std::fprintf(stderr, "the tills did not sell\n");
        lastWords(f.folder());
        return 2;
    }
    // A silent link's connections end when the tills' own TCP would end them.
    const rt::ServerTimeouts& tcp = rt::kPairTimeouts;
    const int silentEndMs = std::max(
        tcp.tcpUserTimeoutMs, 1000 * (tcp.keepalivesIdleSeconds + tcp.keepalivesIntervalSeconds * tcp.keepalivesCount));
    auto waitFor = [&](const QString& node, const QStringList& states, int within) {
        QElapsedTimer w;
        w.start();
        while (!f.waitFor(node, states, 0, nullptr)) {
            if (w.elapsed() > within * 1000)
                return false;
            tills.pump(200);
        }
        return true;
    };
    const QStringList primary{QStringLiteral("primary")}, secondary{QStringLiteral("secondary")};
    const QStringList writes{QStringLiteral("primary"), QStringLiteral("wait_primary")};

    enum Kind { Killed, Hung, SilentLink };
    const char* const kKinds[] = {"killed", "hung", "silent link"};
    double worstOf[3] = {-1, -1, -1};
    int lostOfAll = 0, twiceOfAll = 0;
    qint64 counted = 0; // the sales acknowledged before the last failover's count
    for (int n = 1; n <= 3 * failovers && ok; ++n) {
        const QString old = f.nodeIn(primary);
        const QString next = old == nodes[0] ? nodes[1] : nodes[0];
        benchlink::LinkRelay& relay = relays[old == nodes[0] ? 0 : 1];
        if (old.isEmpty() || !waitFor(next, secondary, 60)) {
            std::fprintf(stderr, "no primary with its standby: %s\n", qPrintable(f.states()));
            ok = false;
            break;
        }
        const Kind kind = Kind((n - 1) % 3);
        tills.pump(2000);
        const qint64 lost = nowMs();
        if (kind == SilentLink)
            relay.setSilent(true, silentEndMs);
        ok = kind == Killed ? f.kill(old, &why) : f.freeze(old, &why);
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            break;
        }
        ok = waitFor(next, writes, 240);
        const double promoted = double(nowMs() - lost) / 1000;
        while (ok && tills.worstSince(lost) < 0 && nowMs() - lost < 240000 && tills.alive())
            tills.pump(200);
        const qint64 worst = tills.worstSince(lost);
        if (!ok || worst < 0) {
            std::fprintf(stderr, "failover %d: %s; the worst till %lld\n", n, qPrintable(f.states()), worst);
            ok = false;
            break;
        }
        tills.read();
        QHash<QString, int> keys;
        if (!keysOn(f, next, &keys, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            ok = false;
            break;
        }
        const auto [missing, twice] = lostAndTwice(tills, keys);
        const qint64 acknowledged = tills.acked.size() - counted;
        counted = tills.acked.size();
        // The old node back as the standby; a silent link forwards again
        // only then, so that no till reaches it before it is.
        QElapsedTimer back;
        back.start();
        if (kind == Killed) {
            ok = f.run(old, &why) && waitFor(old, secondary, 240);
        } else {
            ok = f.thaw(old, &why) && waitFor(old, secondary, 240);
            relay.setSilent(false);
        }
        ok = ok && waitFor(next, primary, 60);
        worstOf[kind] = std::max(worstOf[kind], double(worst) / 1000);
        lostOfAll = std::max(lostOfAll, missing);
        twiceOfAll = std::max(twiceOfAll, twice);
        std::printf("failover %2d, %-11s %s: the worst till sold again after %5.1f s (writes on %s after %.1f "
                    "s); %lld sales acknowledged since the last, %d acknowledged missing, %d stored twice; %s "
                    "rejoined as standby after %.1f s\n",
                    n, kKinds[kind], qPrintable(old), double(worst) / 1000, qPrintable(next), promoted, acknowledged,
                    missing, twice, qPrintable(old), back.elapsed() / 1000.0);
        if (!ok)
            std::fprintf(stderr, "%s did not rejoin: %s %s\n", qPrintable(old), qPrintable(why),
                         qPrintable(f.states()));
    }

    ok = stopTills(tills, stop) && ok;
    QHash<QString, int> keys;
    if (!keysOn(f, f.nodeIn(writes), &keys, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    const auto [missing, twice] = lostAndTwice(tills, keys);
    if (failovers > 0)
        std::printf("a till sees on the pair at the end: %s\n", qPrintable(seen(onPair, settings)));
    lostOfAll = std::max(lostOfAll, missing);
    twiceOfAll = std::max(twiceOfAll, twice);
    std::printf("in all: %lld sales acknowledged, %lld stored, %d acknowledged missing, %d stored twice\n",
                qint64(tills.acked.size()), qint64(keys.size()), missing, twice);
    const double ratio = oneRate > 0 ? pairRate / oneRate : 0;
    std::printf("lost commit answers the tills settled: %d found stored, %d stored then; %d left unsettled\n",
                tills.settledBefore, tills.settledNow, tills.unsettled);
    std::printf("goals: killed_worst_s=%.1f hung_worst_s=%.1f silent_link_worst_s=%.1f lost=%d twice=%d "
                "settled=%d unsettled=%d pair_x=%.2f\n",
                worstOf[Killed], worstOf[Hung], worstOf[SilentLink], lostOfAll, twiceOfAll,
                tills.settledBefore + tills.settledNow, tills.unsettled, ratio);
    std::printf("(goals: each worst_s <= 30%s (-1: none of the kind), lost, twice and unsettled 0, pair_x >= "
                "0.8)\n",
                defaults ? " with the recommended times, none with the defaults" : "");
    const double worstOfAll = std::max({worstOf[Killed], worstOf[Hung], worstOf[SilentLink]});
    const bool met = ok && lostOfAll == 0 && twiceOfAll == 0 && tills.unsettled == 0 && ratio >= 0.8
        && (defaults || worstOfAll <= 30);
    if (!ok) {
        std::printf("the run did not finish\n");
        lastWords(f.folder());
    }
    return met ? 0 : 1;
}
