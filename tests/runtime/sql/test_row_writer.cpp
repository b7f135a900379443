// Rows written from column/value pairs read back alike on the file database
// and, in the second test pass, on the database server.

#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QtTest>

using rt::Decimal;
using rt::RowWriter;
using rt::Transaction;
using rt::Value;

namespace {

// T_Thing has a column for each conversion the tests check: Amount rounds at two places, Qty at
// six, and Flag is the one column with a default. tableColumns() counts nine columns, so adding
// one here changes that test as well.
const char* kFixture = R"sql(
CREATE TABLE T_Thing (
  IID    INTEGER NOT NULL PRIMARY KEY,
  Code   VARCHAR(20) COLLATE NOCASE,
  Name   VARCHAR(50),
  Amount DECIMAL(18,2),
  Qty    DECIMAL(18,6),
  Num    INTEGER,
  NDate  DATETIME,
  Data   BLOB,
  Flag   INTEGER DEFAULT 7
);
)sql";

// Null gets a mark of its own, so a stored empty text, shown as "", can't pass for a column
// without a value.
QString shown(const Value& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }

} // namespace

// Runs RowWriter against a small table and reads the rows back through the same Transaction.
// init() makes the database afresh before each test function and each of its data rows, so keys
// such as 1 or 7 can be used again in each. The tests share the one connection m_t, and most read
// their own rows back before any commit. Expected values that differ between the file and the
// server ask onServer().
class TestRowWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, as m_t is, so both are destroyed before the directory and its files
    // go.
    QString m_db;
    Transaction m_t;

    // Reads one row by its key. The list counts from 0 in the order of the SELECT: Code 0, Name 1,
    // Amount 2, Qty 3, Num 4, NDate 5. Callers use these places, so a column added here belongs at
    // the end.
    QList<Value> row(qint64 iid)
    {
        QList<Value> r;
        m_t.selectInto(QStringLiteral("SELECT Code, Name, Amount, Qty, Num, NDate FROM T_Thing WHERE IID = ?"), {iid},
                       r);
        return r;
    }

