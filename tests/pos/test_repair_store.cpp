// Repair orders over two shops with the same codes: the tables, the intake's
// numbering and save, and the delete, with shop 2 never seen or changed.

#include "business/documents/number_service.h"
#include "pos/repair/repair_store.h"
#include "tests/pos/pos_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

using namespace postest;
using bizcore::StoreOutcome;
using pos::RepairIntake;
using pos::RepairStore;
using rt::Decimal;
using rt::Value;

namespace {

Decimal d(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Lies in December, while the intake date is in November, so a number built from the wrong one of
// the two dates would show. The 789 milliseconds are expected to be dropped from the stored
// BillDate.
const QDateTime kNow(QDate(2026, 12, 3), QTime(14, 5, 6, 789));

// A complete intake without a customer code, an advance or a payment. Saved as it stands, it takes
// the phone as the customer's code and adds the customer. The blanks in the address are there to
// show that it is stored untrimmed.
RepairIntake intake(const QString& name = QStringLiteral("王客户"))
{
    RepairIntake in;
    in.sendDate = QDate(2026, 11, 30);
    in.now = kNow;
    in.custName = name;
    in.address = QStringLiteral("  东街 ");
    in.linkMan = QStringLiteral("送修人");
    in.tel = QStringLiteral("13900000000");
    in.ck = QStringLiteral("门店");
    in.rem1 = QStringLiteral("手机 X1");
    in.rem3 = QStringLiteral("不开机");
    in.recordedBy = QStringLiteral("收银员");
    return in;
}

// Shop 2's rows of every table an order touches.
QString shop2()
{
    // Builds one text out of all the rows, sorted by IID, so that two calls can be compared
    // directly. Any added, removed or changed row of shop 2 makes the texts differ.
    QString all;
    for (const char* table : {"T_Bill_Wx", "T_BillWxDetail", "T_Customer", "T_BillOutPay", "T_Store"})
        all += rows(db(), QStringLiteral("SELECT * FROM %1 WHERE RegID = '2' ORDER BY IID").arg(QString::fromLatin1(table)))
            + u'\n';
    return all;
}

// Changes an option row that is already there and commits it, so that the save under test starts
// from the new value.
bool setOption(const char* id, const QString& value)
{
    return run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?", {value, QString::fromLatin1(id)})
        && db().commit() == 0;
}

// A stored order of a shop, written as another client would.
bool storeOrder(const QString& reg, const QString& billNo, int year = 2026, int month = 11)
{
    // The key joins shop and number, as in "2-2026110001", so both shops can hold the same number.
    // ShowNO is written without option 7's suffix. Year and month are given apart from the number,
    // so a row can be placed in any month.
    return run(db(), "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth) VALUES (?, ?, ?, ?, ?, ?)",
               {reg + u'-' + billNo, reg, billNo, QStringLiteral("WX") + billNo, year, month})
        && db().commit() == 0;
}

// A second client of shop 1 booking intakes for a while: how many it saved.
int booker(const QString& database, int seconds)
{
    // Exit code 10 marks a client that never got to its database, as opposed to 1 for one that ran
    // but saved nothing.
    if (!tmpltest::loadLibraries() || db().connect(database) != 0)
        return 10;
    // Sets the shop by hand, since this process runs without the fixture's set-up.
    gv_regid = 1;
    QElapsedTimer clock;
    clock.start();
    int saved = 0, failed = 0;
    while (clock.elapsed() < seconds * 1000) {
        RepairIntake in = intake();
        // A customer the shop already has, so the clients add none and compete over the order
        // numbers.
        in.custId = QStringLiteral("C1");
        // The clock time moves on with every booking, but sendDate stays at 2026-11-30. All orders
        // of both clients therefore fall into one month and draw from the same serial.
        in.now = QDateTime::currentDateTime();
        (RepairStore().saveIntake(in).ok ? saved : failed) += 1;
    }
    // The parent reads the second word of this line as the count, so the wording and the single
    // blanks have to stay.
    std::printf("saved %d failed %d\n", saved, failed);
    // Failed bookings are reported but do not fail the client, as long as at least one was saved.
    return saved > 0 ? 0 : 1;
}

} // namespace

// Saves and deletes orders through RepairStore and then reads the tables back with plain SQL, each
// row as one text with "|" between the fields. The fixture is built anew for every case, so
// expected texts can name exact numbers and row counts. Several tests take a picture of shop 2
// before the step and compare it afterwards. The last test starts this same program twice more as
// competing clients.
class TestRepairStore : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // The intake's numbers: yyyymm of the intake date, a serial of option
    // 8's length one above the shop's largest of that month and form,
    // "WX" + number + option 7 shown.
    void numbering_data()
    {
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("shop1"); // stored numbers of shop 1, November 2026 unless "yyyymm:"
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("showNo");
        QTest::newRow("first of a month") << "4" << "" << QStringList() << "2026110001" << "WX2026110001";
        // The larger number is stored first, so the next one must come from the maximum and not
        // from the latest row or the row count.
        QTest::newRow("after the month's largest")
            << "4" << "" << QStringList{"2026110007", "2026110003"} << "2026110008" << "WX2026110008";
        // 50 in October and 77 in December leave November at its first number.
        QTest::newRow("other months do not count")
            << "4" << "" << QStringList{"202610:2026100050", "202612:2026120077"} << "2026110001"
            << "WX2026110001";
        // Without a length the serial has one digit: 2026115 is November's serial 5, so 2026116
        // follows.
        QTest::newRow("length empty") << "" << "" << QStringList{"2026115"} << "2026116" << "WX2026116";
        QTest::newRow("length 6") << "6" << "" << QStringList() << "202611000001" << "WX202611000001";
        // BillNO stays free of the suffix, so the next serial can be found from it whatever option
        // 7 holds.
        QTest::newRow("suffix on the shown number only")
            << "4" << "A" << QStringList{"2026110001"} << "2026110002" << "WX2026110002A";
        // The length is a minimum width. 9999 + 1 needs five digits, and the number grows from 10
        // to 11 characters instead of being cut or starting over.
        QTest::newRow("9999 goes wider") << "4" << "" << QStringList{"2026119999"} << "20261110000"
                                         << "WX20261110000";
        // The longer number also begins with 202611 and lies in the same month. With length 4 only
        // numbers of 10 characters count, so the serial goes from 2 to 3.
        QTest::newRow("a day's numbers in the table do not count")
            << "4" << "" << QStringList{"202611300042", "2026110002"} << "2026110003" << "WX2026110003";
        // 20261100099 has 11 characters, which makes it a serial of five digits. It is passed
        // over, although 99 is above 2.
        QTest::newRow("another length does not count")
            << "4" << "" << QStringList{"20261100099", "2026110002"} << "2026110003" << "WX2026110003";
    }
    void numbering()
    {
        QFETCH(QString, length);
        QFETCH(QString, suffix);
        QFETCH(QStringList, shop1);
        QVERIFY(setOption("8", length));
        QVERIFY(setOption("7", suffix));
        for (const QString& entry : shop1) {
            const QStringList parts = entry.split(u':');
            const QString no = parts.last();
            // An entry such as "202610:2026100050" gives 202610, which the next line splits into
            // year 2026 and month 10. An entry without a colon is a single part, so first and last
            // are the same and November is assumed.
            const int ym = parts.size() > 1 ? parts.first().toInt() : 202611;
            QVERIFY(storeOrder(QStringLiteral("1"), no, ym / 100, ym % 100));
        }
        // Shop 2 holds larger numbers of the same month.
        QVERIFY(storeOrder(QStringLiteral("2"), QStringLiteral("2026110500")));
        // Taken after shop 2's own order is stored; taken earlier, that order would look like a
        // change made by the save.
        const QString before = shop2();

        const StoreOutcome o = RepairStore().saveIntake(intake());
        QVERIFY2(o.ok, qPrintable(o.message));
        QTEST(o.billNo, "billNo");
        QTEST(o.showNo, "showNo");
        // Looks the head up by the returned key, which shows that key, number and shown number in
        // the outcome all belong to the stored row.
        QCOMPARE(rows(db(), "SELECT BillNO, ShowNO FROM T_Bill_Wx WHERE IID = ?", {o.key}),
                 o.billNo + u'|' + o.showNo);
        QCOMPARE(shop2(), before);
    }

