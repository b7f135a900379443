#pragma once

// How the window walk runs this client (the registry smoke test and
// `tarvo-dw windows`): the start as admin through the real login, what the
// windows that a caller opens with a parameter get, which windows cannot be
// opened by name and why, and how to tell that the main window still takes
// a click. Header-only on the runtime, so that the console needs no client
// library linked: the libraries are loaded by name as the host loads them.

#include "runtime/app/appobject.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowwalk.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace walkplan {

// The account and initial password of a new installation (db/README.md);
// the demo database keeps them.
inline const QString kAdmin = QStringLiteral("admin");
inline const QString kAdminPassword = QStringLiteral("888888");

// Loads the client libraries of the host's search list from folder; the
// names of those that failed.
inline QStringList loadLibraries(const QString& folder)
{
    QStringList failed;
    for (const QString& name : rt::clientSearchList()) {
        const rt::LibraryLoad load = rt::loadLibrary(name, folder);
        if (!load.loaded)
            failed << name + QStringLiteral(": ") + load.error;
    }
    return failed;
}

// Starts the application object of delivo in the current folder and logs in
// as admin through the login window. False with the reason when no main
// window came up.
inline bool startAsAdmin(std::unique_ptr<QObject>& application, QString* why)
{
    const rt::ClassEntry* entry =
        rt::ClassRegistry::global().findClass(QStringLiteral("delivo"), QStringLiteral("delivo"));
    application.reset(entry && entry->factory ? entry->factory() : nullptr);
    auto* app = qobject_cast<rt::ApplicationObject*>(application.get());
    if (!app) {
        *why = QStringLiteral("delivo registers no application object");
        return false;
    }
    bool loginSeen = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&loginSeen] {
        auto* login = qobject_cast<QWidget*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_login")));
        if (!login)
            return;
        loginSeen = true;
        auto* user = login->findChild<QComboBox*>(QStringLiteral("ddlb_user"));
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("sle_pwd"));
        auto* ok = login->findChild<rt::CommandButton*>(QStringLiteral("cb_ok"));
        if (user && password && ok) {
            user->setCurrentIndex(user->findText(kAdmin));
            password->setText(kAdminPassword);
            ok->triggerClicked();
        }
        if (auto* w = qobject_cast<rt::Window*>(login); w && w->isLive())
            rt::close(w);
    });
    if (!rt::Session::instance().start(app, QString())) {
        *why = loginSeen ? QStringLiteral("the login as admin failed")
                         : QStringLiteral("the start ended before the login: ") + rt::sqlca().sqlErrText();
        return false;
    }
    if (!rt::Session::instance().findOpenWindow(QStringLiteral("w_frame"))) {
        *why = QStringLiteral("no main window after the login");
        return false;
    }
    return true;
}

// A click as the window system delivers it: to the top-level window, so a
// window blocked by a modal one does not get it.
inline void click(QWidget* target, const QPoint& at)
{
    QWidget* top = target->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return;
    const QPointF local = target->mapTo(top, at);
    const QPointF global = top->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    QCoreApplication::processEvents();
}

inline QString deskCaptions(rt::DataWindow* desk)
{
    QStringList out;
    for (int n = 1; n <= 20; ++n)
        if (desk->describe(QStringLiteral("t_%1.visible").arg(n)) == QLatin1String("1"))
            out << desk->describe(QStringLiteral("t_%1.text").arg(n));
    return out.join(QLatin1Char('|'));
}

