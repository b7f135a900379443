/*
 * Tests how a RecalcSet gathers stock keys and partners from edited lines, stored documents and
 * direct calls, then rewrites their stock rows and totals in one run. Each test gets a fresh
 * database from the shared fixture, seeds documents by SQL, runs the set and compares the tables
 * as text rows. The same executable also serves as a worker: main looks at an environment variable
 * and, when a database is named there, runs recalculations instead of the tests. The concurrency
 * test starts two such workers on its own database. The last two tests use the demo data, once in
 * this process and once through the console tool.
 */
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"

#include "runtime/app/classregistry.h"
#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

#include <QApplication>
#include <QProcess>

using bizcore::DocKind;
using bizcore::RecalcSet;
using rt::Value;
using stocktest::rows;

namespace {

// Both customers start with a SellNum of 9, which no delivery here bears out. A recalculation that
// reached them leaves 1, while a unit that was rolled back leaves the 9.
const char* kMaster =
    "INSERT INTO T_Product (IID, ProductID, ProductName, ProductType, InPrice, Price) VALUES "
    "(1, 'P1', '一', '类', 1, 2), (2, 'P2', '二', '类', 1, 2), (3, 'P3', '三', '类', 1, 2), (4, 'P4', '四', '类', 1, 2);"
    "INSERT INTO T_Customer (IID, CustID, CustName, SellNum) VALUES (1, 'C1', '甲', 9), (2, 'C2', '乙', 9)";

// N1's three lines give an empty batch, a named batch and a NULL batch, all in store A. N2's line
// has P3 as well but in store C, so a stock row for C would show that the set strayed beyond N1.
const char* kDeliveryN1 =
    "INSERT INTO T_Bill (IID, BillNO, CustID, YsMoney, PayMoney, IsCancel) VALUES (1, 'N1', 'C1', 10, 0, 0), "
    "(2, 'N2', 'C2', 5, 0, 0);"
    "INSERT INTO T_BillDetail (IID, BillNO, ProductID, Ck, Ph, Amount, IsCancel) VALUES "
    "(1, 'N1', 'P1', 'A', '', 2, 0), (2, 'N1', 'P2', 'A', 'B1', 3, 0), (3, 'N1', 'P3', 'A', NULL, 1, 0), "
    "(4, 'N2', 'P3', 'C', '', 1, 0)";

const char* kLines =
    "release 1;\n"
    "rizazarori(units=0 processing=1)\n"
    "detail(height=72)\n"
    "table(column=(type=long name=iid dbname=\"T_BillDetail.IID\" key=yes)\n"
    " column=(type=char(50) name=productid dbname=\"T_BillDetail.ProductID\")\n"
    " column=(type=char(255) name=ck dbname=\"T_BillDetail.Ck\")\n"
    " column=(type=char(255) name=ph dbname=\"T_BillDetail.Ph\")\n"
    " retrieve=\"SELECT IID, ProductID, Ck, Ph FROM T_BillDetail WHERE BillNO = :as_no ORDER BY IID\"\n"
    " update=\"T_BillDetail\" arguments=((\"as_no\", string)))\n";

const QString kStockKeys = "SELECT Ck, PID, Ph FROM T_Store ORDER BY Ck, PID, Ph";

// The parent works out the expected number of journal rows from this same constant, so the two
// sides stay in step when it is changed.
constexpr int kWorkerRounds = 1000;

// Two processes run this at once on one database: stock recalculations and
// journal rows, half in the caller's unit of work and half in the
// recalculation's own. Each waits its turn for the write lock as a client
// does: a unit lost because the other held it too long runs again.
int worker(const QString& db, const QString& store)
{
    // The exit code tells the parent what happened: 10 for no connection, 1 for at least one
    // failed step, 0 when every round succeeded.
    if (rt::sqlca().connect(db) != 0)
        return 10;
    int failures = 0;
    // The parent shows this process's stderr: say what failed and why.
    auto check = [&](bool ok, int round, const char* what) {
        // A failure is counted and the loop goes on, so one run reports every failing round.
        if (!ok) {
            ++failures;
            qWarning().noquote() << "worker" << store << "round" << round << what
                                 << "failed:" << rt::sqlca().sqlDBCode() << rt::sqlca().sqlErrText();
        }
    };
    for (int i = 0; i < kWorkerRounds; ++i) {
        // Products cycle P1 to P4 with the round number. Because the branch below goes by even and
        // odd rounds, P1 and P3 are recalculated in the caller's unit and P2 and P4 in the set's
        // own.
        const Value product = QStringLiteral("P%1").arg(i % 4 + 1);
        RecalcSet set;
        set.addStock(store, product, "");
        auto journal = [i] { return f_upload("t_bill", "insert", i) == 1; };
        if (i % 2 == 0) {
            // Recalculation and journal row are kept or lost together. As a lost unit runs again,
            // the lambda may be called more than once in a round, and the parent's exact count
            // holds only if an abandoned attempt leaves no journal row behind.
            check(rt::UnitOfWork::run(rt::sqlca(), [&] { return set.run() && journal(); }), i, "unit");
        } else {
            check(set.run(), i, "recalculation");
            check(rt::UnitOfWork::run(rt::sqlca(), journal), i, "journal");
        }
    }
    rt::sqlca().disconnect();
    return failures == 0 ? 0 : 1;
}

QString tool() { return QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"); }

} // namespace

class TestRecalcSet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // no test sees another's rows.
    void cleanup() { m_fx.tearDown(); }

