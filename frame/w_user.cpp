/*
 * Sets up two list windows, users and roles, on one common base and supplies the base's delete
 * hooks. mayDelete tells the user why a row has to stay and returns false, or returns true.
 * deleteStatements removes the row itself and then the rows tied to it, on the transaction it is
 * given. The role list also refuses adding and deleting while frame::officeKeeps() holds.
 */
#include "frame/w_user.h"

#include "client/globals.h"
#include "frame/m_user.h"
#include "frame/office_kept.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"

namespace {

frame::PlainList::Config listConfig(const char* title, const char* layout, const char* editor)
{
    // The titles are Chinese literals, so the bytes are read as UTF-8; reading them as Latin-1
    // would garble them.
    frame::PlainList::Config c;
    c.title = QString::fromUtf8(title);
    c.dataObject = QString::fromUtf8(layout);
    c.editor = QString::fromUtf8(editor);
    return c;
}

void refuse(const QString& text) { rt::messageBox(gs_msgtitle, text, rt::Icon::Information, rt::Buttons::Ok); }

} // namespace

w_user::w_user()
    : frame::CloseEvent<frame::PlainList>(listConfig("用户管理", "dw_user", "w_user_edit"), new m_user,
                                          m_user::captions())
{
}

bool w_user::mayDelete(rt::DataWindow& grid, int row)
{
    const QString loginId = grid.getItemString(row, QStringLiteral("loginid"));
    if (loginId == gs_userid || loginId == QLatin1String("admin")) {
        refuse(QStringLiteral("不能删除当前登录的用户或系统管理员！"));
        return false;
    }
    return true;
}

bool w_user::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    // The account row is found by IID, its rights and roles by LoginID. The first delete that
    // fails ends the chain with false; undoing those that already ran is left to the caller, who
    // owns t.
    const rt::Value iid(grid.getItemString(row, QStringLiteral("iid")));
    const rt::Value loginId(grid.getItemString(row, QStringLiteral("loginid")));
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_User WHERE IID = ?"), {iid})
        && frame::runDelete(t, QStringLiteral("DELETE FROM T_Sys_User_Right WHERE LoginID = ?"), {loginId})
        && frame::runDelete(t, QStringLiteral("DELETE FROM T_User_Role WHERE LoginID = ?"), {loginId});
}

// Shares the menu class and captions with the user list; title, layout and editor differ.
w_role::w_role()
    : frame::CloseEvent<frame::PlainList>(listConfig("角色管理", "dw_role_brow", "w_role_edit"), new m_user,
                                          m_user::captions())
{
}

void w_role::open()
{
    frame::CloseEvent<frame::PlainList>::open();
    frame::keepForOffice(
        *this, {.grids = {dw_list}, .menu = menu, .menuItems = {QStringLiteral("m_新增"), QStringLiteral("m_删除")}});
}

bool w_role::addParm(QString& parm)
{
    // Asked here as well as in open(), so an addition that does not come through the menu is
    // refused too.
    if (frame::officeKeeps()) {
        refuse(frame::officeKeptText());
        return false;
    }
    return frame::CloseEvent<frame::PlainList>::addParm(parm);
}

bool w_role::mayDelete(rt::DataWindow& grid, int row)
{
    if (frame::officeKeeps()) {
        refuse(frame::officeKeptText());
        return false;
    }
    QList<rt::Value> found;
    rt::Transaction& t = rt::sqlca();
    // A failed count refuses the delete: without it nobody can tell whether a user still holds the
    // role.
    if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_User_Role WHERE RoleID = ?"),
                     {rt::Value(grid.getItemString(row, QStringLiteral("roleid")))}, found)
            != 0
        || found.isEmpty()) {
        refuse(PlainList::kDeleteFailed + t.sqlErrText());
        return false;
    }
    if (found.first().toLong() > 0) {
        refuse(QStringLiteral("该角色已分配给用户，不能删除！"));
        return false;
    }
    return true;
}

bool w_role::deleteStatements(rt::DataWindow& grid, int row, rt::Transaction& t)
{
    // Here too the keys differ: the role's own row goes by IID, its rights by RoleID.
    const rt::Value roleId(grid.getItemString(row, QStringLiteral("roleid")));
    return frame::runDelete(t, QStringLiteral("DELETE FROM T_Role WHERE IID = ?"),
                            {rt::Value(grid.getItemString(row, QStringLiteral("iid")))})
        && frame::runDelete(t, QStringLiteral("DELETE FROM t_sys_role_right WHERE RoleID = ?"), {roleId});
}
