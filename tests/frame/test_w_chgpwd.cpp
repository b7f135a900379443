/*
 * Tests the password window against stored hashes, older clear values and missing values, and then
 * follows a new user from creation to the second login. The table-driven tests insert one user,
 * set gs_userid to choose whose password is changed, fill the three fields through withDialog and
 * read the Pwd column back. The last test goes through a real session instead: LoginApp opens the
 * login window, and login() fills it in from a callback. Because these windows are modal, each
 * callback has to be registered before the call that opens the window.
 */
#include "client/globals.h"
#include "client/w_login.h"
#include "frame/menu_relay.h"
#include "frame/w_chgpwd.h"
#include "frame/w_user.h"
#include "frame/w_user_edit.h"
#include "runtime/core/clock.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/application.h"
#include "tests/frame/users_fixture.h"
#include "tests/support/program_folder.h"

#include <QComboBox>
#include <QDir>

using userstest::Installation;
using userstest::rows;
using userstest::withDialog;

namespace {

const QString kWrongOld = QStringLiteral("您输入的原密码有误，请重新输入！");
const QString kMismatch = QStringLiteral("两次输入的密码不一至，请重新输入！");
const QString kDone = QStringLiteral("密码修改成功！");
const QString kFailed = QStringLiteral("密码修改失败！");
const QString kHashAbc = rt::hashPassword(QStringLiteral("Abc123"));

// Starts the client's session with the login as its first window.
class LoginApp : public rt::ApplicationObject {
    Q_OBJECT
public:
    // This turns true when control comes back from opening the login window. It stays false when
    // the login is refused and then cancelled, and that is how login() tells the two cases apart.
    bool afterLogin = false;
    void open(const QString&) override
    {
        rt::open(QStringLiteral("w_login"));
        afterLogin = true;
    }
};

} // namespace

class TestWChgPwd : public QObject {
    Q_OBJECT
    LoginApp m_app;

    // A login as the start-up runs it; true when it went through.
    bool login(const QString& userName, const QString& password)
    {
        clienttest::resetSession(nullptr);
        m_app.afterLogin = false;
        // The callback is registered first because start() runs the session and comes back after
        // its end. The user name and password are captured by value.
        clienttest::whenModal([=] {
            if (auto* w = clienttest::openWindow<w_login>("w_login")) {
                w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(userName));
                w->sle_pwd->setText(password);
                w->cb_ok->triggerClicked();
            }
            // A login window still alive after OK means that the entry was refused. It is
            // cancelled here, since otherwise the session would wait for input that does not come.
            if (auto* w = clienttest::openWindow<w_login>("w_login"); w && w->isLive())
                w->cb_cancel->triggerClicked();
        });
        rt::Session::instance().start(&m_app, QString());
        // The session ends with its last window; the next windows open in a new one.
        clienttest::resetSession(nullptr);
        return m_app.afterLogin;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void init()
    {
        clienttest::resetSession(nullptr);
        gs_keytype = QStringLiteral("1");
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gs_userid.clear();
    }