    void collectsStoredAndEditedLinesOnce();
    void transferBothStoresLossNoStore();
    void oneDocumentsLinesCollectAsManyDocuments();
    void failureLosesTheWholeUnit_data();
    void failureLosesTheWholeUnit();
    void walkInCustomerDoesNotFail();
    void twoProcessesTakeDistinctKeys();
    void demoRebuiltTwiceIsUnchanged();
    void consoleBuildsTheDemoAndEvaluatesArrears();

private:
    // The demo database brings its own products and customers, so kMaster is inserted only when
    // demo is false.
    bool setUp(bool demo = false) { return m_fx.setUp(demo) && (demo || stocktest::run(kMaster)); }
    stocktest::Fixture m_fx;
};

// Covers merging: a key reached through the editor's buffer, a direct call and the stored document
// must count once, whatever the letter case of the product and whether the batch is NULL or empty.
void TestRecalcSet::collectsStoredAndEditedLinesOnce()
{
    QVERIFY(setUp());
    QVERIFY(stocktest::run(kDeliveryN1));
    // The editor's lines of N1: one product changed, one line removed, one added.
    rt::DataStore ds;
    QCOMPARE(ds.create(kLines), 1);
    ds.setTransObject(rt::sqlca());
    QCOMPARE(ds.retrieve("N1"), 3);
    QCOMPARE(ds.setItem(1, "productid", Value("P4")), 1);
    QCOMPARE(ds.deleteRow(2), 1);
    // The new line's batch is never set, yet its stock row is expected with an empty one, "B|P3|".
    const int added = ds.insertRow(0);
    QCOMPARE(ds.setItem(added, "productid", Value("P3")), 1);
    QCOMPARE(ds.setItem(added, "ck", Value("B")), 1);

    RecalcSet set;
    set.addLines(DocKind::Delivery, ds);
    // P4 and where it stood before (P1), the removed B1 line, A's P3 and B's.
    QCOMPARE(set.stockCount(), 5);
    // Neither call adds a key: "p3" matches A's P3 line, whose batch is NULL, and N1's stored
    // lines P1, P2 with B1 and P3 are already there from the edited buffer.
    set.addStock("A", "p3", "");
    set.addStored(DocKind::Delivery, "N1");
    QCOMPARE(set.stockCount(), 5);
    // The lower-case "c1" has to reach the customer stored as C1. Each customer has one delivery,
    // so both SellNum values go from 9 to 1.
    set.addCustomer("C2");
    set.addCustomer("c1");
    QCOMPARE(set.customerCount(), 2);
    QVERIFY2(set.run(), qPrintable(set.failure()));
    // Not N2's line.
    QCOMPARE(rows(kStockKeys), (QStringList{"A|P1|", "A|P2|B1", "A|P3|", "A|P4|", "B|P3|"}));
    QCOMPARE(rows("SELECT CustID, SellNum FROM T_Customer ORDER BY CustID"), (QStringList{"C1|1", "C2|1"}));
    // Five journal rows match the five stock rows written; the two customers' new totals add none.
    QCOMPARE(rows("SELECT COUNT(*) FROM T_UploadData"), QStringList{"5"});
}

