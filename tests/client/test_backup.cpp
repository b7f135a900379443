#include "client/backup.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A database of n rows tagged with tag, in the page size and journal mode.
bool makeDatabase(const QString& file, int n, const QString& tag, int pageSize = 4096, const QString& mode = "delete")
{
    Db db(file);
    return db.exec(qPrintable(QStringLiteral("PRAGMA page_size = %1; PRAGMA journal_mode = %2;"
                                             "CREATE TABLE t (i INTEGER PRIMARY KEY, s TEXT);"
                                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3)"
                                             " INSERT INTO t SELECT i, '%4' || hex(randomblob(200)) FROM n")
                                  .arg(pageSize)
                                  .arg(mode)
                                  .arg(n)
                                  .arg(tag)))
        == SQLITE_OK;
}

QString content(const QString& file)
{
    Db db(file);
    return db.scalar("SELECT COUNT(*) || ':' || group_concat(s) FROM t");
}

qint64 inode(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

QString journalOf(const QString& file) { return file + "-journal"; }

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
    // The restore's copy in place: the new content whole, in the same
    // file, with no journal left, over a larger or a smaller file; what it
    // cannot write in place it leaves untouched for the online backup.
    void overwrite_data()
    {
        QTest::addColumn<int>("liveRows");
        QTest::addColumn<int>("chosenRows");
        QTest::addColumn<int>("chosenPageSize");
        QTest::addColumn<QString>("liveMode");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("over a larger file") << 3000 << 300 << 4096 << "delete" << true;
        QTest::newRow("over a smaller file") << 300 << 3000 << 4096 << "delete" << true;
        QTest::newRow("a persisted journal left") << 1000 << 1200 << 4096 << "persist" << true;
        QTest::newRow("another page size") << 1000 << 1000 << 1024 << "delete" << false;
        QTest::newRow("WAL") << 1000 << 1000 << 4096 << "wal" << false;
    }
    void overwrite()
    {
        QFETCH(int, liveRows);
        QFETCH(int, chosenRows);
        QFETCH(int, chosenPageSize);
        QFETCH(QString, liveMode);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        const QString chosen = dir.filePath("chosen.mdb");
        QVERIFY(makeDatabase(live, liveRows, "old", 4096, liveMode));
        QVERIFY(makeDatabase(chosen, chosenRows, "new", chosenPageSize));
        if (liveMode == "persist")
            QVERIFY(QFile::exists(journalOf(live))); // its header zeroed, the file kept
        const QString before = content(live);
        const qint64 node = inode(live);
        QString error;
        const backup::Overwrite result = backup::overwriteDatabase(chosen, live, &error);
        QCOMPARE(result, inPlace ? backup::Overwrite::Done : backup::Overwrite::NotPossible);
        QCOMPARE(inode(live), node);
        QCOMPARE(Db(live).scalar("PRAGMA quick_check"), QStringLiteral("ok"));
        if (inPlace) {
            QCOMPARE(content(live), content(chosen));
            QCOMPARE(QFileInfo(live).size(), QFileInfo(chosen).size());
            QVERIFY(!QFile::exists(journalOf(live)));
        } else {
            QCOMPARE(content(live), before);
        }
    }

    // A crash midway, the file half new: the journal left behind restores
    // the old content for the next connection of any client, larger or
    // smaller than the new.
    void crashMidway_data()
    {
        QTest::addColumn<int>("liveRows");
        QTest::addColumn<int>("chosenRows");
        QTest::newRow("old file larger") << 3000 << 1500;
        QTest::newRow("old file smaller") << 1500 << 3000;
    }
    void crashMidway()
    {
        QFETCH(int, liveRows);
        QFETCH(int, chosenRows);
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        const QString chosen = dir.filePath("chosen.mdb");
        QVERIFY(makeDatabase(live, liveRows, "old"));
        QVERIFY(makeDatabase(chosen, chosenRows, "new"));
        const QString before = content(live);
        const qint64 size = QFileInfo(live).size();
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            int steps = 0;
            backup::overwriteDatabase(chosen, live, nullptr, [&] {
                if (++steps == 5)
                    ::_exit(0); // no unlock, no clean-up: as a crash
                return true;
            });
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFile::exists(journalOf(live)));
        QVERIFY(content(live) != content(chosen));
        QCOMPARE(content(live), before);
        QCOMPARE(Db(live).scalar("PRAGMA quick_check"), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(journalOf(live)));
        QCOMPARE(QFileInfo(live).size(), size);
    }

    // Stopped midway in this process: the old content back at once.
    void abandoned()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        const QString chosen = dir.filePath("chosen.mdb");
        QVERIFY(makeDatabase(live, 2000, "old"));
        QVERIFY(makeDatabase(chosen, 2500, "new"));
        const QString before = content(live);
        int steps = 0;
        QString error;
        QCOMPARE(backup::overwriteDatabase(chosen, live, &error, [&] { return ++steps < 3; }),
                 backup::Overwrite::Failed);
        QCOMPARE(steps, 3);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(journalOf(live)));
        QCOMPARE(content(live), before);
        QCOMPARE(Db(live).scalar("PRAGMA quick_check"), QStringLiteral("ok"));
    }

    // A connection that stays open across the restore reads the new content
    // with its next statement, even when both files had changed as often
    // (the same change counter in their headers).
    void otherConnectionSeesNewContent()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath("live.mdb");
        const QString chosen = dir.filePath("chosen.mdb");
        QVERIFY(makeDatabase(live, 500, "base"));
        QVERIFY(QFile::copy(live, chosen));
        QCOMPARE(Db(chosen).exec("UPDATE t SET s = 'restored' WHERE i = 7"), SQLITE_OK);
        Db other(live);
        QCOMPARE(other.exec("UPDATE t SET s = 'current' WHERE i = 7"), SQLITE_OK);
        QCOMPARE(other.scalar("SELECT s FROM t WHERE i = 7"), QStringLiteral("current"));
        QString error;
        QCOMPARE(backup::overwriteDatabase(chosen, live, &error), backup::Overwrite::Done);
        QCOMPARE(other.scalar("SELECT s FROM t WHERE i = 7"), QStringLiteral("restored"));
        QCOMPARE(other.exec("INSERT INTO t (s) VALUES ('after')"), SQLITE_OK);
        QCOMPARE(Db(live).scalar("SELECT COUNT(*) FROM t"), QStringLiteral("501"));
        QCOMPARE(Db(live).scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
    }
};

QTEST_APPLESS_MAIN(TestBackup)
#include "test_backup.moc"
