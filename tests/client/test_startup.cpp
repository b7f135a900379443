/*
 * Runs the client's start-up as Qt Test cases, from reading System.ini and the registry to the
 * connection, the login, the main window, the idle re-login and the backup on closing. A case
 * builds a program folder or a whole installation, sets the globals back, then calls one start-up
 * function or sends a delivo through the session's start. The gs_ and gv_ globals, sqlca and the
 * session are shared by the whole process, so the session is reset around each data row. Modal
 * dialogs block their caller, so whatever answers them must be queued before the start or idle
 * call that opens them. Some cases need a PostgreSQL server and are skipped without one.
 */
#include "client/application.h"
#include "client/backup.h"
#include "client/startup.h"
#include "client/w_login.h"
#include "runtime/app/events.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/database.h"
#include "tests/support/pg_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>

using clienttest::Installation;

namespace {

// Given to a FixedClock so that log texts can be compared whole. The one-digit hour and minute
// show that the log pads them: 8:05:31 must appear as 08:05:31.
const QDateTime kStart(QDate(2017, 12, 9), QTime(8, 5, 31));

// Ends with a line break while still inside [Server], so callers can append further lines such as
// DbServer= straight to the result. The version passed in decides about the backup on closing:
// with a file database, "1" makes one and "0" does not.
QString iniWith(const QString& dbver)
{
    return "[Server]\r\nServer=localhost\r\nDbVer=" + dbver + "\r\nLang=1\r\nSysType=1\r\n";
}

using clienttest::loginAs;

// Call it before the start or idle that opens the login, because that call returns only after the
// dialog is gone. If no w_login is open when the callback runs, it does nothing.
void cancelLogin()
{
    clienttest::whenModal([] {
        if (auto* w = clienttest::openWindow<w_login>("w_login"))
            w->cb_cancel->triggerClicked();
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once for each
// row of the function with the same name plus _data. init and cleanup run around every single row,
// also one that failed or was skipped, so no row may count on the session a former one left. The
// windows, globals and connection belong to the process and not to this object.
class TestStartup : public QObject {
    Q_OBJECT
    QList<int> m_quits;

    // A process's start: sqlca not yet connected, then create and open.
    bool start(delivo& app, const QString& commandline = QString())
    {
        // sqlca outlives a single case and may still be connected from the set-up. The start under
        // test must make its own connection, or a check for a failed connect would pass or fail
        // because of the old one.
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        // The result is false when the start ended before the desk, which the cases check together
        // with the Halted state. The application object belongs to the caller and must live as
        // long as the session may send it events, which is why cases keep it as a local until
        // their last check.
        return rt::Session::instance().start(&app, commandline);
    }

private Q_SLOTS:
    // A failed check in initTestCase makes Qt Test leave out the test functions, so a library that
    // does not load is reported once and not as a failure of each case.
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init()
    {
        // The list is emptied after the reset and not before it, so that a case starts with an
        // empty list whatever the reset itself put there.
        clienttest::resetSession(&m_quits);
        m_quits.clear();
    }
    void cleanup() { clienttest::resetSession(nullptr); }

    // Before anything runs, as declared; the create event names the application.
    void initialGlobals()
    {
        // Compared before create() is called and in the first case declared, because later cases
        // read settings into these same globals. Moving this case further down would make it
        // depend on what the others left.
        QCOMPARE(gs_msgtitle, QStringLiteral("Kelmora送货单管理系统"));
        QCOMPARE(gs_key, QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01"));
        QCOMPARE(gs_userid, QString());
        QVERIFY(!gv_window.isValid());
        delivo app;
        app.create();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("delivo"));
        QVERIFY(gds_dict && gds_ywy && gds_size); // empty, for their first reader
    }

    void databasePassword_data()
    {
        // The words "protect" and "kept" are not file contents. They tell the test body to prepare
        // a server setting and a stored password of its own, because those two rows need values
        // computed at run time.
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("password");
        // With neither DbServer nor DbPwd in the file and nothing kept, the password compiled into
        // the client is what comes back.
        QTest::newRow("shipped database") << "[Server]\nServer=localhost\n"
                                          << "qzxtrpanel58";
        QTest::newRow("typed in clear") << "[Server]\nDbPwd=s3cret\n"
                                        << "s3cret";
        // Blanks and tabs are part of a password, also at its ends; just the line break is cut
        // off. The row uses CRLF and a following line, so that a reader which trims the value, or
        // leaves the carriage return in it, is noticed.
        QTest::newRow("blanks at the ends") << "[Server]\r\nDbPwd=  s3 cret \t\r\nDbUser=shop\r\n"
                                            << "  s3 cret \t";
        QTest::newRow("blanks only") << "[Server]\nDbPwd=   \n"
                                     << "   ";
        // The protected form is the registry's: typed, it is a password.
        QTest::newRow("looks protected") << "protect"
                                         << "";
        QTest::newRow("kept for the user") << "kept"
                                           << "s3cret";
    }
    void databasePassword()
    {
        QFETCH(QString, ini);
        QFETCH(QString, password);
        const bool special = ini == "protect" || ini == "kept";
        tarvo::test::ProgramFolder folder(special ? QStringLiteral("[Server]\nDbServer=h/shop\n") : ini);
        clienttest::resetGlobals();
        // The expected text can only be made here, so it replaces the empty one from the row. The
        // protected text is written into the file as if a person had typed it, and must come back
        // unchanged: a reader that unprotected it would return the inner password instead.
        if (ini == "protect") {
            password = rt::protectText("s3cret");
            QVERIFY(rt::isProtectedText(password));
            rt::setProfileString("System.ini", "Server", "DbPwd", password);
        }
        if (ini == "kept")
            startup::rememberLogin("h", "", "shop", "shop", "s3cret");
        // This call also stores: a password found in the file is copied to the registry in
        // protected form. The checks below depend on it having run.
        QCOMPARE(startup::databasePassword(), password);
        QString kept;
        rt::Registry& reg = rt::Registry::user();
        // Where the password is kept depends on the database. With a server it lies under server,
        // port and database, by the user's name; with a file database it is DbPwd under the
        // general login key. "h" was remembered without a port and is looked up with 5432, which
        // must be the same key. The row with Server=localhost typed no password, so finding
        // nothing is accepted there.
        QVERIFY((special ? reg.getString(startup::passwordKey("h", "5432", "shop"), startup::databaseUser(), kept)
                         : reg.getString(startup::loginKey(""), "DbPwd", kept))
                || ini.contains("Server=localhost"));
        if (!kept.isEmpty()) {
            // Unprotecting once must give exactly what was typed. In the "protect" row the typed
            // text is itself protected, so the registry holds it wrapped twice and one step back
            // gives the outer text, not the inner password.
            QVERIFY(rt::isProtectedText(kept));
            QCOMPARE(rt::unprotectText(kept), password);
        }
    }

    // Logins kept on one machine for two shops' databases (two newdb
    // --server runs, a second client folder): each client finds its own,
    // and a password typed in one folder is kept for that database only.
    void loginsKeptByDatabase_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("login"); // user, password
        QTest::newRow("first shop") << "DbServer=srv/shopa\n" << QStringList{"shopa", "pa"};
        QTest::newRow("second shop") << "DbServer=srv:5433/shopb\n" << QStringList{"shopb", "pb"};
        QTest::newRow("typed for the first") << "DbServer=srv/shopa\nDbPwd=typed\n" << QStringList{"shopa", "typed"};
        // shopc has no login of its own in the registry, so the name and password lying directly
        // under gs_key are used. This is the one row that may see them.
        QTest::newRow("none kept: an older set-up's") << "DbServer=srv/shopc\n" << QStringList{"old", "po"};
        // The file wins over the registry for both the name and the password. The setting has no
        // port and so means 5432, while shopb's login is kept under 5433, so even the database key
        // differs here.
        QTest::newRow("set in the file") << "DbServer=srv/shopb\nDbUser=clerk\nDbPwd=pc\n"
                                         << QStringList{"clerk", "pc"};
    }
    void loginsKeptByDatabase()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, login);
        tarvo::test::ProgramFolder folder("[Server]\n" + ini);
        clienttest::resetGlobals();
        rt::Registry& reg = rt::Registry::user();
        // Written directly under gs_key with no database in the key. These entries are there in
        // every row, so the rows for shopa and shopb also show that a database's own login goes
        // before them.
        reg.setString(gs_key, "DbUser", "old");
        reg.setString(gs_key, "DbPwd", rt::protectText("po"));
        // The arguments are host, port, database, user and password. Without a port the login is
        // kept under 5432, which is how "srv/shopa" in the file finds it. The rows without DbUser
        // also need the name to be kept, since databaseUser() has no other source for it.
        startup::rememberLogin("srv", "", "shopa", "shopa", "pa");
        startup::rememberLogin("srv", "5433", "shopb", "shopb", "pb");
        // A braced list is evaluated from left to right, so the user is read before the password.
        // The second call stores a typed password, which is what the check on the other database
        // then looks past.
        QCOMPARE((QStringList{startup::databaseUser(), startup::databasePassword()}), login);
        // What the other database keeps stays as it was.
        const QString other = ini.contains("shopa") ? "shopb" : "shopa";
        QString kept;
        // In the row that types a password for shopa this reads shopb under port 5433 and must
        // still find the value from the set-up. For the shopb and shopc rows it reads shopa, where
        // the empty port again means 5432.
        QVERIFY(reg.getString(startup::passwordKey("srv", other == "shopa" ? "" : "5433", other), other, kept));
        QCOMPARE(rt::unprotectText(kept), other == "shopa" ? QStringLiteral("pa") : QStringLiteral("pb"));
    }

    // A machine keeps several logins, each under its server, its database
    // and its name: the one of DbUser on the server DbServer names is the
    // password; another's, or the same login's of another server, is not.
    void keptLoginsByName_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("password");
        const QString server = "[Server]\nDbServer=chain-server:5432/chain\n";
        // The port is written out here and left out in the next row. Both must reach logins kept
        // for chain-server, of which one was stored with "5432" and one with no port, so a missing
        // port and the default port are the same server.
        QTest::newRow("the shop's") << server + "DbUser=chain_shop1\n"
                                    << "pw-shop1";
        QTest::newRow("the office's") << "[Server]\nDbServer=chain-server/chain\nDbUser=chain_office\n"
                                      << "pw-office";
        QTest::newRow("another server's") << "[Server]\nDbServer=other:5432/chain\nDbUser=chain_shop1\n"
                                          << "pw-other";
        QTest::newRow("typed wins") << server + "DbUser=chain_shop1\nDbPwd=typed\n"
                                    << "typed";
        // A server login with nothing kept gives an empty password. It must not borrow the entry
        // of another name on the same server, nor fall back on the compiled one.
        QTest::newRow("none kept for it") << server + "DbUser=chain_shop2\n"
                                          << "";
        // Without DbServer the database is a file, which has one password for the folder's user.
        // DbUser names a login that is kept for two servers, and neither of those may be taken.
        QTest::newRow("file database") << "[Server]\nDbUser=chain_shop1\n"
                                       << "pw-file";
    }
    void keptLoginsByName()
    {
        QFETCH(QString, ini);
        QFETCH(QString, password);
        tarvo::test::ProgramFolder folder(ini);
        clienttest::resetGlobals();
        // A file's own (a server's login would take it as one kept the old way).
        if (!ini.contains("DbServer"))
            rt::Registry::user().setString(gs_key, "DbPwd", rt::protectText("pw-file"));
        // Three entries that differ from each other in one part at a time: the first two share
        // server and database but not the name, the last two share name and database but not the
        // server. A key that dropped any of these parts would make a row return its neighbour's
        // password.
        startup::rememberLogin("chain-server", "", "chain", "chain_office", "pw-office");
        startup::keepLogin("chain-server", "5432", "chain", "chain_shop1", "pw-shop1");
        startup::keepLogin("other", "", "chain", "chain_shop1", "pw-other");
        QCOMPARE(startup::databasePassword(), password);
        // The registry of these tests is a file inside the program folder, so a search through its
        // raw bytes shows whether a password was written in clear, under whatever key.
        QVERIFY(!folder.readFile(".registry/registry.ini").contains("pw-shop1"));
    }

