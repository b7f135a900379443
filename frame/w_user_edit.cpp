/*
 * Edits one account together with its role and right ticks. load() fills two visible catalogues
 * and the hidden lists of what the user holds, then ticks the catalogues from those lists. While
 * the user works, roleTickChanging carries a role's tick over to its rights. save() turns the
 * ticks back into added and removed rows of the hidden lists and writes account, password, roles
 * and rights in one unit of work. An empty is_iid marks a new user throughout; is_loginid is the
 * stored account that the hidden lists are read by.
 */
#include "frame/w_user_edit.h"

#include "client/f_lang.h"
#include "client/w_login.h"
#include "common/shop_scope.h"
#include "frame/office_kept.h"
#include "runtime/app/message.h"
#include "runtime/core/profile.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/transaction.h"

#include <QSet>

namespace {

const QString kCheck = QStringLiteral("checkit");

// Trimmed first, so that padding around a stored name is not part of the text looked up.
QString trimmedLang(const QString& s) { return f_lang(s.trimmed()); }

bool isEmptyField(const rt::Value& v) { return v.isNull() || v.toString().isEmpty(); }

// The rights of a role, as stored.
QSet<QString> roleRights(const QString& roleId)
{
    // Read into rows of its own: roleTickChanging calls this while dw_role_right still holds the
    // rights of the role being changed, and a retrieve there would replace them.
    QSet<QString> out;
    rt::RowSet rows;
    if (rt::sqlca().select(QStringLiteral("SELECT RightID FROM t_sys_role_right WHERE RoleID = ?"), {rt::Value(roleId)},
                           rows)
        == 0)
        for (int r = 1; r <= rows.rowCount(); ++r)
            out.insert(rows.value(r, 1).toString());
    return out;
}

} // namespace

QString frame::initialPassword() { return w_login::initialPassword(); }

w_user_edit::w_user_edit()
    : frame::RecordEditor(QStringLiteral("用户管理"),
                          {QStringLiteral("用户信息"), QStringLiteral("角色"), QStringLiteral("权限")},
                          QStringLiteral("dw_user_info"), QStringLiteral("loginid"))
{
    dw_role = addView(QStringLiteral("dw_role"), QStringLiteral("dw_role"));
    dw_right = addView(QStringLiteral("dw_right"), QStringLiteral("dw_right"));
    // The hidden lists are working data. The first two hold the user's stored roles and rights and
    // are what save() writes; dw_role_right is refilled at each role tick and never saved.
    dw_user_role = addHidden(QStringLiteral("dw_user_role"), QStringLiteral("dw_user_role"));
    dw_user_right = addHidden(QStringLiteral("dw_user_right"), QStringLiteral("dw_user_right"));
    dw_role_right = addHidden(QStringLiteral("dw_role_right"), QStringLiteral("dw_role_right"));
    // The event comes before the new value is in the row, which is why roleTickChanging can read
    // the old tick from it. Returning 0 lets the change go through.
    dw_role->on(QStringLiteral("itemchanged"), [this](int row, const QString& dwo, const QString&) {
        if (dwo.compare(kCheck, Qt::CaseInsensitive) == 0)
            roleTickChanging(row);
        return 0;
    });
}

void w_user_edit::openingReads(rt::ReadAhead& ahead)
{
    frame::RecordEditor::openingReads(ahead);
    rt::Transaction& t = rt::sqlca();
    const QString iid = rt::message().stringParm.toString();
    for (rt::DataWindow* dw : {dw_info, dw_right, dw_role, dw_user_role, dw_user_right})
        dw->setTransObject(t);
    dw_right->dataStore().readAhead(ahead);
    dw_role->dataStore().readAhead(ahead);
    // A stored user's roles and rights wait on its account, read first.
    if (!iid.isEmpty()) {
        // Only the IID is known at this point, while the role and right lists are read by login
        // name.
        dw_info->dataStore().readAhead(ahead, {rt::Value(iid)});
        return;
    }
    // A new user has no login name yet, so both lists are asked for with "", the same argument
    // load() passes later.
    dw_user_role->dataStore().readAhead(ahead, {rt::Value(QString())});
    dw_user_right->dataStore().readAhead(ahead, {rt::Value(QString())});
}

