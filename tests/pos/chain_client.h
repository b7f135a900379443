#pragma once

// A shop's client from its own start, as its staff meet it: the chain's
// demo and a program folder set up for shop 1, the login, then the desk.
// Nothing here fills what the sign-in should: the shop's windows work only
// if the start-up opened the shop's session.

#include "client/application.h"
#include "client/w_login.h"
#include "frame/w_frame.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/client/client_fixture.h"
#include "tests/pos/chain_demo.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>
#include <tuple>

namespace postest {

// The items as shown: a pay way's code rides far to the right of its name.
inline QStringList shownItems(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i).section(QLatin1Char(' '), 0, 0);
    return out;
}

// Logs in, then closes the delivery reminder the desk shows after the
// login, as the user would.
inline void loginClosingReminder(const QString& name, const QString& password)
{
    clienttest::loginAs(name, password, [] {
        if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
            rt::close(reminder);
    });
}

class ChainClient {
public:
    // The client's libraries, the first edition's and the till's.
    static bool loadLibraries()
    {
        return clienttest::loadClientLibraries() && tmpltest::loadLibraries()
            && rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin")).loaded;
    }
    // The demo made, shop 1's program folder current, the clock at the
    // evening of the demo's sales. False with *why.
    bool setUp(QString* why)
    {
        clienttest::resetSession(&quits);
        clienttest::resetGlobals();
        before = QDir::currentPath();
        // The demo made at the clock its client then runs at: made at the
        // machine's date, its kept balances would stand in the client's
        // future, and every first change of a partner would rebuild them.
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(17, 30)));
        demo = std::make_unique<ChainDemo>();
        if (!demo->make(why))
            return false;
        if (!QFile::copy(QStringLiteral(TARVO_SOURCE_DIR "/db/chain/demo/PosSet.txt"),
                         demo->folder.filePath("PosSet.txt"))
            || !demo->folder.writeFile("System.ini", ini(QStringLiteral("1")).toUtf8())) {
            *why = QStringLiteral("the program folder");
            return false;
        }
        QDir::setCurrent(demo->folder.path());
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        return true;
    }
    void tearDown()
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

    // System.ini of a shop's client of the chain's database ("": the
    // office's): the server and the shop's login, or the chain's file;
    // more lines of the section after those.
    QString ini(const QString& shop, const QString& more = QString()) const
    {
        QString s = QStringLiteral("[Server]\r\nDbVer=1\r\nLang=1\r\nSysType=1\r\nReadCard=0\r\n") + more;
        if (!shop.isEmpty())
            s += QStringLiteral("RegID=%1\r\n").arg(shop);
        if (demo->chain.onServer()) {
            const QString pg = qEnvironmentVariable("TARVO_TEST_PG");
            s += QStringLiteral("Server=localhost\r\nDbServer=%1:%2/%3\r\nDbUser=%4\r\n")
                     .arg(pg.section("host=", 1).section(' ', 0, 0), pg.section("port=", 1).section(' ', 0, 0),
                          demo->chain.database(),
                          shop.isEmpty() ? demo->chain.officeLogin() : demo->chain.shopLogin(shop));
        } else {
            s += QStringLiteral("Server=%1\r\n").arg(QFileInfo(demo->chain.file()).absolutePath());
        }
        return s;
    }

    // Users of shop 1 as its user editor keeps them, each (IID, login,
    // name) with the password "1234", and their rights as (login, right).
    bool addShopUsers(const QList<std::tuple<QString, QString, QString>>& users,
                      const QList<std::pair<QString, QString>>& rights, QString* why)
    {
        rt::Transaction& t = demo->owner;
        bool ok = true;
        for (const auto& [iid, login, name] : users)
            ok = ok
                && t.execute(QStringLiteral("INSERT INTO T_User (IID, RegID, LoginID, UserName, Pwd, Tel, DeptID, "
                                            "IsCancel) VALUES (?, '1', ?, ?, ?, '', '', 0)"),
                             {rt::Value(iid), rt::Value(login), rt::Value(name),
                              rt::Value(rt::hashPassword(QStringLiteral("1234")))})
                    >= 0;
        for (const auto& [login, right] : rights)
            ok = ok
                && t.execute(QStringLiteral("INSERT INTO T_Sys_User_Right (IID, RegID, LoginID, RightID) VALUES "
                                            "(?, '1', ?, ?)"),
                             {rt::Value(login + right), rt::Value(login), rt::Value(right)})
                    >= 0;
        if (!ok || t.commit() != 0) {
            *why = t.sqlErrText();
            t.rollback();
            return false;
        }
        return true;
    }

    // The client started as admin; its main window. loginTrips: the round
    // trips from 确定 to the desk shown; openingTrips those to the login.
    w_frame* start(delivo& app, const QString& commandline = QString())
    {
        if (rt::sqlca().isConnected())
            rt::sqlca().disconnect();
        qint64 clicked = -1;
        openingTrips = -1;
        clienttest::whenModal([this, &clicked] {
            auto* w = clienttest::openWindow<w_login>(QStringLiteral("w_login"));
            if (!w)
                return;
            openingTrips = rt::sqlca().roundTrips();
            w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(QStringLiteral("admin")));
            w->sle_pwd->setText(QStringLiteral("888888"));
            clienttest::whenModal([] {
                if (auto* reminder = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow("w_fhtx")))
                    rt::close(reminder);
            });
            clicked = rt::sqlca().roundTrips();
            w->cb_ok->triggerClicked();
            if (w->isLive())
                w->cb_cancel->triggerClicked();
        });
        rt::Session::instance().start(&app, commandline);
        QApplication::processEvents();
        loginTrips = clicked < 0 ? -1 : rt::sqlca().roundTrips() - clicked;
        return clienttest::openWindow<w_frame>("w_frame");
    }
    qint64 loginTrips = -1;
    // The round trips from the start to the login window shown (the
    // connection's own set-up not counted).
    qint64 openingTrips = -1;

    // The desk's windows of the group of that caption, in the icons' order.
    static QStringList deskWindows(w_frame* w, const QString& group)
    {
        QStringList out;
        if (!showGroup(w, group))
            return out;
        for (int n = 1; n <= 20; ++n) {
            const QString p = QStringLiteral("p_%1").arg(n);
            if (w->dw_desk->describe(p + QStringLiteral(".visible")) == QLatin1String("1"))
                out << w->dw_desk->describe(p + QStringLiteral(".tag"));
        }
        return out;
    }

    // The control a user gives a window's command with: its toolbar's item,
    // a button or a link of the window showing the caption, pressed as a
    // user presses it; null when the window has none.
    static std::function<void()> commandOf(rt::Window* w, const QString& caption)
    {
        for (QToolBar* bar : w->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->isVisible() && a->isEnabled() && QString(a->text()).remove(u'&').trimmed() == caption)
                    return [a] { a->trigger(); };
        for (rt::CommandButton* b : w->findChildren<rt::CommandButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove(u'&').trimmed() == caption)
                return [b] { QTest::mouseClick(b, Qt::LeftButton); };
        // A link's text ("报表打印").
        for (rt::StaticText* t : w->findChildren<rt::StaticText*>())
            if (t->isVisible() && t->isEnabled() && t->onClicked && t->text().trimmed() == caption)
                return [t] { QTest::mouseClick(t, Qt::LeftButton); };
        return {};
    }

    // The desk's icon of that window in the group of that caption, clicked.
    static bool clickDesk(w_frame* w, const QString& group, const QString& window)
    {
        if (!showGroup(w, group))
            return false;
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

    std::unique_ptr<ChainDemo> demo;
    std::unique_ptr<rt::FixedClock> clock;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

private:
    // The group's row of the menu, clicked; false when the desk has none.
    static bool showGroup(w_frame* w, const QString& group)
    {
        int row = 0;
        for (int r = 1; r <= w->dw_menu->rowCount(); ++r)
            if (w->dw_menu->dataStore().getItemString(r, QStringLiteral("menuname")).trimmed() == group)
                row = r;
        if (row == 0)
            return false;
        w->dw_menu->triggerEvent("clicked", {rt::Value(10), rt::Value(10), rt::Value(row), rt::Value("c_menu")});
        return true;
    }

    QList<int> quits;
    QString before;
};

} // namespace postest
