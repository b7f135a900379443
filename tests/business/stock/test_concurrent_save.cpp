// Several clients saving delivery notes and till sales into one database,
// and a client killed in the middle of a save. The saves are the ones users
// run: the delivery note's and the till's, through the document store.

#include "business/delivery/bill_store.h"
#include "business/stock/recalcset.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "client/globals.h"
#include "runtime/core/clock.h"
#include "runtime/core/functionhook.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/pg_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

using rt::Value;
using stocktest::rows;

namespace {

const QString kStore = QStringLiteral("总仓");

// The products and customers of the demo firm the saves use.
QStringList column(rt::Transaction& t, const QString& sql)
{
    QStringList out;
    rt::RowSet rs;
    if (t.select(sql, {}, rs) == 0)
        for (int r = 1; r <= rs.rowCount(); ++r)
            out << rs.value(r, 1).toString();
    return out;
}

// One delivery note of `lines` lines for the customer, or (sale) a till
// sale of them to a walk-in, saved as the editor and the till save them.
bool saveNote(const QString& customer, const QStringList& products, int lines, QRandomGenerator& rng, bool sale = false)
{
    const QDateTime now = rt::now();
    rt::DataStore g;
    if (g.setDataObject(sale ? QStringLiteral("dw_pos_det") : QStringLiteral("dw_bill_det")) != 1)
        return false;
    rt::Decimal total;
    for (int i = 0; i < lines; ++i) {
        const QString product = products.at(int(rng.bounded(products.size())));
        const rt::Decimal amount(int(rng.bounded(1, 5)));
        const rt::Decimal price = rt::Decimal::fromParts(rng.bounded(100, 5000), 2);
        const int r = g.insertRow(0);
        g.setItem(r, QStringLiteral("productid"), product);
        g.setItem(r, QStringLiteral("productname"), product);
        g.setItem(r, QStringLiteral("amount"), amount);
        g.setItem(r, QStringLiteral("price"), price);
        if (sale) {
            g.setItem(r, QStringLiteral("storeprice"), price);
            bizcore::TillLine::applyRow(g, r);
        } else {
            g.setItem(r, QStringLiteral("billmoney"), (amount * price).round(2));
            total = total + (amount * price).round(2);
        }
    }
    if (sale) {
        namespace till = bizcore::till;
        const QString zje = g.getItem(1, QStringLiteral("s_zhje")).toDecimal().toString();
        till::PaymentFields f;
        f.zje = zje;
        f.tax = f.taxRate = QStringLiteral("0");
        f.zl = QStringLiteral("0.00");
        f.xj = zje;
        const till::Payment p = till::checkPayment(f, rt::Decimal(0), lines, now.date());
        till::Sale s;
        s.ck = kStore;
        s.yyy = QStringLiteral("张三");
        s.zje = *rt::Decimal::parse(zje);
        return till::saveSale(s, g, p, now).ok;
    }
    bizcore::delivery::BillHead h;
    h.date = now.date();
    h.custId = customer;
    h.custName = customer;
    h.ck = kStore;
    h.salesman = QStringLiteral("张三");
    h.qkMoney = total;
    h.sumArrears = total;
    return bizcore::delivery::saveBill(h, g, {}, now).ok;
}

struct SaveData {
    QStringList customers, products;
};

SaveData saveData(rt::Transaction& t)
{
    return {column(t, QStringLiteral("SELECT CustID FROM T_Customer ORDER BY CustID")),
            column(t, QStringLiteral("SELECT ProductID FROM T_Product ORDER BY ProductID LIMIT 12"))};
}

// The derived totals as they are, and as a full recalculation makes them
// (rolled back, so the database stays as it was). Stock rows go by batch
// too: two batches of one product in one store are two rows, and without
// the batch their order would be the engine's choice.
const QString kTotals = QStringLiteral("SELECT 'S', Ck, PID, COALESCE(Ph, ''), Amount FROM T_Store UNION ALL "
                                       "SELECT 'C', CustID, '', '', SellMoney FROM T_Customer UNION ALL "
                                       "SELECT 'A', CustID, '', '', AccMoney FROM T_Customer ORDER BY 1, 2, 3, 4");

bool totalsMatchRecalculation(QString* why)
{
    const QStringList before = rows(kTotals);
    const rt::GlobalFunction* recalc = rt::findGlobalFunction(QStringLiteral("f_recalc_all"));
    if (!recalc) {
        *why = QStringLiteral("f_recalc_all is not registered");
        return false;
    }
    QStringList after;
    {
        rt::UnitOfWork unit;
        rt::sqlca().execute(QStringLiteral("DELETE FROM T_Store"));
        if (!(*recalc)({}).toBool()) {
            *why = QStringLiteral("recalculation failed: ") + rt::sqlca().sqlErrText();
            return false;
        }
        after = rows(kTotals);
    }
    // Rows of no stock may be dropped or kept by either; compare the rest.
    auto significant = [](QStringList l) {
        l.removeIf(
            [](const QString& r) { return r.startsWith(QLatin1String("S|")) && r.endsWith(QLatin1String("|0")); });
        return l;
    };
    if (const QStringList kept = stocktest::keptBalancesWrong() + stocktest::keptTotalsWrong(); !kept.isEmpty()) {
        *why = QStringLiteral("kept balances:\n") + kept.join('\n');
        return false;
    }
    if (significant(before) == significant(after))
        return true;
    *why = QStringLiteral("stored:\n%1\nrecalculated:\n%2")
               .arg(significant(before).join('\n'), significant(after).join('\n'));
    return false;
}

// Heads and lines agree: every note saved here has all its lines (its
// quantity is theirs), no line is without its note.
QStringList halfWrittenNotes()
{
    return rows(QStringLiteral("SELECT b.BillNO FROM T_Bill b WHERE b.RcdMan = 'writer' AND b.BillNum <> "
                               "(SELECT COALESCE(SUM(d.Amount), 0) FROM T_BillDetail d WHERE d.BillNO = b.BillNO) "
                               "UNION ALL SELECT d.BillNO FROM T_BillDetail d WHERE NOT EXISTS "
                               "(SELECT 1 FROM T_Bill b WHERE b.BillNO = d.BillNO)"));
}

// A client as the saves need it: logged in, its user named "writer".
bool client(const QString& db)
{
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return false;
    gs_userid = QStringLiteral("admin");
    gs_username = QStringLiteral("writer");
    return true;
}

// ---------------------------------------------------------------- children

// Saves notes for the given seconds; exit code 0 when every save succeeded
// or failed whole (a busy time-out), 1 on a fault. Prints the count.
int writer(const QString& db, int seconds, quint32 seed)
{
    if (!client(db))
        return 10;
    const SaveData data = saveData(rt::sqlca());
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    int saved = 0, failed = 0;
    qint64 longest = 0;
    while (clock.elapsed() < seconds * 1000) {
        QElapsedTimer one;
        one.start();
        if (saveNote(data.customers.at(int(rng.bounded(data.customers.size()))), data.products, int(rng.bounded(1, 20)),
                     rng, rng.bounded(3) == 0))
            ++saved;
        else
            ++failed;
        longest = std::max(longest, one.elapsed());
    }
    std::printf("saved %d failed %d longest %lld\n", saved, failed, static_cast<long long>(longest));
    return saved > 0 ? 0 : 1;
}

// Saves notes of a few lines as fast as they go until `count` are stored (a
// save that failed whole, a busy time-out, is tried again); exit code 0 then.
int saver(const QString& db, int count, quint32 seed)
{
    if (!client(db))
        return 10;
    const SaveData data = saveData(rt::sqlca());
    QRandomGenerator rng(seed);
    int saved = 0, failed = 0;
    while (saved < count && failed < count) {
        if (saveNote(data.customers.at(int(rng.bounded(data.customers.size()))), data.products, int(rng.bounded(1, 4)),
                     rng))
            ++saved;
        else
            ++failed;
    }
    std::printf("saved %d failed %d\n", saved, failed);
    return saved == count ? 0 : 1;
}

// Reads the lists a user browses while the others save; prints the longest wait.
int reader(const QString& db, int seconds)
{
    rt::Transaction t;
    if (t.connect(db) != 0)
        return 10;
    QElapsedTimer clock;
    clock.start();
    qint64 longest = 0;
    int reads = 0;
    while (clock.elapsed() < seconds * 1000) {
        QElapsedTimer one;
        one.start();
        rt::RowSet rs;
        if (t.select(QStringLiteral("SELECT BillNO, CustID, BillMoney FROM T_Bill ORDER BY IID DESC LIMIT 50"), {}, rs)
                != 0
            || t.select(QStringLiteral("SELECT Ck, PID, Amount FROM T_Store ORDER BY PID"), {}, rs) != 0)
            return 1;
        longest = std::max(longest, one.elapsed());
        ++reads;
    }
    std::printf("reads %d longest %lld\n", reads, static_cast<long long>(longest));
    return 0;
}

// Saves one note when told to on standard input (so that the parent's kill
// falls in the save, not in the start-up).
int killable(const QString& db, quint32 seed)
{
    if (!client(db))
        return 10;
    const SaveData data = saveData(rt::sqlca());
    QRandomGenerator rng(seed);
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 11;
    return saveNote(data.customers.at(0), data.products, 50, rng, seed % 2 == 1) ? 0 : 1;
}

qint64 longestOf(const QByteArray& out)
{
    const int at = out.lastIndexOf("longest ");
    return at < 0 ? -1 : out.mid(at + 8).trimmed().toLongLong();
}

} // namespace

