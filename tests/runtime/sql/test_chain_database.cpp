// A chain's database: codes and numbers repeat per shop only, keys come from
// one function, and on a server each shop's login reaches its own rows only,
// whatever statement it sends.

#include "runtime/sql/chain_server.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/chain_database.h"
#include "tests/support/database.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

using rt::Transaction;
using rt::UnitOfWork;
using rt::Value;

namespace {

// A bare libpq session, as a modified client or psql would open one.
class Session {
public:
    explicit Session(const QString& info) : m_conn(PQconnectdb(info.toUtf8().constData())) {}
    ~Session() { PQfinish(m_conn); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool ok() const { return PQstatus(m_conn) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(m_conn)).trimmed(); }

    struct Answer {
        bool refused = false;
        QString text;  // the server's reason when refused
        int rows = 0;  // rows read, or changed
        QString first; // the first row's first value
    };
    // Every row's first value, one a line.
    QString lines(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        QStringList out;
        for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
            out << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
        return out.join('\n');
    }
    Answer run(const QString& sql)
    {
        PGresult* r = PQexec(m_conn, sql.toUtf8().constData());
        Answer a;
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_TUPLES_OK) {
            a.rows = PQntuples(r);
            if (a.rows > 0)
                a.first = QString::fromUtf8(PQgetvalue(r, 0, 0));
        } else if (s == PGRES_COMMAND_OK) {
            a.rows = QByteArray(PQcmdTuples(r)).toInt();
        } else {
            a.refused = true;
            a.text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
        return a;
    }

private:
    PGconn* m_conn;
};

} // namespace

class TestChainDatabase : public QObject {
    Q_OBJECT

    tarvo::test::ChainDatabase m_chain;

    // Rows of both shops with equal codes and numbers, written as the owner.
    void seedTwoShops()
    {
        Transaction t;
        QCOMPARE(t.connect(m_chain.ownerParm()), 0);
        UnitOfWork unit(t);
        for (const char* shop : {"1", "2"}) {
            const Value s{QString::fromLatin1(shop)};
            // The owner is no shop's: the rows get their shop's keys.
            QCOMPARE(t.execute("INSERT INTO T_Customer (RegID, CustID, CustName) VALUES (?, 'C001', ?)",
                               {s, Value(QStringLiteral("客户") + shop)}),
                     0);
            QCOMPARE(t.execute("INSERT INTO T_Bill (RegID, BillNO, BillMoney) VALUES (?, '2026010001', 10)", {s}), 0);
        }
        QVERIFY(unit.commit());
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(m_chain.create(false, &why), qPrintable(why));
        seedTwoShops();
    }

    // Every table carries the shop key, never null, '' when not written.
    void everyTableHasTheShopKey()
    {
        Transaction t;
        QCOMPARE(t.connect(m_chain.ownerParm()), 0);
        rt::RowSet rows;
        if (m_chain.onServer()) {
            QCOMPARE(t.select("SELECT t.table_name, c.is_nullable, c.column_default FROM information_schema.tables t "
                              "LEFT JOIN information_schema.columns c ON c.table_schema = t.table_schema "
                              "AND c.table_name = t.table_name AND c.column_name = 'regid' "
                              "WHERE t.table_schema = 'public' AND t.table_type = 'BASE TABLE'",
                              {}, rows),
                     0);
        } else {
            QCOMPARE(t.select("SELECT m.name, CASE WHEN p.\"notnull\" = 1 THEN 'NO' ELSE 'YES' END, p.dflt_value "
                              "FROM sqlite_master m LEFT JOIN pragma_table_info(m.name) p ON p.name = 'RegID' "
                              "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'",
                              {}, rows),
                     0);
        }
        QVERIFY(rows.rowCount() > 40);
        QStringList wrong;
        for (int r = 1; r <= rows.rowCount(); ++r)
            if (rows.value(r, 2).toString() != "NO" || !rows.value(r, 3).toString().startsWith("''"))
                wrong << rows.value(r, 1).toString();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    }

    // A code, number or login id is unique within a shop and repeats across shops.
    void codesRepeatPerShopOnly_data()
    {
        QTest::addColumn<QString>("insert"); // binds the shop, then the code; %1 a free key
        QTest::newRow("note number") << "INSERT INTO T_Bill (IID, RegID, BillNO) VALUES (%1, ?, ?)";
        QTest::newRow("customer code") << "INSERT INTO T_Customer (IID, RegID, CustID) VALUES (%1, ?, ?)";
        QTest::newRow("product code") << "INSERT INTO T_Product (IID, RegID, ProductID) VALUES (%1, ?, ?)";
        QTest::newRow("salesman code") << "INSERT INTO T_SaleMan (IID, RegID, Code) VALUES (%1, ?, ?)";
        QTest::newRow("template name") << "INSERT INTO T_Bill_Style (IID, RegID, ReportDw) VALUES (%1, ?, ?)";
        QTest::newRow("save key") << "INSERT INTO T_Bill (IID, RegID, SaveKey) VALUES (%1, ?, ?)";
        QTest::newRow("exchange number") << "INSERT INTO T_Bill_Hh (IID, RegID, BillNO) VALUES (%1, ?, ?)";
        QTest::newRow("login id") << "INSERT INTO T_User (IID, RegID, LoginID) VALUES ('%1', ?, ?)";
        QTest::newRow("dictionary code") << "INSERT INTO T_Sys_Dict (RegID, IID) VALUES (?, ?)";
        QTest::newRow("user's role") << "INSERT INTO T_User_Role (RegID, IID) VALUES (?, ?)";
        QTest::newRow("user's right") << "INSERT INTO T_Sys_User_Right (RegID, IID) VALUES (?, ?)";
    }
    void codesRepeatPerShopOnly()
    {
        QFETCH(QString, insert);
        Transaction t;
        QCOMPARE(t.connect(m_chain.ownerParm()), 0);
        static int key = 900000;
        auto add = [&](const char* shop) {
            const QString sql = insert.contains("%1") ? insert.arg(++key) : insert;
            return t.execute(sql, {Value(QString::fromLatin1(shop)), Value(QStringLiteral("K-1"))});
        };
        QCOMPARE(add("1"), 0);
        QCOMPARE(add("2"), 0);
        QCOMPARE(add("1"), -1);
        t.rollback();
    }

    // Keys: the largest + 1 in a file, the shop's counter on a server
    // (started above the shop's largest), and an insert that leaves the key
    // out gets one too.
    void keysComeFromOneFunction()
    {
        Transaction t;
        QCOMPARE(t.connect(m_chain.shopParm("1")), 0);
        UnitOfWork unit(t);
        const qint64 a = t.nextKey("T_Bill_Hh", 3);
        QVERIFY(a > 0);
        QCOMPARE(t.execute("INSERT INTO T_Bill_Hh (RegID, BillNO) VALUES ('1', 'HH1')"), 0);
        QList<Value> row;
        QCOMPARE(t.selectInto("SELECT IID FROM T_Bill_Hh WHERE BillNO = 'HH1'", {}, row), 0);
        if (m_chain.onServer())
            QCOMPARE(qint64(row.value(0).toLong()), a + 3); // the counter's next, after the three taken
        else
            QCOMPARE(qint64(row.value(0).toLong()), a); // the file had none: the largest + 1 is still the first
        QCOMPARE(t.nextKey("no such table"), 0);
        QCOMPARE(t.sqlCode(), -1);
        unit.commit();
        QVERIFY(t.isChainDatabase());
    }

