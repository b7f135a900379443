/*
 * Drives the backup, restore and initialisation windows against a test installation and checks the
 * messages, files and rows they leave behind. A test prepares the data, scripts the dialog answers
 * and, where a file name depends on the time, fixes the clock; then it clicks the window's button
 * inside withDialog and compares. Backup files are read through their own read-only SQLite
 * connections, so what is checked is what reached the disk. When onServer() is true the file tests
 * take a separate branch that expects a refusal and no copying. gv_dbver, gs_userid and the copy
 * hook are shared by the whole process, so they have to be reset between tests.
 */
#include "client/globals.h"
#include "frame/w_backup.h"
#include "frame/w_init.h"
#include "runtime/core/clock.h"
#include "runtime/ui/application.h"
#include "tests/frame/users_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using userstest::Installation;
using userstest::rows;
using userstest::withDialog;

namespace {

const QString kRestoreAsk = QStringLiteral("数据恢复是非常危险的操作，会导致当前系统的数据被覆盖，您确定要恢复吗？");
const QString kInitAsk = QStringLiteral(
    "当前操作将会删除系统中的所有数据，这是非常危险的操作，强烈建议您先备份数据库，您确定要进行初始化吗？");
// Month day, hour, minute and second are single digits here, so the expected name DB20171208090503
// also shows that these parts are padded with zeros.
const QDateTime kMoment(QDate(2017, 12, 8), QTime(9, 5, 3));

// Both values go in with one arg() call, so a server text that happened to contain "%2" would not
// be replaced a second time.
QString ini(const QString& server, const QString& dbver = "1")
{
    return QStringLiteral("[Server]\r\nServer=%1\r\nDbVer=%2\r\nLang=1\r\nSysType=1\r\n").arg(server, dbver);
}

// A query on a database file of its own, outside sqlca.
QString scalar(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    // This text stays as the result when opening, preparing or stepping fails, so a failed query
    // cannot be mistaken for an empty value in a comparison.
    QString out = "<failed>";
    // Opening read-only keeps SQLite from creating a missing file; otherwise a check on an absent
    // backup would itself put an empty one there.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The statement goes before the connection, because sqlite3_close refuses to close while a
        // statement is open. Finalizing a null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// A database file of the system's tables, written outside sqlca: what an
// earlier file installation left in the folders.
bool writeFileDatabase(const QString& file, const char* rows)
{
    // SQLite creates a missing file but not a missing folder, so the path is made first.
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3* db = nullptr;
    // The steps are chained: the rows are inserted once the tables exist, and the first failure
    // makes the result false. The connection is closed in either case.
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db,
                        "CREATE TABLE T_User (IID TEXT, LoginID TEXT); CREATE TABLE T_Sys_Option (IID TEXT);"
                        "CREATE TABLE T_Menu (IID TEXT); CREATE TABLE T_Role (IID TEXT, RoleID TEXT, RoleName TEXT);",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK
        && sqlite3_exec(db, rows, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

const QString kServerBackup = QStringLiteral("数据库备份没有成功！数据库在数据库服务器上");
const QString kServerRestore = QStringLiteral("数据还原没有成功！数据库在数据库服务器上");

// Every table with its row count, for before-and-after comparisons.
QStringList tableCounts()
{
    // Both queries sort by name, so two results taken at different times can be compared entry by
    // entry. The name is put in double quotes further down to keep its exact spelling. A table
    // T_Role with three rows gives "T_Role=3".
    const QString tables = tarvo::test::onServer()
        ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                         "AND table_type = 'BASE TABLE' ORDER BY table_name")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    QStringList out;
    for (const QString& table : rows(tables))
        out << table + "=" + rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).value(0);
    return out;
}

} // namespace

class TestWBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the tests; if it fails, none of them runs.
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup()
    {
        // This also runs after a check has ended a test early. The hook set by restore() holds a
        // reference to a local counter of that call, so it must be gone before another row could
        // trigger it.
        clienttest::resetSession(nullptr);
        w_backup_re::copyStepHook = {};
        gs_userid.clear();
    }