    // The office's client started on a shop's till machine (one system
    // user, two program folders): each folder's typed password is kept for
    // its own login, and the shop's next start still has its own.
    void twoLoginsOnOneMachine()
    {
        const QString server = "[Server]\nDbServer=chain-server/chain\n";
        tarvo::test::ProgramFolder folder(server + "DbUser=chain_shop1\nDbPwd=pw-shop1\n");
        clienttest::resetGlobals();
        // Reading is what keeps the typed password, so this call must come before the file is
        // rewritten. The next one does the same for the office, and the rewritten file is picked
        // up at once because the settings are read again on each call.
        QCOMPARE(startup::databasePassword(), QStringLiteral("pw-shop1"));
        QVERIFY(folder.writeFile("System.ini", (server + "DbUser=chain_office\nDbPwd=pw-office\n").toUtf8()));
        QCOMPARE(startup::databasePassword(), QStringLiteral("pw-office"));
        // Now the file names the login but no password, so the answer can only come from the
        // registry. Both are asked after both were stored, which would show the second having
        // overwritten the first.
        for (const char* login : {"chain_shop1", "chain_office"}) {
            QVERIFY(folder.writeFile("System.ini", (server + "DbUser=" + login + "\n").toUtf8()));
            QCOMPARE(startup::databaseUser(), QString::fromLatin1(login));
            QCOMPARE(startup::databasePassword(),
                     QString::fromLatin1(login) == "chain_shop1" ? QStringLiteral("pw-shop1")
                                                                 : QStringLiteral("pw-office"));
        }
    }

