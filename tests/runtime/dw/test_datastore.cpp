/*
 * Runs DataStore end to end against a real database file: layouts are created from text, rows are
 * retrieved, filtered, sorted, edited, written back, moved between buffers, imported and exported,
 * and the console program is started as a process of its own. Before each test, init() gives the
 * shared transaction a newly built database of three goods. Most tests then call open(), which
 * creates a store from the common layout, binds the transaction and retrieves. The row numbers
 * they use rest on that layout's stored sort: A01, A03, B02 as rows 1, 2, 3. Written data is
 * checked by reading the tables straight through the transaction, and the SQL by a preview
 * callback on the store.
 */
#include "runtime/core/clock.h"
#include "runtime/core/error.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/transaction.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using rt::Buffer;
using rt::DataStore;
using rt::Decimal;
using rt::RowStatus;
using rt::Transaction;
using rt::Value;

// Lets Qt's meta-type system carry the status, for example in a QVariant. The macro specialises a
// Qt template, so it has to stand outside every namespace.
Q_DECLARE_METATYPE(rt::RowStatus)

namespace {

// The order by price descending is 12.5, 2, 0.1, so A01, A03, B02, while the order by IID is A01,
// B02, A03. A test can therefore tell the layout's sort from the query's ORDER BY. A03 carries the
// edge values, a quantity of 0 and a null date. Many expected results below are worked out from
// these rows, so a changed value here changes them too.
const char* kFixture = R"sql(
CREATE TABLE T_Goods (IID INTEGER PRIMARY KEY, Code TEXT COLLATE NOCASE, Name TEXT, Price DECIMAL(18,2),
  Qty INTEGER, NDate DATETIME);
INSERT INTO T_Goods VALUES (1, 'A01', '螺丝', 12.5, 3, '2017-12-09 08:05:31');
INSERT INTO T_Goods VALUES (2, 'B02', '螺母', 0.1, 10, '2018-01-02 10:00:00');
INSERT INTO T_Goods VALUES (3, 'A03', '垫圈', 2, 0, NULL);
)sql";

// Goods by code prefix, sorted by price descending as stored in the layout;
// c_amount per row, s_amount over the shown rows.
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=80)
summary(height=80)
table(column=(type=long key=yes name=iid dbname="T_Goods.IID")
 column=(type=char(10) update=yes updatewhereclause=yes name=code dbname="T_Goods.Code")
 column=(type=char(40) update=yes updatewhereclause=yes name=name dbname="T_Goods.Name")
 column=(type=decimal(2) update=yes updatewhereclause=yes name=price dbname="T_Goods.Price" initial="1.5")
 column=(type=long update=yes updatewhereclause=yes name=qty dbname="T_Goods.Qty")
 column=(type=datetime update=yes updatewhereclause=yes name=ndate dbname="T_Goods.NDate")
 retrieve="SELECT IID, Code, Name, Price, Qty, NDate FROM T_Goods WHERE Code LIKE :as_code || '%' ORDER BY IID"
 update="T_Goods" updatewhere=1 updatekeyinplace=no arguments=(("as_code", string)) sort="price D")
column(name=code visible="1" band=detail id=2 x="9" y="4" height="68" width="300")
compute(name=c_amount visible="1" band=detail expression="price * qty" x="320" y="4" height="68" width="300")
compute(name=c_double visible="1" band=detail expression="c_amount * 2" x="640" y="4" height="68" width="300")
compute(name=s_amount visible="1" band=summary expression="sum(price * qty for all)" x="320" y="4" height="68" width="300")
compute(name=s_camount visible="1" band=summary expression="sum(c_amount for all) + count(iid for all)" x="640" y="4" height="68" width="300")
)dw";

// Two group levels: kind, then sub within kind; each trailer sums its group.
const char* kGrouped = R"dw(release 1;
rizazarori(units=0 processing=0)
header(height=80)
detail(height=80)
summary(height=80)
table(column=(type=char(1) name=kind dbname="kind")
 column=(type=char(1) name=sub dbname="sub")
 column=(type=decimal(2) name=amount dbname="amount"))
group(level=1 header.height=40 trailer.height=30 by=("kind" ) )
group(level=2 header.height=40 trailer.height=30 by=("sub" ) )
compute(name=s_kind visible="1" band=trailer.1 expression="sum(amount for group 1)" x="320" y="4" height="68" width="300")
compute(name=s_sub visible="1" band=trailer.2 expression="sum(amount for group 2)" x="320" y="4" height="68" width="300")
compute(name=s_all visible="1" band=summary expression="sum(amount for all)" x="320" y="4" height="68" width="300")
compute(name=s_page visible="1" band=footer expression="sum(amount for page)" x="320" y="4" height="68" width="300")
)dw";

// Collects one item per shown row, top to bottom. Rows in the filter or delete buffer do not
// appear, so a comparison checks both which rows are shown and their order.
QStringList column(const DataStore& ds, const char* name)
{
    QStringList out;
    // Rows count from 1, and the last one is rowCount() itself.
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << ds.getItemString(r, QString::fromLatin1(name));
    return out;
}

// One statement as the preview callback receives it. Text and values are kept apart, so that a
// test can prove a value was bound and not written into the SQL.
struct Statement {
    QString sql;
    QList<Value> params;
};

} // namespace

// Qt Test calls the private slots in the order they are declared and feeds a slot from the
// function of the same name ending in _data. The members outlive the single test, so whatever a
// test leaves in them is seen by the next one, except for what freshFixture() replaces.
class TestDataStore : public QObject {
    Q_OBJECT

private:
    // Holds the databases, scripts and exported files of the whole run and removes them when
    // destroyed. It is declared before m_t, so it is destroyed after it, and the transaction ends
    // while its database file still exists.
    QTemporaryDir m_dir;
    QString m_db;
    // Counts up with each fixture, so the files are goods1.db, goods2.db and so on, and no test
    // meets the rows of an earlier one.
    int m_n = 0;
    Transaction m_t;

