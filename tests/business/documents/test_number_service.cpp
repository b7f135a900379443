#include "business/documents/number_service.h"

#include "tests/business/stock/stock_fixture.h"

#include <QtTest>

using bizcore::NumberRule;
using bizcore::NumberService;
using bizcore::NumberSettings;

class TestNumberService : public QObject {
    Q_OBJECT
    stocktest::Fixture fx;

    void setOptions(const QString& prefix, const QString& suffix, const QString& len, const QString& pattern)
    {
        const QList<std::pair<const char*, QString>> opts{{"6", prefix}, {"7", suffix}, {"8", len}, {"9", pattern}};
        for (const auto& [id, v] : opts)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
                                         {v, QString::fromLatin1(id)}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void store(const QStringList& numbers)
    {
        int iid = 1;
        for (const QString& n : numbers)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("INSERT INTO T_Bill (IID, BillNO) VALUES (?, ?)"), {iid++, n}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
    }

private slots:
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    void proposes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("len");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("showNo");
        const QString day = QStringLiteral("[年][月][日][流水号]");
        const QString month = QStringLiteral("[年][月][流水号]");
        const QString year = QStringLiteral("[年][流水号]");
        const QDate d(2017, 12, 8);
        QTest::newRow("day, empty") << "XS"
                                    << ""
                                    << "4" << day << d << QStringList() << "201712080001"
                                    << "XS201712080001";
        QTest::newRow("day, 23rd") << "XS"
                                   << ""
                                   << "4" << day << d << QStringList{"201712080023", "201712090099"} << "201712080024"
                                   << "XS201712080024";
        QTest::newRow("month, suffix") << ""
                                       << "-A"
                                       << "3" << month << d << QStringList{"201712057", "201711999"} << "201712058"
                                       << "201712058-A";
        QTest::newRow("year") << ""
                              << ""
                              << "4" << year << QDate(2017, 3, 2) << QStringList{"20170099"} << "20170100"
                              << "20170100";
        QTest::newRow("plain") << ""
                               << ""
                               << "6"
                               << "" << d << QStringList{"000123"} << "000124"
                               << "000124";
        // Serials past 32 bits still count as numbers.
        QTest::newRow("plain, long serial")
            << ""
            << ""
            << "6"
            << "" << d << QStringList{"123456789012345678", "99"} << "123456789012345679"
            << "123456789012345679";
        QTest::newRow("plain, none") << ""
                                     << ""
                                     << "6"
                                     << "" << d << QStringList() << "000001"
                                     << "000001";
        QTest::newRow("length empty") << ""
                                      << ""
                                      << "" << day << d << QStringList{"201712085"} << "201712086"
                                      << "201712086";
        QTest::newRow("pattern with a blank is plain") << ""
                                                       << ""
                                                       << "3" << day + u' ' << d << QStringList{"007"} << "008"
                                                       << "008";
        // Serials are compared as numbers: a full period widens instead of
        // proposing the same number again.
        QTest::newRow("overflow") << ""
                                  << ""
                                  << "4" << day << d << QStringList{"201712089999"} << "2017120810000"
                                  << "2017120810000";
        QTest::newRow("after overflow") << ""
                                        << ""
                                        << "4" << day << d << QStringList{"201712089999", "2017120810000"}
                                        << "2017120810001"
                                        << "2017120810001";
        // A longer serial length does not read into the date part.
        QTest::newRow("length grew") << ""
                                     << ""
                                     << "4" << day << d << QStringList{"20171208099"} << "201712080100"
                                     << "201712080100";
        // A typed number with letters in its serial is no serial.
        QTest::newRow("typed letters") << ""
                                       << ""
                                       << "4" << day << d << QStringList{"20171208A999", "201712080005"}
                                       << "201712080006"
                                       << "201712080006";
        QTest::newRow("date of the note")
            << ""
            << ""
            << "4" << day << QDate(2017, 12, 31) << QStringList{"201801020001"} << "201712310001"
            << "201712310001";
    }
    void proposes()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, len);
        QFETCH(QString, pattern);
        QFETCH(QDate, date);
        QFETCH(QStringList, stored);
        setOptions(prefix, suffix, len, pattern);
        store(stored);
        const bizcore::ProposedNumber p = NumberService::propose(NumberRule::delivery(), date);
        QVERIFY(p.ok);
        QTEST(p.billNo, "billNo");
        QTEST(p.showNo, "showNo");
    }

    void typedNumber_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("billNo");
        QTest::newRow("prefix and suffix") << "XS12-A"
                                           << "12";
        QTest::newRow("prefix inside") << "12XS34"
                                       << "12XS34";
        QTest::newRow("no affixes") << "1234"
                                    << "1234";
        QTest::newRow("only part of the prefix") << "X123"
                                                 << "X123";
        QTest::newRow("empty") << ""
                               << "";
    }
    void typedNumber()
    {
        QFETCH(QString, shown);
        NumberSettings s;
        s.prefix = QStringLiteral("XS");
        s.suffix = QStringLiteral("-A");
        QTEST(NumberService::fromShown(shown, s), "billNo");
    }

    void inUseLeavesOutOwnRow()
    {
        store({QStringLiteral("N1"), QStringLiteral("N2")});
        QVERIFY(NumberService::inUse(NumberRule::delivery(), QStringLiteral("n1")));
        QVERIFY(!NumberService::inUse(NumberRule::delivery(), QStringLiteral("N1"), 1));
        QVERIFY(!NumberService::inUse(NumberRule::delivery(), QStringLiteral("N3")));
    }

    void keysAndClockCodes()
    {
        QCOMPARE(NumberService::nextKey(QStringLiteral("T_Bill")), 1);
        store({QStringLiteral("N1")});
        QCOMPARE(NumberService::nextKey(QStringLiteral("T_Bill")), 2);
        QCOMPARE(
            rt::sqlca().execute(QStringLiteral("INSERT INTO T_Customer (IID, CustID) VALUES (1, '20171208101010')")),
            0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const QDateTime at(QDate(2017, 12, 8), QTime(10, 10, 10));
        QCOMPARE(NumberService::clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"), at),
                 QStringLiteral("20171208101011"));
        QCOMPARE(NumberService::clockCode(QStringLiteral("T_Product"), QStringLiteral("ProductID"), at,
                                          QStringLiteral("03")),
                 QStringLiteral("2017120810101003"));
    }
};

QTEST_MAIN(TestNumberService)
#include "test_number_service.moc"
