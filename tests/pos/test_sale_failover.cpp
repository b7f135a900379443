// Tills of two shops selling on a chain kept on two servers by
// pg_auto_failover, a formation the test makes: the primary lost as a
// machine is, the tills go on on the new primary; the old node rejoins as
// standby; a failover back leaves the old primary taking connections but
// unable to commit, and the tills' retries leave it; a primary that hangs
// whole is left as soon as the other node takes writes; every sale a till
// was told was stored is there once; a sale whose commit answer was lost
// as the primary died is settled by its till, stored there or rewound
// away. The office's keep-out ends a shop's session on the standby, and the
// chain's database keeps no statement statistics. Skipped where
// pg_auto_failover is not installed.

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/database.h"
#include "tests/support/pg_formation.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace postest;
using rt::Decimal;

namespace {

const QString kStore[] = {QStringLiteral("一店门市"), QStringLiteral("二店门市")};
const QString kChain = QStringLiteral("chain");
// The tills' statement time-out: a commit that waits for a standby that
// is gone is given up 2 s after it.
const int kTillTimeout = 3;

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A till of the shop selling until the stop file is there, each sale under
// a key of its own, saved again after a failure until it is stored (a
// cashier pressing save once more): "stored <key> <ms>" for each.
int sellUntil(const QString& parm, int shop, const QString& tag, const QString& stop)
{
    if (!tmpltest::loadLibraries() || rt::sqlca().connect(parm) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
        return 10;
    }
    gv_regid = shop;
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("收银员");
    gv_year = QDate::currentDate().year();
    gv_month = QDate::currentDate().month();
    for (int n = 1; !QFile::exists(stop); ++n) {
        const QString key = QStringLiteral("%1-%2").arg(tag).arg(n);
        QElapsedTimer trying;
        trying.start();
        for (;;) {
            auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}}});
            pos::Sale s = sale(*lines, Decimal(59), Decimal(59));
            s.saveKey = key;
            s.ck = kStore[shop - 1];
            s.now = QDateTime::currentDateTime();
            const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
            // A lost commit answer the save settled: how it was lost.
            if (o.ok && o.lostAnswer != bizcore::LostAnswer::None)
                std::fprintf(stderr, "%lld %s: settled: %s\n", nowMs(), qPrintable(key),
                             qPrintable(o.lostWhy.simplified()));
            if (o.ok) {
                std::printf("stored %s %lld\n", qPrintable(key), nowMs());
                std::fflush(stdout);
                break;
            }
            std::fprintf(stderr, "%lld %s: %s\n", nowMs(), qPrintable(key), qPrintable(o.message.simplified()));
            if (trying.elapsed() > 120000)
                return 3;
            QThread::msleep(200);
        }
    }
    return 0;
}

// A till's way to a node through a port of its own on 127.0.0.1 that can
// lose a commit's answer: the commit goes on to the node, its answer is
// read and dropped, and the link then stays open and silent, as a link to
// a machine that stopped does.
class SilentAfterCommit {
public:
    explicit SilentAfterCommit(int nodePort) : m_nodePort(nodePort) {}
    ~SilentAfterCommit()
    {
        m_stop = true;
        if (m_accept.joinable())
            m_accept.join();
        for (std::thread& t : m_relays)
            t.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    bool start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = address(0);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0
            || ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] { acceptAll(); });
        return true;
    }
    int port() const { return m_port; }
    void loseNextCommitAnswer() { m_armed = true; }
    // Done on the relay's thread as the armed commit comes, before it goes on.
    void beforeCommit(std::function<void()> done) { m_before = std::move(done); }
    // The commit reached the node and its answer was dropped.
    bool lost() const { return m_lost; }
    // The commit went on to the node.
    bool sent() const { return m_sent; }

