// The chain's office on a pair of servers kept by pg_auto_failover, a
// formation the test makes: with its folder's DbReportsOnStandby its report
// windows read on the standby, without it on the primary; a report the
// standby cancels by a recovery conflict runs again on the primary and shows
// its rows, no error; a standby stopped, hung, or gone silent, leaves the reports
// to the primary within the connect time-out. The store query reads there
// too, but for what follows its own write. Skipped where pg_auto_failover is
// not installed.

#include "business/reports/report_window.h"
#include "business/stock/w_store.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/database.h"
#include "tests/support/pg_formation.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using bizcore::ReportWindow;

namespace {

const QString kChain = QStringLiteral("chain");

const char* kThreeShops = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('3', '', '东门店');
INSERT INTO T_Bill (RegID, BillNO, SendDate, IsCancel) VALUES
  ('1', '202603020001', '2026-03-02 09:00:00', 0),
  ('2', '202603020001', '2026-03-02 10:00:00', 0), ('2', '202603030001', '2026-03-03 10:00:00', 0),
  ('3', '202603020001', '2026-03-02 11:00:00', 0), ('3', '202603020002', '2026-03-02 12:00:00', 1);
INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, Amount) VALUES ('1', '1店门市', 'P1', '鞋', '', 5), ('2', '2店门市', 'P1', '鞋', '', 7);
INSERT INTO T_BillDetail (RegID, BillNO, ProductID, ProductName, Amount, BillMoney, InMoney, Lr) VALUES
  ('1', '202603020001', 'P1', '鞋', 2, 20, 12, 8),
  ('2', '202603020001', 'P1', '鞋', 3, 45, 18, 27), ('2', '202603020001', 'P2', '袜', 1, 5, 2, 3),
  ('2', '202603030001', 'P1', '鞋', 1, 15, 6, 9),
  ('3', '202603020001', 'P1', '鞋', 5, 50, 30, 20), ('3', '202603020002', 'P1', '鞋', 9, 90, 54, 36);
)SQL";

// Every shop's days, as "day amount money".
const QStringList kEveryShopsDays{"2026-03-02 11 120", "2026-03-03 1 15"};

QStringList days(ReportWindow* w)
{
    rt::DataStore& ds = w->dw_rpt->dataStore();
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << ds.evaluateValue(QStringLiteral("billdate"), r).toDate().toString(QStringLiteral("yyyy-MM-dd")) + u' '
                + rt::Value(ds.getItem(r, QStringLiteral("amount"))).toDecimal().toShortString() + u' '
                + rt::Value(ds.getItem(r, QStringLiteral("billmoney"))).toDecimal().toShortString();
    return out;
}

QString scalar(const rt::DataSource& source, const QString& sql, const QList<rt::Value>& params = {})
{
    rt::Transaction t;
    QList<rt::Value> row;
    if (t.connect(rt::dbParmOf(source)) != 0 || t.selectInto(sql, params, row) != 0)
        return QStringLiteral("<%1>").arg(t.sqlErrText());
    return row.value(0).toString();
}

} // namespace

class TestOfficeStandby : public QObject {
    Q_OBJECT

    tarvo::test::Formation m_formation;
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;