    // What one intake writes, row by row.
    void intakeRows()
    {
        const QString before = shop2();
        // The name holds a quote, a percent sign and the "|" that separates the fields in these
        // texts. It has to be stored unchanged, hence the extra bar behind it in the expected
        // rows.
        RepairIntake in = intake(QStringLiteral("王'客户%|"));
        in.rem6 = QStringLiteral("划痕'");
        const StoreOutcome o = RepairStore().saveIntake(in);
        QVERIFY2(o.ok, qPrintable(o.message));
        // The key has the form of a GUID: 36 characters, hex digits in capitals and hyphens.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F-]{36}$")).match(o.key).hasMatch());
        // The intake has no customer code, so the phone becomes the code, and the rows below carry
        // it as CustID.
        QCOMPARE(o.partnerId, QStringLiteral("13900000000"));
        // Read without a condition: the one expected line also proves that a single head was
        // written. The dates of the intake are stored at midnight, and BillDate keeps the time to
        // the second. Fields left blank are empty texts, while <null> marks columns that hold no
        // value at all.
        QCOMPARE(rows(db(),
                      "SELECT RegID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, SendDate, BillDate, CustID, CustName, "
                      "Address, LinkMan, Tel, Ck, SalesManname, PayType, PayTypeName, Rem1, Rem3, Rem4, Rem6, Rem10, "
                      "BillNum, BillMoney, YfMoney, RcdMan, IsSk, BillStatus, IsPrint, Rem15 FROM T_Bill_Wx"),
                 QStringLiteral("1|2026110001|WX2026110001|2026|11|4|2026-11-30 00:00:00|2026-11-30 00:00:00|"
                                "2026-12-03 14:05:06|13900000000|王'客户%||  东街 |送修人|13900000000|门店||||"
                                "手机 X1|不开机||划痕'||1|0|0|收银员|未结账|2026-12-03 等待维修|<null>|<null>"));
        // An intake has no parts yet, but it still writes one line, with product 0 and amount 0.
        // RcdMan holds 送修人 in the line, but 收银员 in the head.
        QCOMPARE(rows(db(),
                      "SELECT RegID, BillNO, NDate, CustID, CustName, SalesmanID, ProductID, ProductName, Unit, "
                      "Amount, Price, BillMoney, Ck, Rem, SortID, RcdMan FROM T_BillWxDetail"),
                 QStringLiteral("1|2026110001|2026-11-30 00:00:00|13900000000|王'客户%|||0|||0|0|0|门店||0|送修人"));
        // The customer added along the way gets the phone as its code and a balance of 0.
        QCOMPARE(rows(db(), "SELECT CustID, CustName, Address, Tel, LinkMan, AccMoney FROM T_Customer "
                            "WHERE RegID = '1' AND CustID = '13900000000'"),
                 QStringLiteral("13900000000|王'客户%||  东街 |13900000000|送修人|0"));
        QCOMPARE(shop2(), before);
    }

