// The writer of money rows: numbering, what a row holds, and several
// clients recording receipts in one database at once.

#include "business/accounts/payment_book.h"
#include "business/stock/recalcset.h"
#include "common/options.h"
#include "runtime/core/clock.h"
#include "runtime/core/functionhook.h"
#include "tests/business/stock/stock_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

using bizcore::PaymentBook;
using bizcore::PaymentEntry;
using bizcore::RecalcSet;
using rt::Decimal;
using rt::Value;
using stocktest::rows;

namespace {

// Year and month are fields of their own beside the time; they are derived from it here, but a
// caller may change them to book into another period. kind stays at its default, which the
// numbering tests expect to give an SK number.
PaymentEntry receipt(const QString& customer, const Decimal& amount, const QDateTime& at)
{
    PaymentEntry e;
    e.partnerId = customer;
    e.at = at;
    e.year = at.date().year();
    e.month = at.date().month();
    e.salesman = QStringLiteral("张三");
    e.payType = QStringLiteral("现金");
    e.amount = amount;
    e.recordedBy = QStringLiteral("admin");
    return e;
}

// One receipt in its own unit, totals rebuilt: the number, or "" on failure.
QString record(const PaymentEntry& e)
{
    // Row, totals and commit belong to one unit. If a step fails, the function returns before the
    // commit and the unit's destructor rolls back, so no receipt stays without its totals.
    rt::UnitOfWork unit;
    // write() is handed this set and run() then rebuilds from it, so run() has to come after the
    // write and before the commit.
    RecalcSet recalc;
    const bizcore::PaymentWritten w = PaymentBook::write(e, recalc);
    if (!w.ok || !recalc.run() || !unit.commit())
        return {};
    return w.billNo;
}

// The derived totals as they are, and as a full recalculation makes them.
bool totalsMatchRecalculation(QString* why)
{
    // The fixed order matters because the two results are compared as lists, row by row.
    const QString totals =
        QStringLiteral("SELECT CustID, SellMoney, PayMoney, AccMoney FROM T_Customer ORDER BY CustID");
    // Read before the recalculation overwrites the stored figures; the second reading has to
    // happen while the unit is still open, since leaving the function undoes the new ones.
    const QStringList before = rows(totals);
    const rt::GlobalFunction* recalc = rt::findGlobalFunction(QStringLiteral("f_recalc_all"));
    if (!recalc) {
        *why = QStringLiteral("f_recalc_all is not registered");
        return false;
    }
    rt::UnitOfWork unit; // rolled back: the database stays as it was
    if (!(*recalc)({}).toBool()) {
        *why = rt::sqlca().sqlErrText();
        return false;
    }
    const QStringList after = rows(totals);
    if (before == after)
        return true;
    *why = QStringLiteral("stored:\n%1\nrecalculated:\n%2").arg(before.join('\n'), after.join('\n'));
    return false;
}

// Body of a child process: records receipts for random customers until the time is up. It exits
// with 10 if loading or connecting fails, 1 if nothing was saved and 0 otherwise; single failures
// are only counted. T_Customer must hold at least one row, because a customer is picked by index.
int writer(const QString& db, int seconds, quint32 seed)
{
    if (!stocktest::loadBizcore() || rt::sqlca().connect(db) != 0)
        return 10;
    QStringList customers;
    for (const QString& r : rows(QStringLiteral("SELECT CustID FROM T_Customer ORDER BY CustID")))
        customers << r;
    // The two clients get the seeds 1 and 2, so they do not go through the same sequence of
    // customers and amounts.
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();
    int saved = 0, failed = 0;
    // The time is checked only between receipts, so one already begun is finished and the run can
    // last longer than asked.
    while (clock.elapsed() < seconds * 1000) {
        // The upper bound is exclusive: the first part runs from 1 to 99999, so the amount is
        // never zero. Both clients use the current time and so compete for the same month's
        // numbers.
        const PaymentEntry e = receipt(customers.at(int(rng.bounded(customers.size()))),
                                       Decimal::fromParts(rng.bounded(1, 100000), 2), rt::now());
        (record(e).isEmpty() ? failed : saved) += 1;
    }
    std::printf("saved %d failed %d\n", saved, failed);
    return saved > 0 ? 0 : 1;
}

} // namespace

// One fixture serves the whole class. Each test sets it up itself, and cleanup() takes it down
// after every data row, also when a check has failed midway.
class TestPaymentBook : public QObject {
    Q_OBJECT

    stocktest::Fixture m_fx;

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void cleanup() { m_fx.tearDown(); }

