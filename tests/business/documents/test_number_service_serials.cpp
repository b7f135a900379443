// The proposed serial against what the period holds: hand-picked stored
// numbers, random ones compared with a statement that reads every number of
// the period, and the plan that keeps a proposal a few index seeks.

#include "business/documents/number_service.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using bizcore::NumberRule;
using bizcore::NumberService;
using bizcore::NumberSettings;
using rt::Value;

namespace {

const QString kDay = QStringLiteral("[年][月][日][流水号]");
const QString kMonth = QStringLiteral("[年][月][流水号]");
const QString kYear = QStringLiteral("[年][流水号]");
const QDate kDate(2026, 3, 5);

// Receipts keep their numbers in a table whose number index is not unique,
// so numbers that differ only in case can both be stored.
NumberRule rule(const QString& kindPrefix)
{
    NumberRule r = NumberRule::receipt();
    r.kindPrefix = kindPrefix;
    return r;
}

NumberSettings settings(const QString& pattern, int length = 4)
{
    NumberSettings s;
    s.pattern = pattern;
    s.length = length;
    return s;
}

QString escaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'!' || c == u'%' || c == u'_')
            out += u'!';
        out += c;
    }
    return out + u'%';
}

// The largest serial of the rule's own form read by looking at every number
// of the period, length by length: the answer the seeks must give.
qint64 referenceLargest(const NumberRule& r, const QString& head, int length, bool* ok)
{
    const int n = int(head.size());
    const QString col = r.column;
    const QString rest = QStringLiteral("trim(substr(%1, %2), '0123456789')").arg(col).arg(n + 1);
    const QString sql =
        QStringLiteral("SELECT length(%1) - %4, MAX(CAST(substr(%1, %3) AS DECIMAL(18,0))) FROM %2 WHERE %1 >= ? "
                       "AND %1 <= ? AND %1 LIKE ? ESCAPE '!' AND length(%1) > %4 AND length(%1) <= %5 AND %6 = '' "
                       "GROUP BY length(%1)")
            .arg(col, r.table)
            .arg(n + 1)
            .arg(n)
            .arg(n + 18)
            .arg(rest);
    rt::RowSet rs;
    *ok = rt::sqlca().select(sql, {head, head + QString(18, u'9'), escaped(head)}, rs) == 0;
    QHash<int, qint64> top;
    for (int row = 1; *ok && row <= rs.rowCount(); ++row)
        top.insert(int(rs.value(row, 1).toLong()), rs.value(row, 2).toLong());
    qint64 largest = 0;
    for (int width = 1; width <= length; ++width)
        largest = std::max(largest, top.value(width));
    for (int width = length + 1; width <= 18 && QString::number(largest) == QString(width - 1, u'9'); ++width)
        largest = std::max(largest, top.value(width));
    return largest;
}

} // namespace

