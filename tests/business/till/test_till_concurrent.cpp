// Two till processes taking payment into one database while a third saves
// delivery notes: every save stores whole or not at all, and no key or
// document number is given twice.

#include "business/delivery/bill_store.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"

#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/till/till_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

using rt::Decimal;
using tilltest::rows;
namespace till = bizcore::till;

namespace {

// Each process calls this for itself, as a library loaded by the parent test is not there in a
// child. It counts as loaded only if its entry point was found too.
bool loadBizcore()
{
    const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    return load.loaded && load.hasEntryPoint;
}

// Saves till sales of 1 to 5 lines for the given seconds; exit 0 when every
// save stored or failed whole.
int tillWriter(const QString& db, int seconds, int seed)
{
    // 10 means the process could not start its work, while 1 at the end means it ran but saved
    // nothing.
    if (!loadBizcore() || rt::sqlca().connect(db) != 0)
        return 10;
    gs_username = QStringLiteral("收银员%1").arg(seed);
    QElapsedTimer clock;
    clock.start();
    int saved = 0, failed = 0;
    // The time is looked at only between sales, so a save that has begun is always finished.
    for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
        rt::DataStore g;
        g.setDataObject(QStringLiteral("dw_pos_det"));
        // The number of lines goes round from 1 to 5. With seed 1 the first sale has 2 lines, the
        // fourth 5 and the fifth 1.
        const int n = 1 + (i + seed) % 5;
        for (int k = 0; k < n; ++k) {
            const int r = g.insertRow(0);
            // Seed 1 takes P2, P3, P1 and seed 2 takes P3, P1, P2, so both tills use the same
            // goods but touch them in a different order. From the fourth line on a product repeats
            // within one sale.
            g.setItem(r, "productid", QStringLiteral("P%1").arg(1 + (k + seed) % 3));
            g.setItem(r, "productname", QStringLiteral("商品"));
            g.setItem(r, "amount", Decimal(1));
            g.setItem(r, "price", Decimal(2));
            g.setItem(r, "storeprice", Decimal(2));
            // Called last because it works from the values set above; unlike notes(), this loop
            // does not set billmoney itself.
            bizcore::TillLine::applyRow(g, r);
        }
        till::PaymentFields f;
        // Every line is one piece at 2, so three lines make 6. The same sum is given as cash,
        // which leaves no change.
        f.zje = QString::number(2 * n);
        f.tax = QStringLiteral("0");
        f.taxRate = QStringLiteral("0");
        f.zl = QStringLiteral("0.00");
        f.xj = f.zje;
        const till::Payment p = till::checkPayment(f, Decimal(0), n, QDate::currentDate());
        till::Sale s;
        s.ck = QStringLiteral("产品库");
        s.yyy = QStringLiteral("张三");
        s.zje = Decimal(2 * n);
        // A failed save is counted and not tried again; the next turn starts a new sale. Whether a
        // failure left anything behind is checked by the parent in the database.
        if (till::saveSale(s, g, p, QDateTime::currentDateTime()).ok)
            ++saved;
        else
            ++failed;
    }
    std::printf("saved %d failed %d\n", saved, failed);
    // Failed saves alone do not fail the process, but saving nothing does. The counts printed
    // above reach the parent's message when the exit code is not 0.
    return saved > 0 ? 0 : 1;
}

// Saves delivery notes through the note editor's save for the given seconds.
int notes(const QString& db, int seconds)
{
    if (!loadBizcore() || rt::sqlca().connect(db) != 0)
        return 10;
    gs_username = QStringLiteral("开单员");
    QElapsedTimer clock;
    clock.start();
    int saved = 0;
    // Every note takes one P1 from the store the tills sell from, so the notes compete with the
    // sales for the same stock and numbers.
    while (clock.elapsed() < seconds * 1000) {
        rt::DataStore ls;
        ls.setDataObject(QStringLiteral("dw_bill_det"));
        const int r = ls.insertRow(0);
        ls.setItem(r, "productid", QStringLiteral("P1"));
        ls.setItem(r, "productname", QStringLiteral("商品"));
        ls.setItem(r, "amount", Decimal(1));
        ls.setItem(r, "price", Decimal(5));
        ls.setItem(r, "billmoney", Decimal(5));
        bizcore::delivery::BillHead h;
        h.date = QDate::currentDate();
        h.custId = QStringLiteral("C1");
        h.custName = QStringLiteral("客户甲");
        h.ck = QStringLiteral("产品库");
        h.salesman = QStringLiteral("张三");
        // The whole amount of 5 is left owing, so it matches the single line of 1 × 5.
        h.qkMoney = Decimal(5);
        h.sumArrears = Decimal(5);
        if (bizcore::delivery::saveBill(h, ls, {}, QDateTime::currentDateTime()).ok)
            ++saved;
    }
    std::printf("saved %d\n", saved);
    return saved > 0 ? 0 : 1;
}

} // namespace