// Two groups of the main window's top menu are clicked in turn: the desk
// must show each one's modules. Leaves the first group shown.
inline QString mainWindowAnswers()
{
    auto* frame = qobject_cast<QWidget*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_frame")));
    if (!frame)
        return QStringLiteral("the main window is gone");
    auto* menu = frame->findChild<rt::DataWindow*>(QStringLiteral("dw_menu"));
    auto* desk = frame->findChild<rt::DataWindow*>(QStringLiteral("dw_desk"));
    if (!menu || !desk || menu->rowCount() < 2)
        return QStringLiteral("the main window has no two groups to switch");
    click(menu->viewport(), menu->objectRect(QStringLiteral("c_image"), 2).center());
    const QString second = deskCaptions(desk);
    click(menu->viewport(), menu->objectRect(QStringLiteral("c_image"), 1).center());
    const QString first = deskCaptions(desk);
    if (first == second)
        return QStringLiteral("the main window does not take a click: its desk did not switch groups");
    return {};
}

// A data store of the demo users, for the windows that preview one.
inline rt::DataStore* demoStore()
{
    static rt::DataStore* store = [] {
        auto* ds = new rt::DataStore;
        ds->setDataObject(QStringLiteral("dw_user_login"));
        ds->setTransObject(rt::sqlca());
        ds->retrieve();
        return ds;
    }();
    return store;
}

// What the send window is opened with: three numbers of the address book,
// "|", the first template's text (as a printed note hands over its own).
inline QString smsParm()
{
    rt::RowSet tels, texts;
    rt::Transaction& t = rt::sqlca();
    QStringList numbers;
    if (t.select(QStringLiteral("SELECT Tel FROM T_Customer WHERE Tel IS NOT NULL AND Tel <> '' ORDER BY IID LIMIT 3"),
                 {}, tels)
        == 0)
        for (int r = 1; r <= tels.rowCount(); ++r)
            numbers << tels.value(r, 1).toString();
    QString text;
    if (t.select(QStringLiteral("SELECT MsgText FROM T_Sys_MsgMode ORDER BY IID LIMIT 1"), {}, texts) == 0
        && texts.rowCount() > 0)
        text = texts.value(1, 1).toString();
    return numbers.join(u',') + u'|' + text;
}

inline rt::WalkPlan plan()
{
    rt::WalkPlan p;
    auto skip = [&p](const char* cls, const char* why) {
        p.entries[QString::fromLatin1(cls)].notWalked = QString::fromUtf8(why);
    };
    // "打印份数" has no controls of its own.
    p.entries[QStringLiteral("w_barcode_print_num")].blank = true;
    // Nor has "送货单打印", the print layouts' window.
    p.entries[QStringLiteral("w_bill_print")].blank = true;
    skip("w_login",
         "the login: the walk logs in through it, and closing it without a login ends the program by design");
    skip("w_frame", "the main window: every other window is walked over it, and closing it ends the program");
    skip("w_pagesetup", "opened only by a print grid for itself (a uo_printgrid object), never by name");
    skip("w_dwdyn_properties",
         "opened only by the designer's page on a copy of its document and what it shows, never by name");
    skip(
        "w_fhtx",
        "the delivery reminder closes itself at once when no note is due today, and the demo notes fall due on their own dates, not on the day the walk runs");
    skip("w_wav",
         "the tutorial player opens only from the tutorial index on a video it found there, and closes itself "
         "without one; the program ships no videos");
    p.entries[QStringLiteral("w_showlog")].parm = rt::Value(QStringLiteral("2017-12-09 08:05 admin 登录系统"));
    p.entries[QStringLiteral("w_sendmsg")].parm = rt::Value(smsParm());
    // The designer opens on a template by its name, as the template list opens it.
    p.entries[QStringLiteral("w_edit")].parm = rt::Value(QStringLiteral("送货单"));
    p.entries[QStringLiteral("w_printview")].object = [] { return std::any(demoStore()); };
    // Invoice entry for a demo customer; the waybill window on a stored waybill.
    p.entries[QStringLiteral("w_xs_fp_edit")].parm = rt::Value(QStringLiteral("100002"));
    p.entries[QStringLiteral("w_bill_exp")].parm = rt::Value(QStringLiteral("3"));
    p.mainWindowAnswers = mainWindowAnswers;
    return p;
}

} // namespace walkplan