class TestConcurrentSave : public QObject {
    Q_OBJECT

    stocktest::Fixture m_fx;

    QProcess* child(const QString& mode, const QStringList& args, const QString& db = {})
    {
        return tarvo::test::startChild(this, QStringLiteral("TARVO_SAVE"),
                                       {mode, db.isEmpty() ? tarvo::test::databaseParm(m_fx.dbPath()) : db, args});
    }

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void cleanup() { m_fx.tearDown(); }

    // Two writers and a reader at once: keys and numbers stay unique, the
    // totals are what a recalculation gives, and a reader waits at most
    // about as long as one unit of a writer takes.
    void twoClientsSaveWhileOneReads()
    {
        QVERIFY(m_fx.setUp(true));
        const int seconds = qEnvironmentVariableIntValue("TARVO_SAVE_SECONDS") > 0
            ? qEnvironmentVariableIntValue("TARVO_SAVE_SECONDS")
            : (tarvo::test::onServer() ? 30 : 5);
        rt::sqlca().disconnect();
        QList<QProcess*> writers{child("writer", {QString::number(seconds), "1"}),
                                 child("writer", {QString::number(seconds), "2"})};
        QProcess* read = child("reader", {QString::number(seconds)});
        qint64 writerLongest = 0;
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << "writer:" << out.trimmed();
            writerLongest = std::max(writerLongest, longestOf(out));
        }
        QVERIFY(read->waitForFinished((seconds + 120) * 1000));
        const QByteArray out = read->readAllStandardOutput();
        QVERIFY2(read->exitCode() == 0, qPrintable(out + read->readAllStandardError()));
        qInfo().noquote() << "reader:" << out.trimmed();
        // Blocked at most for one unit of a writer (with room for a loaded machine).
        QVERIFY2(longestOf(out) <= 2 * writerLongest + 1000, qPrintable(out));

        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID), COUNT(*) - COUNT(DISTINCT BillNO) FROM T_Bill"),
                 QStringList{"0|0"});
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID) FROM T_BillDetail"), QStringList{"0"});
        QVERIFY(rows("SELECT COUNT(*) FROM T_Bill WHERE RcdMan = 'writer' AND IsPos = 0").first().toInt() > 2);
        QVERIFY(rows("SELECT COUNT(*) FROM T_Bill WHERE RcdMan = 'writer' AND IsPos = 1").first().toInt() > 0);
        QCOMPARE(halfWrittenNotes(), QStringList());
        QString why;
        QVERIFY2(totalsMatchRecalculation(&why), qPrintable(why));
    }

    // Four clients of one shop saving faster than once a second: each save
    // leaves its log row, under the second it was written in.
    void everySaveLeavesItsLogRow()
    {
        QVERIFY(m_fx.setUp(true));
        const int clients = 4, each = 250;
        rt::sqlca().disconnect();
        QList<QProcess*> savers;
        for (int i = 0; i < clients; ++i)
            savers << child("saver", {QString::number(each), QString::number(11 + i)});
        for (QProcess* p : savers) {
            QVERIFY(p->waitForFinished(600000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << "saver:" << out.trimmed();
        }
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
        const QStringList notes = rows("SELECT BillNO FROM T_Bill WHERE RcdMan = 'writer' ORDER BY BillNO");
        QCOMPARE(notes.size(), clients * each);
        rt::RowSet logged;
        QCOMPARE(rt::sqlca().select(QStringLiteral("SELECT IID, NDate, Log FROM T_Sys_Log WHERE Log LIKE ? "
                                                   "ORDER BY Log"),
                                    {Value(QStringLiteral("新增送货单：%"))}, logged),
                 0);
        QStringList numbers, wrong;
        for (int r = 1; r <= logged.rowCount(); ++r) {
            numbers << logged.value(r, 3).toString().mid(6);
            const QString second = logged.value(r, 2).toDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
            if (logged.value(r, 1).toString() != second)
                wrong << logged.value(r, 1).toString() + QStringLiteral(" at ") + second;
        }
        QCOMPARE(numbers, notes);
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(
                     QStringLiteral("%1 rows not under their second, first %2").arg(wrong.size()).arg(wrong.value(0))));
    }

    // A shop's set-up: the database and its own login made as the console
    // makes them, two clients saving for 10 s through TLS with the server's
    // certificate verified by host name. No key or number is taken twice.
    void twoClientsSaveThroughTls()
    {
        if (tarvo::test::onServer())
            QSKIP("starts a server of its own: the first pass runs it");
        tarvo::test::TestServer server;
        QString why;
        bool missing = false;
        if (!server.start(true, true, &why, &missing)) {
            if (missing)
                QSKIP("the PostgreSQL server packages are not installed");
            QFAIL(qPrintable(why));
        }
        const rt::ServerLogin login{QStringLiteral("shop"), rt::generatePassword()};
        QVERIFY2(rt::createServerDatabase(server.superuser(QStringLiteral("shop")),
                                          rt::databaseScripts(QString(TARVO_SOURCE_DIR) + "/db", true), &why, &login),
                 qPrintable(why));
        const QString db = rt::dbParmOf(server.overTcp(QStringLiteral("localhost"), QStringLiteral("shop"), login.user,
                                                       login.password, QStringLiteral("verify-full")));
        const int seconds = 10;
        QList<QProcess*> writers{child("writer", {QString::number(seconds), "3"}, db),
                                 child("writer", {QString::number(seconds), "4"}, db)};
        for (QProcess* p : writers) {
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << "writer through TLS:" << out.trimmed();
        }
        rt::Transaction& t = rt::sqlca();
        QCOMPARE(t.connect(db), 0);
        QCOMPARE(rows("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), QStringList{"1"});
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID), COUNT(*) - COUNT(DISTINCT BillNO) FROM T_Bill"),
                 QStringList{"0|0"});
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID) FROM T_BillDetail"), QStringList{"0"});
        QVERIFY(rows("SELECT COUNT(*) FROM T_Bill WHERE RcdMan = 'writer' AND IsPos = 0").first().toInt() > 2);
        QCOMPARE(halfWrittenNotes(), QStringList());
        t.disconnect();
    }

    // kill -9 at seeded random moments of a save: each time the database
    // holds the note whole or not at all, with totals to match.
    void killedInTheMiddleOfASave()
    {
        QVERIFY(m_fx.setUp(true));
        const int moments = qEnvironmentVariableIntValue("TARVO_KILL_MOMENTS") > 0
            ? qEnvironmentVariableIntValue("TARVO_KILL_MOMENTS")
            : 200;
        const quint32 seed = qEnvironmentVariableIntValue("TARVO_KILL_SEED") > 0
            ? quint32(qEnvironmentVariableIntValue("TARVO_KILL_SEED"))
            : 20260401u;
        // How long a save takes here: the moments fall within it.
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("writer");
        const SaveData data = saveData(rt::sqlca());
        QRandomGenerator probeRng(1);
        QElapsedTimer probe;
        probe.start();
        QVERIFY(saveNote(data.customers.at(0), data.products, 50, probeRng));
        const qint64 saveMs = std::max<qint64>(probe.elapsed(), 5);
        rt::sqlca().disconnect();

        QRandomGenerator rng(seed);
        QStringList tried;
        int whole = 0, none = 0;
        for (int k = 0; k < moments; ++k) {
            QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
            const int before = rows("SELECT COUNT(*) FROM T_Bill").first().toInt();
            rt::sqlca().disconnect();

            QProcess* p = child("killable", {QString::number(seed + quint32(k))});
            QVERIFY(p->waitForReadyRead(60000));
            QVERIFY(p->readLine().startsWith("ready"));
            const int delayUs = int(rng.bounded(quint32(saveMs * 1200)));
            QVERIFY(tarvo::test::killAfterGo(p, delayUs));
            delete p;

            QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
            const int after = rows("SELECT COUNT(*) FROM T_Bill").first().toInt();
            QVERIFY2(after == before || after == before + 1,
                     qPrintable(QString("moment %1 us: %2 notes, then %3").arg(delayUs).arg(before).arg(after)));
            QCOMPARE(halfWrittenNotes(), QStringList());
            QString why;
            QVERIFY2(totalsMatchRecalculation(&why), qPrintable(QString("moment %1 us: %2").arg(delayUs).arg(why)));
            rt::sqlca().disconnect();
            (after == before ? none : whole) += 1;
            tried << QStringLiteral("%1%2").arg(delayUs).arg(after == before ? QString() : QStringLiteral("+"));
        }
        qInfo().noquote()
            << QString("seed %1, save %2 ms; %3 kills before the commit, %4 after; moments in us (+: note saved): %5")
                   .arg(seed)
                   .arg(saveMs)
                   .arg(none)
                   .arg(whole)
                   .arg(tried.join(' '));
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_SAVE"))) {
        QCoreApplication app(argc, argv);
        const QStringList& a = c->args;
        if (c->mode == QLatin1String("writer"))
            return writer(c->db, a.value(0).toInt(), quint32(a.value(1).toUInt()));
        if (c->mode == QLatin1String("saver"))
            return saver(c->db, a.value(0).toInt(), quint32(a.value(1).toUInt()));
        if (c->mode == QLatin1String("reader"))
            return reader(c->db, a.value(0).toInt());
        return killable(c->db, quint32(a.value(0).toUInt()));
    }
    QApplication app(argc, argv);
    TestConcurrentSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_concurrent_save.moc"