// The test program starts itself three times as child processes, and main() turns each copy into a
// writer. The parent only prepares the database, waits, and then checks what the writers left
// behind.
class TestTillConcurrent : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;

    // The child learns its task from the environment and gets no command line. The arguments are
    // joined by single spaces and split again in main(), so none may contain a space. The process
    // object belongs to the test object.
    QProcess* child(const QString& mode, const QStringList& args)
    {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_TILL_CHILD"), mode);
        env.insert(QStringLiteral("TARVO_TILL_DB"), tarvo::test::databaseParm(fx.dbPath()));
        env.insert(QStringLiteral("TARVO_TILL_ARGS"), args.join(QLatin1Char(' ')));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        return p;
    }

private slots:
    void cleanup() { fx.tearDown(); }

    void twoTillsAndANoteWriter()
    {
        QVERIFY(fx.setUp());
        QVERIFY(rt::sqlca().executeScript(
                    QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName) VALUES (1, 'C1', '客户甲')"))
                == 0);
        // The customer must be committed before the children start, or their connections would not
        // see it. The parent then disconnects and takes no part while they write.
        QCOMPARE(rt::sqlca().commit(), 0);
        rt::sqlca().disconnect();
        const QString seconds = QString::number(tarvo::test::onServer() ? 8 : 4);
        // All three are started before any is waited for, so their saves overlap. The numbers 1
        // and 2 are the seeds of the two tills.
        QList<QProcess*> all{child("till", {seconds, "1"}), child("till", {seconds, "2"}), child("notes", {seconds})};
        for (QProcess* p : all) {
            QVERIFY(p->waitForFinished(120000));
            // A crash and a bad exit code both fail the test, and the child's own output becomes
            // the message.
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError())));
        }
        QVERIFY(rt::sqlca().connect(tarvo::test::databaseParm(fx.dbPath())) == 0);
        // All rows minus distinct keys gives the surplus: 10 rows with 9 different IIDs would give
        // 1.
        for (const char* t : {"T_Bill", "T_BillDetail", "T_BillOutPay", "T_UploadData"})
            QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT IID) FROM ") + QString::fromLatin1(t)),
                     QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) - COUNT(DISTINCT BillNO) FROM T_Bill"), QStringList{"0"});
        // Both kinds were saved, and every sale is whole: its lines, one
        // payment record, its money.
        QCOMPARE(rows("SELECT COUNT(*) > 0 FROM T_Bill WHERE IsPos = 1").value(0).toInt(), 1);
        QCOMPARE(rows("SELECT COUNT(*) > 0 FROM T_Bill WHERE COALESCE(IsPos, 0) = 0").value(0).toInt(), 1);
        // Counts the sales whose total differs from the sum of their lines, or that do not have
        // exactly one payment record.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill b WHERE b.IsPos = 1 AND (b.BillMoney <> (SELECT SUM(d.BillMoney) "
                      "FROM T_BillDetail d WHERE d.BillNO = b.BillNO) OR (SELECT COUNT(*) FROM T_BillOutPay p WHERE "
                      "p.BillNO = b.BillNO) <> 1)"),
                 QStringList{"0"});
        // Looks from the other side: a line whose bill was never stored would be the rest of a
        // half-finished save.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail d WHERE NOT EXISTS (SELECT 1 FROM T_Bill b WHERE b.BillNO = "
                      "d.BillNO)"),
                 QStringList{"0"});
        // The stock the saves left is what a recalculation gives.
        const QStringList stock = rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph");
        // The stock was read first, because the recalculation replaces it. A lost update between
        // two processes would show as a different amount.
        QVERIFY(rt::ClassRegistry::global().call("f_recalc_all").toBool());
        QCOMPARE(rows("SELECT Ck, PID, Ph, Amount FROM T_Store ORDER BY Ck, PID, Ph"), stock);
    }
};

int main(int argc, char** argv)
{
    const QString mode = qEnvironmentVariable("TARVO_TILL_CHILD");
    // A child is recognised before the test is set up and runs without a QApplication, so it needs
    // no display.
    if (!mode.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QString db = qEnvironmentVariable("TARVO_TILL_DB");
        const QStringList a = qEnvironmentVariable("TARVO_TILL_ARGS").split(QLatin1Char(' '));
        // A note writer gets only the seconds. Every mode other than till ends up there.
        if (mode == QLatin1String("till"))
            return tillWriter(db, a.value(0).toInt(), a.value(1).toInt());
        return notes(db, a.value(0).toInt());
    }
    QApplication app(argc, argv);
    TestTillConcurrent test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_till_concurrent.moc"