    // On a server every key leads with the shop, whole-number keys as text
    // keys, and the database still gives the whole-number ones; a file
    // (one shop) keeps its one-column key, which SQLite assigns.
    void keysLeadWithTheShop()
    {
        Transaction t;
        QCOMPARE(t.connect(m_chain.ownerParm()), 0);
        rt::RowSet rows;
        if (m_chain.onServer()) {
            QCOMPARE(t.select("SELECT c.relname, pg_get_constraintdef(k.oid) FROM pg_constraint k JOIN pg_class c "
                              "ON c.oid = k.conrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = 'public' AND k.contype = 'p' ORDER BY 1",
                              {}, rows),
                     0);
            QVERIFY(rows.rowCount() > 40);
            QStringList wrong;
            for (int r = 1; r <= rows.rowCount(); ++r)
                if (!rows.value(r, 2).toString().startsWith("PRIMARY KEY (regid"))
                    wrong << rows.value(r, 1).toString() + ": " + rows.value(r, 2).toString();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
            // Each table keyed by a whole number assigns its key.
            const QString keyed = "FROM information_schema.columns c JOIN information_schema.tables b ON "
                                  "b.table_schema = c.table_schema AND b.table_name = c.table_name %1 WHERE "
                                  "c.table_schema = 'public' AND b.table_type = 'BASE TABLE' AND ";
            QCOMPARE(t.select("SELECT count(*), count(g.tgname) "
                                  + keyed.arg("LEFT JOIN pg_trigger g ON g.tgrelid = to_regclass('public.' || "
                                              "c.table_name) AND g.tgname = c.table_name || '_rt_key'")
                                  + "c.column_name = 'iid' AND c.data_type IN ('integer', 'bigint')",
                              {}, rows),
                     0);
            QVERIFY(rows.value(1, 1).toLong() > 30);
            QCOMPARE(rows.value(1, 2).toLong(), rows.value(1, 1).toLong());
            // Every column that holds a key is 64-bit, so that no chain's growth runs out of them.
            QCOMPARE(t.select("SELECT c.table_name || '.' || c.column_name " + keyed.arg(QString())
                                  + "c.column_name IN ('iid', 'backiid', 'sendbillid', 'dataid', 'menuiid', "
                                    "'parentid') AND c.data_type NOT IN ('bigint', 'character varying', 'text', "
                                    "'USER-DEFINED')",
                              {}, rows),
                     0);
            QStringList narrow;
            for (int r = 1; r <= rows.rowCount(); ++r)
                narrow << rows.value(r, 1).toString();
            QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(", ")));
        } else {
            QCOMPARE(t.select("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) p ON p.pk > 0 "
                              "WHERE m.type = 'table' AND EXISTS (SELECT 1 FROM pragma_table_info(m.name) q "
                              "WHERE q.pk > 0 AND upper(q.type) = 'INTEGER') GROUP BY m.name HAVING count(*) <> 1",
                              {}, rows),
                     0);
            QCOMPARE(rows.rowCount(), 0);
            QCOMPARE(t.select("SELECT p.name FROM pragma_table_info('T_AccountBook') p WHERE p.pk > 0", {}, rows), 0);
            QCOMPARE(rows.rowCount(), 1);
            QCOMPARE(rows.value(1, 1).toString(), QString("IID"));
        }
        UnitOfWork unit(t);
        QCOMPARE(t.execute("INSERT INTO T_AccountBook (RegID, AccNo) VALUES ('1', 'K-ASSIGNED')"), 0);
        QList<Value> row;
        QCOMPARE(t.selectInto("SELECT IID FROM T_AccountBook WHERE AccNo = 'K-ASSIGNED'", {}, row), 0);
        QVERIFY(row.value(0).toLong() > 0);
        t.rollback();
    }

    // Shop 2's own login writes rows under keys its counter has not given
    // yet, one every 7 keys over 20,000, as a modified client can: shop 1's
    // keys are its own counter's and its save is as ever; shop 2's own save
    // that meets one moves the counter past them and runs once more.
    void keysAheadOfTheCounter()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        // The other tests count the shops' notes: these go again.
        const auto cleanUp = qScopeGuard([&] {
            Session(m_chain.libpqInfo(m_chain.database()))
                .run("DELETE FROM t_bill WHERE billno LIKE 'AHEAD-%' OR billno LIKE 'AFTER-%'");
        });
        Session two(m_chain.libpqInfo(m_chain.shopLogin("2")));
        const Session::Answer planted =
            two.run("INSERT INTO t_bill (iid, regid, billno) SELECT k + 1 + 7 * g, '2', 'AHEAD-' || g FROM "
                    "(SELECT rt_next_key('T_Bill') AS k) n, generate_series(0, 2857) g RETURNING iid");
        QVERIFY2(!planted.refused && planted.rows == 2858, qPrintable(planted.text));
        const qint64 first = planted.first.toLongLong();

        auto save = [](Transaction& t, const char* shop, const char* number, int* attempts) {
            qint64 key = 0;
            *attempts = 0;
            const bool ok = UnitOfWork::run(t, [&] {
                ++*attempts;
                key = t.nextKey("T_Bill");
                return key > 0
                    && t.execute("INSERT INTO T_Bill (IID, RegID, BillNO) VALUES (?, ?, ?)",
                                 {Value(key), Value(QString::fromLatin1(shop)), Value(QString::fromLatin1(number))})
                    == 0;
            });
            return ok ? key : -key;
        };
        Transaction one;
        QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
        int attempts = 0;
        const qint64 before = one.nextKey("T_Bill");
        QCOMPARE(one.commit(), 0);
        QCOMPARE(save(one, "1", "AFTER-1", &attempts), before + 1);
        QCOMPARE(attempts, 1);

        Transaction own;
        QCOMPARE(own.connect(m_chain.shopParm("2")), 0);
        const qint64 fresh = save(own, "2", "AFTER-2", &attempts);
        QVERIFY2(fresh > first + 7 * 2857, qPrintable(QString::number(fresh) + ' ' + own.sqlErrText()));
        QCOMPARE(attempts, 2);
        Session owner(m_chain.libpqInfo(m_chain.database()));
        QCOMPARE(owner.run(QStringLiteral("SELECT regid || ':' || billno FROM t_bill WHERE iid = %1").arg(fresh)).first,
                 QString("2:AFTER-2"));
        QCOMPARE(owner.run("SELECT count(*) FROM t_bill WHERE regid = '2' AND billno LIKE 'AHEAD-%'").first,
                 QString("2858"));
    }

    // A shop taking keys without end, a million a call, changes nothing of
    // another shop's keys (nor tells it anything of them): shop 1 takes one
    // key after another, each the last + 1, and saves as ever meanwhile.
    void aShopTakingKeysChangesNoOtherShopsKeys()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        std::thread hostile([&] {
            Session s(m_chain.libpqInfo(m_chain.shopLogin("2")));
            while (!stop)
                for (const char* table : {"T_Bill", "T_BillDetail", "T_Customer"})
                    if (!s.run(QStringLiteral("SELECT rt_next_key('%1', 1000000)").arg(QLatin1String(table))).refused)
                        ++calls;
        });
        const auto finish = qScopeGuard([&] {
            stop = true;
            hostile.join();
        });
        while (calls < 30)
            QThread::msleep(1);
        Transaction one;
        QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
        QList<qint64> keys;
        for (int i = 0; i < 200; ++i) {
            keys << one.nextKey(i % 2 ? "T_Bill" : "T_BillDetail");
            QCOMPARE(one.commit(), 0);
        }
        const int during = calls;
        stop = true;
        for (int i = 2; i < keys.size(); ++i)
            QCOMPARE(keys.at(i), keys.at(i - 2) + 1);
        QVERIFY2(during > 60, qPrintable(QString::number(during)));
        Session two(m_chain.libpqInfo(m_chain.shopLogin("2")));
        QVERIFY(two.run("SELECT rt_next_key('T_Bill')").first.toLongLong() > qint64(during / 3) * 1000000);
        QVERIFY(keys.last() < 1000000);
        Session s(m_chain.libpqInfo(m_chain.shopLogin("1")));
        s.run("BEGIN");
        QCOMPARE(s.run("INSERT INTO t_customer (regid, custid) VALUES ('1', 'C-DURING') RETURNING iid").rows, 1);
        s.run("ROLLBACK");
    }

    // A run of many keys taken while other sessions take keys one by one
    // all the time: it restarts a few times at most, then comes back with
    // a run the sequence has passed, while the others still take theirs.
    void manyKeysUnderLoad()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        std::atomic<bool> stop{false};
        std::atomic<int> taken{0};
        std::vector<std::thread> others;
        for (int i = 0; i < 3; ++i)
            others.emplace_back([&] {
                Session s(m_chain.libpqInfo(m_chain.shopLogin("2")));
                QElapsedTimer clock;
                clock.start();
                while (!stop && clock.elapsed() < 20000)
                    if (!s.run("SELECT rt_next_key('T_Bill_Hh')").refused)
                        ++taken;
            });
        while (taken < 100)
            QThread::msleep(1);
        Session one(m_chain.libpqInfo(m_chain.shopLogin("1")));
        QElapsedTimer clock;
        clock.start();
        const int n = 100000;
        const Session::Answer run = one.run(QStringLiteral("SELECT rt_next_key('T_Bill_Hh', %1)").arg(n));
        const qint64 took = clock.elapsed();
        const int meanwhile = taken;
        QThread::msleep(50);
        const bool stillTaking = taken > meanwhile;
        stop = true;
        for (std::thread& t : others)
            t.join();
        QVERIFY2(!run.refused, qPrintable(run.text));
        qInfo().noquote()
            << QStringLiteral("%1 keys in %2 ms, %3 taken by the others meanwhile").arg(n).arg(took).arg(meanwhile);
        QVERIFY2(stillTaking && took < 15000, qPrintable(QString::number(took)));
        const qint64 first = run.first.toLongLong();
        QVERIFY(first > 0);
        QVERIFY(one.run("SELECT rt_next_key('T_Bill_Hh')").first.toLongLong() > first + n - 1);
    }

    // A file made without --chain is a first-edition database.
    void firstEditionIsNoChain()
    {
        QTemporaryDir dir;
        QString why;
        QVERIFY2(rt::createDatabase(dir.filePath("plain.db"),
                                    rt::databaseScripts(QString(TARVO_SOURCE_DIR) + "/db", false), &why),
                 qPrintable(why));
        Transaction t;
        QCOMPARE(t.connect(dir.filePath("plain.db")), 0);
        QVERIFY(!t.isChainDatabase());
        QVERIFY(!t.loginShop());
        UnitOfWork unit(t);
        QList<Value> row;
        QCOMPARE(t.selectInto("SELECT max(IID) FROM T_Bill_Col", {}, row), 0);
        QCOMPARE(t.nextKey("T_Bill_Col"), qint64(row.value(0).toLong() + 1));
    }

    // The schema test of the server: default privileges cannot switch
    // row-level security on, so a table made without it would be open to
    // every shop.
    void everyServerTableHasRowLevelSecurity()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        Transaction t;
        QCOMPARE(t.connect(m_chain.ownerParm()), 0);
        rt::RowSet rows;
        QCOMPARE(t.select("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = 'public' AND c.relkind = 'r' AND (NOT c.relrowsecurity "
                          "OR NOT EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = c.oid))",
                          {}, rows),
                 0);
        QStringList open;
        for (int r = 1; r <= rows.rowCount(); ++r)
            open << rows.value(r, 1).toString();
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
        // The check sees a table without it.
        QCOMPARE(t.execute("CREATE TABLE T_Unguarded (IID INTEGER, RegID VARCHAR(50))"), 0);
        QCOMPARE(
            t.select("SELECT count(*) FROM pg_class WHERE relname = 't_unguarded' AND NOT relrowsecurity", {}, rows),
            0);
        QCOMPARE(rows.value(1, 1).toLong(), 1);
        t.rollback();
    }

    // Shop 2's login through bare libpq: shop 1's rows are not there for it.
    void shopTwoReachesNoRowOfShopOne_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::newRow("select shop 1") << "SELECT CustName FROM t_customer WHERE regid = '1'" << false << 0 << "";
        QTest::newRow("select all") << "SELECT CustName FROM t_customer WHERE custid = 'C001'" << false << 1 << "客户2";
        QTest::newRow("select by number")
            << "SELECT regid FROM t_bill WHERE billno = '2026010001'" << false << 1 << "2";
        QTest::newRow("update shop 1") << "UPDATE t_customer SET custname = 'x' WHERE regid = '1'" << false << 0 << "";
        QTest::newRow("update all") << "UPDATE t_bill SET billmoney = 0 WHERE billno = '2026010001'" << false << 1
                                    << "";
        QTest::newRow("delete shop 1") << "DELETE FROM t_bill WHERE regid = '1'" << false << 0 << "";
        QTest::newRow("insert shop 1 key")
            << "INSERT INTO t_customer (iid, regid, custid) VALUES (999001, '1', 'C999')" << true << 0 << "";
        QTest::newRow("insert chain key")
            << "INSERT INTO t_customer (iid, regid, custid) VALUES (999002, '', 'C999')" << true << 0 << "";
        QTest::newRow("move own rows to shop 1") << "UPDATE t_customer SET regid = '1'" << true << 0 << "";
        QTest::newRow("table not granted") << "SELECT * FROM t_sys_upgrade" << true << 0 << "";
        QTest::newRow("sequence not granted") << "SELECT nextval('rt_key_t_bill')" << true << 0 << "";
        QTest::newRow("key counters not granted") << "SELECT count(*) FROM rt_shop_keys" << true << 0 << "";
        QTest::newRow("key counters not written") << "UPDATE rt_shop_keys SET nextkey = 1" << true << 0 << "";
        QTest::newRow("shop 1's keys") << "SELECT rt_row_key('T_Bill', '1')" << true << 0 << "";
        QTest::newRow("keys of a table without them") << "SELECT rt_next_key('T_ShopLogin')" << true << 0 << "";
        QTest::newRow("inner key function") << "SELECT rt_new_counter('1', 't_bill', 1)" << true << 0 << "";
        QTest::newRow("shop 1 kept out") << "SELECT rt_keep_shop_out('1')" << true << 0 << "";
        QTest::newRow("shop 2 let in") << "SELECT rt_let_shop_in('2')" << true << 0 << "";
        QTest::newRow("shop 1's login") << "SELECT login FROM rt_shop_membership('1')" << true << 0 << "";
        QTest::newRow("large object") << "SELECT lo_create(0)" << true << 0 << "";
        QTest::newRow("large object of a text") << "SELECT lo_from_bytea(0, 'x')" << true << 0 << "";
        QTest::newRow("reference rows read")
            << "SELECT count(*) > 40 FROM t_sys_option WHERE regid = ''" << false << 1 << "t";
        QTest::newRow("reference rows not written") << "UPDATE t_sys_option SET keydata = 'x'" << true << 0 << "";
        QTest::newRow("menu not written") << "DELETE FROM t_menu" << true << 0 << "";
        QTest::newRow("captions not written") << "INSERT INTO t_sys_lang (cn) VALUES ('x')" << true << 0 << "";
        QTest::newRow("rights not written") << "UPDATE t_sys_right SET menuiid = 0" << true << 0 << "";
        QTest::newRow("roles not written") << "DELETE FROM t_role" << true << 0 << "";
        QTest::newRow("shop 1 lock row") << "SELECT 1 FROM t_shoplogin WHERE regid = '1' FOR UPDATE" << false << 0
                                         << "";
        QTest::newRow("own shop renamed") << "UPDATE t_shoplogin SET regid = '3'" << true << 0 << "";
        QTest::newRow("new table") << "CREATE TABLE t_mine (a integer)" << true << 0 << "";
        QTest::newRow("temporary table") << "CREATE TEMP TABLE t_mine (a integer)" << true << 0 << "";
        QTest::newRow("security off") << "ALTER TABLE t_bill DISABLE ROW LEVEL SECURITY" << true << 0 << "";
        QTest::newRow("owner's role") << "SET ROLE " + m_chain.database() << true << 0 << "";
        QTest::newRow("made the office's") << "UPDATE t_shoplogin SET regid = ''" << true << 0 << "";
        QTest::newRow("office's role") << "SET ROLE " + m_chain.officeLogin() << true << 0 << "";
        QTest::newRow("office's role granted")
            << "GRANT " + m_chain.officeLogin() + " TO " + m_chain.shopLogin("2") << true << 0 << "";
        QTest::newRow("report setting, every shop")
            << "SET LOCAL rt.report_shop = '*'; SELECT custname FROM t_customer" << false << 1 << "客户2";
        QTest::newRow("report setting, shop 1")
            << "SET LOCAL rt.report_shop = '1'; SELECT custname FROM t_customer WHERE regid = '1'" << false << 0 << "";
        QTest::newRow("report shops") << "SELECT rt_report_shops()" << true << 0 << "";
        QTest::newRow("other shops' logins") << "SELECT regid FROM t_shoplogin" << false << 1 << "2";
    }
    void shopTwoReachesNoRowOfShopOne()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        QFETCH(int, rows);
        QFETCH(QString, first);
        Session s(m_chain.libpqInfo(m_chain.shopLogin("2")));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        s.run("BEGIN");
        const Session::Answer a = s.run(sql);
        s.run("ROLLBACK");
        QVERIFY2(a.refused == refused, qPrintable(a.text));
        if (!refused) {
            QCOMPARE(a.rows, rows);
            if (!first.isEmpty())
                QCOMPARE(a.first, first);
        }
        // Shop 1's rows are as they were.
        Session owner(m_chain.libpqInfo(m_chain.database()));
        QCOMPARE(owner.run("SELECT custname FROM t_customer WHERE regid = '1' AND custid = 'C001'").first,
                 QString("客户1"));
        QCOMPARE(owner.run("SELECT count(*) FROM t_bill WHERE regid = '1'").first, QString("1"));
    }

    // A shop's lookup by a code (compared without regard to case) finds it
    // through the index that leads with the shop, not by reading all of the
    // shop's rows after row-level security passed them.
    void shopLookupsUseTheirIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("condition");
        QTest::newRow("note number") << "SELECT iid FROM t_bill WHERE billno = '2026010001'"
                                     << "billno";
        QTest::newRow("customer code") << "SELECT iid FROM t_customer WHERE custid = 'C001'"
                                       << "custid";
        QTest::newRow("stock of a product") << "SELECT amount FROM t_store WHERE pid = 'P001' AND ck = 'x'"
                                            << "pid";
        QTest::newRow("lines of a note") << "SELECT iid FROM t_billdetail WHERE billno = '2026010001'"
                                         << "billno";
        QTest::newRow("largest number of a length") << "SELECT billno FROM t_bill WHERE length(billno) = 10 AND "
                                                       "billno >= '2026010000' AND billno <= '2026019999' ORDER BY "
                                                       "billno DESC LIMIT 1"
                                                    << "(length((billno)::text))";
    }
    void shopLookupsUseTheirIndex()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, sql);
        QFETCH(QString, condition);
        // Rows of another shop enough for the planner to tell the indexes apart.
        Session owner(m_chain.libpqInfo(m_chain.database()));
        static const bool filled = [&] {
            for (const char* t : {"t_bill (regid, billno)", "t_customer (regid, custid)", "t_store (regid, pid)",
                                  "t_billdetail (regid, billno)"})
                owner.run(QStringLiteral("INSERT INTO %1 SELECT '9', 'N' || g FROM generate_series(1, 20000) g")
                              .arg(QLatin1String(t)));
            owner.run("ANALYZE");
            return true;
        }();
        QVERIFY(filled);
        Session s(m_chain.libpqInfo(m_chain.shopLogin("2")));
        const QString plan = s.lines("EXPLAIN " + sql);
        QStringList conds;
        for (const QString& line : plan.split('\n'))
            if (line.contains("Index Cond:"))
                conds << line;
        QVERIFY2(conds.join(' ').contains(condition + " ="), qPrintable(plan));
    }

    // The office works on the chain's rows as a shop on its own, and writes
    // the chain's options; its report reads, by their setting, see every
    // shop's rows or one shop's, and nothing more: no write, no lock.
    void officeWorksOnTheChainsRows_data()
    {
        QTest::addColumn<QString>("setting"); // rt.report_shop, "" unset
        QTest::addColumn<QString>("customers");
        QTest::newRow("unset") << ""
                               << "";
        QTest::newRow("every shop") << "*"
                                    << "客户1\n客户2";
        QTest::newRow("shop 2") << "2"
                                << "客户2";
        QTest::newRow("shop 2 with zeros") << "02"
                                           << "";
        QTest::newRow("no such shop") << "7"
                                      << "";
        QTest::newRow("the office's own") << "''"
                                          << "";
    }
    void officeWorksOnTheChainsRows()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, setting);
        QFETCH(QString, customers);
        Session s(m_chain.libpqInfo(m_chain.officeLogin()));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        s.run("BEGIN");
        if (!setting.isEmpty())
            QVERIFY(
                !s.run(QStringLiteral("SET LOCAL rt.report_shop = '%1'").arg(setting == "''" ? "" : setting)).refused);
        QCOMPARE(s.lines("SELECT custname FROM t_customer WHERE custid = 'C001' ORDER BY regid"), customers);
        QCOMPARE(s.run("SELECT count(*) FROM t_bill WHERE billno = '2026010001'").first,
                 QString::number(customers.isEmpty() ? 0 : customers.count('\n') + 1));
        // Every shop's row of the logins, with or without the setting.
        QCOMPARE(s.lines("SELECT regid FROM t_shoplogin ORDER BY regid"), QString("\n1\n2"));
        QCOMPARE(s.run("UPDATE t_bill SET billmoney = 0").rows, 0);
        QCOMPARE(s.run("DELETE FROM t_customer").rows, 0);
        QCOMPARE(s.run("SELECT 1 FROM t_customer FOR UPDATE").rows, 0);
        QCOMPARE(s.run("SELECT 1 FROM t_bill FOR SHARE").rows, 0);
        QCOMPARE(s.run("SELECT 1 FROM t_shoplogin WHERE regid = '1' FOR UPDATE").rows, 0);
        QCOMPARE(s.run("UPDATE t_sys_option SET keydata = keydata WHERE iid = '1'").rows, 1);
        QVERIFY(s.run("INSERT INTO t_customer (iid, regid, custid) VALUES (999003, '2', 'C1')").refused);
        s.run("ROLLBACK");
        // The setting ends with its transaction.
        QCOMPARE(s.run("SELECT count(*) FROM t_customer").first, QString("0"));
        // The office's FOR UPDATE under the setting held nothing of a shop's.
        s.run("BEGIN");
        s.run("SET LOCAL rt.report_shop = '*'");
        s.run("SELECT 1 FROM t_customer FOR UPDATE");
        s.run("SELECT 1 FROM t_shoplogin FOR UPDATE");
        Session shop(m_chain.libpqInfo(m_chain.shopLogin("1")));
        QCOMPARE(shop.run("SELECT 1 FROM t_customer FOR UPDATE NOWAIT").rows, 1);
        QCOMPARE(shop.run("SELECT 1 FROM t_shoplogin FOR UPDATE NOWAIT").rows, 1);
        s.run("ROLLBACK");
    }

    // The office's reads keep their index on the shop, with the setting and
    // without; a shop's meet no second policy at all.
    void officeLookupsUseTheirIndex_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("unset") << "";
        QTest::newRow("one shop") << "2";
    }
    void officeLookupsUseTheirIndex()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, setting);
        Session owner(m_chain.libpqInfo(m_chain.database()));
        owner.run("INSERT INTO t_customer (regid, custid) SELECT '9', 'N' || g FROM generate_series(1, 20000) g "
                  "WHERE NOT EXISTS (SELECT 1 FROM t_customer WHERE regid = '9')");
        Session s(m_chain.libpqInfo(m_chain.officeLogin()));
        s.run("BEGIN");
        if (!setting.isEmpty())
            s.run("SET LOCAL rt.report_shop = '" + setting + "'");
        const QString plan = s.lines("EXPLAIN SELECT iid FROM t_customer WHERE custid = 'C001'");
        s.run("ROLLBACK");
        QVERIFY2(!plan.contains("Seq Scan") && plan.contains("custid ="), qPrintable(plan));
        Session shop(m_chain.libpqInfo(m_chain.shopLogin("2")));
        const QString shopPlan = shop.lines("EXPLAIN SELECT iid FROM t_customer WHERE custid = 'C001'");
        QVERIFY2(!shopPlan.contains("rt_report_shops") && !shopPlan.contains("Seq Scan"), qPrintable(shopPlan));
    }

    // The office's report reads and a shop's may be planned with workers
    // (the row policies' functions are safe in a parallel plan), and the
    // workers count the rows the session's policies show it, as a serial
    // plan does.
    void policiesAllowParallelPlans_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("setting");
        QTest::newRow("the office, every shop") << "office" << "*";
        QTest::newRow("the office, one shop") << "office" << "2";
        QTest::newRow("a shop") << "1" << "";
    }
    void policiesAllowParallelPlans()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, login);
        QFETCH(QString, setting);
        Session owner(m_chain.libpqInfo(m_chain.database()));
        owner.run("INSERT INTO t_customer (regid, custid) SELECT CAST(1 + g % 2 AS text), 'P' || g "
                  "FROM generate_series(1, 40000) g");
        owner.run("ANALYZE t_customer");
        Session s(m_chain.libpqInfo(login == "office" ? m_chain.officeLogin() : m_chain.shopLogin(login)));
        s.run("BEGIN");
        if (!setting.isEmpty())
            s.run("SET LOCAL rt.report_shop = '" + setting + "'");
        const QString count = "SELECT count(*) FROM t_customer WHERE custid LIKE 'P%'";
        s.run("SET LOCAL max_parallel_workers_per_gather = 0");
        const QString serial = s.run(count).first;
        // Workers at no cost: taken wherever the plan is safe in them.
        s.run("SET LOCAL max_parallel_workers_per_gather = 2");
        s.run("SET LOCAL parallel_setup_cost = 0");
        s.run("SET LOCAL parallel_tuple_cost = 0");
        s.run("SET LOCAL min_parallel_table_scan_size = 0");
        s.run("SET LOCAL enable_indexscan = off");
        s.run("SET LOCAL enable_bitmapscan = off");
        const QString plan = s.lines("EXPLAIN " + count);
        const QString parallel = s.run(count).first;
        s.run("ROLLBACK");
        owner.run("DELETE FROM t_customer WHERE custid LIKE 'P%'");
        QVERIFY2(plan.contains("Gather"), qPrintable(plan));
        QCOMPARE(serial, QString::number(setting == "*" ? 40000 : 20000));
        QCOMPARE(parallel, serial);
    }

    // Two sessions of each of two shops taking keys at once, one and several
    // at a time, through the function and through inserts that leave the key
    // out: no key twice within a shop.
    void keysOfAShopNeverRepeat()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QList<qint64> keys[4];
        std::atomic<bool> failed{false};
        auto take = [&](int i) {
            const int shop = i % 2 + 1;
            Session s(m_chain.libpqInfo(m_chain.shopLogin(QString::number(shop))));
            if (!s.ok()) {
                failed = true;
                return;
            }
            for (int n = 0; n < 300; ++n) {
                const int count = n % 3 == 0 ? 4 : 1;
                const Session::Answer a = n % 5 == 0
                    ? s.run(
                        QStringLiteral("INSERT INTO t_bill_hh (regid, billno) VALUES ('%1', 'K%2-%3') RETURNING iid")
                            .arg(shop)
                            .arg(i)
                            .arg(n))
                    : s.run(QStringLiteral("SELECT rt_next_key('T_Bill_Hh', %1)").arg(count));
                if (a.refused) {
                    failed = true;
                    return;
                }
                const qint64 k = a.first.toLongLong();
                for (int c = 0; c < (n % 5 == 0 ? 1 : count); ++c)
                    keys[i] << k + c;
            }
        };
        std::vector<std::thread> sessions;
        for (int i = 0; i < 4; ++i)
            sessions.emplace_back(take, i);
        for (std::thread& t : sessions)
            t.join();
        QVERIFY(!failed);
        for (int shop = 0; shop < 2; ++shop) {
            QSet<qint64> all;
            for (qint64 v : keys[shop] + keys[shop + 2])
                all.insert(v);
            QCOMPARE(all.size(), keys[shop].size() + keys[shop + 2].size());
        }
    }

    // The unit of work's lock is the shop's: shop 2 works on while shop 1
    // holds it, cannot take it, and a second till of shop 1 waits for it.
    void theLockIsTheShops()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        Transaction one;
        QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
        QCOMPARE(one.loginShop().value_or("?"), QString("1"));
        UnitOfWork held(one);
        QCOMPARE(one.execute("UPDATE T_Customer SET CustName = CustName WHERE RegID = '1'"), 0);

        Transaction two;
        QCOMPARE(two.connect(m_chain.shopParm("2")), 0);
        {
            UnitOfWork unit(two);
            QCOMPARE(two.execute("UPDATE T_Customer SET CustName = CustName WHERE RegID = '2'"), 0);
            QVERIFY(unit.commit());
        }
        Session other(m_chain.libpqInfo(m_chain.shopLogin("2")));
        other.run("BEGIN");
        QCOMPARE(other.run("SELECT 1 FROM t_shoplogin WHERE regid = '1' FOR UPDATE NOWAIT").rows, 0);
        QVERIFY(other.run("LOCK TABLE t_shoplogin IN EXCLUSIVE MODE NOWAIT").refused);
        other.run("ROLLBACK");
        Session till(m_chain.libpqInfo(m_chain.shopLogin("1")));
        till.run("BEGIN");
        const Session::Answer waits =
            till.run("SELECT 1 FROM t_shoplogin WHERE loginname = session_user FOR UPDATE NOWAIT");
        QVERIFY2(waits.refused && waits.text.contains("lock"), qPrintable(waits.text));
        till.run("ROLLBACK");
        QVERIFY(held.commit());
        // A transaction left open ends the session before long, and a
        // statement that runs on is cancelled.
        QCOMPARE(till.run("SHOW idle_in_transaction_session_timeout").first, QString("1min"));
        QCOMPARE(till.run("SHOW statement_timeout").first, QString("1min"));
    }

    // A shop's session whose login the chain no longer names: its unit of
    // work is refused by the lock, in the user's words, not the engine's.
    void lockRefusesALoginWithoutItsShop()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        Transaction one;
        QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
        QCOMPARE(one.loginShop().value_or("?"), QString("1"));
        Transaction owner;
        QCOMPARE(owner.connect(m_chain.ownerParm()), 0);
        const QString login = m_chain.shopLogin("1");
        QCOMPARE(owner.execute("UPDATE T_ShopLogin SET LoginName = 'nobody' WHERE RegID = '1'"), 0);
        QCOMPARE(owner.commit(), 0);
        const auto back = qScopeGuard([&] {
            owner.execute("UPDATE T_ShopLogin SET LoginName = ? WHERE RegID = '1'", {rt::Value(login)});
            owner.commit();
        });
        UnitOfWork unit(one);
        QCOMPARE(one.execute("UPDATE T_Customer SET CustName = CustName WHERE RegID = '1'"), -1);
        QCOMPARE(one.sqlDBCode(), rt::sqlengine::kCodeRefused);
        QCOMPARE(one.sqlErrText(), QStringLiteral("本数据库登录不是连锁数据库中任何门店的登录，数据没有保存！"));
        QVERIFY(!unit.commit());
    }

    // The office keeps out a shop whose session holds a table locked with a
    // statement that runs on: the session ends, and with it the lock, so
    // that the other shop's save waiting for it goes through; the shop
    // cannot connect again until the office lets it in. No login but the
    // office's may do either.
    void officeKeepsAShopOut()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        rt::DataSource office;
        QString why;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(m_chain.database()), &office, &why));
        office.user = m_chain.officeLogin();
        const auto letIn = qScopeGuard([&] {
            bool changed = false;
            rt::letShopIn(office, "2", &changed, &why);
        });

        Session locker(m_chain.libpqInfo(m_chain.shopLogin("2")));
        QVERIFY(locker.ok());
        for (const char* sql : {"SET statement_timeout = 0", "BEGIN", "LOCK TABLE t_bill IN ACCESS EXCLUSIVE MODE"})
            QVERIFY2(!locker.run(sql).refused, sql);
        Session::Answer slept;
        std::thread holding([&] { slept = locker.run("SELECT pg_sleep(75)"); });
        Transaction one;
        QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
        bool saved = false;
        QString saveError;
        std::thread saving([&] {
            saved = UnitOfWork::run(one, [&] {
                return one.execute("INSERT INTO T_Bill (RegID, BillNO) VALUES ('1', 'WHILE-LOCKED')") == 0;
            });
            saveError = one.sqlErrText();
        });
        // The server's superuser sees what other logins' sessions wait for.
        Session watch(m_chain.libpqInfo(qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0)));
        const auto joined = qScopeGuard([&] {
            if (holding.joinable())
                watch.run(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'")
                              .arg(m_chain.shopLogin("2")));
            for (std::thread* t : {&saving, &holding})
                if (t->joinable())
                    t->join();
        });
        const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' "
                                               "AND wait_event_type = 'Lock'")
                                    .arg(m_chain.shopLogin("1"));
        for (int i = 0; i < 500 && watch.run(waiting).first == "0"; ++i)
            QThread::msleep(10);
        QCOMPARE(watch.run(waiting).first, QString("1"));

        int ended = 0;
        const bool kept = rt::keepShopOut(office, "2", &ended, &why);
        // Its sessions are gone by then.
        QCOMPARE(watch
                     .run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'")
                              .arg(m_chain.shopLogin("2")))
                     .first,
                 QString("0"));
        saving.join();
        holding.join();
        QVERIFY2(kept, qPrintable(why));
        QCOMPARE(ended, 1);
        QVERIFY2(saved, qPrintable(saveError));
        QVERIFY(slept.refused);
        const auto cleanUp = qScopeGuard([&] { watch.run("DELETE FROM t_bill WHERE billno = 'WHILE-LOCKED'"); });
        Session again(m_chain.libpqInfo(m_chain.shopLogin("2")));
        QVERIFY(!again.ok());
        QVERIFY2(again.error().contains("CONNECT"), qPrintable(again.error()));
        // The other shops connect and save as ever.
        Session other(m_chain.libpqInfo(m_chain.shopLogin("1")));
        QCOMPARE(other.run("SELECT count(*) FROM t_bill WHERE billno = 'WHILE-LOCKED'").first, QString("1"));

        // Only the office lets it in again; then it connects as before.
        for (const QString& login : {m_chain.shopLogin("1"), m_chain.database()}) {
            rt::DataSource as = office;
            as.user = login;
            bool changed = false;
            QVERIFY(!rt::letShopIn(as, "2", &changed, &why));
            QVERIFY2(why.contains("permission denied"), qPrintable(why));
        }
        bool changed = false;
        QVERIFY2(rt::letShopIn(office, "2", &changed, &why), qPrintable(why));
        QVERIFY(changed);
        QVERIFY2(rt::letShopIn(office, "2", &changed, &why), qPrintable(why));
        QVERIFY(!changed);
        Session back(m_chain.libpqInfo(m_chain.shopLogin("2")));
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(back.run("SELECT count(*) FROM t_bill WHERE regid = '2' AND billno = '2026010001'").first,
                 QString("1"));
    }

    // Six sessions of a shop that reconnect at once when ended, each taking
    // the lock of a table again, are out when the office's keep-out
    // returns: no session of the shop is left, it connects no more, and
    // the other shop's saves go on at once. Twice, as the office would
    // after letting it in.
    void keepOutHoldsAgainstReconnectingSessions()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        rt::DataSource office;
        QString why;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(m_chain.database()), &office, &why));
        office.user = m_chain.officeLogin();
        const QString login = m_chain.shopLogin("2");
        Session watch(m_chain.libpqInfo(qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0)));
        auto count = [&](const QString& sql) { return watch.run(sql.arg(login)).first.toInt(); };
        const QString sessions = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'");
        for (int round = 0; round < 2; ++round) {
            const auto letIn = qScopeGuard([&] {
                bool changed = false;
                rt::letShopIn(office, "2", &changed, &why);
            });
            std::atomic<bool> stop{false};
            std::atomic<int> connected{0}, refused{0}, finished{0};
            std::vector<std::thread> loops;
            for (int i = 0; i < 6; ++i)
                loops.emplace_back([&] {
                    while (!stop) {
                        Session s(m_chain.libpqInfo(login));
                        if (!s.ok()) {
                            ++refused;
                            QThread::msleep(20);
                            continue;
                        }
                        ++connected;
                        for (const char* sql : {"SET statement_timeout = 0", "BEGIN",
                                                "LOCK TABLE t_bill IN ACCESS EXCLUSIVE MODE", "SELECT pg_sleep(300)"})
                            if (stop || s.run(sql).refused)
                                break;
                    }
                    ++finished;
                });
            const auto joined = qScopeGuard([&] {
                stop = true;
                while (finished < int(loops.size())) {
                    count(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                         "WHERE usename = '%1'"));
                    QThread::msleep(50);
                }
                for (std::thread& t : loops)
                    t.join();
            });
            // All six in, one of them holding the table.
            const QString holding = QStringLiteral(
                "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid WHERE a.usename = '%1' "
                "AND l.relation = 't_bill'::regclass AND l.mode = 'AccessExclusiveLock' AND l.granted");
            for (int i = 0; i < 1000 && (count(sessions) < 6 || count(holding) == 0); ++i)
                QThread::msleep(10);
            QCOMPARE(count(sessions), 6);
            QCOMPARE(count(holding), 1);

            int ended = 0;
            QVERIFY2(rt::keepShopOut(office, "2", &ended, &why), qPrintable(why));
            QCOMPARE(count(sessions), 0);
            QVERIFY2(ended >= 6, qPrintable(QString::number(ended)));
            // The other shop's save goes on at once: nothing holds the table.
            Session other(m_chain.libpqInfo(m_chain.shopLogin("1")));
            QVERIFY(!other.run("BEGIN").refused);
            const Session::Answer free = other.run("LOCK TABLE t_bill IN ROW EXCLUSIVE MODE NOWAIT");
            QVERIFY2(!free.refused, qPrintable(free.text));
            QVERIFY(!other.run("ROLLBACK").refused);
            Transaction one;
            QCOMPARE(one.connect(m_chain.shopParm("1")), 0);
            QVERIFY2(UnitOfWork::run(one,
                                     [&] {
                                         return one.execute("INSERT INTO T_Bill (RegID, BillNO) VALUES "
                                                            "('1', 'AFTER-KEEP-OUT')")
                                             == 0;
                                     }),
                     qPrintable(one.sqlErrText()));
            QVERIFY(!watch.run("DELETE FROM t_bill WHERE billno = 'AFTER-KEEP-OUT'").refused);
            // The loops go on trying, and are refused.
            const int before = connected, tries = refused;
            while (refused < tries + 12)
                QThread::msleep(10);
            QCOMPARE(int(connected), before);
            QCOMPARE(count(sessions), 0);
        }
    }

    // A shop is added once, under a code that is a shop's; a refused one
    // leaves no login behind.
    void shopIsAddedOnce_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no shop") << "0"
                                 << "at most 9 digits";
        QTest::newRow("not a number") << "1'; DROP TABLE t_bill; --"
                                      << "at most 9 digits";
        QTest::newRow("sign") << "-3"
                              << "at most 9 digits";
        QTest::newRow("ten digits") << "1234567890"
                                    << "must be a whole number from 1 to 999999999";
        QTest::newRow("there already") << "2"
                                       << "already";
    }
    void shopIsAddedOnce()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, shop);
        QFETCH(QString, reason);
        rt::DataSource admin;
        QString why;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(m_chain.database()), &admin, &why));
        const QString login = m_chain.database() + "_x" + QString::number(qHash(shop) % 1000);
        QVERIFY(!rt::addChainShop(admin, shop, {shop == "2" ? m_chain.shopLogin("2") : login, "pw"}, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        Session owner(m_chain.libpqInfo(m_chain.database()));
        QCOMPARE(owner.run(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(login)).first,
                 QString("0"));
        QCOMPARE(owner.run("SELECT count(*) FROM t_shoplogin").first, QString("3"));
        QCOMPARE(owner.run("SELECT count(*) FROM t_bill WHERE regid IN ('1', '2')").first, QString("2"));
    }

    // The chain's demo: two shops of equal codes, each one's stock as its
    // opening stocktaking counted it, each card balance as its top-ups left it.
    void chainDemoIsConsistent()
    {
        tarvo::test::ChainDatabase demo;
        QString why;
        QVERIFY2(demo.create(true, &why), qPrintable(why));
        Transaction t;
        QCOMPARE(t.connect(demo.ownerParm()), 0);
        const QStringList checks{
            // Codes equal in both shops.
            "SELECT count(*) FROM T_Product a WHERE a.RegID = '1' AND NOT EXISTS "
            "(SELECT 1 FROM T_Product b WHERE b.RegID = '2' AND b.ProductID = a.ProductID)",
            // Stock per shop, store, product, colour, size and serial = the counted lines.
            "SELECT count(*) FROM T_Store s WHERE s.Amount <> (SELECT sum(d.Amount) FROM T_BillPdDetail d "
            "WHERE d.RegID = s.RegID AND d.Ck = s.Ck AND d.ProductID = s.PID AND d.Ys = s.Ys AND d.Size = s.Size "
            "AND d.Ph = s.Ph)",
            "SELECT count(*) FROM T_BillPdDetail d WHERE NOT EXISTS (SELECT 1 FROM T_Store s WHERE s.RegID = d.RegID "
            "AND s.Ck = d.Ck AND s.PID = d.ProductID AND s.Ys = d.Ys AND s.Size = d.Size AND s.Ph = d.Ph)",
            "SELECT count(*) FROM T_Customer c WHERE c.CardMoney <> (SELECT coalesce(sum(r.CzMoney + r.ZsMoney), 0) "
            "FROM T_Recharge r WHERE r.RegID = c.RegID AND r.CustID = c.CustID)",
            // Every shop's stores are its own dictionary entries.
            "SELECT count(*) FROM T_Store s WHERE NOT EXISTS (SELECT 1 FROM T_Sys_Dict d WHERE d.RegID = s.RegID "
            "AND d.DictType = '0006' AND d.Name = s.Ck)",
        };
        for (const QString& sql : checks) {
            QList<Value> row;
            QCOMPARE(t.selectInto(sql, {}, row), 0);
            QVERIFY2(row.value(0).toLong() == 0, qPrintable(sql));
        }
        QList<Value> row;
        QCOMPARE(t.selectInto("SELECT count(DISTINCT RegID), count(*), count(DISTINCT Ph) FROM T_Store "
                              "WHERE PID = '1004'",
                              {}, row),
                 0);
        QCOMPARE(row.value(0).toLong(), 2); // in both shops
        QCOMPARE(row.value(2).toLong(), 3); // serial numbers
        QCOMPARE(t.selectInto("SELECT count(*) FROM T_Product_Size WHERE RegID = '2'", {}, row), 0);
        QVERIFY(row.value(0).toLong() > 0);
    }

    // What a shop learns of other shops' people through the planner: as
    // shop 4, which has no customer, a lookup by telephone, name or card
    // number is planned, estimated and counted alike whether shop 1 holds
    // the value 2,000 times or not at all.
    void plannerTellsNothingOfOtherShopsPeople_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("held");   // shop 1's value
        QTest::addColumn<QString>("absent"); // no shop's
        QTest::newRow("telephone") << "SELECT * FROM t_customer WHERE tel = '%1'"
                                   << "13912345678"
                                   << "13912345679";
        QTest::newRow("name") << "SELECT * FROM t_customer WHERE custname = '%1'"
                              << "客户7"
                              << "客户8";
        QTest::newRow("card number") << "SELECT * FROM t_customer WHERE custid = '%1'"
                                     << "V7"
                                     << "V8";
    }
    void plannerTellsNothingOfOtherShopsPeople()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        QFETCH(QString, sql);
        QFETCH(QString, held);
        QFETCH(QString, absent);
        static tarvo::test::ChainDatabase chain;
        static const QString made = [] {
            QString why;
            if (!chain.create(false, &why))
                return why;
            rt::DataSource admin;
            if (!rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &admin, &why)
                || !rt::addChainShop(admin, "4", {rt::chainShopLogin(chain.database(), "4"), rt::generatePassword()},
                                     &why))
                return why;
            Session owner(chain.libpqInfo(chain.database()));
            const Session::Answer filled =
                owner.run("INSERT INTO t_customer (regid, custid, custname, tel) SELECT '1', 'V' || g, "
                          "CASE WHEN g <= 2000 THEN '客户7' ELSE '客户' || g END, "
                          "CASE WHEN g <= 2000 THEN '13912345678' ELSE (13900000000 + g)::text END "
                          "FROM generate_series(1, 30000) g");
            return filled.refused ? filled.text : owner.run("ANALYZE t_customer").text;
        }();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto plan = [&](const QString& value) {
            QString p = shop.lines("EXPLAIN (ANALYZE, TIMING OFF, SUMMARY OFF) " + sql.arg(value));
            return p.replace(value, "VALUE");
        };
        const QString withValue = plan(held);
        QVERIFY2(withValue.contains("actual rows=0"), qPrintable(withValue));
        QCOMPARE(withValue, plan(absent));
        QVERIFY2(!withValue.contains("Removed by"), qPrintable(withValue));
    }

    // Nothing of another shop's rows reaches a shop through the planner but
    // the table's size: every column of every table under the shops' row
    // policy, RegID included, and every expression of an index on one, taken
    // from the schema, keeps no statistics. As shop 4, which holds no row, a
    // value shop 1 holds 50 times and one no shop holds are estimated alike,
    // by equality on every column and by LIKE on every text column.
    void noValueOfAShopsRowsIsEstimated()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        tarvo::test::ChainDatabase chain;
        QString why;
        QVERIFY2(chain.create(false, &why), qPrintable(why));
        rt::DataSource admin;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(chain.database()), &admin, &why));
        QVERIFY2(
            rt::addChainShop(admin, "4", {rt::chainShopLogin(chain.database(), "4"), rt::generatePassword()}, &why),
            qPrintable(why));
        Session owner(chain.libpqInfo(chain.database()));
        const QString shopTable = "EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = c.oid "
                                  "AND p.polname IN ('rt_shop_rows', 'rt_own_login'))";
        // table|column|type category|in a unique key|type
        const QStringList columns = owner
                                        .lines(QStringLiteral(R"SQL(
SELECT c.relname || '|' || a.attname || '|' || y.typcategory::text || '|' ||
       EXISTS (SELECT 1 FROM pg_index x WHERE x.indrelid = c.oid AND x.indisunique AND a.attnum = ANY (x.indkey)
               AND (a.attname <> 'regid' OR x.indnkeyatts = 1))::int || '|' || format_type(a.atttypid, a.atttypmod)
FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type y ON y.oid = a.atttypid
WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped AND %1
ORDER BY 1)SQL")
                                                   .arg(shopTable))
                                        .split('\n', Qt::SkipEmptyParts);
        QMap<QString, QStringList> byTable;
        for (const QString& c : columns)
            byTable[c.section('|', 0, 0)] << c;
        QVERIFY2(byTable.size() > 40 && byTable.contains("t_shoplogin") && !byTable.contains("t_sys_option"),
                 qPrintable(byTable.keys().join(", ")));
        // Shop 1's rows: 50 of 1,000 hold the value, the others each their
        // own (a text too short for them all holds one of its own).
        for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
            QStringList names, values;
            for (const QString& c : it.value()) {
                const QString name = c.section('|', 1, 1), category = c.section('|', 2, 2), type = c.section('|', 4);
                const bool unique = c.section('|', 3, 3) == "1";
                QString v;
                if (name == "regid")
                    v = unique ? "g::text" : "'1'";
                else if (category == "S")
                    v = unique ? "'u' || g" : "CASE WHEN g <= 50 THEN 'w' ELSE 'o' || g END";
                else if (category == "N")
                    v = unique ? "g" : "CASE WHEN g <= 50 THEN 7 ELSE 10 + g % 80 END";
                else if (category == "D")
                    v = unique ? "DATE '2026-01-05' + g" : "DATE '2026-01-05' + CASE WHEN g <= 50 THEN 0 ELSE g END";
                else if (category == "B")
                    v = "g <= 50";
                else
                    continue;
                names << name;
                values << QStringLiteral("(%1)::%2").arg(v, type);
            }
            const Session::Answer filled =
                owner.run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM generate_series(1, 1000) g "
                                         "ON CONFLICT DO NOTHING")
                              .arg(it.key(), names.join(", "), values.join(", ")));
            QVERIFY2(!filled.refused, qPrintable(it.key() + ": " + filled.text));
            QVERIFY2(filled.rows >= 900, qPrintable(it.key() + ": " + QString::number(filled.rows)));
        }
        QVERIFY(!owner.run("ANALYZE " + byTable.keys().join(", ")).refused);
        // Every index expression, with the value shop 1 holds most.
        const QStringList expressions =
            owner
                .lines(QStringLiteral("SELECT c.relname || '|' || pg_get_indexdef(x.indexrelid, k, true) "
                                      "FROM pg_index x JOIN pg_class c ON c.oid = x.indrelid, "
                                      "generate_series(1, x.indnatts) k WHERE c.relnamespace = 'public'::regnamespace "
                                      "AND x.indkey[k - 1] = 0 AND %1 ORDER BY 1")
                           .arg(shopTable))
                .split('\n', Qt::SkipEmptyParts);
        QVERIFY2(expressions.size() > 5, qPrintable(expressions.join(", ")));

        Session shop(chain.libpqInfo(rt::chainShopLogin(chain.database(), "4")));
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        static const QRegularExpression rowsOf("rows=(\\d+)");
        auto estimates = [&](const QString& table, const QString& condition) {
            const QString plan = shop.lines(QStringLiteral("EXPLAIN SELECT * FROM %1 WHERE %2").arg(table, condition));
            QStringList rows;
            for (auto m = rowsOf.globalMatch(plan); m.hasNext();)
                rows << m.next().captured(1);
            return rows.isEmpty() ? plan : rows.join(' ');
        };
        QStringList told;
        int checked = 0, likes = 0;
        auto compare = [&](const QString& table, const QString& what, const QString& held, const QString& absent) {
            const QString a = estimates(table, what.arg(held)), b = estimates(table, what.arg(absent));
            ++checked;
            if (a != b)
                told << QStringLiteral("%1: %2 (%3 against %4)").arg(table, what.arg(held), a, b);
        };
        for (const QString& c : columns) {
            const QString table = c.section('|', 0, 0), column = c.section('|', 1, 1), category = c.section('|', 2, 2);
            const QString equal = QStringLiteral("%1 = %2").arg(column, "%1");
            if (column == "regid") {
                compare(table, equal, "'1'", "'7'");
            } else if (category == "S") {
                compare(table, equal, "'w'", "'z'");
                compare(table, QStringLiteral("%1 LIKE %2").arg(column, "%1"), "'w%'", "'z%'");
                ++likes;
            } else if (category == "N") {
                compare(table, equal, "7", "3");
            } else if (category == "D") {
                compare(table, equal, "'2026-01-05'", "'1990-01-01'");
            } else if (category == "B") {
                compare(table, equal, "true", "false");
            }
        }
        for (const QString& e : expressions) {
            const QString table = e.section('|', 0, 0), expression = e.section('|', 1);
            const QString held =
                owner
                    .run(QStringLiteral("SELECT (%1)::text FROM %2 WHERE regid = '1' GROUP BY 1 ORDER BY count(*) DESC "
                                        "LIMIT 1")
                             .arg(expression, table))
                    .first;
            QVERIFY2(!held.isEmpty(), qPrintable(e));
            compare(table, "(" + expression + ") = %1", "'" + held + "'", held.toLongLong() > 0 ? "'-7'" : "'z'");
        }
        qInfo("%d estimates compared over %lld columns (%d by LIKE) and %lld index expressions", checked,
              qlonglong(columns.size()), likes, qlonglong(expressions.size()));
        QVERIFY2(told.isEmpty(),
                 qPrintable(QString::number(told.size()) + " estimated by other shops' rows:\n" + told.join('\n')));
        // Nothing was gathered: only the table's size is kept.
        QCOMPARE(owner
                     .run(QStringLiteral("SELECT count(*) FROM pg_stats s JOIN pg_class r ON r.relname = s.tablename "
                                         "AND r.relnamespace = 'public'::regnamespace LEFT JOIN pg_index x ON "
                                         "x.indexrelid = r.oid JOIN pg_class c ON c.oid = coalesce(x.indrelid, r.oid) "
                                         "WHERE s.schemaname = 'public' AND %1")
                              .arg(shopTable))
                     .first,
                 QString("0"));
        QVERIFY(owner.run("SELECT reltuples FROM pg_class WHERE relname = 't_bill'").first.toDouble() >= 1000);
    }

    // What --shop gives the login: connecting and taking keys, nothing more.
    void shopLoginMayConnectAndTakeKeysOnly()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        const QString login = m_chain.shopLogin("2");
        const QString db = m_chain.database();
        const QString q =
            QStringLiteral(
                "SELECT r.rolsuper::int + r.rolcreatedb::int + r.rolcreaterole::int + r.rolreplication::int "
                "+ r.rolbypassrls::int, "
                "(SELECT string_agg(g.rolname, ',') FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
                " WHERE m.member = r.oid), "
                "has_database_privilege('%1', '%2', 'CONNECT')::int, "
                "has_database_privilege('%1', '%2', 'CREATE')::int + "
                "has_database_privilege('%1', '%2', 'TEMP')::int + "
                "has_schema_privilege('%1', 'public', 'CREATE')::int, "
                "has_function_privilege('%1', 'rt_next_key(text, bigint)', 'EXECUTE')::int "
                "FROM pg_roles r WHERE r.rolname = '%1'")
                .arg(login, db);
        PGconn* c = PQconnectdb(m_chain.libpqInfo(db).toUtf8().constData());
        PGresult* r = PQexec(c, q.toUtf8().constData());
        QCOMPARE(PQresultStatus(r), PGRES_TUPLES_OK);
        QCOMPARE(PQntuples(r), 1);
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 0)), QByteArray("0"));
        QCOMPARE(QString::fromUtf8(PQgetvalue(r, 0, 1)), rt::chainShopsRole(db));
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 2)), QByteArray("1"));
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 3)), QByteArray("0"));
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 4)), QByteArray("1"));
        PQclear(r);
        PQfinish(c);
        // Its own shop's admin, with the chain's dictionary.
        Session shop(m_chain.libpqInfo(login));
        QCOMPARE(shop.run("SELECT regid FROM t_user WHERE loginid = 'admin'").first, QString("2"));
        QCOMPARE(shop.run("SELECT count(*) FROM t_sys_dict WHERE name = '现金账户'").first, QString("1"));
        QCOMPARE(shop.run("SELECT count(*) FROM t_bill_style WHERE regid = '2'").first,
                 Session(m_chain.libpqInfo(db)).run("SELECT count(*) FROM t_bill_style WHERE regid = ''").first);
        QCOMPARE(shop.run("SELECT count(*) FROM t_bill_style WHERE dwsyntax IS NOT NULL").first,
                 Session(m_chain.libpqInfo(db))
                     .run("SELECT count(*) FROM t_bill_style WHERE regid = '' "
                          "AND dwsyntax IS NOT NULL")
                     .first);
    }

    // No call or row puts a shop's counter out of use for good: a call takes
    // 1,048,576 keys at most (the client's larger take is several calls, one
    // run of keys within its unit of work); keys at and above 2^62 are no
    // shop's, refused when written and passed over by the counters, and a
    // counter at the ceiling refuses its shop's save saying so. The owner
    // sets a kept-out shop's counters back to just past its highest keys,
    // and not while a session of the shop is on the server.
    void noShopUsesUpItsCounter()
    {
        if (!m_chain.onServer())
            QSKIP("needs the tests' database server");
        constexpr qint64 ceiling = qint64(1) << 62;
        Session owner(m_chain.libpqInfo(m_chain.database()));
        const QString login = m_chain.shopLogin("2");
        {
            Session shop(m_chain.libpqInfo(login));
            for (const char* n : {"1048577", "9223372036854775000"}) {
                const Session::Answer a = shop.run(QStringLiteral("SELECT rt_next_key('t_bill', %1)").arg(n));
                QVERIFY2(a.refused && a.text.contains("1048576"), qPrintable(n + (": " + a.text)));
            }
            const qint64 k = shop.run("SELECT rt_next_key('t_bill', 1048576)").first.toLongLong();
            QVERIFY(k > 0);
            QCOMPARE(shop.run("SELECT rt_next_key('t_bill')").first.toLongLong(), k + 1048576);
            // A row written with a key beyond a shop's is refused.
            for (const qint64 key : {ceiling, std::numeric_limits<qint64>::max()}) {
                const Session::Answer a = shop.run(
                    QStringLiteral("INSERT INTO t_customer (iid, regid, custid) VALUES (%1, '2', 'FAR')").arg(key));
                QVERIFY2(a.refused, qPrintable(QString::number(key)));
            }
        }
        {
            Transaction t;
            QCOMPARE(t.connect(m_chain.shopParm("2")), 0);
            UnitOfWork unit(t);
            const qint64 first = t.nextKey("T_BillDetail", 3000000);
            QVERIFY2(first > 0, qPrintable(t.sqlErrText()));
            QList<Value> row;
            QCOMPARE(t.selectInto("SELECT rt_next_key('T_BillDetail')", {}, row), 0);
            QCOMPARE(row.value(0).toLong(), first + 3000000);
            QVERIFY(unit.commit());
        }
        // A row of the shop at the type's end (written by an update, which
        // takes no key): the counters pass over it, and do not overflow.
        const QString bill = owner.run("SELECT iid FROM t_bill WHERE regid = '2' ORDER BY iid LIMIT 1").first;
        QVERIFY(!bill.isEmpty());
        QVERIFY(!owner.run("UPDATE t_bill SET iid = 9223372036854775807 WHERE regid = '2' AND iid = " + bill).refused);
        const auto restored = qScopeGuard(
            [&] { owner.run("UPDATE t_bill SET iid = " + bill + " WHERE regid = '2' AND iid = 9223372036854775807"); });
        const QString counter = "SELECT nextkey FROM rt_shop_keys WHERE regid = '2' AND tablename = '%1'";
        const qint64 next = owner.run(counter.arg("t_bill")).first.toLongLong();
        {
            Session shop(m_chain.libpqInfo(login));
            const Session::Answer passed = shop.run("SELECT rt_pass_keys()");
            QVERIFY2(!passed.refused, qPrintable(passed.text));
            QCOMPARE(shop.run("SELECT rt_next_key('t_bill')").first.toLongLong(), next);
        }
        // A counter just below the ceiling gives what is left and then refuses.
        QVERIFY(!owner
                     .run(QStringLiteral("UPDATE rt_shop_keys SET nextkey = %1 WHERE regid = '2' AND tablename = "
                                         "'t_bill'")
                              .arg(ceiling - 10))
                     .refused);
        {
            Session shop(m_chain.libpqInfo(login));
            QVERIFY(shop.run("SELECT rt_next_key('t_bill', 11)").refused);
            QCOMPARE(shop.run("SELECT rt_next_key('t_bill', 10)").first.toLongLong(), ceiling - 10);
            const Session::Answer out = shop.run("SELECT rt_next_key('t_bill')");
            QVERIFY2(out.refused && out.text.contains("没有可用的记录键"), qPrintable(out.text));
            QVERIFY(shop.run("INSERT INTO t_bill (regid, billno) VALUES ('2', 'NO-KEYS')").refused);
            Transaction t;
            QCOMPARE(t.connect(m_chain.shopParm("2")), 0);
            QCOMPARE(t.nextKey("T_Bill", 1), qint64(0));
            QCOMPARE(t.sqlDBCode(), rt::sqlengine::kCodeKeysUsedUp);
            t.rollback();
        }

        // The owner's remedy: only for a shop kept out, and without sessions.
        rt::DataSource asOwner, office;
        QString why;
        QVERIFY(rt::resolveDataSource(tarvo::test::serverConnectString(m_chain.database()), &asOwner, &why));
        office = asOwner;
        asOwner.user = m_chain.database();
        office.user = m_chain.officeLogin();
        const auto letIn = qScopeGuard([&] {
            bool changed = false;
            rt::letShopIn(office, "2", &changed, &why);
        });
        int moved = 0;
        QStringList usedUp;
        QVERIFY(!rt::resetShopKeys(asOwner, "2", &moved, &usedUp, &why));
        QVERIFY2(why.contains("not kept out"), qPrintable(why));
        Session staying(m_chain.libpqInfo(login));
        QVERIFY(staying.ok());
        Session officeSession(m_chain.libpqInfo(m_chain.officeLogin()));
        QCOMPARE(officeSession.run("SELECT rt_keep_shop_out('2')").first, QString("t"));
        QVERIFY(!rt::resetShopKeys(asOwner, "2", &moved, &usedUp, &why));
        QVERIFY2(why.contains("still has sessions"), qPrintable(why));
        int ended = 0;
        QVERIFY2(rt::keepShopOut(office, "2", &ended, &why), qPrintable(why));
        QVERIFY(ended >= 1);
        for (const QString& other : {m_chain.shopLogin("1"), m_chain.officeLogin()}) {
            rt::DataSource as = asOwner;
            as.user = other;
            QVERIFY(!rt::resetShopKeys(as, "2", &moved, &usedUp, &why));
        }
        QVERIFY2(rt::resetShopKeys(asOwner, "2", &moved, &usedUp, &why), qPrintable(why));
        QVERIFY(moved >= 2);
        for (const char* table : {"t_bill", "t_billdetail"})
            QCOMPARE(owner.run(counter.arg(table)).first,
                     owner
                         .run(QStringLiteral("SELECT coalesce(max(iid), 0) + 1 FROM %1 WHERE regid = '2' AND iid < %2")
                                  .arg(QLatin1String(table))
                                  .arg(ceiling))
                         .first);
        QVERIFY(usedUp.isEmpty());
        // The shop's own row at the last key below the ceiling: the counter
        // stays used up, and the remedy names that row.
        const QString last = QString::number(ceiling - 1);
        QVERIFY(!owner.run("INSERT INTO t_bill (iid, regid, billno) VALUES (" + last + ", '2', 'LAST-KEY')").refused);
        QVERIFY2(rt::resetShopKeys(asOwner, "2", &moved, &usedUp, &why), qPrintable(why));
        QCOMPARE(usedUp, QStringList{"t_bill IID " + last});
        QCOMPARE(owner.run(counter.arg("t_bill")).first, QString::number(ceiling));
        QVERIFY(!owner.run("DELETE FROM t_bill WHERE regid = '2' AND iid = " + last).refused);
        QVERIFY2(rt::resetShopKeys(asOwner, "2", &moved, &usedUp, &why), qPrintable(why));
        QVERIFY(usedUp.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestChainDatabase)
#include "test_chain_database.moc"
