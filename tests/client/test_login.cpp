/*
 * Opens the login dialog the way a start-up does, works its controls and checks what the login
 * leaves behind: the session globals, the stored password, the remembered values and the look of
 * the window. runLogin() starts a session that blocks in the modal dialog, so each test passes a
 * script that runs while the dialog is open. The script copies what it sees into locals, and the
 * test checks them once runLogin() has returned. Each test first creates an Installation, whose
 * database and folder the dialog then reads and writes.
 */
#include "client/f_lang.h"
#include "client/startup.h"
#include "client/w_login.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"
#include "runtime/core/units.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

using clienttest::Installation;

namespace {

// Opens the login as the start-up does and records whether the opener went on.
class LoginApp : public rt::ApplicationObject {
    Q_OBJECT
public:
    // Set only when rt::open() returns normally. Giving up the login ends the session inside that
    // call, so the flag stays false.
    bool afterLogin = false;
    // Counts the runs of the close event; a login that is given up must end without one.
    int closes = 0;
    void open(const QString&) override
    {
        rt::open(QStringLiteral("w_login"));
        afterLogin = true;
    }
    void close() override { ++closes; }
};

// Hashed once, so a test can store this very string and later compare the column with it to see
// that it was left alone.
const QString kHashAbc = rt::hashPassword(QStringLiteral("Abc123"));

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    QList<int> m_quits;
    // One object serves all tests, so runLogin() clears its record before every start.
    LoginApp m_app;

    // Runs a start-up that opens the login; script acts on the open dialog.
    // A dialog the script leaves open is cancelled, so no test can hang.
    bool runLogin(const std::function<void(w_login*)>& script)
    {
        // Some tests log in twice, so each run has to begin with a fresh session.
        clienttest::resetSession(&m_quits);
        m_app.afterLogin = false;
        m_app.closes = 0;
        // Registered before start(), because start() does not come back until the dialog has
        // ended.
        clienttest::whenModal([script] {
            if (auto* w = clienttest::openWindow<w_login>("w_login")) {
                // Focus events need the dialog to be the active window.
                QApplication::setActiveWindow(w);
                (void)QTest::qWaitForWindowActive(w, 2000);
                script(w);
            }
            // The script may have ended the dialog, so the window is looked up afresh and
            // cancelled only if it is still live.
            if (auto* w = clienttest::openWindow<w_login>("w_login"); w && w->isLive())
                w->cb_cancel->triggerClicked();
        });
        rt::Session::instance().start(&m_app, QString());
        return m_app.afterLogin;
    }

    // findText() gives the first of several equal names, and -1 for an unknown one, which leaves
    // no user chosen.
    static void choose(w_login* w, const QString& name) { w->ddlb_user->setCurrentIndex(w->ddlb_user->findText(name)); }