private Q_SLOTS:
    void init()
    {
        m_db = m_dir.filePath(QStringLiteral("writer.db"));
        // m_dir lives as long as the test object, so the path is the same for each test and the
        // file of the one before has to go. On the first run there is nothing to remove, and the
        // result is ignored.
        QFile::remove(m_db);
        QString error;
        // A failed check in init() makes QtTest skip the test function, so no test runs against a
        // half-made database.
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
    }

    // QtTest calls this after a failed test too, so the connection is closed before the next
    // init() removes the file.
    void cleanup() { m_t.disconnect(); }

    // One column written with a value; what reads back, or the refusal's words.
    void values_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("expected"); // "!words" for a refusal naming them

        QTest::newRow("null decimal") << "Amount" << Value() << "<null>";
        QTest::newRow("null text") << "Name" << Value() << "<null>";
        // 2675 with three places is 2.675, a tie at two places. It goes away from zero to 2.68,
        // and the negative one below to -2.68 rather than up to -2.67.
        QTest::newRow("half away up") << "Amount" << Value(Decimal::fromParts(2675, 3)) << "2.68";
        QTest::newRow("half away down") << "Amount" << Value(Decimal::fromParts(-2675, 3)) << "-2.68";
        // The text has to be read as a decimal: the double nearest to 1.005 lies just below it and
        // would round to 1.00.
        QTest::newRow("text decimal rounded") << "Amount" << Value("1.005") << "1.01";
        // 3.0000005 is a tie at the seventh place, which Qty's scale of six rounds to 3.000001.
        QTest::newRow("six places") << "Qty" << Value(Decimal::fromParts(30000005, 7)) << "3.000001";
        // 0.125 is exact in binary, so this is a true tie as well; rounding half to even would
        // give 0.12.
        QTest::newRow("double into decimal") << "Amount" << Value(0.125) << "0.13";
        // 2.5 into an integer column rounds to 3, where cutting off or rounding half to even would
        // give 2.
        QTest::newRow("decimal into integer") << "Num" << Value(Decimal::fromParts(25, 1)) << "3";
        // An empty or blank text means no value for number and date columns, while a text column
        // keeps it as an empty text. The four rows from here hold both sides of that rule.
        QTest::newRow("empty into decimal") << "Amount" << Value("") << "<null>";
        QTest::newRow("blank into integer") << "Num" << Value("  ") << "<null>";
        QTest::newRow("empty into date") << "NDate" << Value("") << "<null>";
        QTest::newRow("empty text stays") << "Name" << Value("") << "";
        // In the raw literal the backslash and the n are two characters, so neither they nor the
        // quotes may be changed on the way in or out.
        QTest::newRow("quote and backslash") << "Name" << Value(R"(O'Hara \n "x")") << R"(O'Hara \n "x")";
        QTest::newRow("number into text") << "Code" << Value(qint64(1001)) << "1001";
        QTest::newRow("date text") << "NDate" << Value("2026-03-05 10:20:30") << "2026-03-05 10:20:30";
        // 2028 is a leap year, so the 29th of February is taken and gets midnight as its time; the
        // same day in 2026, below, is refused.
        QTest::newRow("day only") << "NDate" << Value("2028-02-29") << "2028-02-29 00:00:00";
        QTest::newRow("no such day") << "NDate" << Value("2026-02-29") << "!T_Thing.NDate";
        QTest::newRow("no such hour") << "NDate" << Value("2026-03-05 25:00:00") << "!T_Thing.NDate";
        QTest::newRow("no date at all") << "NDate" << Value("soon") << "!T_Thing.NDate";
        QTest::newRow("letters into decimal") << "Amount" << Value("12a") << "!T_Thing.Amount";
        QTest::newRow("misspelt column") << "Amuont" << Value(1) << "!T_Thing has no column Amuont";
    }

    // Inserts the value under key 7 and then goes one of two ways: a refusal must leave the table
    // empty, while a stored value is read back, written again by an update and read back once
    // more.
    void values()
    {
        QFETCH(QString, column);
        QFETCH(Value, value);
        QFETCH(QString, expected);
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        w.set(QStringLiteral("IID"), 7).set(column, value);
        const int rc = w.insert();
        // The mark is cut off by mid(1), so "!T_Thing.NDate" looks for "T_Thing.NDate" anywhere in
        // the message.
        if (expected.startsWith(u'!')) {
            QCOMPARE(rc, -1);
            QCOMPARE(m_t.sqlCode(), -1);
            QVERIFY2(m_t.sqlErrText().contains(expected.mid(1)), qPrintable(m_t.sqlErrText()));
            QList<Value> n;
            // The count shows that the refusal left no row behind, not even one holding the key
            // alone.
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Thing"), {}, n), 0);
            QCOMPARE(n.value(0).toLong(), 0);
            return;
        }
        QVERIFY2(rc == 0, qPrintable(m_t.sqlErrText()));
        QList<Value> r;
        // A column name can't be bound as a parameter, so it is put into the SQL text. The
        // misspelt one never gets here, as its row returns above.
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT %1 FROM T_Thing WHERE IID = 7").arg(column), {}, r), 0);
        QCOMPARE(shown(r.value(0)), expected);
        // count() of an emptied number column counts nothing.
        if (expected == QLatin1String("<null>")) {
            // COUNT of a column skips NULLs but would count a stored empty text, so 0 proves a
            // real NULL.
            QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(%1) FROM T_Thing").arg(column), {}, r), 0);
            QCOMPARE(r.value(0).toLong(), 0);
        }
        // An update writes the same.
        RowWriter u(m_t, QStringLiteral("T_Thing"));
        // A second writer, so the update can't lean on what the insert left in w.
        u.set(column, value).where(QStringLiteral("IID"), 7);
        QCOMPARE(u.update(), 0);
        // The update sets the value the row already holds, and the row must still be counted.
        QCOMPARE(m_t.sqlNRows(), 1);
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT %1 FROM T_Thing WHERE IID = 7").arg(column), {}, r), 0);
        QCOMPARE(shown(r.value(0)), expected);
    }

    void blobReadsBackByteForByte()
    {
        // The length has to be given: the first byte is zero, and without it the array would end
        // there and be empty. The quote and the backslash would show any escaping left in the
        // data.
        QByteArray bytes("\x00\x01\xff'\\", 5);
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        QCOMPARE(w.set(QStringLiteral("IID"), 1).set(QStringLiteral("Data"), Value::blob(bytes)).insert(), 0);
        QByteArray back;
        QCOMPARE(m_t.selectBlob(QStringLiteral("SELECT Data FROM T_Thing WHERE IID = 1"), {}, back), 0);
        QCOMPARE(back, bytes);
    }

    void updates()
    {
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        QCOMPARE(w.set(QStringLiteral("IID"), 1).set(QStringLiteral("Code"), QStringLiteral("A")).insert(), 0);
        // Columns are matched without regard to case; a pair given again replaces its value.
        RowWriter u(m_t, QStringLiteral("t_thing"));
        // Both names mean one column, so the update sets Name once, to "y". The table's own name
        // is given in small letters too.
        u.set(QStringLiteral("name"), QStringLiteral("x")).set(QStringLiteral("NAME"), QStringLiteral("y"));
        // Two conditions, one of them in another case; the row with IID 1 and Code "A" meets both.
        u.where(QStringLiteral("code"), QStringLiteral("A")).where(QStringLiteral("IID"), 1);
        QCOMPARE(u.update(), 0);
        QCOMPARE(shown(row(1).value(1)), QStringLiteral("y"));
        // An update that hits no row says so.
        RowWriter none(m_t, QStringLiteral("T_Thing"));
        none.set(QStringLiteral("Name"), QStringLiteral("z")).where(QStringLiteral("IID"), 99);
        // 100 is a result of its own, apart from 0 for a row written and -1 for a refusal, so
        // callers can tell a missing row from an error.
        QCOMPARE(none.update(), 100);
        QCOMPARE(m_t.sqlNRows(), 0);
        // Without a condition nothing is written.
        RowWriter all(m_t, QStringLiteral("T_Thing"));
        all.set(QStringLiteral("Name"), QStringLiteral("z"));
        // Reading "y" back afterwards shows that the update was refused and did not reach the row.
        QCOMPARE(all.update(), -1);
        QCOMPARE(shown(row(1).value(1)), QStringLiteral("y"));
        // A misspelt condition column is named too.
        RowWriter bad(m_t, QStringLiteral("T_Thing"));
        bad.set(QStringLiteral("Name"), QStringLiteral("z")).where(QStringLiteral("IDD"), 1);
        QCOMPARE(bad.update(), -1);
        QVERIFY(m_t.sqlErrText().contains(QLatin1String("IDD")));
    }

    // One writer for row after row, as a document's lines: a row that sets
    // the same columns again, fewer, more, in another order or one twice,
    // and a table read again between rows, each stores what it was given.
    void rowAfterRow()
    {
        // The same writer serves the whole test, also after the table is made again, so anything
        // it keeps from one row has a chance to go wrong in the next.
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        auto put = [&](qint64 iid, const QStringList& cols, const QList<Value>& vals) {
            // clear() begins a new row; without it the columns of the row before would be written
            // again.
            w.clear();
            w.set(QStringLiteral("IID"), iid);
            for (int i = 0; i < cols.size(); ++i)
                w.set(cols[i], vals[i]);
            return w.insert();
        };
        const QStringList same{"Code", "Name", "Amount"};
        QCOMPARE(put(1, same, {"a", "one", "1.005"}), 0);
        // insert() leaves the row in the writer: until the next clear(), has() and value() still
        // answer for it, whatever the case of the name.
        QVERIFY(w.has(QStringLiteral("name")));
        QCOMPARE(w.value(QStringLiteral("NAME")).toString(), QStringLiteral("one"));
        QCOMPARE(put(2, same, {"b", "two", "2.5"}), 0);
        // Part of the row: a column of the last row not set is not there.
        w.clear();
        w.set(QStringLiteral("IID"), 3).set(QStringLiteral("Code"), QStringLiteral("c"));
        QVERIFY(!w.has(QStringLiteral("Name")));
        QVERIFY(w.value(QStringLiteral("Name")).isNull());
        QCOMPARE(w.insert(), 0);
        QCOMPARE(put(4, {"Code", "Name", "Amount", "Num"}, {"d", "four", "4", "7"}), 0);
        QCOMPARE(put(5, {"Name", "Code"}, {"five", "e"}), 0);
        // "Name" and "name" are one column given twice and the later value wins, so row 6 stores
        // "six" and not "x". Row 7 does the same with equal spelling.
        QCOMPARE(put(6, {"Name", "Code", "name"}, {"x", "f", "six"}), 0);
        QCOMPARE(w.value(QStringLiteral("Name")).toString(), QStringLiteral("six"));
        QCOMPARE(put(7, {"Name", "Code", "Name"}, {"y", "g", "seven"}), 0);
        QStringList stored;
        for (qint64 iid = 1; iid <= 7; ++iid) {
            QStringList r;
            for (const Value& v : row(iid))
                r << shown(v);
            // The first five values leave out NDate, so a line reads Code, Name, Amount, Qty, Num;
            // that puts row 4's Num of 7 at the end.
            stored << r.mid(0, 5).join(u'|');
        }
        // 1.005 has become 1.01 at Amount's two places, while 2.5 and 4 read back without added
        // zeros.
        QCOMPARE(stored,
                 QStringList({"a|one|1.01|<null>|<null>", "b|two|2.5|<null>|<null>", "c|<null>|<null>|<null>|<null>",
                              "d|four|4|<null>|7", "e|five|<null>|<null>|<null>", "f|six|<null>|<null>|<null>",
                              "g|seven|<null>|<null>|<null>"}));
        // The table made again with its columns in another place and type.
        QCOMPARE(m_t.commit(), 0);
        // Amount moves to the front and keeps one place instead of two. A writer still using the
        // columns it read before would put values in the wrong places or round them wrongly.
        QCOMPARE(m_t.executeScript(QStringLiteral(
                     "DROP TABLE T_Thing; CREATE TABLE T_Thing (Amount DECIMAL(18,1), Name VARCHAR(50), "
                     "IID INTEGER NOT NULL PRIMARY KEY, Code VARCHAR(20), Qty DECIMAL(18,6), Num INTEGER, "
                     "NDate DATETIME, Data BLOB);")),
                 0);
        QCOMPARE(put(8, {"Name", "Code"}, {"eight", "h"}), 0);
        QCOMPARE(put(9, same, {"i", "nine", "9.25"}), 0);
        // "x" is no number, so the row is refused with its column named; the rollback then takes
        // rows 8 and 9 away with it.
        QCOMPARE(put(10, same, {"j", "ten", "x"}), -1);
        QVERIFY(m_t.sqlErrText().contains(QLatin1String("Amount")));
        QCOMPARE(m_t.rollback(), 0);
        // Keys 8 and 9 can be inserted again only because the rollback removed them.
        QCOMPARE(put(8, {"Name", "Code"}, {"eight", "h"}), 0);
        QCOMPARE(put(9, same, {"i", "nine", "9.25"}), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(shown(row(8).value(1)), QStringLiteral("eight"));
        // 9.25 is a tie at the new single place and gives 9.3; the old scale of two would have
        // kept 9.25.
        QCOMPARE(shown(row(9).value(2)), QStringLiteral("9.3"));
    }

    // Rows added go in by runs, as many as a statement takes: every row
    // written, in order, with its values converted as insert() would.
    void addedRows_data()
    {
        QTest::addColumn<int>("rows");
        const int most = RowWriter::kMostRowsPerStatement;
        // The sizes lie on both sides of a full statement and go beyond several, so full runs and
        // short remainders are both written.
        for (int n : {1, 2, 3, most - 1, most, most + 1, 2 * most + 3, 200})
            QTest::addRow("%d", n) << n;
    }
    void addedRows()
    {
        QFETCH(int, rows);
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        for (int i = 1; i <= rows; ++i) {
            w.clear();
            w.set(QStringLiteral("IID"), i).set(QStringLiteral("Code"), QStringLiteral("c%1").arg(i));
            // Each amount is a tie, so row 3 gives 3.005 and must read back as 3.01. The null
            // QString stands for no date.
            w.set(QStringLiteral("Amount"), QStringLiteral("%1.005").arg(i)).set(QStringLiteral("NDate"), QString());
            QCOMPARE(w.add(), 0);
        }
        // Rows of one shape stay with the writer until flush(), even when there are more of them
        // than one statement takes.
        QCOMPARE(w.pendingRows(), rows);
        QCOMPARE(w.flush(), 0);
        QCOMPARE(w.pendingRows(), 0);
        QCOMPARE(m_t.commit(), 0);
        rt::RowSet got;
        QCOMPARE(m_t.select(QStringLiteral("SELECT IID, Code, Amount, NDate FROM T_Thing ORDER BY IID"), {}, got), 0);
        QCOMPARE(got.rowCount(), rows);
        for (int r = 1; r <= rows; ++r) {
            // RowSet counts rows and columns from 1, unlike the lists filled by selectInto(),
            // which count from 0.
            QCOMPARE(got.value(r, 1).toLong(), qint64(r));
            QCOMPARE(got.value(r, 2).toString(), QStringLiteral("c%1").arg(r));
            QCOMPARE(got.value(r, 3).toDecimal(), Decimal::parse(QStringLiteral("%1.01").arg(r)).value());
            QVERIFY(got.value(r, 4).isNull());
        }
    }

    // A table's columns as the writer reads them: their kinds, scales and
    // lengths, and which fill themselves when left out.
    void tableColumns()
    {
        const rt::TableColumns* c = m_t.tableColumns(QStringLiteral("T_Thing"));
        QVERIFY2(c, qPrintable(m_t.sqlErrText()));
        QCOMPARE(c->columns.size(), 9);
        using Kind = rt::TableColumn::Kind;
        QCOMPARE(c->find(QStringLiteral("IID"))->kind, Kind::Integer);
        QCOMPARE(c->find(QStringLiteral("Name"))->kind, Kind::Text);
        QCOMPARE(c->find(QStringLiteral("Amount"))->kind, Kind::Decimal);
        QCOMPARE(c->find(QStringLiteral("Amount"))->scale, 2);
        QCOMPARE(c->find(QStringLiteral("NDate"))->kind, Kind::DateTime);
        QCOMPARE(c->find(QStringLiteral("Data"))->kind, Kind::Blob);
        const bool server = tarvo::test::onServer();
        // Only the server gives a text length; the file reports -1, which goes with
        // textLongerThanItsColumn(), where a file takes any text.
        QCOMPARE(c->find(QStringLiteral("Name"))->length, server ? 50 : -1);
        QVERIFY(c->find(QStringLiteral("Flag"))->defaulted);
        QVERIFY(!c->find(QStringLiteral("Name"))->defaulted);
    }

    // A table's columns read with other reads, as a save reads them in its
    // first trip, know as well as a read of their own which fill themselves:
    // else a writer sends every column its rows have no value for.
    void tableColumnsReadWithOthers()
    {
        // The count goes first, so the answers to the column reads begin at place 1; the i + 1
        // below depends on that order.
        QList<Transaction::Query> reads{{QStringLiteral("SELECT COUNT(*) FROM T_Thing"), {}}};
        const QList<std::pair<QString, Transaction::Query>> columns = m_t.columnReads({QStringLiteral("T_Thing")});
        for (const auto& [table, q] : columns)
            reads << q;
        QList<rt::RowSet> answers;
        QVERIFY2(m_t.selectMany(reads, answers) != -1, qPrintable(m_t.sqlErrText()));
        QCOMPARE(answers.size(), reads.size());
        // Each answer is handed over under the name columnReads() gave with its query, so the two
        // lists must be walked in step.
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_t.keepColumns(columns.at(i).first, answers.at(i + 1));
        const rt::TableColumns* c = m_t.tableColumns(QStringLiteral("T_Thing"));
        QVERIFY2(c, qPrintable(m_t.sqlErrText()));
        QVERIFY(c->find(QStringLiteral("Flag"))->defaulted);
        QVERIFY(!c->find(QStringLiteral("Name"))->defaulted);
        QVERIFY(!c->find(QStringLiteral("Amount"))->defaulted);
    }

    // Columns no row of a statement has a value for: what reads back is what
    // was set, a column with a default holding no value as well, whatever
    // the statement sends.
    void addedRowsWithoutValues_data()
    {
        QTest::addColumn<int>("rows");
        // The sizes begin at 2 because row 2 is the one that has a value for Num.
        for (int n : {2, 3, RowWriter::kMostRowsPerStatement + 5})
            QTest::addRow("%d", n) << n;
    }
    void addedRowsWithoutValues()
    {
        QFETCH(int, rows);
        for (int pass = 0; pass < 2; ++pass) { // the second on the kept statements
            // The first pass finds the table empty, so the check takes any result that isn't
            // negative.
            QVERIFY(m_t.execute(QStringLiteral("DELETE FROM T_Thing")) >= 0);
            RowWriter w(m_t, QStringLiteral("T_Thing"));
            for (int i = 1; i <= rows; ++i) {
                w.clear();
                w.set(QStringLiteral("IID"), i).set(QStringLiteral("Code"), QStringLiteral("c%1").arg(i));
                w.set(QStringLiteral("Name"), Value()).set(QStringLiteral("Amount"), i);
                // Num has a value in row 2 alone, so the statement holding that row has to send
                // the column although its other rows have none. Name, Qty and Flag have no value
                // in any row.
                w.set(QStringLiteral("Num"), i == 2 ? Value(5) : Value()).set(QStringLiteral("Qty"), QString());
                w.set(QStringLiteral("Flag"), Value());
                QCOMPARE(w.add(), 0);
            }
            QVERIFY2(w.flush() == 0, qPrintable(m_t.sqlErrText()));
            rt::RowSet got;
            QCOMPARE(m_t.select(QStringLiteral("SELECT IID, Code, Name, Amount, Num, Qty, Flag FROM T_Thing "
                                               "ORDER BY IID"),
                                {}, got),
                     0);
            QCOMPARE(got.rowCount(), rows);
            for (int r = 1; r <= rows; ++r) {
                QCOMPARE(got.value(r, 2).toString(), QStringLiteral("c%1").arg(r));
                QVERIFY(got.value(r, 3).isNull());
                QCOMPARE(got.value(r, 4).toLong(), qint64(r));
                QCOMPARE(shown(got.value(r, 5)), r == 2 ? QStringLiteral("5") : QStringLiteral("<null>"));
                QVERIFY(got.value(r, 6).isNull());
                // A column left out of an INSERT takes its default, so a 7 here would mean that
                // Flag was dropped from the statement without regard to its default.
                QVERIFY2(got.value(r, 7).isNull(), "the default taken for no value");
            }
        }
        QCOMPARE(m_t.rollback(), 0);
    }

    // A row of many columns: a statement binds no more values than the
    // engines take, whatever the rows per statement.
    void addedWideRows()
    {
        constexpr int columns = 700, rows = 60; // 42,000 values, 10 rows a statement
        QStringList defs{QStringLiteral("IID INTEGER NOT NULL PRIMARY KEY")};
        // With IID the table has 700 columns, so the others run from C1 to C699.
        for (int c = 1; c < columns; ++c)
            defs << QStringLiteral("C%1 INTEGER").arg(c);
        QCOMPARE(m_t.executeScript(QStringLiteral("CREATE TABLE T_Wide (%1);").arg(defs.join(QStringLiteral(", ")))),
                 0);
        RowWriter w(m_t, QStringLiteral("T_Wide"));
        for (int r = 1; r <= rows; ++r) {
            w.clear();
            w.set(QStringLiteral("IID"), r);
            for (int c = 1; c < columns; ++c)
                w.set(QStringLiteral("C%1").arg(c), r * 1000 + c);
            QCOMPARE(w.add(), 0);
        }
        QVERIFY2(w.flush() == 0, qPrintable(m_t.sqlErrText()));
        QList<Value> n;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*), SUM(C699) FROM T_Wide"), {}, n), 0);
        QCOMPARE(n.value(0).toLong(), qint64(rows));
        // Each of the 60 rows adds its number times 1000 plus 699: 60 * 61 / 2 * 1000 + 60 * 699 =
        // 1,871,940.
        QCOMPARE(n.value(1).toLong(), qint64(rows * (rows + 1) / 2 * 1000 + rows * 699));
    }

    // A row refused as it is added names itself; one the database refuses
    // names the first row of its statement; either fails the unit.
    void failedRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bad");
        QTest::addColumn<bool>("refused"); // by the writer, not the database
        QTest::addColumn<int>("named");
        // Refusals come from add() itself and name the very row, whether it is the first or comes
        // after 65 rows that are already kept.
        QTest::addRow("refused first") << 10 << 1 << true << 1;
        QTest::addRow("refused in a run") << 70 << 66 << true << 66;
        // The database reports only that a statement failed, so the first row of that statement is
        // named. Ten rows go in as more than one statement: a taken key at row 7 names row 1, one
        // at row 9 names row 9.
        QTest::addRow("key taken, first run") << 10 << 7 << false << 1;
        QTest::addRow("key taken, last run") << 10 << 9 << false << 9;
        // Of 70 rows the second statement starts at row 65, which is named although row 66 is at
        // fault. This figure depends on how many rows a statement takes.
        QTest::addRow("key taken, second statement") << 70 << 66 << false << 65;
    }
    void failedRow()
    {
        QFETCH(int, rows);
        QFETCH(int, bad);
        QFETCH(bool, refused);
        QFETCH(int, named);
        // Committed before the unit begins, so the unit's rollback keeps this row and the count at
        // the end is 1, not 0.
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Thing (IID, Code) VALUES (1000, 'old')")), 0);
        QCOMPARE(m_t.commit(), 0);
        int failed = 0;
        QVERIFY(!rt::UnitOfWork::run(
            m_t,
            [&] {
                RowWriter w(m_t, QStringLiteral("T_Thing"));
                for (int i = 1; i <= rows; ++i) {
                    w.clear();
                    // Key 1000 is taken by the row above, so the writer has nothing to object to
                    // and only the database can refuse it. In the refused cases the key is good
                    // and the date below doesn't exist.
                    w.set(QStringLiteral("IID"), i == bad && !refused ? 1000 : i);
                    w.set(QStringLiteral("NDate"),
                          i == bad && refused ? QStringLiteral("2026-02-29") : QStringLiteral("2026-02-28"));
                    if (w.add() != 0) {
                        // Copied out here because the writer ends with the lambda.
                        failed = w.failedRow();
                        return false;
                    }
                }
                if (w.flush() != 0) {
                    failed = w.failedRow();
                    return false;
                }
                return true;
            },
            1));
        QCOMPARE(failed, named);
        if (refused)
            QVERIFY(m_t.sqlErrText().contains(QLatin1String("NDate")));
        QList<Value> n;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Thing"), {}, n), 0);
        QCOMPARE(n.value(0).toLong(), 1);
    }

    // Rows of other columns between them, a column given twice, an insert
    // and an update: each row as set, in the order given.
    void addedMixedShapes()
    {
        RowWriter w(m_t, QStringLiteral("T_Thing"));
        // clear() empties only the row being set; rows already added stay kept, so add() can be
        // called again and again without a flush() between.
        auto add = [&](qint64 iid, const QStringList& cols, const QStringList& vals) {
            w.clear();
            w.set(QStringLiteral("IID"), iid);
            for (int i = 0; i < cols.size(); ++i)
                w.set(cols[i], vals[i]);
            return w.add();
        };
        QCOMPARE(add(1, {"Code"}, {"a"}), 0);
        QCOMPARE(add(2, {"Code"}, {"b"}), 0);
        QCOMPARE(add(3, {"Code", "Name"}, {"c", "three"}), 0);
        QCOMPARE(add(4, {"Code", "Code"}, {"x", "d"}), 0);
        QCOMPARE(add(5, {"Code", "Name", "Name"}, {"e", "x", "five"}), 0);
        QCOMPARE(add(6, {"Name", "Code"}, {"six", "f"}), 0);
        // Rows 5 and 6 have the same columns in another order, and that alone starts a new run:
        // rows 1 to 5 have been sent and only row 6 waits.
        QCOMPARE(w.pendingRows(), 1);
        // What is kept goes in before the row inserted or updated.
        w.clear();
        w.set(QStringLiteral("Name"), QStringLiteral("six!")).where(QStringLiteral("IID"), 6);
        // Row 6 was still waiting, so the update can count one row only if the writer sent it
        // first.
        QCOMPARE(w.update(), 0);
        QCOMPARE(m_t.sqlNRows(), 1);
        QCOMPARE(add(7, {"Code"}, {"g"}), 0);
        w.clear();
        w.set(QStringLiteral("IID"), 7).set(QStringLiteral("Code"), QStringLiteral("again"));
        QCOMPARE(w.insert(), -1); // row 7 was written first: its key is taken
        // Takes back all seven rows, so the keys can start from 1 again.
        QCOMPARE(m_t.rollback(), 0);

        QCOMPARE(add(1, {"Code"}, {"a"}), 0);
        QCOMPARE(add(2, {"Code", "Name"}, {"b", "two"}), 0);
        QCOMPARE(add(3, {"Code"}, {"c"}), 0);
        {
            // A second writer on the same table while w still has rows of its own to flush. No
            // flush() is called on it, so row 4 gets in only through its end of scope.
            RowWriter last(m_t, QStringLiteral("T_Thing"));
            last.set(QStringLiteral("IID"), 4).set(QStringLiteral("Code"), QStringLiteral("d"));
            QCOMPARE(last.add(), 0);
        } // a writer let go of writes what it kept
        QCOMPARE(w.flush(), 0);
        QCOMPARE(m_t.commit(), 0);
        rt::RowSet got;
        QCOMPARE(m_t.select(QStringLiteral("SELECT IID, Code, Name FROM T_Thing ORDER BY IID"), {}, got), 0);
        QStringList stored;
        for (int r = 1; r <= got.rowCount(); ++r)
            stored << QStringLiteral("%1|%2|%3")
                          .arg(got.value(r, 1).toLong())
                          .arg(shown(got.value(r, 2)), shown(got.value(r, 3)));
        QCOMPARE(stored, QStringList({"1|a|<null>", "2|b|two", "3|c|<null>", "4|d|<null>"}));
    }

    // Every save makes its writers afresh and the next writer of a table
    // starts from what the last one wrote: no column, value or place of it
    // may carry over, also onto another database whose table orders its
    // columns otherwise.
    void freshWritersOfOneTable()
    {
        const QString otherDb = m_dir.filePath(QStringLiteral("other.db"));
        const QString script = m_dir.filePath(QStringLiteral("other.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Amount keeps one place here instead of two, Code comes near the end and Flag is missing,
        // so column places or scales taken over from the first database would show.
        f.write("CREATE TABLE T_Thing (Amount DECIMAL(18,1), Name VARCHAR(50), NDate DATETIME, "
                "IID INTEGER NOT NULL PRIMARY KEY, Num INTEGER, Qty DECIMAL(18,6), Code VARCHAR(20), Data BLOB);");
        // Closing writes out what is still buffered, so createDatabase() finds the whole script.
        f.close();
        QFile::remove(otherDb);
        QString error;
        QVERIFY2(tarvo::test::createDatabase(otherDb, {script}, &error), qPrintable(error));
        Transaction other;
        QCOMPARE(other.connect(tarvo::test::databaseParm(otherDb)), 0);

        struct Row {
            Transaction* t;
            qint64 iid;
            QStringList cols, vals;
            bool added; // add() and flush(), else insert()
        };
        const QStringList all{"Code", "Name", "Amount"};
        // The order matters: it switches between the databases, between insert() and add(), and
        // between all three columns and fewer, so each writer starts after one that differs from
        // it in some way.
        const QList<Row> rows{
            {&m_t, 1, all, {"a", "one", "1.25"}, false},
            {&m_t, 2, {"Code", "Name"}, {"b", "two"}, false},
            {&m_t, 3, {"Name", "Code", "Amount"}, {"three", "c", "3"}, true},
            {&m_t, 4, all, {"d", "four", "4"}, true},
            {&other, 1, all, {"x", "ex", "7.25"}, true},
            {&other, 2, {"Code"}, {"y"}, false},
            {&m_t, 5, all, {"e", "five", "5.5"}, false},
            {&other, 3, all, {"z", "zed", "8.25"}, false},
        };
        for (const Row& r : rows) {
            // Made anew for each row. Before anything is set it must know no column and no value,
            // whatever the writer before it held.
            RowWriter w(*r.t, QStringLiteral("T_Thing"));
            QVERIFY(!w.has(QStringLiteral("IID")));
            QVERIFY(w.value(QStringLiteral("Code")).isNull());
            w.set(QStringLiteral("IID"), r.iid);
            for (int i = 0; i < r.cols.size(); ++i)
                w.set(r.cols[i], r.vals[i]);
            QVERIFY(w.has(QStringLiteral("code")));
            QCOMPARE(w.has(QStringLiteral("Amount")), r.cols.contains(QStringLiteral("Amount")));
            // The value is looked up where Code stands in this row's own list, since the rows name
            // their columns in different orders.
            QCOMPARE(w.value(QStringLiteral("CODE")).toString(), r.vals.at(r.cols.indexOf(QStringLiteral("Code"))));
            if (r.added) {
                QCOMPARE(w.add(), 0);
                QCOMPARE(w.flush(), 0);
            } else {
                QCOMPARE(w.insert(), 0);
            }
        }
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(other.commit(), 0);
        auto stored = [](Transaction& t) {
            rt::RowSet got;
            t.select(QStringLiteral("SELECT IID, Code, Name, Amount FROM T_Thing ORDER BY IID"), {}, got);
            QStringList out;
            for (int r = 1; r <= got.rowCount(); ++r)
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(got.value(r, 1).toLong())
                           .arg(shown(got.value(r, 2)), shown(got.value(r, 3)), shown(got.value(r, 4)));
            return out;
        };
        QCOMPARE(stored(m_t),
                 QStringList({"1|a|one|1.25", "2|b|two|<null>", "3|c|three|3", "4|d|four|4", "5|e|five|5.5"}));
        // One place in this database turns 7.25 into 7.3 and 8.25 into 8.3, while 1.25 above stays
        // whole at two places.
        QCOMPARE(stored(other), QStringList({"1|x|ex|7.3", "2|y|<null>|<null>", "3|z|zed|8.3"}));
        other.disconnect();
    }

    void refusalFailsTheUnit()
    {
        QVERIFY(!rt::UnitOfWork::run(m_t, [&] {
            RowWriter w(m_t, QStringLiteral("T_Thing"));
            if (w.set(QStringLiteral("IID"), 1).insert() != 0)
                return false;
            RowWriter bad(m_t, QStringLiteral("T_Thing"));
            bad.set(QStringLiteral("IID"), 2).set(QStringLiteral("NDate"), QStringLiteral("2026-02-29"));
            bad.insert();
            return true; // the refused statement fails the unit all the same
        }));
        QList<Value> n;
        // Row 1 was written without error, yet it is gone as well: the unit is undone as a whole.
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Thing"), {}, n), 0);
        QCOMPARE(n.value(0).toLong(), 0);
    }

    // The server refuses a text longer than its column before it is sent,
    // with the field named and nothing stored; it counts characters, one
    // beyond the basic plane included. A file keeps any text.
    void textLongerThanItsColumn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        // Each of these characters takes three bytes in UTF-8, so fifty fit only if characters are
        // counted and not bytes.
        QTest::newRow("fifty") << QString(50, QChar(u'名')) << true;
        QTest::newRow("fifty-one") << QString(51, QChar(u'名')) << false;
        QString astral;
        for (int i = 0; i < 50; ++i)
            astral += QString::fromUcs4(U"\U0002000B");
        QTest::newRow("fifty beyond the basic plane") << astral << true;
    }

    void textLongerThanItsColumn()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        // Only the server with 51 characters refuses; on the file the same row expects the whole
        // text back.
        const bool refused = tarvo::test::onServer() && !fits;
        QString said;
        int code = 0;
        const bool ok = rt::UnitOfWork::run(m_t, [&] {
            RowWriter w(m_t, QStringLiteral("T_Thing"));
            const bool written = w.set(QStringLiteral("IID"), 1).set(QStringLiteral("Name"), name).insert() == 0;
            // Message and code are taken inside the unit, right after the insert, before run()
            // ends it and the count below uses m_t again.
            said = m_t.sqlErrText();
            code = m_t.sqlDBCode();
            return written;
        });
        QCOMPARE(ok, !refused);
        QList<Value> n;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Thing"), {}, n), 0);
        QCOMPARE(n.value(0).toLong(), refused ? 0 : 1);
        if (refused) {
            QCOMPARE(said, QStringLiteral("Name的长度不能超过50个字！"));
            QCOMPARE(code, rt::sqlengine::kCodeTooLong);
        } else {
            // Comparing the whole name shows that a text beyond the column's length is kept uncut
            // on the file.
            QCOMPARE(shown(row(1).value(1)), name);
        }
    }

    void unknownTable()
    {
        RowWriter w(m_t, QStringLiteral("T_Nothing"));
        QCOMPARE(w.set(QStringLiteral("IID"), 1).insert(), -1);
        // The name becomes part of the SQL text and can't be bound, so a text that is more than a
        // name is refused, with a message that says so.
        RowWriter odd(m_t, QStringLiteral("T_Thing; DROP TABLE T_Thing"));
        QCOMPARE(odd.set(QStringLiteral("IID"), 1).insert(), -1);
        QVERIFY(m_t.sqlErrText().contains(QLatin1String("no table name")));
    }
};

// Runs with QCoreApplication and needs no display. The class has Q_OBJECT and lives in this source
// file, so the moc output is included after it.
QTEST_GUILESS_MAIN(TestRowWriter)
#include "test_row_writer.moc"