void w_user_edit::load()
{
    is_iid = rt::message().stringParm.toString();
    rt::Transaction& t = rt::sqlca();
    dw_info->setTransObject(t);
    if (is_iid.isEmpty()) {
        // Row 0 means append; in the empty list that gives row 1, the row save() works on.
        const int row = dw_info->insertRow(0);
        dw_info->setItem(row, QStringLiteral("iscancel"), rt::Value(0));
        is_loginid = QString();
    } else {
        dw_info->retrieve(is_iid);
        // Role and right rows are tied to the login name, so it cannot be edited once the user is
        // stored.
        dw_info->modify(QStringLiteral("loginid.protect='1'"));
        is_loginid = dw_info->rowCount() > 0 ? dw_info->getItemString(1, QStringLiteral("loginid")) : QString();
    }

    dw_right->setTransObject(t);
    dw_right->retrieve();
    frame::dropOfficeRights(dw_right->dataStore());
    for (int r = 1; r <= dw_right->rowCount(); ++r) {
        dw_right->setItem(r, QStringLiteral("sysname"), rt::Value(trimmedLang(dw_right->getItemString(r, "sysname"))));
        dw_right->setItem(r, QStringLiteral("rightname"),
                          rt::Value(trimmedLang(dw_right->getItemString(r, "rightname"))));
    }
    dw_role->setTransObject(t);
    dw_role->retrieve();
    for (int r = 1; r <= dw_role->rowCount(); ++r)
        dw_role->setItem(r, QStringLiteral("rolename"), rt::Value(trimmedLang(dw_role->getItemString(r, "rolename"))));

    dw_user_role->setTransObject(t);
    dw_user_role->retrieve(is_loginid);
    // Gets its transaction only; its rows are fetched for one role at a time in roleTickChanging.
    dw_role_right->setTransObject(t);
    dw_user_right->setTransObject(t);
    dw_user_right->retrieve(is_loginid);

    // Ticks are matched by code, so the catalogues and the user's lists must all be filled before
    // this step.
    frame::applyTicks(dw_role->dataStore(), QStringLiteral("roleid"), dw_user_role->dataStore(),
                      QStringLiteral("roleid"));
    frame::applyTicks(dw_right->dataStore(), QStringLiteral("rightid"), dw_user_right->dataStore(),
                      QStringLiteral("rightid"));
    // The catalogues are shown, never written: the ticks are no changes.
    dw_role->resetUpdate();
    dw_right->resetUpdate();
    focusField(QStringLiteral("loginid"));
}

// Ticking a role ticks its rights. Unticking it takes off only the rights
// that no other ticked role grants; a right ticked by hand cannot be told
// from one a role ticked, and goes with the role.
void w_user_edit::roleTickChanging(int row)
{
    if (row <= 0 || row > dw_role->rowCount())
        return;
    const QString roleId = dw_role->getItemString(row, QStringLiteral("roleid"));
    dw_role_right->retrieve(roleId);
    // Still the value from before the click: null or 0 means the role is being ticked, anything
    // else that it is being unticked.
    const rt::Value before = dw_role->getItem(row, kCheck);
    const bool ticking = before.isNull() || before.toLong() == 0;
    QSet<QString> kept;
    if (!ticking) {
        for (int r = 1; r <= dw_role->rowCount(); ++r) {
            const rt::Value tick = dw_role->getItem(r, kCheck);
            // The changed row is skipped because it still reads as ticked. Say role A grants r1
            // and r2, role B grants r2 and r3, and both are ticked: unticking A makes kept r2 and
            // r3, so r1 loses its tick and r2 stays.
            if (r != row && !tick.isNull() && tick.toLong() == 1)
                kept.unite(roleRights(dw_role->getItemString(r, QStringLiteral("roleid"))));
        }
    }
    for (int r = 1; r <= dw_role_right->rowCount(); ++r) {
        const QString rightId = dw_role_right->getItemString(r, QStringLiteral("rightid"));
        const int found = frame::findByCode(dw_right->dataStore(), QStringLiteral("rightid"), rightId);
        // 0 means the right is not in the list shown, so there is nothing to tick.
        if (found == 0 || (!ticking && kept.contains(rightId)))
            continue;
        dw_right->setItem(found, kCheck, rt::Value(ticking ? 1 : 0));
    }
}