    void numbering_data()
    {
        QTest::addColumn<QString>("stored"); // BillNO:NYear:NMonth, blank-separated
        QTest::addColumn<QString>("number");
        QTest::newRow("first of the month") << ""
                                            << "SK2026030001";
        // The row is booked under month 2 but still counts, so the sequence is read from the
        // digits in BillNO, not from NYear and NMonth.
        QTest::newRow("after 0009, stored under February") << "SK2026030009:2026:2"
                                                           << "SK2026030010";
        QTest::newRow("other kinds do not count") << "WX2026039990:2026:3 SK2026030002:2026:3"
                                                  << "SK2026030003";
        // Compared as text, 9999 would beat 10000 because 9 sorts after 1, and the next number
        // would be 10000 again. By value the greatest is 10000, so 10001 follows.
        QTest::newRow("greatest by number, not by text")
            << "SK2026030099:2026:3 SK2026039999:2026:3 SK20260310000:2026:3"
            << "SK20260310001";
        // A wider number counts once the month's four digits are full.
        QTest::newRow("a wider number before 9999 is another form") << "SK2026030099:2026:3 SK20260310000:2026:3"
                                                                    << "SK2026030100";
        QTest::newRow("past 9999 one digit wider") << "SK2026039999:2026:3"
                                                   << "SK20260310000";
        // The reverse of the February case: booked under month 3, but its number says 202602, so
        // March starts at 0001.
        QTest::newRow("the previous month starts again") << "SK2026020007:2026:3"
                                                         << "SK2026030001";
        QTest::newRow("letters after the month do not count") << "SK202603A900:2026:3"
                                                              << "SK2026030001";
    }
    void numbering()
    {
        QFETCH(QString, stored);
        QFETCH(QString, number);
        QVERIFY(m_fx.setUp());
        // Counts one past the last stored key. With three stored rows it ends at 4, the IID that
        // the new receipt must get; with none it stays 1.
        int iid = 1;
        for (const QString& s : stored.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = s.split(u':');
            QCOMPARE(
                rt::sqlca().execute("INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, CustID, PayMoney) "
                                    "VALUES (?, ?, ?, ?, 'X', 1)",
                                    {Value(iid++), Value(p.at(0)), Value(p.at(1).toInt()), Value(p.at(2).toInt())}),
                0);
        }
        QCOMPARE(rt::sqlca().commit(), 0);
        const QDateTime at(QDate(2026, 3, 15), QTime(9, 0));
        // Proposing must not use the number up: the receipt recorded next gets the same one.
        QCOMPARE(PaymentBook::propose(PaymentEntry::Kind::Receipt, at), number);
        QCOMPARE(record(receipt("X", Decimal(5), at)), number);
        QCOMPARE(rows("SELECT MAX(IID) FROM T_BillOutPay"), QStringList{QString::number(iid)});
    }

