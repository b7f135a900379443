/*
 * Drives the number service against a real test database and compares the document numbers it
 * proposes with worked examples. Helpers write the four numbering options and the numbers already
 * taken, and the service then reads both to find the next serial. A proposal comes in two forms:
 * the bare number as stored, and the shown one with prefix and suffix around it. One group of
 * tests runs the tarvo-dw program on the same database instead of calling the service, and the
 * last ones cover typed numbers, numbers in use, row keys and clock codes.
 */
#include "business/documents/number_service.h"

#include "tests/business/stock/stock_fixture.h"

#include <QProcess>
#include <QtTest>

using bizcore::NumberRule;
using bizcore::NumberService;
using bizcore::NumberSettings;

class TestNumberService : public QObject {
    Q_OBJECT
    stocktest::Fixture fx;

    // Writes prefix, suffix, serial length and pattern to the option rows 6, 7, 8 and 9. It only
    // updates, so those rows must already exist. A failed QCOMPARE in a helper leaves just the
    // helper: the failure is recorded, but the calling test runs on.
    void setOptions(const QString& prefix, const QString& suffix, const QString& len, const QString& pattern)
    {
        const QList<std::pair<const char*, QString>> opts{{"6", prefix}, {"7", suffix}, {"8", len}, {"9", pattern}};
        for (const auto& [id, v] : opts)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
                                         {v, QString::fromLatin1(id)}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    // Puts the numbers into T_Bill with IID counted from 1 in list order. Other tests lean on
    // that: the first number stored has IID 1. The count starts over on each call, so call it once
    // per test.
    void store(const QStringList& numbers)
    {
        int iid = 1;
        for (const QString& n : numbers)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("INSERT INTO T_Bill (IID, BillNO) VALUES (?, ?)"), {iid++, n}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
    }

private slots:
    // Qt Test runs init and cleanup around each data row, not just each test function, so no row
    // sees the numbers or options another one stored.
    void init() { QVERIFY(fx.setUp()); }
    void cleanup() { fx.tearDown(); }

    // Each row gives the four options, the date of the note and the numbers already stored, then
    // the two forms expected. The length is text because the options are stored as text, which
    // also lets a row leave it empty.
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
        // The date parts make the head of the number and the serial follows it. For 8 December
        // 2017 the three patterns give the heads 20171208, 201712 and 2017, so serials start again
        // each day, month or year.
        const QString day = QStringLiteral("[年][月][日][流水号]");
        const QString month = QStringLiteral("[年][月][流水号]");
        const QString year = QStringLiteral("[年][流水号]");
        const QDate d(2017, 12, 8);
        QTest::newRow("day, empty") << "XS"
                                    << ""
                                    << "4" << day << d << QStringList() << "201712080001"
                                    << "XS201712080001";
        // 201712090099 belongs to the next day and must not count, though it is the highest number
        // stored. Serial 0023 of the day itself leads to 0024.
        QTest::newRow("day, 23rd") << "XS"
                                   << ""
                                   << "4" << day << d << QStringList{"201712080023", "201712090099"} << "201712080024"
                                   << "XS201712080024";
        // The head is 201712, so 201712057 is read as serial 057 and not as the fifth of the
        // month. The 999 of November is left out.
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
            << "10"
            << "" << d << QStringList{"9876543210", "99"} << "9876543211"
            << "9876543211";
        QTest::newRow("plain, none") << ""
                                     << ""
                                     << "6"
                                     << "" << d << QStringList() << "000001"
                                     << "000001";
        // An empty length works as one digit: serial 5 gives 6 with no zeros in front.
        QTest::newRow("length empty") << ""
                                      << ""
                                      << "" << day << d << QStringList{"201712085"} << "201712086"
                                      << "201712086";
        // The blank after the last bracket is enough for the pattern not to be recognised. The
        // number then has no date part, and 007 is followed by 008.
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
        // As text 201712089999 sorts above 2017120810000, so picking the highest by text would
        // propose 10000 a second time. Compared as numbers, 10000 is the highest and 10001 comes
        // next.
        QTest::newRow("after overflow") << ""
                                        << ""
                                        << "4" << day << d << QStringList{"201712089999", "2017120810000"}
                                        << "2017120810001"
                                        << "2017120810001";
        // Numbers of an earlier, shorter length go on under the longer one;
        // a shorter length starts afresh, and neither reads into the date part.
        QTest::newRow("length grew") << ""
                                     << ""
                                     << "4" << day << d << QStringList{"20171208099"} << "201712080100"
                                     << "201712080100";
        // Two-digit serials 12 and 07 of the day go on as 0013 under length four. 2017120901 has
        // the same number of digits but is serial 01 of the ninth, so it stays out.
        QTest::newRow("length grew, day numbers beside") << "XS"
                                                         << ""
                                                         << "4" << day << d
                                                         << QStringList{"2017120812", "2017120807", "2017120901"}
                                                         << "201712080013"
                                                         << "XS201712080013";
        // With length three, the four-digit 0099 is passed over and 007 leads to 008. A serial
        // wider than the length still counts when it grew by overflow, as 10000 does above; unlike
        // 0099, it has no leading zero.
        QTest::newRow("length shrank") << ""
                                       << ""
                                       << "3" << day << d << QStringList{"201712080099", "20171208007"}
                                       << "20171208008"
                                       << "20171208008";
        // A typed number with letters in its serial is no serial.
        QTest::newRow("typed letters") << ""
                                       << ""
                                       << "4" << day << d << QStringList{"20171208A999", "201712080005"}
                                       << "201712080006"
                                       << "201712080006";
        // The serial 12A34 begins with digits. Reading it only up to the letter would give 12 and
        // propose 0013, so the whole serial has to be digits to count.
        QTest::newRow("letters inside") << ""
                                        << ""
                                        << "4" << day << d << QStringList{"2017120812A34", "201712080005"}
                                        << "201712080006"
                                        << "201712080006";
        // The head comes from the date handed in, so a note dated in the old year gets a number of
        // that year even when later ones exist.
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
        // QTEST fetches the expected value from the data column of that name, which is why billNo
        // and showNo are not fetched above.
        QTEST(p.billNo, "billNo");
        QTEST(p.showNo, "showNo");
    }
    // A null or missing option reads as empty, the others as they stand.
    void missingOptions()
    {
        setOptions(QStringLiteral("XS"), QStringLiteral("-B"), QStringLiteral("4"), QStringLiteral("[年][月][日][流水号]"));
        // The prefix row stays with a null value, while the length row is removed altogether, so
        // both ways of lacking an option are covered.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = NULL WHERE IID = '6'")), 0);
        QCOMPARE(rt::sqlca().execute(QStringLiteral("DELETE FROM T_Sys_Option WHERE IID = '8'")), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const NumberSettings s = NumberSettings::read(NumberRule::delivery());
        QCOMPARE(s.prefix, QString());
        QCOMPARE(s.suffix, QStringLiteral("-B"));
        QCOMPARE(s.length, 1);
        QCOMPARE(s.pattern, QStringLiteral("[年][月][日][流水号]"));
        // With the prefix gone and the length down to one, the number is 20171208 followed by 1,
        // and only the suffix is added to the shown form.
        const bizcore::ProposedNumber p = NumberService::propose(NumberRule::delivery(), QDate(2017, 12, 8));
        QCOMPARE(p.billNo, QStringLiteral("201712081"));
        QCOMPARE(p.showNo, QStringLiteral("201712081-B"));
    }

    // Options that cannot be read make no number: one without its prefix and
    // date would be a wrong one.
    void unreadableOptions()
    {
        setOptions(QStringLiteral("XS"), QString(), QStringLiteral("4"), QStringLiteral("[年][月][日][流水号]"));
        // Without the table the query itself fails, which is a different case from a missing row:
        // that one falls back to a default, this one must clear ok. The rename is committed, so
        // later tests rely on init to bring the table back.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("ALTER TABLE T_Sys_Option RENAME TO T_Sys_Option_Gone")), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QVERIFY(!NumberSettings::read(NumberRule::delivery()).ok);
        const bizcore::ProposedNumber p = NumberService::propose(NumberRule::delivery(), QDate(2017, 12, 8));
        QVERIFY(!p.ok);
        QCOMPARE(p.billNo, QString());
    }

    // What tarvo-dw number proposes for every kind: the first number of an
    // empty month, the one after 0041 and the one after 9999 (a digit wider).
    void everyKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("exitCode");
        // day is the date part at the kind's period, eight digits by day or six by month. shown is
        // a prefix seen only in the shown form, while inNumber is part of the stored number as
        // well.
        struct Kind {
            const char *kind, *table, *day, *shown, *inNumber;
        };
        // Seeded options: delivery, till and production orders by day ("" prefix), orders by day
        // behind "DD", purchases by month behind "JH"; the rest fixed by month.
        const Kind kinds[] = {
            {"delivery", "T_Bill", "20260305", "", ""},      {"till", "T_Bill", "20260305", "", ""},
            {"waybill", "T_Bill", "20260305", "", ""},       {"order", "T_Bill_Dd", "20260305", "DD", ""},
            {"purchase", "T_BillIn", "202603", "JH", ""},    {"quotation", "T_Bill_Bj", "202603", "Bj", ""},
            {"transfer", "T_BillDb", "202603", "DB", ""},    {"loss", "T_BillSy", "202603", "BS", ""},
            {"stocktaking", "T_BillPd", "202603", "PD", ""}, {"receipt", "T_BillOutPay", "202603", "", "SK"},
            {"payment", "T_BillInPay", "202603", "", "FK"},  {"repair", "T_Bill_Wx", "202603", "WX", ""},
            {"production", "t_bill_sc", "20260305", "", ""},
        };
        for (const Kind& k : kinds) {
            // For a receipt the head is SK202603 and the program should print SK2026030001 twice,
            // parted by a tab. For a purchase it is 202603, giving 2026030001 and then
            // JH2026030001.
            const QString head = QString::fromLatin1(k.inNumber) + QString::fromLatin1(k.day);
            auto said = [&](const QString& serial) {
                return head + serial + u'\t' + QString::fromLatin1(k.shown) + head + serial;
            };
            QTest::addRow("%s empty", k.kind) << k.kind << k.table << QStringList() << said("0001") << 0;
            QTest::addRow("%s after 0041", k.kind)
                << k.kind << k.table << QStringList{head + "0041", head + "0007"} << said("0042") << 0;
            // Numbered with a two-digit serial before the length became four.
            QTest::addRow("%s after a shorter length", k.kind)
                << k.kind << k.table << QStringList{head + "12", head + "07"} << said("0013") << 0;
            QTest::addRow("%s after 9999", k.kind)
                << k.kind << k.table << QStringList{head + "9999", head + "0041"} << said("10000") << 0;
        }
        // Invoices get no proposal. The program still ends with 0, but its error output has to
        // contain the word typed.
        QTest::newRow("invoice is typed") << "invoice"
                                          << "T_BillOutFp" << QStringList() << "typed" << 0;
        QTest::newRow("unknown kind lists them")
            << "sale"
            << "T_Bill" << QStringList() << "delivery till order purchase quotation transfer loss" << 2;
    }
    void everyKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, stored);
        QFETCH(QString, said);
        QFETCH(int, exitCode);
        int iid = 1;
        // The table name is put into the statement text because a placeholder can stand only for a
        // value, not for a name.
        for (const QString& n : stored)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("INSERT INTO %1 (IID, BillNO) VALUES (?, ?)").arg(table),
                                         {iid++, n}),
                     0);
        // The program reads through a connection of its own, so the rows must be committed before
        // it starts.
        QCOMPARE(rt::sqlca().commit(), 0);
        QProcess p;
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
                {"number", "--db", tarvo::test::databaseParm(fx.dbPath()), "--kind", kind, "--date", "2026-03-05"});
        // This also fails when the program could not be started, not only when it runs longer than
        // a minute.
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        // The said column serves two purposes. A number line holds a tab but no blank and must
        // equal the standard output exactly; the word typed and the list of kinds are looked for
        // in the error output instead.
        if (exitCode == 0 && !said.contains(u' ') && said != QLatin1String("typed"))
            QCOMPARE(out, said);
        else
            QVERIFY2(err.contains(said), qPrintable(err));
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
    // Affixes come off only at their own ends and only when complete, so XS12-A becomes 12 while
    // 12XS34 and X123 stay whole. The settings are filled in by hand, independent of the stored
    // options.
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
        // The lower-case n1 finds the stored N1, so case makes no difference. The extra argument
        // below is the IID of the row to leave out: N1 sits in row 1, so a note does not clash
        // with its own number.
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
        // The clock code is the date and time as fourteen digits, here 20171208101010. The
        // customer stored above already has that code, so the next higher one is given. No product
        // has it, so there the code stays as it is and the 03 is added at its end.
        const QDateTime at(QDate(2017, 12, 8), QTime(10, 10, 10));
        QCOMPARE(NumberService::clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"), at),
                 QStringLiteral("20171208101011"));
        QCOMPARE(NumberService::clockCode(QStringLiteral("T_Product"), QStringLiteral("ProductID"), at,
                                          QStringLiteral("03")),
                 QStringLiteral("2017120810101003"));
    }
};

// Supplies main with an application object and runs the private slots as tests. The moc file has
// to be included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestNumberService)
#include "test_number_service.moc"
