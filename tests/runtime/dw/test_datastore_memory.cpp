/*
 * Fills a database with 100,000 rows of 20 columns, retrieves them into one data store and checks
 * that the heap grew by less than 100 MB. The heap is measured just before the store is made and
 * again after the retrieve, so the difference covers its layout as well as its rows. Two items are
 * then read back from the filled store.
 */
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

namespace {

// 20 columns: six texts (Chinese and codes), five decimals, four whole
// numbers, three datetimes, two reals.
QString layoutText()
{
    QStringList cols, names;
    const char* types[] = {"char(20)",   "char(20)",   "char(40)",   "char(20)",   "char(10)", "char(30)", "decimal(2)",
                           "decimal(2)", "decimal(4)", "decimal(2)", "decimal(6)", "long",     "long",     "long",
                           "long",       "datetime",   "datetime",   "datetime",   "number",   "number"};
    // The bound has to match the length of types. The names c1 to c20 are those of T_Big, so the
    // SELECT finds them.
    for (int c = 0; c < 20; ++c) {
        cols << QStringLiteral("column=(type=%1 name=c%2)").arg(QLatin1String(types[c])).arg(c + 1);
        names << QStringLiteral("c%1").arg(c + 1);
    }
    return QStringLiteral("release 1;\r\ntable(%1 retrieve=\"SELECT %2 FROM T_Big\")\r\n")
        .arg(cols.join(u' '), names.join(u", "));
}

size_t heapInUse()
{
    // Hands free memory back to the system first; uordblks then counts the bytes in allocated
    // blocks, not those malloc keeps free.
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

class TestDataStoreMemory : public QObject {
    Q_OBJECT

private slots:
    void hundredThousandRowsStayUnder100MB()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("big.db");
        QFile(db).open(QIODevice::WriteOnly); // an empty file is an empty database
        rt::Transaction t;
        QCOMPARE(t.connect(db), 0);
        QVERIFY2(
            t.executeScript(QStringLiteral(
                "CREATE TABLE T_Big (c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, c6 TEXT, c7 DECIMAL(18,2), c8 DECIMAL(18,2),"
                " c9 DECIMAL(18,4), c10 DECIMAL(18,2), c11 DECIMAL(18,6), c12 INTEGER, c13 INTEGER, c14 INTEGER, c15 INTEGER,"
                " c16 DATETIME, c17 DATETIME, c18 DATETIME, c19 REAL, c20 REAL);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                " INSERT INTO T_Big SELECT 'P' || printf('%08d', i), '螺丝钉' || i, '不锈钢六角螺栓 M8×40 ' || i, 'A' || (i % 97),"
                " '件', '上海市浦东新区' || (i % 13), i * 0.01, 12.5, i % 1000 * 0.0001, 3, 0.000001, i, i % 7, 100, 0,"
                " '2017-12-09 08:05:31', '2018-01-02 10:00:00', '2019-05-06 00:00:00', i * 0.5, 1.25 FROM n"))
                == 0,
            qPrintable(t.sqlErrText()));
        t.commit();

        const size_t before = heapInUse();
        rt::DataStore ds;
        QCOMPARE(ds.create(layoutText()), 1);
        ds.setTransObject(t);
        QCOMPARE(ds.retrieve(), 100000);
        // Both values are unsigned, so a heap that shrank would wrap to a huge number and fail the
        // limit.
        const size_t used = heapInUse() - before;
        qInfo("100,000 rows of 20 columns: %.1f MB", used / 1048576.0);
        QVERIFY2(used < 100u * 1024 * 1024, qPrintable(QString::number(used)));
        // The last row has i = 100000, which '%08d' pads to 00100000 after the P.
        QCOMPARE(ds.getItemString(100000, "c1"), QStringLiteral("P00100000"));
        QCOMPARE(ds.getItemString(7, "c11"), QStringLiteral("0.000001"));
    }
};

QTEST_GUILESS_MAIN(TestDataStoreMemory)
#include "test_datastore_memory.moc"