    void setting(bool onStandby)
    {
        m_folder->writeFile(QStringLiteral("System.ini"),
                            QByteArray("[Server]\r\nServer=localhost\r\nLang=1\r\nSysType=1\r\n")
                                + (onStandby ? "DbReportsOnStandby=1\r\n" : ""));
    }
    bool officeOn(const QStringList& order = {QStringLiteral("a"), QStringLiteral("b")})
    {
        gv_regid = 0;
        rt::Transaction& t = rt::sqlca();
        t.disconnect();
        if (t.connect(rt::dbParmOf(m_formation.pair(kChain, rt::chainOfficeLogin(kChain), order))) != 0) {
            qWarning().noquote() << t.sqlErrText();
            return false;
        }
        return true;
    }
    ReportWindow* openDaily()
    {
        ReportWindow* w = rt::open(QStringLiteral("w_rpt_rb")).as<ReportWindow>();
        if (w) {
            w->dp_start->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            w->dp_end->setValue(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        }
        return w;
    }
    // Where each of the grid's statements ran, as it was about to run:
    // "standby" or "primary" (the server's own word), and on which
    // connection ("sqlca", "report").
    struct Reads {
        QStringList where;
        std::function<void(rt::Transaction&)> first; // run once, before the first statement
    };
    static void watch(rt::DataWindow* dw, Reads& reads)
    {
        dw->on(QStringLiteral("sqlpreview"), [dw, &reads](const QString&) {
            rt::Transaction& t = *dw->dataStore().transObject();
            QList<rt::Value> row;
            t.selectIntoAside(QStringLiteral("SELECT pg_is_in_recovery()"), {}, row);
            reads.where << (row.value(0).toBool() ? QStringLiteral("standby") : QStringLiteral("primary"))
                    + (&t == &rt::sqlca() ? QStringLiteral(" sqlca") : QStringLiteral(" report"));
            if (reads.first)
                std::exchange(reads.first, nullptr)(t);
            return 0;
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("the database server pass only (TARVO_TEST_PG)");
        if (const QString why = tarvo::test::Formation::missing(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        QString why;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(m_formation.start(&why), qPrintable(why));
        qInfo().noquote()
            << QStringLiteral("formation up in %1 s: %2").arg(clock.elapsed() / 1000.0).arg(m_formation.states());
        // The standby cancels a read in the way of what it replays at once.
        QFile conf(m_formation.folder() + QStringLiteral("/b/postgresql.conf"));
        QVERIFY(conf.open(QIODevice::Append));
        QVERIFY(conf.write("\nmax_standby_streaming_delay = 0\nhot_standby_feedback = off\n") > 0);
        conf.close();
        QCOMPARE(scalar(m_formation.one("b", "postgres", "postgres"), "SELECT pg_reload_conf()"), "1");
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
        QCOMPARE(t.connect(rt::dbParmOf(m_formation.pair(kChain, kChain))), 0);
        QCOMPARE(t.executeScript(QString::fromUtf8(kThreeShops)), 0);
        QCOMPARE(t.commit(), 0);
        // Replayed on the standby.
        QTRY_COMPARE_WITH_TIMEOUT(
            scalar(m_formation.one("b", kChain, QStringLiteral("postgres")), "SELECT count(*) FROM T_Bill"), "5",
            30000);
        m_folder = std::make_unique<tarvo::test::ProgramFolder>();
    }
    void init() { QVERIFY(officeOn()); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }
    void cleanupTestCase()
    {
        rt::sqlca().disconnect();
        brix::reportTransaction(); // its connection ends
        m_folder.reset();
    }

    // The folder's setting decides; the rows are every shop's either way.
    void readsWhereTheFolderSays_data()
    {
        QTest::addColumn<bool>("onStandby");
        QTest::addColumn<QString>("where");
        QTest::newRow("not set") << false << "primary sqlca";
        QTest::newRow("set") << true << "standby report";
    }
    void readsWhereTheFolderSays()
    {
        QFETCH(bool, onStandby);
        QFETCH(QString, where);
        tarvo::test::ScriptedDialogs dialogs;
        setting(onStandby);
        ReportWindow* w = openDaily();
        QVERIFY(w);
        Reads reads;
        watch(w->dw_rpt, reads);
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{where});
        QCOMPARE(days(w), kEveryShopsDays);
        // The grid's other work stays on the session's connection.
        QCOMPARE(w->dw_rpt->dataStore().transObject(), &rt::sqlca());
        QVERIFY2(dialogs.messages().shown().isEmpty(), qPrintable(dialogs.messages().texts().join(u'\n')));
        // What reads this session's own writes reads the primary.
        QList<rt::Value> row;
        QVERIFY(brix::readReport(
            brix::kEveryShop,
            [&](rt::Transaction& t) {
                return t.selectInto("SELECT pg_is_in_recovery(), count(*) FROM T_Bill", {}, row) == 0;
            },
            true));
        QCOMPARE(row.value(0).toBool(), false);
        QCOMPARE(row.value(1).toLong(), 5);
        rt::close(w);
    }

    // The standby ends the report's session for a lock the primary took on
    // a table the read holds: the report runs again on the primary, once,
    // and shows its rows, no error; the next one is the standby's again.
    void conflictRunsAgainOnThePrimary()
    {
        tarvo::test::ScriptedDialogs dialogs;
        setting(true);
        ReportWindow* w = openDaily();
        QVERIFY(w);
        Reads reads;
        QString pid, gone;
        reads.first = [&](rt::Transaction& t) {
            QList<rt::Value> row;
            // The table held as a long statement of the read holds it: the
            // read keeps no lock between its statements.
            if (&t == &rt::sqlca() || t.executeScript("BEGIN") != 0
                || t.selectInto("SELECT pg_backend_pid(), count(*) FROM T_Bill", {}, row) != 0)
                return;
            pid = row.value(0).toString();
            rt::Transaction owner;
            if (owner.connect(rt::dbParmOf(m_formation.pair(kChain, kChain))) != 0
                || owner.executeScript("BEGIN; LOCK TABLE T_Bill IN ACCESS EXCLUSIVE MODE; COMMIT") != 0)
                return;
            const rt::DataSource standby = m_formation.one("b", kChain, QStringLiteral("postgres"));
            QDeadlineTimer wait(20000);
            while ((gone = scalar(standby, "SELECT count(*) FROM pg_stat_activity WHERE pid = ?", {rt::Value(pid)}))
                       != u"0"
                   && !wait.hasExpired())
                QThread::msleep(50);
        };
        watch(w->dw_rpt, reads);
        w->ue_refresh();
        QVERIFY(!pid.isEmpty());
        QCOMPARE(gone, "0"); // the standby ended it
        QCOMPARE(reads.where, (QStringList{"standby report", "primary sqlca"}));
        QCOMPARE(days(w), kEveryShopsDays);
        QVERIFY2(dialogs.messages().shown().isEmpty(), qPrintable(dialogs.messages().texts().join(u'\n')));
        reads.where.clear();
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        QCOMPARE(days(w), kEveryShopsDays);
        rt::close(w);
    }

    // 库存查询 reads on the standby; right after a stock row of the
    // office's is cleared, on the primary, which has it gone already.
    void storeQueryAfterItsOwnWrite()
    {
        tarvo::test::ScriptedDialogs dialogs;
        setting(true);
        rt::Transaction owner;
        QCOMPARE(owner.connect(rt::dbParmOf(m_formation.pair(kChain, kChain))), 0);
        QCOMPARE(owner.execute("INSERT INTO T_Store (RegID, Ck, PID, PName, Ph, Amount) "
                               "VALUES ('', '产品库', 'P9', '帽', '', 0)"),
                 0);
        QCOMPARE(owner.commit(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(m_formation.one("b", kChain, QStringLiteral("postgres")),
                                         "SELECT count(*) FROM T_Store WHERE PID = 'P9'"),
                                  "1", 30000);
        auto* w = rt::open(QStringLiteral("w_store")).as<w_store>();
        QVERIFY(w);
        Reads reads;
        watch(w->dw_bill, reads);
        auto pids = [&] {
            QStringList out;
            for (int r = 1; r <= w->dw_bill->rowCount(); ++r)
                out << w->dw_bill->getItemString(r, QStringLiteral("pid"));
            out.sort();
            return out;
        };
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        QCOMPARE(pids(), (QStringList{"P1", "P1", "P9"}));
        int row = 1;
        while (row <= w->dw_bill->rowCount() && w->dw_bill->getItemString(row, QStringLiteral("pid")) != u"P9")
            ++row;
        w->dw_bill->setRow(row);
        reads.where.clear();
        w->ue_del();
        QCOMPARE(reads.where, QStringList{"primary sqlca"});
        QCOMPARE(pids(), (QStringList{"P1", "P1"}));
        QVERIFY2(dialogs.messages().shown().isEmpty(), qPrintable(dialogs.messages().texts().join(u'\n')));
        reads.where.clear();
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        rt::close(w);
    }

    // The standby hung whole (every process stopped, its kernel still
    // taking what is sent) under a connection the office already holds:
    // the report after a pause reads on the primary within the connect
    // time-out, the next at once; let go on, it is the standby again.
    void standbyHungReadsOnThePrimary()
    {
        tarvo::test::ScriptedDialogs dialogs;
        setting(true);
        ReportWindow* w = openDaily();
        QVERIFY(w);
        Reads reads;
        watch(w->dw_rpt, reads);
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        QString why;
        QVERIFY2(m_formation.freeze(QStringLiteral("b"), &why), qPrintable(why));
        QThread::msleep(3500);
        const int connectMs = rt::kPairTimeouts.connectSeconds * 1000;
        for (const int within : {connectMs + 1000, 1000}) {
            reads.where.clear();
            QElapsedTimer clock;
            clock.start();
            w->ue_refresh();
            const qint64 took = clock.elapsed();
            QCOMPARE(reads.where, QStringList{"primary sqlca"});
            QCOMPARE(days(w), kEveryShopsDays);
            QVERIFY2(dialogs.messages().shown().isEmpty(), qPrintable(dialogs.messages().texts().join(u'\n')));
            QVERIFY2(took < within, qPrintable(QString::number(took)));
        }
        QVERIFY2(m_formation.thaw(QStringLiteral("b"), &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 60, &why), qPrintable(why));
        QVERIFY2(m_formation.waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, &why), qPrintable(why));
        // Signed in to the pair named the other way: the standby is looked
        // for at once, not a minute later.
        QVERIFY(officeOn({QStringLiteral("b"), QStringLiteral("a")}));
        reads.where.clear();
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        rt::close(w);
    }

    // The last: the standby stopped, then silent. Each report reads on the
    // primary, within a connect time-out at the most, and the next at once.
    void standbyLostReadsOnThePrimary()
    {
        tarvo::test::ScriptedDialogs dialogs;
        setting(true);
        ReportWindow* w = openDaily();
        QVERIFY(w);
        Reads reads;
        watch(w->dw_rpt, reads);
        w->ue_refresh();
        QCOMPARE(reads.where, QStringList{"standby report"});
        QString why;
        QVERIFY2(m_formation.kill(QStringLiteral("b"), &why), qPrintable(why));
        const int connectMs = rt::kPairTimeouts.connectSeconds * 1000;
        // The milliseconds a refresh took; -1 when it did not read every
        // shop's days on the primary, or said something.
        auto refreshed = [&] {
            reads.where.clear();
            QElapsedTimer clock;
            clock.start();
            w->ue_refresh();
            const qint64 took = clock.elapsed();
            const bool right = reads.where == QStringList{"primary sqlca"} && days(w) == kEveryShopsDays
                && dialogs.messages().shown().isEmpty();
            if (!right)
                qWarning().noquote() << reads.where << days(w) << dialogs.messages().texts();
            return right ? took : -1;
        };
        qint64 took = refreshed();
        QVERIFY2(took >= 0 && took < connectMs, qPrintable(QString::number(took)));
        took = refreshed();
        QVERIFY2(took >= 0 && took < 1000, qPrintable(QString::number(took)));

        // A standby that takes the connection and never answers, as a
        // machine cut off does: the office, signed in again, waits for it
        // once, no longer than libpq's connect time-out.
        const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(silent >= 0);
        const int one = 1;
        ::setsockopt(silent, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(quint16(m_formation.port(QStringLiteral("b")).toUShort()));
        QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(silent, 16) == 0);
        QVERIFY(officeOn({QStringLiteral("b"), QStringLiteral("a")}));
        took = refreshed();
        QVERIFY2(took >= 0 && took < connectMs + 2000, qPrintable(QString::number(took)));
        took = refreshed();
        QVERIFY2(took >= 0 && took < 1000, qPrintable(QString::number(took)));
        ::close(silent);
        rt::close(w);
    }
};

QTEST_MAIN(TestOfficeStandby)
#include "test_office_standby.moc"
