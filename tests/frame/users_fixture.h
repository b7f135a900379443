#pragma once

// What the user, role and password tests share: the client libraries, a
// fresh installation, and a modal editor driven from inside its loop.

#include "client/startup.h"
#include "runtime/ui/window.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <functional>

namespace userstest {

using clienttest::Installation;

// Opens the dialog class with parm as its opener does and runs script on it
// inside its modal loop; a dialog the script leaves open is closed, so no
// test can hang.
template <class W> void withDialog(const QString& className, const QString& parm, const std::function<void(W*)>& script)
{
    clienttest::whenModal([className, script] {
        W* w = clienttest::openWindow<W>(className);
        if (w)
            script(w);
        if (W* still = clienttest::openWindow<W>(className); still && still->isLive())
            rt::close(still);
    });
    rt::openWithParm(className, rt::Value(parm));
}

// The rows of a query as "a|b|c" lines, in the query's order.
inline QStringList rows(const QString& sql, const QList<rt::Value>& params = {})
{
    rt::RowSet set;
    QStringList out;
    if (rt::sqlca().select(sql, params, set) != 0)
        return {QStringLiteral("<failed>")};
    for (int r = 1; r <= set.rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c <= set.columnCount(); ++c)
            cells << (set.value(r, c).isNull() ? QStringLiteral("<null>") : set.value(r, c).toString());
        out << cells.join(u'|');
    }
    return out;
}

// Everything the user administration writes, for before-and-after checks.
inline QStringList userTables()
{
    return rows("SELECT IID, LoginID, UserName, Pwd, Tel, DeptID, sortid, IsCancel FROM T_User ORDER BY IID")
        + rows("SELECT IID, LoginID, RoleID, RoleName FROM T_User_Role ORDER BY IID")
        + rows("SELECT IID, LoginID, RightID, RightName FROM T_Sys_User_Right ORDER BY IID")
        + rows("SELECT IID, RoleID, RoleName FROM T_Role ORDER BY IID")
        + rows("SELECT IID, RoleID, RoleName, RightID, RightName FROM t_sys_role_right ORDER BY IID");
}

} // namespace userstest
