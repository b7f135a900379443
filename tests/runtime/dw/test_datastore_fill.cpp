// Items read into a data store four ways, by retrieve, from a query's rows,
// from another store's rows and in place from an answer read together, all as the transaction reads them converted
// to the column's type. The program runs on the file database and, in the
// second test pass, on the database server.

#include "runtime/dw/datastore.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/layout.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QtTest>

using rt::DataStore;
using rt::RowStatus;
using rt::Transaction;
using rt::Value;

namespace {

// Every column but IID takes nulls, so a row inserted with IID alone reads as null in whichever
// column a test looks at. D2, D4 and D6 differ in scale, which lets a stored number have fewer, as
// many or more places than the layout's column.
const char* kFixture = R"sql(
CREATE TABLE T_Fill (
  IID   INTEGER NOT NULL PRIMARY KEY,
  I     INTEGER,
  D2    DECIMAL(18,2),
  D4    DECIMAL(18,4),
  D6    DECIMAL(30,6),
  R     DOUBLE,
  T     VARCHAR(80),
  DT    DATETIME,
  DA    DATE
);
)sql";

// The layout names its column v whatever table column feeds it, so one set of checks serves all
// types. The column mark is not in the SELECT and shows what each way of filling does with a
// column its source lacks. The order by IID puts the stored value in row 1 and the null in row 2.
QString layoutOf(const QString& type, const QString& column)
{
    return QStringLiteral("release 1;\r\ntable(column=(type=%1 name=v dbname=\"T_Fill.%2\") "
                          "column=(type=char(8) name=mark dbname=\"mark\" initial=\"new\") "
                          "retrieve=\"SELECT %2 AS v FROM T_Fill ORDER BY IID\")\r\n")
        .arg(type, column);
}

// Type, text and, for moments, the moment: what a reader of the item sees.
QString seen(const Value& v)
{
    // A null returns before the type is written, so nulls compare equal here whatever their type.
    if (v.isNull())
        return QStringLiteral("<null>");
    // The type's number goes in front so that a long 42 and a text "42" do not pass as equal.
    QString s = QString::number(int(v.type())) + u'|' + v.toString();
    if (v.type() == rt::Type::DateTime)
        s += u'|' + v.asDateTime().toString(Qt::ISODateWithMs);
    // The size counts UTF-16 units: "abcdefgh😀" gives 10, eight letters and a surrogate pair.
    if (v.type() == rt::Type::String)
        s += u'|' + QString::number(v.asString().size());
    return s;
}

} // namespace

// The tests share one connection and one table. Each test that writes empties T_Fill first, so
// none depends on the rows another left behind.
class TestDataStoreFill : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    // Declared after m_dir and so destroyed before it: the connection object is gone by the time
    // the temporary directory is removed.
    Transaction m_t;