// Returns true only when the login name is free and the new key stands in row 1 of dw_info. Each
// refusal is reported here, so the caller just leaves.
bool w_user_edit::checkNewUser(const QString& loginId)
{
    rt::Transaction& t = rt::sqlca();
    // A shop's accounts and keys are its own: another shop's c01 is no clash.
    const brix::ShopScope shop = brix::shopScope(t);
    QList<rt::Value> row;
    // andCond() adds the shop's condition to the SQL and bound() adds its values, so the two have
    // to be used together. The same holds for cond() below, which opens the WHERE clause instead
    // of continuing it.
    if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_User WHERE LoginID = ?") + shop.andCond(),
                     shop.bound({rt::Value(loginId)}), row)
            != 0
        || row.isEmpty()) {
        inform(QStringLiteral("用户账号检查没有成功！") + t.sqlErrText());
        return false;
    }
    if (row.first().toLong() > 0) {
        inform(QStringLiteral("用户账号已被使用，请重新输入！"));
        return false;
    }
    // Keys compare as numbers: 0, 9 and 10 stored give 11.
    row.clear();
    if (t.selectInto(QStringLiteral("SELECT MAX(CAST(IID AS INTEGER)) FROM T_User WHERE ") + shop.cond(),
                     shop.bound({}), row)
            != 0
        || row.isEmpty()) {
        inform(QStringLiteral("用户编号生成没有成功！") + t.sqlErrText());
        return false;
    }
    // MAX over no rows is null, which makes the first key 1. The key goes back into the record as
    // text.
    const qint64 next = row.first().isNull() ? 1 : row.first().toLong() + 1;
    dw_info->setItem(1, QStringLiteral("iid"), rt::Value(QString::number(next)));
    return true;
}

