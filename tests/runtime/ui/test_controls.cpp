/*
 * Drives single-line edits and a command button with simulated keys and clicks, and checks focus,
 * selection and the handlers that run. Each test builds its own Form, a shown window holding two
 * edits and a button, and sets callbacks on onKey and onClicked where it needs them. Form's active
 * flag tells a test whether the window was really activated, which focus depends on. The last test
 * lets a handler throw and counts the messages that are shown for it.
 */
#include "runtime/core/error.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

class TestControls : public QObject {
    Q_OBJECT

    struct Form {
        rt::MainWindow window;
        rt::SingleLineEdit* sle_user;
        rt::SingleLineEdit* sle_pwd;
        rt::CommandButton* cb_ok;
        Form()
        {
            sle_user = new rt::SingleLineEdit(window.client());
            sle_user->setObjectName("sle_user");
            sle_user->setGeometry(10, 10, 200, 24);
            sle_pwd = new rt::SingleLineEdit(window.client());
            sle_pwd->setObjectName("sle_pwd");
            sle_pwd->setGeometry(10, 40, 200, 24);
            sle_pwd->setEchoMode(QLineEdit::Password);
            sle_pwd->setSelectOnFocus(true);
            cb_ok = new rt::CommandButton("确定 ", window.client());
            cb_ok->setObjectName("cb_ok");
            cb_ok->setGeometry(10, 70, 80, 24);
            // The qualified call takes QWidget's own resize, so 300 by 120 are pixels, like the
            // geometries above.
            window.QWidget::resize(300, 120);
            window.show();
            window.activateWindow();
            // A QVERIFY here would only leave the constructor, so the outcome is kept for the test
            // to check.
            active = QTest::qWaitForWindowActive(&window);
        }
        bool active = false;
    };

private Q_SLOTS:
    void selectAllOnFocusTakesTheFirstHundred_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("selected");
        QTest::newRow("150 characters") << 150 << 100;
        QTest::newRow("100 characters") << 100 << 100;
        QTest::newRow("short") << 6 << 6;
        // An empty edit has no selection, so the test expects a selectionStart of -1 here instead
        // of 0.
        QTest::newRow("empty") << 0 << 0;
    }
    void selectAllOnFocusTakesTheFirstHundred()
    {
        QFETCH(int, length);
        QFETCH(int, selected);
        Form f;
        QVERIFY(f.active);
        f.sle_pwd->setText(QString(length, QLatin1Char('x')));
        // The focus must be elsewhere first, or the next setFocus would change nothing and no
        // focus event would select the text.
        f.sle_user->setFocus();
        f.sle_pwd->setFocus(); // by code
        QCOMPARE(f.sle_pwd->selectionLength(), selected);
        QCOMPARE(f.sle_pwd->selectionStart(), selected ? 0 : -1);
        f.sle_user->setFocus();
        QTest::mouseClick(f.sle_pwd, Qt::LeftButton, {}, QPoint(5, 12)); // by mouse
        QCOMPARE(f.sle_pwd->selectionLength(), selected);
        // The edit has the focus already, so the setFocus below brings no new selection; the click
        // that follows must not bring one either.
        f.sle_pwd->deselect();
        f.sle_pwd->setFocus();
        QTest::mouseClick(f.sle_pwd, Qt::LeftButton, {}, QPoint(5, 12)); // a click in a focused edit places the caret
        QCOMPARE(f.sle_pwd->selectionLength(), 0);
    }

    void enterChainOfTheLogin()
    {
        Form f;
        QVERIFY(f.active);
        int clicks = 0;
        rt::enterMovesFocus(f.sle_user, f.sle_pwd);
        // Both Return and the keypad's Enter have to arrive as 13, since the test sends the latter
        // to this edit.
        f.sle_pwd->onKey = [&](int key, int) {
            if (key == 13)
                f.cb_ok->setFocus();
        };
        f.cb_ok->onClicked = [&] { ++clicks; };
        f.cb_ok->onKey = [&](int key, int) {
            if (key == 13)
                f.cb_ok->triggerClicked();
        };
        f.sle_pwd->setText("secret");
        f.sle_user->setFocus();
        QTest::keyClicks(f.sle_user, "ab"); // other keys keep their ordinary effect
        QCOMPARE(f.sle_user->text(), QString("ab"));
        QTest::keyClick(f.sle_user, Qt::Key_Return, Qt::ShiftModifier); // Shift+Enter is Enter
        QVERIFY(f.sle_pwd->hasFocus());
        QCOMPARE(f.sle_pwd->selectionLength(), 6);
        QTest::keyClick(f.sle_pwd, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(f.cb_ok->hasFocus());
        // The Enter that moved the focus to the button must not press it as well.
        QCOMPARE(clicks, 0);
        QTest::keyClick(f.cb_ok, Qt::Key_Return);
        QCOMPARE(clicks, 1);
        QTest::mouseClick(f.cb_ok, Qt::LeftButton);
        QCOMPARE(clicks, 2);
    }

    void buttonWithoutEnterBindingIgnoresEnter()
    {
        Form f;
        int clicks = 0;
        f.cb_ok->onClicked = [&] { ++clicks; };
        f.cb_ok->setFocus();
        QTest::keyClick(f.cb_ok, Qt::Key_Return);
        // Having the focus is not enough: without an onKey handler that calls triggerClicked,
        // Enter leaves the count at 0.
        QCOMPARE(clicks, 0);
    }

    // A disabled button does nothing, whether it is clicked or its clicked
    // event is sent by name; enabled again, both run it.
    void disabledButtonDoesNothing_data()
    {
        QTest::addColumn<bool>("parent");
        QTest::newRow("button disabled") << false;
        QTest::newRow("the area holding it disabled") << true;
    }
    void disabledButtonDoesNothing()
    {
        QFETCH(bool, parent);
        Form f;
        QVERIFY(f.active);
        int clicks = 0;
        f.cb_ok->onClicked = [&] { ++clicks; };
        // Disabling the client area disables the button inside it too, though the button's own
        // setting is untouched.
        QWidget* off = parent ? f.window.client() : f.cb_ok;
        off->setEnabled(false);
        QTest::mouseClick(f.cb_ok, Qt::LeftButton);
        f.cb_ok->triggerClicked();
        QCOMPARE(clicks, 0);
        off->setEnabled(true);
        QTest::mouseClick(f.cb_ok, Qt::LeftButton);
        f.cb_ok->triggerClicked();
        // One mouse click and one triggerClicked after enabling make 2; the pair sent while
        // disabled added nothing.
        QCOMPARE(clicks, 2);
    }

    void failingHandlerStopsOnlyItsEvent()
    {
        tarvo::test::ScriptedDialogs dialogs;
        Form f;
        f.window.setTitle("w_login");
        f.cb_ok->onClicked = [] { throw rt::RuntimeError("对象为空", rt::RuntimeError::NullObject); };
        QTest::mouseClick(f.cb_ok, Qt::LeftButton);
        f.cb_ok->triggerClicked();
        // One message for the mouse click and one for triggerClicked: the first failure neither
        // escapes into the test nor keeps the second event from running.
        QCOMPARE(dialogs.messages().shown().size(), 2);
        QVERIFY(dialogs.messages().shown().first().text.contains("cb_ok.clicked"));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestControls test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_controls.moc"