    // A new customer's search code is kept in small letters.
    void newCustomerSpell_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spell");
        // Each Chinese character gives the first letter of its sound, 王客户 becoming w, k, h. Other
        // characters stay where they are.
        QTest::newRow("Chinese") << "王'客户%|"
                                 << "w'kh%|";
        QTest::newRow("capitals") << "SHOP2CUST"
                                  << "shop2cust";
        QTest::newRow("mixed") << "二店Cust"
                               << "edcust";
    }
    void newCustomerSpell()
    {
        QFETCH(QString, name);
        QVERIFY2(RepairStore().saveIntake(intake(name)).ok, "intake");
        QTEST(rows(db(), "SELECT Spell FROM T_Customer WHERE RegID = '1' AND CustID = '13900000000'"), "spell");
    }

    // A customer the shop has by code is not added again, whatever the
    // name; none by code and phone takes a clock code that moves on.
    void customerByCode()
    {
        // Only the code decides: C1 is found although the name differs, and the count below stays
        // 1.
        RepairIntake known = intake(QStringLiteral("另一个名字"));
        known.custId = QStringLiteral("C1");
        QVERIFY(RepairStore().saveIntake(known).ok);
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Customer WHERE RegID = '1' AND CustID = 'C1'"), QStringLiteral("1"));

        // Occupies the code that kNow would give, 2026-12-03 14:05:06 written without separators.
        QVERIFY(run(db(), "INSERT INTO T_Customer (IID, RegID, CustID, CustName) VALUES (150, '1', '20261203140506', 'x')")
                && db().commit() == 0);
        RepairIntake walkIn = intake();
        // With neither code nor phone, only the clock is left as a source for the customer's code.
        walkIn.tel.clear();
        const StoreOutcome o = RepairStore().saveIntake(walkIn);
        QVERIFY2(o.ok, qPrintable(o.message));
        // 20261203140506 is taken, so the code moves on by one second to 20261203140507. The head
        // must carry the moved code as well, which the next check reads back.
        QCOMPARE(o.partnerId, QStringLiteral("20261203140507"));
        QCOMPARE(rows(db(), "SELECT CustID FROM T_Bill_Wx WHERE IID = ?", {o.key}), QStringLiteral("20261203140507"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Customer WHERE RegID = '2'"), QStringLiteral("1"));
    }

    // A refusal or a failure leaves every table as it was.
    void refusalsStoreNothing_data()
    {
        // An empty trigger means that the store itself refuses the intake. Otherwise the column
        // says on which insert the database is made to fail.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "" << "" << "客户名称不能为空！";
        // Blanks alone count as an empty name, even though the address is stored with its blanks.
        QTest::newRow("blank name") << "  " << "" << "客户名称不能为空！";
        QTest::newRow("line fails") << "王" << "BEFORE INSERT ON T_BillWxDetail" << "数据保存失败！";
        QTest::newRow("customer fails") << "王" << "BEFORE INSERT ON T_Customer" << "数据保存失败！";
        // This insert takes place only with an advance, which is why the test gives every intake
        // one.
        QTest::newRow("payment fails") << "王" << "BEFORE INSERT ON T_BillOutPay" << "数据保存失败！";
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        if (!trigger.isEmpty())
            QVERIFY(tarvo::test::refuseChanges(db(), "t_fail", trigger, "refused here"));
        // Ends the transaction of the set-up, so that a rollback inside the save cannot take the
        // trigger away with it.
        QCOMPARE(db().commit(), 0);
        // Covers the rows of both shops, unlike shop2, since the customer or head of shop 1 is
        // what a half-finished save would leave behind.
        auto everything = [] {
            QString all;
            for (const char* t : {"T_Bill_Wx", "T_BillWxDetail", "T_Customer", "T_BillOutPay"})
                all += rows(db(), QStringLiteral("SELECT * FROM %1 ORDER BY IID").arg(QString::fromLatin1(t)));
            return all;
        };
        const QString before = everything();
        RepairIntake in = intake(name);
        in.advance = d("50");
        in.payment = pos::RepairPayment{d("50"), QStringLiteral("现金"), {}};
        const StoreOutcome o = RepairStore().saveIntake(in);
        QVERIFY(!o.ok);
        // Compares only the beginning, so the message may go on with details of the failure.
        QVERIFY2(o.message.startsWith(message), qPrintable(o.message));
        QCOMPARE(everything(), before);
    }

    // The advance's payment row goes in with the order, under its shown
    // number; the delete takes head, lines and payments away and gives the
    // parts back to their store.
    void advanceAndDelete()
    {
        // With a suffix the two numbers differ, so the payment check below can tell which of them
        // the row was stored under.
        QVERIFY(setOption("7", QStringLiteral("A")));
        RepairIntake in = intake();
        in.advance = d("30");
        in.payment = pos::RepairPayment{d("30"), QStringLiteral("现金"), {}};
        const StoreOutcome o = RepairStore().saveIntake(in);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(rows(db(), "SELECT YfMoney FROM T_Bill_Wx WHERE IID = ?", {o.key}), QStringLiteral("30"));
        // The payment carries the shown number WX2026110001A, not the BillNO that head and lines
        // use. A delete therefore needs both numbers to find everything.
        QCOMPARE(rows(db(), "SELECT BillNO, CustID, PayMoney FROM T_BillOutPay WHERE RegID = '1' AND CustID = ?",
                      {o.partnerId}),
                 QStringLiteral("WX2026110001A|13900000000|30"));

        // A part used on the order, as the processing window stores it.
        QVERIFY(run(db(),
                    "INSERT INTO T_BillWxDetail (IID, RegID, BillNO, ProductID, Amount, Ck, Ys, Size, Ph, SortID) "
                    "VALUES ('p', '1', ?, 'P1', 2, '门店', '红', 'M', '', 1)",
                    {o.billNo})
                && db().commit() == 0);
        // Taken anew before the delete, so the comparison covers the delete alone.
        const QString before = shop2();
        const StoreOutcome gone = RepairStore().remove(o.key);
        QVERIFY2(gone.ok, qPrintable(gone.message));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '1'"), QStringLiteral("0"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1'"), QStringLiteral("0"));
        // The prefix limits the count to payments of repair orders; other payments of the shop are
        // not the delete's concern.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillOutPay WHERE RegID = '1' AND BillNO LIKE 'WX%'"),
                 QStringLiteral("0"));
        // The part was put in by SQL without taking anything from the store, so the stock was
        // still 50. Giving back the amount 2 makes it 52.
        QCOMPARE(rows(db(), "SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = '门店' AND PID = 'P1'"),
                 QStringLiteral("52"));
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Sys_Log WHERE RegID = '1'"), QStringLiteral("0"));
        QCOMPARE(shop2(), before);
        // Shop 2's order of the same key text is out of reach.
        QVERIFY(storeOrder(QStringLiteral("2"), QStringLiteral("2026110001")));
        // This is exactly the key that storeOrder wrote for shop 2. The delete is asked from shop
        // 1, so it has to answer not ok, and the row must still be counted below.
        QVERIFY(!RepairStore().remove(QStringLiteral("2-2026110001")).ok);
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_Bill_Wx WHERE RegID = '2'"), QStringLiteral("1"));
    }

    // Two clients of one shop booking at once never share a number, and
    // every order they were told was saved is stored.
    void twoClientsBookAtOnce()
    {
        const int seconds = tarvo::test::onServer() ? 6 : 3;
        const QString database = tarvo::test::databaseParm(fx.dbPath());
        // Closes this process's connection while the clients work; it is opened again before the
        // counts are read.
        db().disconnect();
        QList<QProcess*> clients;
        // Two processes, so that each client has its own connection and its own gv_regid. Both are
        // started before the first is waited for, otherwise they would book one after the other.
        for (int i = 0; i < 2; ++i) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // This variable makes main run booker instead of the tests. It also carries the
            // database to connect to.
            env.insert(QStringLiteral("TARVO_REPAIR_BOOKER"), database);
            env.insert(QStringLiteral("TARVO_REPAIR_SECONDS"), QString::number(seconds));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), {});
            clients << p;
        }
        int saved = 0;
        for (QProcess* p : clients) {
            // Allows two minutes beyond the booking time for start-up and for bookings that wait
            // on each other.
            QVERIFY(p->waitForFinished((seconds + 120) * 1000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
            // From "saved 41 failed 0" this takes the word at index 1, 41.
            saved += out.section(u' ', 1, 1).toInt();
            qInfo().noquote() << "client:" << out.trimmed();
        }
        QCOMPARE(db().connect(database), 0);
        // All three counts must equal what the clients reported. A shared number would make the
        // distinct count smaller than the row count, and an order reported as saved but not stored
        // would make both too small.
        QCOMPARE(rows(db(), "SELECT COUNT(*), COUNT(DISTINCT BillNO), COUNT(DISTINCT IID) FROM T_Bill_Wx "
                            "WHERE RegID = '1'"),
                 QStringLiteral("%1|%1|%1").arg(saved));
        // One line per order, as a lone intake writes it; a half-stored order would break the
        // match.
        QCOMPARE(rows(db(), "SELECT COUNT(*) FROM T_BillWxDetail WHERE RegID = '1'"), QString::number(saved));
        // Keeps the test from passing on next to nothing: two clients with one booking each would
        // hardly have met.
        QVERIFY(saved > 2);
    }

private:
    Fixture fx;
};

// Written out instead of using QTEST_MAIN, because the same program also serves as the booking
// client. The variable is looked at before any test object exists, so a client runs no tests and
// starts no further clients.
int main(int argc, char** argv)
{
    const QString booking = qEnvironmentVariable("TARVO_REPAIR_BOOKER");
    if (!booking.isEmpty()) {
        QApplication app(argc, argv);
        // If the seconds are not set this gives 0; the client then books nothing and ends with
        // code 1.
        return booker(booking, qEnvironmentVariableIntValue("TARVO_REPAIR_SECONDS"));
    }
    QApplication app(argc, argv);
    TestRepairStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_repair_store.moc"