void w_user_edit::save()
{
    if (dw_info->rowCount() < 1)
        return;
    // Takes in a field the user is still editing, so that the checks below see it.
    dw_info->acceptText();
    const rt::Value loginValue = dw_info->getItem(1, QStringLiteral("loginid"));
    if (isEmptyField(loginValue)) {
        inform(QStringLiteral("用户账号不能为空！"));
        focusField(QStringLiteral("loginid"));
        return;
    }
    if (isEmptyField(dw_info->getItem(1, QStringLiteral("username")))) {
        inform(QStringLiteral("用户姓名不能为空！"));
        focusField(QStringLiteral("username"));
        return;
    }
    if (isEmptyField(dw_info->getItem(1, QStringLiteral("deptid")))) {
        inform(QStringLiteral("部门不能为空！"));
        focusField(QStringLiteral("deptid"));
        return;
    }
    const bool isNew = is_iid.isEmpty();
    if (!isNew) {
        // The key and the account stay as stored, whatever the form holds.
        for (const char* column : {"iid", "loginid"})
            dw_info->dataStore().setItemStatus(1, dw_info->dataStore().columnNumber(QString::fromLatin1(column)),
                                               rt::Buffer::Primary, rt::RowStatus::NotModified);
    }
    // For a stored user the name comes from load(), not from the form, since the added role and
    // right rows are built from it.
    const QString loginId = isNew ? loginValue.toString() : is_loginid;

    rt::Transaction& t = rt::sqlca();
    // Opened before the account check, so that the check, the new key and the writes belong to the
    // same unit.
    rt::UnitOfWork unit(t);
    if (unit.failed()) {
        inform(QStringLiteral("数据保存失败1！") + t.sqlErrText());
        return;
    }
    QString hash;
    if (isNew) {
        if (!checkNewUser(loginId))
            return;
        // Hashed before the first write, so a failure, seen as an empty hash, ends the save with
        // nothing sent.
        hash = rt::hashPassword(frame::initialPassword());
        if (hash.isEmpty()) {
            inform(QStringLiteral("数据保存失败1！初始密码无法加密"));
            return;
        }
    }

    // The ticks become added and removed rows, matched by code.
    frame::reconcileTicks(dw_role->dataStore(), QStringLiteral("roleid"), dw_user_role->dataStore(),
                          QStringLiteral("roleid"), [&](rt::DataStore& s, int added, int r) {
                              const QString roleId = dw_role->getItemString(r, QStringLiteral("roleid"));
                              // The row's key is login name plus code: user c01 with role 05 gets
                              // "c0105". The rights below are built in the same way.
                              s.setItem(added, QStringLiteral("iid"), rt::Value(loginId + roleId));
                              s.setItem(added, QStringLiteral("loginid"), rt::Value(loginId));
                              s.setItem(added, QStringLiteral("rolename"),
                                        rt::Value(dw_role->getItemString(r, QStringLiteral("rolename"))));
                          });
    frame::reconcileTicks(dw_right->dataStore(), QStringLiteral("rightid"), dw_user_right->dataStore(),
                          QStringLiteral("rightid"), [&](rt::DataStore& s, int added, int r) {
                              const QString rightId = dw_right->getItemString(r, QStringLiteral("rightid"));
                              s.setItem(added, QStringLiteral("iid"), rt::Value(loginId + rightId));
                              s.setItem(added, QStringLiteral("loginid"), rt::Value(loginId));
                              s.setItem(added, QStringLiteral("rightname"),
                                        rt::Value(dw_right->getItemString(r, QStringLiteral("rightname"))));
                          });
    dw_user_role->acceptText();
    dw_user_right->acceptText();
    // On a chain the rows are the shop's: the server takes no other.
    const brix::ShopScope shop = brix::shopScope(t);
    // Has to follow the reconciling, so that the rows just added are covered as well.
    for (rt::DataWindow* dw : {dw_info, dw_user_role, dw_user_right})
        shop.write(dw->dataStore());

    // Flags stay until the commit, so that after a failure the next OK
    // sends the same rows again.
    auto fail = [&](const char* text) {
        // The error text is fetched first, because the rollback is a database call of its own and
        // could replace it.
        const QString error = t.sqlErrText();
        t.rollback();
        inform(QString::fromUtf8(text) + error);
    };
    // The account goes first: the password statement below needs its row to exist. The number in
    // each message tells the step: 1 is account or password, 2 the roles, 3 the rights or the
    // commit.
    if (dw_info->update(false) != 1) {
        fail("数据保存失败1！");
        return;
    }
    // The password is not part of the form's record, so a new user's hash is written by its own
    // statement. Exactly one row must be hit; a statement that runs without error but changes no
    // row also counts as a failure.
    if (isNew
        && !(t.execute(QStringLiteral("UPDATE T_User SET Pwd = ? WHERE IID = ?") + shop.andCond(),
                       shop.bound({rt::Value(hash), dw_info->getItem(1, QStringLiteral("iid"))}))
                 == 0
             && t.sqlNRows() == 1)) {
        fail("数据保存失败1！");
        return;
    }
    if (dw_user_role->update(false) != 1) {
        fail("数据保存失败2！");
        return;
    }
    if (dw_user_right->update(false) != 1) {
        fail("数据保存失败3！");
        return;
    }
    // Nothing is final before this point; a failed commit goes through the same rollback and
    // message as a failed write.
    if (!unit.commit()) {
        fail("数据保存失败3！");
        return;
    }
    // Only now do the rows stop counting as changed, since the database holds them for good.
    dw_info->resetUpdate();
    dw_user_role->resetUpdate();
    dw_user_right->resetUpdate();
    rt::close(this);
}
