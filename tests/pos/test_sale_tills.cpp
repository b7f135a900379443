// Tills as separate processes on a chain's server, each signed in with its
// shop's own login: a till killed (kill -9) at seeded moments of a sale
// leaves the sale whole or absent and the retry stores it once, while
// another shop takes keys without end; a retry waits for a unit still
// committing instead of missing it; two tills in each of two shops sell at
// once while the chain's office recounts the stock and a third shop's login
// takes keys without end and writes rows under keys its counters have not
// given yet, and no save fails, no number repeats within a shop, each shop's
// keys run on without a gap, each shop's stock is what its sales took, and
// the office's recount changes no shop's row.
//
// TARVO_KILL_MOMENTS (200) and TARVO_KILL_SEED set the kills;
// TARVO_TILLS_SECONDS (5; 30 in the long run) how long the tills sell.

#include "business/stock/reorganise.h"
#include "runtime/sql/data_source.h"
#include "tests/pos/sale_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/child_process.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace postest;
using rt::Decimal;

namespace {

const QString kStore[] = {QStringLiteral("一店门市"), QStringLiteral("二店门市")};

int intSetting(const char* name, int fallback)
{
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// A walk-in's cash sale of a cup and a black T-shirt in L in the shop's
// shop-front store, under the checkout key given.
struct TillSale {
    std::unique_ptr<rt::DataStore> lines;
    pos::Sale sale;
};

TillSale tillSale(int shop, const QString& key)
{
    TillSale t;
    t.lines = tillLines({{"1003", "保温杯", Decimal(1), Decimal(59), "", "", Decimal(0), {}},
                         {"1001", "纯棉T恤", Decimal(2), Decimal(79), "黑", "L", Decimal(0), {}}});
    t.sale = sale(*t.lines, Decimal(217), Decimal(217));
    t.sale.saveKey = key;
    t.sale.ck = kStore[shop - 1];
    t.sale.now = QDateTime::currentDateTime();
    return t;
}

// A till's session: the libraries, its shop's login, its cashier.
bool tillSession(const QString& parm, int shop)
{
    if (!tmpltest::loadLibraries())
        return false;
    if (rt::sqlca().connect(parm) != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(rt::sqlca().sqlErrText()));
        return false;
    }
    gv_regid = shop;
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("收银员");
    gv_year = QDate::currentDate().year();
    gv_month = QDate::currentDate().month();
    return true;
}

// Sells for seconds, printing each stored sale's number.
int sellFor(const QString& parm, int shop, int seconds, const QString& tag)
{
    if (!tillSession(parm, shop))
        return 10;
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < seconds * 1000; ++n) {
        TillSale t = tillSale(shop, QStringLiteral("%1-%2").arg(tag).arg(n));
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(t.sale);
        if (!o.ok || o.repeated) {
            std::fprintf(stderr, "shop %d: %s\n", shop, qPrintable(o.message));
            return 1;
        }
        std::printf("%s\n", qPrintable(o.billNo));
        std::fflush(stdout);
    }
    return 0;
}

// Sells once when told to on standard input, so that the parent's kill falls
// in the sale, not in the start-up.
int sellOnce(const QString& parm, int shop, const QString& key)
{
    if (!tillSession(parm, shop))
        return 10;
    QList<rt::Value> pid;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT pg_backend_pid()"), {}, pid) != 0 || rt::sqlca().commit() != 0)
        return 12;
    std::printf("ready %s\n", qPrintable(pid.value(0).toString()));
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 11;
    TillSale t = tillSale(shop, key);
    return pos::ShopDataService().saveSale(t.sale).ok ? 0 : 1;
}