    // A password kept the ways of before: under the login's name alone it
    // is that login's; for the database (or for every database) it names
    // no login and is the login's the folder names. Read, it is moved
    // under the server, the database and that login, so that another
    // login's folder never takes it.
    void keptTheOldWayIsMoved_data()
    {
        // The text is appended to gs_key, so an empty one means the value lies directly under it.
        // In the first two rows the value is called DbPwd and says nothing of a login; in the last
        // its name is the login.
        QTest::addColumn<QString>("key"); // "" = gs_key
        QTest::addColumn<QString>("name");
        QTest::newRow("for the database") << "\\Logins\\chain"
                                          << "DbPwd";
        QTest::newRow("for every database") << ""
                                            << "DbPwd";
        QTest::newRow("under the login's name") << "\\Logins"
                                                << "chain_office";
    }
    void keptTheOldWayIsMoved()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        const QString server = "[Server]\nDbServer=chain-server/chain\n";
        tarvo::test::ProgramFolder folder(server + "DbUser=chain_office\n");
        clienttest::resetGlobals();
        rt::Registry& reg = rt::Registry::user();
        QVERIFY(reg.setString(gs_key + key, name, rt::protectText("pw-old")));
        // The first read finds the old entry and moves it, all in one call: the password is
        // returned, written under server, database and login, and the old value is deleted. The
        // next three checks look at these effects one by one.
        QCOMPARE(startup::databasePassword(), QStringLiteral("pw-old"));
        QString kept;
        QVERIFY(reg.getString(startup::passwordKey("chain-server", "5432", "chain"), "chain_office", kept));
        QCOMPARE(rt::unprotectText(kept), QStringLiteral("pw-old"));
        // The old entry has to be gone and not merely copied. Two of the three old forms name no
        // login, so the next folder to ask, the shop's below, would otherwise take the office's
        // password for its own.
        QVERIFY(!reg.getString(gs_key + key, name, kept));
        // The shop's folder on the same machine takes none of it.
        QVERIFY(folder.writeFile("System.ini", (server + "DbUser=chain_shop1\n").toUtf8()));
        QCOMPARE(startup::databasePassword(), QString());
        QCOMPARE(startup::databaseUser(), QStringLiteral("chain_shop1"));
        // Back in the office's folder the old place is empty, so this answer proves that the moved
        // entry is found by the normal path.
        QVERIFY(folder.writeFile("System.ini", (server + "DbUser=chain_office\n").toUtf8()));
        QCOMPARE(startup::databasePassword(), QStringLiteral("pw-old"));
    }

    // The rule the rows trace: if the file gives a non-empty Server, gs_keytype becomes "1" and
    // the settings come from the file; otherwise it becomes "2" and they come from the registry.
    // The two sources are not mixed. A missing DbVer, Lang or SysType becomes "1", a missing
    // ReadCard 0, and a missing Title is chosen by the edition in SysType.
    void settings_data()
    {
        QTest::addColumn<QString>("ini");     // "-" = no System.ini
        QTest::addColumn<QStringList>("reg"); // name=value pairs under gs_key
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("keytype");
        QTest::addColumn<QStringList>("expected"); // dbver, lang, systype, readcard, title
        const QString full = "[Server]\nServer=\\\\nas\\shared\nDbVer=0\nLang=2\nSysType=2\nReadCard=1\nTitle=恒远\n";
        // The registry's Server is there to be ignored, since the file has one.
        QTest::newRow("file") << full << QStringList{"Server=reg"} << "\\\\nas\\shared"
                              << "1" << QStringList{"0", "2", "2", "1", "恒远"};
        QTest::newRow("no file, no key") << "-" << QStringList{} << ""
                                         << "2" << QStringList{"1", "1", "1", "0", "Kelmora送货单管理系统"};
        // An empty Server= counts as none, so the whole file is passed over: its ReadCard=1 does
        // not show and the result is 0. SysType=2 comes from the registry and picks that edition's
        // title.
        QTest::newRow("server from the registry")
            << "[Server]\nServer=\nReadCard=1\n"
            << QStringList{"Server=\\\\nas\\shared", "SysType=2"} << "\\\\nas\\shared"
            << "2" << QStringList{"1", "1", "2", "0", "Kelmora进销存管理系统"};
        QTest::newRow("registry reader") << "[Server]\nReadCard=0\n"
                                         << QStringList{"ReadCard=1", "Lang=3", "Title=店"} << ""
                                         << "2" << QStringList{"1", "3", "1", "1", "店"};
        // An empty SysType is treated differently by the two sources. From the file it stays empty
        // and picks a title of its own; from the registry, in the next row, it becomes "1" with
        // the title of that edition.
        QTest::newRow("empty edition in the file") << "[Server]\nServer=localhost\nSysType=\n"
                                                   << QStringList{} << "localhost"
                                                   << "1" << QStringList{"1", "1", "", "0", "Kelmora通用收据管理系统"};
        QTest::newRow("empty edition in the registry")
            << "[Server]\n"
            << QStringList{"SysType="} << ""
            << "2" << QStringList{"1", "1", "1", "0", "Kelmora送货单管理系统"};
        QTest::newRow("title wins") << "[Server]\nServer=localhost\nSysType=3\nTitle=自定义\n"
                                    << QStringList{} << "localhost"
                                    << "1" << QStringList{"1", "1", "3", "0", "自定义"};
        // ReadCard is read as a number, and a text that is none gives 0, so "yes" leaves the card
        // reader off.
        QTest::newRow("reader no number") << "[Server]\nServer=localhost\nReadCard=yes\n"
                                          << QStringList{} << "localhost"
                                          << "1" << QStringList{"1", "1", "1", "0", "Kelmora送货单管理系统"};
    }
    void settings()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, reg);
        QFETCH(QString, server);
        QFETCH(QString, keytype);
        QFETCH(QStringList, expected);
        // For "-" the folder first gets a System.ini holding one letter, which is then removed;
        // the check on remove() proves that the file had been in the place the client looks.
        tarvo::test::ProgramFolder folder(ini == "-" ? QStringLiteral("x") : ini);
        if (ini == "-")
            QVERIFY(QFile::remove(folder.filePath("System.ini")));
        clienttest::resetGlobals();
        // Only the first equals sign separates, so a value may contain more of them. "SysType="
        // stores an empty text, which is not the same as storing nothing, and one row depends on
        // that difference.
        for (const QString& pair : reg)
            rt::Registry::user().setString(gs_key, pair.section('=', 0, 0), pair.section('=', 1));
        // The function returns the server and puts the rest into globals, so this call must come
        // before the comparisons below it.
        QCOMPARE(startup::readSettings(), server);
        QCOMPARE(gs_keytype, keytype);
        QCOMPARE(QStringList({gv_dbver, gv_lang, gv_systype, QString::number(gv_isreadcard), gs_msgtitle}), expected);
        QCOMPARE(gs_path, folder.path());
    }

    // An empty server and exactly "localhost" mean the Database folder under the program folder.
    // Anything else is taken as a folder as it stands, with a backslash and the file name added:
    // the comparison minds capitals, and a backslash already at the end is doubled and not
    // removed.
    void databasePath_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << ""
                               << "/pf\\Database\\Database.mdb";
        QTest::newRow("localhost") << "localhost"
                                   << "/pf\\Database\\Database.mdb";
        QTest::newRow("Localhost is a folder") << "Localhost"
                                               << "Localhost\\Database.mdb";
        QTest::newRow("share") << "\\\\nas\\data"
                               << "\\\\nas\\data\\Database.mdb";
        QTest::newRow("trailing backslash") << "\\\\nas\\data\\"
                                            << "\\\\nas\\data\\\\Database.mdb";
        QTest::newRow("relative") << "data"
                                  << "data\\Database.mdb";
    }
    void databasePath()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        QCOMPARE(startup::databasePath(server, "/pf"), path);
    }

    void dataSourceKeys()
    {
        tarvo::test::ProgramFolder folder;
        startup::writeDataSource("/pf\\Database\\Database.mdb");
        rt::Registry& reg = rt::Registry::user();
        const QString key = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\brixsoftdb01";
        const QString jet = key + "\\Engines\\Jet";
        const QList<std::tuple<QString, QString, QString>> texts = {
            {key, "Driver", "C:\\WINDOWS\\\\system32\\odbcjt32.dll"},
            {key, "DBQ", "/pf\\Database\\Database.mdb"},
            {key, "FIL", "MS Access;"},
            {key, "UID", ""},
            {jet, "ImplicitCommitSync", ""},
            {jet, "UserCommitSync", "Yes"}};
        for (const auto& [k, name, value] : texts) {
            // Starts with a text that none of the values has, so that an empty value really read,
            // as for UID, can be told from a variable nobody assigned. The 99 in the loop over the
            // numbers does the same for SafeTransactions, whose value is 0.
            QString got = "?";
            QVERIFY2(reg.getString(k, name, got), qPrintable(name));
            QCOMPARE(got, value);
        }
        const QList<std::tuple<QString, QString, uint32_t>> numbers = {{key, "DriverId", 25},
                                                                       {key, "SafeTransactions", 0},
                                                                       {jet, "MaxBufferSize", 2048},
                                                                       {jet, "PageTimeout", 5},
                                                                       {jet, "Threads", 3}};
        for (const auto& [k, name, value] : numbers) {
            uint32_t got = 99;
            QVERIFY2(reg.getDword(k, name, got), qPrintable(name));
            QCOMPARE(got, value);
        }
        // The transaction finds the database through it.
        QString resolved;
        // Goes the way a connect goes: from the DSN's name to the registry key just written and on
        // to the path. Both sides pass through resolvePath because the written path mixes slashes
        // and backslashes.
        QVERIFY(rt::resolveDatabasePath("ConnectString='DSN=brixsoftdb01;UID=admin;PWD=x'", &resolved, nullptr));
        QCOMPARE(resolved, rt::resolvePath("/pf\\Database\\Database.mdb"));
    }

    void startupLogHoldsTheLastStart()
    {
        tarvo::test::ProgramFolder folder;
        // Date, time and text are joined without a blank, so the line begins 2017-12-0908:05:31.
        // Other cases look for that beginning.
        QCOMPARE(startup::logLine(kStart), QStringLiteral("2017-12-09") + "08:05:31" + "系统启动");
        {
            // An older start is written first, under a clock set one day back. The block ends that
            // clock before the next is made. Since one line remains at the end, writeLog must
            // replace the file and not add to it.
            rt::FixedClock clock(kStart.addDays(-1));
            startup::writeLog();
        }
        rt::FixedClock clock(kStart);
        startup::writeLog();
        const QString log = QString::fromUtf8(folder.readFile("TarvoLog.txt"));
        QCOMPARE(log.trimmed(), QStringLiteral("2017-12-0908:05:31系统启动"));
        QCOMPARE(log.count('\n'), 1);
    }

    // Qt's own dialogs follow the interface language from the start.
    void qtDialogsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("open");
        QTest::newRow("simplified") << "1" << QStringLiteral("打开");
        QTest::newRow("traditional") << "2" << QStringLiteral("開啟");
        QTest::newRow("english") << "3" << QStringLiteral("Open");
    }
    void qtDialogsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, open);
        // The server address makes the start fail without needing any database. The translation
        // must be in place all the same, because even the message about the failed connection
        // belongs to the start-up.
        tarvo::test::ProgramFolder folder(QString(iniWith("1")).replace("Lang=1", "Lang=" + lang)
                                          + "DbServer=/nonexistent-socket-folder:5432/tarvo\r\n");
        clienttest::resetGlobals();
        tarvo::test::ScriptedDialogs dialogs;
        delivo app;
        QVERIFY(!start(app));
        // Looks the text up as Qt's own code would, by its context and English source. With Lang=3
        // the source itself comes back.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Open"), open);
        // A translation installed in the application outlives this case, hence the last call with
        // an empty language.
        rt::translateQtTexts(QString());
    }

    // A server that does not answer ends the start-up as a missing file
    // does; the password is nowhere in clear, neither in the registry nor
    // in the message or the log.
    void unreachableServerEndsAtOnce()
    {
        const QString secret = QStringLiteral("s3cret-Pa55");
        // A host that begins with a slash is a folder for a Unix socket to libpq. As the folder
        // does not exist, the connection is refused at once, with no name lookup and no network
        // time-out.
        tarvo::test::ProgramFolder folder(iniWith("1") + "DbPwd=" + secret
                                          + "\r\nDbServer=/nonexistent-socket-folder:5432/tarvo\r\n");
        clienttest::resetGlobals();
        tarvo::test::ScriptedDialogs dialogs;
        rt::FixedClock clock(kStart);
        delivo app;
        QVERIFY(!start(app));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(rt::Session::instance().exitCode(), 1);
        QCOMPARE(dialogs.messages().shown().size(), 1);
        // The message has a fixed first line and the cause on the second. The log puts both on one
        // line with a colon between, so the cause seen in the box must be found again there word
        // for word.
        const QStringList lines = dialogs.messages().shown().first().text.split('\n');
        QCOMPARE(lines.first(), QStringLiteral("database connect filt"));
        QVERIFY2(lines.size() > 1 && lines.at(1).contains("/nonexistent-socket-folder"), qPrintable(lines.join('|')));
        QVERIFY(!rt::sqlca().sqlErrText().contains(secret));
        const QString log = QString::fromUtf8(folder.readFile("TarvoLog.txt"));
        QVERIFY2(log.contains("database connect filt: " + lines.at(1)), qPrintable(log));
        QVERIFY(!log.contains(secret));
        // The start is halted and not closed. The backup belongs to the close event, so not even
        // its folder may appear.
        QVERIFY(!QDir(folder.filePath("Backup")).exists());
        // The data source is written before the connection is tried, so it can be inspected
        // although the start failed. Its four plain parts must match DbServer taken apart, and the
        // fifth, the password, must be protected there too.
        const QString key = rt::dataSourceKey(startup::kDataSource);
        QString driver, server, port, database, pwd;
        rt::Registry& reg = rt::Registry::user();
        QVERIFY(reg.getString(key, "Driver", driver) && reg.getString(key, "Server", server)
                && reg.getString(key, "Port", port) && reg.getString(key, "Database", database)
                && reg.getString(key, "PWD", pwd));
        const QStringList stored{driver, server, port, database};
        const QStringList expected{"PostgreSQL", "/nonexistent-socket-folder", "5432", "tarvo"};
        QCOMPARE(stored, expected);
        QVERIFY(rt::isProtectedText(pwd));
        QCOMPARE(rt::unprotectText(pwd), secret);
        QVERIFY(!folder.readFile(".registry/registry.ini").contains(secret.toUtf8()));
    }

    // A shop's client on its server: the login, its password (with the
    // characters a connect string quotes), TLS verified against the shop's
    // authority. What fails says why and never shows the password; the
    // compiled password reaches no database the console made.
    void serverLogin_data()
    {
        QTest::addColumn<QString>("settings"); // [Server] lines; HOST, PORT, CA filled in
        QTest::addColumn<bool>("remembered");  // the login kept for this user, as newdb leaves it
        QTest::addColumn<QString>("failure");  // "" = connects
        // The words in capitals are filled in by the test, because port and certificate path are
        // known only once the server runs. A row can put its own value for one of them first,
        // which the later replacement then no longer finds.
        const QString server = "DbServer=HOST:PORT/shop\r\nDbSslRootCert=CA\r\n";
        QTest::newRow("typed once, verify-full") << server + "DbUser=shop\r\nDbPwd=SECRET\r\nDbSslMode=verify-full\r\n"
                                                 << false << "";
        QTest::newRow("kept for the user") << server + "DbSslMode=verify-full\r\n" << true << "";
        // The same server is reached by its address and not its name. verify-full compares the
        // host as given with the name in the certificate, so the login fails before any password
        // matters.
        QTest::newRow("certificate of another host")
            << QString(server).replace("HOST", "127.0.0.1") + "DbUser=shop\r\nDbPwd=SECRET\r\nDbSslMode=verify-full\r\n"
            << false << "没有连上数据库服务器：127.0.0.1:PORT 服务器证书上的名字与这台服务器不符";
        QTest::newRow("wrong password") << server + "DbUser=shop\r\nDbPwd=SECRET-x\r\nDbSslMode=require\r\n"
                                        << false << "password authentication failed";
        // The set-up creates this role with the matching password, so signing in as such succeeds.
        // The refusal must therefore come from the rights on the database, which is the message
        // the row expects.
        QTest::newRow("compiled default") << server + "DbUser=admin\r\nDbPwd=qzxtrpanel58\r\nDbSslMode=require\r\n"
                                          << false << "permission denied for database";
        const QString login = "DbUser=shop\r\nDbPwd=SECRET\r\nDbSslMode=verify-full\r\n";
        QTest::newRow("server down") << QString(server).replace("PORT", "CLOSED") + login << false
                                     << "没有连上数据库服务器：localhost:CLOSED 拒绝连接";
        // Names ending in .invalid are reserved and never resolve, so the row does not depend on
        // the network it runs in.
        QTest::newRow("unknown host") << QString(server).replace("HOST", "no-such-host.invalid") + login << false
                                      << "没有连上数据库服务器：no-such-host.invalid:PORT 找不到这个名字的主机";
        QTest::newRow("root certificate missing") << "DbServer=HOST:PORT/shop\r\nDbSslRootCert=missing-ca.crt\r\n"
                + login << false << "没有连上数据库服务器：localhost:PORT 本机的根证书文件缺失或无法读取";
    }
    void serverLogin()
    {
        QFETCH(QString, settings);
        QFETCH(bool, remembered);
        QFETCH(QString, failure);
        // Semicolon, quote and braces all have a meaning in a connect string. If one were passed
        // on without quoting, the password would be cut short and the rows that should connect
        // would fail.
        static const QString secret = QStringLiteral("Sh0p;pw'x{y}");
        // Static, because starting a server is slow: all rows share one, set up by the first. The
        // reason for a failed set-up is kept in the text after it, so later rows report the same
        // reason and do not try again.
        static tarvo::test::TestServer server;
        static bool missing = false;
        static const QString up = [] {
            QString why;
            const rt::ServerLogin login{QStringLiteral("shop"), secret};
            // The steps need each other and stop at the first that fails: the server must run
            // before the shop's database can be created, and the extra role comes last. why holds
            // the reason of the step that failed, or a general text if it gave none.
            if (!server.start(true, true, &why, &missing)
                || !rt::createServerDatabase(server.superuser(QStringLiteral("shop")),
                                             rt::databaseScripts(tarvo::test::sourcePath("db"), false), &why, &login)
                || !server.admin(QStringLiteral("CREATE ROLE admin LOGIN PASSWORD 'qzxtrpanel58'"), &why))
                return why.isEmpty() ? QStringLiteral("no server") : why;
            return QString();
        }();
        // Missing server packages are a matter of the machine and skip the case. Any other trouble
        // in the set-up is a failure, checked next.
        if (missing)
            QSKIP("the PostgreSQL server packages are not installed");
        QVERIFY2(up.isEmpty(), qPrintable(up));
        const QString port = server.overTcp("localhost", "shop", "", "").port;
        QString closed;
        {
            // The system picks a free port, and leaving the block closes it again. What remains is
            // a number on which nothing listens, so a connection to it is refused at once.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closed = QString::number(probe.serverPort());
        }
        // SECRET is replaced last, so that no other replacement can change characters inside the
        // password.
        settings.replace("HOST", "localhost")
            .replace("PORT", port)
            .replace("CLOSED", closed)
            .replace("CA", server.caFile())
            .replace("SECRET", secret);
        // The expected message names the server as the client was given it, so it needs the same
        // port numbers. Host names stand in the rows directly.
        failure.replace("PORT", port).replace("CLOSED", closed);
        tarvo::test::ProgramFolder folder(iniWith("0") + settings);
        clienttest::resetGlobals();
        // This row has neither DbUser nor DbPwd in the file, so name and password must both come
        // from here.
        if (remembered)
            startup::rememberLogin("localhost", port, "shop", "shop", secret);
        rt::Transaction& t = rt::sqlca();
        if (!failure.isEmpty()) {
            // The whole start-up, as a person meets it: the message and the
            // log say why, neither shows the password.
            tarvo::test::ScriptedDialogs dialogs;
            delivo app;
            QVERIFY(!start(app));
            QCOMPARE(rt::Session::instance().exitCode(), 1);
            QCOMPARE(dialogs.messages().shown().size(), 1);
            const QString text = dialogs.messages().shown().first().text;
            // The heading must come first and the cause may stand anywhere after it, because part
            // of the text comes from the server or the library.
            QVERIFY2(text.startsWith("database connect filt\n") && text.contains(failure), qPrintable(text));
            // The cause in the system's words, never libpq's line of it.
            QVERIFY2(!text.contains("connection to server"), qPrintable(text));
            const QString log = QString::fromUtf8(folder.readFile("TarvoLog.txt"));
            QVERIFY2(log.contains("database connect filt: ") && log.contains(failure), qPrintable(log));
            for (const QString& shown : {text, log, t.sqlErrText()})
                QVERIFY(!shown.contains(secret) && !shown.contains("qzxtrpanel58"));
            QVERIFY(!folder.readFile(".registry/registry.ini").contains(secret.toUtf8()));
            return;
        }
        // The connection is made through the data source, so it has to be written first. The path
        // is empty because the database is on a server and DbServer says where.
        startup::writeDataSource(QString());
        QVERIFY2(startup::connectDatabase(), qPrintable(t.sqlErrText()));
        QVERIFY(!folder.readFile(".registry/registry.ini").contains(secret.toUtf8()));
        QList<rt::Value> row;
        // Asks the server about this very session, so it shows that the connection is encrypted
        // and under which role it runs, whatever the client believes. A true value arrives as the
        // text "1", and selectInto returns 0 on success.
        QCOMPARE(t.selectInto("SELECT ssl, current_user FROM pg_stat_ssl WHERE pid = pg_backend_pid()", {}, row), 0);
        QCOMPARE(row.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("shop"));
        // The password typed into the file is kept protected for this user.
        QString kept;
        QString host, dbPort, database;
        // Takes the key's parts from the setting the client itself read, so the check looks where
        // a later start would look.
        QVERIFY(startup::parseDatabaseServer(startup::databaseServer(), &host, &dbPort, &database));
        QVERIFY(rt::Registry::user().getString(startup::passwordKey(host, dbPort, database), "shop", kept));
        QVERIFY(rt::isProtectedText(kept));
        QCOMPARE(rt::unprotectText(kept), secret);
        t.disconnect();
    }

    // The database is what follows the last slash, since socket folders contain slashes too.
    // Servers are separated by commas, blanks around them are dropped, and each without a port
    // gets 5432: "node-a, node-b:6432/chain" gives the hosts "node-a,node-b" and the ports
    // "5432,6432". A missing database or one empty host refuses the whole text.
    void databaseServerSetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("host and database") << "shop-server/tarvo" << QStringList{"shop-server", "5432", "tarvo"};
        QTest::newRow("with port") << "192.168.1.10:5433/tarvo" << QStringList{"192.168.1.10", "5433", "tarvo"};
        QTest::newRow("socket folder") << "/run/postgresql:5432/shop" << QStringList{"/run/postgresql", "5432", "shop"};
        QTest::newRow("no database") << "shop-server" << QStringList{};
        QTest::newRow("empty database") << "shop-server/" << QStringList{};
        QTest::newRow("pair") << "a:5432,b:5433/chain" << QStringList{"a,b", "5432,5433", "chain"};
        QTest::newRow("pair, ports left out")
            << "node-a, node-b:6432/chain" << QStringList{"node-a,node-b", "5432,6432", "chain"};
        QTest::newRow("three") << "10.0.0.1,10.0.0.2,10.0.0.3/chain"
                               << QStringList{"10.0.0.1,10.0.0.2,10.0.0.3", "5432,5432,5432", "chain"};
        QTest::newRow("pair of sockets") << "/run/a:5432,/run/b:5433/chain"
                                         << QStringList{"/run/a,/run/b", "5432,5433", "chain"};
        QTest::newRow("a server left empty") << "a:5432,/chain" << QStringList{};
        QTest::newRow("a port alone") << "a:5432,:5433/chain" << QStringList{};
    }
    void databaseServerSetting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QString host, port, database;
        const bool ok = startup::parseDatabaseServer(text, &host, &port, &database);
        // After a refusal the three texts are not looked at, so the parser is free in what it
        // leaves there.
        const QStringList got = ok ? QStringList{host, port, database} : QStringList{};
        QCOMPARE(got, parts);
    }

    // The kept password's key names the server, or each of a pair's in the
    // order given: the console, which keeps it from the connect string's
    // Server and Port, and the client, from DbServer, meet at one key.
    void passwordKeyOfAServerOrAPair_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("key");
        QTest::newRow("one server") << "srv"
                                    << "5433"
                                    << "srv:5433/chain";
        QTest::newRow("port left out") << "srv"
                                       << ""
                                       << "srv:5432/chain";
        QTest::newRow("pair") << "a,b"
                              << "5432,5433"
                              << "a:5432,b:5433/chain";
        // A single port given for several hosts counts for each of them, as libpq also has it.
        // "a,b" with 6432 must give the same key as "a:6432,b:6432" typed in DbServer, or a
        // password kept by one side would not be found by the other.
        QTest::newRow("one port for both") << "a,b"
                                           << "6432"
                                           << "a:6432,b:6432/chain";
        QTest::newRow("no port") << "a,b"
                                 << ""
                                 << "a:5432,b:5432/chain";
    }
    void passwordKeyOfAServerOrAPair()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, key);
        QCOMPARE(startup::passwordKey(host, port, "chain"), gs_key + "\\Logins\\" + key);
    }

    // A pair's DbServer: the data source names both, the connection the
    // primary of the two, and the password typed once is kept under the
    // pair's key.
    void pairDataSource()
    {
        // The setting has a blank after the comma. It must be gone from the host list and from the
        // registry key below, otherwise the same pair written without it would count as another
        // server.
        tarvo::test::ProgramFolder folder(iniWith("0")
                                          + "DbServer=node-a:5432, node-b:5433/chain\r\nDbUser=chain_shop3\r\n"
                                            "DbPwd=s3cret\r\nDbTimeout=20\r\n");
        clienttest::resetGlobals();
        startup::writeDataSource(QString());
        // The data source holds the password protected, and resolving it asks this function for
        // the clear text. Without a reader set here the comparison of s.password would depend on
        // what an earlier case had installed.
        rt::setSecretReader([](const QString& stored) { return rt::unprotectText(stored); });
        rt::DataSource s;
        QString why;
        QVERIFY2(rt::resolveDataSource(rt::dbParmOf("DSN=" + startup::kDataSource), &s, &why), qPrintable(why));
        QCOMPARE(s.host, QStringLiteral("node-a,node-b"));
        QCOMPARE(s.port, QStringLiteral("5432,5433"));
        QCOMPARE(s.database, QStringLiteral("chain"));
        QCOMPARE(s.password, QStringLiteral("s3cret"));
        // target_session_attrs=read-write makes libpq go on to the next host until one accepts
        // writes, which is how the primary of the two is found. DbTimeout=20 must arrive as a
        // statement time-out of 20 seconds. The text contains the password, so it is masked before
        // a failure prints it.
        const QString info = rt::serverConnectionInfo(s);
        for (const char* part :
             {"host='node-a,node-b'", "port='5432,5433'", "target_session_attrs=read-write", "statement_timeout=20s"})
            QVERIFY2(info.contains(QLatin1String(part)), qPrintable(rt::maskPasswords(info)));
        QString kept;
        // The key is written out in full and not built with passwordKey, so a change in the form
        // of the key is noticed: passwords already kept on a machine would no longer be found.
        QVERIFY(
            rt::Registry::user().getString(gs_key + "\\Logins\\node-a:5432,node-b:5433/chain", "chain_shop3", kept));
        QCOMPARE(rt::unprotectText(kept), QStringLiteral("s3cret"));
    }

    void refusedConnectionEndsAtOnce()
    {
        tarvo::test::ProgramFolder folder(iniWith("1")); // no database file
        clienttest::resetGlobals();
        tarvo::test::ScriptedDialogs dialogs;
        rt::FixedClock clock(kStart);
        delivo app;
        QVERIFY(!start(app));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(rt::Session::instance().exitCode(), 1);
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QCOMPARE(dialogs.messages().shown().first().title, QStringLiteral("connect"));
        // The second line of the message is the connection's own error text, which must still be
        // in sqlca after the halt. The next check makes sure it is not empty, since two empty
        // texts would also compare equal.
        QCOMPARE(dialogs.messages().shown().first().text, "database connect filt\n" + rt::sqlca().sqlErrText());
        QVERIFY(!rt::sqlca().sqlErrText().isEmpty());
        QVERIFY(rt::Session::instance().openWindows().isEmpty());
        QVERIFY(!QDir(folder.filePath("Backup")).exists()); // no close event
        QVERIFY(folder.readFile("TarvoLog.txt").startsWith("2017-12-0908:05:31"));
    }

    // A file in the database's place that is no database of this system ends
    // the start as a missing one does, and stays as it was.
    void foreignFileEndsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QByteArray noise(64 * 1024, '\0');
        // A fixed seed gives the same noise on each run, so a failure can be repeated. The seed
        // must not be zero, because shifts and exclusive-ors would then give nothing but zeros.
        // The unsigned 32-bit value drops what is shifted out, and its low byte goes into the
        // file.
        quint32 x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        QTest::newRow("random bytes") << noise << "file is not a database";
        // SQLite opens an empty file as a database without tables, so the connect itself gives no
        // error. The start must look for a table of its own before it accepts the file, and the
        // same check catches the sound but foreign database of the next row.
        QTest::newRow("empty file") << QByteArray() << "no such table: T_Sys_Lang";
        QTest::newRow("another schema") << QByteArray("other") << "no such table: T_Sys_Lang";
    }
    void foreignFileEndsAtOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        tarvo::test::ProgramFolder folder(iniWith("1"));
        clienttest::resetGlobals();
        const QString file = folder.filePath("Database/Database.mdb");
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        // The word marks the row whose file has to be built by SQLite. The connection used for it
        // is a separate one, so sqlca stays untouched for the start under test.
        if (content == "other") {
            // A sound SQLite database, of some other program.
            rt::Transaction other;
            // Makes an empty file first, because a transaction refuses a database file that does
            // not exist.
            QFile(file).open(QIODevice::WriteOnly);
            QCOMPARE(other.connect(file), 0);
            QCOMPARE(other.execute("CREATE TABLE Orders (id INTEGER PRIMARY KEY, name TEXT)"), 0);
            QCOMPARE(other.execute("INSERT INTO Orders (name) VALUES ('x')"), 0);
            QCOMPARE(other.commit(), 0);
            QCOMPARE(other.disconnect(), 0);
        } else {
            QVERIFY(folder.writeFile("Database/Database.mdb", content));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Contents and time are taken after the building connection has been closed, when nothing
        // more is written to the file. They are compared after the failed start.
        const QByteArray before = f.readAll();
        f.close();
        const QDateTime modified = QFileInfo(file).lastModified();

        tarvo::test::ScriptedDialogs dialogs;
        delivo app;
        QVERIFY(!start(app));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(dialogs.messages().texts(), QStringList{"database connect filt\n" + reason});
        QCOMPARE(dialogs.messages().shown().first().title, QStringLiteral("connect"));
        QVERIFY(rt::Session::instance().openWindows().isEmpty());
        QVERIFY(!rt::sqlca().isConnected());
        QCOMPARE(rt::sqlca().sqlCode(), -1);
        QCOMPARE(rt::sqlca().sqlErrText(), reason);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
        // The listing must hold the one file and nothing else, so the attempt may not leave a
        // journal or other side file next to a database that belongs to another program.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList{"Database.mdb"});
        QVERIFY(!QDir(folder.filePath("Backup")).exists());
    }

    // The command line is compared exactly: only "pos" starts the till. Capitals, a blank at the
    // end or further words all lead to the main window and are not reported as wrong.
    void startsTheMainWindowOrTheTill_data()
    {
        QTest::addColumn<QString>("commandline");
        QTest::addColumn<bool>("till");
        QTest::newRow("none") << "" << false;
        QTest::newRow("pos") << "pos" << true;
        QTest::newRow("capitals") << "POS" << false;
        QTest::newRow("blank after") << "pos " << false;
        QTest::newRow("more words") << "pos x" << false;
    }
    void startsTheMainWindowOrTheTill()
    {
        QFETCH(QString, commandline);
        QFETCH(bool, till);
        Installation db;
        QVERIFY(db.ok);
        // Both options are changed before the start, which reads them once after the login: 300
        // must reach the session as its idle time, and the name must reach gv_reguser.
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = '300' WHERE IID = '33'"));
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = '恒远贸易' WHERE IID = '1'"));
        // One setting per line, name and value separated by a tab. Rows count from 1, so the title
        // is found in row 2.
        QVERIFY(db.folder.writeFile("PosSet.txt", "Printer\tEPSON\nTitle\t我的店\n"));
        tarvo::test::ScriptedDialogs dialogs;
        // The counter runs on through the whole process, so the test compares the increase and not
        // the number.
        const int errorsBefore = rt::runtimeErrorCount();
        loginAs("admin", "888888");
        delivo app;
        // The result is not checked here because the two kinds of rows end differently; the
        // branches below look at the session's state or its windows.
        start(app, commandline);
        QCOMPARE(gs_userid, QStringLiteral("admin"));
        QCOMPARE(gs_username, QStringLiteral("admin"));
        QVERIFY(gds_lang && gds_lang->rowCount() > 0);
        QVERIFY(gds_posset);
        QCOMPARE(gds_posset->rowCount(), 2);
        QCOMPARE(gds_posset->getItemString(2, "keydata"), QStringLiteral("我的店"));
        QCOMPARE(gv_reguser, QStringLiteral("恒远贸易"));
        QCOMPARE(gv_ckname, QStringLiteral("仓库"));
        QCOMPARE(rt::Session::instance().idleSeconds(), 300);
        auto* frame = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame"));
        if (till) {
            QVERIFY(!frame);
            // The till's window cannot be opened in this test, which shows as exactly one runtime
            // error naming it. That proves that the command line led to the till, while the
            // missing w_frame proves that it did not open both.
            QCOMPARE(rt::runtimeErrorCount(), errorsBefore + 1);
            QVERIFY(rt::lastRuntimeError().reason.contains("w_pos"));
            // No window could open: the client ends as after its last window.
            QCOMPARE(rt::Session::instance().state(), rt::Session::State::Ended);
        } else {
            QVERIFY(frame);
            QVERIFY(rt::sqlca().isConnected());
            // A server connection has no file, so its path is empty. With a file database the path
            // must be the installation's own.
            QCOMPARE(rt::sqlca().databasePath(),
                     tarvo::test::onServer() ? QString()
                                             : rt::resolvePath(db.folder.path() + "\\Database\\Database.mdb"));
            QCOMPARE(frame->title(), QStringLiteral("Kelmora送货单管理系统"));
            QCOMPARE(rt::runtimeErrorCount(), errorsBefore);
        }
    }

    void noLoginEndsAtOnce()
    {
        Installation db(iniWith("1"));
        QVERIFY(db.ok);
        cancelLogin();
        delivo app;
        QVERIFY(!start(app));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(gv_ckname, QString()); // nothing after the login ran
        QVERIFY(!QDir(db.folder.filePath("Backup")).exists());
    }

    // On a chain's server database the login is a shop's: a client set up
    // for another shop stops before its login, naming both.
    void otherShopsSettingEndsAtOnce_data()
    {
        QTest::addColumn<QString>("login");   // "1", "2", or "office"
        QTest::addColumn<QString>("regid");   // the [Server] line's value; "-" = no line
        QTest::addColumn<QString>("message"); // "" = goes on to the login
        QTest::newRow("own shop") << "2"
                                  << "2"
                                  << "";
        QTest::newRow("other shop") << "2"
                                    << "1"
                                    << "System.ini [Server] RegID=1，数据库登录 LOGIN 属于门店 2：程序不能启动。";
        // The setting is required for a shop's login, and leaving it out is refused with a message
        // that says so.
        QTest::newRow("no setting") << "1"
                                    << "-"
                                    << "System.ini [Server] 没有 RegID，数据库登录 LOGIN 属于门店 1：程序不能启动。";
        // A text that is no number gets a message of its own. Shop 0, in the next row, is a number
        // and gets the ordinary message about two different shops.
        QTest::newRow("no shop's code") << "1"
                                        << "abc"
                                        << "System.ini [Server] RegID=abc 不是门店代码（正整数），数据库登录 LOGIN "
                                           "属于门店 1：程序不能启动。";
        QTest::newRow("shop 0") << "1"
                                << "0"
                                << "System.ini [Server] RegID=0，数据库登录 LOGIN 属于门店 1：程序不能启动。";
        // The values are compared as numbers, so "02" is shop 2 and the start goes on.
        QTest::newRow("leading zero") << "2"
                                      << "02"
                                      << "";
        // For the office's login no RegID and RegID=0 mean the same, and both go on to the login.
        // A shop's number or a text that is no number stops it.
        QTest::newRow("office without setting") << "office"
                                                << "-"
                                                << "";
        QTest::newRow("office as shop 0") << "office"
                                          << "0"
                                          << "";
        QTest::newRow("office with no shop's code")
            << "office"
            << "abc"
            << "System.ini [Server] RegID=abc 不是门店代码（正整数），数据库登录 LOGIN 属于总部：程序不能启动。";
        QTest::newRow("office as a shop") << "office"
                                          << "2"
                                          << "System.ini [Server] RegID=2，数据库登录 LOGIN 属于总部：程序不能启动。";
        // A login that is neither a shop's nor the office's is refused whatever RegID says, so the
        // message does not mention the setting.
        const QString noShop = "数据库登录 LOGIN 不是门店或总部的登录：程序不能启动。";
        QTest::newRow("owner") << "owner"
                               << "-" << noShop;
        QTest::newRow("owner as a shop") << "owner"
                                         << "1" << noShop;
        QTest::newRow("the server's superuser") << "superuser"
                                                << "2" << noShop;
    }
    void otherShopsSettingEndsAtOnce()
    {
        QFETCH(QString, login);
        QFETCH(QString, regid);
        QFETCH(QString, message);
        if (!tarvo::test::onServer())
            QSKIP("needs the tests' database server");
        static tarvo::test::ChainDatabase chain;
        // The chain's database is created once, by the first row, and serves the others. A failure
        // is kept as text and reported by each row.
        static const QString made = [] {
            QString why;
            return chain.create(false, &why) ? QString() : why;
        }();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        // The owner's login has the same name as the database. What is none of the three words is
        // a shop's number and is turned into that shop's login.
        const QString user = login == "office" ? chain.officeLogin()
            : login == "owner"                 ? chain.database()
            : login == "superuser"             ? QStringLiteral("tarvo_test")
                                               : chain.shopLogin(login);
        message.replace("LOGIN", user);
        // The variable holds a connect string of name=value parts. The first cut keeps what
        // follows "host=", the second ends it at the next blank: "host=/tmp port=5433" gives
        // "/tmp" here and "5433" in the next statement.
        const QString host = qEnvironmentVariable("TARVO_TEST_PG").section("host=", 1).section(' ', 0, 0);
        const QString port = qEnvironmentVariable("TARVO_TEST_PG").section("port=", 1).section(' ', 0, 0);
        tarvo::test::ProgramFolder folder(
            iniWith("1") + QStringLiteral("DbServer=%1:%2/%3\r\nDbUser=%4\r\n").arg(host, port, chain.database(), user)
            + (regid == "-" ? QString() : "RegID=" + regid + "\r\n"));
        clienttest::resetGlobals();
        tarvo::test::ScriptedDialogs dialogs;
        // The login opens only when the start goes on.
        if (message.isEmpty())
            cancelLogin();
        delivo app;
        // False and Halted are expected in every row: either the setting stopped the start or the
        // login that came after it was cancelled. What tells the two apart is the list of
        // messages, which must be empty when the start went on.
        QVERIFY(!start(app));
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(dialogs.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Under the product's title, as every other box.
        for (const tarvo::test::ShownMessage& m : dialogs.messages().shown())
            QCOMPARE(m.title, QStringLiteral("Kelmora送货单管理系统"));
        QVERIFY(rt::Session::instance().openWindows().isEmpty());
    }

    // A shop's sign-in on its server, as its clerk meets it: the round trips
    // from the connect to the login window, and from 确定 to the desk (the
    // figures for the link's bench; each a few at most).
    void shopSignInRoundTrips()
    {
        if (!tarvo::test::onServer())
            QSKIP("needs the tests' database server");
        static tarvo::test::ChainDatabase chain;
        static const QString made = [] {
            QString why;
            return chain.create(true, &why) ? QString() : why;
        }();
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString host = qEnvironmentVariable("TARVO_TEST_PG").section("host=", 1).section(' ', 0, 0);
        const QString port = qEnvironmentVariable("TARVO_TEST_PG").section("port=", 1).section(' ', 0, 0);
        tarvo::test::ProgramFolder folder(iniWith("1")
                                          + QStringLiteral("DbServer=%1:%2/%3\r\nDbUser=%4\r\nRegID=1\r\n")
                                                .arg(host, port, chain.database(), chain.shopLogin("1")));
        clienttest::resetGlobals();
        tarvo::test::ScriptedDialogs dialogs;
        // The value -1 means that the login window was never reached. The last check of the case
        // looks for it, so that a start which skipped the login does not pass.
        qint64 setUp = -1, atLogin = -1, atOk = -1;
        clienttest::whenModal([&] {
            auto* w = clienttest::openWindow<w_login>(QStringLiteral("w_login"));
            if (!w)
                return;
            // The counters are read from inside the dialog, after the start has connected and
            // before anything is typed. The second reading, taken just before the button is
            // pressed, keeps any queries made while choosing the user out of the sign-in's figure.
            setUp = rt::sqlca().setUpRoundTrips();
            atLogin = rt::sqlca().roundTrips();
            w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(QStringLiteral("admin")));
            w->sle_pwd->setText(QStringLiteral("888888"));
            atOk = rt::sqlca().roundTrips();
            w->cb_ok->triggerClicked();
            // If the sign-in was refused, the dialog is still open and start() would wait for it
            // for ever. Cancelling lets the case go on and fail with the messages that were shown.
            if (w->isLive())
                w->cb_cancel->triggerClicked();
        });
        delivo app;
        start(app);
        const qint64 atDesk = rt::sqlca().roundTrips();
        QVERIFY2(rt::Session::instance().findOpenWindow(QStringLiteral("w_frame")),
                 qPrintable(dialogs.messages().texts().join('\n')));
        // The figures go to the test's output for comparison and no limit is set on them here.
        qInfo("round trips: the connection's set-up %lld, start to the login window %lld, login to the desk %lld",
              setUp, atLogin, atDesk - atOk);
        QVERIFY(atLogin >= 0);
    }

    // A column is shown when its ColLen is above zero. Captions come from CnName, so the size row
    // sets flag and caption together.
    void productColumns_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected"); // ckname gg ys size sizename ph phname
        QTest::newRow("shipped") << "" << QStringList{"仓库", "1", "0", "0", "尺码", "0", "批号"};
        QTest::newRow("size shown")
            << "UPDATE T_Bill_Col SET ColLen = 5, CnName = '码' WHERE TableFlag = '2' AND ColName = 'Size'"
            << QStringList{"仓库", "1", "0", "1", "码", "0", "批号"};
        QTest::newRow("null length hides")
            << "UPDATE T_Bill_Col SET ColLen = NULL WHERE TableFlag = '2' AND ColName = 'GG'"
            << QStringList{"仓库", "0", "0", "0", "尺码", "0", "批号"};
        // The GG column before it is shown. The missing row must give 0 for gv_showys and not
        // carry over the 1 just read.
        QTest::newRow("missing row after a shown one")
            << "DELETE FROM T_Bill_Col WHERE TableFlag = '2' AND ColName = 'Ys'"
            << QStringList{"仓库", "1", "0", "0", "尺码", "0", "批号"};
        // A caption whose row is missing becomes empty, not a built-in word. The other columns
        // keep their values, so one missing row does not end the reading.
        QTest::newRow("missing caption rows") << "DELETE FROM T_Bill_Col WHERE ColName IN ('Ck', 'Ph')"
                                              << QStringList{"", "1", "0", "0", "尺码", "0", ""};
    }
    void productColumns()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        Installation db;
        QVERIFY(db.ok);
        if (!change.isEmpty())
            QVERIFY(db.exec(change));
        startup::readProductColumns();
        QCOMPARE(QStringList({gv_ckname, QString::number(gv_showgg), QString::number(gv_showys),
                              QString::number(gv_showsize), gv_sizename, QString::number(gv_showph), gv_phname}),
                 expected);
    }

    // Only a positive number arms the idle timer. Empty, null, zero, negative and unreadable
    // values give 0, and what exceeds a signed 16-bit number is cut to its greatest value: 40000
    // becomes 32767.
    void idleSeconds_data()
    {
        QTest::addColumn<rt::Value>("keydata");
        QTest::addColumn<int>("armed");
        QTest::newRow("300") << rt::Value("300") << 300;
        QTest::newRow("empty") << rt::Value("") << 0;
        QTest::newRow("null") << rt::Value() << 0;
        QTest::newRow("zero") << rt::Value("0") << 0;
        QTest::newRow("negative") << rt::Value("-5") << 0;
        QTest::newRow("letters") << rt::Value("abc") << 0;
        QTest::newRow("beyond 16 bits") << rt::Value("40000") << 32767;
    }
    void idleSeconds()
    {
        QFETCH(rt::Value, keydata);
        QFETCH(int, armed);
        Installation db;
        QVERIFY(db.ok);
        // The value is bound as a parameter so that the null row stores a real NULL and not a
        // text.
        QVERIFY(db.exec("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = '33'", {keydata}));
        QCOMPARE(startup::armIdle(), armed);
        QCOMPARE(rt::Session::instance().idleSeconds(), armed);
    }

    void tillSettingsWithoutFile()
    {
        Installation db;
        QVERIFY(db.ok);
        // With no PosSet.txt in the folder the data store must still exist, with no rows, so that
        // readers can ask it without testing for null first.
        startup::loadTillSettings();
        QVERIFY(gds_posset);
        QCOMPARE(gds_posset->rowCount(), 0);
    }

    void idleReLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("another user") << "李四"
                                      << "pw";
        QTest::newRow("the same user") << "admin"
                                       << "888888";
    }
    void idleReLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        Installation db;
        QVERIFY(db.ok);
        // The second user is added before the start, so that the name can be chosen both in the
        // first login and after the time out.
        QVERIFY(
            db.exec("INSERT INTO T_User (IID, LoginID, UserName, Pwd, IsCancel) VALUES ('2', 'u2', '李四', 'pw', 0)"));
        loginAs("admin", "888888");
        delivo app;
        QVERIFY(start(app));
        const QString ckname = gv_ckname;
        // A WindowRef stops being valid once its window is gone, so it can be asked after the
        // window was destroyed, where a plain pointer could not.
        rt::WindowRef frame(qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame")));
        // Stands for a window the first user opened from the desk. Opened after the start, it must
        // share the fate of the main window.
        auto* module = new rt::MainWindow;
        rt::WindowRef moduleRef = rt::open(module);
        int loginsDuringLogin = 0;
        clienttest::whenModal([&] {
            // The time out is sent again from inside the login it opened. It must return at once:
            // a second login would show in the count below and would leave the first one waiting
            // behind it.
            app.idle(); // a second time out while the dialog waits: nothing
            for (QObject* w : rt::Session::instance().openWindows())
                loginsDuringLogin += qobject_cast<w_login*>(w) ? 1 : 0;
            auto* w = clienttest::openWindow<w_login>("w_login");
            w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(name));
            w->sle_pwd->setText(password);
            w->cb_ok->triggerClicked();
        });
        app.idle();
        QCOMPARE(loginsDuringLogin, 1);
        QCOMPARE(gs_username, name);
        QCOMPARE(gv_ckname, ckname);
        rt::WindowRef frameAfter(qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame")));
        QVERIFY(frameAfter.isValid());
        const bool sameUser = name == "admin";
        // Another user gets a main window built for them; nothing of the
        // first user's stays open.
        QCOMPARE(frame.isValid(), sameUser);
        QCOMPARE(moduleRef.isValid(), sameUser);
        // Lets events run that the closing of the old windows may have posted. For a moment the
        // first user's last window was closed, and the session must not take that for the end of
        // the program.
        QCoreApplication::processEvents();
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running);
    }

    // The time out comes while a dialog waits in its loop (the upgrade
    // entry, opened from the desk): another user's login closes it as any
    // close does, so its loop ends, nothing stays modal, and the new main
    // window is the active one.
    void idleReLoginClosesAnOpenDialog()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(
            db.exec("INSERT INTO T_User (IID, LoginID, UserName, Pwd, IsCancel) VALUES ('2', 'u2', '李四', 'pw', 0)"));
        loginAs("admin", "888888");
        delivo app;
        QVERIFY(start(app));
        QPointer<rt::Window> frame = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame"));
        QVERIFY(frame);
        // QPointer turns null when the window is deleted, so the checks below ask for real
        // destruction and not just for a hidden window.
        QPointer<rt::Window> dialog;
        // Runs inside the upgrade dialog's own loop. The answer for the login is queued here and
        // not earlier, since the first dialog to become modal is w_upload, which would have used
        // it up.
        clienttest::whenModal([&] {
            dialog = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_upload"));
            loginAs("李四", "pw");
            app.idle();
        });
        // Returns only when the dialog's loop has ended, so reaching the next statement already
        // shows that the new login closed it.
        rt::open(QStringLiteral("w_upload"));
        QCoreApplication::processEvents();
        // processEvents does not carry out deletions posted with deleteLater, so they are sent
        // here by hand. Without this the two pointers could still be set although the windows are
        // closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(gs_username, QStringLiteral("李四"));
        QVERIFY(dialog.isNull());
        QVERIFY(frame.isNull());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        auto* frameAfter = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame"));
        QVERIFY(frameAfter);
        QCOMPARE(rt::activeWindow(), frameAfter);
        QCOMPARE(rt::Session::instance().openWindows(), QList<QObject*>{frameAfter});
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Running);
    }

    // Giving up the re-login still ends the program, but through the close
    // event, so that the backup is made.
    void cancelledReLoginBacksUp()
    {
        Installation db(iniWith("1"));
        QVERIFY(db.ok);
        loginAs("admin", "888888");
        delivo app;
        QVERIFY(start(app));
        // The clock is fixed after the start and before the time out, because the backup takes its
        // file name from it: 18:30:05 on that day gives DB20171209183005.mdb.
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(18, 30, 5)));
        cancelLogin();
        app.idle();
        // The state is Halted, as with a login given up at the start, and not Ended as after the
        // last window. The backup and the closed connection are what show that the close event ran
        // all the same.
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        // A server's database is backed up with the server's tools: nothing is written.
        QCOMPARE(QFile::exists(db.folder.filePath("Backup/DB20171209183005.mdb")), !tarvo::test::onServer());
        QVERIFY(!rt::sqlca().isConnected());
    }

    // A backup needs DbVer 1 and a free file name. In the last row the name for that second is
    // taken, so nothing new is made.
    void backupOnClose_data()
    {
        QTest::addColumn<QString>("dbver");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("made");
        QTest::newRow("DbVer 1") << "1" << false << true;
        QTest::newRow("DbVer 0") << "0" << false << false;
        QTest::newRow("DbVer 1, name taken") << "1" << true << false;
    }
    void backupOnClose()
    {
        QFETCH(QString, dbver);
        QFETCH(bool, existing);
        QFETCH(bool, made);
        // On a server the client makes no backup of its own, so the other rows stay and expect
        // none, and the row about the taken name has nothing to test.
        if (tarvo::test::onServer()) {
            if (existing)
                QSKIP("no backup is tried on a server");
            made = false;
        }
        Installation db(iniWith(dbver));
        QVERIFY(db.ok);
        const QString target = db.folder.filePath("Backup/DB20171209183005.mdb");
        if (existing)
            QVERIFY(db.folder.writeFile("Backup/DB20171209183005.mdb", "older backup"));
        tarvo::test::ScriptedDialogs dialogs;
        loginAs("admin", "888888");
        delivo app;
        QVERIFY(start(app));
        // Work still pending in sqlca does not get into the copy half-written.
        QVERIFY(rt::sqlca().execute("UPDATE T_User SET Tel = 'pending' WHERE IID = '0'") == 0);
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(18, 30, 5)));
        // The way a person ends the program. The session ends through the event loop and not
        // within this call, so the state is waited for on the next statement.
        rt::close(qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_frame")));
        QTRY_COMPARE(rt::Session::instance().state(), rt::Session::State::Ended);
        QVERIFY(!rt::sqlca().isConnected());
        if (existing) {
            // A file already there is never overwritten, whatever it contains, and the person is
            // told once that the backup failed. The program ends all the same.
            QCOMPARE(db.folder.readFile("Backup/DB20171209183005.mdb"), QByteArray("older backup"));
            QCOMPARE(dialogs.messages().shown().size(), 1);
            QVERIFY(dialogs.messages().texts().first().startsWith("数据库备份没有成功！"));
            return;
        }
        QCOMPARE(QFile::exists(target), made);
        // The Backup folder is created together with a backup, so its absence shows that none was
        // begun.
        QCOMPARE(QDir(db.folder.filePath("Backup")).exists(), made);
        if (made) {
            // A second connection opens the copy and reads a row from it, so the file is known to
            // be a working database and not just a file with the right name.
            rt::Transaction copy;
            QCOMPARE(copy.connect(target), 0);
            QList<rt::Value> row;
            QCOMPARE(copy.selectInto("SELECT LoginID FROM T_User WHERE IID = '0'", {}, row), 0);
            QCOMPARE(row.first().toString(), QStringLiteral("admin"));
            QVERIFY(dialogs.messages().shown().isEmpty());
        }
    }

    // The source follows the server setting as databasePath does, and the backup goes to a Backup
    // folder beside the database's folder, or inside the share when the database lies there. The
    // name is DB followed by year, month, day, hour, minute and second without separators.
    void backupFiles_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::newRow("local") << "localhost"
                               << "/pf\\DataBase\\DataBase.mdb"
                               << "/pf\\Backup\\DB20171209183005.mdb";
        QTest::newRow("empty") << ""
                               << "/pf\\DataBase\\DataBase.mdb"
                               << "/pf\\Backup\\DB20171209183005.mdb";
        QTest::newRow("shared") << "\\\\nas\\d"
                                << "\\\\nas\\d\\DataBase.mdb"
                                << "\\\\nas\\d\\Backup\\DB20171209183005.mdb";
    }
    void backupFiles()
    {
        QFETCH(QString, server);
        QFETCH(QString, source);
        QFETCH(QString, target);
        const backup::Files f = backup::backupFiles(server, "/pf", QDateTime(QDate(2017, 12, 9), QTime(18, 30, 5)));
        QCOMPARE(f.source, source);
        QCOMPARE(f.target, target);
    }
};

// Written out and not left to a Qt Test macro, because the windows need an rt::Application, which
// must exist before the test object runs. qExec returns 0 when nothing failed, which becomes the
// exit code of the process.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