// Checks which stores a line touches. The transfer takes 5 from A and gives 5 to B; the loss
// line's -1 brings A to -6. Its Drck holds a kind of loss, so a third key would mean that text had
// been taken for a store.
void TestRecalcSet::transferBothStoresLossNoStore()
{
    QVERIFY(setUp());
    // A loss line keeps its kind where a transfer keeps the receiving store.
    QVERIFY(stocktest::run("INSERT INTO T_BillDbDetail (IID, BillNO, ProductID, Ck, Drck, Ph, Amount) VALUES "
                           "(1, 'DB1', 'P1', 'A', 'B', '', 5);"
                           "INSERT INTO T_BillSyDetail (IID, BillNO, ProductID, Ck, Drck, Ph, Amount) VALUES "
                           "(1, 'SY1', 'P1', 'A', '报损', NULL, -1)"));
    RecalcSet set;
    set.addStored(DocKind::Transfer, "DB1");
    set.addStored(DocKind::Loss, "SY1");
    // Two keys, not three: the loss line's NULL batch falls on the same key as the transfer's
    // empty one.
    QCOMPARE(set.stockCount(), 2);
    QCOMPARE(set.customerCount() + set.supplierCount(), 0);
    QVERIFY(set.run());
    QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck"), (QStringList{"A|P1||-6", "B|P1||5"}));
}

// What a set keeps of its stock keys, in a text to compare.
QStringList keysOf(const RecalcSet& set)
{
    // Product codes are raised to upper case and both lists are sorted, so sets filled in a
    // different order or from "p1" instead of "P1" compare equal. A key without a date shows "-".
    QStringList out;
    for (const bizcore::detail::StockChange& k : set.changes()) {
        QStringList variants;
        for (const auto& [colour, size] : k.variants)
            variants << colour + u'/' + size;
        variants.sort();
        out << QStringList{k.ck.toString(), k.pid.toString().toUpper(), k.ph,
                           k.changedFrom.isValid() ? k.changedFrom.toString(Qt::ISODate) : QStringLiteral("-"),
                           variants.join(u',')}
                   .join(u'|');
    }
    out.sort();
    return out;
}

void TestRecalcSet::oneDocumentsLinesCollectAsManyDocuments()
{
    // One document's lines come as they are and are merged as keys are
    // added; every stored document's are summed by the server. Both give a
    // key its earliest date, none where a line has none, and every colour
    // its lines name.
    QVERIFY(setUp());
    // P1's lines of 5 March and 2 January give 2 January and both colours, though one is spelt
    // "p1". P2 has a line without a date, so its other line's 2016-12-31 does not count and the
    // key shows "-".
    QVERIFY(stocktest::run(
        "INSERT INTO T_BillDb (IID, BillNO, Ck, Drck) VALUES (7, 'DB1', 'A', 'B');"
        "INSERT INTO T_BillDbDetail (IID, BillNO, NDate, ProductID, Ck, Drck, Ph, Ys, Amount) VALUES "
        "(1, 'DB1', '2017-03-05 08:00:00', 'P1', 'A', 'B', '', '红', 5), "
        "(2, 'DB1', '2017-01-02 08:00:00', 'p1', 'A', 'B', '', '蓝', 1), "
        "(3, 'DB1', NULL, 'P2', 'A', 'B', 'B1', NULL, 2), "
        "(4, 'DB1', '2016-12-31 08:00:00', 'P2', 'A', 'B', 'B1', NULL, 2), "
        "(5, 'DB1', '2017-02-01 08:00:00', 'P3', 'A', 'B', NULL, '红', 1)"));
    // The batch's store-level key too, from nothing as its batch is.
    const QStringList expected{"A|P1||2017-01-02T08:00:00|红/,蓝/", "A|P2|B1|-|/", "A|P2||-|/",
                               "A|P3||2017-02-01T08:00:00|红/",     "B|P1||2017-01-02T08:00:00|红/,蓝/",
                               "B|P2|B1|-|/",                        "B|P2||-|/",
                               "B|P3||2017-02-01T08:00:00|红/"};

    RecalcSet byNumber;
    byNumber.addStored(DocKind::Transfer, "DB1");
    RecalcSet every;
    every.addEveryStored(DocKind::Transfer);
    // As a save sends them with its first trip, by the head's key.
    RecalcSet ahead;
    QList<rt::RowSet> answers;
    // The head with IID 7 carries the number DB1, so reading by the head's key must find the same
    // five lines as reading by number.
    QCOMPARE(rt::sqlca().selectMany(ahead.storedReads(DocKind::Transfer, "IID", Value(7)), answers), 0);
    ahead.addStoredRead(DocKind::Transfer, answers);

    QCOMPARE(keysOf(byNumber), expected);
    QCOMPARE(keysOf(every), expected);
    QCOMPARE(keysOf(ahead), expected);
}