    // The same stored values and entries the login accepts or refuses.
    void change_data()
    {
        // The stored value is an rt::Value rather than a string so that a null password and an
        // empty one can be told apart in the table.
        QTest::addColumn<rt::Value>("stored");
        QTest::addColumn<QStringList>("typed"); // old, new, confirmation
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("now"); // the password that verifies afterwards; "<same>" = unchanged
        QTest::newRow("hash") << rt::Value(kHashAbc) << QStringList{"Abc123", "Neu1", "Neu1"} << QStringList{kDone}
                              << "Neu1";
        // Blanks around the old and the new password are cut off before use: " Neu1 " matches the
        // confirmation "Neu1", and "Neu1" is what verifies afterwards.
        QTest::newRow("blanks around") << rt::Value(kHashAbc) << QStringList{" Abc123 ", " Neu1 ", "Neu1"}
                                       << QStringList{kDone} << "Neu1";
        QTest::newRow("old of other case")
            << rt::Value(kHashAbc) << QStringList{"abc123", "Neu1", "Neu1"} << QStringList{kWrongOld} << "<same>";
        // An unhashed password from older data is accepted as the old one, and the change replaces
        // it with a hash.
        QTest::newRow("clear value of older data")
            << rt::Value("Abc123") << QStringList{"Abc123", "Neu1", "Neu1"} << QStringList{kDone} << "Neu1";
        QTest::newRow("clear, other case")
            << rt::Value("Abc123") << QStringList{"ABC123", "Neu1", "Neu1"} << QStringList{kWrongOld} << "<same>";
        // A null password counts as empty, so leaving the old field blank is right and typing
        // anything into it is wrong.
        QTest::newRow("null, empty old") << rt::Value() << QStringList{"", "Neu1", "Neu1"} << QStringList{kDone}
                                         << "Neu1";
        QTest::newRow("null, old typed") << rt::Value() << QStringList{"x", "Neu1", "Neu1"} << QStringList{kWrongOld}
                                         << "<same>";
        QTest::newRow("empty, empty old")
            << rt::Value("") << QStringList{"  ", "Neu1", "Neu1"} << QStringList{kDone} << "Neu1";
        // Both errors are present here, a wrong old password and a differing confirmation. One
        // message is expected, the one about the old password, so that check comes first.
        QTest::newRow("wrong old first") << rt::Value(kHashAbc) << QStringList{"no", "a", "b"} << QStringList{kWrongOld}
                                         << "<same>";
        QTest::newRow("confirmation of other case")
            << rt::Value(kHashAbc) << QStringList{"Abc123", "neu", "NEU"} << QStringList{kMismatch} << "<same>";
        // An empty new password is allowed, but it too is stored as a hash and not as empty text.
        QTest::newRow("empty new password")
            << rt::Value(kHashAbc) << QStringList{"Abc123", "", ""} << QStringList{kDone} << "";
    }
    void change()
    {
        QFETCH(rt::Value, stored);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, now);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_User (IID, LoginID, UserName, Pwd, DeptID) VALUES ('1', 'u1', '张三', ?, '')",
                        {stored}));
        gs_userid = "u1";
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        bool open = true;
        QString selected;
        QString title;
        withDialog<w_chgpwd>("w_chgpwd", "", [&](w_chgpwd* w) {
            title = w->title();
            QCOMPARE(w->sle_oldpwd->echoMode(), QLineEdit::Password);
            w->sle_oldpwd->setText(typed.at(0));
            w->sle_pwd->setText(typed.at(1));
            w->sle_pwd2->setText(typed.at(2));
            w->cb_ok->triggerClicked();
            // The selection is read while the window is still open, since a successful change
            // closes it.
            open = w->isLive();
            if (open)
                selected = w->sle_oldpwd->selectedText();
        });
        QCOMPARE(title, QStringLiteral("密码修改"));
        QCOMPARE(dialogs.messages().texts(), messages);
        QCOMPARE(open, messages != QStringList{kDone});
        // After a wrong old password the whole entry is selected, so that typing again replaces
        // it.
        if (messages == QStringList{kWrongOld})
            QCOMPARE(selected, typed.at(0));
        const rt::Value after = db.value("SELECT Pwd FROM T_User WHERE IID = '1'");
        if (now == "<same>") {
            // This also covers the clear values: a refused attempt must not turn them into hashes
            // on the side.
            QCOMPARE(after, stored);
        } else {
            QVERIFY(rt::isPasswordHash(after.toString()));
            QVERIFY(rt::verifyPassword(after.toString(), now));
        }
        // No password reaches a message.
        for (const QString& t : dialogs.messages().texts())
            for (const QString& p : typed)
                if (!p.trimmed().isEmpty())
                    QVERIFY(!t.contains(p.trimmed()));
    }

    // Nothing changed is no success: a user row gone, an update refused.
    void failureIsSaid_data()
    {
        QTest::addColumn<bool>("rowGone");
        QTest::newRow("no row for the login") << true;
        QTest::newRow("update refused") << false;
    }
    void failureIsSaid()
    {
        QFETCH(bool, rowGone);
        Installation db;
        QVERIFY(db.ok);
        // The stored password is empty, so the old field can stay untouched below and the test
        // gets as far as the update.
        QVERIFY(db.exec("INSERT INTO T_User (IID, LoginID, UserName, Pwd, DeptID) VALUES ('1', 'u1', '张三', '', '')"));
        // The commit keeps the trigger in place when the refused update is rolled back.
        if (!rowGone)
            QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "busy", "BEFORE UPDATE ON T_User", "locked")
                    && rt::sqlca().commit() == 0);
        gs_userid = rowGone ? "nobody" : "u1";
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        bool open = false;
        withDialog<w_chgpwd>("w_chgpwd", "", [&](w_chgpwd* w) {
            w->sle_pwd->setText("neu");
            w->sle_pwd2->setText("neu");
            w->cb_ok->triggerClicked();
            open = w->isLive();
        });
        QVERIFY(open);
        // When no row matches there is no database error, so the plain failure text stands alone.
        // The refused update adds the trigger's text, giving the message with "locked" at its end.
        QCOMPARE(dialogs.messages().texts(), QStringList{rowGone ? kFailed : kFailed + "locked"});
        QCOMPARE(rows("SELECT Pwd FROM T_User WHERE IID = '1'"), QStringList{""});
        // A transaction left open here would keep locks and mix into the next save.
        QVERIFY(!rt::sqlca().inUnitOfWork());
    }

    // Admin adds a user with a role; the user logs in with the initial
    // password, changes it, and logs in with the new one.
    void newUserLogsInAndChangesPassword()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(db.exec("INSERT INTO T_Role (IID, RoleID, RoleName) VALUES ('01', '01', '销售员')"));
        // The IID of a right is the role ID followed by the right ID: '01' and '100101' give
        // '01100101'.
        QVERIFY(
            db.exec("INSERT INTO t_sys_role_right (IID, RoleID, RoleName, RightID, RightName) VALUES "
                    "('01100101', '01', '销售员', '100101', '运行'), ('01991001', '01', '销售员', '991001', '运行')"));
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        gs_userid = "admin";
        rt::WindowRef list = rt::open(QStringLiteral("w_user"));
        QVERIFY(list.as<w_user>());
        // relayToWindow is given no window, so the list is set as the current one before the menu
        // event is sent.
        gv_window = list.get();
        clienttest::whenModal([&] {
            auto* e = clienttest::openWindow<w_user_edit>("w_user_edit");
            if (!e)
                return;
            e->show();
            e->dw_info->setItem(1, "loginid", rt::Value("zhao"));
            e->dw_info->setItem(1, "username", rt::Value("赵六"));
            e->dw_info->setItem(1, "deptid", rt::Value("销售部"));
            QCoreApplication::processEvents();
            e->grab().save(QDir::temp().filePath("w_user_edit_info.png"));
            e->tab_1->selectTab(2);
            const int role = e->dw_role->find("roleid = '01'", 1, e->dw_role->rowCount());
            // The handler is called directly, ahead of the tick itself. The role's two rights must
            // then turn up as the user's own, which is checked in T_Sys_User_Right below.
            e->roleTickChanging(role);
            e->dw_role->setItem(role, "checkit", rt::Value(1));
            e->tab_1->selectTab(3);
            QCoreApplication::processEvents();
            e->grab().save(tarvo::test::screenPath("w_user_edit_rights.png"));
            e->cb_ok->triggerClicked();
            // An editor that refused to save is closed here so that the modal call can return; the
            // checks that follow then report the failure instead of the test hanging.
            if (e->isLive())
                rt::close(e);
        });
        QVERIFY(frame::relayToWindow("ue_Add"));
        QCOMPARE(dialogs.messages().texts(), QStringList{});
        list->show();
        QCoreApplication::processEvents();
        list->grab().save(QDir::temp().filePath("w_user.png"));
        QVERIFY(list.as<w_user>()->dw_list->find("loginid = 'zhao'", 1, list.as<w_user>()->dw_list->rowCount()) > 0);
        QCOMPARE(rows("SELECT RightID FROM T_Sys_User_Right WHERE LoginID = 'zhao' ORDER BY RightID"),
                 QStringList({"100101", "991001"}));

        // A wrong password is tried first, so that the successful login after it cannot be due to
        // a login that accepts anything.
        QVERIFY(!login("赵六", "wrong"));
        dialogs.messages().clear();
        QVERIFY(login("赵六", "888888"));
        // The login window is filled with the user name, while the session works with the login ID
        // that belongs to it.
        QCOMPARE(gs_userid, QStringLiteral("zhao"));
        withDialog<w_chgpwd>("w_chgpwd", "", [](w_chgpwd* w) {
            w->show();
            QCoreApplication::processEvents();
            w->grab().save(QDir::temp().filePath("w_chgpwd.png"));
            w->sle_oldpwd->setText("888888");
            w->sle_pwd->setText("zhao-2026");
            w->sle_pwd2->setText("zhao-2026");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(dialogs.messages().texts(), QStringList{kDone});
        dialogs.messages().clear();
        // The initial password has to be dead after the change. Checking the new one alone would
        // not show that.
        QVERIFY(!login("赵六", "888888"));
        QVERIFY(login("赵六", "zhao-2026"));
        QCOMPARE(gs_userid, QStringLiteral("zhao"));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWChgPwd test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_w_chgpwd.moc"
