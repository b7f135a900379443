/*
 * Runs the client from start-up to exit. open() reads the settings, connects, checks the shop, has
 * the user sign in and then opens the main window, whose class name it keeps for idle() to reopen
 * after another sign-in. close() backs up a local database file and then disconnects. The
 * registration at the end makes the application, the login window and f_lang known to the runtime
 * by name.
 */
#include "client/application.h"

#include "client/backup.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "client/relogin.h"
#include "client/startup.h"
#include "client/w_login.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/files.h"
#include "runtime/core/profile.h"
#include "runtime/core/startuptrace.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

#include <QCoreApplication>

void delivo::create()
{
    QCoreApplication::setApplicationName(QStringLiteral("delivo"));
    w_login::nameFacesAhead();
    startup::makeCaches();
}

void delivo::open(const QString& commandline)
{
    const QString server = startup::readSettings();
    rt::translateQtTexts(startup::qtLocale(gv_lang));
    const QString dbPath = startup::databasePath(server, rt::currentDirectory());
    startup::writeLog();
    rt::startupMark("settings and log");
    startup::writeDataSource(dbPath);
    rt::startupMark("data source");
    if (!startup::connectDatabase()) {
        rt::messageBox(QStringLiteral("connect"), startup::connectFailure(), rt::Icon::Information, rt::Buttons::Ok);
        rt::halt(1);
    }
    // An empty text means that the shop matches; any other text is the message shown before
    // halting.
    if (const QString mismatch = startup::shopMismatch(); !mismatch.isEmpty()) {
        rt::messageBox(gs_msgtitle, mismatch, rt::Icon::StopSign, rt::Buttons::Ok);
        rt::halt(1);
    }
    rt::startupMark("connect");
    // f_lang reads the translations only for a language other than the
    // texts' own: the login waits for them then alone.
    const bool translated = gv_lang != QLatin1String("1");
    if (translated) {
        startup::loadLanguageTable();
        rt::startupMark("language table");
    }

    // Cleared so that a user id found after the login window has closed must come from this
    // sign-in. If it is still empty, nobody signed in and the program ends.
    gs_userid = QString();
    rt::open(QStringLiteral("w_login"));
    rt::startupMark("login closed");
    if (gs_userid.isEmpty())
        rt::halt();
    startup::loadTillSettings();
    {
        // The reads are queued and sent before the functions that follow run, and the block keeps
        // the object alive until both have finished. The flag !translated is true just when the
        // language table was not loaded before the login.
        rt::ReadAhead ahead(rt::sqlca());
        startup::signInReadsAhead(ahead, !translated);
        ahead.send();
        startup::readSignInSettings(true, true, true, !translated);
        startup::openShopSession();
    }

    // The comparison is exact: "pos" opens the till, while "POS" or an empty command line opens
    // w_frame.
    m_mainWindow = commandline == QLatin1String("pos") ? startup::tillWindowClass() : QStringLiteral("w_frame");
    rt::open(m_mainWindow);
}

void delivo::idle()
{
    // While the login window is open, a further idle event must not start a second sign-in.
    if (rt::Session::instance().findOpenWindow(QStringLiteral("w_login")))
        return;
    // Another user gets a main window built for them; what the one before
    // had open is closed, their sales held.
    if (relogin::signIn(nullptr))
        rt::open(m_mainWindow.isEmpty() ? QStringLiteral("w_frame") : m_mainWindow);
}

void delivo::close()
{
    const QString server = rt::profileString(QStringLiteral("System.ini"), QStringLiteral("Server"),
                                             QStringLiteral("Server"), QStringLiteral("localhost"));
    const QString folder = rt::currentDirectory();
    // A server's database is backed up with the server's own tools.
    if (gv_dbver == QLatin1String("1") && startup::databaseServer().isEmpty()) {
        // With "localhost" the source is DataBase\DataBase.mdb under the current folder; any other
        // non-empty server text is itself the folder that holds DataBase.mdb. The copy goes to
        // Backup, with date and time in its name. A failed backup is reported but does not stop
        // the exit.
        const backup::Files files = backup::backupFiles(server, folder, rt::now());
        QString error;
        if (!backup::backupDatabase(files.source, files.target, &error))
            rt::messageBox(gs_msgtitle, QStringLiteral("数据库备份没有成功！\n") + error, rt::Icon::Exclamation,
                           rt::Buttons::Ok);
    }
    rt::sqlca().disconnect();
}

void delivo::destroy()
{
    // gds_lang and gds_posset stay until the process ends: windows still
    // closing may translate a caption or read a till setting.
}

TARVO_REGISTER(r)
{
    r.application<delivo>(QStringLiteral("delivo"));
    r.window<w_login>(QStringLiteral("w_login"), rt::OpenMode::NewInstance);
    // Called without arguments, it translates an empty text; arguments after the first are
    // ignored.
    r.function(QStringLiteral("f_lang"), [](const QList<rt::Value>& a) {
        return rt::Value(f_lang(a.isEmpty() ? QString() : a.first().toString()));
    });
    // Passed as a function, so that the title is read when a message is shown and not fixed at
    // registration.
    rt::setMessageTitle([] { return gs_msgtitle; });
    rt::setNoDateMessage([](const QString& caption) {
        rt::messageBox(gs_msgtitle, caption + QStringLiteral("：") + f_lang(QStringLiteral("输入的日期不存在！")),
                       rt::Icon::Exclamation);
    });
}
