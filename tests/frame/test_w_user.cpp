/*
 * Tests the lists of users and roles, their editors w_user_edit and w_role_edit, and the toolbar
 * that acts on the lists. An editor is opened through withDialog with an empty key for a new
 * record or the stored key for an existing one; its grids are filled and ticked, OK is clicked,
 * and the tables are compared with a snapshot or with exact rows. Lists are opened by openList,
 * which also makes them gv_window, the window that toolbar events are relayed to. Assignment rows
 * have joined keys, login or role code followed by the role or right code, and several tests turn
 * on that.
 */
#include "client/globals.h"
#include "common/w_printview.h"
#include "frame/m_user.h"
#include "frame/menu_relay.h"
#include "frame/w_role_edit.h"
#include "frame/w_user.h"
#include "frame/w_user_edit.h"
#include "runtime/core/error.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/application.h"
#include "tests/frame/users_fixture.h"

#include "runtime/ui/dwedit.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolBar>

using userstest::Installation;
using userstest::rows;
using userstest::userTables;
using userstest::withDialog;

namespace {

// The question that comes before a user or role is deleted. Tests answer it with 1 for yes and 2
// for no.
const QString kAsk = QStringLiteral("您确定要删除当前记录吗？");

// Two roles sharing right 100102; role "3" and "23" give joined keys that
// collide for the logins "a12" and "a1".
bool addRoles(Installation& db)
{
    // A grants 100101 and 100102, B grants 100102 and 100103, 3 grants 500101 and 23 grants
    // nothing. The blanks around A's name are meant: the editor must show and store it trimmed.
    // The roles go in first, and if that fails the rights are not tried.
    return db.exec("INSERT INTO T_Role (IID, RoleID, RoleName) VALUES ('A', 'A', ' 开单 '), ('B', 'B', '管理'), "
                   "('3', '3', '三'), ('23', '23', '二三')")
        && db.exec(
            "INSERT INTO t_sys_role_right (IID, RoleID, RoleName, RightID, RightName) VALUES "
            "('A100101', 'A', '开单', '100101', '运行'), ('A100102', 'A', '开单', '100102', '查看他人单据'), "
            "('B100102', 'B', '管理', '100102', '查看他人单据'), ('B100103', 'B', '管理', '100103', '查看成本价'), "
            "('3500101', '3', '三', '500101', '运行')");
}

// Stores a user directly, past the editor and its checks. The user name is the login with 名 added.
// The default password is no hash, which is enough for tests that never look at it;
// editKeepsKeyAccountAndPassword passes a real one.
bool addUser(Installation& db, const QString& iid, const QString& loginId, const QString& pwd = QStringLiteral("x"))
{
    return db.exec(
        "INSERT INTO T_User (IID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) VALUES (?, ?, ?, ?, '', '销售部', 0)",
        {rt::Value(iid), rt::Value(loginId), rt::Value(loginId + "名"), rt::Value(pwd)});
}

// Collects the given column of the rows whose checkit is 1, in the order of the grid, so the
// expected lists must be written in that order.
QStringList ticked(const rt::DataWindow& dw, const QString& code)
{
    QStringList out;
    for (int r = 1; r <= dw.rowCount(); ++r)
        if (dw.getItem(r, "checkit").toLong() == 1)
            out << dw.getItemString(r, code);
    return out;
}

// Finds the first row with the value in the column. Rows count from 1 and 0 means none, which the
// deletion tests use to see that a row has left the list.
int rowOf(const rt::DataWindow& dw, const QString& column, const QString& value)
{
    for (int r = 1; r <= dw.rowCount(); ++r)
        if (dw.getItemString(r, column) == value)
            return r;
    return 0;
}

// A role tick as the grid raises it: the change event, then the value.
void tickRole(w_user_edit* w, const QString& roleId, int value)
{
    const int row = rowOf(*w->dw_role, "roleid", roleId);
    // The handler runs while the row still holds its old tick, and the new value is set after it.
    // The order matters, as the handler is what makes the role's rights follow. Setting checkit
    // alone would tick the role and leave the rights as they are.
    w->roleTickChanging(row);
    w->dw_role->setItem(row, "checkit", rt::Value(value));
}

// Ticking a right by hand is just a value in the grid. The function takes any grid, so that both
// editors can use it.
void tickRight(rt::DataWindow* dw, const QString& rightId, int value)
{
    dw->setItem(rowOf(*dw, "rightid", rightId), "checkit", rt::Value(value));
}

// A null string is stored as a null value and an empty one as empty text. checks() needs both: a
// field never touched and a field that was cleared.
void fill(w_user_edit* w, const QString& login, const QString& name, const QString& dept)
{
    w->dw_info->setItem(1, "loginid", login.isNull() ? rt::Value() : rt::Value(login));
    w->dw_info->setItem(1, "username", name.isNull() ? rt::Value() : rt::Value(name));
    w->dw_info->setItem(1, "deptid", dept.isNull() ? rt::Value() : rt::Value(dept));
}

// A window that declares none of the list events.
class w_bare : public rt::MainWindow {
    Q_OBJECT
};

} // namespace

class TestWUser : public QObject {
    Q_OBJECT

