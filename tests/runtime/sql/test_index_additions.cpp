#include "runtime/sql/create_database.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using rt::Transaction;
using rt::Value;

namespace {

// Two codes of T_Ix are the same on purpose in the "clashing" variant.
QString fixture(const QString& extra, bool clashing)
{
    return QStringLiteral("CREATE TABLE T_Ix (IID INTEGER NOT NULL PRIMARY KEY, Code VARCHAR(20), Name VARCHAR(20));\n"
                          "INSERT INTO T_Ix (IID, Code, Name) VALUES (1, 'A', 'x');\n"
                          "INSERT INTO T_Ix (IID, Code, Name) VALUES (2, '%1', 'x');\n")
               .arg(clashing ? QStringLiteral("A") : QStringLiteral("B"))
        + extra;
}

// A unique index on the codes: whether it is there shows in what an insert
// of a taken code does, on either engine.
const bool registered = [] {
    rt::registerIndexAddition({QStringLiteral("ux_ix_code"), QStringLiteral("T_Ix"),
                               QStringLiteral("CREATE UNIQUE INDEX ux_ix_code ON T_Ix (Code)")});
    rt::registerIndexAddition({QStringLiteral("ix_absent_code"), QStringLiteral("T_Absent"),
                               QStringLiteral("CREATE INDEX ix_absent_code ON T_Absent (Code)")});
    return true;
}();

} // namespace

