// The month indexes the delivery-note and order lists read by, and the
// serial indexes proposals seek: in a new database from the schema, in an
// older one from its next connect.

#include "business/documents/number_service.h"
#include "business/orders/w_bill_dd_list.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using rt::Value;

class TestPeriodIndexes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static long long indexCount(const QString& name)
    {
        QList<Value> row;
        const QString sql = tarvo::test::onServer()
            ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
        if (rt::sqlca().selectInto(sql, {Value(name)}, row) != 0)
            return -1;
        return row.value(0).toLong();
    }

private Q_SLOTS:
    void cleanupTestCase() { rt::sqlca().disconnect(); }

    void indexes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("delivery notes") << "ix_bill_period"
                                        << "T_Bill";
        // The order list and its picker read the table their spec names.
        QTest::newRow("orders") << "ix_billdd_period" << w_bill_dd_list::orderListSpec().headTable;
        // The serials a proposal seeks, by length and number.
        for (const rt::IndexAddition& a : bizcore::NumberService::serialIndexes())
            QTest::newRow(qPrintable(a.name)) << a.name << a.table;
    }

    // Every numbered table has its serial index, on its number column.
    void serialIndexPerNumberedTable()
    {
        const QList<rt::IndexAddition> added = bizcore::NumberService::serialIndexes();
        for (const bizcore::NumberRule& r : bizcore::NumberRule::all()) {
            const auto it = std::find_if(added.cbegin(), added.cend(),
                                         [&](const rt::IndexAddition& a) { return a.table == r.table; });
            QCOMPARE(it != added.cend(), !r.typed);
            if (it != added.cend())
                QVERIFY2(it->statement.endsWith(QStringLiteral(" (length(%1), %1)").arg(r.column)),
                         qPrintable(it->statement));
        }
    }

    void indexes()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        const rt::IndexAddition* added = nullptr;
        for (const rt::IndexAddition& a : rt::indexAdditions())
            if (a.name == name)
                added = &a;
        QVERIFY2(added, qPrintable(name));
        QCOMPARE(added->table, table);

        // A new database has it from the schema, in the same words.
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/db/schema.sql"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(f.readAll()).contains(added->statement + u';'), qPrintable(added->statement));

        const QString file = m_dir.filePath(QStringLiteral("period.db"));
        QVERIFY(tarvo::test::freshDatabase(file));
        QCOMPARE(indexCount(name), 1);
        // An older database, made before the index, gains it at its next connect.
        QCOMPARE(rt::sqlca().execute(QStringLiteral("DROP INDEX ") + name), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(indexCount(name), 0);
        const QString parm = rt::sqlca().dbParm();
        QCOMPARE(rt::sqlca().disconnect(), 0);
        QCOMPARE(rt::sqlca().connect(parm), 0);
        QCOMPARE(indexCount(name), 1);
    }
};

QTEST_GUILESS_MAIN(TestPeriodIndexes)
#include "test_period_indexes.moc"
