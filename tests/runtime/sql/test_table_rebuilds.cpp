// A database made while the log was keyed by its second: its connect gives
// the log the row key of now, the old rows kept in the order of their keys.

#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QTemporaryDir>
#include <QtTest>

using rt::Transaction;
using rt::Value;

namespace {

// The log as the first edition made it, its rows written out of key order;
// chain: as a chain's database (one shop's file) made it.
QString fixture(bool chain)
{
    const QString shop = chain ? QStringLiteral(", RegID") : QString();
    const QString shopValue = chain ? QStringLiteral(", '1'") : QString();
    QString s;
    if (chain)
        s +=
            QStringLiteral("CREATE TABLE T_ShopLogin (RegID VARCHAR(50) NOT NULL PRIMARY KEY, LoginName VARCHAR(50));\n"
                           "INSERT INTO T_ShopLogin (RegID, LoginName) VALUES ('', '');\n");
    s += QStringLiteral("CREATE TABLE T_Sys_Log (\n"
                        "  IID      VARCHAR(50) COLLATE NOCASE NOT NULL%1,\n"
                        "  NDate    DATETIME,\n"
                        "  UserName VARCHAR(255) COLLATE NOCASE,\n"
                        "  Log      VARCHAR(255)%2\n"
                        ");\n"
                        "CREATE INDEX ix_log_ndate ON T_Sys_Log (%3NDate);\n")
             .arg(chain ? QString() : QStringLiteral(" PRIMARY KEY"),
                  chain ? QStringLiteral(",\n  RegID    VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT '',\n"
                                         "  PRIMARY KEY (RegID, IID)")
                        : QString(),
                  chain ? QStringLiteral("RegID, ") : QString());
    for (const char* row : {"'20240105100002', '2024-01-05 10:00:02', '王丽', '修改送货单：2'",
                            "'20240105100000', '2024-01-05 10:00:00', '张三', '新增送货单：1'",
                            "'20240105100001', '2024-01-05 10:00:00', NULL, '登录系统'"})
        s += QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log%1) VALUES (%2%3);\n")
                 .arg(shop, QString::fromUtf8(row), shopValue);
    return s;
}

const QStringList kKept{"1|20240105100000|张三|新增送货单：1", "2|20240105100001||登录系统",
                        "3|20240105100002|王丽|修改送货单：2"};

} // namespace

class TestTableRebuilds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    Transaction m_t;

    QStringList rows(const QString& sql)
    {
        rt::RowSet rs;
        QStringList out;
        if (m_t.select(sql, {}, rs) != 0)
            return {QStringLiteral("failed: ") + m_t.sqlErrText()};
        for (int r = 1; r <= rs.rowCount(); ++r) {
            QStringList v;
            for (int c = 1; c <= rs.columnCount(); ++c)
                v << rs.value(r, c).toString();
            out << v.join(u'|');
        }
        m_t.commit();
        return out;
    }

    QStringList logRows()
    {
        return rows(QStringLiteral("SELECT RowKey, IID, UserName, Log FROM T_Sys_Log ORDER BY RowKey"));
    }

    QString logIndex()
    {
        return rows(tarvo::test::onServer()
                        ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'ix_log_ndate'")
                        : QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ix_log_ndate'"))
            .join(u' ');
    }

private Q_SLOTS:
    void cleanup() { m_t.disconnect(); }

    void logGainsItsRowKey_data()
    {
        QTest::addColumn<bool>("chain");
        QTest::newRow("first edition") << false;
        QTest::newRow("chain's shop") << true;
    }

    // The rows stay, numbered in the order of their keys; two rows of one
    // second go in afterwards, numbered after them; a later connect leaves
    // the table as it is. A chain's server gains it from its upgrade: its
    // shops' logins do not own its tables, so their connect leaves it.
    void logGainsItsRowKey()
    {
        QFETCH(bool, chain);
        m_db = m_dir.filePath(QStringLiteral("log%1.db").arg(chain));
        QString why;
        QVERIFY2(tarvo::test::createDatabaseOfText(m_db, fixture(chain).toUtf8(), &why), qPrintable(why));
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(m_t.isChainDatabase(), chain);
        if (chain && tarvo::test::onServer()) {
            QVERIFY(rows(QStringLiteral("SELECT RowKey FROM T_Sys_Log")).value(0).startsWith("failed: "));
            return;
        }
        QCOMPARE(logRows(), kKept);
        QVERIFY2(logIndex().contains(chain ? QStringLiteral("(RegID, NDate)") : QStringLiteral("(NDate)"),
                                     Qt::CaseInsensitive),
                 qPrintable(logIndex()));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(m_t.execute(QStringLiteral("INSERT INTO T_Sys_Log (IID, NDate, UserName, Log%1) VALUES "
                                                "('20240105100002', ?, '王丽', ?%2)")
                                     .arg(chain ? QStringLiteral(", RegID") : QString(),
                                          chain ? QStringLiteral(", '1'") : QString()),
                                 {Value(QDateTime(QDate(2024, 1, 5), QTime(10, 0, 2))), Value(QString::number(i))}),
                     0);
        QCOMPARE(m_t.commit(), 0);
        QCOMPARE(m_t.disconnect(), 0);
        QCOMPARE(m_t.connect(tarvo::test::databaseParm(m_db)), 0);
        QCOMPARE(logRows(), kKept + QStringList({"4|20240105100002|王丽|0", "5|20240105100002|王丽|1"}));
    }
};

QTEST_GUILESS_MAIN(TestTableRebuilds)
#include "test_table_rebuilds.moc"