private:
    static sockaddr_in address(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(port));
        return a;
    }
    void acceptAll()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            const int node = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in a = address(m_nodePort);
            if (client < 0 || node < 0 || ::connect(node, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                ::close(client);
                ::close(node);
                continue;
            }
            m_relays.emplace_back([this, client, node] { relay(client, node); });
        }
    }
    void relay(int client, int node)
    {
        char buffer[65536];
        bool open = true, silent = false;
        while (open && !m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {node, POLLIN, 0}};
            if (::poll(p, silent ? 0 : 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                    break;
                }
                const bool commit = i == 0 && m_armed
                    && QByteArray::fromRawData(buffer, qsizetype(n)).contains(QByteArrayLiteral("COMMIT"));
                if (commit && m_before)
                    m_before();
                for (ssize_t off = 0; off < n && open;) {
                    const ssize_t w = ::write(i == 0 ? node : client, buffer + off, size_t(n - off));
                    open = w > 0;
                    off += std::max<ssize_t>(w, 0);
                }
                if (commit) {
                    m_sent = true;
                    pollfd answer{node, POLLIN, 0};
                    if (::poll(&answer, 1, 20000) > 0 && ::read(node, buffer, sizeof buffer) > 0)
                        m_lost = true;
                    m_armed = false;
                    silent = true;
                }
            }
        }
        ::close(client);
        ::close(node);
    }

    int m_nodePort = 0;
    int m_port = 0;
    int m_listen = -1;
    std::thread m_accept;
    std::vector<std::thread> m_relays;
    std::function<void()> m_before;
    std::atomic<bool> m_stop{false}, m_armed{false}, m_lost{false}, m_sent{false};
};

} // namespace

class TestSaleFailover : public QObject {
    Q_OBJECT

    tarvo::test::Formation m_formation;
    QList<QProcess*> m_tills;
    QHash<QString, qint64> m_stored;              // key: the moment its till was told
    QList<std::pair<qint64, QString>> m_failures; // what a till's save said, when
    QString m_stop;

    // The tills list b first: the node that cannot commit at the end is the
    // one they would try first by the list alone.
    QString parmAs(const QString& login, int timeout = rt::DataSource::kDefaultStatementTimeout,
                   const QStringList& order = {QStringLiteral("a"), QStringLiteral("b")}) const
    {
        rt::DataSource s = m_formation.pair(kChain, login, order);
        s.statementTimeout = timeout;
        return rt::dbParmOf(s);
    }