bool done(PGresult* r)
{
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// A shop's own login, as a modified client, taking a million keys of each
// table of a sale at a time until told to stop; *calls counts them.
std::thread takeKeysWithoutEnd(const QString& info, std::atomic<bool>* stop, std::atomic<int>* calls)
{
    return std::thread([info, stop, calls] {
        PGconn* c = PQconnectdb(info.toUtf8().constData());
        while (!*stop && PQstatus(c) == CONNECTION_OK)
            for (const char* table : {"T_Bill", "T_BillDetail", "T_BillOutPay", "T_AccountBook", "T_Cust_Jf"})
                if (done(PQexec(c,
                                QStringLiteral("SELECT rt_next_key('%1', 1000000)")
                                    .arg(QLatin1String(table))
                                    .toUtf8()
                                    .constData())))
                    ++*calls;
        PQfinish(c);
    });
}

} // namespace

class TestSaleTills : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!tarvo::test::onServer())
            QSKIP("tills with logins of their own on a server (TARVO_TEST_PG)");
        QVERIFY(tmpltest::loadLibraries());
    }
    void init()
    {
        chain = std::make_unique<tarvo::test::ChainDatabase>();
        QString why;
        QVERIFY2(chain->create(true, &why), qPrintable(why));
        owner = std::make_unique<rt::Transaction>();
        QCOMPARE(owner->connect(chain->ownerParm()), 0);
        // Plenty of stock: the tills are not held up by its check.
        QVERIFY(run(*owner, "UPDATE T_Store SET Amount = 100000 WHERE Ck IN (?, ?)", {kStore[0], kStore[1]}));
        QCOMPARE(owner->commit(), 0);
    }
    void cleanup()
    {
        rt::sqlca().disconnect();
        owner.reset();
        chain.reset();
        gv_regid = 0;
    }

    void retryWaitsForAUnitStillCommitting();
    void killedTill();
    void twoTillsInEachOfTwoShops();

private:
    QProcess* child(const QString& mode, const QString& parm, const QStringList& args)
    {
        return tarvo::test::startChild(this, QStringLiteral("TARVO_SHOP"), {mode, parm, args});
    }
    // Stock of the shop-front stores by shop and address.
    QString stock()
    {
        return rows(
            *owner,
            "SELECT RegID, PID, Ys, Size, SUM(Amount) FROM T_Store WHERE Ck IN (?, ?) GROUP BY RegID, PID, Ys, Size ORDER BY RegID, PID, Ys, Size",
            {kStore[0], kStore[1]});
    }
    // The tills' sales whose head, lines or payment row lack their fellows
    // (none, or "key|heads|lines|payments").
    QString halfStored()
    {
        return rows(*owner,
                    "SELECT b.SaveKey, COUNT(DISTINCT b.IID), (SELECT COUNT(*) FROM T_BillDetail d WHERE d.RegID = "
                    "b.RegID AND d.BillNO = b.BillNO), (SELECT COUNT(*) FROM T_BillOutPay p WHERE p.RegID = b.RegID "
                    "AND p.BillNO = b.BillNO) FROM T_Bill b WHERE b.SaveKey LIKE 'kill-%' OR b.SaveKey LIKE 'till%' "
                    "GROUP BY b.RegID, b.BillNO, "
                    "b.SaveKey HAVING COUNT(DISTINCT b.IID) <> 1 OR (SELECT COUNT(*) FROM T_BillDetail d WHERE "
                    "d.RegID = b.RegID AND d.BillNO = b.BillNO) <> 2 OR (SELECT COUNT(*) FROM T_BillOutPay p WHERE "
                    "p.RegID = b.RegID AND p.BillNO = b.BillNO) <> 1");
    }
    // Lines and payment rows that belong to no head of their shop (the
    // demo's cash movements among them).
    QString orphans()
    {
        return rows(*owner,
                    "SELECT (SELECT COUNT(*) FROM T_BillDetail d WHERE NOT EXISTS (SELECT 1 FROM T_Bill b "
                    "WHERE b.RegID = d.RegID AND b.BillNO = d.BillNO)), (SELECT COUNT(*) FROM T_BillOutPay p "
                    "WHERE NOT EXISTS (SELECT 1 FROM T_Bill b WHERE b.RegID = p.RegID AND b.BillNO = p.BillNO))");
    }

    std::unique_ptr<tarvo::test::ChainDatabase> chain;
    std::unique_ptr<rt::Transaction> owner;
};

