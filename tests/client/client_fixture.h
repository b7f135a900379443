#pragma once

// What the client tests share: the client libraries registered as the host
// registers them, a program folder holding a fresh database where the
// start-up looks for it, and the globals back at their initial values.

#include "client/globals.h"
#include "client/w_login.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace clienttest {

// delivo (start-up, login, f_lang), brix_public (f_strtofile, f_getcs) and
// frame (the main window), in the host's order.
inline bool loadClientLibraries()
{
    static bool loaded = [] {
        for (const char* name : {"delivo", "frame", "brix_public"}) {
            const rt::LibraryLoad load =
                rt::loadLibrary(QString::fromLatin1(name), QStringLiteral(TARVO_BINARY_DIR "/bin"));
            if (!load.loaded || !load.hasEntryPoint) {
                qWarning("%s: %s", name, qPrintable(load.error));
                return false;
            }
        }
        return true;
    }();
    return loaded;
}

inline void resetGlobals()
{
    gs_msgtitle = QStringLiteral("Kelmora送货单管理系统");
    gs_key = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01");
    gs_userid = gs_username = gs_keytype = gv_dbver = gv_systype = gs_path = QString();
    gv_lang = QStringLiteral("1");
    gv_reguser = gv_ckname = gv_phname = gv_sizename = QString();
    gv_year = gv_month = gv_isreadcard = 0;
    gv_showgg = gv_showys = gv_showsize = gv_showph = 0;
    gv_regid = 0;
}

inline const char* kLocalIni = "[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\n";

// A program folder with System.ini and "Database\Database.mdb" built from
// db/; sqlca is connected to it (start-up connects again through the DSN).
struct Installation {
    explicit Installation(const QString& ini = QString::fromLatin1(kLocalIni)) : folder(ini)
    {
        resetGlobals();
        ok = tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb"));
    }
    ~Installation()
    {
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
    }
    bool exec(const QString& sql, const QList<rt::Value>& params = {})
    {
        rt::Transaction& t = rt::sqlca();
        if (t.execute(sql, params) < 0) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(t.sqlErrText()));
            t.rollback();
            return false;
        }
        return t.commit() == 0;
    }
    rt::Value value(const QString& sql, const QList<rt::Value>& params = {})
    {
        QList<rt::Value> row;
        if (rt::sqlca().selectInto(sql, params, row) != 0 || row.isEmpty())
            return {};
        return row.first();
    }

    tarvo::test::ProgramFolder folder;
    bool ok = false;
};

// Runs fn as soon as the event loop turns, i.e. inside the modal loop of the
// dialog the code under test is about to open.
inline void whenModal(std::function<void()> fn) { QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn)); }

template <class W> W* openWindow(const QString& className)
{
    return qobject_cast<W*>(rt::Session::instance().findOpenWindow(className));
}

// Logs in as the user of that display name when the login dialog opens;
// next, if given, runs in the first modal loop the login's OK leads to.
inline void loginAs(const QString& name, const QString& password, std::function<void()> next = {})
{
    whenModal([name, password, next] {
        auto* w = openWindow<w_login>(QStringLiteral("w_login"));
        if (!w)
            return;
        w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(name));
        w->sle_pwd->setText(password);
        if (next)
            whenModal(next);
        w->cb_ok->triggerClicked();
        if (w->isLive())
            w->cb_cancel->triggerClicked();
    });
}

// Puts the session back to its beginning, closing what a test left open.
inline void resetSession(QList<int>* quits)
{
    for (QObject* w : rt::Session::instance().openWindows())
        delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::Session::instance().reset();
    rt::Session::instance().setQuitHandler([quits](int code) {
        if (quits)
            *quits << code;
    });
}

} // namespace clienttest
