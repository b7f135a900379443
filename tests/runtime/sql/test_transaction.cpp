/*
 * Exercises the transaction layer against a real SQLite file and checks both the status it reports
 * and what is stored afterwards. Before each test or data row a fresh file is built from kFixture
 * and m_t is connected to it; tests about visibility and locks open a second Transaction on the
 * same path, m_db. The expected counts lean on the fixture's two items and its empty T_Key, so a
 * change to the fixture moves many expectations. The program also has a second role: started with
 * --take-keys it runs no tests, but competes with the parent process for keys and answers through
 * its exit code.
 */
#include "runtime/core/clock.h"
#include "runtime/core/registry.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/program_folder.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using rt::Decimal;
using rt::RowSet;
using rt::Transaction;
using rt::UnitOfWork;
using rt::Value;

// The data tables carry lists of bound values as a column; addColumn and QFETCH pass them through
// Qt's meta-type system, which has to know the type.
Q_DECLARE_METATYPE(QList<rt::Value>)

namespace {

// Item 1 has a null Note and item 2 an empty one, so the two can be told apart. T_Key stays empty,
// which gives the tests a MAX over no row and a DELETE that hits nothing. Code and StyleName are
// NOCASE, so 'B02' finds 'b02'. NUMERIC, DECIMAL, DATE and DATETIME columns have numeric affinity
// in SQLite: a quoted number may be stored as a number, while a date in quotes stays text.
const char* kFixture = R"sql(
CREATE TABLE T_Item (
  IID INTEGER PRIMARY KEY,
  Code TEXT COLLATE NOCASE,
  Name TEXT,
  Price NUMERIC,
  Qty DECIMAL(18,6),
  NDate DATETIME,
  BillDate DATE,
  Rate REAL,
  Note TEXT
);
CREATE TABLE T_Bill_Style (IID INTEGER, StyleName TEXT COLLATE NOCASE, DwSyntax TEXT);
CREATE TABLE T_Key (IID INTEGER, Owner TEXT);
INSERT INTO T_Item VALUES (1, 'A01', '螺丝', 12.50, '3.000001', '2017-12-09 08:05:31', '2017-12-09 00:00:00', 0.5, NULL);
INSERT INTO T_Item VALUES (2, 'b02', 'O''Brien', 0.1, 2, '2018-01-02 10:00:00', '2018-01-02 00:00:00', 1.25, '');
INSERT INTO T_Bill_Style VALUES (7, 'dw_bill', 'release 1;');
)sql";

// Goes through a script file because createDatabase takes scripts by their paths. An error is only
// printed and the path is returned all the same; init's connect is the next check.
QString writeFixture(const QString& dir)
{
    const QString script = dir + "/fixture.sql";
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(kFixture);
    // Closing flushes QFile's buffer. The script is opened again by its path, and this short text
    // might otherwise still be missing from the file.
    f.close();
    const QString db = dir + "/test.db";
    QString error;
    if (!rt::createDatabase(db, {script}, &error))
        qWarning() << error;
    return db;
}

// Gives the first column of a one-row query as an int. A failed select, or one without a row,
// gives -1, a number no count can have, so an error is never taken for an empty table.
int count(Transaction& t, const QString& sql)
{
    QList<Value> row;
    if (t.selectInto(sql, {}, row) != 0)
        return -1;
    return int(row.value(0).toLong());
}

// One client taking keys as the largest IID + 1 inside units of work.
int takeKeys(Transaction& t, const QString& owner, int n)
{
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        // The read and the insert must share one unit. If both clients read a maximum of 10 at the
        // same time, both would insert 11, and T_Key has no unique constraint to refuse the
        // second.
        UnitOfWork unit(t);
        QList<Value> row;
        t.selectInto("SELECT COALESCE(MAX(IID), 0) + 1 FROM T_Key", {}, row);
        // Widen the gap between read and insert so that a missing lock shows.
        QThread::usleep(1000);
        // The status needs no check here: an insert that fails inside a unit makes unit.commit()
        // return false, and that is counted below.
        t.execute("INSERT INTO T_Key (IID, Owner) VALUES (?, ?)", {row.value(0), owner});
        if (!unit.commit())
            ++failures;
    }
    return failures;
}

} // namespace

