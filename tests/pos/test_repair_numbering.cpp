// The repair editor's numbers over two shops with the same numbers: option
// 9's pattern for the order's date, counted among the shop's numbers of the
// pattern's own form; and a typed shown number's internal number.

#include "business/documents/number_service.h"
#include "pos/repair/repair_order_rules.h"
#include "tests/pos/pos_fixture.h"

using namespace postest;

namespace {

bool setOption(const char* id, const QString& value)
{
    return run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?", {value, QString::fromLatin1(id)})
        && db().commit() == 0;
}

bool storeNumber(const QString& reg, const QString& billNo)
{
    return run(db(), "INSERT INTO T_Bill_Wx (IID, RegID, BillNO, ShowNO, NYear, NMonth) VALUES (?, ?, ?, ?, 2026, 12)",
               {reg + u'-' + billNo, reg, billNo, QStringLiteral("WX") + billNo})
        && db().commit() == 0;
}

const QString kDay = QStringLiteral("[年][月][日][流水号]");
const QString kMonth = QStringLiteral("[年][月][流水号]");
const QString kYear = QStringLiteral("[年][流水号]");

} // namespace

class TestRepairNumbering : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // The order's date is 14 December 2026.
    void proposes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("stored"); // shop 1's numbers
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("showNo");
        QTest::newRow("day, first") << kDay << "4" << "" << QStringList() << "202612140001" << "WX202612140001";
        QTest::newRow("day, after the day's largest")
            << kDay << "4" << "" << QStringList{"202612140041", "202612140007"} << "202612140042" << "WX202612140042";
        QTest::newRow("day, another day does not count")
            << kDay << "4" << "" << QStringList{"202612130099"} << "202612140001" << "WX202612140001";
        QTest::newRow("day, a month number does not count")
            << kDay << "4" << "" << QStringList{"2026120099", "202612140002"} << "202612140003" << "WX202612140003";
        QTest::newRow("month") << kMonth << "3" << "" << QStringList{"202612017"} << "202612018" << "WX202612018";
        QTest::newRow("month, another length does not count")
            << kMonth << "3" << "" << QStringList{"2026120500", "202612017"} << "202612018" << "WX202612018";
        QTest::newRow("year, first") << kYear << "4" << "" << QStringList() << "20260001" << "WX20260001";
        QTest::newRow("year, after a day's number of the year")
            << kYear << "4" << "" << QStringList{"20260008", "202612140041"} << "20260009" << "WX20260009";
        QTest::newRow("plain") << "" << "4" << "" << QStringList{"0041"} << "0042" << "WX0042";
        QTest::newRow("plain, a dated number does not count")
            << "" << "4" << "" << QStringList{"0041", "202612140050"} << "0042" << "WX0042";
        QTest::newRow("day, suffix on the shown number")
            << kDay << "2" << "A" << QStringList{"2026121407"} << "2026121408" << "WX2026121408A";
        QTest::newRow("length empty is one digit") << kDay << "" << "" << QStringList{"202612143"} << "202612144"
                                                   << "WX202612144";
    }
    void proposes()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, length);
        QFETCH(QString, suffix);
        QFETCH(QStringList, stored);
        QVERIFY(setOption("9", pattern));
        QVERIFY(setOption("8", length));
        QVERIFY(setOption("7", suffix));
        for (const QString& no : stored)
            QVERIFY(storeNumber(QStringLiteral("1"), no));
        // Shop 2 holds larger numbers of every form.
        for (const char* no : {"202612140900", "2026120900", "202612900", "20260900", "0900", "2026121490"})
            QVERIFY(storeNumber(QStringLiteral("2"), QString::fromLatin1(no)));
        gv_regid = 1;
        const bizcore::ProposedNumber p = bizcore::NumberService::propose(pos::editorNumberRule(), QDate(2026, 12, 14));
        QVERIFY(p.ok);
        QTEST(p.billNo, "billNo");
        QTEST(p.showNo, "showNo");
    }

    // A typed shown number loses option 6's prefix only when it begins with
    // all of it.
    void typed_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("billNo");
        QTest::newRow("whole prefix cut") << "DH" << "DH2026120001" << "2026120001";
        QTest::newRow("part of the prefix stays") << "DH" << "D2026120001" << "D2026120001";
        QTest::newRow("the prefix elsewhere stays") << "DH" << "2026DH0001" << "2026DH0001";
        QTest::newRow("no prefix set") << "" << "WX2026120001" << "WX2026120001";
        QTest::newRow("nothing but the prefix") << "DH" << "DH" << "";
    }
    void typed()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, shown);
        QVERIFY(setOption("6", prefix));
        QTEST(pos::editorNumberFromShown(shown), "billNo");
    }

private:
    Fixture fx;
};

QTEST_MAIN(TestRepairNumbering)
#include "test_repair_numbering.moc"