void TestSaleTills::retryWaitsForAUnitStillCommitting()
{
    // The first save's unit still holds the shop's lock, its sale written,
    // its commit not yet through: the retry's look-up of the checkout key
    // must wait for it, not store the sale a second time.
    const QString key = QStringLiteral("still-committing");
    PGconn* first = PQconnectdb(chain->libpqInfo(chain->shopLogin(QStringLiteral("1"))).toUtf8().constData());
    QCOMPARE(PQstatus(first), CONNECTION_OK);
    QVERIFY(done(PQexec(first, "BEGIN")));
    QVERIFY(done(PQexec(first, "SELECT 1 FROM T_ShopLogin WHERE LoginName = session_user FOR UPDATE")));
    const QByteArray k = key.toUtf8();
    const char* v[] = {k.constData()};
    QVERIFY(
        done(PQexecParams(first,
                          "INSERT INTO T_Bill (RegID, BillNO, ShowNO, NDate, BillDate, CustID, CustName, Ck, "
                          "BillMoney, IsPos, SaveKey) VALUES ('1', '2099010100001', '1', now(), now(), '0', '零售', "
                          "'一店门市', 217, 1, $1)",
                          1, nullptr, v, nullptr, nullptr, 0)));
    QVERIFY(tillSession(chain->shopParm(QStringLiteral("1")), 1));

    // Commits once the retry waits for the lock.
    std::atomic<bool> committed{false};
    std::thread commitLater([&] {
        // Only the server's superuser sees which sessions wait.
        PGconn* watch =
            PQconnectdb(chain->libpqInfo(qEnvironmentVariable("TARVO_TEST_PG").section("user=", 1).section(' ', 0, 0))
                            .toUtf8()
                            .constData());
        for (int i = 0; i < 1000; ++i) {
            PGresult* r = PQexec(watch,
                                 "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND wait_event_type = 'Lock'");
            const bool waiting = PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)) != "0";
            PQclear(r);
            if (waiting)
                break;
            QThread::msleep(10);
        }
        PQfinish(watch);
        committed = done(PQexec(first, "COMMIT"));
    });
    TillSale t = tillSale(1, key);
    const pos::SaleOutcome o = pos::ShopDataService().saveSale(t.sale);
    commitLater.join();
    PQfinish(first);
    QVERIFY(committed);
    QVERIFY2(o.ok, qPrintable(o.message));
    QVERIFY(o.repeated);
    QCOMPARE(o.billNo, QStringLiteral("2099010100001"));
    QCOMPARE(rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE SaveKey = ?", {key}), QStringLiteral("1"));
}