void TestRecalcSet::failureLosesTheWholeUnit_data()
{
    QTest::addColumn<bool>("callerUnit");
    QTest::newRow("in the caller's unit") << true;
    QTest::newRow("alone") << false;
}

// One refused stock row must undo the whole unit: the other products' rows, their journal entries,
// the customer's total and the bill inserted beforehand, whether or not the caller opened a unit.
void TestRecalcSet::failureLosesTheWholeUnit()
{
    QFETCH(bool, callerUnit);
    QVERIFY(setUp());
    QVERIFY(
        tarvo::test::refuseChanges(rt::sqlca(), "refuse", "BEFORE INSERT ON T_Store WHEN NEW.PID = 'BAD'", "refused"));
    // Commits the refusal first, so that the rollback under test cannot take it away as well.
    QCOMPARE(rt::sqlca().commit(), 0);
    std::optional<rt::UnitOfWork> unit;
    if (callerUnit)
        unit.emplace(rt::sqlca());
    QCOMPARE(rt::sqlca().execute("INSERT INTO T_Bill (IID, BillNO, CustID) VALUES (9, 'N9', 'C1')"), 0);
    RecalcSet set;
    for (const char* p : {"P1", "P2", "P3", "BAD"})
        set.addStock("A", p, "");
    set.addCustomer("C1");
    QVERIFY(!set.run());
    QVERIFY2(set.failure().contains("BAD"), qPrintable(set.failure()));
    // After the failed run the caller's unit can no longer be committed, so a caller that
    // overlooks the result of run() still cannot save half the work.
    if (unit)
        QVERIFY(!unit->commit());
    // A second connection sees committed data only, so the zeros and C1's old 9 show what really
    // reached the database.
    rt::Transaction other;
    QCOMPARE(other.connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    QCOMPARE(rows(other,
                  "SELECT (SELECT COUNT(*) FROM T_Store), (SELECT COUNT(*) FROM T_UploadData), "
                  "(SELECT COUNT(*) FROM T_Bill), (SELECT SellNum FROM T_Customer WHERE CustID = 'C1')"),
             QStringList{"0|0|0|9"});
}

// Customer "0" and supplier "nobody" have no master row. They must neither fail the run nor keep
// the stock key beside them from being written, and a null batch is stored like an empty one.
void TestRecalcSet::walkInCustomerDoesNotFail()
{
    QVERIFY(setUp());
    rt::UnitOfWork unit;
    RecalcSet set;
    set.addCustomer("0");
    set.addSupplier("nobody");
    set.addStock("A", "P1", Value());
    QVERIFY(set.run());
    QVERIFY(unit.commit());
    QCOMPARE(rows(kStockKeys), QStringList{"A|P1|"});
}

void TestRecalcSet::twoProcessesTakeDistinctKeys()
{
    QVERIFY(setUp());
    // Doubling IID and adding 1 for store B keeps the line keys distinct: P1 gets 2 and 3, P4 gets
    // 8 and 9.
    QVERIFY(stocktest::run(
        "INSERT INTO T_BillInDetail (IID, ProductID, Ck, Ph, Amount) "
        "SELECT IID * 2 + CASE WHEN s.Ck = 'B' THEN 1 ELSE 0 END, ProductID, s.Ck, '', 10 * IID FROM T_Product, "
        "(SELECT 'A' AS Ck UNION SELECT 'B') s"));
    // The parent gives up its connection so that it holds no lock while the workers compete for
    // the database.
    rt::sqlca().disconnect();
    QList<QProcess*> workers;
    for (const char* store : {"A", "B"}) {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable is what turns the child into a worker; without it the child would run the
        // whole test program and start workers of its own.
        env.insert("TARVO_STOCK_WORKER_DB", tarvo::test::databaseParm(m_fx.dbPath()));
        env.insert("TARVO_STOCK_WORKER_STORE", store);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {});
        workers << p;
    }
    for (QProcess* p : workers) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    // Two workers of 1000 rounds, each round leaving one row from the recalculation and one from
    // the journal call, make 4000. A count, distinct count and maximum of 4000 with a minimum of 1
    // rule out both duplicate keys and gaps. Four products in two stores give the 8 stock rows.
    QCOMPARE(rt::sqlca().connect(tarvo::test::databaseParm(m_fx.dbPath())), 0);
    // Every recalculation and every journal call left one journal row with
    // its own key, and each store and product has one stock row.
    QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT IID), MIN(IID), MAX(IID) FROM T_UploadData"),
             QStringList{QString("%1|%1|1|%1").arg(4 * kWorkerRounds)});
    QCOMPARE(rows("SELECT COUNT(*), COUNT(DISTINCT Ck || PID) FROM T_Store"), QStringList{"8|8"});
}