    // pwd is a Value so that a null password can be stored. A user with cancelled = 1 does not
    // appear in the login's list.
    static bool addUser(Installation& db, const QString& iid, const QString& loginId, const QString& name,
                        const rt::Value& pwd, int cancelled = 0)
    {
        return db.exec(
            QStringLiteral(
                "INSERT INTO T_User (IID, LoginID, UserName, Pwd, DeptID, IsCancel) VALUES (?, ?, ?, ?, '', ?)"),
            {rt::Value(iid), rt::Value(loginId), rt::Value(name), pwd, rt::Value(cancelled)});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    // "1" makes the login read the remembered values from System.ini; a test that sets another
    // place is undone here before the next one.
    void init() { gs_keytype = QStringLiteral("1"); }
    void cleanup() { clienttest::resetSession(nullptr); }

    void passwordCheck_data()
    {
        QTest::addColumn<rt::Value>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("hash, right") << rt::Value(kHashAbc) << "Abc123" << true;
        // The typed password is trimmed before the check, so blanks around it do no harm.
        QTest::newRow("hash, blanks around") << rt::Value(kHashAbc) << "  Abc123 " << true;
        QTest::newRow("hash, other case") << rt::Value(kHashAbc) << "abc123" << false;
        QTest::newRow("hash, empty") << rt::Value(kHashAbc) << "" << false;
        // A stored value that is not a hash is compared as clear text, still with regard to case.
        QTest::newRow("clear, right") << rt::Value("Abc123") << "Abc123" << true;
        QTest::newRow("clear, other case") << rt::Value("Abc123") << "ABC123" << false;
        QTest::newRow("empty, empty") << rt::Value("") << "" << true;
        QTest::newRow("empty, typed") << rt::Value("") << "x" << false;
        // The typed blank is trimmed to "", and a null password counts as an empty one.
        QTest::newRow("null, empty") << rt::Value() << " " << true;
        QTest::newRow("null, typed") << rt::Value() << "x" << false;
    }
    void passwordCheck()
    {
        QFETCH(rt::Value, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "1", "u1", "张三", stored));
        tarvo::test::ScriptedDialogs dialogs;
        // Marker values: afterwards they show which globals the login set and which it left alone.
        gs_userid = QStringLiteral("before");
        gs_username = QStringLiteral("before");
        // Must live until runLogin() has returned. The year and month are taken from it even when
        // the password is refused, so both are checked for every row.
        rt::FixedClock clock(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31)));
        bool stayedOpen = false;
        QString selected;
        const bool went = runLogin([&](w_login* w) {
            choose(w, "张三");
            w->sle_pwd->setText(typed);
            w->cb_ok->triggerClicked();
            // Read inside the script, because runLogin() cancels a dialog that is still open as
            // soon as the script ends.
            stayedOpen = w->isLive();
            selected = w->sle_pwd->selectedText();
        });
        QCOMPARE(went, accepted);
        QCOMPARE(gv_year, qint16(2017));
        QCOMPARE(gv_month, qint16(12));
        if (accepted) {
            QCOMPARE(gs_userid, QStringLiteral("u1"));
            QCOMPARE(gs_username, QStringLiteral("张三"));
            QVERIFY(dialogs.messages().shown().isEmpty());
        } else {
            QVERIFY(stayedOpen);
            QCOMPARE(dialogs.messages().texts(), QStringList{"您输入的密码有误！"});
            QCOMPARE(dialogs.messages().shown().first().title, gs_msgtitle);
            QCOMPARE(selected, typed);      // selected for retyping
            QCOMPARE(gs_userid, QString()); // the cancel that ended the dialog
            QCOMPARE(gs_username, QStringLiteral("before"));
        }
        // A clear password of older data is replaced by its hash; nothing
        // else changes what is stored.
        const rt::Value now = db.value("SELECT Pwd FROM T_User WHERE IID = '1'");
        // Of the rows, only "clear, right" gives true here. The hashes are already hashes, and an
        // accepted empty or null password stays as it is.
        const bool upgraded =
            accepted && !stored.isNull() && !stored.toString().isEmpty() && !rt::isPasswordHash(stored.toString());
        if (upgraded) {
            QVERIFY(rt::isPasswordHash(now.toString()));
            // The new hash is of the trimmed password, the same form that the check uses.
            QVERIFY(rt::verifyPassword(now.toString(), typed.trimmed()));
        } else {
            QCOMPARE(now, stored);
        }
    }

    void rememberedPasswordIsProtected_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("remember") << true;
        QTest::newRow("forget") << false;
    }
    void rememberedPasswordIsProtected()
    {
        QFETCH(bool, ticked);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "1", "u1", "张三", rt::Value(kHashAbc)));
        tarvo::test::ScriptedDialogs dialogs;
        // The script only ticks or clears the box and presses OK; saving or forgetting the
        // password happens within that login.
        QVERIFY(runLogin([&](w_login* w) {
            choose(w, "张三");
            w->sle_pwd->setText("Abc123");
            w->cbx_reg->setChecked(ticked);
            w->cb_ok->triggerClicked();
        }));
        // The default "?" tells a missing entry from an empty one: after "forget" the entry is
        // expected to be there and empty.
        const QString ini = rt::profileString("System.ini", "User", "UserPwd", "?");
        const QString reg = rt::Registry::user().getString(gs_key, "UserPwd", "?");
        // The login writes both places although gs_keytype is "1" here; the setting matters only
        // for reading.
        QCOMPARE(rt::profileString("System.ini", "User", "UserID", "?"), QStringLiteral("u1"));
        QCOMPARE(rt::Registry::user().getString(gs_key, "UserID", "?"), QStringLiteral("u1"));
        if (ticked) {
            for (const QString& v : {ini, reg}) {
                QVERIFY(rt::isProtectedText(v));
                QCOMPARE(rt::unprotectText(v), QStringLiteral("Abc123"));
            }
            // The raw files are searched as well, so the clear password may not stand under some
            // other key either.
            QVERIFY(!db.folder.readFile("System.ini").contains("Abc123"));
            QVERIFY(!db.folder.readFile(".registry/registry.ini").contains("Abc123"));
        } else {
            QCOMPARE(ini, QString());
            QCOMPARE(reg, QString());
        }

        // The next opening preselects the user, with the password when remembered.
        int index = -2;
        QString pwd;
        // Starts as the opposite of the expected state, as index starts at -2, which no combo box
        // reports; a script that never ran cannot pass.
        bool box = !ticked;
        // This script only looks; runLogin() cancels the dialog afterwards.
        runLogin([&](w_login* w) {
            index = w->ddlb_user->currentIndex();
            pwd = w->sle_pwd->text();
            box = w->cbx_reg->isChecked();
        });
        QCOMPARE(index, 1); // after admin, the shipped first row
        QCOMPARE(pwd, ticked ? QStringLiteral("Abc123") : QString());
        QCOMPARE(box, ticked);
    }

    void rememberedValuesAreRead_data()
    {
        QTest::addColumn<QString>("keytype");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("userPwd");
        QTest::addColumn<QString>("current"); // "" = no current item
        QTest::addColumn<QString>("shownPwd");
        const QString sealed = "protect"; // replaced by a protected "Abc123"
        QTest::newRow("ini, protected") << "1"
                                        << "u2" << sealed << "李四"
                                        << "Abc123";
        QTest::newRow("registry, protected") << "2"
                                             << "u2" << sealed << "李四"
                                             << "Abc123";
        // A value without protection is shown as it stands.
        QTest::newRow("older clear value") << "1"
                                           << "u1"
                                           << "old"
                                           << "张三"
                                           << "old";
        // No user matches, so none is preselected, yet the remembered password is still filled in.
        QTest::newRow("unknown login id") << "1"
                                          << "nobody"
                                          << "old"
                                          << ""
                                          << "old";
        // The value carries the mark of protected text but cannot be opened here; the field stays
        // empty instead of showing the raw value.
        QTest::newRow("another machine's value") << "1"
                                                 << "u1"
                                                 << "tarvo-protect1:AAAA"
                                                 << "张三"
                                                 << "";
        QTest::newRow("nothing remembered") << "1"
                                            << ""
                                            << ""
                                            << ""
                                            << "";
    }
    void rememberedValuesAreRead()
    {
        QFETCH(QString, keytype);
        QFETCH(QString, userId);
        QFETCH(QString, userPwd);
        QFETCH(QString, current);
        QFETCH(QString, shownPwd);
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "1", "u1", "张三", rt::Value("x")));
        QVERIFY(addUser(db, "2", "u2", "李四", rt::Value("x")));
        if (userPwd == "protect")
            userPwd = rt::protectText("Abc123");
        // Only the place gs_keytype names holds the values; the other holds decoys.
        const bool file = keytype == "1";
        // With keytype "2", for example, System.ini gets u1 and "decoy", so reading the wrong
        // place would show 张三 instead of 李四.
        rt::setProfileString("System.ini", "User", "UserID", file ? userId : "u1");
        rt::setProfileString("System.ini", "User", "UserPwd", file ? userPwd : "decoy");
        rt::Registry::user().setString(gs_key, "UserID", file ? "u1" : userId);
        rt::Registry::user().setString(gs_key, "UserPwd", file ? "decoy" : userPwd);
        gs_keytype = keytype;
        QString text;
        QString pwd;
        bool box = false;
        runLogin([&](w_login* w) {
            text = w->ddlb_user->currentIndex() < 0 ? QString() : w->ddlb_user->currentText();
            pwd = w->sle_pwd->text();
            box = w->cbx_reg->isChecked();
        });
        QCOMPARE(text, current);
        QCOMPARE(pwd, shownPwd);
        // The box follows the password alone: it is ticked for the unknown login id, and clear for
        // the value that cannot be opened.
        QCOMPARE(box, !shownPwd.isEmpty());
    }

    // The hint shows the initial account's password only while the account
    // still has the installation's initial one.
    void hintLine_data()
    {
        QTest::addColumn<QString>("adminPwd"); // "" keeps the delivered hash
        QTest::addColumn<QString>("initPwd");  // the InitPwd setting; "" none
        QTest::addColumn<QString>("hint");
        QTest::newRow("delivered") << ""
                                   << ""
                                   << "初始账号admin 密码888888";
        QTest::newRow("changed") << "Abc123"
                                 << ""
                                 << "初始账号admin";
        // The prefix makes the test store 888889 unhashed, so the comparison with the initial
        // password also has to handle clear text.
        QTest::newRow("changed in clear") << "clear:888889"
                                          << ""
                                          << "初始账号admin";
        // InitPwd takes the place of the delivered initial password, and the account has that very
        // password, so the hint shows it.
        QTest::newRow("installer's own") << "Abc123"
                                         << "Abc123"
                                         << "初始账号admin 密码Abc123";
        // The account still has the delivered password, but the initial one is now Abc123; the two
        // differ, so the hint shows neither.
        QTest::newRow("installer's own, delivered hash") << ""
                                                         << "Abc123"
                                                         << "初始账号admin";
    }

    void hintLine()
    {
        QFETCH(QString, adminPwd);
        QFETCH(QString, initPwd);
        QFETCH(QString, hint);
        Installation db;
        QVERIFY(db.ok);
        // IID 0 is the delivered admin account; mid(6) cuts off the six characters of "clear:".
        if (adminPwd.startsWith("clear:"))
            QVERIFY(db.exec("UPDATE T_User SET Pwd = ? WHERE IID = '0'", {rt::Value(adminPwd.mid(6))}));
        else if (!adminPwd.isEmpty())
            QVERIFY(db.exec("UPDATE T_User SET Pwd = ? WHERE IID = '0'", {rt::Value(rt::hashPassword(adminPwd))}));
        if (!initPwd.isEmpty())
            rt::setProfileString("System.ini", "Server", "InitPwd", initPwd);
        QString shown;
        int room = 0, needed = 0;
        runLogin([&](w_login* w) {
            // The hint is settled some time after the dialog opens, so the script waits for it. A
            // timeout leaves only the script; shown then stays empty and the comparison below
            // fails.
            QTRY_VERIFY(w->hintDecided());
            shown = w->st_msg->text();
            // Drawn whole inside its box, which ends left of 确定.
            QVERIFY(w->st_msg->geometry().right() < w->cb_ok->geometry().left());
            // The contents rectangle leaves out the frame, so this is the width the text really
            // has.
            room = w->st_msg->contentsRect().width();
            needed = QFontMetrics(w->st_msg->font()).horizontalAdvance(shown);
        });
        QCOMPARE(shown, hint);
        QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(room)));
    }

    void userList()
    {
        Installation db;
        QVERIFY(db.ok);
        // The namesakes u5 and u7 have different passwords, which shows whose row is checked; 赵六
        // is cancelled and must be missing from the list.
        QVERIFY(addUser(db, "5", "u5", "王五", rt::Value("a")));
        QVERIFY(addUser(db, "6", "u6", "赵六", rt::Value("b"), 1));
        QVERIFY(addUser(db, "7", "u7", "王五", rt::Value("c")));
        QVERIFY(addUser(db, "8", "u8", " 钱七", rt::Value("")));
        tarvo::test::ScriptedDialogs dialogs;
        QStringList items;
        QString hint;
        bool secondNameRefused = false;
        bool blankNameIgnored = false;
        runLogin([&](w_login* w) {
            for (int i = 0; i < w->ddlb_user->count(); ++i)
                items << w->ddlb_user->itemText(i);
            QTRY_VERIFY(w->hintDecided());
            hint = w->st_msg->text();
            // Namesakes: the first in list order is checked, whichever was chosen.
            w->ddlb_user->setCurrentIndex(items.lastIndexOf("王五"));
            // This is the password of u7, the entry chosen, but it is refused because the name
            // leads to u5, whose password is "a".
            w->sle_pwd->setText("c");
            w->cb_ok->triggerClicked();
            secondNameRefused = w->isLive() && dialogs.messages().texts() == QStringList{"您输入的密码有误！"};
            // A stored name with a blank before it never matches the trimmed choice.
            dialogs.messages().clear();
            w->ddlb_user->setCurrentIndex(items.indexOf(" 钱七"));
            // The password of 钱七 is empty too, so only the name can stand in the way. OK then does
            // nothing and shows no message.
            w->sle_pwd->setText("");
            w->cb_ok->triggerClicked();
            blankNameIgnored = w->isLive() && dialogs.messages().shown().isEmpty();
            // A good login at the end shows that the two failed attempts did not block the dialog,
            // and gs_userid then names the account that was checked.
            w->ddlb_user->setCurrentIndex(items.indexOf("王五"));
            w->sle_pwd->setText("a");
            w->cb_ok->triggerClicked();
        });
        QCOMPARE(items, QStringList({"admin", "王五", "王五", " 钱七"}));
        QCOMPARE(hint, QStringLiteral("初始账号admin 密码888888"));
        QVERIFY(secondNameRefused);
        QVERIFY(blankNameIgnored);
        QCOMPARE(gs_userid, QStringLiteral("u5"));
    }

    // With no current entry OK is ignored: no message appears and the dialog stays open.
    void noUserChosenDoesNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        tarvo::test::ScriptedDialogs dialogs;
        bool open = false;
        runLogin([&](w_login* w) {
            w->ddlb_user->setCurrentIndex(-1);
            w->cb_ok->triggerClicked();
            open = w->isLive();
        });
        QVERIFY(open);
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void givingUpEndsAtOnce_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel") << false;
        QTest::newRow("close box") << true;
    }
    void givingUpEndsAtOnce()
    {
        QFETCH(bool, closeBox);
        Installation db;
        QVERIFY(db.ok);
        // A value to be cleared; without it the check after Cancel would prove nothing.
        gs_userid = QStringLiteral("someone");
        const bool went = runLogin([&](w_login* w) {
            // The qualified call picks Qt's own close(), which sends the window a close event, as
            // its close box does.
            if (closeBox)
                w->QWidget::close();
            else
                w->cb_cancel->triggerClicked();
        });
        QVERIFY(!went);
        // The session is halted directly from the dialog: the opener does not go on and the close
        // event does not run.
        QCOMPARE(rt::Session::instance().state(), rt::Session::State::Halted);
        QCOMPARE(m_app.closes, 0);
        // Only Cancel is expected to clear the user id; for the close box the test makes no claim.
        if (!closeBox)
            QCOMPARE(gs_userid, QString());
    }

    // Choose, Enter, type, Enter, Enter: the keyboard alone logs in.
    void enterKeyChain()
    {
        Installation db;
        QVERIFY(db.ok);
        QVERIFY(addUser(db, "1", "u1", "张三", rt::Value(kHashAbc)));
        QWidget* afterList = nullptr;
        QWidget* afterPwd = nullptr;
        QString typed;
        QString selectedOnFocus;
        bool stillOpenAfterTwo = false;
        const bool went = runLogin([&](w_login* w) {
            choose(w, "张三");
            // Left incomplete on purpose, so that the keys typed later have to finish it.
            w->sle_pwd->setText("Abc1");
            QTest::keyClick(w->ddlb_user, Qt::Key_Return);
            afterList = w->focusWidget();
            selectedOnFocus = w->sle_pwd->selectedText();
            // Reaching the field selected its text, and typing would replace it; End drops the
            // selection, so "Abc1" and "23" make "Abc123".
            QTest::keyClick(w->sle_pwd, Qt::Key_End);
            QTest::keyClicks(w->sle_pwd, "23"); // other keys keep their effect
            typed = w->sle_pwd->text();
            // Key_Enter is the key of the number pad and Key_Return the main one; the chain uses
            // both.
            QTest::keyClick(w->sle_pwd, Qt::Key_Enter);
            afterPwd = w->focusWidget();
            stillOpenAfterTwo = w->isLive();
            // Shift held down must not keep Return from pressing the button.
            QTest::keyClick(w->cb_ok, Qt::Key_Return, Qt::ShiftModifier);
        });
        QVERIFY(afterList && afterList->objectName() == "sle_pwd");
        QCOMPARE(selectedOnFocus, QStringLiteral("Abc1"));
        QCOMPARE(typed, QStringLiteral("Abc123"));
        QVERIFY(afterPwd && afterPwd->objectName() == "cb_ok");
        QVERIFY(stillOpenAfterTwo);
        QVERIFY(went);
        QCOMPARE(gs_userid, QStringLiteral("u1"));
    }

    void focusSelectsTheFirstHundredCharacters()
    {
        Installation db;
        QVERIFY(db.ok);
        QString selected;
        int start = -1;
        runLogin([&](w_login* w) {
            // The letter changes right after the hundredth character, so a selection one too long
            // or too short shows up.
            w->sle_pwd->setText(QString(100, 'a') + QString(50, 'b'));
            // The text is selected when the field gains focus, so the focus first has to be
            // elsewhere.
            w->cb_ok->setFocus();
            w->sle_pwd->setFocus(Qt::TabFocusReason);
            selected = w->sle_pwd->selectedText();
            start = w->sle_pwd->selectionStart();
        });
        QCOMPARE(start, 0);
        QCOMPARE(selected, QString(100, 'a'));
    }

    void captionsFollowTheLanguage()
    {
        Installation db;
        QVERIFY(db.ok);
        // The key "确定 " keeps its trailing blank because the lookup does not trim the text; its
        // wording " OK " is trimmed and comes out as "OK".
        const QList<QPair<QString, QString>> rows = {
            {"用户账号", "User"}, {"密码", "Password"}, {"记住密码", "Remember"},
            {"确定 ", " OK "},    {"取消", "Cancel"},   {"Kelmora送货单管理系统", "Delivery Notes"}};
        int id = 9000;
        // The fixture's wording replaces any shipped row of the same text.
        for (const auto& [cn, en] : rows) {
            // The first row of a text wins, so a shipped row left in place could hide the one
            // inserted here.
            QVERIFY(db.exec("DELETE FROM t_sys_lang WHERE cn = ?", {rt::Value(cn)}));
            QVERIFY(db.exec("INSERT INTO t_sys_lang (IID, cn, ft, en) VALUES (?, ?, '', ?)",
                            {rt::Value(++id), rt::Value(cn), rt::Value(en)}));
        }
        gv_lang = QStringLiteral("3");
        // Loaded after the inserts and before the dialog opens, since the captions come from this
        // table and not from the database itself.
        startup::loadLanguageTable();
        QStringList seen;
        runLogin([&](w_login* w) {
            QTRY_VERIFY(w->hintDecided());
            seen << w->title() << w->st_title->text() << w->st_user->text() << w->st_2->text() << w->cbx_reg->text()
                 << w->cb_ok->text() << w->cb_cancel->text() << w->st_3->text() << w->st_msg->text();
            w->grab().save("/tmp/login_en.png");
        });
        // Put back before the comparison: a failing QCOMPARE leaves the function at once, and the
        // tests after it would run in English.
        gv_lang = QStringLiteral("1");
        QCOMPARE(seen,
                 QStringList({"Delivery Notes", "Delivery Notes", "User", "Password", "Remember", "OK", "Cancel",
                              "brixsoft", "初始账号admin 密码888888"}));
    }

    // The logo beside the title: a PNG shows as Qt's own reading of the file
    // shows it, a picture of another kind saved under the PNG's name still
    // shows, and without the file the place stays empty.
    void logo_data()
    {
        // An empty format means that no picture is written.
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG with transparency") << QByteArray("PNG");
        QTest::newRow("JPEG under the PNG's name") << QByteArray("JPG");
        QTest::newRow("no file") << QByteArray();
    }

    void logo()
    {
        QFETCH(QByteArray, format);
        Installation db;
        QVERIFY(db.ok);
        const QString file = db.folder.filePath(QStringLiteral("Image/brixapp.png"));
        if (!format.isEmpty()) {
            // Transparent ground, smoothed edges and a half-transparent brush give many degrees of
            // opacity, so a fault in handling them shows in the comparison.
            QImage picture(96, 60, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(200, 40, 40, 180));
            p.drawEllipse(4, 4, 88, 52);
            p.fillRect(30, 20, 36, 20, QColor(20, 90, 200));
            // Painting has to be finished before the picture is saved.
            p.end();
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            // The format given here overrides the file's suffix, so the second row writes JPEG
            // data into a file named .png.
            QVERIFY(picture.save(file, format.constData()));
        }
        QImage shown;
        runLogin([&](w_login* w) { shown = w->p_logo->pixmap().toImage(); });
        if (format.isEmpty()) {
            QVERIFY(shown.isNull());
            return;
        }
        // The height of 220 layout units is turned into pixels and the width follows the picture's
        // proportions of 96 to 60. Sizes are compared first, so a scaling error is reported as
        // such.
        const QImage expected =
            QPixmap(file).scaledToHeight(rt::unitsToPixels(220, rt::Axis::Y), Qt::SmoothTransformation).toImage();
        QVERIFY(!expected.isNull());
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(shown, expected);
    }

    void looksAsDesigned()
    {
        Installation db;
        QVERIFY(db.ok);
        gv_lang = QStringLiteral("1");
        startup::loadLanguageTable();
        QSize size;
        QString title;
        QStringList captions;
        runLogin([&](w_login* w) {
            size = w->size();
            title = w->title();
            captions << w->st_user->text() << w->st_2->text() << w->cbx_reg->text() << w->cb_ok->text()
                     << w->cb_cancel->text();
            w->grab().save("/tmp/login.png");
        });
        QCOMPARE(size, QSize(379, 261)); // 1733 x 1044 layout units
        QCOMPARE(title, QStringLiteral("Kelmora送货单管理系统"));
        // In simplified Chinese the captions come back untouched, so 确定 keeps its trailing blank
        // here.
        QCOMPARE(captions, QStringList({"用户账号", "密码", "记住密码", "确定 ", "取消"}));
    }
};

// A main of its own, because the login needs rt::Application instead of a plain QApplication. It
// is created before the test object and so outlives it and the LoginApp within.
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_login.moc"