void TestSaleTills::killedTill()
{
    const int moments = intSetting("TARVO_KILL_MOMENTS", 200);
    const quint32 seed = quint32(intSetting("TARVO_KILL_SEED", 20261228));
    const QString parm = chain->shopParm(QStringLiteral("1"));
    QVERIFY(tillSession(parm, 1));
    // How long a sale takes from the go: the moments fall within it and a little after.
    qint64 saleUs = 0;
    for (int i = 0; i < 3; ++i) {
        QProcess* p = child(QStringLiteral("once"), parm, {"1", QStringLiteral("probe-%1").arg(i)});
        QVERIFY(p->waitForReadyRead(60000));
        QVERIFY(p->readLine().startsWith("ready"));
        QElapsedTimer one;
        one.start();
        p->write("go\n");
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        saleUs = std::max(saleUs, one.nsecsElapsed() / 1000);
        delete p;
    }
    const QString stockBefore = stock();
    const int salesBefore = rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'").toInt();
    const QString orphansBefore = orphans();
    // Shop 2 takes keys without end all through the kills.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread hostile = takeKeysWithoutEnd(chain->libpqInfo(chain->shopLogin(QStringLiteral("2"))), &stop, &calls);
    const auto finish = qScopeGuard([&] {
        stop = true;
        hostile.join();
    });

    QRandomGenerator rng(seed);
    int whole = 0, absent = 0;
    QProcess* next = child(QStringLiteral("once"), parm, {"1", QStringLiteral("kill-0")});
    for (int k = 0; k < moments; ++k) {
        QProcess* p = next;
        const QString key = QStringLiteral("kill-%1").arg(k);
        QVERIFY(p->waitForReadyRead(60000));
        const QByteArray ready = p->readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const QString backend = QString::fromLatin1(ready.mid(6));
        const int delayUs = int(rng.bounded(quint32(saleUs * 12 / 10 + 1)));
        QVERIFY(tarvo::test::killAfterGo(p, delayUs));
        delete p;
        // The next till starts while this one's sale is looked at.
        if (k + 1 < moments)
            next = child(QStringLiteral("once"), parm, {"1", QStringLiteral("kill-%1").arg(k + 1)});
        // Its backend gone, the sale is whole or absent.
        for (int i = 0;
             i < 1000 && rows(*owner, "SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {backend.toInt()}) != u"0";
             ++i) {
            QCOMPARE(owner->commit(), 0);
            QThread::msleep(5);
        }
        QCOMPARE(owner->commit(), 0);
        const QString moment = QStringLiteral("moment %1 us").arg(delayUs);
        const bool stored = rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE SaveKey = ?", {key}) == u"1";
        QVERIFY2(halfStored().isEmpty(), qPrintable(moment + u' ' + halfStored()));
        QVERIFY2(orphans() == orphansBefore, qPrintable(moment + u' ' + orphans()));
        (stored ? whole : absent) += 1;
        // The cashier saves again: the sale is there once.
        TillSale again = tillSale(1, key);
        const pos::SaleOutcome o = pos::ShopDataService().saveSale(again.sale);
        QVERIFY2(o.ok, qPrintable(moment + u' ' + o.message));
        QCOMPARE(o.repeated, stored);
        QVERIFY2(rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE SaveKey = ?", {key}) == u"1", qPrintable(moment));
        QCOMPARE(owner->commit(), 0);
    }
    qInfo().noquote() << QStringLiteral("seed %1, sale %2 us: %3 kills left the sale absent, %4 whole; shop 2 "
                                        "took a million keys %5 times meanwhile")
                             .arg(seed)
                             .arg(saleUs)
                             .arg(absent)
                             .arg(whole)
                             .arg(int(calls));
    QVERIFY(calls > 0);
    // Every moment's sale once: the stock took each of them once.
    QCOMPARE(rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID = '1'").toInt(), salesBefore + moments);
    QStringList expected;
    for (const QString& line : stockBefore.split(u'\n')) {
        QStringList f = line.split(u'|');
        const int sold = f.at(0) != u"1"                                ? 0
            : f.at(1) == u"1003"                                        ? 1
            : f.at(1) == u"1001" && f.at(2) == u"黑" && f.at(3) == u"L" ? 2
                                                                        : 0;
        f[4] = QString::number(f.at(4).toInt() - sold * moments);
        expected << f.join(u'|');
    }
    QCOMPARE(stock(), expected.join(u'\n'));
    if (moments >= 50) {
        QVERIFY2(absent > 0, "no kill fell before the commit");
        QVERIFY2(whole > 0, "no kill fell after the commit");
    }
}

void TestSaleTills::twoTillsInEachOfTwoShops()
{
    const int seconds = intSetting("TARVO_TILLS_SECONDS", 5);
    // Every row of a shop changed by the office's login is written down.
    QVERIFY(run(*owner, QStringLiteral("CREATE TABLE office_changes (tab TEXT, regid TEXT)")));
    QCOMPARE(owner->executeScript(
                 QStringLiteral(
                     "CREATE FUNCTION note_office() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$ BEGIN "
                     "IF session_user = '%1' AND COALESCE(NEW.regid, OLD.regid) <> '' THEN "
                     "INSERT INTO office_changes VALUES (TG_TABLE_NAME, COALESCE(NEW.regid, OLD.regid)); END IF; "
                     "RETURN NULL; END $$;"
                     "DO $$ DECLARE t text; BEGIN FOR t IN SELECT c.table_name FROM information_schema.columns c JOIN "
                     "information_schema.tables b ON b.table_name = c.table_name AND b.table_schema = c.table_schema "
                     "WHERE c.table_schema = 'public' AND c.column_name = 'regid' AND b.table_type = 'BASE TABLE' "
                     "AND c.table_name <> 'office_changes' LOOP "
                     "EXECUTE format('CREATE TRIGGER note_office AFTER INSERT OR UPDATE OR DELETE ON %I FOR EACH ROW "
                     "EXECUTE FUNCTION note_office()', t); END LOOP; END $$;")
                     .arg(chain->officeLogin())),
             0);
    QCOMPARE(owner->commit(), 0);
    const QString stockBefore = stock();
    const QString salesBefore = rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID IN ('1', '2')");
    const QString orphansBefore = orphans();

    // A third shop's own login, as a modified client, writes rows under keys
    // its counters have not given yet and takes keys without end all through
    // the run: nothing of the other shops' keys changes for it.
    QString why;
    rt::DataSource server;
    QVERIFY2(rt::resolveDataSource(tarvo::test::serverConnectString(chain->database()), &server, &why),
             qPrintable(why));
    QVERIFY2(rt::addChainShop(server, QStringLiteral("3"),
                              {chain->shopLogin(QStringLiteral("3")), rt::generatePassword()}, &why),
             qPrintable(why));
    const QStringList written{"t_bill", "t_billdetail", "t_billoutpay"};
    std::atomic<bool> stop{false};
    std::atomic<int> ahead{0};
    std::thread modified([&] {
        PGconn* c = PQconnectdb(chain->libpqInfo(chain->shopLogin(QStringLiteral("3"))).toUtf8().constData());
        for (int gap = 1; !stop && PQstatus(c) == CONNECTION_OK; gap = gap % 3 + 1)
            for (const QString& table : written) {
                const QByteArray sql =
                    QStringLiteral("INSERT INTO %1 (iid, regid) VALUES (rt_next_key('%1') + %2, '3')")
                        .arg(table)
                        .arg(gap)
                        .toUtf8();
                // Its own keys it meets are refused it: those are its affair.
                if (done(PQexec(c, sql.constData())))
                    ++ahead;
            }
        PQfinish(c);
    });
    std::atomic<int> calls{0};
    std::thread taking = takeKeysWithoutEnd(chain->libpqInfo(chain->shopLogin(QStringLiteral("3"))), &stop, &calls);
    const auto finish = qScopeGuard([&] {
        stop = true;
        if (modified.joinable())
            modified.join();
        if (taking.joinable())
            taking.join();
    });
    QList<qint64> keysBefore;
    for (const char* shop : {"1", "2"})
        keysBefore << rows(*owner, "SELECT COALESCE(MAX(IID), 0) FROM T_Bill WHERE RegID = ?",
                           {QString::fromLatin1(shop)})
                          .toLongLong();

    QList<QProcess*> tills;
    for (int shop = 1; shop <= 2; ++shop)
        for (int till = 1; till <= 2; ++till)
            tills << child(
                QStringLiteral("sell"), chain->shopParm(QString::number(shop)),
                {QString::number(shop), QString::number(seconds), QStringLiteral("till%1-%2").arg(shop).arg(till)});
    // The chain's office recounts the whole stock again and again meanwhile.
    gv_regid = 0;
    gs_userid = QStringLiteral("admin");
    QCOMPARE(rt::sqlca().connect(chain->officeParm()), 0);
    int recounts = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        QString failure;
        QVERIFY2(bizcore::reorganiseStock(failure), qPrintable(failure));
        ++recounts;
    }
    QMap<QString, QStringList> numbers; // shop -> the numbers its tills were given
    for (int i = 0; i < tills.size(); ++i) {
        QProcess* p = tills.at(i);
        QVERIFY(p->waitForFinished((seconds + 120) * 1000));
        const QByteArray out = p->readAllStandardOutput();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAllStandardError().constData());
        numbers[QString::number(i / 2 + 1)] += QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    }
    stop = true;
    modified.join();
    taking.join();
    qInfo().noquote() << QStringLiteral("shop 3 wrote %1 rows ahead of its counters and took a million keys %2 times")
                             .arg(int(ahead))
                             .arg(int(calls));
    QVERIFY(ahead > 0 && calls > 0);
    // Each shop's sales took the next keys of its own counter, one after
    // another, whatever shop 3 did meanwhile.
    QStringList gapless;
    for (int shop = 1; shop <= 2; ++shop)
        gapless << rows(*owner,
                        "SELECT RegID, MIN(IID) - ?, MAX(IID) - MIN(IID) + 1 - COUNT(*) FROM T_Bill WHERE RegID = ? "
                        "AND IID > ? GROUP BY RegID",
                        {keysBefore.at(shop - 1), QString::number(shop), keysBefore.at(shop - 1)});
    QCOMPARE(gapless.join(u' '), QStringLiteral("1|1|0 2|1|0"));
    for (const QString& table : written)
        QVERIFY(run(*owner, QStringLiteral("DELETE FROM %1 WHERE RegID = '3'").arg(table)));
    QCOMPARE(owner->commit(), 0);
    qInfo().noquote() << QStringLiteral("%1 s: shop 1 %2 sales, shop 2 %3 sales, %4 recounts by the office")
                             .arg(seconds)
                             .arg(numbers.value("1").size())
                             .arg(numbers.value("2").size())
                             .arg(recounts);
    QVERIFY(numbers.value("1").size() > 1 && numbers.value("2").size() > 1 && recounts > 0);

    // No number twice within a shop, as the tills were told and as stored.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        QCOMPARE(QSet<QString>(it->cbegin(), it->cend()).size(), it->size());
    QCOMPARE(rows(*owner, "SELECT RegID, BillNO FROM T_Bill GROUP BY RegID, BillNO HAVING COUNT(*) > 1"), QString());
    QCOMPARE(rows(*owner, "SELECT COUNT(*) FROM T_Bill WHERE RegID IN ('1', '2')").toInt(),
             salesBefore.toInt() + numbers.value("1").size() + numbers.value("2").size());
    QCOMPARE(halfStored(), QString());
    QCOMPARE(orphans(), orphansBefore);
    // Each shop's stock is what its sales took: a cup and two T-shirts each.
    QStringList expected;
    for (const QString& line : stockBefore.split(u'\n')) {
        QStringList f = line.split(u'|');
        const int sales = int(numbers.value(f.at(0)).size());
        const int each = f.at(1) == u"1003" ? 1 : f.at(1) == u"1001" && f.at(2) == u"黑" && f.at(3) == u"L" ? 2 : 0;
        f[4] = QString::number(f.at(4).toInt() - each * sales);
        expected << f.join(u'|');
    }
    QCOMPARE(stock(), expected.join(u'\n'));
    QCOMPARE(rows(*owner, "SELECT tab, regid, COUNT(*) FROM office_changes GROUP BY tab, regid"), QString());
}

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_SHOP"))) {
        QCoreApplication app(argc, argv);
        const QStringList& a = c->args;
        if (c->mode == QLatin1String("sell"))
            return sellFor(c->db, a.value(0).toInt(), a.value(1).toInt(), a.value(2));
        return sellOnce(c->db, a.value(0).toInt(), a.value(1));
    }
    QApplication app(argc, argv);
    TestSaleTills test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_sale_tills.moc"