    // A fresh copy of the fixture for each test, connected to m_t.
    void freshFixture()
    {
        // Lets go of the previous test's database before m_db names the next one.
        m_t.disconnect();
        m_db = m_dir.filePath(QStringLiteral("goods%1.db").arg(++m_n));
        const QString script = m_dir.filePath(QStringLiteral("fixture.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kFixture);
        // The script is read by its path below, so the buffered bytes have to be in the file by
        // then.
        f.close();
        QString error;
        QVERIFY2(rt::createDatabase(m_db, {script}, &error), qPrintable(error));
        QCOMPARE(m_t.connect(m_db), 0);
    }

    // The code is the prefix the layout's query looks for: the default, an empty text, gives the
    // pattern '%' and all three rows, and "B" gives B02 alone. A check that fails in here returns
    // from this helper only; the calling test is marked as failed but goes on with its next line.
    void open(DataStore& ds, const Value& code = Value(""))
    {
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        ds.setTransObject(m_t);
        // Zero rows is a valid answer; a failed retrieve gives -1.
        QVERIFY(ds.retrieve({code}) >= 0);
    }

    // Reads the table without any DataStore, over the connection the stores write through, so
    // changes not yet committed are seen too. The condition is put into the SQL as text, so
    // callers pass fixed conditions. The layout's scales play no part here: a price shows as 0.1,
    // not 0.10.
    QStringList dbRows(const QString& where = QStringLiteral("1=1"))
    {
        rt::RowSet rs;
        m_t.select(
            QStringLiteral("SELECT IID, Code, Name, Price, Qty, NDate FROM T_Goods WHERE %1 ORDER BY IID").arg(where),
            {}, rs);
        QStringList out;
        for (int r = 1; r <= rs.rowCount(); ++r) {
            QStringList f;
            // A null is spelled out, because otherwise it would look like an empty text. One test
            // below relies on the difference: "1|A01||12.5" has an empty name, not a null one.
            for (int c = 1; c <= rs.columnCount(); ++c)
                f << (rs.value(r, c).isNull() ? QStringLiteral("<null>") : rs.value(r, c).toString());
            out << f.join(u'|');
        }
        return out;
    }

private slots:
    // Runs once, before the first test. If it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before every test and again for each of its data rows, so even the rows of one table of
    // cases do not see each other's writes.
    void init() { freshFixture(); }

    // --- retrieve ---

    // "today" and "now" as a column's initial value read the runtime's clock,
    // so that a fixed clock fixes new rows too.
    void initialTodayAndNowReadTheClock_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QDateTime>("expected");
        // The clock stands at 10:20:30, and "today" takes its date at midnight.
        QTest::newRow("today") << "today" << QDateTime(QDate(2019, 3, 4), QTime(0, 0));
        QTest::newRow("now") << "now" << QDateTime(QDate(2019, 3, 4), QTime(10, 20, 30));
        // The keyword is recognised in either case.
        QTest::newRow("now in capitals") << "NOW" << QDateTime(QDate(2019, 3, 4), QTime(10, 20, 30));
    }
    void initialTodayAndNowReadTheClock()
    {
        QFETCH(QString, initial);
        QFETCH(QDateTime, expected);
        // Stays in scope to the end of the test, so it covers both the create and the insert that
        // uses the initial value.
        rt::FixedClock clock(QDateTime(QDate(2019, 3, 4), QTime(10, 20, 30)));
        DataStore ds;
        // A table with a single column is layout enough; bands and visible objects are not needed
        // to hold rows.
        QCOMPARE(ds.create(QStringLiteral("release 1;\r\ntable(column=(type=datetime name=d dbname=\"d\" initial=\"%1\"))\r\n")
                               .arg(initial)),
                 1);
        // Row 0 as the place to insert means after the last row. The result is the new row's
        // number.
        QCOMPARE(ds.insertRow(0), 1);
        QCOMPARE(ds.getItemDateTime(1, "d"), expected);
    }

    void retrieveBindsArguments_data()
    {
        QTest::addColumn<Value>("code");
        QTest::addColumn<QStringList>("codes");
        // The query orders by IID, which would give A01, B02, A03; the layout's own "price D" is
        // applied after it.
        QTest::newRow("all, stored sort") << Value("") << QStringList{"A01", "A03", "B02"};
        // The small letter finds codes starting with a capital: the match ignores case.
        QTest::newRow("prefix") << Value("a") << QStringList{"A01", "A03"};
        // Bound as a value, the whole text is the prefix to look for, and no code starts with it.
        // Put into the SQL as text it would have matched every row.
        QTest::newRow("quote is data") << Value("x' OR '1'='1") << QStringList{};
        // A null joined to '%' is null, and LIKE against null is not true for any row. An empty
        // text, by contrast, finds them all.
        QTest::newRow("null matches nothing") << Value() << QStringList{};
    }
    void retrieveBindsArguments()
    {
        QFETCH(Value, code);
        QFETCH(QStringList, codes);
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        ds.setTransObject(m_t);
        QList<Statement> sent;
        // The callback holds a reference to the list, so it may be called only while this test's
        // locals exist.
        ds.setSqlPreview([&](const QString& sql, const QList<Value>& p) { sent.append({sql, p}); });
        // The result of a retrieve is the number of rows.
        QCOMPARE(ds.retrieve({code}), int(codes.size()));
        QCOMPARE(column(ds, "code"), codes);
        QCOMPARE(sent.size(), 1);
        // The named argument becomes a placeholder and the rest of the query stays as the layout
        // has it. The % sign belongs to the SQL, not to the value.
        QCOMPARE(sent[0].sql,
                 QStringLiteral(
                     "SELECT IID, Code, Name, Price, Qty, NDate FROM T_Goods WHERE Code LIKE ? || '%' ORDER BY IID"));
        QCOMPARE(sent[0].params.size(), 1);
        // A retrieve that finds rows makes the first one current; without rows the current row is
        // 0.
        QCOMPARE(ds.getRow(), codes.isEmpty() ? 0 : 1);
    }

    // A layout handed over parsed and changed works as its written text does:
    // the change, the stored sort, computed fields and the retrieve.
    void createFromParsedLayout()
    {
        std::optional<rt::Layout> parsed = rt::Layout::parse(QString::fromUtf8(kLayout));
        QVERIFY(parsed);
        // One call takes several assignments separated by blanks. An empty result means that all
        // of them worked; otherwise it would hold the error.
        QCOMPARE(parsed->modify(QStringLiteral("code.Border='2' c_double.Expression='c_amount * 3'")), QString());
        DataStore fromText, fromLayout;
        // The text has to be taken first, because the next line moves the parsed layout away.
        QCOMPARE(fromText.create(parsed->syntax()), 1);
        QCOMPARE(fromLayout.create(std::move(*parsed)), 1);
        for (DataStore* ds : {&fromText, &fromLayout}) {
            ds->setTransObject(m_t);
            QVERIFY(ds->retrieve({Value("")}) > 0);
        }
        // Several properties asked for in one call are answered one per line, in the order asked.
        QCOMPARE(fromLayout.describe(QStringLiteral("code.Border c_double.Expression")),
                 QStringLiteral("2\nc_amount * 3"));
        QCOMPARE(fromLayout.rowCount(), fromText.rowCount());
        // c_double shows that the changed expression is in use, and s_camount that an aggregate
        // over a computed field still works. A summary field can be read at any row.
        for (int r = 1; r <= fromText.rowCount(); ++r)
            for (const char* c : {"code", "c_double", "s_camount"})
                QCOMPARE(fromLayout.getItemString(r, QString::fromLatin1(c)),
                         fromText.getItemString(r, QString::fromLatin1(c)));
    }

    void retrieveTypesItemsByColumn()
    {
        DataStore ds;
        open(ds);
        // Row 1 is A01 (highest price).
        QCOMPARE(ds.getItem(1, "price"), Value(*Decimal::parse(u"12.50")));
        // Names are found in any case, and the text has the two decimals of the layout's
        // decimal(2), although the database holds 12.5.
        QCOMPARE(ds.getItemString(1, "PRICE"), QStringLiteral("12.50"));
        QCOMPARE(ds.getItem(1, "qty").type(), rt::Type::Long);
        QCOMPARE(ds.getItemDateTime(1, "ndate"), QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
        // Columns can also be given by number, counted from 1 in the layout's order, so 6 is
        // ndate. Asked for as a date, the item drops its time of day.
        QCOMPARE(ds.getItemDate(1, 6), QDate(2017, 12, 9));
        QCOMPARE(ds.getItemNumber(1, "price"), 12.5);
        // Row 2 is A03, whose date is null in the fixture.
        QVERIFY(ds.getItem(2, "ndate").isNull());
        QCOMPARE(ds.getItemString(1, "name"), QStringLiteral("螺丝"));
        // A row past the end and an unknown name throw; neither passes for a null item.
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, ds.getItem(4, "code"));
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, ds.getItem(1, "nosuch"));
        // Column 0 asks for the status of the row as a whole.
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::NotModified);
    }

    // Each case stores one value and reads it twice, through the transaction and through a store.
    // The expected value is never written down here: the transaction's reading is the measure, and
    // the store has to agree with it.
    void retrieveReadsItemsAsTheTransactionDoes_data()
    {
        QTest::addColumn<QString>("declared"); // the table's column type
        QTest::addColumn<QString>("stored");   // SQL of the stored value
        QTest::addColumn<QString>("type");     // the layout's column type
        QTest::newRow("integer") << "INTEGER"
                                 << "42"
                                 << "long";
        QTest::newRow("integer into decimal") << "INTEGER"
                                              << "42"
                                              << "decimal(2)";
        QTest::newRow("integer into text") << "INTEGER"
                                           << "5"
                                           << "char(4)";
        QTest::newRow("real decimal") << "NUMERIC"
                                      << "12.35"
                                      << "decimal(2)";
        QTest::newRow("decimal of other scale") << "NUMERIC"
                                                << "12.5"
                                                << "decimal(2)";
        // The layout's type names no number of digits here, in contrast to the decimal(2) cases.
        QTest::newRow("decimal of no scale") << "DECIMAL(18,4)"
                                             << "7.125"
                                             << "decimal";
        QTest::newRow("decimal stored as text") << "NUMERIC"
                                                << "'3.10'"
                                                << "decimal(2)";
        QTest::newRow("real") << "REAL"
                              << "0.1"
                              << "number";
        QTest::newRow("chinese") << "TEXT"
                                 << "'不锈钢螺丝 M5'"
                                 << "char(20)";
        // The middle character lies outside the 16-bit range, so a QString needs two units for it
        // and the text has 4 units for 3 characters.
        QTest::newRow("beyond the basic plane") << "TEXT"
                                                << "'a😀b'"
                                                << "char(4)";
        QTest::newRow("empty text") << "TEXT"
                                    << "''"
                                    << "char(4)";
        // The first three bytes are the UTF-8 byte-order mark, which some decoders drop at the
        // start of a text. Both ways of reading must treat it alike.
        QTest::newRow("byte-order mark") << "TEXT"
                                         << "CAST(X'EFBBBF41' AS TEXT)"
                                         << "char(4)";
        // C3 announces a two-byte character, but 28 cannot be its second byte.
        QTest::newRow("broken sequence") << "TEXT"
                                         << "CAST(X'C328' AS TEXT)"
                                         << "char(4)";
        // These two bytes spell a slash in a longer form than UTF-8 allows, so a decoder must not
        // read them as "/".
        QTest::newRow("overlong slash") << "TEXT"
                                        << "CAST(X'C0AF' AS TEXT)"
                                        << "char(4)";
        // The bytes follow the pattern of a three-byte character, but the result would be half of
        // a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("encoded surrogate") << "TEXT"
                                           << "CAST(X'EDA080' AS TEXT)"
                                           << "char(4)";
        // This sequence is well formed; only the code point it gives, U+FFFE, is set aside as a
        // non-character.
        QTest::newRow("non-character") << "TEXT"
                                       << "CAST(X'EFBFBE' AS TEXT)"
                                       << "char(4)";
        // After the letter A come the first two bytes of a three-byte character, and the text ends
        // before the third.
        QTest::newRow("cut off at the end") << "TEXT"
                                            << "CAST(X'41E89E' AS TEXT)"
                                            << "char(4)";
        QTest::newRow("text into long") << "TEXT"
                                        << "'123'"
                                        << "long";
        QTest::newRow("datetime") << "DATETIME"
                                  << "'2017-12-09 08:05:31'"
                                  << "datetime";
        QTest::newRow("datetime with milliseconds") << "DATETIME"
                                                    << "'2017-12-09 08:05:31.25'"
                                                    << "datetime";
        QTest::newRow("datetime of a date") << "DATETIME"
                                            << "'2017-12-09'"
                                            << "datetime";
        // A column declared as DATETIME may still hold any text. If that text cannot be converted,
        // the expected item is null.
        QTest::newRow("datetime not a date") << "DATETIME"
                                             << "'soon'"
                                             << "datetime";
        QTest::newRow("datetime into date") << "DATETIME"
                                            << "'2017-12-09 08:05:31'"
                                            << "date";
        QTest::newRow("date") << "DATE"
                              << "'2017-12-09'"
                              << "date";
        QTest::newRow("time") << "TIME"
                              << "'08:05'"
                              << "time";
        QTest::newRow("null") << "INTEGER"
                              << "NULL"
                              << "long";
        // An empty declaration makes the column one without a type, so only the stored value
        // itself tells what it is.
        QTest::newRow("untyped expression") << ""
                                            << "'x'"
                                            << "char(4)";
    }
    void retrieveReadsItemsAsTheTransactionDoes()
    {
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        QFETCH(QString, type);
        // The name can be the same in every case, since each data row starts with a new database.
        QCOMPARE(m_t.execute(QStringLiteral("CREATE TABLE T_Mix (v %1)").arg(declared)), 0);
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Mix VALUES (%1)").arg(stored)), 0);
        // What the transaction reads, converted to the column's type where it is of another.
        rt::RowSet rs;
        QCOMPARE(m_t.select(QStringLiteral("SELECT v FROM T_Mix"), {}, rs), 0);
        const rt::ColumnType t = rt::ColumnType::parse(type);
        Value expected = rs.value(1, 1);
        // Converts only where the layout asks for something else than was read: another type, or a
        // decimal with another number of digits. A decimal 12.5 for decimal(2) has scale 1, not 2,
        // and becomes 12.50. A negative scale stands for none fixed, so the value keeps its own.
        // Nulls stay as they are, and a conversion that fails counts as null.
        if (!expected.isNull()
            && (expected.type() != t.type
                || (t.type == rt::Type::Decimal && t.scale >= 0 && expected.asDecimal().scale() != t.scale)))
            expected = rt::toColumnType(expected, t, false).value_or(Value());
        DataStore ds;
        QCOMPARE(
            ds.create(
                QStringLiteral(
                    "release 1;\r\ntable(column=(type=%1 name=v dbname=\"T_Mix.v\") retrieve=\"SELECT v FROM T_Mix\")\r\n")
                    .arg(type)),
            1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.retrieve(), 1);
        const Value got = ds.getItem(1, "v");
        QCOMPARE(got.type(), expected.type());
        // A null is never asked for its text; it counts as an empty one on both sides.
        QCOMPARE(got.isNull() ? QString() : got.toString(), expected.isNull() ? QString() : expected.toString());
        // The text form need not show every part of the moment, such as the milliseconds, so the
        // values are compared as well.
        if (got.type() == rt::Type::DateTime)
            QCOMPARE(got.asDateTime(), expected.asDateTime());
        // Counts 16-bit units, so a dropped mark or a replacement of another length shows up as a
        // number in the failure message.
        if (got.type() == rt::Type::String)
            QCOMPARE(got.asString().size(), expected.asString().size());
    }

    void retrieveFailsWithoutChangingRows()
    {
        DataStore ds;
        open(ds);
        // Setting the query checks no table names. The missing table comes to light only when the
        // retrieve runs.
        QCOMPARE(ds.setSQLSelect("SELECT IID FROM T_Nothing"), 1);
        QCOMPARE(ds.retrieve({}), -1);
        // The three rows from open() are still there, so a failed query does not empty the store.
        QCOMPARE(ds.rowCount(), 3);
        // The failure can be read from the transaction too, not only from the store's result.
        QCOMPARE(m_t.sqlCode(), -1);
        QCOMPARE(ds.getSQLSelect(), QStringLiteral("SELECT IID FROM T_Nothing"));
        // The new query has become part of the layout, where describe finds it.
        QCOMPARE(ds.describe("rizazarori.table.select"), QStringLiteral("SELECT IID FROM T_Nothing"));
    }

    void retrieveRejectsUndeclaredArgument()
    {
        DataStore ds;
        open(ds);
        // The layout declares as_code and nothing else, so :other has no value to take.
        ds.setSQLSelect("SELECT IID, Code FROM T_Goods WHERE Code = :other");
        QCOMPARE(ds.retrieve({Value("A01")}), -1);
        // The message names the argument, which tells a maintainer which one to declare.
        QVERIFY(ds.lastError().contains("other"));
    }

    void retrieveBindsSelectValues()
    {
        DataStore ds;
        open(ds);
        // A quote in the value is data; the "?" inside the literal is text.
        QCOMPARE(
            ds.setSQLSelect("SELECT IID, Code FROM T_Goods WHERE Code = ? OR Code = '?'", {Value("A01' OR '1'='1")}),
            1);
        // One value for one placeholder. Had the quoted question mark been counted as a second
        // one, this would give -1 like the last case of this test.
        QCOMPARE(ds.retrieve(), 0);
        QCOMPARE(ds.setSQLSelect("SELECT IID, Code FROM T_Goods WHERE Code = ?", {Value("B02")}), 1);
        QCOMPARE(ds.retrieve(), 1);
        // The query delivers two columns to a layout of six, and the retrieve still succeeds.
        QCOMPARE(ds.getItemString(1, "code"), QStringLiteral("B02"));
        QCOMPARE(ds.retrieve(), 1); // the values stay for the next retrieve
        // Fewer values than placeholders retrieves nothing.
        QCOMPARE(ds.setSQLSelect("SELECT IID, Code FROM T_Goods WHERE Code = ? AND Code = ?", {Value("B02")}), 1);
        // The wrong number of values is noticed here, not when the query is set: that call still
        // answers 1.
        QCOMPARE(ds.retrieve(), -1);
        QVERIFY(ds.lastError().contains("placeholders"));
    }

    // --- filter ---

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("hidden");
        QTest::newRow("number") << "qty > 0" << QStringList{"A01", "B02"} << 1;
        QTest::newRow("text") << "code = 'B02'" << QStringList{"B02"} << 2;
        QTest::newRow("function") << "left(code, 1) = 'A'" << QStringList{"A01", "A03"} << 1;
        // The amounts are 37.50, 0.00 and 1.00. B02 sits exactly on the limit and is hidden, since
        // the comparison is strict.
        QTest::newRow("computed field") << "c_amount > 1" << QStringList{"A01"} << 2;
        // A03 has no date, and a comparison with null does not show the row. A01 is from
        // 2017-12-09 and fails for its date.
        QTest::newRow("null is false") << "ndate > 2017-12-31" << QStringList{"B02"} << 2;
        QTest::newRow("none") << "" << QStringList{"A01", "A03", "B02"} << 0;
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        QFETCH(int, hidden);
        DataStore ds;
        open(ds);
        // A filter that hid everything first: the new one sees every row.
        QCOMPARE(ds.setFilter("1 = 0"), 1);
        QCOMPARE(ds.filter(), 1);
        QCOMPARE(ds.rowCount(), 0);
        QCOMPARE(ds.setFilter(filter), 1);
        // setFilter() only stores the expression; the rows move when filter() is called.
        QCOMPARE(ds.filter(), 1);
        // Puts the rows back into the stored "price D" order, so the comparison does not depend on
        // the order in which they return from the filter buffer.
        QCOMPARE(ds.sort(), 1);
        QCOMPARE(column(ds, "code"), shown);
        QCOMPARE(ds.filteredCount(), hidden);
    }

    void filterKeepsHiddenValuesAndStatus()
    {
        DataStore ds;
        open(ds);
        QCOMPARE(ds.setItem(3, "name", Value("改过")), 1); // B02
        ds.setFilter("code <> 'B02'");
        ds.filter();
        QCOMPARE(ds.rowCount(), 2);
        // The filter buffer has its own numbering from 1, so what was row 3 is row 1 there.
        QCOMPARE(ds.getItemString(1, "name", Buffer::Filter), QStringLiteral("改过"));
        QCOMPARE(ds.getItemStatus(1, 0, Buffer::Filter), RowStatus::DataModified);
        // Hidden rows count as modified as well, so a caller asking whether there is something to
        // save is not misled by a filter.
        QCOMPARE(ds.modifiedCount(), 1);
        ds.setFilter("");
        ds.filter();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(ds.getItemString(3, "name"), QStringLiteral("改过"));
        QCOMPARE(ds.getItemStatus(3, "name"), RowStatus::DataModified);
    }

    // Rows go whole into an empty buffer: order, values and status as when
    // they moved one by one, both ways.
    void everyRowHiddenThenShownAgain()
    {
        DataStore ds;
        open(ds);
        QCOMPARE(ds.setItem(2, "name", Value("改过")), 1);
        const QStringList before = column(ds, "code");
        // Each "1 = 0" hides everything, and the filter after it shows everything again in a
        // different way: no filter at all, a text pattern, and a condition on a number that also
        // allows null.
        for (const char* f : {"1 = 0", "", "1 = 0", "code like '%'", "1 = 0", "qty >= 0 or isnull(qty)"}) {
            QCOMPARE(ds.setFilter(QString::fromLatin1(f)), 1);
            QCOMPARE(ds.filter(), 1);
            // Wrapped in a QByteArray to compare the characters; == on two char pointers would
            // compare addresses.
            if (QByteArray(f) == "1 = 0") {
                QCOMPARE(ds.rowCount(), 0);
                QCOMPARE(ds.filteredCount(), int(before.size()));
                // The changed row is still the second one, so the order holds inside the filter
                // buffer too.
                QCOMPARE(ds.getItemString(2, "name", Buffer::Filter), QStringLiteral("改过"));
                continue;
            }
            QCOMPARE(column(ds, "code"), before);
            QCOMPARE(ds.filteredCount(), 0);
            QCOMPARE(ds.getItemStatus(2, "name"), RowStatus::DataModified);
        }
    }

    void filterBeforeRetrieveApplies()
    {
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.setFilter("qty >= 3"), 1);
        // The filter is applied by the retrieve itself, without a call to filter(), and the result
        // counts only the rows that pass: quantities 3 and 10, but not 0.
        QCOMPARE(ds.retrieve({Value("")}), 2);
        QCOMPARE(column(ds, "code"), (QStringList{"A01", "B02"}));
        QCOMPARE(ds.describe("rizazarori.table.filter"), QStringLiteral("qty >= 3"));
    }

    // A search typed again and again over the same rows, then a retrieve
    // under it: the retrieve's own pass tests the new rows' names.
    void searchAgainOverRetrievedRows()
    {
        DataStore ds;
        open(ds);
        for (int i = 0; i < 3; ++i) {
            // The same text is set each time, so a store that remembers earlier results has every
            // reason to reuse them.
            QCOMPARE(ds.setFilter("name like '%螺%' or name like '%垫%'"), 1);
            QCOMPARE(ds.filter(), 1);
            QCOMPARE(ds.rowCount(), 3);
        }
        // Gives B02 a name that matches neither pattern, behind the store's back.
        QCOMPARE(m_t.execute("UPDATE T_Goods SET Name = '扳手' WHERE IID = 2"), 0);
        // Two rows, not three: a result remembered from the earlier passes would still show B02.
        QCOMPARE(ds.retrieve({Value("")}), 2);
        QCOMPARE(column(ds, "code"), (QStringList{"A01", "A03"}));
        QCOMPARE(ds.filter(), 1);
        QCOMPARE(column(ds, "code"), (QStringList{"A01", "A03"}));
    }

    void invalidFilterKeepsTheOld_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("syntax") << "qty >";
        QTest::newRow("unknown column") << "nosuch = 1";
        // The quote is never closed.
        QTest::newRow("open text") << "code = 'A";
    }
    void invalidFilterKeepsTheOld()
    {
        QFETCH(QString, filter);
        DataStore ds;
        open(ds);
        ds.setFilter("qty > 0");
        QCOMPARE(ds.setFilter(filter), -1);
        // A refused expression leaves the stored one in place, and the lines below show that it
        // still works.
        QCOMPARE(ds.filterText(), QStringLiteral("qty > 0"));
        ds.filter();
        QCOMPARE(ds.rowCount(), 2);
    }

    // --- sort ---

    void sort_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("ascending") << "code A" << QStringList{"A01", "A03", "B02"};
        QTest::newRow("descending") << "code D" << QStringList{"B02", "A03", "A01"};
        // A key without a letter sorts upwards: quantities 0, 3, 10.
        QTest::newRow("key alone ascends") << "qty" << QStringList{"A03", "A01", "B02"};
        QTest::newRow("commas") << "qty D, code A" << QStringList{"B02", "A01", "A03"};
        // Keys may follow each other without a comma, because the A or D ends each one.
        QTest::newRow("blanks") << "qty D code A" << QStringList{"B02", "A01", "A03"};
        // The empty part after the last comma is not taken for a key.
        QTest::newRow("trailing comma") << "code D, " << QStringList{"B02", "A03", "A01"};
        // Amounts of 37.50, 1.00 and 0.00, computed for each row before sorting.
        QTest::newRow("computed field") << "c_amount D" << QStringList{"A01", "B02", "A03"};
        // The quantities 3, 0 and 10 leave 0, 0 and 1. A01 and A03 tie and are ordered by the
        // second key, code downwards, so A03 comes first and B02 last.
        QTest::newRow("expression") << "mod(qty, 3) A, code D" << QStringList{"A03", "A01", "B02"};
        // GB2312 order is pinyin order: 垫圈 (dian), 螺母 (mu), 螺丝 (si).
        QTest::newRow("chinese text") << "name A" << QStringList{"A03", "B02", "A01"};
    }
    void sort()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, codes);
        DataStore ds;
        open(ds);
        QCOMPARE(ds.setSort(keys), 1);
        QCOMPARE(ds.sort(), 1);
        QCOMPARE(column(ds, "code"), codes);
    }

    void sortRejectsUnknownKey()
    {
        DataStore ds;
        open(ds);
        QCOMPARE(ds.setSort("nosuch A"), -1);
        // The sort stored in the layout remains after the refusal.
        QCOMPARE(ds.sortText(), QStringLiteral("price D"));
    }

    void insertedRowsStayUntilSorted()
    {
        DataStore ds;
        open(ds);
        // The new row goes in before row 1 and takes its number.
        const int r = ds.insertRow(1);
        QCOMPARE(r, 1);
        ds.setItem(r, "code", Value("Z99"));
        ds.setSort("code A");
        // Neither the edit nor setSort() moves a row; only sort() below does.
        QCOMPARE(column(ds, "code"), (QStringList{"Z99", "A01", "A03", "B02"}));
        ds.sort();
        QCOMPARE(column(ds, "code"), (QStringList{"A01", "A03", "B02", "Z99"}));
    }

    // --- find ---

    void find_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("found");
        // Rows: A01, A03, B02
        QTest::newRow("first") << "left(code, 1) = 'A'" << 1 << 3 << 1;
        QTest::newRow("from row 2") << "left(code, 1) = 'A'" << 2 << 3 << 2;
        // The end row is searched too, but it is 2 here and B02 is row 3.
        QTest::newRow("end excludes") << "code = 'B02'" << 1 << 2 << 0;
        // A start behind the end searches upwards: row 3 does not match, row 2 does.
        QTest::newRow("backwards") << "left(code, 1) = 'A'" << 3 << 1 << 2;
        // An end past the last row is cut to the rows there are.
        QTest::newRow("end beyond rows") << "code = 'B02'" << 1 << 99 << 3;
        QTest::newRow("none") << "qty > 100" << 1 << 3 << 0;
        // An expression that cannot be used gives -1, which is distinct from 0 for nothing found.
        QTest::newRow("invalid") << "qty >" << 1 << 3 << -1;
        QTest::newRow("unknown name") << "nosuch = 1" << 1 << 3 << -1;
        // The filter set in the test hides A03, and find looks through the shown rows only.
        QTest::newRow("hidden row not found") << "code = 'A03'" << 1 << 3 << 0;
    }
    void find()
    {
        QFETCH(QString, expr);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, found);
        DataStore ds;
        open(ds);
        // The case is recognised by its tag, so renaming the data row would skip this setup and
        // make its expectation wrong.
        if (QByteArray(QTest::currentDataTag()) == "hidden row not found") {
            ds.setFilter("qty > 0");
            ds.filter();
        }
        QCOMPARE(ds.find(expr, start, end), found);
    }

    // --- computed fields and aggregates ---

    void computedAndSummaryFields()
    {
        DataStore ds;
        open(ds);
        // 12.50*3 + 2.00*0 + 0.10*10
        QCOMPARE(ds.getItemDecimal(1, "s_amount"), *Decimal::parse(u"38.5"));
        // A summary field has the same value at every row, and its name is found in any case.
        QCOMPARE(ds.getItemDecimal(3, "S_Amount"), *Decimal::parse(u"38.5"));
        // The amounts add up to 38.50, and the count of 3 rows brings that to 41.50.
        QCOMPARE(ds.getItemDecimal(1, "s_camount"), *Decimal::parse(u"41.5"));
        // A computed field may build on another one: c_amount is 37.50, doubled 75.
        QCOMPARE(ds.getItemDecimal(1, "c_double"), *Decimal::parse(u"75"));
        QCOMPARE(ds.evaluate("sum(qty for all)", 1), QStringLiteral("13"));
        // describe() evaluates an expression at a given row. Row 3 is B02, and 0.10 * 10 is 1.00.
        QCOMPARE(ds.describe("evaluate('c_amount', 3)"), QStringLiteral("1.00"));
        // An expression that fails answers "!" and does not throw.
        QCOMPARE(ds.evaluate("nosuch + 1", 1), QStringLiteral("!"));
        // Aggregates count the shown rows only.
        ds.setFilter("qty > 0");
        ds.filter();
        // Hiding A03 takes away nothing from the sum, as its amount is 0, but one from the count:
        // 38.50 + 2.
        QCOMPARE(ds.getItemDecimal(1, "s_camount"), *Decimal::parse(u"40.5"));
        ds.setItem(1, "qty", Value(4));
        // 12.50 * 4 + 0.10 * 10 is 51, so the edit above is in the aggregate at once.
        QCOMPARE(ds.getItemDecimal(2, "s_amount"), *Decimal::parse(u"51"));
        // A summary field answers on an empty store; a detail field does not.
        ds.setFilter("1 = 0");
        ds.filter();
        // Null and zero are both accepted for a sum over no rows.
        QCOMPARE(ds.getItem(1, "s_amount").isNull() || ds.getItemDecimal(1, "s_amount").isZero(), true);
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, ds.getItem(1, "c_amount"));
        QCOMPARE(ds.setItem(1, "c_amount", Value(1)), -1);
    }

    // --- status ---

    void statusAfterEdits()
    {
        DataStore ds;
        open(ds);
        // The text is converted to the column's type and rounded to its two decimals, so 13.456 is
        // kept as 13.46.
        QCOMPARE(ds.setItem(1, "price", Value("13.456")), 1);
        QCOMPARE(ds.getItemString(1, "price"), QStringLiteral("13.46"));
        // The last argument asks for the original value, the one the row was retrieved with.
        QCOMPARE(ds.getItemString(1, "price", Buffer::Primary, true), QStringLiteral("12.50"));
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::DataModified);
        QCOMPARE(ds.getItemStatus(1, "price"), RowStatus::DataModified);
        // The status is kept per item: a changed price marks the row, but not its quantity.
        QCOMPARE(ds.getItemStatus(1, "qty"), RowStatus::NotModified);
        // The same value still marks the item, as the runtime's setItem does.
        QCOMPARE(ds.setItem(2, "qty", Value(0)), 1);
        QCOMPARE(ds.getItemStatus(2, "qty"), RowStatus::DataModified);
        // A second change keeps the first original.
        ds.setItem(1, "price", Value(20));
        QCOMPARE(ds.getItemString(1, "price", Buffer::Primary, true), QStringLiteral("12.50"));
        // Refused conversions change nothing.
        QCOMPARE(ds.setItem(3, "qty", Value("abc")), -1);
        QCOMPARE(ds.getItemStatus(3, 0), RowStatus::NotModified);
        // The text has the form of a date, but February has no day 30.
        QCOMPARE(ds.setItem(3, "ndate", Value("2018-02-30")), -1);
        // Null is a valid value for an item, unlike a text that cannot be converted.
        QCOMPARE(ds.setItem(3, "ndate", Value()), 1);
        QVERIFY(ds.getItem(3, "ndate").isNull());

        const int r = ds.insertRow(0);
        QCOMPARE(r, 4);
        // Initial values do not count as edits, so the row stays New until an item is set.
        QCOMPARE(ds.getItemStatus(r, 0), RowStatus::New);
        QCOMPARE(ds.getItemString(r, "price"), QStringLiteral("1.50")); // initial value
        ds.setItem(r, "code", Value("N01"));
        QCOMPARE(ds.getItemStatus(r, 0), RowStatus::NewModified);

        // Deleting: retrieved rows wait in the delete buffer, new rows vanish.
        QCOMPARE(ds.deleteRow(r), 1);
        QCOMPARE(ds.deletedCount(), 0);
        // Row 3 came from the database, so it is kept in the delete buffer for the next update to
        // delete there.
        QCOMPARE(ds.deleteRow(3), 1);
        QCOMPARE(ds.deletedCount(), 1);
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.deleteRow(9), -1);

        // Declares the present state as saved: the delete buffer is emptied, the rows count as
        // unmodified, and the current values become the originals.
        QCOMPARE(ds.resetUpdate(), 1);
        QCOMPARE(ds.deletedCount(), 0);
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::NotModified);
        // The original is now the last value set, 20, and no longer the retrieved 12.50.
        QCOMPARE(ds.getItemString(1, "price", Buffer::Primary, true), QStringLiteral("20.00"));
    }

    // --- update ---

    void updateStatements_data()
    {
        QTest::addColumn<int>("where");
        QTest::addColumn<QStringList>("sql");
        const QString del0 = "DELETE FROM T_Goods WHERE IID = ?";
        // The row deleted is A03, whose date is null. It is therefore compared with IS NULL, since
        // "= ?" with a null would match no row.
        const QString del1 =
            "DELETE FROM T_Goods WHERE IID = ? AND Code = ? AND Name = ? AND Price = ? AND Qty = ? AND NDate IS NULL";
        // Price is in the list though the test never sets it, because its initial value fills it.
        // NDate has no value at all and is left out.
        const QString ins = "INSERT INTO T_Goods (IID, Code, Name, Price, Qty) VALUES (?, ?, ?, ?, ?)";
        // Deletes first, then the rows in their order.
        QTest::newRow("key only") << 0 << QStringList{del0, "UPDATE T_Goods SET Price = ?, Qty = ? WHERE IID = ?", ins};
        QTest::newRow("key and updatable")
            << 1
            << QStringList{
                   del1,
                   "UPDATE T_Goods SET Price = ?, Qty = ? WHERE IID = ? AND Code = ? AND Name = ? AND Price = ? AND Qty = ? AND NDate = ?",
                   ins};
        // A deleted row has no modified items, so its condition is the key alone, as in mode 0.
        // The update adds the two columns that were changed.
        QTest::newRow("key and modified")
            << 2
            << QStringList{del0, "UPDATE T_Goods SET Price = ?, Qty = ? WHERE IID = ? AND Price = ? AND Qty = ?", ins};
    }
    void updateStatements()
    {
        QFETCH(int, where);
        QFETCH(QStringList, sql);
        DataStore ds;
        open(ds);
        QCOMPARE(ds.modify(QStringLiteral("rizazarori.table.updatewhere=%1").arg(where)), QString());
        // Rows: A01 (1), A03 (3), B02 (2)
        ds.setItem(1, "price", Value(*Decimal::parse(u"11.00")));
        ds.setItem(1, "qty", Value(4));
        // Takes out A03, so B02 moves up to row 2 and the rows added below become 3 and 4.
        ds.deleteRow(2);
        const int r = ds.insertRow(0);
        ds.setItem(r, "iid", Value(9));
        ds.setItem(r, "code", Value("C09"));
        ds.setItem(r, "name", Value("O'Brien 扳手"));
        ds.setItem(r, "qty", Value(1));
        ds.insertRow(0); // untouched: never inserted
        QList<Statement> sent;
        ds.setSqlPreview([&](const QString& s, const QList<Value>& p) { sent.append({s, p}); });
        // The statements are seen by the preview as they are sent, which is how their order can be
        // checked.
        QCOMPARE(ds.update(), 1);
        QStringList texts;
        for (const Statement& s : sent)
            texts << s.sql;
        QCOMPARE(texts, sql);
        // The third statement is the insert. Its values follow the column list, and the apostrophe
        // in the name stands there undoubled, since it is bound and not written into SQL.
        QCOMPARE(sent[2].params,
                 (QList<Value>{Value(int64_t(9)), Value("C09"), Value("O'Brien 扳手"), Value(*Decimal::parse(u"1.50")),
                               Value(int64_t(1))}));
        // The values to set come first, in front of those for the WHERE.
        QCOMPARE(sent[1].params.first(), Value(*Decimal::parse(u"11.00")));
        // update() does not commit; the caller does.
        QVERIFY(m_t.commit() == 0);
        QCOMPARE(dbRows(),
                 (QStringList{"1|A01|螺丝|11|4|2017-12-09 08:05:31", "2|B02|螺母|0.1|10|2018-01-02 10:00:00",
                              "9|C09|O'Brien 扳手|1.5|1|<null>"}));
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::NotModified);
        QCOMPARE(ds.getItemStatus(3, 0), RowStatus::NotModified);
        // The untouched row is still New: the update neither sent it nor changed its status.
        QCOMPARE(ds.getItemStatus(4, 0), RowStatus::New);
        QCOMPARE(ds.deletedCount(), 0);
        // A row that is merely New does not count as modified.
        QCOMPARE(ds.modifiedCount(), 0);
        // Nothing left to write.
        sent.clear();
        // With nothing to write an update still succeeds; it just sends no statement.
        QCOMPARE(ds.update(), 1);
        QVERIFY(sent.isEmpty());
    }

    void updateReadsBackAssignedKey()
    {
        DataStore ds;
        QString text = QString::fromUtf8(kLayout);
        // Turns the key into one the database assigns. The search text has to match the layout
        // above character by character; without a match, replace() changes nothing and the test
        // would run with an ordinary key.
        text.replace("column=(type=long key=yes name=iid", "column=(type=long key=yes identity=yes name=iid");
        QCOMPARE(ds.create(text), 1);
        ds.setTransObject(m_t);
        ds.retrieve({Value("")});
        const int r = ds.insertRow(0);
        ds.setItem(r, "code", Value("K01"));
        QCOMPARE(ds.update(), 1);
        // The fixture ends at 3, so the database gives 4, and the store has put it into the row it
        // inserted.
        QCOMPARE(ds.getItem(r, "iid"), Value(int64_t(4)));
        // Only the code was set. The price is the layout's initial 1.5, and the other columns went
        // in as null.
        QCOMPARE(dbRows("IID = 4"), QStringList{"4|K01|<null>|1.5|<null>|<null>"});
    }

    void updateDetectsRowChangedMeanwhile()
    {
        DataStore ds;
        open(ds);
        // The retrieved quantity, 3, stays as the original and becomes part of the WHERE, because
        // the layout has updatewhere=1.
        ds.setItem(1, "qty", Value(7));
        QCOMPARE(m_t.execute("UPDATE T_Goods SET Qty = 99 WHERE IID = 1"), 0);
        // With 99 in the table, the condition on the old quantity matches no row, which the store
        // reports as a failure and not as an update of nothing.
        QCOMPARE(ds.update(), -1);
        QVERIFY(ds.lastError().contains("changed"));
        // The edit is still there for another try.
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::DataModified);
        // Drops the change made directly above, so nothing stays pending on the shared
        // transaction.
        m_t.rollback();
    }

    void updateChangedKey_data()
    {
        QTest::addColumn<QString>("inPlace");
        QTest::addColumn<QStringList>("sql");
        // The old row is removed under its original values, and the insert then carries all six
        // columns, changed or not, since the new row must be complete.
        QTest::newRow("delete and insert")
            << "no"
            << QStringList{
                   "DELETE FROM T_Goods WHERE IID = ? AND Code = ? AND Name = ? AND Price = ? AND Qty = ? AND NDate = ?",
                   "INSERT INTO T_Goods (IID, Code, Name, Price, Qty, NDate) VALUES (?, ?, ?, ?, ?, ?)"};
        // A single statement does it: the new key stands in the SET part and the old one in the
        // WHERE.
        QTest::newRow("in place")
            << "yes"
            << QStringList{
                   "UPDATE T_Goods SET IID = ? WHERE IID = ? AND Code = ? AND Name = ? AND Price = ? AND Qty = ? AND NDate = ?"};
    }
    void updateChangedKey()
    {
        QFETCH(QString, inPlace);
        QFETCH(QStringList, sql);
        DataStore ds;
        open(ds);
        ds.modify("rizazarori.table.updatekeyinplace=" + inPlace);
        ds.setItem(1, "iid", Value(21));
        QStringList texts;
        ds.setSqlPreview([&](const QString& s, const QList<Value>&) { texts << s; });
        QCOMPARE(ds.update(), 1);
        QCOMPARE(texts, sql);
        // The unchanged columns survive either way, which matters most where the row was deleted
        // and inserted anew.
        QCOMPARE(dbRows("IID = 21"), QStringList{"21|A01|螺丝|12.5|3|2017-12-09 08:05:31"});
        QVERIFY(dbRows("IID = 1").isEmpty());
    }

    void updateInsideUnitOfWorkRollsBack()
    {
        DataStore ds;
        open(ds);
        ds.deleteRow(1);
        {
            // The block's end is part of the test: leaving it destroys the unit, and that is what
            // undoes the work.
            rt::UnitOfWork unit(m_t);
            QCOMPARE(ds.update(), 1);
            QCOMPARE(m_t.commit(), 0); // joins the unit
            // Within the unit the deletion is visible, although nothing has been finally saved.
            QCOMPARE(dbRows().size(), 2);
            // leaving without unit.commit() rolls everything back
        }
        QCOMPARE(dbRows().size(), 3);
    }

    // Queued with the unit's commit: a text's mark says its type (a blank
    // needs no trip to learn it), a row changed meanwhile fails the whole
    // unit at its commit, and a key only the database knows is refused
    // before anything is queued.
    void updateLaterGoesWithTheCommit()
    {
        DataStore ds;
        open(ds);
        // Only the key goes into the conditions, which keeps the expected statements below short.
        QCOMPARE(ds.modify(QStringLiteral("rizazarori.table.updatewhere=0")), QString());
        // Built from a null QString, yet it is an empty text and not a null: the row read back
        // below has nothing between its bars, where a null would show as <null>.
        ds.setItem(1, "name", Value(QString()));
        ds.setItem(1, "qty", Value(5));
        const int r = ds.insertRow(0);
        ds.setItem(r, "iid", Value(9));
        ds.setItem(r, "code", Value("C09"));
        QStringList texts;
        ds.setSqlPreview([&](const QString& s, const QList<Value>&) { texts << s; });
        {
            rt::UnitOfWork unit(m_t);
            // The result 1 says that the statements are queued. Whether they succeed is known only
            // from unit.commit().
            QCOMPARE(ds.updateLater(1), 1);
            QVERIFY(unit.commit());
        }
        // Texts are marked by a CAST around their placeholder, numbers are not. Quantity, name and
        // date of the new row have no value and are left out of the insert.
        QCOMPARE(texts, (QStringList{"UPDATE T_Goods SET Name = CAST(? AS TEXT), Qty = ? WHERE IID = ?",
                                     "INSERT INTO T_Goods (IID, Code, Price) VALUES (?, CAST(? AS TEXT), ?)"}));
        QCOMPARE(dbRows("IID IN (1, 9)"),
                 (QStringList{"1|A01||12.5|5|2017-12-09 08:05:31", "9|C09|<null>|1.5|<null>|<null>"}));
        // The rows keep their states until the caller resets them.
        QCOMPARE(ds.getItemStatus(r, 0), RowStatus::NewModified);
        // A queued update cannot know whether the commit will succeed, so accepting the states is
        // left to the caller, after the commit.
        ds.resetUpdate();

        ds.setItem(1, "qty", Value(6));
        QCOMPARE(m_t.execute("DELETE FROM T_Goods WHERE IID = 1"), 0);
        // Finishes the deletion before the unit starts, so the unit's failure cannot bring the row
        // back.
        QCOMPARE(m_t.commit(), 0);
        {
            rt::UnitOfWork unit(m_t);
            // The failure may show when queueing or at the commit; both are accepted. If queueing
            // fails, the commit is not tried, and the unit ends without one.
            QVERIFY(ds.updateLater(1) != 1 || !unit.commit());
        }
        // Row 9 was committed by the first unit and is not touched by the failure of the second.
        QCOMPARE(dbRows("IID = 9").size(), 1);

        DataStore keyed;
        QString text = QString::fromUtf8(kLayout);
        // As in updateReadsBackAssignedKey(), the key becomes one the database assigns, so its
        // value would be known only after the insert ran.
        text.replace("column=(type=long key=yes name=iid", "column=(type=long key=yes identity=yes name=iid");
        QCOMPARE(keyed.create(text), 1);
        keyed.setTransObject(m_t);
        keyed.retrieve({Value("")});
        keyed.setItem(keyed.insertRow(0), "code", Value("K01"));
        texts.clear();
        keyed.setSqlPreview([&](const QString& s, const QList<Value>&) { texts << s; });
        QCOMPARE(keyed.updateLater(1), -1);
        QVERIFY(keyed.lastError().contains(QStringLiteral("IID")));
        // The refusal comes before the first statement, so there is nothing to take back.
        QVERIFY(texts.isEmpty());
    }

    void updateFailsWithoutUpdateTable()
    {
        DataStore ds;
        open(ds);
        // A table name that is more than a name is refused, so the second statement in it never
        // reaches the database.
        ds.modify("rizazarori.table.update='T_Goods; DROP TABLE T_Goods'");
        ds.setItem(1, "qty", Value(1));
        QCOMPARE(ds.update(), -1);
        QCOMPARE(dbRows().size(), 3);
    }

    // --- rows between buffers and stores ---

    void rowsMoveAndCopy()
    {
        DataStore a, b;
        open(a);
        // Holds B02 only.
        open(b, Value("B"));
        // Move A03 (row 2) in front of A01 within a.
        QCOMPARE(a.rowsMove(2, 2, Buffer::Primary, a, 1, Buffer::Primary), 1);
        QCOMPARE(column(a, "code"), (QStringList{"A03", "A01", "B02"}));
        // Moving within the primary rows of one store is no edit, so the status stays.
        QCOMPARE(a.getItemStatus(1, 0), RowStatus::NotModified);
        // Moving down counts "before" as the rows were.
        QCOMPARE(a.rowsMove(1, 1, Buffer::Primary, a, 3, Buffer::Primary), 1);
        QCOMPARE(column(a, "code"), (QStringList{"A01", "A03", "B02"}));
        // Going before row 0 puts the rows at the end.
        QCOMPARE(a.rowsCopy(1, 2, Buffer::Primary, b, 0, Buffer::Primary), 1);
        QCOMPARE(column(b, "code"), (QStringList{"B02", "A01", "A03"}));
        // To the receiving store the copy is a row the database does not have yet, so an update
        // would insert it.
        QCOMPARE(b.getItemStatus(2, 0), RowStatus::NewModified);
        QCOMPARE(a.rowCount(), 3);
        // Moving a row into the delete buffer has the effect of deleting it: it counts as deleted
        // afterwards.
        QCOMPARE(a.rowsMove(3, 3, Buffer::Primary, a, 0, Buffer::Delete), 1);
        QCOMPARE(a.deletedCount(), 1);
        // Only two rows are left; the range is cut at the last one. Discarded rows are simply
        // gone.
        QCOMPARE(a.rowsDiscard(1, 5, Buffer::Primary), 1);
        QCOMPARE(a.rowCount(), 0);
        // With no rows left the range starts past the end, and that is an error.
        QCOMPARE(a.rowsDiscard(1, 1, Buffer::Primary), -1);
    }

    // A row keeps its identity through inserts before it, sorts, filters,
    // moves and a move to another store; a copy and a new row are other
    // rows; a row deleted or discarded is found nowhere in the primary rows.
    void rowIdentityFollowsTheRow()
    {
        DataStore a, b;
        open(a);
        open(b, Value("B"));
        // Rows 1 and 2 by the stored sort. The test keeps these identities and from here on looks
        // rows up by them, because the row numbers keep changing.
        const quint64 a01 = a.rowIdentity(1), a03 = a.rowIdentity(2);
        QVERIFY(a01 != 0 && a03 != 0 && a01 != a03);
        QCOMPARE(a.rowIdentity(1), a01);
        // Identity 0 means no such row, and row 0 means not found, so the two lookups fit together
        // without a special case.
        QCOMPARE(a.rowIdentity(4), quint64(0));
        QCOMPARE(a.rowOfIdentity(0), 0);
        const int added = a.insertRow(1);
        QVERIFY(a.rowIdentity(added) != a01);
        // The row inserted in front pushes A01 from 1 to 2.
        QCOMPARE(a.rowOfIdentity(a01), 2);
        QCOMPARE(a.setSort(QStringLiteral("code D")), 1);
        QCOMPARE(a.sort(), 1);
        QCOMPARE(a.getItemString(a.rowOfIdentity(a01), "code"), QStringLiteral("A01"));
        QCOMPARE(a.getItemString(a.rowOfIdentity(a03), "code"), QStringLiteral("A03"));
        QCOMPARE(a.setFilter(QStringLiteral("code <> 'A01'")), 1);
        QCOMPARE(a.filter(), 1);
        QCOMPARE(a.rowOfIdentity(a01), 0);
        // The test asks only for some place in the filter buffer: the added row has no code, and
        // its comparison with null hides it as well, so A01 need not be the first there.
        QVERIFY(a.rowOfIdentity(a01, Buffer::Filter) > 0);
        QCOMPARE(a.setFilter(QString()), 1);
        QCOMPARE(a.filter(), 1);
        QCOMPARE(a.getItemString(a.rowOfIdentity(a01), "code"), QStringLiteral("A01"));
        // Changed, then its changes forgotten: the same row.
        QCOMPARE(a.setItem(a.rowOfIdentity(a01), "name", Value("改过")), 1);
        QCOMPARE(a.resetUpdate(), 1);
        QCOMPARE(a.getItemString(a.rowOfIdentity(a01), "name"), QStringLiteral("改过"));
        QCOMPARE(a.getItemStatus(a.rowOfIdentity(a01), 0, Buffer::Primary), RowStatus::NotModified);
        // Same items, another row.
        QCOMPARE(a.rowsCopy(a.rowOfIdentity(a01), a.rowOfIdentity(a01), Buffer::Primary, a, 0, Buffer::Primary), 1);
        QCOMPARE(a.getItemString(a.rowCount(), "code"), QStringLiteral("A01"));
        QVERIFY(a.rowIdentity(a.rowCount()) != a01);
        // Unlike a copy, a move to another store takes the identity along.
        QCOMPARE(a.rowsMove(a.rowOfIdentity(a03), a.rowOfIdentity(a03), Buffer::Primary, b, 1, Buffer::Primary), 1);
        QCOMPARE(a.rowOfIdentity(a03), 0);
        QCOMPARE(b.rowOfIdentity(a03), 1);
        QCOMPARE(b.getItemString(1, "code"), QStringLiteral("A03"));
        QCOMPARE(a.deleteRow(a.rowOfIdentity(a01)), 1);
        QCOMPARE(a.rowOfIdentity(a01), 0);
        QCOMPARE(b.rowsDiscard(1, 1, Buffer::Primary), 1);
        QCOMPARE(b.rowOfIdentity(a03), 0);
    }

    void shareDataShowsOneSetOfRows()
    {
        DataStore a, b;
        open(a);
        QCOMPARE(b.create(QString::fromUtf8(kLayout)), 1);
        // From here both stores work on the rows of a; b has only its own layout and no
        // transaction.
        QCOMPARE(a.shareData(b), 1);
        QCOMPARE(b.rowCount(), 3);
        b.setItem(1, "name", Value("共享"));
        QCOMPARE(a.getItemString(1, "name"), QStringLiteral("共享"));
        b.setFilter("qty > 0");
        b.filter();
        // A filter set through b hides the row for a too, as there is only one set of buffers.
        QCOMPARE(a.rowCount(), 2);
        QCOMPARE(b.shareDataOff(), 1);
        // After the parting b has no rows of its own, while a keeps them, filtered as they were.
        QCOMPARE(b.rowCount(), 0);
        QCOMPARE(a.rowCount(), 2);
    }

    // --- import and save-as ---

    void tabTextRoundTrip()
    {
        DataStore ds;
        open(ds);
        // Has the characters that separate fields and lines in the file, and quotes, so the round
        // trip works only if such a text is written and read back as one field.
        ds.setItem(2, "name", Value("制表\t换行\r\n\"引号\""));
        const QString path = m_dir.filePath("rows.txt");
        // Without a heading line, so that the import below finds three lines of data and nothing
        // else.
        QCOMPARE(ds.saveAs(path, DataStore::SaveAsType::Text, false), 1);
        DataStore copy;
        QCOMPARE(copy.create(QString::fromUtf8(kLayout)), 1);
        QCOMPARE(copy.importFile(path), 3);
        QCOMPARE(copy.rowCount(), 3);
        for (int r = 1; r <= 3; ++r) {
            // Compares the values themselves, so a null has to come back as null and the decimals
            // with their digits.
            for (int c = 1; c <= ds.columnCount(); ++c)
                QCOMPARE(copy.getItem(r, c), ds.getItem(r, c));
        }
        // Imported rows count as new data, whatever status they had when saved.
        QCOMPARE(copy.getItemStatus(1, 0), RowStatus::NewModified);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file is plain UTF-8 without a byte-order mark, and the price has the layout's two
        // digits.
        QVERIFY(bytes.startsWith("1\tA01\t\xe8\x9e\xba\xe4\xb8\x9d\t12.50\t3\t2017-12-09 08:05:31\r\n"));
        QVERIFY(bytes.contains("\t0\t\r\n")); // the null datetime
    }

    void saveAsHeadingsAndCsvQuoting()
    {
        DataStore ds;
        open(ds, Value("B"));
        ds.insertRow(0);
        ds.setItem(2, "iid", Value(5));
        ds.setItem(2, "name", Value("逗号, \"引号\""));
        ds.setItem(2, "code", Value(" x"));
        // In tab text, blanks, commas and quotes stand as they are. The null quantity and date of
        // the second row are empty fields, so the line ends in two tabs.
        QCOMPARE(ds.exportText(true),
                 QStringLiteral("iid\tcode\tname\tprice\tqty\tndate\r\n"
                                "2\tB02\t螺母\t0.10\t10\t2018-01-02 10:00:00\r\n"
                                "5\t x\t逗号, \"引号\"\t1.50\t\t\r\n"));
        const QString csv = m_dir.filePath("rows.csv");
        // Headings are written unless the caller says otherwise.
        QCOMPARE(ds.saveAs(csv, DataStore::SaveAsType::CSV), 1);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A field with a comma, a quote or a leading blank is put in quotes, and quotes within it
        // are doubled. The other fields stay bare.
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("iid,code,name,price,qty,ndate\r\n"
                                "2,B02,螺母,0.10,10,2018-01-02 10:00:00\r\n"
                                "5,\" x\",\"逗号, \"\"引号\"\"\",1.50,,\r\n"));
        const QString html = m_dir.filePath("rows.html");
        QCOMPARE(ds.saveAs(html, DataStore::SaveAsType::HTML), 1);
        QFile h(html);
        QVERIFY(h.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(h.readAll());
        QVERIFY(page.contains("<th>name</th>"));
        QVERIFY(page.contains("<td>逗号, &quot;引号&quot;</td>"));
    }

    void saveAsXlsx()
    {
        DataStore ds;
        open(ds);
        const QString path = m_dir.filePath("rows.xlsx");
        QCOMPARE(ds.saveAs(path, DataStore::SaveAsType::XLSX), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // An xlsx file is a ZIP archive, and these are the bytes such an archive begins with.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        // A ZIP archive keeps the names of its members uncompressed, so the sheet can be found
        // without unpacking.
        QVERIFY(bytes.contains("xl/worksheets/sheet1.xml"));
        // The folder is not created on the way; the save fails.
        QCOMPARE(ds.saveAs(m_dir.filePath("no/such/folder/x.xlsx"), DataStore::SaveAsType::XLSX), -1);
    }

    void importXmlRows()
    {
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        // The declared encoding says nothing about a text that is already a QString, and it must
        // not spoil the import. Element names vary in case on purpose, and one belongs to no
        // column.
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16LE\" standalone=\"no\"?>"
                           "<NewDataSet><Table><IID>7</IID><CODE>X07</CODE><name>扳手 &amp; 钳</name><Price>3.5</Price>"
                           "<NDate>2017-12-01T08:30:00+08:00</NDate><Unknown>1</Unknown></Table>"
                           "<Table><iid>8</iid><ndate>2018-01-02 10:00:00</ndate><name></name></Table></NewDataSet>");
        // No format is given: the import tells XML from tab text by the content.
        QCOMPARE(ds.importString(xml), 2);
        QCOMPARE(ds.getItemString(1, "code"), QStringLiteral("X07"));
        QCOMPARE(ds.getItemString(1, "name"), QStringLiteral("扳手 & 钳"));
        QCOMPARE(ds.getItemString(1, "price"), QStringLiteral("3.50"));
        // The time is taken as written, 08:30, and not shifted by the +08:00 behind it.
        QCOMPARE(ds.getItemDateTime(1, "ndate"), QDateTime(QDate(2017, 12, 1), QTime(8, 30)));
        QVERIFY(ds.getItem(1, "qty").isNull());
        QVERIFY(ds.getItem(2, "code").isNull());
        // An empty element is an empty text, while a missing one, like the code of this row,
        // leaves the item null.
        QCOMPARE(ds.getItem(2, "name"), Value(""));
        QCOMPARE(ds.getItemDateTime(2, "ndate"), QDateTime(QDate(2018, 1, 2), QTime(10, 0)));
    }

    void importRejectsBadInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        // A field that does not convert to its column's type gives -4, in tab text as in XML.
        QTest::newRow("not a number") << "1\tA\tx\tabc\t1\t\r\n" << -4;
        QTest::newRow("bad date") << "1\tA\tx\t1\t1\t2018-13-01\n" << -4;
        QTest::newRow("bad date in xml") << "<NewDataSet><Table><ndate>soon</ndate></Table></NewDataSet>" << -4;
        QTest::newRow("empty") << "" << -1;
        // Missing fields at the end of a line are allowed, and the last line needs no line end.
        QTest::newRow("fewer fields") << "1\tA\n2\tB" << 2;
    }
    void importRejectsBadInput()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        // A row that is there beforehand shows whether a rejected import touches existing rows.
        ds.insertRow(0);
        QCOMPARE(ds.importString(text), result);
        // A negative result adds nothing, so the count stays 1; the result 2 makes it 3. One bad
        // field rejects the whole text.
        QCOMPARE(ds.rowCount(), 1 + std::max(result, 0));
        // A file that cannot be found has a code of its own, apart from empty or bad content.
        QCOMPARE(ds.importFile(m_dir.filePath("missing.txt")), -5);
    }

    // --- layouts ---

    void createAndDescribe()
    {
        DataStore ds;
        QCOMPARE(ds.create(""), -1);
        QString why;
        // The optional second argument receives the reason for the failure.
        QCOMPARE(ds.create("table(column=(", &why), -1);
        QVERIFY(!why.isEmpty());
        QVERIFY(!ds.hasLayout());
        // After two failures the same store can still take a layout.
        open(ds);
        QCOMPARE(ds.describe("rizazarori.column.count"), QStringLiteral("6"));
        QCOMPARE(ds.describe("rizazarori.table.sort"), QStringLiteral("price D"));
        QCOMPARE(ds.modify("rizazarori.table.sort='code A'"), QString());
        QCOMPARE(ds.sortText(), QStringLiteral("code A"));
        // create drops rows and the transaction binding.
        QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
        QCOMPARE(ds.rowCount(), 0);
        // Because create() drops the binding, setTransObject() has to be called after it; the
        // retrieve below fails for want of it.
        QVERIFY(ds.transObject() == nullptr);
        QCOMPARE(ds.retrieve({}), -1);
    }

    void layoutRegistry()
    {
        rt::LayoutRegistry& reg = rt::LayoutRegistry::instance();
        // The registry is one object for the whole process, so the test empties it at the start
        // and again at the end, to leave nothing for the next one.
        reg.clear();
        QVERIFY(reg.registerLayout("d_goods", QString::fromUtf8(kLayout), "brix_public"));
        // False says that the plain name is already taken. The layout is stored all the same and
        // can be reached through its library, as the next lines show.
        QVERIFY(!reg.registerLayout("D_GOODS", "release 2;", "bizcore")); // first wins
        QCOMPARE(reg.find("D_Goods").value(), QString::fromUtf8(kLayout));
        QCOMPARE(reg.find("d_goods", "bizcore").value(), QStringLiteral("release 2;"));
        // The library may also stand in front of the name, divided by "/" or "::", and in any
        // case.
        QCOMPARE(reg.find("bizcore/d_goods").value(), QStringLiteral("release 2;"));
        QCOMPARE(reg.find("BIZCORE::d_goods").value(), QStringLiteral("release 2;"));
        QVERIFY(!reg.find("pos::d_goods"));
        QCOMPARE(reg.loadLibrary("no_such_library"), 0);
        QCOMPARE(reg.libraryOf("d_goods"), QStringLiteral("brix_public"));
        QVERIFY(!reg.find("d_none"));
        DataStore ds;
        QCOMPARE(ds.setDataObject("D_GOODS"), 1);
        // The name is kept as it was given, not as it was registered.
        QCOMPARE(ds.dataObject(), QStringLiteral("D_GOODS"));
        QCOMPARE(ds.columnCount(), 6);
        QCOMPARE(ds.setDataObject("d_none"), -1);
        // The unknown name left the previous layout in place.
        QCOMPARE(ds.columnCount(), 6);
        reg.clear();
    }

    void storedRowsAndChild()
    {
        // The data part lists the items row by row, two per row here. The sort is by number, so
        // the order 0, 255, 16777215 differs from the order written, and the test can see that
        // stored rows are sorted too.
        const QString child = QStringLiteral(
            "release 1;\r\n"
            "table(column=(type=char(10) name=color_text) column=(type=long name=color_value) sort=\"color_value A\")\r\n"
            "data(\"黑\", 0, \"白\", 16777215, \"红\", 255)\r\n");
        rt::LayoutRegistry::instance().registerLayout("d_test_color", child, "test");
        DataStore c;
        QCOMPARE(c.setDataObject("d_test_color"), 1);
        // The rows come with the layout; no transaction or retrieve is needed.
        QCOMPARE(c.rowCount(), 3);
        QCOMPARE(column(c, "color_text"), (QStringList{"黑", "红", "白"}));
        DataStore parent;
        QCOMPARE(parent.create("release 1;\r\ntable(column=(type=long name=pen_color))\r\n"
                               "column(name=pen_color visible=\"1\" band=detail id=1 dddw.name=d_test_color "
                               "dddw.displaycolumn=color_text dddw.datacolumn=color_value)\r\n"),
                 1);
        // The child's layout is found in the registry under the dddw.name, so it has to be
        // registered by then.
        DataStore* dd = parent.getChild("pen_color");
        QVERIFY(dd);
        QCOMPARE(dd->rowCount(), 3);
        // Asking again gives the same object, so what was done to the child is not lost.
        QCOMPARE(parent.getChild("pen_color"), dd);
        QVERIFY(!parent.getChild("nosuch"));
        rt::LayoutRegistry::instance().clear();
    }

    void groupChanges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("found");
        // Sorted by kind then code: A/A01, A/A03, B/B02; level 2 also breaks on qty.
        QTest::newRow("first row") << 1 << 1 << 1;
        // Row 2 is still in group A, so the next start is row 3, the B row.
        QTest::newRow("next group") << 2 << 1 << 3;
        QTest::newRow("after last") << 4 << 1 << 0;
        // The quantities 3 and 0 differ within A, so the inner level breaks at row 2, where the
        // outer one does not.
        QTest::newRow("inner level") << 2 << 2 << 2;
        QTest::newRow("unknown level") << 1 << 3 << -1;
    }
    void groupChanges()
    {
        QFETCH(int, row);
        QFETCH(int, level);
        QFETCH(int, found);
        QString text = QString::fromUtf8(kLayout);
        // Without the stored sort the rows stay in the order of the query, which now is by code
        // and keeps each kind together.
        text.replace("ORDER BY IID", "ORDER BY Code").replace(" sort=\"price D\"", "");
        // The search text fits the quantity column only, as the key column goes on differently
        // after its type. The new column therefore stands between price and qty.
        text.replace("column=(type=long update=yes", "column=(type=char(1) name=kind) column=(type=long update=yes");
        // The query has to deliver the extra value at the same place, between Price and Qty, to
        // line up with the layout's columns.
        text.replace("SELECT IID, Code, Name, Price, Qty, NDate",
                     "SELECT IID, Code, Name, Price, substr(Code, 1, 1), Qty, NDate");
        text +=
            "group(level=1 header.height=40 trailer.height=30 by=(\"kind\" ) header.color='536870912' trailer.color='536870912' )\r\n"
            "group(level=2 header.height=40 trailer.height=30 by=(\"qty\" ) header.color='536870912' trailer.color='536870912' )\r\n";
        DataStore ds;
        QCOMPARE(ds.create(text), 1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.retrieve(QStringLiteral("")), 3);
        QCOMPARE(column(ds, "kind"), (QStringList{"A", "A", "B"}));
        // Works out the groups for the rows now shown, before their starts are asked for.
        QCOMPARE(ds.groupCalc(), 1);
        QCOMPARE(ds.findGroupChange(row, level), found);
    }

    void groupTrailersSumTheirGroup_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("group1");
        QTest::addColumn<QString>("group2");
        // Rows: A/x 1, A/x 2, A/y 4, B/y 8, B/y 16 (kind, sub, amount).
        QTest::newRow("first of A/x") << 1 << "7.00"
                                      << "3.00";
        QTest::newRow("last of A/x") << 2 << "7.00"
                                     << "3.00";
        QTest::newRow("A/y alone") << 3 << "7.00"
                                   << "4.00";
        // The same sub on both sides of the outer break stays two groups.
        QTest::newRow("first of B") << 4 << "24.00"
                                    << "24.00";
        QTest::newRow("last row") << 5 << "24.00"
                                  << "24.00";
    }
    void groupTrailersSumTheirGroup()
    {
        QFETCH(int, row);
        QFETCH(QString, group1);
        QFETCH(QString, group2);
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kGrouped)), 1);
        // Each amount is twice the one before, so every possible sum comes from one set of rows
        // only, and a wrong total tells which rows were counted.
        QCOMPARE(ds.importString(QStringLiteral("A\tx\t1\nA\tx\t2\nA\ty\t4\nB\ty\t8\nB\ty\t16\n")), 5);
        QCOMPARE(ds.getItemString(row, "s_kind"), group1);
        QCOMPARE(ds.getItemString(row, "s_sub"), group2);
        QCOMPARE(ds.getItemString(row, "s_all"), QStringLiteral("31.00"));
    }

    void pageAggregatesCoverThePageRows()
    {
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kGrouped)), 1);
        QCOMPARE(ds.importString(QStringLiteral("A\tx\t1\nA\tx\t2\nA\ty\t4\nB\ty\t8\nB\ty\t16\n")), 5);
        // Not drawing a page: the aggregate fails instead of covering other rows.
        QString error;
        // Without page rows there is no value to give, and the reason is returned in the last
        // argument.
        QVERIFY(ds.evaluateValue(QStringLiteral("sum(amount for page)"), 1, &error).isNull());
        QVERIFY(!error.isEmpty());
        // Read as an item, the same failure appears as a null and does not throw.
        QVERIFY(ds.getItem(1, "s_page").isNull());
        // First and last row of the page, both included: 2 + 4 + 8 = 14.
        ds.setPageRows(2, 4);
        QCOMPARE(ds.getItemString(1, "s_page"), QStringLiteral("14.00"));
        // The page decides, not the row asked for: row 5 is not on it, and the count is still that
        // of rows 2 to 4.
        QCOMPARE(ds.evaluate(QStringLiteral("count(amount for page)"), 5), QStringLiteral("3"));
        // A page reaching past the last row (rows discarded meanwhile) stops at it.
        ds.setPageRows(4, 9);
        // Rows 4 and 5 are all that is left of the range: 8 + 16.
        QCOMPARE(ds.getItemString(1, "s_page"), QStringLiteral("24.00"));
        // Ends the page, after which a page aggregate fails again as it did at the start.
        ds.clearPageRows();
        QCOMPARE(ds.evaluate(QStringLiteral("sum(amount for page)"), 1), QStringLiteral("!"));
    }

    void groupAggregateOfUnknownLevelFails()
    {
        DataStore ds;
        QCOMPARE(ds.create(QString::fromUtf8(kGrouped)), 1);
        QCOMPARE(ds.importString(QStringLiteral("A\tx\t1\n")), 1);
        // The layout has two levels. A third gives an error and not a sum of zero, which could
        // pass for a result.
        QCOMPARE(ds.evaluate(QStringLiteral("sum(amount for group 3)"), 1), QStringLiteral("!"));
        QCOMPARE(ds.evaluate(QStringLiteral("sum(amount for group 1)"), 1), QStringLiteral("1.00"));
    }

    void modifyKeepsItemsOfRemainingColumns()
    {
        DataStore ds;
        open(ds);
        ds.setItem(1, "qty", Value(8));
        // The column is the third of six, so the ones behind it get new numbers. Their values,
        // originals and states have to move along, which the checks on qty and price show.
        QCOMPARE(ds.modify("destroy column name"), QString());
        QCOMPARE(ds.columnCount(), 5);
        QCOMPARE(ds.getItemString(1, "code"), QStringLiteral("A01"));
        QCOMPARE(ds.getItemString(1, "qty"), QStringLiteral("8"));
        QCOMPARE(ds.getItemString(1, "qty", Buffer::Primary, true), QStringLiteral("3"));
        QCOMPARE(ds.getItemStatus(1, "qty"), RowStatus::DataModified);
        QCOMPARE(ds.getItemStatus(1, "price"), RowStatus::NotModified);
        QVERIFY_THROWS_EXCEPTION(rt::RuntimeError, ds.getItem(1, "name"));
    }

    void itemStatusCanBeSet()
    {
        DataStore ds;
        open(ds);
        ds.setItem(1, "qty", Value(8));
        // Column 5 is qty. Calling it unmodified also makes its current value the original, 8 in
        // place of 3, so a later WHERE would compare with 8.
        QCOMPARE(ds.setItemStatus(1, 5, Buffer::Primary, RowStatus::NotModified), 1);
        QCOMPARE(ds.getItemStatus(1, "qty"), RowStatus::NotModified);
        QCOMPARE(ds.getItemString(1, "qty", Buffer::Primary, true), QStringLiteral("8"));
        // Tells the store that A03, which came from the database, is a new row. The update then
        // sends an insert for it.
        QCOMPARE(ds.setItemStatus(2, 0, Buffer::Primary, RowStatus::NewModified), 1);
        QList<QString> sent;
        ds.setSqlPreview([&](const QString& sql, const QList<Value>&) { sent << sql; });
        QCOMPARE(ds.update(), -1); // A03 exists: the insert fails on the key
        // Row 1 was set back to unmodified above, so the insert is the only statement.
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].startsWith("INSERT INTO T_Goods"));
        m_t.rollback();
    }

    // --- console ---

    void console_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        // LAYOUT and DB stand for the fixture's files.
        QTest::newRow("retrieve") << QStringList{"retrieve", "--layout", "LAYOUT", "--db", "DB", "--arg", "A"}
                                  << QStringLiteral("iid\tcode\tname\tprice\tqty\tndate\n"
                                                    "1\tA01\t螺丝\t12.50\t3\t2017-12-09 08:05:31\n"
                                                    "3\tA03\t垫圈\t2.00\t0\t\n");
        // The empty argument retrieves every row, so the sum is 38.50.
        QTest::newRow("eval over rows") << QStringList{"eval", "s_amount + 1", "--layout", "LAYOUT",
                                                       "--db", "DB",           "--arg",    ""}
                                        << QStringLiteral("39.50\n");
        // Row 3 by the stored sort is B02, and getrow() answers the row given on the command line.
        QTest::newRow("eval on a row") << QStringList{"eval",     "name + string(getrow())",
                                                      "--layout", "LAYOUT",
                                                      "--db",     "DB",
                                                      "--arg",    "",
                                                      "--row",    "3"}
                                       << QStringLiteral("螺母3\n");
        // Neither layout nor database is needed. The --global option says what a function known
        // only to an application answers.
        QTest::newRow("eval with a global")
            << QStringList{"eval", "f_lang('日期') + '!'", "--global", "f_lang=Date"} << QStringLiteral("Date!\n");
        // One line per property, in the order asked, with "!" for an object the layout does not
        // have.
        QTest::newRow("describe") << QStringList{"describe", "--layout", "LAYOUT",
                                                 "code.x",   "nosuch.x", "rizazarori.table.sort"}
                                  << QStringLiteral("9\n!\nprice D\n");
        // The first line is the result of the modify, empty for success; the changed value
        // follows.
        QTest::newRow("modify") << QStringList{"modify", "--layout", "LAYOUT", "code.x=120", "--describe", "code.x"}
                                << QStringLiteral("\n120\n");
    }
    void console()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        const QString layout = m_dir.filePath("goods.dwo");
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kLayout);
        f.close();
        // Releases the database file before the other process opens it. The next init() connects
        // again.
        m_t.disconnect();
        // The pattern covers the whole argument, so only the bare word is replaced and not a part
        // of some other argument.
        args.replaceInStrings(QRegularExpression("^LAYOUT$"), layout);
        args.replaceInStrings(QRegularExpression("^DB$"), m_db);
        QProcess p;
        // The directory comes from the build as a macro, and the program has to be built there
        // before this test runs.
        p.start(QString::fromUtf8(TARVO_BINARY_DIR) + "/bin/tarvo-dw", args);
        // Also false if the program could not be started at all.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), output);
    }

    void consoleModifyShowsSyntax()
    {
        const QString layout = m_dir.filePath("goods.dwo");
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kLayout);
        f.close();
        QProcess p;
        p.start(QString::fromUtf8(TARVO_BINARY_DIR) + "/bin/tarvo-dw",
                {"modify", "--layout", layout, "nosuch.x=1", "--syntax"});
        QVERIFY(p.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
        // The error text comes first, as the name is unknown. It is shown on failure in place of a
        // bare "false".
        QVERIFY2(lines.value(0).contains("Column"), qPrintable(lines.value(0)));
        // The syntax is printed even though the change was refused.
        QCOMPARE(lines.value(1), QStringLiteral("release 1;"));
        // The line has to come out exactly as it went in, so writing a layout keeps the order and
        // quoting of an object's properties.
        QVERIFY(lines.contains(
            "compute(name=s_amount visible=\"1\" band=summary expression=\"sum(price * qty for all)\" x=\"320\" y=\"4\" height=\"68\" width=\"300\")"));
    }
};

// Supplies a main() with a QCoreApplication, so the tests run without a display. The class is
// declared in a .cpp file, so the code moc generates for it has to be included at the end.
QTEST_GUILESS_MAIN(TestDataStore)
#include "test_datastore.moc"