// Compares the rebuild with the demo scripts' figures, then repeats it to show that a second pass
// changes no row.
void TestRecalcSet::demoRebuiltTwiceIsUnchanged()
{
    QVERIFY(setUp(true));
    const QString stock = "SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph";
    const QString partners = "SELECT 'c', CustID, SellNum, SellMoney, PayMoney, AccMoney, FpMoney FROM T_Customer "
                             "UNION ALL SELECT 's', SuppID, SellNum, SellMoney, PayMoney, AccMoney, 0 FROM T_Supplier "
                             "ORDER BY 1, 2";
    // The demo scripts' own figures, against the recalculation from nothing.
    const QStringList scriptStock = rows(stock), scriptPartners = rows(partners);
    // Guards against a comparison of two nearly empty lists.
    QVERIFY(scriptStock.size() > 30);
    QVERIFY(stocktest::run("DELETE FROM T_Store"));
    QVERIFY(rt::callGlobalFunction("f_recalc_all").toBool());
    QCOMPARE(rows(stock), scriptStock);
    QCOMPARE(rows(partners), scriptPartners);
    // This reads whole rows with their keys, unlike the first comparison, which leaves IID out
    // because the rows were deleted and made anew. The second rebuild must therefore update the
    // rows in place, which the journal confirms with one update for each earlier insert.
    const QString all = "SELECT * FROM T_Store ORDER BY IID";
    const QStringList first = rows(all);
    const QStringList journal = rows("SELECT UploadType, COUNT(*) FROM T_UploadData GROUP BY UploadType");
    QCOMPARE(journal, QStringList{QString("insert|%1").arg(first.size())});

    QVERIFY(rt::callGlobalFunction("f_recalc_all").toBool());
    QCOMPARE(rows(all), first);
    QCOMPARE(rows(partners), scriptPartners);
    QCOMPARE(rows("SELECT UploadType, COUNT(*) FROM T_UploadData GROUP BY UploadType"),
             (QStringList{QString("insert|%1").arg(first.size()), QString("update|%1").arg(first.size())}));
}

// Builds a demo database with the command line tool and expects the same stock as the fixture's
// demo, then has the tool evaluate f_qqqk and expects the sum of the unpaid, uncancelled
// deliveries.
void TestRecalcSet::consoleBuildsTheDemoAndEvaluatesArrears()
{
    QVERIFY(setUp(true));
    QVERIFY(QFileInfo::exists(tool()));
    const QString folder = m_fx.folder->filePath("made");
    QProcess make;
    make.start(tool(), {"newdb", folder, "--demo", "--source", TARVO_SOURCE_DIR});
    QVERIFY(make.waitForFinished(120000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
    const QString file = folder + "/Database/Database.mdb";

    rt::Transaction made;
    QCOMPARE(made.connect(file), 0);
    QCOMPARE(rows(made, "SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph"),
             rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph"));
    const QStringList owed = rows(made, "SELECT SUM(QkMoney) FROM T_Bill WHERE IsSk = '未收款' AND IsCancel = 0");
    made.disconnect();
    // A sum of zero would let the final comparison pass with nothing owed.
    QVERIFY(owed.first() != "0" && owed.first() != "~");

    QProcess eval;
    eval.start(tool(), {"eval", "f_qqqk('', datetime('2030-01-01 00:00:00'))", "--db", file});
    QVERIFY(eval.waitForFinished(60000));
    QVERIFY2(eval.exitCode() == 0, eval.readAllStandardError().constData());
    // The printed number is parsed and shortened, so only its value counts and not how many
    // decimals the tool writes.
    QCOMPARE(rt::Decimal::parse(QString::fromUtf8(eval.readAllStandardOutput()).trimmed())->toShortString(),
             owed.first());
}

int main(int argc, char** argv)
{
    const QString db = qEnvironmentVariable("TARVO_STOCK_WORKER_DB");
    // Decided before any test object exists, so a worker never enters the test run and
    // initTestCase is not called in it. It needs no windows, hence the plain QCoreApplication.
    if (!db.isEmpty()) {
        QCoreApplication app(argc, argv);
        return worker(db, qEnvironmentVariable("TARVO_STOCK_WORKER_STORE"));
    }
    QApplication app(argc, argv);
    TestRecalcSet test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_recalcset.moc"