    template <class W> W* openList(const char* cls)
    {
        // Unlike the editors, a list is opened without being modal, so the test goes on beside it.
        // The result is null when the window is not a W, and gv_window then stays as it was.
        rt::WindowRef ref = rt::open(QString::fromLatin1(cls));
        auto* w = ref.as<W>();
        if (w)
            gv_window = w;
        return w;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init() { clienttest::resetSession(nullptr); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        // openList and the deletion tests set these globals. Cleared, they cannot lead the next
        // test to an old window or user.
        gv_window.clear();
        gs_userid.clear();
    }

    // The key of a new user is the numeric largest plus one.
    void newUserKey_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty table") << QStringList{} << "1";
        QTest::newRow("only 0") << QStringList{"0"} << "1";
        // Keys are stored as text. Compared as text "9" is the largest and would give "10", which
        // is taken; compared as numbers 10 is the largest and gives "11".
        QTest::newRow("0, 9, 10") << QStringList{"0", "9", "10"} << "11";
    }
    void newUserKey()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, key);
        Installation db;
        QVERIFY(db.ok);
        // The installation brings a user of its own with key "0". It goes first, so that the table
        // holds exactly the keys of the data row.
        QVERIFY(db.exec("DELETE FROM T_User"));
        for (const QString& iid : stored)
            QVERIFY(addUser(db, iid, "u" + iid));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        withDialog<w_user_edit>("w_user_edit", "", [](w_user_edit* w) {
            fill(w, "zhang", "张三", "销售部");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT IID FROM T_User WHERE LoginID = 'zhang'"), QStringList{key});
    }

    // A new user: the initial password's hash, the ticked roles and rights.
    void newUserStartsWithTheInitialPassword_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("initial");
        QTest::newRow("default") << QString() << "888888";
        QTest::newRow("set") << "InitPwd=246810\r\n"
                             << "246810";
    }
    void newUserStartsWithTheInitialPassword()
    {
        QFETCH(QString, ini);
        QFETCH(QString, initial);
        // The extra setting is added to the text the installation is created from, so it is in
        // place before any window could ask for it. The default row adds nothing.
        Installation db(QString::fromLatin1(clienttest::kLocalIni) + ini);
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QString title, tabs;
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            title = w->title();
            tabs = w->tab_1->pageCaption(1) + w->tab_1->pageCaption(2) + w->tab_1->pageCaption(3);
            QCOMPARE(w->dw_info->getItem(1, "iscancel").toLong(), 0);
            QVERIFY(ticked(*w->dw_role, "roleid").isEmpty());
            // Names shown trimmed.
            QCOMPARE(w->dw_role->getItemString(rowOf(*w->dw_role, "roleid", "A"), "rolename"), QStringLiteral("开单"));
            fill(w, "zhang", "张三", "销售部");
            w->dw_info->setItem(1, "tel", rt::Value("0571"));
            // Role A brings 100101 and 100102 along, and the next line adds 500101 by hand. Three
            // rights must be stored, each under login and right joined, as in "zhang100101".
            tickRole(w, "A", 1);
            tickRight(w->dw_right, "500101", 1);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(title, QStringLiteral("用户管理"));
        QCOMPARE(tabs, QStringLiteral("用户信息角色权限"));
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        const QStringList user =
            rows("SELECT IID, LoginID, UserName, Tel, DeptID, sortid, IsCancel FROM T_User WHERE LoginID = 'zhang'");
        // The only user before is "0", so the new key is "1". The editor gives no sort number, and
        // the column stays null.
        QCOMPARE(user, QStringList{"1|zhang|张三|0571|销售部|<null>|0"});
        const QString pwd = rows("SELECT Pwd FROM T_User WHERE LoginID = 'zhang'").value(0);
        QVERIFY(pwd.startsWith("$argon2id$"));
        // The hash cannot be compared with a fixed text, so the test checks its prefix and then
        // verifies the initial password against it.
        QVERIFY(rt::verifyPassword(pwd, initial));
        // The role's name is stored as 开单, although T_Role holds it with blanks around it.
        QCOMPARE(rows("SELECT IID, LoginID, RoleID, RoleName FROM T_User_Role"), QStringList{"zhangA|zhang|A|开单"});
        QCOMPARE(
            rows("SELECT IID, RightID, RightName FROM T_Sys_User_Right WHERE LoginID = 'zhang' ORDER BY IID"),
            QStringList({"zhang100101|100101|运行", "zhang100102|100102|查看他人单据", "zhang500101|500101|运行"}));
    }

    // Editing keeps the key, the account and the password; only the
    // differences of the ticks are written; unknown stored rows stay.
    void editKeepsKeyAccountAndPassword()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        // The hash is made once and kept, so that the stored string can be compared exactly
        // afterwards. A password hashed anew would give a different string.
        const QString hash = rt::hashPassword("secret");
        QVERIFY(addUser(db, "5", "li", hash));
        // The role 'gone' exists only as an assignment, as does the right '999999' below. Neither
        // can appear in the editor's grids, and a save must leave them where they are.
        QVERIFY(db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('liB', 'li', 'B', '管理'), "
                        "('ligone', 'li', 'gone', '旧角色')"));
        QVERIFY(db.exec("INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES "
                        "('li100103', 'li', '100103', '查看成本价'), ('li999999', 'li', '999999', '旧权限')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;

        // Ticks as stored (not the role's rights); a tick made and taken back writes nothing.
        const QStringList before = userTables();
        withDialog<w_user_edit>("w_user_edit", "5", [&](w_user_edit* w) {
            QCOMPARE(w->is_loginid, QStringLiteral("li"));
            // The property may come back in quotes of either kind, so they are taken off before
            // the comparison. A value of 1 means that the account cannot be edited.
            QCOMPARE(w->dw_info->describe("loginid.protect").remove('"').remove('\''), QStringLiteral("1"));
            QCOMPARE(ticked(*w->dw_role, "roleid"), QStringList{"B"});
            // B also grants 100102, but only 100103 is stored for this user. A single tick shows
            // that opening reads the stored rights and does not work them out from the roles.
            QCOMPARE(ticked(*w->dw_right, "rightid"), QStringList{"100103"});
            tickRole(w, "3", 1);
            // Ticking 3 brings in 500101 and unticking takes it off again, so the grids end as
            // they began, though each was touched.
            tickRole(w, "3", 0);
            tickRight(w->dw_right, "100101", 1);
            tickRight(w->dw_right, "100101", 0);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(userTables(), before);

        withDialog<w_user_edit>("w_user_edit", "5", [&](w_user_edit* w) {
            w->dw_info->setItem(1, "loginid", rt::Value("changed")); // display-only; never written
            w->dw_info->setItem(1, "username", rt::Value("李四"));
            w->dw_info->setItem(1, "iscancel", rt::Value(1));
            // Unticking B takes 100103 away and ticking 3 adds 500101. The stored roles go from B
            // to 3 and the rights from 100103 to 500101, each beside the unknown row that stays.
            tickRole(w, "B", 0);
            tickRole(w, "3", 1);
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        // The account is still "li" although the grid held "changed", and the password is the same
        // string as before.
        QCOMPARE(rows("SELECT IID, LoginID, UserName, Pwd, IsCancel FROM T_User WHERE IID = '5'"),
                 QStringList{"5|li|李四|" + hash + "|1"});
        QCOMPARE(rows("SELECT IID FROM T_User_Role ORDER BY IID"), QStringList({"li3", "ligone"}));
        QCOMPARE(rows("SELECT IID FROM T_Sys_User_Right ORDER BY IID"), QStringList({"li500101", "li999999"}));
    }

    // Ticking and unticking roles: a role's rights tick; unticking takes off
    // those no other ticked role grants, a hand-ticked one with them.
    void roleTicks_data()
    {
        QTest::addColumn<QStringList>("steps"); // "role X 1", "right 100101 1"
        QTest::addColumn<QStringList>("rights");
        QTest::newRow("tick a role") << QStringList{"role A 1"} << QStringList{"100101", "100102"};
        QTest::newRow("partly ticked already")
            << QStringList{"right 100102 1", "role A 1"} << QStringList{"100101", "100102"};
        // A ticks 100101 and 100102, then B adds 100103. Taking A off removes 100101 only, as B
        // still grants 100102.
        QTest::newRow("shared right stays")
            << QStringList{"role A 1", "role B 1", "role A 0"} << QStringList{"100102", "100103"};
        QTest::newRow("both off") << QStringList{"role A 1", "role B 1", "role A 0", "role B 0"} << QStringList{};
        // The right was ticked by hand before A came, yet it goes with A: who made a tick plays no
        // part, only whether another ticked role grants the right.
        QTest::newRow("hand-ticked goes with the role")
            << QStringList{"right 100101 1", "role A 1", "role A 0"} << QStringList{};
        QTest::newRow("hand tick changes no role") << QStringList{"right 100103 1"} << QStringList{"100103"};
    }
    void roleTicks()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rights);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QStringList shown, roles;
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            // Each step is kind, code and value, split at the blanks. Whatever is not "role" is
            // taken as a right, so a misspelt kind would end up there.
            for (const QString& s : steps) {
                const QStringList p = s.split(' ');
                if (p.at(0) == "role")
                    tickRole(w, p.at(1), p.at(2).toInt());
                else
                    tickRight(w->dw_right, p.at(1), p.at(2).toInt());
            }
            // OK is not clicked, so the ticks are judged in the grid alone and not by what a save
            // would write.
            shown = ticked(*w->dw_right, "rightid");
            roles = ticked(*w->dw_role, "roleid");
        });
        QCOMPARE(shown, rights);
        // No step names role 3, so a tick on it could only be a side effect.
        QVERIFY(!roles.contains("3"));
    }

    // The checks in order: message, cursor, nothing written.
    void checks_data()
    {
        // The rows follow the order of the checks: account, name, department, then whether the
        // account is taken. With everything empty only the first of them speaks, so one message is
        // expected, not three.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("column");
        QTest::newRow("all empty") << QString() << QString() << QString() << "用户账号不能为空！"
                                   << "loginid";
        QTest::newRow("account cleared") << ""
                                         << "张三"
                                         << "销售部"
                                         << "用户账号不能为空！"
                                         << "loginid";
        QTest::newRow("name empty") << "zhang" << QString() << QString() << "用户姓名不能为空！"
                                    << "username";
        QTest::newRow("department empty") << "zhang"
                                          << "张三"
                                          << ""
                                          << "部门不能为空！"
                                          << "deptid";
        // "admin" is the user the installation brings. The three fields are filled, so the save
        // gets as far as looking for the account. The empty column means that the cursor is not
        // moved.
        QTest::newRow("account taken") << "admin"
                                       << "张三"
                                       << "销售部"
                                       << "用户账号已被使用，请重新输入！"
                                       << "";
    }
    void checks()
    {
        QFETCH(QString, login);
        QFETCH(QString, name);
        QFETCH(QString, dept);
        QFETCH(QString, message);
        QFETCH(QString, column);
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList before = userTables();
        bool stayed = false;
        QString current;
        QString kept;
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            // Starting on the third page shows that a refusal moves the cursor in the user's data
            // without bringing that page to the front.
            w->tab_1->selectTab(3);
            fill(w, login, name, dept);
            // A column that no check points to. If the cursor is found elsewhere afterwards, the
            // refusal has put it there.
            w->dw_info->setColumn("tel");
            w->cb_ok->triggerClicked();
            stayed = w->isLive();
            current = w->dw_info->getColumnName();
            kept = w->dw_info->getItemString(1, "loginid") + "|" + w->dw_info->getItemString(1, "username");
            QCOMPARE(w->tab_1->selectedTab(), 3); // the page stays
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{message});
        QCOMPARE(dialogs.messages().shown().at(0).title, gs_msgtitle);
        QVERIFY(stayed);
        // An empty expectation stands for "not moved", so the cursor must still be in tel.
        QCOMPARE(current, column.isEmpty() ? QStringLiteral("tel") : column);
        // The refusal keeps the typing. A null field reads as empty text, so two null fields give
        // "|" on both sides.
        QCOMPARE(kept, login + "|" + name);
        QCOMPARE(userTables(), before);
    }

    // 部门 takes typing as a drop-down list does: what is typed picks the
    // department whose name begins with it (each key by itself, or the
    // whole name as Chinese input delivers it). A name no department begins
    // with stays as typed, whole, and is refused once when the field is
    // left, under the program's title; the field keeps the typing and the
    // focus.
    void departmentTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("whole"); // delivered in one piece, as an input method commits it
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("a name, key by key") << "销售部" << false << "销售部" << QStringList();
        QTest::newRow("a name, committed") << "财务部" << true << "财务部" << QStringList();
        QTest::newRow("its beginning") << "采购" << true << "采购部" << QStringList();
        QTest::newRow("no department's") << "市场部" << true << ""
                                         << QStringList{QStringLiteral("“市场部”不是 部门 允许的值。")};
        QTest::newRow("none's, key by key")
            << "市场部" << false << "" << QStringList{QStringLiteral("“市场部”不是 部门 允许的值。")};
        // The first character picks 财务部 as the value. With the x no name fits any more, so the
        // field shows "财x" while the stored value stays 财务部.
        QTest::newRow("a name's beginning, then none's")
            << "财x" << false << "财务部" << QStringList{QStringLiteral("“财x”不是 部门 允许的值。")};
    }
    void departmentTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, whole);
        QFETCH(QString, dept);
        QFETCH(QStringList, said);
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QString stored, atOnce, shownTyping, shownAfter, column;
        bool focusInGrid = false;
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            const QRect cell = w->dw_info->cellRect(1, "deptid");
            QVERIFY(!cell.isEmpty());
            // A mouse click opens the cell's input field as a user would. Setting the column alone
            // would not show that typing has somewhere to go.
            QTest::mouseClick(w->dw_info->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            QCOMPARE(w->dw_info->getColumnName().toLower(), QStringLiteral("deptid"));
            // The widget with the focus must lie inside the grid. Were it elsewhere, the events
            // below would be delivered to the wrong field and the test would say nothing about
            // this one.
            QWidget* input = QApplication::focusWidget();
            QVERIFY(input && w->dw_info->isAncestorOf(input));
            // An input method is asked for the list's text: without it the
            // keys of a spelling arrive, which no name begins with.
            QVERIFY(input->testAttribute(Qt::WA_InputMethodEnabled));
            if (whole) {
                // An input method delivers its text in one commit event, without key presses, so
                // this path differs from the one below.
                QInputMethodEvent commit;
                commit.setCommitString(typed);
                QApplication::sendEvent(input, &commit);
            } else {
                for (const QChar c : typed) {
                    // These characters have no key code of their own, so the event carries 0 and
                    // the text counts. The focus widget is asked for again each time, since
                    // handling one key may change it.
                    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(QApplication::focusWidget(), &down);
                    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                    QApplication::sendEvent(QApplication::focusWidget(), &up);
                }
            }
            QApplication::processEvents();
            // Collected before the field is left: a name that fits nothing must cause no message
            // while it is still being typed.
            atOnce = dialogs.messages().texts().join(u'/');
            // getText() gives what stands in the field, getItemString() what the row holds. The
            // test needs both, as the two part when a name is refused.
            shownTyping = w->dw_info->getText();
            // Tab leaves the field, and that is when the typed name is checked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QApplication::processEvents();
            stored = w->dw_info->getItemString(1, "deptid");
            shownAfter = w->dw_info->getText();
            column = w->dw_info->getColumnName().toLower();
            focusInGrid = QApplication::focusWidget() && w->dw_info->isAncestorOf(QApplication::focusWidget());
        });
        QCOMPARE(atOnce, QString());
        QCOMPARE(dialogs.messages().texts(), said);
        QCOMPARE(stored, dept);
        if (said.isEmpty()) {
            // For "采购" the field must show 采购部 already before Tab: the beginning has been
            // completed to the department's whole name.
            QCOMPARE(shownTyping, dept);
            QVERIFY(column != u"deptid");
        } else {
            QCOMPARE(dialogs.messages().shown().at(0).title, gs_msgtitle);
            QCOMPARE(shownTyping, typed);
            QCOMPARE(shownAfter, typed);
            QCOMPARE(column, QStringLiteral("deptid"));
            QVERIFY(focusInGrid);
        }
    }

    // A joined key that does not fit or collides: all three tables as they
    // were; OK after the fix succeeds.
    void failedAssignmentRollsBackAll_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("extra"); // a right ticked besides, that can be stored
        // The new key is "a12" + "3" = "a123", the same as the stored "a1" + "23". The extra right
        // could be stored, so it shows whether the rollback covers the rights and whether the tick
        // survives for the second try.
        QTest::newRow("role key collides") << "a12"
                                           << "3"
                                           << ""
                                           << "数据保存失败2！"
                                           << "100103";
        // 45 characters of login and 6 of right code make 51, more than the key holds. The number
        // in the message tells the failing step: 2 for roles, 3 for rights.
        QTest::newRow("right key of 51 characters") << QString(45, 'x') << ""
                                                    << "100101"
                                                    << "数据保存失败3！"
                                                    << "";
    }
    void failedAssignmentRollsBackAll()
    {
        QFETCH(QString, login);
        QFETCH(QString, role);
        QFETCH(QString, right);
        QFETCH(QString, message);
        QFETCH(QString, extra);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        // The largest key is now 7, so the new user gets 8.
        QVERIFY(addUser(db, "7", "a1"));
        QVERIFY(
            db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('a123', 'a1', '23', '二三')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList before = userTables();
        QStringList afterFailure;
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            fill(w, login, "新用户", "销售部");
            // The tick is set without tickRole, so the role's rights are not ticked with it and
            // the collision is the only thing at stake.
            if (!role.isEmpty())
                w->dw_role->setItem(rowOf(*w->dw_role, "roleid", role), "checkit", rt::Value(1));
            if (!right.isEmpty())
                tickRight(w->dw_right, right, 1);
            if (!extra.isEmpty())
                tickRight(w->dw_right, extra, 1);
            w->cb_ok->triggerClicked();
            QVERIFY(w->isLive());
            // Read between the two clicks, as the second save changes the tables.
            afterFailure = userTables();
            // The fix: take the tick that cannot be stored away.
            if (!role.isEmpty())
                w->dw_role->setItem(rowOf(*w->dw_role, "roleid", role), "checkit", rt::Value(0));
            if (!right.isEmpty())
                tickRight(w->dw_right, right, 0);
            // After the rollback the whole record has to be written again, the user first. This
            // works only if the editor still counts its data as unsaved.
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts().size(), 1);
        QVERIFY2(dialogs.messages().texts().at(0).startsWith(message), qPrintable(dialogs.messages().texts().at(0)));
        QVERIFY(dialogs.messages().texts().at(0).size() > message.size()); // the database's text follows
        QCOMPARE(afterFailure, before);
        // The key is 7 + 1 = 8: the failed attempt has not used one up.
        QCOMPARE(rows("SELECT IID FROM T_User WHERE LoginID = ?", {rt::Value(login)}), QStringList{"8"});
        QCOMPARE(rows("SELECT RightID FROM T_Sys_User_Right WHERE LoginID = ?", {rt::Value(login)}),
                 extra.isEmpty() ? QStringList{} : QStringList{extra});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_User_Role WHERE LoginID = ?", {rt::Value(login)}), QStringList{"0"});
    }

    // Enter moves to the next field and selects its text; Enter on OK saves;
    // tab 1 puts the cursor in the account.
    void editorKeys()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "5", "li"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QString after, selected, current;
        bool roleShown = false, infoShown = true;
        withDialog<w_user_edit>("w_user_edit", "5", [&](w_user_edit* w) {
            w->show();
            // Key presses depend on the focus, so the window has to be active. The wait ends after
            // two seconds at most and its result is dropped; whether the keys arrived shows in the
            // comparisons below.
            QApplication::setActiveWindow(w);
            (void)QTest::qWaitForWindowActive(w, 2000);
            // Puts text into the field that Enter will lead to, so there is something to be
            // selected.
            w->dw_info->setItem(1, "tel", rt::Value("0571-1"));
            w->dw_info->setFocus();
            w->dw_info->setColumn("username");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            after = w->dw_info->getColumnName();
            // The grid may have no editor open. The selection then stays empty and the comparison
            // fails instead of the program crashing.
            if (auto* edit =
                    qobject_cast<QLineEdit*>(w->dw_info->cellEditor() ? w->dw_info->cellEditor()->input() : nullptr))
                selected = edit->selectedText();
            w->tab_1->selectTab(2);
            roleShown = w->dw_role->isVisible();
            infoShown = w->dw_info->isVisible();
            w->tab_1->selectTab(1);
            // The cursor was in tel when the page was left, so "loginid" shows that coming back
            // moves it, for an existing user too.
            current = w->dw_info->getColumnName();
            w->dw_info->setItem(1, "username", rt::Value("李四"));
            // The focus goes to the button first, since in the grid Enter only moves on to the
            // next field.
            w->cb_ok->setFocus();
            QTest::keyClick(w->cb_ok, Qt::Key_Return);
        });
        QCOMPARE(after, QStringLiteral("tel"));
        QCOMPARE(selected, QStringLiteral("0571-1"));
        QVERIFY(roleShown);
        QVERIFY(!infoShown);
        QCOMPARE(current, QStringLiteral("loginid"));
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT UserName FROM T_User WHERE IID = '5'"), QStringList{"李四"});
    }

    // A count or key query that fails blocks the save instead of reading as 0.
    void failedQueryBlocks_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("message");
        QTest::newRow("user") << "w_user_edit"
                              << "用户账号检查没有成功！";
        QTest::newRow("role") << "w_role_edit"
                              << "角色编码检查没有成功！";
    }
    // Makes the query behind the duplicate check fail, once in each editor. A failure read as "0
    // found" would let the save go on.
    void failedQueryBlocks()
    {
        QFETCH(QString, editor);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        // The table the check counts in is renamed away while the dialog is open.
        const QString table = editor == "w_user_edit" ? "T_User" : "T_Role";
        // The two editors are separate classes, so the shared steps take only their grid, their
        // button and the values, listed in the order of the columns.
        auto script = [&](rt::DataWindow* info, rt::CommandButton* ok, const QStringList& values) {
            const QStringList columns = editor == "w_user_edit" ? QStringList{"loginid", "username", "deptid"}
                                                                : QStringList{"roleid", "rolename"};
            for (int i = 0; i < columns.size(); ++i)
                info->setItem(1, columns.at(i), rt::Value(values.at(i)));
            // Renamed only now, when the editor is already open and filled, so that the failure
            // hits the save and not the opening. The old name is restored before the rows are
            // counted at the end.
            QVERIFY(db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone").arg(table)));
            ok->triggerClicked();
            QVERIFY(db.exec(QStringLiteral("ALTER TABLE gone RENAME TO %1").arg(table)));
        };
        if (editor == "w_user_edit")
            withDialog<w_user_edit>(editor, "", [&](w_user_edit* w) {
                script(w->dw_info, w->cb_ok, {"zhang", "张三", "销售部"});
            });
        else
            withDialog<w_role_edit>(editor, "", [&](w_role_edit* w) { script(w->dw_info, w->cb_ok, {"X", "新角色"}); });
        QCOMPARE(dialogs.messages().texts().size(), 1);
        // The engine's own words for the missing table.
        const QString missing = tarvo::test::onServer()
            ? QStringLiteral("relation \"%1\" does not exist").arg(table.toLower())
            : QStringLiteral("no such table");
        // The server's text carries the name in lower case, as it folds unquoted names, hence
        // toLower() above. startsWith leaves room for whatever else the engine adds.
        QVERIFY2(dialogs.messages().texts().at(0).startsWith(message + missing),
                 qPrintable(dialogs.messages().texts().at(0)));
        // The user table still has its one initial row. Roles were not added in this test, so that
        // table is still empty.
        QCOMPARE(rows("SELECT COUNT(*) FROM " + table), QStringList{editor == "w_user_edit" ? "1" : "0"});
    }

    // Cancels with a filled form and a ticked role. The tables must be unchanged, and no question
    // about the lost input may come up.
    void cancelWritesNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList before = userTables();
        withDialog<w_user_edit>("w_user_edit", "", [&](w_user_edit* w) {
            fill(w, "zhang", "张三", "销售部");
            tickRole(w, "A", 1);
            w->cb_cancel->triggerClicked();
        });
        QCOMPARE(userTables(), before);
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    // Deleting users: with their rows, also without any; never oneself.
    void deleteUser_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("gone");
        QTest::newRow("yes") << "admin" << 1 << QStringList{kAsk} << true;
        QTest::newRow("no") << "admin" << 2 << QStringList{kAsk} << false;
        // Refused at once: the message takes the place of the question, so the prepared yes has no
        // effect.
        QTest::newRow("oneself") << "li" << 1 << QStringList{"不能删除当前登录的用户或系统管理员！"} << false;
    }
    void deleteUser()
    {
        QFETCH(QString, current);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, gone);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "5", "li"));
        QVERIFY(addUser(db, "6", "wang"));
        QVERIFY(db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('liA', 'li', 'A', '开单')"));
        QVERIFY(db.exec(
            "INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES ('li100101', 'li', '100101', '运行')"));
        // The user who counts as logged in. The deletion compares with it, so it is set before the
        // event is relayed.
        gs_userid = current;
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = openList<w_user>("w_user");
        QVERIFY(w);
        QCOMPARE(w->dw_list->rowCount(), 2); // row "0" is not listed
        w->dw_list->setRow(rowOf(*w->dw_list, "loginid", "li"));
        // Prepared beforehand, because the question comes up and is answered inside the relay
        // call.
        dialogs.messages().answer(answer);
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), messages);
        QCOMPARE(rowOf(*w->dw_list, "loginid", "li") == 0, gone);
        const QString left = gone ? "0" : "1";
        // The user, the role and the right go together or stay together, so one expected count
        // serves the three tables.
        QCOMPARE(rows("SELECT COUNT(*) FROM T_User WHERE LoginID = 'li'"), QStringList{left});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_User_Role WHERE LoginID = 'li'"), QStringList{left});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Sys_User_Right WHERE LoginID = 'li'"), QStringList{left});

        // A user without rights or roles goes all the same.
        dialogs.messages().clear();
        w->dw_list->setRow(rowOf(*w->dw_list, "loginid", "wang"));
        // No answer is prepared this time, and the deletion still goes through. The second user
        // can be deleted in each of the three cases, even after the first was refused.
        QVERIFY(frame::relayToWindow("ue_Del"));
        QCOMPARE(dialogs.messages().texts(), QStringList{kAsk});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_User WHERE LoginID = 'wang'"), QStringList{"0"});
        // A transaction left open would keep later work of this connection from being final.
        QVERIFY(!rt::sqlca().inUnitOfWork());
    }

    void failedDeleteKeepsEverything()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "5", "li"));
        QVERIFY(db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('liA', 'li', 'A', '开单')"));
        // The trigger refuses to delete role assignments. It is committed first, so that the
        // rollback of the failed deletion does not take it away again.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "busy", "BEFORE DELETE ON T_User_Role", "locked")
                && rt::sqlca().commit() == 0);
        gs_userid = "admin";
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = openList<w_user>("w_user");
        QVERIFY(w);
        const QStringList before = userTables();
        QVERIFY(frame::relayToWindow("ue_Del"));
        // First the question, then the error with the trigger's text at its end.
        QCOMPARE(dialogs.messages().texts(), QStringList({kAsk, "数据删除没有成功，可能是数据库正忙！locked"}));
        // Whichever table the deletion begins with, nothing of it may remain: the user, the role
        // and the list row are as before.
        QCOMPARE(userTables(), before);
        QCOMPARE(w->dw_list->rowCount(), 1);
    }

    // Roles: a held one is refused; otherwise its rights go with it, so a
    // new role of that code starts with none.
    void deleteRole()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        QVERIFY(db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('liB', 'li', 'B', '管理')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = openList<w_role>("w_role");
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("角色管理"));
        // The codes are ordered as text, so "23" comes before "3", and the letters follow.
        QCOMPARE(w->dw_list->getItemString(1, "roleid"), QStringLiteral("23")); // sorted by code
        // B is held by a user, so the refusal comes without the question, and both of its rights
        // stay stored.
        w->dw_list->setRow(rowOf(*w->dw_list, "roleid", "B"));
        QVERIFY(frame::relayToWindow("ue_del"));
        QCOMPARE(dialogs.messages().texts(), QStringList{"该角色已分配给用户，不能删除！"});
        QCOMPARE(rows("SELECT COUNT(*) FROM t_sys_role_right WHERE RoleID = 'B'"), QStringList{"2"});

        dialogs.messages().clear();
        w->dw_list->setRow(rowOf(*w->dw_list, "roleid", "A"));
        QVERIFY(frame::relayToWindow("ue_del"));
        QCOMPARE(dialogs.messages().texts(), QStringList{kAsk});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Role WHERE RoleID = 'A'"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM t_sys_role_right WHERE RoleID = 'A'"), QStringList{"0"});
        QCOMPARE(rowOf(*w->dw_list, "roleid", "A"), 0);

        QStringList inherited;
        withDialog<w_role_edit>("w_role_edit", "", [&](w_role_edit* e) {
            e->dw_info->setItem(1, "roleid", rt::Value("A"));
            e->dw_info->setItem(1, "rolename", rt::Value("新角色"));
            // Read after the code of the deleted role has been entered, so rights left behind
            // under that code would show up here as ticks.
            inherited = ticked(*e->dw_right, "rightid");
            e->cb_ok->triggerClicked();
        });
        QVERIFY(inherited.isEmpty());
        // A role's key is its code, so the new role takes the deleted one's key again.
        QCOMPARE(rows("SELECT IID, RoleID, RoleName FROM T_Role WHERE RoleID = 'A'"), QStringList{"A|A|新角色"});
        QCOMPARE(rows("SELECT COUNT(*) FROM t_sys_role_right WHERE RoleID = 'A'"), QStringList{"0"});
    }

    // A role's save writes the role and its rights, never a user's rows.
    void roleSaveLeavesUsersAlone()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        QVERIFY(db.exec("INSERT INTO T_User_Role (IID, LoginID, RoleID, RoleName) VALUES ('liA', 'li', 'A', '开单')"));
        QVERIFY(db.exec(
            "INSERT INTO T_Sys_User_Right (IID, LoginID, RightID, RightName) VALUES ('li100101', 'li', '100101', '运行')"));
        QVERIFY(db.exec(
            "INSERT INTO t_sys_role_right (IID, RoleID, RoleName, RightID, RightName) VALUES ('A999999', 'A', '开单', '999999', '旧')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        // Whole rows of both tables are kept, so a change in any column is noticed, not only a row
        // added or lost.
        const QStringList users = rows("SELECT * FROM T_User_Role") + rows("SELECT * FROM T_Sys_User_Right");
        QString protect;
        withDialog<w_role_edit>("w_role_edit", "A", [&](w_role_edit* e) {
            protect = e->dw_info->describe("roleid.protect").remove('"').remove('\'');
            // The stored right 999999 is unknown to the grid and therefore not among the ticks.
            QCOMPARE(ticked(*e->dw_right, "rightid"), QStringList({"100101", "100102"}));
            e->dw_info->setItem(1, "rolename", rt::Value("开单员"));
            tickRight(e->dw_right, "100101", 0);
            tickRight(e->dw_right, "100103", 1);
            e->cb_ok->triggerClicked();
        });
        QCOMPARE(protect, QStringLiteral("1"));
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        QCOMPARE(rows("SELECT * FROM T_User_Role") + rows("SELECT * FROM T_Sys_User_Right"), users);
        QCOMPARE(rows("SELECT RoleName FROM T_Role WHERE IID = 'A'"), QStringList{"开单员"});
        // Only differences are written. 100101 was unticked and is gone, 100103 is new and carries
        // the new name, and 100102 was left alone and keeps the old name 开单. 999999 stays as it
        // was, since the editor never showed it.
        QCOMPARE(rows("SELECT IID, RoleName FROM t_sys_role_right WHERE RoleID = 'A' ORDER BY IID"),
                 QStringList({"A100102|开单", "A100103|开单员", "A999999|开单"}));
    }

    void roleChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("both empty") << ""
                                    << "" << QStringList{"角色账号不能为空！"};
        QTest::newRow("name empty") << "X"
                                    << "" << QStringList{"角色名称不能为空！"};
        QTest::newRow("code taken") << "B"
                                    << "别的" << QStringList{"角色编码已被使用，请重新输入！"};
        // The quote must be treated as data by the check and by the save alike. The code is stored
        // unchanged, and the right's key becomes "O'K100101".
        QTest::newRow("quote in code") << "O'K"
                                       << "引号" << QStringList{};
        // Two blanks are not empty. The code is accepted and kept as typed, so the key of the
        // right begins with both blanks.
        QTest::newRow("blanks only") << "  "
                                     << "空白" << QStringList{};
    }
    void roleChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, messages);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addRoles(db));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        const QStringList before = userTables();
        withDialog<w_role_edit>("w_role_edit", "", [&](w_role_edit* e) {
            e->dw_info->setItem(1, "roleid", rt::Value(code));
            e->dw_info->setItem(1, "rolename", rt::Value(name));
            // A right is ticked in each case: a refused save must not write it, an accepted one
            // must store it under the new code.
            tickRight(e->dw_right, "100101", 1);
            e->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), messages);
        // A refused role ends the test here; what follows needs a stored one.
        if (!messages.isEmpty()) {
            QCOMPARE(userTables(), before);
            return;
        }
        QCOMPARE(rows("SELECT IID, RoleName FROM T_Role WHERE RoleID = ?", {rt::Value(code)}),
                 QStringList{code + "|" + name});
        QCOMPARE(rows("SELECT IID FROM t_sys_role_right WHERE RoleID = ?", {rt::Value(code)}),
                 QStringList{code + "100101"});
        // Edited again unchanged: the role itself is not counted as taken.
        dialogs.messages().clear();
        // The code serves as the key to open the role again. The duplicate check now meets the
        // role's own row and has to leave it out.
        withDialog<w_role_edit>("w_role_edit", code, [&](w_role_edit* e) {
            QCOMPARE(ticked(*e->dw_right, "rightid"), QStringList{"100101"});
            e->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{});
    }

    // The toolbar: five items relayed to gv_window by name, whatever the case.
    void menuRelay_data()
    {
        QTest::addColumn<QString>("target"); // none, closed, bare, list
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("effect");
        // Pairs each of the three targets with each toolbar item. The expected effect is empty
        // throughout: without a window that handles the event, a click does nothing.
        for (const char* t : {"none", "closed", "bare"})
            for (const QString& item : m_user::itemNames())
                QTest::newRow(qPrintable(QString::fromLatin1(t) + " " + item)) << QString::fromLatin1(t) << item << "";
        QTest::newRow("list 新增") << "list"
                                   << "m_新增"
                                   << "editor:";
        QTest::newRow("list 修改") << "list"
                                   << "m_修改"
                                   << "editor:5";
        QTest::newRow("list 删除") << "list"
                                   << "m_删除"
                                   << "ask";
        QTest::newRow("list 打印") << "list"
                                   << "m_打印"
                                   << "preview";
        QTest::newRow("list 退出") << "list"
                                   << "m_退出"
                                   << "closed";
    }
    void menuRelay()
    {
        QFETCH(QString, target);
        QFETCH(QString, item);
        QFETCH(QString, effect);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "5", "li"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = openList<w_user>("w_user");
        QVERIFY(w);
        // The user list stays open in each case and its toolbar is the one clicked. Only gv_window
        // changes, so an effect on the list would mean that the event went to the owner of the
        // toolbar.
        if (target == "none") {
            gv_window.clear();
        } else if (target == "closed") {
            auto* other = new w_bare;
            rt::open(other);
            gv_window = other;
            // Closed after the assignment, so that gv_window was set to a window which is no
            // longer open.
            rt::close(other);
        } else if (target == "bare") {
            auto* other = new w_bare;
            rt::open(other);
            gv_window = other;
        }
        // An arbitrary value that must survive each click, printing included.
        gi_isprintbig = 7;
        QString seen;
        clienttest::whenModal([&] {
            // Whichever dialog opens is noted and closed at once. The user's key tells add from
            // edit: "editor:" has none, "editor:5" is the current row.
            if (auto* e = clienttest::openWindow<w_user_edit>("w_user_edit")) {
                seen = "editor:" + e->is_iid;
                rt::close(e);
            } else if (auto* p = clienttest::openWindow<w_printview>("w_printview")) {
                seen = "preview";
                rt::close(p);
            }
        });
        // Counted beforehand, so that only an error raised by this click fails the test; an event
        // without a receiver must not raise one.
        const int errors = rt::runtimeErrorCount();
        // Answers no, so the deletion gets as far as its question and the number of users stays 2.
        dialogs.messages().answer(2);
        w->menu->click(item);
        // Lets work that the click has queued run before the result is looked at.
        QCoreApplication::processEvents();
        // The question and the closing open no dialog that the script above could note, so these
        // two effects are read from the messages and from the window's state.
        if (effect == "ask")
            seen = dialogs.messages().texts() == QStringList{kAsk} ? "ask" : "";
        if (effect == "closed")
            seen = w->isLive() ? "" : "closed";
        QCOMPARE(seen, effect);
        if (effect != "ask")
            QVERIFY(dialogs.messages().shown().isEmpty());
        QCOMPARE(gi_isprintbig, qint16(7));
        QCOMPARE(rt::runtimeErrorCount(), errors);
        QCOMPARE(rows("SELECT COUNT(*) FROM T_User"), QStringList{"2"});
    }

    void toolbarTranslatedWithPictures_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("simplified") << "1" << QStringList{"新增", "修改", "删除", "打印", "退出"};
        QTest::newRow("traditional") << "2" << QStringList{"新增", "修改", "刪除", "打印", "退出"};
        QTest::newRow("english") << "3" << QStringList{"Add", "Edit", "Delete", "Print", "Exit"};
    }
    void toolbarTranslatedWithPictures()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, texts);
        Installation db;
        QVERIFY(db.ok);
        // The pictures are copied into the installation's folder before the window is opened. They
        // are fewer than the toolbar's items, yet each item must show a picture.
        for (const char* icon : {"icons/add.gif", "icons/edit.gif", "icons/candle.gif", "icons/logout.gif"}) {
            QFile f(tarvo::test::sourcePath(QStringLiteral("program/") + QLatin1String(icon)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(db.folder.writeFile(QLatin1String(icon), f.readAll()));
        }
        gv_lang = lang;
        startup::loadLanguageTable();
        auto* w = openList<w_user>("w_user");
        QVERIFY(w);
        QStringList shown;
        for (QAction* a : w->menu->toolbar()->actions()) {
            shown << a->text();
            QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
        }
        QCOMPARE(shown, texts);
        // The same items also exist as menu actions, which must stay hidden while the toolbar
        // shows them.
        for (const QString& name : m_user::itemNames())
            QVERIFY(!w->menu->menuAction(name)->isVisible());
        // A second list starts from the Chinese words again.
        m_user fresh;
        // The language is still the one of this run. The Chinese word here shows that translating
        // the first menu changed that menu alone, not a text the menus share.
        QCOMPARE(fresh.item("m_删除")->text, QStringLiteral("删除"));
        // cleanup() of this class does not touch the language, so the test puts it back itself.
        gv_lang = "1";
    }
};

// The application object must exist before any window is opened. The result of qExec is the exit
// code, so the program ends with 0 only when no test has failed.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWUser test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_user.moc"