    // Where the backup goes for the "Server" setting.
    void backupPaths_data()
    {
        // The server value is the Server entry of the ini text; the other two columns are the
        // paths expected from it, relative to the program folder.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database"); // below the program folder
        QTest::addColumn<QString>("backup");
        QTest::newRow("empty") << ""
                               << "DataBase/DataBase.mdb"
                               << "Backup/DB20171208090503.mdb";
        // Case decides here: "localhost" gives the same paths as an empty setting, while
        // "LocalHost" in the next row is taken as the name of a folder that holds both the
        // database and its Backup folder.
        QTest::newRow("localhost") << "localhost"
                                   << "DataBase/DataBase.mdb"
                                   << "Backup/DB20171208090503.mdb";
        QTest::newRow("LocalHost is a folder") << "LocalHost"
                                               << "LocalHost/DataBase.mdb"
                                               << "LocalHost/Backup/DB20171208090503.mdb";
        QTest::newRow("a shared folder") << "share"
                                         << "share/DataBase.mdb"
                                         << "share/Backup/DB20171208090503.mdb";
    }
    void backupPaths()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, backup);
        tarvo::test::ProgramFolder folder(ini(server));
        const frame::BackupPaths p = frame::backupPaths(kMoment);
        // The paths are made relative so that the location of the test folder does not matter, and
        // lowered because the spelling of the folder names is not what is tested.
        QCOMPARE(QDir(folder.path()).relativeFilePath(p.database).toLower(), database.toLower());
        QCOMPARE(QDir(folder.path()).relativeFilePath(p.backup).toLower(), backup.toLower());
    }

    // A backup on demand: a complete file, the folder made, no overwrite,
    // nothing for DbVer other than 1, and said so. With a server nothing is
    // copied, whatever DbVer says, and the user is told to use the server's
    // tools.
    void backup_data()
    {
        QTest::addColumn<QString>("dbver");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("first") << "1" << false << QStringList{"数据备份成功！"};
        // The file name is exact to the second, so a second backup under the same fixed clock
        // meets the file of the first and has to fail.
        QTest::newRow("same second") << "1" << true << QStringList{"数据备份成功！", "数据库备份没有成功！"};
        QTest::newRow("DbVer 2") << "2" << false << QStringList{"数据库备份没有成功！"};
    }
    void backup()
    {
        QFETCH(QString, dbver);
        QFETCH(bool, twice);
        QFETCH(QStringList, messages);
        Installation db(ini("localhost", dbver));
        QVERIFY(db.ok);
        gv_dbver = dbver;
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        rt::FixedClock clock(kMoment);
        const QString target = db.folder.filePath("Backup/DB20171208090503.mdb");
        // The folder must be absent at the start, or its presence afterwards would not show that
        // the backup made it.
        QVERIFY(!QDir(db.folder.filePath("Backup")).exists());
        for (int i = 0; i < (twice ? 2 : 1); ++i) {
            withDialog<w_backup>("w_backup", "", [](w_backup* w) {
                w->show();
                QCoreApplication::processEvents();
                w->grab().save(QDir::temp().filePath("w_backup.png"));
                QCOMPARE(w->hpb_1->position(), 0);
                w->cb_backup->triggerClicked();
            });
        }
        QStringList shown;
        // A failure message carries a reason after its fixed beginning. It is cut back to that
        // beginning here so that the data rows can state the expected texts exactly; the reason is
        // checked separately below.
        for (const QString& t : dialogs.messages().texts())
            shown << (t.startsWith("数据库备份没有成功！") ? QStringLiteral("数据库备份没有成功！") : t);
        if (tarvo::test::onServer()) {
            // The list is compared with its own first text repeated once per click, so two clicks
            // must give two equal messages. With no message at all the sizes differ and the check
            // fails.
            QCOMPARE(dialogs.messages().texts(), QStringList(twice ? 2 : 1, dialogs.messages().texts().value(0)));
            QVERIFY2(dialogs.messages().texts().value(0).startsWith(kServerBackup),
                     qPrintable(dialogs.messages().texts().value(0)));
            QVERIFY(!QDir(db.folder.filePath("Backup")).exists());
            gv_dbver.clear();
            return;
        }
        QCOMPARE(shown, messages);
        // This picks the rows that end in a failure, "same second" and "DbVer 2". Their last
        // message must be longer than the bare failure text.
        if (messages.size() > 1 || dbver != "1")
            QVERIFY(dialogs.messages().texts().last().size()
                    > QStringLiteral("数据库备份没有成功！").size()); // with the reason
        // In the "same second" row the file of the first backup must still be there, and complete,
        // after the second was refused.
        QCOMPARE(QFile::exists(target), dbver == "1");
        if (dbver == "1") {
            QCOMPARE(scalar(target, "PRAGMA quick_check"), QStringLiteral("ok"));
            QCOMPARE(scalar(target, "SELECT COUNT(*) FROM T_User"), QStringLiteral("1"));
        }
        gv_dbver.clear();
    }

    // Taken while another connection holds an open write: the copy is
    // whole and holds committed rows only. With a server, a database file
    // left in the folder from before is not the data and is not copied.
    void backupDuringAnotherWrite()
    {
        Installation db;
        QVERIFY(db.ok);
        gv_dbver = "1";
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        rt::FixedClock clock(kMoment);
        // A valid database with one user is planted at the usual place, so a copy would be
        // possible. The test then shows that the window declines it rather than merely finding
        // nothing to copy.
        if (tarvo::test::onServer()) {
            QVERIFY(writeFileDatabase(db.folder.filePath("Database/Database.mdb"),
                                      "INSERT INTO T_User VALUES ('1', 'admin')"));
            withDialog<w_backup>("w_backup", "", [](w_backup* w) { w->cb_backup->triggerClicked(); });
            QCOMPARE(dialogs.messages().texts().size(), 1);
            QVERIFY2(dialogs.messages().texts().value(0).startsWith(kServerBackup),
                     qPrintable(dialogs.messages().texts().value(0)));
            QVERIFY(!QDir(db.folder.filePath("Backup")).exists());
            gv_dbver.clear();
            return;
        }
        sqlite3* other = nullptr;
        QVERIFY(sqlite3_open(QFile::encodeName(db.folder.filePath("Database/Database.mdb")).constData(), &other)
                == SQLITE_OK);
        // In SQLite a plain BEGIN takes no lock yet; the INSERT takes the write lock, which still
        // lets other connections read. The role 'x' stays uncommitted while the backup runs.
        QCOMPARE(sqlite3_exec(other, "BEGIN; INSERT INTO T_Role (IID, RoleID, RoleName) VALUES ('x', 'x', 'pending')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        withDialog<w_backup>("w_backup", "", [](w_backup* w) { w->cb_backup->triggerClicked(); });
        // The rollback has to wait until the backup is done, or there would be no open write
        // during the copy.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据备份成功！"});
        const QString target = db.folder.filePath("Backup/DB20171208090503.mdb");
        QCOMPARE(scalar(target, "PRAGMA quick_check"), QStringLiteral("ok"));
        QCOMPARE(scalar(target, "SELECT COUNT(*) FROM T_Role WHERE IID = 'x'"), QStringLiteral("0"));
        gv_dbver.clear();
    }

    void listing()
    {
        Installation db;
        QVERIFY(db.ok);
        // Two of the five entries must be left out: notes.txt has another ending, and inner.mdb
        // lies one level down. Its folder is called old.mdb, so a listing that took folders by
        // their ending would show up here. The files hold just "x", so being listed does not
        // depend on their content.
        for (const char* f : {"Backup/DB20240130180000.mdb", "Backup/DB20240131094501.mdb",
                              "Backup/DB20240131100000恢复前备份.mdb", "Backup/notes.txt", "Backup/old.mdb/inner.mdb"})
            QVERIFY(db.folder.writeFile(QString::fromUtf8(f), "x"));
        startup::loadLanguageTable();
        QStringList listed;
        withDialog<w_backup_re>("w_backup_re", "", [&](w_backup_re* w) {
            for (int r = 1; r <= w->dw_file->rowCount(); ++r)
                listed << w->dw_file->getItemString(r, "backfile");
            w->show();
            QCoreApplication::processEvents();
            w->grab().save(QDir::temp().filePath("w_backup_re.png"));
        });
        // The expected order is newest first. With the time written from year to second,
        // descending names are also descending times: 20240131100000, 20240131094501,
        // 20240130180000. Copies made before a restore are listed as well.
        QCOMPARE(listed,
                 QStringList({"DB20240131100000恢复前备份.mdb", "DB20240131094501.mdb", "DB20240130180000.mdb"}));
    }

    // A restore: the backup's data, a pre-restore copy of the old; a bad
    // file or a copy failing midway leaves the old data. With a server no
    // file is copied over anything: the user is told so, asked nothing, and
    // the server's data stays.
    void restore_data()
    {
        // The kind selects the damage, the failing step or the answer in restore(). The message is
        // the beginning of the text expected after the question; empty means that nothing follows
        // the question.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("good") << "good"
                              << "数据还原成功！";
        QTest::newRow("truncated") << "truncated"
                                   << "数据还原没有成功！";
        QTest::newRow("not SQLite") << "text"
                                    << "数据还原没有成功！";
        QTest::newRow("foreign database") << "foreign"
                                          << "数据还原没有成功！";
        QTest::newRow("copy fails midway") << "midway"
                                           << "数据还原没有成功！";
        QTest::newRow("answered No") << "no"
                                     << "";
    }
    void restore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        gv_dbver = "1";
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QString live = db.folder.filePath("Database/Database.mdb");
        const QString chosen = db.folder.filePath("Backup/DB20240130180000.mdb");
        // The backup holds a role; afterwards the live file gets another.
        QVERIFY(db.exec("INSERT INTO T_Role (IID, RoleID, RoleName) VALUES ('old', 'old', '备份中的角色')"));
        if (tarvo::test::onServer()) {
            // A backup from the file installation before the server.
            QVERIFY(writeFileDatabase(chosen,
                                      "INSERT INTO T_User VALUES ('1', 'admin');"
                                      "INSERT INTO T_Role VALUES ('old', 'old', '备份中的角色')"));
            // This file at the live path holds a user but no role. The count of 0 at the end of
            // the server branch therefore shows that the chosen backup, which has one role, was
            // not copied over it.
            QVERIFY(writeFileDatabase(live, "INSERT INTO T_User VALUES ('1', 'admin')"));
        } else {
            // The clock stands at 18:00:00 on 30 January so that the backup gets the name in
            // chosen, DB20240130180000.mdb. The block ends this clock before the later one is set.
            rt::FixedClock clock(QDateTime(QDate(2024, 1, 30), QTime(18, 0, 0)));
            withDialog<w_backup>("w_backup", "", [](w_backup* w) { w->cb_backup->triggerClicked(); });
        }
        QVERIFY(QFile::exists(chosen));
        // From here the two states can be told apart by one query: IID 'old' means the backup's
        // data, 'new' means the data from before the restore.
        QVERIFY(db.exec("DELETE FROM T_Role"));
        QVERIFY(db.exec("INSERT INTO T_Role (IID, RoleID, RoleName) VALUES ('new', 'new', '现在的角色')"));
        if (kind == "truncated" || kind == "text" || kind == "foreign") {
            QFile f(chosen);
            QByteArray bytes;
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
            f.close();
            QVERIFY(f.remove());
            // The truncated file still begins like a SQLite database but lacks most of its pages,
            // while the text file fails from its first bytes.
            if (kind == "truncated")
                bytes.truncate(bytes.size() / 3);
            else if (kind == "text")
                bytes = "这不是数据库";
            QVERIFY(db.folder.writeFile("Backup/DB20240130180000.mdb", bytes));
            if (kind == "foreign") {
                // The file is removed again so that SQLite starts an empty one. The result is a
                // sound database without the program's tables, which a check of the file format
                // alone would accept.
                QVERIFY(QFile::remove(chosen));
                sqlite3* other = nullptr;
                QVERIFY(sqlite3_open(QFile::encodeName(chosen).constData(), &other) == SQLITE_OK);
                sqlite3_exec(other, "CREATE TABLE notes (x TEXT); INSERT INTO notes VALUES ('a')", nullptr, nullptr,
                             nullptr);
                sqlite3_close(other);
            }
        }
        // The hook lets the first step pass (1 < 2) and stops the copy at the second (2 < 2 is
        // false), so the counter ends at 2. It stays 0 where no hook is set.
        int steps = 0;
        if (kind == "midway")
            w_backup_re::copyStepHook = [&steps] { return ++steps < 2; };
        // The message of the backup made above is dropped, so that index 0 below is the restore
        // question and index 1 its outcome.
        dialogs.messages().clear();
        // The answer is the number of the button: 1 for Yes, 2 for No.
        dialogs.messages().answer(kind == "no" ? 2 : 1);
        rt::FixedClock clock(QDateTime(QDate(2024, 1, 31), QTime(9, 45, 1)));
        withDialog<w_backup_re>("w_backup_re", "", [&](w_backup_re* w) {
            w->dw_file->setRow(1);
            QCOMPARE(w->dw_file->getItemString(1, "backfile"), QStringLiteral("DB20240130180000.mdb"));
            w->cb_restore->triggerClicked();
        });
        // The name joins the second clock, 09:45:01 on 31 January, with the suffix that marks a
        // copy taken before a restore.
        const QString before = db.folder.filePath("Backup/DB20240131094501恢复前备份.mdb");
        if (tarvo::test::onServer()) {
            QCOMPARE(dialogs.messages().texts().size(), 1);
            QVERIFY2(dialogs.messages().texts().value(0).startsWith(kServerRestore),
                     qPrintable(dialogs.messages().texts().value(0)));
            QVERIFY(rt::sqlca().isConnected());
            QCOMPARE(rows("SELECT IID FROM T_Role"), QStringList{"new"});
            QVERIFY(!QFile::exists(before));
            QCOMPARE(scalar(live, "SELECT COUNT(*) FROM T_Role"), QStringLiteral("0")); // the stale file untouched
            QCOMPARE(steps, 0);
            gv_dbver.clear();
            return;
        }
        QCOMPARE(dialogs.messages().texts().value(0), kRestoreAsk);
        if (message.isEmpty())
            QCOMPARE(dialogs.messages().texts().size(), 1);
        else
            QVERIFY2(dialogs.messages().texts().value(1).startsWith(message),
                     qPrintable(dialogs.messages().texts().value(1)));
        // The connection has to be usable after each outcome, including a refused file and an
        // abandoned copy, since the program goes on working with it.
        QVERIFY(rt::sqlca().isConnected());
        if (kind == "good") {
            QCOMPARE(rows("SELECT IID FROM T_Role"), QStringList{"old"});
            QCOMPARE(scalar(before, "SELECT IID FROM T_Role"), QStringLiteral("new"));
        } else {
            QCOMPARE(rows("SELECT IID FROM T_Role"), QStringList{"new"});
            // After a failure the right rows alone are not enough; the file itself must also pass
            // SQLite's check, which a half-written copy would not.
            QCOMPARE(scalar(live, "PRAGMA quick_check"), QStringLiteral("ok"));
        }
        if (kind == "truncated" || kind == "text" || kind == "foreign") {
            QVERIFY(dialogs.messages().texts().value(1).contains("DB20240130180000.mdb")); // the file is named
            QVERIFY(!QFile::exists(before)); // made while the file was checked, and taken away
        } else if (kind != "no") {
            // Reached for "good" and "midway": when the copying breaks off, the copy of the old
            // data remains in the Backup folder.
            QCOMPARE(scalar(before, "SELECT IID FROM T_Role"), QStringLiteral("new"));
        }
        // A journal left beside the file could be played back into it by the next connection that
        // opens it, undoing or damaging the restored data.
        QVERIFY(!QFile::exists(live + "-journal"));
        if (kind == "midway")
            QCOMPARE(steps, 2); // abandoned after some pages were written
        gv_dbver.clear();
    }

    // Initialisation: the 24 tables and the customers' own rows emptied in
    // one unit; the rest kept.
    void initialise()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(tarvo::test::freshDatabase(db.folder.filePath("Database/Database.mdb"), true));
        // One row goes into a table that must be emptied and one into a table that must be kept,
        // so the counts 0 and 1 at the end have something to prove.
        QVERIFY(db.exec("INSERT INTO T_Recharge (CustID, CzMoney) VALUES ('c1', 10)"));
        QVERIFY(
            db.exec("INSERT INTO T_UploadData (IID, TableName, UploadType, DataID) VALUES (1, 't_bill', 'insert', 1)"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        // The names come from the window's own steps, so the comparison at the end follows that
        // list when a table is added to it.
        QStringList emptied;
        for (const auto& step : w_init::steps())
            emptied << step.first;
        const QStringList before = tableCounts();
        // With no products the trigger set below would have no row to fire on, and the failing run
        // would not fail.
        QVERIFY(rows("SELECT COUNT(*) FROM T_Product") != QStringList{"0"});

        // Not admin; then No: nothing changes.
        gs_userid = "Admin";
        withDialog<w_init>("w_init", "", [](w_init* w) {
            w->show();
            QCoreApplication::processEvents();
            w->grab().save(QDir::temp().filePath("w_init.png"));
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{"对不起，您没有执行初始化的权限！"});
        gs_userid = "admin";
        dialogs.messages().clear();
        dialogs.messages().answer(2);
        withDialog<w_init>("w_init", "", [](w_init* w) { w->cb_ok->triggerClicked(); });
        QCOMPARE(dialogs.messages().texts(), QStringList{kInitAsk});
        QCOMPARE(dialogs.messages().shown().at(0).buttons, QStringLiteral("yesno"));
        QCOMPARE(tableCounts(), before);

        // A delete failing midway: every table as before, the bar back at 0.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "busy", "BEFORE DELETE ON T_Product", "locked")
                && rt::sqlca().commit() == 0);
        dialogs.messages().clear();
        // The start value of -1 differs from the expected 0, so the check fails if the position
        // was not read. It is read inside the callback, while the window is still there.
        int bar = -1;
        withDialog<w_init>("w_init", "", [&](w_init* w) {
            w->cb_ok->triggerClicked();
            bar = w->hpb_1->position();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList({kInitAsk, "系统初始化没有成功！locked"}));
        QCOMPARE(bar, 0);
        QCOMPARE(tableCounts(), before);
        QVERIFY(db.exec(tarvo::test::onServer() ? "DROP TRIGGER busy ON T_Product" : "DROP TRIGGER busy"));

        // No answer is scripted from here on, and the question then counts as Yes, as the success
        // message below confirms.
        dialogs.messages().clear();
        withDialog<w_init>("w_init", "", [&](w_init* w) {
            w->cb_ok->triggerClicked();
            bar = w->hpb_1->position();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList({kInitAsk, "系统初始化成功，欢迎使用！"}));
        QCOMPARE(bar, 0);
        const QStringList after = tableCounts();
        // Entries with the same index belong to the same table because both lists are sorted by
        // name and initialisation neither adds nor drops tables. The part before "=" is the name,
        // as T_Role in "T_Role=3".
        for (int i = 0; i < before.size(); ++i) {
            const QString table = before.at(i).section('=', 0, 0);
            if (emptied.contains(table, Qt::CaseInsensitive))
                QCOMPARE(after.at(i), table + "=0");
            else
                QCOMPARE(after.at(i), before.at(i));
        }
        // A customer's top-ups go with the customers; the journal stays.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Recharge"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_UploadData"), QStringList{"1"});
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before a test opens a window and must outlive the test
    // run, so it is created here rather than inside a test.
    rt::Application app(argc, argv);
    TestWBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_backup.moc"