// One object runs all the tests, so m_dir and m_t outlive each of them, and init and cleanup keep
// the tests apart. Files other than test.db stay in the folder, which is why the tests that make
// them remove them first.
class TestTransaction : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    Transaction m_t;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The fixture's CREATE TABLE statements have no IF NOT EXISTS, so they need a file without
        // these tables. Cleanup has already disconnected m_t from the old one.
        QFile::remove(m_dir.filePath("test.db"));
        m_db = writeFixture(m_dir.path());
        QCOMPARE(m_t.connect(m_db), 0);
    }

    // Runs after a failed test too, so the connection is given up before init deletes the file.
    // Tests that disconnect by themselves come through here a second time, and the result is not
    // looked at.
    void cleanup() { m_t.disconnect(); }

    // The codes are 0 for done, 100 for an UPDATE or DELETE that hit no row and -1 for a failure,
    // which goes with a row count of 0. errorPart is looked for only when the code is -1, without
    // regard to case.
    void statusAfterStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<Value>>("params");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("nrows");
        QTest::addColumn<QString>("errorPart");

        using L = QList<Value>;
        QTest::newRow("update one row") << "UPDATE T_Item SET Name = 'x' WHERE IID = ?" << L{1} << 0 << qint64(1) << "";
        // Rows matched are counted, not values changed: setting Name to itself still gives 2.
        QTest::newRow("update every row") << "UPDATE T_Item SET Name = Name" << L{} << 0 << qint64(2) << "";
        QTest::newRow("update hits no row")
            << "UPDATE T_Item SET Name = 'x' WHERE IID = ?" << L{99} << 100 << qint64(0) << "";
        QTest::newRow("delete hits no row") << "DELETE FROM T_Item WHERE IID = ?" << L{99} << 100 << qint64(0) << "";
        QTest::newRow("delete from empty table") << "DELETE FROM T_Key" << L{} << 100 << qint64(0) << "";
        // Leading blanks, lower case and a closing semicolon do not disturb the status; a
        // semicolon with nothing after it is no second statement.
        QTest::newRow("delete one row") << "  delete from t_item where iid = ?;" << L{2} << 0 << qint64(1) << "";
        QTest::newRow("insert") << "INSERT INTO T_Item (IID, Code) VALUES (?, ?)" << L{3, "C03"} << 0 << qint64(1)
                                << "";
        // An INSERT that adds no row stays at 0, where an UPDATE or DELETE with the same row count
        // of 0 gives 100.
        QTest::newRow("insert select of no row")
            << "INSERT INTO T_Key SELECT IID, Name FROM T_Item WHERE IID = 99" << L{} << 0 << qint64(0) << "";
        QTest::newRow("duplicate key") << "INSERT INTO T_Item (IID) VALUES (?)" << L{1} << -1 << qint64(0) << "UNIQUE";
        QTest::newRow("no such table") << "SELECT * FROM T_Nope" << L{} << -1 << qint64(0) << "no such table";
        QTest::newRow("syntax error") << "UPDTE T_Item SET Name = 1" << L{} << -1 << qint64(0) << "syntax error";
        // SQLite itself reads a placeholder without a value as NULL, which would turn this into an
        // update that hits no row. Here one value for two placeholders is an error.
        QTest::newRow("too few parameters")
            << "UPDATE T_Item SET Name = ? WHERE IID = ?" << L{"x"} << -1 << qint64(0) << "2 parameters";
        QTest::newRow("second statement refused")
            << "DELETE FROM T_Item; DELETE FROM T_Bill_Style" << L{} << -1 << qint64(0) << "one statement";
        // BEGIN is refused, but COMMIT sent as text is accepted, as commitInsideUnitJoinsIt shows.
        QTest::newRow("begin sent as text") << "BEGIN" << L{} << -1 << qint64(0) << "opens by itself";
        QTest::newRow("empty statement") << "  ;" << L{} << -1 << qint64(0) << "No statement";
    }

    void statusAfterStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QList<Value>, params);
        QFETCH(int, code);
        QFETCH(qint64, nrows);
        QFETCH(QString, errorPart);

        QCOMPARE(m_t.execute(sql, params), code);
        QCOMPARE(m_t.sqlCode(), code);
        QCOMPARE(m_t.sqlNRows(), nrows);
        if (code == -1) {
            QVERIFY2(m_t.sqlErrText().contains(errorPart, Qt::CaseInsensitive), qPrintable(m_t.sqlErrText()));
        } else {
            // This holds for 100 as well: finding no row is no error, so the text is empty and the
            // engine's code 0.
            QCOMPARE(m_t.sqlErrText(), QString());
            QCOMPARE(m_t.sqlDBCode(), 0);
        }
        // A refused second statement ran nothing at all.
        if (QByteArray(QTest::currentDataTag()) == "second statement refused") {
            QCOMPARE(count(m_t, "SELECT count(*) FROM T_Item"), 2);
            QCOMPARE(count(m_t, "SELECT count(*) FROM T_Bill_Style"), 1);
        }
    }

    // IID 1 is already taken in the fixture, so the refusal comes from the engine. Only a code
    // other than 0 is asked for, not a particular number.
    void engineErrorsCarryTheEngineCode()
    {
        QCOMPARE(m_t.execute("INSERT INTO T_Item (IID) VALUES (1)"), -1);
        QVERIFY(m_t.sqlDBCode() != 0);
        // The next successful statement clears the error.
        QCOMPARE(m_t.execute("UPDATE T_Item SET Name = 'y' WHERE IID = 1"), 0);
        QCOMPARE(m_t.sqlDBCode(), 0);
        QCOMPARE(m_t.sqlErrText(), QString());
    }

    // The row column is what the target list must hold afterwards; it starts out as the single
    // value "untouched".
    void selectInto_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<Value>>("params");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<Value>>("row");

        using L = QList<Value>;
        const L untouched{"untouched"};
        QTest::newRow("no row") << "SELECT Name FROM T_Item WHERE IID = ?" << L{99} << 100 << untouched;
        QTest::newRow("one row") << "SELECT Name, Code FROM T_Item WHERE IID = ?" << L{1} << 0 << L{"螺丝", "A01"};
        QTest::newRow("a null") << "SELECT Note, Name FROM T_Item WHERE IID = ?" << L{1} << 0 << L{Value(), "螺丝"};
        QTest::newRow("empty text is not null") << "SELECT Note FROM T_Item WHERE IID = ?" << L{2} << 0 << L{""};
        // An aggregate without GROUP BY gives one row even over an empty table, so this is code 0
        // with a null and not 100. For the same reason takeKeys wraps its MAX in COALESCE: the
        // first key is then 0 + 1 = 1.
        QTest::newRow("max over no row is a null row") << "SELECT MAX(IID) FROM T_Key" << L{} << 0 << L{Value()};
        // The second row makes this an error, yet the first row has already been put into the
        // target. A caller has to look at the code before it uses the values.
        QTest::newRow("more than one row") << "SELECT Name FROM T_Item ORDER BY IID" << L{} << -1 << L{"螺丝"};
        QTest::newRow("code without regard to case")
            << "SELECT IID FROM T_Item WHERE Code = ?" << L{"B02"} << 0 << L{2};
    }

    void selectInto()
    {
        QFETCH(QString, sql);
        QFETCH(QList<Value>, params);
        QFETCH(int, code);
        QFETCH(QList<Value>, row);

        QList<Value> got{"untouched"};
        QCOMPARE(m_t.selectInto(sql, params, got), code);
        QCOMPARE(m_t.sqlCode(), code);
        // Has to come before the loop: a failed QCOMPARE leaves the test, so got.at(i) stays
        // within the list.
        QCOMPARE(got.size(), row.size());
        for (int i = 0; i < row.size(); ++i)
            QVERIFY2(got.at(i).same(row.at(i)), qPrintable(got.at(i).debugString() + " vs " + row.at(i).debugString()));
        if (code == 100)
            QCOMPARE(m_t.sqlNRows(), qint64(0));
        // The only data row that ends with -1 is the one with two rows, so the text can be fixed
        // here. Another failing row would need a column for its own text.
        if (code == -1)
            QVERIFY(m_t.sqlErrText().contains("more than one row"));
    }

    // The declared type of a column decides how its content is read: BillDate and NDate are
    // written in the same layout, but one comes back as a date and the other as a date with a
    // time. The count and the joined text have no declared type and come back as a whole number
    // and as text.
    void valuesByDeclaredType_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<Value>("expected");

        QTest::newRow("NUMERIC stored as real") << "Price" << Value(*Decimal::parse(u"12.5"));
        QTest::newRow("DECIMAL stored as text") << "Qty" << Value(*Decimal::parse(u"3.000001"));
        QTest::newRow("INTEGER") << "IID" << Value(1);
        QTest::newRow("TEXT") << "Name" << Value("螺丝");
        QTest::newRow("DATETIME") << "NDate" << Value(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
        QTest::newRow("DATE") << "BillDate" << Value(QDate(2017, 12, 9));
        QTest::newRow("REAL") << "Rate" << Value(0.5);
        QTest::newRow("null") << "Note" << Value();
        QTest::newRow("count is a whole number") << "(SELECT count(*) FROM T_Item)" << Value(2);
        QTest::newRow("text expression") << "Code || '-' || Name" << Value("A01-螺丝");
    }

    void valuesByDeclaredType()
    {
        QFETCH(QString, expression);
        QFETCH(Value, expected);
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT " + expression + " FROM T_Item WHERE IID = 1", {}, row), 0);
        QVERIFY2(row.value(0).same(expected), qPrintable(row.value(0).debugString() + " vs " + expected.debugString()));
    }

    // The literal goes into the SQL as it stands, quotes included, so what is stored is the form
    // an SQL script would leave and not the one that binding a Value produces.
    void storedFormsByDeclaredType_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<Value>("expected");

        // A missing time reads as midnight.
        QTest::newRow("datetime column, date only")
            << "NDate"
            << "'2017-12-09'" << Value(QDateTime(QDate(2017, 12, 9), QTime(0, 0)));
        // The fraction .250 is kept as 250 milliseconds.
        QTest::newRow("datetime with T and fraction")
            << "NDate"
            << "'2017-12-09T08:05:31.250'" << Value(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31, 250)));
        QTest::newRow("date column with a time") << "BillDate"
                                                 << "'2017-12-09 08:05:31'" << Value(QDate(2017, 12, 9));
        QTest::newRow("date column, no date kept as text") << "BillDate"
                                                           << "'not a date'" << Value("not a date");
        // This has the form of a date, but February has no 30th. Content that does not fit the
        // declared type comes back unchanged instead of as null, so nothing stored is hidden.
        QTest::newRow("impossible date kept as text") << "BillDate"
                                                      << "'2017-02-30'" << Value("2017-02-30");
        QTest::newRow("decimal written as text") << "Price"
                                                 << "'12.50'" << Value(*Decimal::parse(u"12.5"));
        QTest::newRow("decimal column, whole number") << "Qty"
                                                      << "3" << Value(Decimal(3));
        QTest::newRow("decimal column, no number kept") << "Price"
                                                        << "'abc'" << Value("abc");
        // The column's text affinity makes SQLite store the number 12 as the text '12'.
        QTest::newRow("text column holding a number") << "Code"
                                                      << "12" << Value("12");
    }

    void storedFormsByDeclaredType()
    {
        QFETCH(QString, column);
        QFETCH(QString, literal);
        QFETCH(Value, expected);
        // IID 9 is free in the fixture, and as init rebuilds the file for each data row, every row
        // can use it again.
        QCOMPARE(m_t.execute(QString("INSERT INTO T_Item (IID, %1) VALUES (9, %2)").arg(column, literal)), 0);
        QList<Value> row;
        QCOMPARE(m_t.selectInto(QString("SELECT %1 FROM T_Item WHERE IID = 9").arg(column), {}, row), 0);
        QVERIFY2(row.value(0).same(expected), qPrintable(row.value(0).debugString() + " vs " + expected.debugString()));
    }

    void localTimeZoneIsNamedOnceLoaded()
    {
        // Unset, every local date and time the cursor builds would look at
        // /etc/localtime again; the runtime names it when it loads.
        if (!QFileInfo(QStringLiteral("/etc/localtime")).isReadable())
            QSKIP("no /etc/localtime");
        // Only that TZ is set is asked, since its value depends on the machine.
        QVERIFY(qEnvironmentVariableIsSet("TZ"));
    }

    // Decimal::fromDouble gives the expected value, so the cursor's reading of a stored real must
    // agree with it at each of these magnitudes.
    void realsInDecimalColumnsReadAsFifteenDigits_data()
    {
        QTest::addColumn<double>("stored");
        QTest::newRow("money") << 12.35;
        QTest::newRow("negative") << -0.1;
        // SQLite turns a whole real into an integer when it goes into a NUMERIC column, so this
        // one is read back from the integer 25 and must still match the Decimal made from 25.0.
        QTest::newRow("whole") << 25.0;
        QTest::newRow("a third") << 1.0 / 3.0;
        // As a double the sum is 0.30000000000000004; fifteen digits leave 0.3.
        QTest::newRow("binary noise") << 0.1 + 0.2;
        QTest::newRow("rounds up to a power of ten") << 9.9999999999999995;
        // Sixteen digits are written here; rounding to fifteen carries all the way up to
        // 1000000000000000.
        QTest::newRow("largest ordinary") << 999999999999999.9;
        QTest::newRow("fifteen digits whole") << 123456789012345.0;
        QTest::newRow("small") << 1.5e-10;
        QTest::newRow("below the ordinary") << 1.25e-12;
        QTest::newRow("large") << 3.5e17;
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
    }
    void realsInDecimalColumnsReadAsFifteenDigits()
    {
        QFETCH(double, stored);
        QCOMPARE(m_t.execute("INSERT INTO T_Item (IID, Price) VALUES (9, ?)", {Value(stored)}), 0);
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT Price FROM T_Item WHERE IID = 9", {}, row), 0);
        const Value expected(Decimal::fromDouble(stored));
        QVERIFY2(row.value(0).same(expected), qPrintable(row.value(0).debugString() + " vs " + expected.debugString()));
        // Compared on its own, so that a result equal as a number but with other digits after the
        // point, such as 12.350 for 12.35, does not pass.
        QCOMPARE(row.value(0).asDecimal().scale(), expected.asDecimal().scale());
    }

    // Each value goes out as a parameter and comes back through the declared type of its column,
    // so the two conversions have to undo each other.
    void boundValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Value>("value");

        QTest::newRow("quotes") << "Name" << Value("O'Brien \"the\" ''x''");
        QTest::newRow("percent and underscore") << "Name" << Value("100%_off");
        // As a bound value this is only a name: it must come back letter for letter, and the
        // test's last check finds T_Item still in place.
        QTest::newRow("injection attempt") << "Name" << Value("x'); DROP TABLE T_Item; --");
        QTest::newRow("chinese") << "Name" << Value("送货单「特价」：螺丝刀");
        QTest::newRow("null") << "Name" << Value();
        QTest::newRow("empty text") << "Name" << Value("");
        // Thirteen digits before the point and two after make fifteen, the most that a double is
        // sure to carry.
        QTest::newRow("money") << "Price" << Value(*Decimal::parse(u"9999999999999.99"));
        QTest::newRow("six decimals") << "Qty" << Value(*Decimal::parse(u"0.000001"));
        QTest::newRow("negative money") << "Price" << Value(*Decimal::parse(u"-0.10"));
        QTest::newRow("whole decimal") << "Price" << Value(Decimal(42));
        QTest::newRow("datetime") << "NDate" << Value(QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59)));
        QTest::newRow("date") << "BillDate" << Value(QDate(2021, 1, 31));
        // Lies above the 32-bit range, so a path that narrowed it to int would change it.
        QTest::newRow("long") << "IID" << Value(int64_t(9000000000LL));
    }

    void boundValuesRoundTrip()
    {
        QFETCH(QString, column);
        QFETCH(Value, value);
        // The row has to be found by a column other than the one under test. That is IID 5 as a
        // rule, but Rate 7.5 when IID itself is tested; no fixture row has either, and a double
        // holds 7.5 exactly, so the comparison for equality works.
        const QString key = column == "IID" ? "Rate" : "IID";
        const Value keyValue = column == "IID" ? Value(7.5) : Value(5);
        QCOMPARE(m_t.execute(QString("INSERT INTO T_Item (%1, %2) VALUES (?, ?)").arg(key, column), {keyValue, value}),
                 0);
        QList<Value> row;
        QCOMPARE(m_t.selectInto(QString("SELECT %1 FROM T_Item WHERE %2 = ?").arg(column, key), {keyValue}, row), 0);
        QVERIFY2(row.value(0).same(value), qPrintable(row.value(0).debugString() + " vs " + value.debugString()));
        // The value also finds its row when bound in a condition.
        if (!value.isNull()) {
            // No fixture row holds any of these values, so just the new row may be found. Dates
            // are compared as text in SQLite, so a value bound in another layout than the stored
            // one would find 0. Null is left out because = NULL is true for no row.
            QCOMPARE(m_t.selectInto(QString("SELECT count(*) FROM T_Item WHERE %1 = ?").arg(column), {value}, row), 0);
            QCOMPARE(row.value(0).toLong(), 1);
        }
        QCOMPARE(count(m_t, "SELECT count(*) FROM sqlite_master WHERE name = 'T_Item'"), 1);
    }

    void likeWithBoundPattern()
    {
        QCOMPARE(m_t.execute("INSERT INTO T_Item (IID, Name) VALUES (3, '100% 纯棉'), (4, '1000 纯棉')"), 0);
        RowSet rows;
        // The pattern becomes '100%', where the percent sign stands for any text, so '1000 纯棉'
        // matches as well as '100% 纯棉'.
        QCOMPARE(m_t.select("SELECT IID FROM T_Item WHERE Name LIKE ? || '%' ORDER BY IID", {"100"}, rows), 0);
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(m_t.select("SELECT IID FROM T_Item WHERE Name LIKE '%' || ? || '%'", {"纯棉"}, rows), 0);
        QCOMPARE(rows.rowCount(), 2);
        // With = a percent sign is an ordinary character, so only row 3 fits.
        QCOMPARE(m_t.select("SELECT IID FROM T_Item WHERE Name = ?", {"100% 纯棉"}, rows), 0);
        QCOMPARE(rows.rowCount(), 1);
        QVERIFY(rows.value(1, 1).same(Value(3)));
    }

    void functionsTheSqlUses_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QList<Value>>("params");
        QTest::addColumn<Value>("expected");

        using L = QList<Value>;
        QTest::newRow("left") << "left(?, 2)" << L{"螺丝刀"} << Value("螺丝");
        // LEFT is also a word of the join syntax. Capitals and a blank before the bracket must
        // still be taken for the function, while leftJoinStillJoins makes sure that the join is
        // left alone.
        QTest::newRow("LEFT in capitals") << "LEFT (?, 1)" << L{"abc"} << Value("a");
        QTest::newRow("left beyond the end") << "left(?, 9)" << L{"ab"} << Value("ab");
        QTest::newRow("left of null") << "left(?, 2)" << L{Value()} << Value();
        QTest::newRow("right") << "right(?, 2)" << L{"BS2017120001"} << Value("01");
        // Positions count from 1 and in characters, not bytes: the third and fourth of the five
        // characters are 单管.
        QTest::newRow("mid") << "mid(?, 3, 2)" << L{"送货单管理"} << Value("单管");
        QTest::newRow("mid to the end") << "mid(?, 3)" << L{"abcdef"} << Value("cdef");
        QTest::newRow("len counts characters") << "len(?)" << L{"送货单"} << Value(3);
        QTest::newRow("year") << "year(?)" << L{"2017-12-09 08:05:31"} << Value(2017);
        QTest::newRow("month") << "month(?)" << L{"2017-12-09 08:05:31"} << Value(12);
        QTest::newRow("day of a date") << "day(?)" << L{QDate(2017, 12, 9)} << Value(9);
        QTest::newRow("year of no date") << "year(?)" << L{"abc"} << Value();
        // Rounds toward the smaller number, so -1.5 gives -2; SQLite's own CAST to INTEGER would
        // cut it to -1.
        QTest::newRow("int rounds down") << "int(?)" << L{-1.5} << Value(-2);
        QTest::newRow("int of a code text") << "int(?)" << L{"0012"} << Value(12);
        // With one argument isnull asks a question and answers 1 for null; with two it puts the
        // second in place of a null.
        QTest::newRow("isnull one argument") << "isnull(?)" << L{Value()} << Value(1);
        QTest::newRow("isnull two arguments") << "isnull(?, 0)" << L{Value()} << Value(0);
        QTest::newRow("nz keeps a value") << "nz(?, 'x')" << L{"a"} << Value("a");
        QTest::newRow("nz of null") << "nz(?)" << L{Value()} << Value("");
        // The result is text and no date value, as an expression has no declared column type to
        // convert it by.
        QTest::newRow("now") << "now()" << L{} << Value("2017-12-09 08:05:31");
        QTest::newRow("text literal left( untouched") << "'left(' || ?" << L{"x"} << Value("left(x");
    }

    void functionsTheSqlUses()
    {
        QFETCH(QString, expression);
        QFETCH(QList<Value>, params);
        QFETCH(Value, expected);
        // Passed to nothing, the clock works by being alive, so it has to stand before the select
        // and in the same scope. It fixes the moment that the now() row expects.
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT " + expression, params, row), 0);
        QVERIFY2(row.value(0).same(expected), qPrintable(row.value(0).debugString() + " vs " + expected.debugString()));
    }

    // Only item 1 has a key. count(*) counts both items, while count(k.Owner) skips the null
    // joined to item 2, which gives 2 and 1; an inner join would give 1 and 1.
    void leftJoinStillJoins()
    {
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'x')"), 0);
        QList<Value> row;
        QCOMPARE(
            m_t.selectInto("SELECT count(*), count(k.Owner) FROM T_Item i LEFT JOIN T_Key k ON k.IID = i.IID", {}, row),
            0);
        QCOMPARE(row.value(0).toLong(), 2);
        QCOMPARE(row.value(1).toLong(), 1);
    }

    void rowSetAndCursor()
    {
        RowSet rows;
        QCOMPARE(m_t.select("SELECT IID, Name AS ProductName, Price FROM T_Item ORDER BY IID", {}, rows), 0);
        QCOMPARE(m_t.sqlNRows(), qint64(2));
        QCOMPARE(rows.columnNames(), QStringList({"IID", "ProductName", "Price"}));
        QCOMPARE(rows.declaredTypes(), QStringList({"INTEGER", "TEXT", "NUMERIC"}));
        // Columns are numbered from 1 and found by name without regard to case, which leaves 0
        // free to mean that there is no such column.
        QCOMPARE(rows.column("productname"), 2);
        QCOMPARE(rows.column("nope"), 0);
        QVERIFY(rows.value(2, 2).same(Value("O'Brien")));
        QVERIFY(rows.value(2, 3).same(Value(*Decimal::parse(u"0.1"))));

        rt::Cursor c = m_t.query("SELECT Name FROM T_Item WHERE IID > ? ORDER BY IID", {0});
        QVERIFY(c.isValid());
        QVERIFY(c.next());
        QCOMPARE(m_t.sqlCode(), 0);
        QVERIFY(c.value(1).same(Value("螺丝")));
        // Other statements may run while a cursor is open.
        QCOMPARE(m_t.execute("UPDATE T_Item SET Note = 'n' WHERE IID = 1"), 0);
        QVERIFY(c.next());
        QVERIFY(!c.next());
        // The update in between had set the status to its own, with one row. Reaching the end sets
        // it anew: 100, and 2 for the rows this cursor gave.
        QCOMPARE(m_t.sqlCode(), 100);
        QCOMPARE(m_t.sqlNRows(), qint64(2));

        // An empty result of select is code 0, unlike selectInto's 100, and the row set still
        // describes the nine columns of T_Item.
        QCOMPARE(m_t.select("SELECT * FROM T_Item WHERE IID = 99", {}, rows), 0);
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(rows.columnCount(), 9);
        // A failed select empties the row set, so the nine columns of the select before do not
        // linger.
        QCOMPARE(m_t.select("SELECT nope FROM T_Item", {}, rows), -1);
        QCOMPARE(rows.columnCount(), 0);
    }

    // A cursor's statement is kept for the next cursor of the same text:
    // each run binds afresh and starts from the first row, one left half-read
    // holds no lock, two open at once stay apart, a schema change drops it.
    void cursorStatementReused()
    {
        const QString sql = QStringLiteral("SELECT Name FROM T_Item WHERE IID > ? ORDER BY IID");
        {
            rt::Cursor c = m_t.query(sql, {0});
            QVERIFY(c.next());
            QVERIFY(c.value(1).same(Value("螺丝")));
        } // left after one row
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        // This write by a second connection is what shows that the cursor left half-read holds no
        // lock.
        QCOMPARE(other.execute("UPDATE T_Item SET Note = 'other' WHERE IID = 2"), 0);
        QCOMPARE(other.commit(), 0);

        rt::Cursor again = m_t.query(sql, {1});
        QVERIFY(again.next());
        QVERIFY(again.value(1).same(Value("O'Brien")));
        QVERIFY(!again.next());
        QCOMPARE(m_t.sqlCode(), 100);

        rt::Cursor a = m_t.query(sql, {0});
        rt::Cursor b = m_t.query(sql, {0});
        // One step for a and two for b: if both used a single statement, they would share one
        // position and could not stand on different rows.
        QVERIFY(a.next() && b.next() && b.next());
        QVERIFY(a.value(1).same(Value("螺丝")));
        QVERIFY(b.value(1).same(Value("O'Brien")));
        a = m_t.query(sql, {0}); // the replaced cursor gives its statement back
        QVERIFY(a.next());
        QVERIFY(a.value(1).same(Value("螺丝")));
        a.close();
        b.close();

        // SQLite expands the * when it prepares a statement, so one prepared before the ALTER
        // TABLE below knows nine columns. Afterwards the cursor and the plain select must both
        // show ten.
        const QString all = QStringLiteral("SELECT * FROM T_Item WHERE IID = 1");
        {
            rt::Cursor c = m_t.query(all);
            QVERIFY(c.next());
            QCOMPARE(c.columnCount(), 9);
        }
        QCOMPARE(m_t.execute("ALTER TABLE T_Item ADD COLUMN Extra TEXT"), 0);
        QCOMPARE(m_t.commit(), 0);
        rt::Cursor c = m_t.query(all);
        QVERIFY(c.next());
        QCOMPARE(c.columnCount(), 10);
        RowSet rows;
        QCOMPARE(m_t.select(all, {}, rows), 0);
        QCOMPARE(rows.columnCount(), 10);
    }

    // A second row is still waiting, so next() fails because of the disconnect and not at the end
    // of the data; the code -1 instead of 100 tells the two apart.
    void cursorEndsWithDisconnect()
    {
        rt::Cursor c = m_t.query("SELECT Name FROM T_Item");
        QVERIFY(c.next());
        QCOMPARE(m_t.disconnect(), 0);
        QVERIFY(!c.next());
        QCOMPARE(m_t.sqlCode(), -1);
    }

    void blobRoundTripIsByteExact()
    {
        QByteArray text;
        const QByteArray piece = QString("release 1;\r\ntext(band=detail text=\"送货单~t'引号'\" x=\"12\")\n").toUtf8();
        // Adds whole pieces until the size reaches 1048576 bytes or more, so no multi-byte
        // character is cut at the end and the text stays valid UTF-8 for the comparison as text
        // below.
        while (text.size() < 1024 * 1024)
            text += piece;
        // The blob fills the first placeholder and the listed values the ones after it: the text
        // goes to DwSyntax, "DW_BILL" to StyleName, where NOCASE matches it to dw_bill.
        QCOMPARE(m_t.updateBlob("UPDATE T_Bill_Style SET DwSyntax = ? WHERE StyleName = ?", text, {"DW_BILL"}), 0);
        QCOMPARE(m_t.sqlNRows(), qint64(1));
        QCOMPARE(m_t.commit(), 0);

        QByteArray back;
        QCOMPARE(m_t.selectBlob("SELECT DwSyntax FROM T_Bill_Style WHERE IID = ?", {7}, back), 0);
        QCOMPARE(back.size(), text.size());
        QVERIFY(back == text);
        // The same column read as text gives the same characters.
        QList<Value> row;
        QCOMPARE(m_t.selectInto("SELECT DwSyntax FROM T_Bill_Style WHERE IID = ?", {7}, row), 0);
        QVERIFY(row.value(0).asString() == QString::fromUtf8(text));
        // SQLite keeps a type with each value, and a blob bound to a TEXT column would stay a
        // blob, which never equals any text. The bytes therefore have to be stored as text.
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Bill_Style WHERE typeof(DwSyntax) = 'text'"), 1);
    }

    // Both directions answer 100 when no row fits, and a read then leaves the target as it was, as
    // selectInto does.
    void blobWithoutRow()
    {
        QByteArray out("kept");
        QCOMPARE(m_t.selectBlob("SELECT DwSyntax FROM T_Bill_Style WHERE IID = ?", {99}, out), 100);
        QCOMPARE(out, QByteArray("kept"));
        QCOMPARE(m_t.updateBlob("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = ?", "x", {99}), 100);
        QCOMPARE(m_t.sqlNRows(), qint64(0));
    }

    // The first insert is rolled back and the second committed, so the other client goes from 0 to
    // 1. A commit made behind the caller's back would show at its first count.
    void noCommitWithoutAsking()
    {
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
        QCOMPARE(count(other, "SELECT count(*) FROM T_Key"), 0);
        QCOMPARE(m_t.rollback(), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 0);
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (2, 'a')"), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(count(other, "SELECT count(*) FROM T_Key"), 1);
    }

    void readsHoldNoLock()
    {
        // A client that only read and never committed must not stop another
        // client's commit, and must see it.
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 0);
        QCOMPARE(other.execute("INSERT INTO T_Key VALUES (1, 'b')"), 0);
        QCOMPARE(other.commit(), 0);
        // The read before was never committed, yet this one sees the other client's row, so the
        // first did not tie m_t to an old view of the data.
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 1);
    }

    void readAheadAnswersWhileItLives()
    {
        // Another client's change after the send is not seen while the
        // answer serves, its own write drops the answers, and nothing is
        // kept past the object.
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        const QString sql = QStringLiteral("SELECT count(*) FROM T_Key WHERE Owner <> ?");
        const QList<Value> params{Value(QStringLiteral("x"))};
        // A failed read gives -1, which cannot be mistaken for one of the counts expected below.
        auto counted = [&] {
            QList<Value> row;
            return m_t.selectInto(sql, params, row) == 0 ? row.value(0).toLong() : -1;
        };
        {
            rt::ReadAhead ahead(m_t);
            ahead.add(sql, params);
            ahead.add(QStringLiteral("SELECT Owner FROM T_Key"));
            // add() is given the reads and send() fetches them, so it has to come before the other
            // client's insert for the kept answers to be the old ones.
            QVERIFY(ahead.send());
            QCOMPARE(other.execute("INSERT INTO T_Key VALUES (1, 'b')"), 0);
            QCOMPARE(other.commit(), 0);
            // The other client's row is committed, so a fresh read would give 1. The 0 is the
            // answer fetched by send(), and the second call shows that using it once does not use
            // it up.
            QCOMPARE(counted(), 0);
            QCOMPARE(counted(), 0);
            RowSet rows;
            QCOMPARE(m_t.select(QStringLiteral("SELECT Owner FROM T_Key"), {}, rows), 0);
            QCOMPARE(rows.rowCount(), 0);
            // Other values are another read.
            QList<Value> row;
            QCOMPARE(m_t.selectInto(sql, {Value(QStringLiteral("b"))}, row), 0);
            QCOMPARE(row.value(0).toLong(), 0);
            // A kept answer serves only the same text with the same values. The one row belongs to
            // 'b', so "not b" counts 0 even when read afresh; "not y" counts 1, which proves that
            // the database was really asked.
            QCOMPARE(m_t.selectInto(sql, {Value(QStringLiteral("y"))}, row), 0);
            QCOMPARE(row.value(0).toLong(), 1);
            QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (2, 'c')"), 0);
            // The write just above has dropped the answers, so this is a fresh read of the rows
            // 'b' and 'c', where the kept answer would still be 0.
            QCOMPARE(counted(), 2);
            // SQLite lets one connection write at a time, so m_t has to finish its insert before
            // the other client deletes below.
            QCOMPARE(m_t.commit(), 0);
        }
        {
            rt::ReadAhead ahead(m_t);
            ahead.add(sql, params);
            QVERIFY(ahead.send());
        }
        QCOMPARE(other.execute("DELETE FROM T_Key WHERE IID = 1"), 0);
        QCOMPARE(other.commit(), 0);
        // The read-ahead just closed had fetched a count of 2. The 1 after the delete shows that
        // its answer went with it.
        QCOMPARE(counted(), 1);
    }

    void autoCommitOn()
    {
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        m_t.setAutoCommit(true);
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
        QCOMPARE(count(other, "SELECT count(*) FROM T_Key"), 1);
        // m_t serves all the tests and cleanup only disconnects it, so the setting has to be put
        // back for the next one.
        m_t.setAutoCommit(false);
    }

    // Disconnecting commits what is pending: the row was never committed by hand and is still
    // there after the new connect. A unit of work left open behaves the other way and rolls back.
    void disconnectSettlesPendingWork()
    {
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
        QCOMPARE(m_t.disconnect(), 0);
        QVERIFY(!m_t.isConnected());
        QCOMPARE(m_t.execute("SELECT 1"), -1);
        QCOMPARE(m_t.sqlErrText(), QString("Not connected to a database"));
        QCOMPARE(m_t.connect(m_db), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 1);
    }

    // Each row names one way for the unit to go wrong; all of them have to end in the same state,
    // that of the fixture.
    void unitFailingAtItsThirdStatementLeavesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("statement fails, caller rolls back") << "rollback";
        QTest::newRow("statement fails, caller commits anyway") << "commit";
        QTest::newRow("helper rolls back") << "helper";
        QTest::newRow("scope left by an exception") << "throw";
        QTest::newRow("inner unit left without commit") << "inner";
    }

    void unitFailingAtItsThirdStatementLeavesNothing()
    {
        QFETCH(QString, how);
        // Work pending from before the unit belongs to it.
        QCOMPARE(m_t.execute("UPDATE T_Item SET Name = 'before' WHERE IID = 1"), 0);
        try {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
            QCOMPARE(m_t.execute("DELETE FROM T_Item WHERE IID = 2"), 0);
            if (how == "helper") {
                // The rollback itself succeeds, but it ends the unit's chance: the commit further
                // down must still be refused, or the statements after a helper's rollback would be
                // kept without those before it.
                QCOMPARE(m_t.rollback(), 0);
            } else if (how == "throw") {
                // Unwinding destroys the unit without a commit and skips the checks on it below,
                // so this case rests on the counts after the catch.
                throw std::runtime_error("stop");
            } else if (how == "inner") {
                // Destroyed at the end of this branch without its commit, the inner unit makes the
                // outer one fail as well.
                UnitOfWork inner(m_t);
                QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (3, 'c')"), 0);
            } else {
                // IID 1 exists, so this is the duplicate key that fails as the unit's third
                // statement.
                QCOMPARE(m_t.execute("INSERT INTO T_Item (IID) VALUES (1)"), -1);
                if (how == "rollback")
                    QCOMPARE(m_t.rollback(), 0);
            }
            QVERIFY(unit.failed());
            QVERIFY(!unit.commit());
            // The refused commit sets an error of its own. In the helper's case the last statement
            // before it was a rollback that succeeded, and the status would otherwise still read
            // 0.
            QCOMPARE(m_t.sqlCode(), -1);
            QVERIFY(!m_t.sqlErrText().isEmpty());
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!m_t.inUnitOfWork());
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Item"), 2);
        // The update made before the unit opened is undone along with it, so item 1 has its first
        // name again.
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Item WHERE Name = 'before'"), 0);
        // The transaction works normally afterwards.
        QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (9, 'z')"), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 1);
    }

    void commitInsideUnitJoinsIt()
    {
        Transaction other;
        QCOMPARE(other.connect(m_db), 0);
        {
            UnitOfWork unit(m_t);
            QVERIFY(m_t.inUnitOfWork());
            QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
            QCOMPARE(m_t.commit(), 0);                       // a helper's commit
            QCOMPARE(m_t.execute("COMMIT TRANSACTION;"), 0); // the same, sent as text
            {
                UnitOfWork inner(m_t);
                QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (2, 'a')"), 0);
                QVERIFY(inner.commit());
            }
            // The helper's commit, the one sent as text and the inner unit's have all succeeded,
            // yet the other client sees none of it. m_t sees both of its rows, and only the outer
            // commit shows them to others.
            QCOMPARE(count(other, "SELECT count(*) FROM T_Key"), 0);
            QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 2);
            QVERIFY(unit.commit());
            QCOMPARE(m_t.sqlCode(), 0);
        }
        QCOMPARE(count(other, "SELECT count(*) FROM T_Key"), 2);
    }

    // A commit() inside the unit returns 0 but settles nothing; without the unit's own commit the
    // row is gone when the scope ends.
    void unitLeftWithoutCommitRollsBack()
    {
        {
            UnitOfWork unit(m_t);
            QCOMPARE(m_t.execute("INSERT INTO T_Key VALUES (1, 'a')"), 0);
            QCOMPARE(m_t.commit(), 0);
        }
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 0);
    }

    void twoProcessesTakeDistinctKeys()
    {
        const int n = 150;
        const QString go = m_dir.filePath("go");
        // The child waits for this file to appear, so one left behind would let it run ahead of
        // the parent.
        QFile::remove(go);
        QProcess child;
        // The child's error output goes to the parent's, while its standard output stays on the
        // pipe that waitForReadyRead listens to.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With the program's own name these make the five arguments that main() asks for, in the
        // order in which it reads them.
        child.start(QCoreApplication::applicationFilePath(), {"--take-keys", m_db, QString::number(n), go});
        QVERIFY(child.waitForStarted());
        // Both start together once the child is connected.
        QVERIFY(child.waitForReadyRead(10000));
        // The file's existence is the signal, so it stays empty; the temporary QFile closes it at
        // once.
        QFile(go).open(QIODevice::WriteOnly);
        const int failures = takeKeys(m_t, "parent", n);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(failures, 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 2 * n);
        QCOMPARE(count(m_t, "SELECT count(DISTINCT IID) FROM T_Key"), 2 * n);
        // T_Key starts empty and each side takes 150 keys. With 300 rows, 300 distinct keys and a
        // highest of 300, the keys are exactly 1 to 300, so none was lost or given twice.
        QCOMPARE(count(m_t, "SELECT MAX(IID) FROM T_Key"), 2 * n);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key WHERE Owner = 'child'"), n);
    }

    // A connect finds out what the file is: SQLite itself would open any file
    // and fail only at the first statement.
    void connectChecksTheFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // "fixture": the test database
        QTest::addColumn<QStringList>("required");
        QTest::addColumn<QString>("error");
        const QByteArray noise = QByteArray("no database here, only text that fills the page. ").repeated(40);
        QTest::newRow("random bytes") << noise << QStringList() << "file is not a database";
        // A database header is these fifteen characters and a zero byte, which has to be appended
        // apart because the C string ends before it. The file passes a look at its first 16 bytes
        // and still has to be refused.
        QTest::newRow("a header of a database, then rubbish")
            << QByteArray("SQLite format 3").append('\0').append(noise) << QStringList() << "file is not a database";
        // SQLite takes a file of no bytes as a database without tables, so the connect succeeds
        // unless a table is required.
        QTest::newRow("empty file, nothing required") << QByteArray() << QStringList() << "";
        QTest::newRow("empty file, a table required")
            << QByteArray() << QStringList{"T_Item"} << "no such table: T_Item";
        QTest::newRow("tables there, any case") << QByteArray("fixture") << QStringList{"t_item", "T_Key"} << "";
        QTest::newRow("one table missing")
            << QByteArray("fixture") << QStringList{"T_Item", "T_User"} << "no such table: T_User";
        // A required name that is more than a plain name is refused as such and not looked up as a
        // missing table.
        QTest::newRow("no plain name") << QByteArray("fixture") << QStringList{"T_Item; DROP TABLE T_Item"}
                                       << "Not a table name: \"T_Item; DROP TABLE T_Item\"";
    }
    void connectChecksTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, required);
        QFETCH(QString, error);
        const QString file = m_dir.filePath("other.db");
        QFile::remove(file);
        if (content == "fixture") {
            QVERIFY(QFile::copy(m_db, file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared with the bytes after the connect: whether it is accepted or refused, looking
        // into a file must not change it.
        const QByteArray before = f.readAll();
        f.close();
        Transaction t;
        t.setRequiredTables(required);
        QCOMPARE(t.connect(file), error.isEmpty() ? 0 : -1);
        QCOMPARE(t.sqlErrText(), error);
        QCOMPARE(t.isConnected(), error.isEmpty());
        if (t.isConnected())
            QCOMPARE(t.disconnect(), 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // By now t is disconnected or was never connected, so the select fails and count gives -1,
        // even for the copy of the fixture.
        QCOMPARE(count(t, "SELECT count(*) FROM T_Item"), -1);
    }

    // The mark <folder> stands for the program folder of the running test, known only later, and
    // is replaced in both columns before use.
    void dataSourceFromTheRegistry_data()
    {
        QTest::addColumn<QString>("dbq"); // written under the data source; "-" writes none
        QTest::addColumn<QString>("dbParm");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errorPart");

        const QString cs = "ConnectString='DSN=brixsoftdb01;UID=admin;PWD=qzxtrpanel58'";
        // Backslashes and the spelling DataBase must lead to the file that is on disk as
        // Database/Database.mdb, also where file names depend on case.
        QTest::newRow("start-up's path, other case") << "<folder>\\DataBase\\DataBase.mdb" << cs << 0 << "";
        QTest::newRow("relative to the program folder") << "\\Database\\Database.mdb" << cs << 0 << "";
        QTest::newRow("DSN names not case") << "<folder>\\Database\\Database.mdb"
                                            << "ConnectString='dsn=BRIXSOFTDB01;uid=admin;pwd=x'" << 0 << "";
        // With no entry written the name cannot be resolved, and the error has to say which data
        // source it was.
        QTest::newRow("data source missing") << "-" << cs << -1 << "brixsoftdb01";
        QTest::newRow("database file missing") << "<folder>\\Database\\Nope.mdb" << cs << -1 << "not found";
        QTest::newRow("DBQ in the connect string") << "-"
                                                   << "ConnectString='DBQ=\\Database\\Database.mdb'" << 0 << "";
        QTest::newRow("plain path") << "-"
                                    << "<folder>/Database/Database.mdb" << 0 << "";
        QTest::newRow("empty parameters") << "-"
                                          << "" << -1 << "empty";
    }

    void dataSourceFromTheRegistry()
    {
        QFETCH(QString, dbq);
        QFETCH(QString, dbParm);
        QFETCH(int, code);
        QFETCH(QString, errorPart);

        tarvo::test::ProgramFolder folder;
        QVERIFY(QDir().mkpath(folder.filePath("Database")));
        // The copy is the SQLite test database under another extension, so the connect must go by
        // the content and not by the name.
        QVERIFY(QFile::copy(m_db, folder.filePath("Database/Database.mdb")));
        if (dbq != "-") {
            rt::Registry::user().setString(rt::dataSourceKey("brixsoftdb01"), "DBQ",
                                           QString(dbq).replace("<folder>", folder.path()));
        }
        Transaction t;
        t.setDbms("ODBC");
        t.setAutoCommit(false);
        t.setDbParm(QString(dbParm).replace("<folder>", folder.path()));
        QCOMPARE(t.connect(), code);
        if (code == 0) {
            // Both paths are brought to canonical form, so a link in the temporary folder's path
            // does not count as a difference.
            QCOMPARE(QFileInfo(t.databasePath()).canonicalFilePath(),
                     QFileInfo(folder.filePath("Database/Database.mdb")).canonicalFilePath());
            QCOMPARE(count(t, "SELECT count(*) FROM T_Item"), 2);
        } else {
            QVERIFY2(t.sqlErrText().contains(errorPart, Qt::CaseInsensitive), qPrintable(t.sqlErrText()));
            // The password in the connect string must not turn up in the error text, whatever the
            // failure.
            QVERIFY(!t.sqlErrText().contains("qzxtrpanel58"));
            QVERIFY(!t.isConnected());
            // A failed connect makes no database file.
            QVERIFY(!QFileInfo::exists(folder.filePath("Database/Nope.mdb")));
        }
    }

    void scriptRunsStatementsInOrder()
    {
        QCOMPARE(m_t.executeScript("INSERT INTO T_Key VALUES (1, 'a');\nINSERT INTO T_Key VALUES (2, 'b');"), 0);
        QCOMPARE(count(m_t, "SELECT count(*) FROM T_Key"), 2);
        QCOMPARE(m_t.executeScript("INSERT INTO T_Key VALUES (3, 'c');\n\nINSERT INTO T_Nope VALUES (1);"), -1);
        QVERIFY2(m_t.sqlErrText().startsWith("line 3:"), qPrintable(m_t.sqlErrText()));
    }

    // Comparing addresses shows that each call gives the same object. The other checks read its
    // starting settings, which holds as long as no test here changes them.
    void sqlcaIsOneObject()
    {
        QCOMPARE(&rt::sqlca(), &rt::sqlca());
        QCOMPARE(rt::sqlca().dbms(), QString("ODBC"));
        QVERIFY(!rt::sqlca().autoCommit());
    }
};

// With --take-keys and its three values the process plays the child: it exits with 0 when every
// unit committed, 1 when one failed and 2 when it could not connect. The parent test accepts only
// 0. Any other arguments go to QtTest.
int main(int argc, char** argv)
{
    // Made before the roles part: the test asks it for the path of this program to start the child
    // from.
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--take-keys") == 0) {
        // The second client of twoProcessesTakeDistinctKeys.
        Transaction t;
        if (t.connect(QString::fromLocal8Bit(argv[2])) != 0)
            return 2;
        std::fputs("ready\n", stdout);
        // Output to a pipe is buffered, so without the flush the line would stay here while the
        // parent waits for it and gives up after ten seconds.
        std::fflush(stdout);
        const QString go = QString::fromLocal8Bit(argv[4]);
        // The connection is already made, so from the moment the file appears both processes
        // compete at once and neither has a head start from connecting.
        while (!QFileInfo::exists(go))
            QThread::msleep(1);
        return takeKeys(t, "child", QByteArray(argv[3]).toInt()) == 0 ? 0 : 1;
    }
    TestTransaction tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_transaction.moc"
