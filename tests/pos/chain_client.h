#pragma once

// A shop's client of the chain demo from its own start: the demo and a
// program folder set up for one shop, the login as the user does it, the
// desk and its icons. Nothing here fills what the sign-in should.

#include "client/application.h"
#include "frame/w_frame.h"
#include "runtime/app/session.h"
#include "runtime/ui/datawindow.h"
#include "runtime/core/clock.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/chain_demo.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace postest {

// Logs in, then closes the delivery reminder the desk shows after the
// login, as the user would.
inline void loginAs(const QString& name, const QString& password)
{
    clienttest::loginAs(name, password, [] {
        if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
            rt::close(reminder);
    });
}

// System.ini of a shop's client of the chain's database: the server and the
// shop's login, or the chain's file.
inline QString shopIni(const ChainDemo& demo, const QString& shop)
{
    QString s = QStringLiteral("[Server]\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\nRegID=%1\r\n").arg(shop);
    if (demo.chain.onServer()) {
        const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
        s += QStringLiteral("Server=localhost\r\nDbServer=%1:%2/%3\r\nDbUser=%4\r\n")
                 .arg(pg.section("host=", 1).section(' ', 0, 0), pg.section("port=", 1).section(' ', 0, 0),
                      demo.chain.database(), demo.chain.shopLogin(shop));
    } else {
        s += QStringLiteral("Server=%1\r\n").arg(QFileInfo(demo.chain.file()).absolutePath());
    }
    return s;
}

// Shop 1's client in the demo's folder, its till settings the demo's.
inline bool setUpShopClient(ChainDemo& demo)
{
    return QFile::copy(QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/PosSet.txt"),
                       demo.folder.filePath("PosSet.txt"))
        && demo.folder.writeFile("System.ini", shopIni(demo, QStringLiteral("1")).toUtf8())
        && QDir::setCurrent(demo.folder.path());
}

// The client started as the user starts it, logged in as the owner: its desk.
inline w_frame* startClient(delivo& app, const QString& commandline = QString())
{
    if (rt::sqlca().isConnected())
        rt::sqlca().disconnect();
    loginAs(QStringLiteral("admin"), QStringLiteral("888888"));
    rt::Session::instance().start(&app, commandline);
    QApplication::processEvents();
    return clienttest::openWindow<w_frame>("w_frame");
}

// The desk's icon of that window in the group of that caption, clicked.
inline bool clickDesk(w_frame* w, const QString& group, const QString& window)
{
    int row = 0;
    for (int r = 1; r <= w->dw_menu->rowCount(); ++r)
        if (w->dw_menu->dataStore().getItemString(r, QStringLiteral("menuname")).trimmed() == group)
            row = r;
    if (row == 0)
        return false;
    w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(row), rt::Value("c_menu")});
    for (int n = 1; n <= 20; ++n) {
        const QString p = QStringLiteral("p_%1").arg(n);
        if (w->dw_desk->describe(p + QStringLiteral(".tag")) == window) {
            w->dw_desk->triggerEvent("clicked", {rt::Value(0), rt::Value(0), rt::Value(0), rt::Value(p)});
            QApplication::processEvents();
            return true;
        }
    }
    return false;
}

// What a test of the shop's client holds from its init to its cleanup: the
// demo made afresh, shop 1's folder as the current one, the clock on the
// day of the demo's sales, scripted message boxes.
struct ChainClient {
    std::unique_ptr<ChainDemo> demo;
    std::unique_ptr<rt::FixedClock> clock;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
    QList<int> quits;
    QString before;

    bool setUpClient(QString* why)
    {
        clienttest::resetSession(&quits);
        clienttest::resetGlobals();
        before = QDir::currentPath();
        demo = std::make_unique<ChainDemo>();
        if (!demo->make(why))
            return false;
        if (!setUpShopClient(*demo)) {
            *why = QStringLiteral("shop 1's program folder");
            return false;
        }
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(17, 30)));
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        return true;
    }
    void tearDownClient()
    {
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* w = qobject_cast<rt::Window*>(o); w && w->isLive())
                rt::close(w);
        QApplication::processEvents();
        clienttest::resetSession(&quits);
        QDir::setCurrent(before);
        dialogs.reset();
        clock.reset();
        rt::sqlca().disconnect();
        demo.reset();
        clienttest::resetGlobals();
    }
};

} // namespace postest
