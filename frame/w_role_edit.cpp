#include "frame/w_role_edit.h"

#include "client/f_lang.h"
#include "frame/office_kept.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

namespace {

bool isEmptyField(const rt::Value& v) { return v.isNull() || v.toString().isEmpty(); }

} // namespace

w_role_edit::w_role_edit()
    : frame::RecordEditor(QStringLiteral("角色管理"), {QStringLiteral("角色信息"), QStringLiteral("角色权限")},
                          QStringLiteral("dw_role_info"), QStringLiteral("roleid"))
{
    dw_right = addView(QStringLiteral("dw_right"), QStringLiteral("dw_right"));
    dw_role_right = addHidden(QStringLiteral("dw_role_right"), QStringLiteral("dw_role_right"));
}

void w_role_edit::openingReads(rt::ReadAhead& ahead)
{
    frame::RecordEditor::openingReads(ahead);
    rt::Transaction& t = rt::sqlca();
    const QString iid = rt::message().stringParm.toString();
    for (rt::DataWindow* dw : {dw_info, dw_right, dw_role_right})
        dw->setTransObject(t);
    dw_right->dataStore().readAhead(ahead);
    // A stored role's rights wait on its code, read first.
    if (!iid.isEmpty())
        dw_info->dataStore().readAhead(ahead, {rt::Value(iid)});
    else
        dw_role_right->dataStore().readAhead(ahead, {rt::Value(QString())});
}

void w_role_edit::load()
{
    is_iid = rt::message().stringParm.toString();
    rt::Transaction& t = rt::sqlca();
    dw_info->setTransObject(t);
    if (is_iid.isEmpty()) {
        dw_info->insertRow(0);
        is_roleid = QString();
    } else {
        dw_info->retrieve(is_iid);
        dw_info->modify(QStringLiteral("roleid.protect='1'"));
        is_roleid = dw_info->rowCount() > 0 ? dw_info->getItemString(1, QStringLiteral("roleid")) : QString();
    }
    dw_right->setTransObject(t);
    dw_right->retrieve();
    frame::dropOfficeRights(dw_right->dataStore());
    for (int r = 1; r <= dw_right->rowCount(); ++r) {
        dw_right->setItem(r, QStringLiteral("sysname"),
                          rt::Value(f_lang(dw_right->getItemString(r, "sysname").trimmed())));
        dw_right->setItem(r, QStringLiteral("rightname"),
                          rt::Value(f_lang(dw_right->getItemString(r, "rightname").trimmed())));
    }
    dw_role_right->setTransObject(t);
    dw_role_right->retrieve(is_roleid);
    frame::applyTicks(dw_right->dataStore(), QStringLiteral("rightid"), dw_role_right->dataStore(),
                      QStringLiteral("rightid"));
    dw_right->resetUpdate();
    focusField(QStringLiteral("roleid"));
    frame::keepForOffice(*this, {.grids = {dw_info, dw_right}, .commands = {cb_ok}});
}

void w_role_edit::save()
{
    // A role that was deleted meanwhile has no row to save.
    if (dw_info->rowCount() < 1 || frame::officeKeeps())
        return;
    dw_info->acceptText();
    const rt::Value code = dw_info->getItem(1, QStringLiteral("roleid"));
    const rt::Value name = dw_info->getItem(1, QStringLiteral("rolename"));
    if (isEmptyField(code)) {
        inform(QStringLiteral("角色账号不能为空！"));
        focusField(QStringLiteral("roleid"));
        return;
    }
    if (isEmptyField(name)) {
        inform(QStringLiteral("角色名称不能为空！"));
        focusField(QStringLiteral("rolename"));
        return;
    }
    const QString roleId = code.toString();
    const QString roleName = name.toString();

    rt::Transaction& t = rt::sqlca();
    rt::UnitOfWork unit(t);
    QList<rt::Value> row;
    if (unit.failed()
        || t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Role WHERE RoleID = ? AND IID <> ?"),
                        {rt::Value(roleId), rt::Value(is_iid)}, row)
            != 0
        || row.isEmpty()) {
        inform(QStringLiteral("角色编码检查没有成功！") + t.sqlErrText());
        return;
    }
    if (row.first().toLong() > 0) {
        inform(QStringLiteral("角色编码已被使用，请重新输入！"));
        return;
    }
    if (is_iid.isEmpty())
        dw_info->setItem(1, QStringLiteral("iid"), rt::Value(roleId));

    frame::reconcileTicks(dw_right->dataStore(), QStringLiteral("rightid"), dw_role_right->dataStore(),
                          QStringLiteral("rightid"), [&](rt::DataStore& s, int added, int r) {
                              const QString rightId = dw_right->getItemString(r, QStringLiteral("rightid"));
                              s.setItem(added, QStringLiteral("iid"), rt::Value(roleId + rightId));
                              s.setItem(added, QStringLiteral("roleid"), rt::Value(roleId));
                              s.setItem(added, QStringLiteral("rolename"), rt::Value(roleName));
                              s.setItem(added, QStringLiteral("rightname"),
                                        rt::Value(dw_right->getItemString(r, QStringLiteral("rightname"))));
                          });
    dw_role_right->acceptText();

    auto fail = [&] {
        const QString error = t.sqlErrText();
        t.rollback();
        inform(QStringLiteral("数据保存失败！") + error);
    };
    if (dw_info->update(false) != 1 || dw_role_right->update(false) != 1 || !unit.commit()) {
        fail();
        return;
    }
    dw_info->resetUpdate();
    dw_role_right->resetUpdate();
    rt::close(this);
}
