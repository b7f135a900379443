#pragma once

// What the main-window tests share: an installation with its language table
// loaded, menu fixtures written into T_Menu, and the main window opened as
// the start-up opens it.

#include "client/startup.h"
#include "frame/w_frame.h"
#include "runtime/app/events.h"
#include "runtime/core/files.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>

namespace frametest {

using clienttest::Installation;

// One T_Menu row: flags as SQL literals so that NULL can be written.
struct MenuRow {
    int iid;
    int parentid;
    QString name1, name2, name3;
    QString window;
    int sortid;
    QString flag1 = QStringLiteral("1"), flag2 = QStringLiteral("1"), flag3 = QStringLiteral("1");
};

inline bool writeMenu(Installation& db, const QList<MenuRow>& rows)
{
    if (!db.exec(QStringLiteral("DELETE FROM T_Menu")))
        return false;
    for (const MenuRow& r : rows) {
        const QString sql =
            QStringLiteral(
                "INSERT INTO T_Menu (IID, parentid, MenuName, MenuName2, MenuName3, ImageName, "
                "WindowName, sortid, SysType1, SysType2, SysType3) VALUES (?, ?, ?, ?, ?, ?, ?, ?, %1, %2, %3)")
                .arg(r.flag1, r.flag2, r.flag3);
        const rt::Value window = r.window.isEmpty() ? rt::Value() : rt::Value(r.window);
        if (!db.exec(sql,
                     {rt::Value(r.iid), rt::Value(r.parentid), rt::Value(r.name1), rt::Value(r.name2),
                      rt::Value(r.name3), rt::Value(QStringLiteral("m%1.png").arg(r.iid)), window,
                      rt::Value(r.sortid)}))
            return false;
    }
    return true;
}

inline bool grant(Installation& db, const QString& loginId, const QStringList& rights)
{
    for (const QString& right : rights)
        if (!db.exec(
                QStringLiteral("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES (?, ?, ?, '')"),
                {rt::Value(loginId + right), rt::Value(loginId), rt::Value(right)}))
            return false;
    return true;
}

// The globals as a login leaves them, and the language table loaded.
inline void loggedIn(const QString& userId, const QString& userName, const QString& systype = QStringLiteral("1"))
{
    gs_userid = userId;
    gs_username = userName;
    gv_systype = systype;
    gs_path = rt::currentDirectory();
    gi_menuid = 0;
    gs_menuname = QString();
    gv_window.clear();
    startup::loadLanguageTable();
}

inline w_frame* openFrame()
{
    rt::WindowRef ref = rt::open(QStringLiteral("w_frame"));
    return ref.as<w_frame>();
}

inline QString dwText(rt::DataWindow* dw, const QString& object, const QString& property = QStringLiteral("text"))
{
    return dw->describe(object + QLatin1Char('.') + property);
}

// The captions of the top menu as shown, top to bottom.
inline QStringList menuCaptions(w_frame* w)
{
    QStringList out;
    for (int row = 1; row <= w->dw_menu->rowCount(); ++row)
        out << w->dw_menu->dataStore().getItemString(row, QStringLiteral("c_menu"));
    return out;
}

inline QList<int> menuIds(w_frame* w)
{
    QList<int> out;
    for (int row = 1; row <= w->dw_menu->rowCount(); ++row)
        out << int(w->dw_menu->getItem(row, QStringLiteral("iid")).toLong());
    return out;
}

// The captions of the desk's visible slots, in slot order, and whether the
// visible ones are exactly the first ones.
inline QStringList deskCaptions(w_frame* w, bool* leading = nullptr)
{
    QStringList out;
    bool gap = false;
    bool ok = true;
    for (int n = 1; n <= 20; ++n) {
        const bool shown =
            dwText(w->dw_desk, QStringLiteral("t_%1").arg(n), QStringLiteral("visible")) == QLatin1String("1");
        const bool picture =
            dwText(w->dw_desk, QStringLiteral("p_%1").arg(n), QStringLiteral("visible")) == QLatin1String("1");
        if (shown != picture)
            ok = false;
        if (shown) {
            if (gap)
                ok = false;
            out << dwText(w->dw_desk, QStringLiteral("t_%1").arg(n));
        } else {
            gap = true;
        }
    }
    if (leading)
        *leading = ok;
    return out;
}

inline int logCount(Installation& db, const QString& text)
{
    return int(db.value(QStringLiteral("SELECT COUNT(*) FROM T_Sys_Log WHERE Log = ?"), {rt::Value(text)}).toLong());
}

} // namespace frametest