class TestIndexAdditions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    Transaction m_t;

    bool make(const QString& script)
    {
        m_db = m_dir.filePath(QStringLiteral("ix.db"));
        QFile::remove(m_db);
        const QString file = m_dir.filePath(QStringLiteral("fixture.sql"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(script.toUtf8());
        f.close();
        QString error;
        if (!tarvo::test::createDatabase(m_db, {file}, &error)) {
            qWarning().noquote() << error;
            return false;
        }
        return true;
    }

    int connect() { return m_t.connect(tarvo::test::databaseParm(m_db)); }

    // 0 when a taken code goes in, else the engine's refusal.
    int insertTakenCode()
    {
        const int rc = m_t.execute(QStringLiteral("INSERT INTO T_Ix (IID, Code, Name) VALUES (9, 'A', 'y')"));
        m_t.rollback();
        return rc;
    }

private Q_SLOTS:
    void cleanup() { m_t.disconnect(); }

    // A database made before the index existed gains it at its next
    // connect, and keeps it through later ones.
    void olderDatabaseGainsTheIndex()
    {
        QVERIFY(make(fixture(QString(), false)));
        QCOMPARE(connect(), 0);
        QVERIFY(m_t.execute(QStringLiteral("DROP INDEX ux_ix_code")) == 0);
        QVERIFY(m_t.commit() == 0);
        QCOMPARE(insertTakenCode(), 0); // nothing refuses it now
        QCOMPARE(m_t.disconnect(), 0);

        QCOMPARE(connect(), 0);
        QVERIFY(insertTakenCode() != 0);
        QCOMPARE(m_t.disconnect(), 0);
        QCOMPARE(connect(), 0);
        QVERIFY(insertTakenCode() != 0);
    }

    // An index of that name already there, of whatever columns, is the
    // database's own: it is neither replaced nor doubled.
    void indexOfThatNameIsLeftAlone()
    {
        QVERIFY(make(fixture(QStringLiteral("CREATE INDEX UX_IX_CODE ON T_Ix (Name);\n"), false)));
        QCOMPARE(connect(), 0);
        QCOMPARE(insertTakenCode(), 0);
        QCOMPARE(m_t.disconnect(), 0);
        QCOMPARE(connect(), 0);
        QCOMPARE(insertTakenCode(), 0);
    }

    // Only speed hangs on such an index: rows it cannot take, or a table
    // the database lacks, leave the connect as it would have been.
    void indexThatCannotBeMadeLeavesTheConnect()
    {
        QVERIFY(make(fixture(QString(), true)));
        QCOMPARE(connect(), 0);
        QList<Value> row;
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Ix WHERE Code = 'A'"), {}, row), 0);
        QCOMPARE(row.value(0).toLong(), 2);
        // Nor does the failed attempt leave anything pending.
        QVERIFY(!m_t.inUnitOfWork());
        QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Ix SET Name = 'z' WHERE IID = 1")), 0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(m_t.disconnect(), 0);
        QCOMPARE(connect(), 0);
        QCOMPARE(m_t.selectInto(QStringLiteral("SELECT Name FROM T_Ix WHERE IID = 1"), {}, row), 0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("z"));
    }

    // A library loaded after the connect registers its additions late: they
    // are made when asked for, but never inside pending work they would join.
    void additionsRegisteredAfterTheConnect()
    {
        QVERIFY(make(fixture(QString(), false)));
        QCOMPARE(connect(), 0);
        rt::registerSchemaAddition(
            {QStringLiteral("T_Late"),
             {QStringLiteral("CREATE TABLE T_Late (IID INTEGER NOT NULL PRIMARY KEY, Code VARCHAR(20))")}});
        rt::registerIndexAddition({QStringLiteral("ux_late_code"), QStringLiteral("T_Late"),
                                   QStringLiteral("CREATE UNIQUE INDEX ux_late_code ON T_Late (Code)")});
        QVERIFY(!m_t.hasAddedTable(QStringLiteral("T_Late")));

        QCOMPARE(m_t.execute(QStringLiteral("UPDATE T_Ix SET Name = 'y' WHERE IID = 1")), 0);
        QVERIFY(!m_t.applySchemaAdditions());
        QVERIFY(!m_t.hasAddedTable(QStringLiteral("T_Late")));
        QCOMPARE(m_t.rollback(), 0);
        QList<Value> row;
        QVERIFY(m_t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Late"), {}, row) != 0);
        m_t.rollback();

        QVERIFY(m_t.applySchemaAdditions());
        QVERIFY(m_t.hasAddedTable(QStringLiteral("T_Late")));
        QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Late (IID, Code) VALUES (1, 'A')")), 0);
        QVERIFY(m_t.execute(QStringLiteral("INSERT INTO T_Late (IID, Code) VALUES (2, 'A')")) != 0);
        m_t.rollback();
    }

    // On a chain's database the same code is every shop's to use once: the
    // index made at the connect leads with the shop, whatever the library
    // that registered it wrote.
    void chainIndexLeadsWithTheShop()
    {
        QVERIFY(make(QStringLiteral(
            "CREATE TABLE T_ShopLogin (RegID VARCHAR(50) NOT NULL PRIMARY KEY, LoginName VARCHAR(50));\n"
            "INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('', '');\n"
            "CREATE TABLE T_Ix (IID INTEGER NOT NULL PRIMARY KEY, RegID VARCHAR(50) NOT NULL DEFAULT '', "
            "Code VARCHAR(20), Name VARCHAR(20));\n"
            "INSERT INTO T_Ix (IID, RegID, Code, Name) VALUES (1, '1', 'A', 'x');\n"
            "INSERT INTO T_Ix (IID, RegID, Code, Name) VALUES (2, '2', 'A', 'x');\n")));
        QCOMPARE(connect(), 0);
        QVERIFY(m_t.isChainDatabase());
        const struct {
            const char* shop;
            bool refused;
        } cases[] = {{"1", true}, {"2", true}, {"3", false}, {"", false}};
        for (const auto& c : cases) {
            const int rc =
                m_t.execute(QStringLiteral("INSERT INTO T_Ix (IID, RegID, Code, Name) VALUES (9, ?, 'A', 'y')"),
                            {QString::fromLatin1(c.shop)});
            m_t.rollback();
            QVERIFY2((rc != 0) == c.refused, c.shop);
        }
        QCOMPARE(rt::chainIndexes(QStringLiteral("CREATE INDEX ix_a ON T_A (RegID, Code)")),
                 QStringLiteral("CREATE INDEX ix_a ON T_A (RegID, Code)"));
        QCOMPARE(rt::chainIndexes(QStringLiteral("CREATE INDEX ix_a ON T_A (RegIDs)")),
                 QStringLiteral("CREATE INDEX ix_a ON T_A (RegID, RegIDs)"));
    }
};

QTEST_GUILESS_MAIN(TestIndexAdditions)
#include "test_index_additions.moc"