private Q_SLOTS:
    // Qt Test runs this once before the tests, and runs none of them if a check here fails.
    void initTestCase()
    {
        m_db = m_dir.filePath(QStringLiteral("fill.db"));
        QString error;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, kFixture, &error), qPrintable(error));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
    }

    void itemsAsTheTransactionReadsThem_data()
    {
        QTest::addColumn<QString>("column"); // of T_Fill
        // Pasted into the INSERT as it stands, so texts and moments carry their own quotes and
        // NULL has none.
        QTest::addColumn<QString>("stored"); // SQL of the stored value
        QTest::addColumn<QString>("type");   // the layout's column type
        QTest::newRow("integer") << "I" << "42" << "long";
        QTest::newRow("integer into decimal") << "I" << "-42" << "decimal(2)";
        QTest::newRow("integer into number") << "I" << "7" << "number";
        QTest::newRow("integer into text") << "I" << "5" << "char(4)";
        QTest::newRow("decimal of its scale") << "D2" << "12.35" << "decimal(2)";
        QTest::newRow("decimal with zeros") << "D2" << "12.50" << "decimal(2)";
        QTest::newRow("whole decimal") << "D2" << "300.00" << "decimal(2)";
        QTest::newRow("decimal into more places") << "D2" << "-0.10" << "decimal(6)";
        // 2.3450 cut to two places lies exactly halfway between 2.34 and 2.35; the next row is the
        // same tie below zero.
        QTest::newRow("decimal rounded up") << "D4" << "2.3450" << "decimal(2)";
        QTest::newRow("negative decimal rounded") << "D4" << "-2.3450" << "decimal(2)";
        QTest::newRow("decimal of no scale") << "D4" << "7.1250" << "decimal";
        QTest::newRow("zero decimal") << "D4" << "0.0000" << "decimal(2)";
        // Without its point this is 98765432109876543210, above the signed 64-bit limit of
        // 9223372036854775807.
        QTest::newRow("decimal past 64 bits") << "D6" << "98765432109876.543210" << "decimal(6)";
        // At its own four places the number is 922337203685477580 and fits in 64 bits; two more
        // places make it 92233720368547758000, which does not. The overflow comes from the change
        // of scale, not from the stored value.
        QTest::newRow("past 64 bits with more places") << "D4" << "92233720368547.7580" << "decimal(6)";
        QTest::newRow("decimal into long") << "D2" << "2.50" << "long";
        QTest::newRow("negative decimal into long") << "D2" << "-2.50" << "long";
        QTest::newRow("decimal into number") << "D2" << "0.10" << "number";
        QTest::newRow("decimal into text") << "D2" << "1.20" << "char(8)";
        QTest::newRow("double") << "R" << "0.1" << "number";
        // A double cannot hold 2.675 exactly and keeps a value slightly below it, so the second
        // place depends on how the conversion reads the double.
        QTest::newRow("double into decimal") << "R" << "2.675" << "decimal(2)";
        QTest::newRow("double into long") << "R" << "-3.5" << "long";
        QTest::newRow("ascii text") << "T" << "'P0001-ABCDEFGHIJ'" << "char(40)";
        // Eight ASCII characters come before the first Chinese one here, and before the surrogate
        // pair in the next row, so a text that starts as plain ASCII has to change course midway.
        QTest::newRow("chinese after ascii") << "T" << "'ABCDEFGH不锈钢螺丝 M5'" << "char(40)";
        QTest::newRow("beyond the basic plane") << "T" << "'abcdefgh😀'" << "char(20)";
        QTest::newRow("empty text") << "T" << "''" << "char(4)";
        QTest::newRow("text of a number into decimal") << "T" << "'3.10'" << "decimal(2)";
        QTest::newRow("text into long") << "T" << "'123'" << "long";
        QTest::newRow("datetime") << "DT" << "'2017-12-09 08:05:31'" << "datetime";
        QTest::newRow("datetime into date") << "DT" << "'2017-12-09 08:05:31'" << "date";
        QTest::newRow("datetime into text") << "DT" << "'2017-12-09 08:05:31'" << "char(30)";
        QTest::newRow("date") << "DA" << "'2017-12-09'" << "date";
        QTest::newRow("null integer") << "I" << "NULL" << "long";
        QTest::newRow("null decimal") << "D2" << "NULL" << "decimal(2)";
        QTest::newRow("null text") << "T" << "NULL" << "char(4)";
        QTest::newRow("null datetime") << "DT" << "NULL" << "datetime";
    }
    // The expected text comes from the transaction's own row set passed through toColumnType, not
    // from a literal. The test therefore holds the four ways of filling to one conversion; it does
    // not say what that conversion should give.
    void itemsAsTheTransactionReadsThem()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, type);
        QVERIFY(m_t.execute(QStringLiteral("DELETE FROM T_Fill")) >= 0);
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Fill (IID, %1) VALUES (1, %2)").arg(column, stored)), 0);
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Fill (IID) VALUES (2)")), 0);
        QCOMPARE(m_t.commit(), 0);
        const QString select = QStringLiteral("SELECT %1 AS v FROM T_Fill ORDER BY IID").arg(column);
        rt::RowSet rs;
        QCOMPARE(m_t.select(select, {}, rs), 0);
        QCOMPARE(rs.rowCount(), 2);
        const rt::ColumnType t = rt::ColumnType::parse(type);
        // A conversion that yields no value is expected to read as null.
        const QString expected = seen(rt::toColumnType(rs.value(1, 1), t, false).value_or(Value()));

        DataStore retrieved, fromRows, fromStore, inPlace;
        for (DataStore* ds : {&retrieved, &fromRows, &fromStore, &inPlace})
            QCOMPARE(ds->create(layoutOf(type, column)), 1);
        retrieved.setTransObject(m_t);
        QCOMPARE(retrieved.retrieve(), 2);
        QCOMPARE(fromRows.appendRows(rs), 2);
        // Copies from the store filled just above, so the retrieve has to come first.
        QCOMPARE(fromStore.appendRows(retrieved), 2);
        // Starts at -1 so that a reader that is never called fails the check on read below.
        int read = -1;
        // One query with one reader: the store takes its rows from the source inside the callback,
        // and the count leaves through the captured variable.
        QCOMPARE(m_t.selectMany({{select, {}}}, QList<Transaction::RowsReader>{[&](rt::RowSource& rows) {
                                     read = inPlace.retrieveFrom(rows);
                                     return true;
                                 }}),
                 0);
        QCOMPARE(read, 2);
        for (DataStore* ds : {&retrieved, &fromRows, &fromStore, &inPlace}) {
            QCOMPARE(seen(ds->getItem(1, "v")), expected);
            QCOMPARE(seen(ds->getItem(2, "v")), QStringLiteral("<null>"));
            // Filling a store is not an edit, so the row counts as unmodified whichever way it
            // came.
            QCOMPARE(ds->getItemStatus(1, 0), RowStatus::NotModified);
        }
        // What a retrieve leaves null, the rows read elsewhere keep null too:
        // the mark column is the layout's own, not the set's.
        QVERIFY(retrieved.getItem(1, "mark").isNull());
        QVERIFY(inPlace.getItem(1, "mark").isNull());
        // Appending a row set differs from the two above: a column the set lacks gets the layout's
        // initial value.
        QCOMPARE(fromRows.getItemString(1, "mark"), QStringLiteral("new"));
    }

    // The server's numerics digit for digit, on both sides of 18 digits
    // and of 64 bits (a file keeps 15 significant digits of such numbers).
    void serverDecimalsReadExactly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // in decimal(6)
        // These digits and the 19 of the next row still fit a signed 64-bit integer once the point
        // is dropped; the 20 digits of the third do not.
        QTest::newRow("18 digits") << "123456789012.345678" << "123456789012.345678";
        QTest::newRow("19 digits") << "-1234567890123.456789" << "-1234567890123.456789";
        QTest::newRow("past 64 bits") << "98765432109876.543210" << "98765432109876.543210";
        QTest::newRow("trailing zeros") << "1200.500000" << "1200.500000";
        QTest::newRow("whole") << "1000000.000000" << "1000000.000000";
        // The whole part is zero, so the sign has to be kept apart from it.
        QTest::newRow("least") << "-0.000001" << "-0.000001";
        QTest::newRow("zero") << "0.000000" << "0.000000";
    }
    void serverDecimalsReadExactly()
    {
        if (!tarvo::test::onServer())
            QSKIP("a file keeps such numbers as doubles");
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QVERIFY(m_t.execute(QStringLiteral("DELETE FROM T_Fill")) >= 0);
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Fill (IID, D6) VALUES (1, %1)").arg(stored)), 0);
        QCOMPARE(m_t.commit(), 0);
        DataStore ds;
        QCOMPARE(ds.create(layoutOf(QStringLiteral("decimal(6)"), QStringLiteral("D6"))), 1);
        ds.setTransObject(m_t);
        QCOMPARE(ds.retrieve(), 1);
        // The text shows that trailing zeros survive, as in 1200.500000; the next check compares
        // the number itself.
        QCOMPARE(ds.getItemString(1, "v"), shown);
        QCOMPARE(ds.getItemDecimal(1, "v"), *rt::Decimal::parse(stored));
    }

    // Columns by name, the rest at their initial values; appended after the
    // rows there, as retrieved, with no filter or sort applied.
    void appendedRowsCountAsRetrieved()
    {
        QVERIFY(m_t.execute(QStringLiteral("DELETE FROM T_Fill")) >= 0);
        // The names arrive as b, a, c and one of them fails the filter set below, so a sort or a
        // filter applied by the append would change the result.
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Fill (IID, T, D2) VALUES (1, 'b', 1.50), (2, 'a', NULL), "
                                            "(3, 'c', 2.25)")),
                 0);
        QCOMPARE(m_t.commit(), 0);
        rt::RowSet rs;
        // The names differ from the layout's in case, and still NAME fills name and Price fills
        // price. Extra matches no column and is dropped.
        QCOMPARE(m_t.select(QStringLiteral("SELECT IID AS Extra, T AS NAME, D2 AS Price FROM T_Fill ORDER BY IID"), {},
                            rs),
                 0);
        DataStore ds;
        QCOMPARE(ds.appendRows(rs), -1); // no layout
        QCOMPARE(ds.create(QStringLiteral(
                     "release 1;\r\ntable(column=(type=char(8) name=name dbname=\"name\") "
                     "column=(type=decimal(2) name=price dbname=\"price\" initial=\"9.9\") "
                     "column=(type=long name=qty dbname=\"qty\" initial=\"4\") sort=\"name A\")\r\n")),
                 1);
        QCOMPARE(ds.setFilter(QStringLiteral("name <> 'c'")), 1);
        // This row is there before the append. Its price comes from the initial 9.9, shown as 9.90
        // in decimal(2), and its qty from the initial 4.
        const int kept = ds.insertRow(0);
        QCOMPARE(ds.setItem(kept, "name", Value(QStringLiteral("z"))), 1);
        QCOMPARE(ds.getRow(), 1);
        QCOMPARE(ds.appendRows(rs), 3);
        QCOMPARE(ds.rowCount(), 4);
        QStringList got;
        for (int r = 1; r <= ds.rowCount(); ++r)
            got << ds.getItemString(r, "name") + u'|' + ds.getItemString(r, "price") + u'|'
                    + ds.getItemString(r, "qty");
        // A null of the set stays null; only a column the set lacks takes its initial value.
        QCOMPARE(got, (QStringList{"z|9.90|4", "b|1.50|4", "a||4", "c|2.25|4"}));
        QCOMPARE(ds.getItemStatus(1, 0), RowStatus::NewModified);
        for (int r = 2; r <= 4; ++r)
            QCOMPARE(ds.getItemStatus(r, 0), RowStatus::NotModified);
        // Only the row inserted by hand counts; the three appended ones do not.
        QCOMPARE(ds.modifiedCount(), 1);
        // Appending to a store that has rows leaves the current row where it was.
        QCOMPARE(ds.getRow(), 1);
        // Into an empty store the first row becomes the current one.
        DataStore other;
        QCOMPARE(other.create(*ds.layout()), 1);
        QCOMPARE(other.appendRows(ds), 4);
        QCOMPARE(other.getRow(), 1);
        QCOMPARE(other.getItemString(4, "price"), QStringLiteral("2.25"));
        // The status does not travel with the rows: row 1 is NewModified in ds but unmodified
        // here.
        QCOMPARE(other.modifiedCount(), 0);
        // A store appended to itself doubles its rows.
        QCOMPARE(other.appendRows(other), 4);
        // The append takes just the four rows present when it was called, although the store grows
        // meanwhile; row 8 is the copy of row 4.
        QCOMPARE(other.rowCount(), 8);
        QCOMPARE(other.getItemString(8, "name"), QStringLiteral("c"));
    }
};

// Needs no GUI application. The moc file is included below because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestDataStoreFill)
#include "test_datastore_fill.moc"
