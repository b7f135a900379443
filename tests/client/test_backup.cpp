#include "client/backup.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// The backup copies the file under a read lock when the database keeps a
// rollback journal, and takes SQLite's online backup for a WAL database;
// both give whole copies, and neither drops a lock the process holds.
namespace {

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& file) { sqlite3_open(QFile::encodeName(file).constData(), &db); }
    ~Db() { sqlite3_close(db); }
    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    QString scalar(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeCopy_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("rollback journal") << "delete";
        QTest::newRow("WAL, rows only in the log") << "wal";
    }
    void wholeCopy()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        Db db(live);
        QVERIFY(db.exec(qPrintable("PRAGMA journal_mode = " + mode)) == SQLITE_OK);
        QCOMPARE(db.scalar("PRAGMA journal_mode"), mode);
        if (mode == "wal")
            QCOMPARE(db.exec("PRAGMA wal_autocheckpoint = 0"), SQLITE_OK);
        QCOMPARE(db.exec("CREATE TABLE t (i INTEGER PRIMARY KEY, s TEXT);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                         " INSERT INTO t SELECT i, hex(randomblob(300)) FROM n"),
                 SQLITE_OK);

        const QString target = dir.filePath("Backup/DB1.mdb");
        QString error;
        QVERIFY2(backup::backupDatabase(live, target, &error), qPrintable(error));
        QVERIFY(!QFile::exists(target + ".part"));
        Db copy(target);
        QCOMPARE(copy.scalar("PRAGMA quick_check"), QStringLiteral("ok"));
        QCOMPARE(copy.scalar("SELECT COUNT(*) FROM t"), QStringLiteral("3000"));
        QCOMPARE(copy.scalar("SELECT group_concat(s) FROM t"), db.scalar("SELECT group_concat(s) FROM t"));
        // Never over an existing file.
        QVERIFY(!backup::backupDatabase(live, target, &error));
        QVERIFY(error.contains(QStringLiteral("已存在")));
    }

    // A read transaction of another connection of this process (sqlca at
    // the backup on exit) keeps its lock through the backup: no descriptor
    // of the file is closed behind SQLite's back.
    void locksOfTheProcessStay()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        Db reader(live);
        QCOMPARE(reader.exec("CREATE TABLE t (i INTEGER); INSERT INTO t VALUES (1)"), SQLITE_OK);
        QCOMPARE(reader.exec("BEGIN; SELECT COUNT(*) FROM t"), SQLITE_OK);
        QString error;
        QVERIFY2(backup::backupDatabase(live, dir.filePath("b.mdb"), &error), qPrintable(error));

        // A writer elsewhere still cannot commit while the reader reads.
        QProcess writer;
        writer.start("sqlite3", {live, "INSERT INTO t VALUES (2);"});
        if (!writer.waitForStarted(5000))
            QSKIP("no sqlite3 command to write from another process");
        QVERIFY(writer.waitForFinished(10000));
        QVERIFY2(writer.exitCode() != 0, "the write went through: the reader's lock was lost");
        QCOMPARE(reader.exec("COMMIT"), SQLITE_OK);
        QCOMPARE(reader.scalar("SELECT COUNT(*) FROM t"), QStringLiteral("1"));
    }
};

QTEST_APPLESS_MAIN(TestBackup)
#include "test_backup.moc"