    // What the tills said so far.
    void readTills()
    {
        for (QProcess* p : std::as_const(m_tills)) {
            while (p->canReadLine()) {
                const QStringList f = QString::fromUtf8(p->readLine()).simplified().split(u' ');
                if (f.size() == 3 && f.at(0) == u"stored")
                    m_stored.insert(f.at(1), f.at(2).toLongLong());
            }
            p->setReadChannel(QProcess::StandardError);
            while (p->canReadLine()) {
                const QString line = QString::fromUtf8(p->readLine()).trimmed();
                m_failures.append({line.section(u' ', 0, 0).toLongLong(), line.section(u' ', 1)});
            }
            p->setReadChannel(QProcess::StandardOutput);
        }
    }
    // The sales each till was told it stored since the moment.
    QList<int> storedSince(qint64 moment)
    {
        readTills();
        QList<int> counts(m_tills.size(), 0);
        for (auto i = m_stored.cbegin(); i != m_stored.cend(); ++i)
            if (i.value() > moment)
                ++counts[i.key().section(u'-', 0, 0).mid(4).toInt() - 1];
        return counts;
    }
    // Waits until every till stored `sales` more since the moment; the
    // worst till's seconds to its first, -1 when one did not.
    double waitForSales(qint64 moment, int sales, int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            for (QProcess* p : std::as_const(m_tills))
                p->waitForReadyRead(100);
            const QList<int> counts = storedSince(moment);
            if (std::all_of(counts.begin(), counts.end(), [&](int c) { return c >= sales; })) {
                qint64 worst = 0;
                for (int t = 0; t < m_tills.size(); ++t) {
                    qint64 first = 0;
                    for (auto i = m_stored.cbegin(); i != m_stored.cend(); ++i)
                        if (i.value() > moment && i.key().startsWith(QStringLiteral("till%1-").arg(t + 1))
                            && (first == 0 || i.value() < first))
                            first = i.value();
                    worst = std::max(worst, first - moment);
                }
                return double(worst) / 1000;
            }
        }
        return -1;
    }
    // The tills' last failures, for a test that fails.
    QString lastFailures()
    {
        readTills();
        QStringList out;
        for (qsizetype i = std::max<qsizetype>(0, m_failures.size() - 12); i < m_failures.size(); ++i)
            out << QString::number(m_failures.at(i).first) + u' ' + m_failures.at(i).second;
        return out.join(u'\n');
    }
    QString scalar(const QString& parm, const QString& sql)
    {
        rt::Transaction t;
        QList<rt::Value> row;
        if (t.connect(parm) != 0 || t.selectInto(sql, {}, row) != 0)
            return QStringLiteral("<%1>").arg(t.sqlErrText());
        return row.value(0).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("the database server pass only (TARVO_TEST_PG)");
        if (const QString why = tarvo::test::Formation::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QString why;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(m_formation.start(&why), qPrintable(why));
        qInfo().noquote()
            << QStringLiteral("formation up in %1 s: %2").arg(clock.elapsed() / 1000.0).arg(m_formation.states());
        // The chain on the pair, as `newdb --chain` and `--shop` make it.
        const rt::DataSource admin = m_formation.pair(kChain, QStringLiteral("postgres"));
        const QString db = QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/db");
        const rt::ServerLogin owner{kChain, rt::generatePassword()};
        QVERIFY2(rt::createServerDatabase(admin, rt::databaseScripts(db, false, true), &why, &owner, true),
                 qPrintable(why));
        QVERIFY2(rt::secureChainDatabase(admin, owner, {rt::chainOfficeLogin(kChain), rt::generatePassword()}, &why),
                 qPrintable(why));
        for (const QString& shop : {QStringLiteral("1"), QStringLiteral("2")})
            QVERIFY2(rt::addChainShop(admin, shop, {rt::chainShopLogin(kChain, shop), rt::generatePassword()}, &why),
                     qPrintable(why));
        rt::Transaction t;
        QCOMPARE(t.connect(parmAs(kChain)), 0);
        QVERIFY2(rt::createChainDemo(t, db, &why), qPrintable(why));
        QCOMPARE(t.execute("UPDATE T_Store SET Amount = 100000 WHERE Ck IN (?, ?)", {kStore[0], kStore[1]}), 0);
        QCOMPARE(t.commit(), 0);
        m_stop = m_formation.folder() + QStringLiteral("/stop-tills");
        for (int shop = 1; shop <= 2; ++shop)
            m_tills << tarvo::test::startChild(this, QStringLiteral("TARVO_FAILOVER"),
                                               {QStringLiteral("sell"),
                                                parmAs(rt::chainShopLogin(kChain, QString::number(shop)), kTillTimeout,
                                                       {QStringLiteral("b"), QStringLiteral("a")}),
                                                {QString::number(shop), QStringLiteral("till%1").arg(shop), m_stop}});
        QVERIFY2(waitForSales(0, 3, 60) >= 0, "the tills did not sell");
    }

    void cleanupTestCase()
    {
        if (!m_stop.isEmpty())
            QFile(m_stop).open(QIODevice::WriteOnly);
        for (QProcess* p : std::as_const(m_tills))
            if (!p->waitForFinished(30000)) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    // pg_autoctl makes pg_stat_statements in its own database and preloads
    // it; the chain's database has none.
    void chainDatabaseKeepsNoStatementStatistics()
    {
        const QString ask = QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'pg_stat_statements'");
        QCOMPARE(scalar(rt::dbParmOf(m_formation.pair(QStringLiteral("postgres"), QStringLiteral("postgres"))), ask),
                 QStringLiteral("1"));
        QCOMPARE(scalar(parmAs(QStringLiteral("postgres")), ask), QStringLiteral("0"));
    }

    void salesGoOnWhenThePrimaryIsLost()
    {
        QCOMPARE(m_formation.nodeIn({QStringLiteral("primary")}), QStringLiteral("a"));
        QString why;
        QVERIFY2(m_formation.kill(QStringLiteral("a"), &why), qPrintable(why));
        // Nothing of the old primary is left to tell a till "stored".
        const qint64 lost = nowMs();
        const double worst = waitForSales(lost, 3, 120);
        QVERIFY2(worst >= 0, qPrintable(m_formation.states()));
        qInfo().noquote() << QStringLiteral("primary lost: the worst till sold again after %1 s").arg(worst);
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("primary"), QStringLiteral("wait_primary")},
                                     10, &why),
                 qPrintable(why));
    }

    void oldNodeRejoinsAsStandby()
    {
        QString why;
        QVERIFY2(m_formation.run(QStringLiteral("a"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QVERIFY(waitForSales(nowMs(), 2, 60) >= 0);
    }

    // The failover back with the primary's keeper gone: its server stays
    // read-write with its standby named, and a commit there waits for
    // ever. The tills' commits there pass their deadline, the node goes
    // last, and their saves settle on the new primary.
    void nodeThatCannotCommitIsLeft()
    {
        QString why;
        QVERIFY2(m_formation.endKeeper(QStringLiteral("b"), &why), qPrintable(why));
        QVERIFY2(m_formation.failover(&why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary"), QStringLiteral("wait_primary")},
                                     60, &why),
                 qPrintable(why));
        // From here b commits nothing: its standby is a primary of its own.
        const qint64 promoted = nowMs();
        const double worst = waitForSales(promoted, 3, 120);
        QVERIFY2(worst >= 0, qPrintable(m_formation.states() + u'\n' + lastFailures()));
        qInfo().noquote() << QStringLiteral("failover back: the worst till sold again after %1 s").arg(worst);
        readTills();
        QStringList waited;
        for (const auto& [at, said] : std::as_const(m_failures))
            if (at > promoted - 10000 && said.contains(QStringLiteral("没有答复")))
                waited << said;
        QVERIFY2(!waited.isEmpty(), "no till's commit waited on the node that cannot commit");
        // It was there all along, taking connections as a primary.
        QCOMPARE(scalar(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, QStringLiteral("postgres"))),
                        QStringLiteral("SELECT pg_is_in_recovery()")),
                 QStringLiteral("0"));
        // As a machine it goes, and comes back as the standby.
        QVERIFY2(m_formation.kill(QStringLiteral("b"), &why), qPrintable(why));
        QVERIFY2(m_formation.run(QStringLiteral("b"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
    }

    // The primary hung whole (every process stopped, its kernel still
    // taking what is sent): the till of the long deadline leaves it when
    // the other node answers read-write, not at its deadline, and sells on
    // the new primary. Then the old one rejoins and the pair fails back.
    void salesGoOnWhenThePrimaryHangs()
    {
        QString why;
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        // A third till keeps the default statement time-out: only the probe
        // of the other node leaves a primary that hangs before its deadline.
        m_tills << tarvo::test::startChild(
            this, QStringLiteral("TARVO_FAILOVER"),
            {QStringLiteral("sell"),
             parmAs(rt::chainShopLogin(kChain, QStringLiteral("1")), rt::DataSource::kDefaultStatementTimeout,
                    {QStringLiteral("b"), QStringLiteral("a")}),
             {QStringLiteral("1"), QStringLiteral("till3"), m_stop}});
        QVERIFY2(waitForSales(nowMs(), 2, 60) >= 0, "the third till did not sell");
        readTills();
        const qsizetype before = m_failures.size();
        QVERIFY2(m_formation.freeze(QStringLiteral("a"), &why), qPrintable(why));
        const qint64 hung = nowMs();
        // Let go on whatever the test's end.
        struct Thaw {
            tarvo::test::Formation& f;
            ~Thaw()
            {
                QString ignored;
                f.thaw(QStringLiteral("a"), &ignored);
            }
        } thaw{m_formation};
        const double worst = waitForSales(hung, 2, 120);
        QVERIFY2(worst >= 0, qPrintable(m_formation.states() + u'\n' + lastFailures()));
        qInfo().noquote() << QStringLiteral("primary hung: the worst till sold again after %1 s").arg(worst);
        // Its wait left before its deadline: a save that had sent nothing
        // but its BEGIN goes on on the new connection unseen, one that had
        // says the server was replaced.
        QStringList third;
        for (qsizetype i = before; i < m_failures.size(); ++i)
            if (m_failures.at(i).second.startsWith(QStringLiteral("till3-")))
                third << m_failures.at(i).second;
        QVERIFY2(!third.join(u'\n').contains(QStringLiteral("秒内没有回音")), qPrintable(third.join(u'\n')));
        qint64 first = 0;
        for (auto i = m_stored.cbegin(); i != m_stored.cend(); ++i)
            if (i.value() > hung && i.key().startsWith(QStringLiteral("till3-")) && (first == 0 || i.value() < first))
                first = i.value();
        QVERIFY2(first > 0 && first - hung < rt::DataSource::kDefaultStatementTimeout * 1000,
                 qPrintable(QStringLiteral("%1 ms: %2").arg(first - hung).arg(third.join(u'\n'))));
        QVERIFY2(m_formation.thaw(QStringLiteral("a"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QVERIFY2(m_formation.failover(&why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QVERIFY(waitForSales(nowMs(), 2, 60) >= 0);
    }

    // The primary killed after a sale's COMMIT reached it and before its
    // answer came back (the link silent since): the till does not say the
    // save failed. Connected again, on the promoted standby, it finds the
    // sale by its key (the synchronous standby held it before the old
    // primary answered), tells the cashier it is stored, and it is there
    // once. The old primary then rejoins and the pair fails back.
    void lostAnswerSettledOnTheNewPrimary()
    {
        QString why;
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        SilentAfterCommit link(m_formation.port(QStringLiteral("a")).toInt());
        QVERIFY(link.start());
        rt::DataSource s = m_formation.pair(kChain, rt::chainShopLogin(kChain, QStringLiteral("1")));
        s.port = QString::number(link.port()) + u',' + m_formation.port(QStringLiteral("b"));
        s.statementTimeout = kTillTimeout;
        QCOMPARE(rt::sqlca().connect(rt::dbParmOf(s)), 0);
        gv_regid = 1;
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("收银员");
        gv_year = QDate::currentDate().year();
        gv_month = QDate::currentDate().month();
        // The node goes as soon as its answer is dropped, from inside the
        // till's wait for it.
        static SilentAfterCommit* watched = nullptr;
        static tarvo::test::Formation* formation = nullptr;
        static bool killed = false;
        watched = &link;
        formation = &m_formation;
        killed = false;
        rt::setServerWaitSignal([](bool waiting, int) {
            if (waiting && !killed && watched->lost()) {
                killed = true;
                QString ignored;
                formation->kill(QStringLiteral("a"), &ignored);
            }
            return waiting ? 50 : -1;
        });
        auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}}});
        pos::Sale sale1 = sale(*lines, Decimal(59), Decimal(59));
        sale1.saveKey = QStringLiteral("till1-lost-answer");
        sale1.ck = kStore[0];
        sale1.now = QDateTime::currentDateTime();
        link.loseNextCommitAnswer();
        QElapsedTimer clock;
        clock.start();
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(sale1);
        rt::setServerWaitSignal(nullptr);
        rt::sqlca().disconnect();
        QVERIFY(link.lost());
        QVERIFY(killed);
        QVERIFY2(o.ok, qPrintable(o.message + u'\n' + m_formation.states()));
        QCOMPARE(o.lostAnswer, bizcore::LostAnswer::WasStored);
        QCOMPARE(bizcore::lostAnswerText(bizcore::LostUnit::Sale, o.lostAnswer),
                 QStringLiteral("收款时网络中断，重新连接后查明：这笔销售已经保存。"));
        qInfo().noquote() << QStringLiteral("lost answer settled after %1 s").arg(clock.elapsed() / 1000.0);
        m_stored.insert(sale1.saveKey, nowMs());
        QCOMPARE(
            scalar(parmAs(kChain), QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE SaveKey = 'till1-lost-answer'")),
            QStringLiteral("1"));

        QVERIFY2(m_formation.run(QStringLiteral("a"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QVERIFY2(m_formation.failover(&why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
    }

    // The replication link held as a sale's COMMIT comes (the primary's
    // walsenders stopped), then the primary killed: the commit was written
    // there alone and the promoted standby never had it. Connected again,
    // the till finds no sale under its key, stores it once and says so;
    // the old primary rejoins rewound, and the sale is there once on both.
    void rewoundSaleSettledOnTheNewPrimary()
    {
        QString why;
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        SilentAfterCommit link(m_formation.port(QStringLiteral("a")).toInt());
        QVERIFY(link.start());
        bool held = false;
        link.beforeCommit([&] { held = m_formation.holdReplication(QStringLiteral("a"), &why); });
        rt::DataSource s = m_formation.pair(kChain, rt::chainShopLogin(kChain, QStringLiteral("1")));
        s.port = QString::number(link.port()) + u',' + m_formation.port(QStringLiteral("b"));
        s.statementTimeout = kTillTimeout;
        QCOMPARE(rt::sqlca().connect(rt::dbParmOf(s)), 0);
        gv_regid = 1;
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("收银员");
        gv_year = QDate::currentDate().year();
        gv_month = QDate::currentDate().month();
        // The node goes once the commit has reached it, from inside the
        // till's wait for its answer.
        static SilentAfterCommit* watched = nullptr;
        static tarvo::test::Formation* formation = nullptr;
        static bool killed = false;
        watched = &link;
        formation = &m_formation;
        killed = false;
        rt::setServerWaitSignal([](bool waiting, int) {
            if (waiting && !killed && watched->sent()) {
                killed = true;
                // Its commit written there and waiting for the standby.
                QThread::msleep(500);
                QString ignored;
                formation->kill(QStringLiteral("a"), &ignored);
            }
            return waiting ? 50 : -1;
        });
        auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}}});
        pos::Sale sale1 = sale(*lines, Decimal(59), Decimal(59));
        sale1.saveKey = QStringLiteral("till1-rewound");
        sale1.ck = kStore[0];
        sale1.now = QDateTime::currentDateTime();
        link.loseNextCommitAnswer();
        QElapsedTimer clock;
        clock.start();
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(sale1);
        rt::setServerWaitSignal(nullptr);
        rt::sqlca().disconnect();
        QVERIFY2(held, qPrintable(why));
        QVERIFY(link.sent());
        QVERIFY(!link.lost());
        QVERIFY(killed);
        QVERIFY2(o.ok, qPrintable(o.message + u'\n' + m_formation.states()));
        QCOMPARE(o.lostAnswer, bizcore::LostAnswer::StoredNow);
        QCOMPARE(bizcore::lostAnswerText(bizcore::LostUnit::Sale, o.lostAnswer),
                 QStringLiteral("收款时网络中断，重新连接后查明这笔销售没有保存，现已保存一次。"));
        qInfo().noquote() << QStringLiteral("rewound sale settled after %1 s").arg(clock.elapsed() / 1000.0);
        m_stored.insert(sale1.saveKey, nowMs());
        const QString count = QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE SaveKey = 'till1-rewound'");
        QCOMPARE(scalar(parmAs(kChain), count), QStringLiteral("1"));

        QVERIFY2(m_formation.run(QStringLiteral("a"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QVERIFY2(m_formation.failover(&why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        QCOMPARE(scalar(rt::dbParmOf(m_formation.one(QStringLiteral("a"), kChain, QStringLiteral("postgres"))), count),
                 QStringLiteral("1"));
        QCOMPARE(scalar(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, QStringLiteral("postgres"))), count),
                 QStringLiteral("1"));
    }

    // Every sale a till was told was stored is on the primary once; none
    // is there twice.
    void everyToldSaleStoredOnce()
    {
        QVERIFY(QFile(m_stop).open(QIODevice::WriteOnly));
        for (QProcess* p : std::as_const(m_tills)) {
            QVERIFY(p->waitForFinished(150000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().right(2000).constData());
        }
        readTills();
        rt::Transaction owner;
        QCOMPARE(owner.connect(parmAs(kChain)), 0);
        rt::RowSet rows;
        QCOMPARE(
            owner.select("SELECT SaveKey, COUNT(*) FROM T_Bill WHERE SaveKey LIKE 'till%' GROUP BY SaveKey", {}, rows),
            0);
        QHash<QString, int> there;
        for (int r = 1; r <= rows.rowCount(); ++r)
            there.insert(rows.value(r, 1).toString(), int(rows.value(r, 2).toLong()));
        QStringList missing, twice;
        for (auto i = m_stored.cbegin(); i != m_stored.cend(); ++i)
            if (!there.contains(i.key()))
                missing << i.key();
        for (auto i = there.cbegin(); i != there.cend(); ++i)
            if (i.value() > 1)
                twice << i.key();
        qInfo().noquote() << QStringLiteral("%1 sales told stored, %2 there").arg(m_stored.size()).arg(there.size());
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("told stored, not there: ") + missing.join(u' ')));
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("stored twice: ") + twice.join(u' ')));
        QVERIFY(m_stored.size() > 10);
    }

    // A shop's session on the standby ends with the office's keep-out as
    // one on the primary does, and the shop gets in again after let-in.
    void keepOutReachesTheStandby()
    {
        const QString shop = rt::chainShopLogin(kChain, QStringLiteral("2"));
        rt::Transaction standby;
        QCOMPARE(standby.connect(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, shop))), 0);
        QCOMPARE(scalar(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, shop)),
                        QStringLiteral("SELECT pg_is_in_recovery()")),
                 QStringLiteral("1"));
        QList<rt::Value> row;
        QCOMPARE(standby.selectInto("SELECT pg_backend_pid()", {}, row), 0);
        const QString pid = row.value(0).toString();
        const QString there = rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, QStringLiteral("postgres")));
        const QString ask = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid);
        QCOMPARE(scalar(there, ask), QStringLiteral("1"));
        int ended = 0;
        QString why;
        QVERIFY2(
            rt::keepShopOut(m_formation.pair(kChain, rt::chainOfficeLogin(kChain)), QStringLiteral("2"), &ended, &why),
            qPrintable(why));
        QVERIFY2(ended >= 1, qPrintable(QString::number(ended)));
        QCOMPARE(scalar(there, ask), QStringLiteral("0"));
        QVERIFY2(
            scalar(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, shop)), "SELECT 1").contains("CONNECT"),
            "the standby let the kept-out shop in");
        bool changed = false;
        QVERIFY2(
            rt::letShopIn(m_formation.pair(kChain, rt::chainOfficeLogin(kChain)), QStringLiteral("2"), &changed, &why),
            qPrintable(why));
        QVERIFY(changed);
        QCOMPARE(scalar(rt::dbParmOf(m_formation.one(QStringLiteral("b"), kChain, shop)), "SELECT 1"),
                 QStringLiteral("1"));
    }

    // A shop's sale through the pair's list of servers costs the trips it
    // does on one server, from a first use: none spent finding the primary.
    void saleKeepsItsTripsOnThePair()
    {
        rt::sqlengine::forgetPostgresTypes();
        QCOMPARE(rt::sqlca().connect(parmAs(rt::chainShopLogin(kChain, QStringLiteral("1")),
                                            rt::DataSource::kDefaultStatementTimeout,
                                            {QStringLiteral("b"), QStringLiteral("a")})),
                 0);
        gv_regid = 1;
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("收银员");
        gv_year = QDate::currentDate().year();
        gv_month = QDate::currentDate().month();
        rt::sqlengine::takeLockedUnits();
        auto lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}}});
        pos::Sale s = sale(*lines, Decimal(59), Decimal(59));
        s.saveKey = QStringLiteral("pair-trips");
        s.ck = kStore[0];
        s.now = QDateTime::currentDateTime();
        const qint64 before = rt::sqlca().roundTrips();
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(s);
        const qint64 trips = rt::sqlca().roundTrips() - before;
        QVERIFY2(o.ok, qPrintable(o.message));
        const std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        QCOMPARE(int(units.size()), 1);
        qInfo().noquote()
            << QStringLiteral("the sale: %1 round trips, %2 inside the lock").arg(trips).arg(units.front().trips);
        QVERIFY2(trips <= 2, qPrintable(QStringLiteral("%1 round trips for the sale").arg(trips)));
        QVERIFY2(units.front().trips <= 2, qPrintable(units.front().first));
        rt::sqlca().disconnect();
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_FAILOVER"))) {
        QCoreApplication app(argc, argv);
        return sellUntil(c->db, c->args.value(0).toInt(), c->args.value(1), c->args.value(2));
    }
    QApplication app(argc, argv);
    TestSaleFailover test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_sale_failover.moc"