    void supplierPayment()
    {
        QVERIFY(m_fx.setUp());
        QVERIFY(stocktest::run("INSERT INTO T_Supplier (IID, SuppID, SuppName, Address, Tel) VALUES "
                               "(1, 'G1', '华东食品', '示范路2号', '13700000002');"
                               "INSERT INTO T_BillIn (IID, BillNO, SuppID, SuppName, BillMoney, YhMoney, YfMoney, "
                               "PayMoney) VALUES (1, 'JH1', 'G1', '华东食品', 1000, 50, 950, 200);"
                               "INSERT INTO T_BillInPay (IID, BillNO, SuppID, PayMoney) VALUES (4, 'FK2026030004', "
                               "'G1', 100)"));
        PaymentEntry e = receipt("G1", Decimal(300), QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        e.kind = PaymentEntry::Kind::SupplierPayment;
        // Books the payment under April while its time stays in March. The number follows the
        // time, FK202603 and then 0005 after the stored 0004, whereas the row shows NMonth 4 and
        // Jd 2.
        e.month = 4;
        QCOMPARE(record(e), QStringLiteral("FK2026030005"));
        // The payment names the supplier but records no address, contact or
        // telephone: empty texts, never null.
        QCOMPARE(rows("SELECT IID, SuppName, Address IS NULL, Address, LinkMan IS NULL, Tel IS NULL, Tel, NMonth, Jd, "
                      "PayMoney FROM T_BillInPay WHERE IID = 5"),
                 QStringList{"5|华东食品|0||0|0||4|2|300"});
        // Paid is 200 on the bill, 100 stored and 300 new, together 600. Owed is the bill's 950
        // less those 600, which leaves 350.
        QCOMPARE(rows("SELECT PayMoney, AccMoney FROM T_Supplier"), QStringList{"600|350"});
    }

    // The server's session ends as the receipt is written or the totals
    // rebuilt: the save says which step with the engine's sentence for the
    // lost connection, never nothing, and stores nothing.
    void lostConnection_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        const QString lost = QStringLiteral("与数据库服务器的连接已中断，尚未提交的修改没有保存");
        QTest::newRow("receipt") << "BEFORE INSERT"
                                 << "T_BillOutPay" << QStringLiteral("数据保存没有成功3！") + lost;
        // The row trigger on T_Customer fires when the rebuilt totals are stored. By then the
        // receipt has been inserted in the same unit and must vanish with it.
        QTest::newRow("totals") << "BEFORE UPDATE"
                                << "T_Customer" << QStringLiteral("数据保存没有成功4！") + lost;
        // Losing the connection at the log entry is reported with the same step number, 4, as
        // losing it at the totals.
        QTest::newRow("log") << "BEFORE INSERT"
                             << "T_Sys_Log" << QStringLiteral("数据保存没有成功4！") + lost;
    }
    void lostConnection()
    {
        // The trigger below is written in PL/pgSQL and ends its own session, which only a
        // PostgreSQL server can do.
        if (!tarvo::test::onServer())
            QSKIP("a server's session that ends (TARVO_TEST_PG)");
        QFETCH(QString, when);
        QFETCH(QString, table);
        QFETCH(QString, message);
        QVERIFY(m_fx.setUp());
        // The trigger for the totals works per row, so without C1 there would be no update to set
        // it off.
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '张三')"));
        // The trigger terminates the session it runs in. The sleep gives the signal time to
        // arrive; otherwise the statement could finish first.
        QCOMPARE(rt::sqlca().executeScript(
                     QStringLiteral("CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                    "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); "
                                    "RETURN NEW; END $$; CREATE TRIGGER end_session %1 ON %2 FOR EACH ROW "
                                    "EXECUTE FUNCTION end_session();")
                         .arg(when, table)),
                 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const bizcore::StoreOutcome o =
            PaymentBook::save(receipt("C1", Decimal(5), QDateTime(QDate(2026, 3, 15), QTime(9, 0))));
        QVERIFY(!o.ok);
        QCOMPARE(o.message, message);
        // The count is read after the session has ended, so it also needs a connection that works
        // again.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillOutPay"), QStringList{"0"});
    }

    // Two clients recording receipts at once: keys and numbers stay unique
    // and the totals are what a full recalculation gives.
    void twoClientsRecordAtOnce()
    {
        QVERIFY(m_fx.setUp(true));
        const int seconds = tarvo::test::onServer() ? 10 : 4;
        // The parent gives up its connection while the children write and connects again below to
        // look at the result.
        rt::sqlca().disconnect();
        QList<QProcess*> writers;
        // Both children are started before either is waited for, so that they overlap. Each runs
        // this same program, and TARVO_PAY_CHILD sends main() into writer() instead of the tests.
        for (int i = 1; i <= 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TARVO_PAY_CHILD", QString::number(i));
            env.insert("TARVO_PAY_DB", tarvo::test::databaseParm(m_fx.dbPath()));
            env.insert("TARVO_PAY_SECONDS", QString::number(seconds));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            writers << p;
        }
        for (QProcess* p : writers) {
            // The extra 120 seconds cover startup and a last receipt that overruns; with 10
            // seconds of writing the limit is 130.
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QByteArray out = p->readAllStandardOutput();
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + p->readAllStandardError()));
            qInfo().noquote() << "writer:" << out.trimmed();
        }
        QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
        // Each difference counts the surplus rows: 50 rows with 49 distinct numbers would give 1.
        // COUNT(DISTINCT) leaves out nulls, so a missing key shows up too.
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT IID), COUNT(*) - COUNT(DISTINCT BillNO) FROM T_BillOutPay"),
                 QStringList{"0|0"});
        // Guards against a pass with hardly any receipts, where the clients would scarcely have
        // met.
        QVERIFY(rows("SELECT COUNT(*) FROM T_BillOutPay").first().toInt() > 10);
        QString why;
        QVERIFY2(totalsMatchRecalculation(&why), qPrintable(why));
    }
};

int main(int argc, char** argv)
{
    const QString child = qEnvironmentVariable("TARVO_PAY_CHILD");
    // The child needs no widgets and therefore gets a QCoreApplication. Its number doubles as the
    // random seed. A missing or unreadable TARVO_PAY_SECONDS reads as 0, so nothing is saved and
    // the exit code is 1.
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return writer(qEnvironmentVariable("TARVO_PAY_DB"), qEnvironmentVariableIntValue("TARVO_PAY_SECONDS"),
                      child.toUInt());
    }
    QApplication app(argc, argv);
    TestPaymentBook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_payment_book.moc"