class TestNumberServiceSerials : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static QStringList firstColumn(const QString& sql, const QList<Value>& params)
    {
        rt::RowSet rs;
        if (rt::sqlca().select(sql, params, rs) != 0)
            return {rt::sqlca().sqlErrText()};
        QStringList out;
        for (int row = 1; row <= rs.rowCount(); ++row)
            out << rs.value(row, 1).toString();
        return out;
    }

    static bool store(const QStringList& numbers)
    {
        if (rt::sqlca().execute(QStringLiteral("DELETE FROM T_BillOutPay")) < 0)
            return false;
        int iid = 1;
        for (const QString& no : numbers)
            if (rt::sqlca().execute(QStringLiteral("INSERT INTO T_BillOutPay (IID, BillNO) VALUES (?, ?)"), {iid++, no})
                != 0)
                return false;
        return rt::sqlca().commit() == 0;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(tarvo::test::freshDatabase(m_dir.filePath(QStringLiteral("serials.db")))); }
    void cleanupTestCase() { rt::sqlca().disconnect(); }

    void proposes_data()
    {
        QTest::addColumn<QString>("kindPrefix");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<int>("length");
        const QString h = QStringLiteral("SK202603");
        QTest::newRow("empty period") << "SK" << kMonth << QStringList() << "SK2026030001" << 4;
        QTest::newRow("other periods and kinds only")
            << "SK" << kMonth
            << QStringList{"SK2026040077", "SK2026029999", "FK2026030050", "2026030060", "SK202603", "SK20260"}
            << "SK2026030001" << 4;
        // Serials of another length are another form: they never feed this one.
        QTest::newRow("a longer serial is another form")
            << "SK" << kMonth << QStringList{h + "00099", h + "0042"} << "SK2026030043" << 4;
        // Numbers of an earlier, shorter setting: raising the length goes on.
        QTest::newRow("a shorter serial goes on")
            << "SK" << kMonth << QStringList{h + "999", h + "0042"} << "SK2026031000" << 4;
        QTest::newRow("length raised from 2 to 4")
            << "SK" << kMonth << QStringList{h + "07", h + "12", h + "3"} << "SK2026030013" << 4;
        QTest::newRow("raised after a widened serial")
            << "SK" << kMonth << QStringList{h + "99", h + "100", h + "0005"} << "SK2026030101" << 4;
        QTest::newRow("raised again, all three lengths")
            << "SK" << kMonth << QStringList{h + "9", h + "42", h + "0041", h + "000040"} << "SK202603000043" << 6;
        // A lowered length starts again: its numbers cannot meet the longer.
        QTest::newRow("length lowered from 4 to 2")
            << "SK" << kMonth << QStringList{h + "0042", h + "0007"} << "SK20260301" << 2;
        QTest::newRow("lowered, shorter ones of its own")
            << "SK" << kMonth << QStringList{h + "0042", h + "05", h + "6"} << "SK20260307" << 2;
        QTest::newRow("day numbers under the month's head")
            << "SK" << kMonth << QStringList{h + "051401", h + "310099", h + "0007"} << "SK2026030008" << 4;
        // A month's number whose serial begins with the day reads as that
        // day's number of a shorter serial: the text cannot tell them apart.
        QTest::newRow("month numbers under the day's head")
            << "SK" << kDay << QStringList{h + "0599", h + "0523", h + "050003"} << "SK202603050100" << 4;
        QTest::newRow("month numbers of other days under the day's head")
            << "SK" << kDay << QStringList{h + "0699", h + "0423", h + "050003"} << "SK202603050004" << 4;
        QTest::newRow("leading zeros make it no larger")
            << "SK" << kMonth << QStringList{h + "000000007", h + "0042", h + "5"} << "SK2026030043" << 4;
        QTest::newRow("overflow widens") << "SK" << kMonth << QStringList{h + "9999"} << "SK20260310000" << 4;
        QTest::newRow("after overflow") << "SK" << kMonth << QStringList{h + "9999", h + "10000", h + "0003"}
                                        << "SK20260310001" << 4;
        QTest::newRow("lowercase head counts")
            << "SK" << kMonth << QStringList{"sk2026030050", h + "0042"} << "SK2026030051" << 4;
        QTest::newRow("same number in two cases")
            << "SK" << kMonth << QStringList{"sK2026030042", h + "0042"} << "SK2026030043" << 4;
        QTest::newRow("non-digit tails are no serials")
            << "SK" << kMonth
            << QStringList{h + "0099A", h + "009A", h + "00a1", h + "1-2", h + " 77", h + "0042", h + "00９９"}
            << "SK2026030043" << 4;
        // The top number of a length is no serial: the next ones down are read.
        QTest::newRow("no serial at the top of its length")
            << "SK" << kMonth << QStringList{h + "004Z", h + "004Y", h + "004A", h + "0041", h + "0040"}
            << "SK2026030042" << 4;
        QTest::newRow("nothing but non-serials of a length")
            << "SK" << kMonth << QStringList{h + "12Z", h + "12Y", h + "0007"} << "SK2026030008" << 4;
        QTest::newRow("eighteen digits") << "SK" << kMonth << QStringList{h + "999999999999999998", h + "7"}
                                         << "SK202603999999999999999999" << 18;
        QTest::newRow("past eighteen nines")
            << "SK" << kMonth << QStringList{h + QString(18, u'9')} << "SK2026031000000000000000000" << 18;
        QTest::newRow("nineteen digits are not counted")
            << "SK" << kMonth << QStringList{h + "1000000000000000000", h + "0012"} << "SK2026030013" << 4;
        QTest::newRow("wildcards in the head are plain characters")
            << "A%_!" << kMonth
            << QStringList{"A%_!2026030007", "AXY!2026030099", "A%%!2026030098", "A%_!!2026030097", "A%_!2026030005"}
            << "A%_!2026030008" << 4;
        QTest::newRow("a day") << "" << kDay << QStringList{"202603050023", "202603060099", "20260305023"}
                               << "202603050024" << 4;
        QTest::newRow("a year") << "" << kYear << QStringList{"20260099", "2026031234", "2027"} << "20260100" << 4;
        QTest::newRow("no date part") << "" << QString() << QStringList{"0042", "ABC", "12-3", "7"} << "0043" << 4;
    }
    void proposes()
    {
        QFETCH(QString, kindPrefix);
        QFETCH(QString, pattern);
        QFETCH(QStringList, stored);
        QFETCH(int, length);
        QVERIFY(store(stored));
        const bizcore::ProposedNumber p = NumberService::propose(rule(kindPrefix), settings(pattern, length), kDate);
        QVERIFY(p.ok);
        QTEST(p.billNo, "billNo");
    }

    // Random periods: the seeks give what reading every number gives.
    void sameAsReadingThePeriod()
    {
        QRandomGenerator rng(20260305);
        const QStringList prefixes{"", "SK", "sk", "A%_!", "_", "%", "!"};
        const QStringList patterns{kDay, kMonth, kYear, QString()};
        const QStringList odd{"A", "z", "-", " ", "%", "_", "!", "９", "é", "."};
        auto pick = [&](const QStringList& from) { return from.at(int(rng.bounded(qsizetype(from.size())))); };
        auto digits = [&](int count) {
            QString s;
            for (int i = 0; i < count; ++i)
                s += QChar(u'0' + int(rng.bounded(10)));
            return s;
        };
        auto flipCase = [&](QString s) {
            for (QChar& c : s)
                if (c.isLetter() && rng.bounded(2))
                    c = c.isUpper() ? c.toLower() : c.toUpper();
            return s;
        };
        for (int round = 0; round < 60; ++round) {
            const QString prefix = pick(prefixes);
            const QString pattern = pick(patterns);
            const QString head = prefix + NumberService::datePart(pattern, kDate);
            QStringList stored;
            const int count = int(rng.bounded(80));
            for (int i = 0; i < count; ++i) {
                QString no;
                switch (rng.bounded(8)) {
                case 0: no = flipCase(head); break;
                case 1:
                    no = pick(prefixes) + NumberService::datePart(pick(patterns), kDate.addDays(rng.bounded(-40, 40)));
                    break;
                case 2: no = head.left(int(rng.bounded(qsizetype(head.size() + 1)))); break;
                default: no = head; break;
                }
                const int len = rng.bounded(5) == 0 ? int(rng.bounded(22)) : int(rng.bounded(1, 7));
                QString tail = digits(len);
                if (rng.bounded(4) == 0 && !tail.isEmpty())
                    tail[int(rng.bounded(qsizetype(tail.size())))] = pick(odd).at(0);
                if (rng.bounded(6) == 0)
                    tail = QString(int(rng.bounded(1, 12)), u'0') + tail;
                if (rng.bounded(10) == 0)
                    tail = QString(int(rng.bounded(1, 19)), u'9');
                stored << no + tail;
            }
            QVERIFY(store(stored));
            // Each stored set is asked for several heads, its own among them.
            for (int ask = 0; ask < 4; ++ask) {
                const QString askPrefix = ask == 0 ? prefix : pick(prefixes);
                const QString askPattern = ask == 0 ? pattern : pick(patterns);
                const NumberRule r = rule(askPrefix);
                const QString askHead = askPrefix + NumberService::datePart(askPattern, kDate);
                bool ok = false;
                const qint64 largest = referenceLargest(r, askHead, 3, &ok);
                QVERIFY2(ok, qPrintable(rt::sqlca().sqlErrText()));
                const bizcore::ProposedNumber p = NumberService::propose(r, settings(askPattern, 3), kDate);
                QVERIFY(p.ok);
                QVERIFY2(
                    p.billNo == askHead + NumberService::serialText(largest + 1, 3),
                    qPrintable(QStringLiteral("head %1, stored %2: %3").arg(askHead, stored.join(u' '), p.billNo)));
            }
        }
    }

    // The proposal from the reads a save sends with its others: the number,
    // and no read of its own.
    static void proposedWithTheSave(const NumberRule& r, const QString& expected)
    {
        rt::Transaction& t = rt::sqlca();
        const QList<NumberService::Read> reads = NumberService::proposalReads(r, kDate, {});
        QList<rt::Transaction::Query> queries;
        for (const NumberService::Read& read : reads)
            queries << read.query;
        QList<rt::RowSet> rows;
        QCOMPARE(t.selectMany(queries, rows), 0);
        NumberService::Answers answers;
        for (int i = 0; i < reads.size(); ++i)
            answers.insert(reads.at(i).name, rows.at(i));
        const qint64 before = t.roundTrips();
        const bizcore::ProposedNumber p = NumberService::proposeFrom(r, kDate, {}, answers);
        QVERIFY(p.ok);
        QCOMPARE(p.billNo, expected);
        QCOMPARE(t.roundTrips(), before);
    }

    // A period past its length: the proposal read with a save's other reads
    // reaches as wide as the last serial made, so that the next one needs
    // no read of its own.
    void widerPeriodReadWithTheSave()
    {
        QStringList stored{QStringLiteral("SK2026030001"), QStringLiteral("SK2026039999")};
        for (int i = 10000; i <= 10004; ++i)
            stored << QStringLiteral("SK202603%1").arg(i);
        QVERIFY(store(stored));
        const NumberRule r = rule(QStringLiteral("SK"));
        for (const QString& expected : {QStringLiteral("SK20260310005"), QStringLiteral("SK20260310005")}) {
            proposedWithTheSave(r, expected);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(rt::sqlca().rollback() == 0);
    }

    // Another client's numbers went past all nines after this one's last
    // proposal: the save's reads reach a width further, so that this one
    // too needs no read of its own inside the save's lock.
    void outgrownMeanwhileReadWithTheSave()
    {
        const NumberRule r = rule(QStringLiteral("SN"));
        QVERIFY(store({QStringLiteral("SN2026039998")}));
        proposedWithTheSave(r, QStringLiteral("SN2026039999"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(store({QStringLiteral("SN2026039998"), QStringLiteral("SN2026039999"),
                       QStringLiteral("SN20260310000")}));
        proposedWithTheSave(r, QStringLiteral("SN20260310001"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rt::sqlca().rollback() == 0);
    }

    // A rule no option shapes: a process's first proposal reads the very
    // statements (text and values) its later ones read, so that an opening
    // that learnt a later one answers the first; and a proposal not read
    // ahead reads them too, its number the same.
    void firstProposalReadsAsLater()
    {
        QVERIFY(store({QStringLiteral("SF2026030001"), QStringLiteral("SF2026030002")}));
        const NumberRule r = rule(QStringLiteral("SF"));
        auto queries = [&] {
            QList<rt::Transaction::Query> out;
            for (const NumberService::Read& read : NumberService::proposalReads(r, kDate, {}))
                out << read.query;
            return out;
        };
        NumberService::forgetProposals();
        const QList<rt::Transaction::Query> first = queries();
        QCOMPARE(NumberService::propose(r, kDate, {}).billNo, QStringLiteral("SF2026030003"));
        proposedWithTheSave(r, QStringLiteral("SF2026030003"));
        if (QTest::currentTestFailed())
            return;
        const QList<rt::Transaction::Query> later = queries();
        QCOMPARE(first.size(), later.size());
        for (qsizetype i = 0; i < first.size(); ++i) {
            QCOMPARE(first.at(i).sql, later.at(i).sql);
            QCOMPARE(first.at(i).params, later.at(i).params);
        }
        QVERIFY(rt::sqlca().rollback() == 0);
    }

    // Every length is one seek on the serial index that stops at its first
    // row: neither a scan of the period nor a sort. A server plans it so
    // with the values' statistics and without them, as a chain's server
    // keeps its shops' tables.
    void plannedAsSeeks_data()
    {
        QTest::addColumn<bool>("statistics");
        QTest::newRow("no statistics") << false;
        QTest::newRow("statistics gathered") << true;
    }

    void plannedAsSeeks()
    {
        QFETCH(bool, statistics);
        const bool server = tarvo::test::onServer();
        if (server)
            QCOMPARE(rt::sqlca().execute(QStringLiteral("ALTER TABLE T_BillOutPay SET (autovacuum_enabled = off)")), 0);
        QStringList stored;
        for (int month = 1; month <= 12; ++month)
            for (int i = 1; i <= 400; ++i)
                stored << QStringLiteral("SK2026%1%2").arg(month, 2, 10, QChar(u'0')).arg(i, 4, 10, QChar(u'0'));
        QVERIFY(store(stored));
        if (server) {
            QVERIFY(rt::sqlca().execute(QStringLiteral("DELETE FROM pg_statistic WHERE starelid IN "
                                                       "('t_billoutpay'::regclass, 'ix_billoutpay_serial'::regclass)"))
                    >= 0);
            if (statistics)
                QCOMPARE(rt::sqlca().execute(QStringLiteral("ANALYZE T_BillOutPay")), 0);
        }
        const NumberRule r = rule(QStringLiteral("SK"));
        const QString head = QStringLiteral("SK202603");
        QList<Value> params;
        for (int i = 0; i < 18; ++i)
            params << head << head + QString(18, u'9');
        const QString sql = NumberService::topSerialsSql(r, int(head.size()));
        const QString index = QStringLiteral("ix_billoutpay_serial");
        if (!server) {
            rt::RowSet rs;
            QCOMPARE(rt::sqlca().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params, rs), 0);
            QStringList plan;
            for (int row = 1; row <= rs.rowCount(); ++row)
                plan << rs.value(row, rs.columnCount()).toString();
            const QString text = plan.join(u'\n');
            QVERIFY2(text.count(QStringLiteral("USING COVERING INDEX ") + index) == 18, qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")) && !text.contains(QLatin1String("SCAN T_")),
                     qPrintable(text));
            return;
        }
        // The server explains a statement prepared on it, with the values
        // the connection binds: planned for them and planned for any.
        QString numbered = sql;
        QStringList args;
        for (int i = 0; i < params.size(); ++i) {
            numbered.replace(numbered.indexOf(u'?'), 1, QStringLiteral("$%1").arg(i + 1));
            args << u'\'' + params.at(i).toString() + u'\'';
        }
        QCOMPARE(rt::sqlca().execute(QStringLiteral(
                     "CREATE OR REPLACE FUNCTION pg_temp.serial_plan(q text, args text, mode text) RETURNS SETOF text "
                     "LANGUAGE plpgsql AS $$ DECLARE r text; BEGIN "
                     "EXECUTE 'PREPARE serial_plan_q AS ' || q; "
                     "PERFORM set_config('plan_cache_mode', mode, true); "
                     "FOR r IN EXECUTE 'EXPLAIN EXECUTE serial_plan_q(' || args || ')' LOOP RETURN NEXT r; END LOOP; "
                     "DEALLOCATE serial_plan_q; END $$")),
                 0);
        for (const QString& mode : {QStringLiteral("force_custom_plan"), QStringLiteral("force_generic_plan")}) {
            const QStringList plan = firstColumn(QStringLiteral("SELECT * FROM pg_temp.serial_plan(?, ?, ?)"),
                                                 {numbered, args.join(u','), mode});
            const QString text = plan.join(u'\n');
            QVERIFY2(text.count(QStringLiteral("Scan Backward using ") + index) == 18, qPrintable(mode + u'\n' + text));
            QCOMPARE(text.count(QLatin1String("Limit")), 18);
            QVERIFY2(!text.contains(QLatin1String("Sort")) && !text.contains(QLatin1String("Seq Scan"))
                         && !text.contains(QLatin1String("Bitmap")),
                     qPrintable(mode));
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberServiceSerials)
#include "test_number_service_serials.moc"
