/*
 * Drives the password prompt w_pwd as its user would, by click, Enter or close box, and checks
 * what it leaves in rt::message() and whether askAuthorisationPassword() then grants. The same
 * scripted answer serves both: first on the prompt opened directly, then on the one the
 * authorisation opens itself. Each test creates its own Installation, and cleanup() resets the
 * session between them.
 */
#include "business/documents/authorisation.h"
#include "business/documents/w_pwd.h"
#include "runtime/app/message.h"
#include "runtime/ui/controls.h"
#include "tests/business/devices/devices_fixture.h"

#include <QTest>

using clienttest::Installation;

class TestWPwd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(devtest::loadLibraries()); }
    void cleanup()
    {
        devtest::cancelPending();
        clienttest::resetSession(nullptr);
    }

    // How the prompt answers, and what the authorisation makes of it with
    // the password "pw 1" set.
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how"); // click, enter, box
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("granted");
        // The right password was typed, yet closing discards it: the text comes back empty and
        // nothing is granted.
        QTest::newRow("the close box: empty and cancelled") << "pw 1"
                                                            << "box"
                                                            << "" << true << false;
        QTest::newRow("Enter is the click") << "pw 1"
                                            << "enter"
                                            << "pw 1" << false << true;
        QTest::newRow("the click") << "pw 1"
                                   << "click"
                                   << "pw 1" << false << true;
        // The entry is not trimmed, neither by the prompt nor before the comparison, so " pw 1 "
        // does not equal "pw 1".
        QTest::newRow("blanks are kept") << " pw 1 "
                                         << "click"
                                         << " pw 1 " << false << false;
        QTest::newRow("a wrong entry refuses") << "pw 2"
                                               << "enter"
                                               << "pw 2" << false << false;
        // Gives the same empty text as the close box; the cancelled flag is what tells the two
        // apart.
        QTest::newRow("empty confirmed") << ""
                                         << "click"
                                         << "" << false << false;
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, cancelled);
        QFETCH(bool, granted);
        Installation db;
        QVERIFY(db.ok);
        // The password has to be stored before the authorisation is asked, as the entry is judged
        // against it.
        QVERIFY(db.exec(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"),
                        {rt::Value(QStringLiteral("pw 1")), rt::Value(QStringLiteral("45"))}));
        // For "box" this types the text and does no more, leaving the window open for the caller
        // to close.
        auto answer = [typed, how](w_pwd* w) {
            w->sle_pwd->setText(typed);
            if (how == u"enter")
                QTest::keyClick(w->sle_pwd, Qt::Key_Return);
            else if (how == u"click")
                w->cb_ok->triggerClicked();
        };
        devtest::runDialog<w_pwd>(QStringLiteral("w_pwd"), answer);
        QCOMPARE(rt::message().stringParm.toString(), text);
        // The answer travels twice, as plain text and as an object with the cancelled flag. Both
        // are checked here, before the second prompt replaces the message.
        const auto* a = rt::message().object<bizcore::PasswordAnswer>();
        QVERIFY(a);
        QCOMPARE(a->cancelled, cancelled);
        QCOMPARE(a->text, text);
        // Registered ahead of the call below, which does not return until its modal prompt has
        // been answered.
        devtest::whenModal<w_pwd>([answer](w_pwd* w) {
            answer(w);
            // A click or Enter has already ended the prompt; closing is left for the "box" case.
            if (w->isLive())
                w->QWidget::close();
        });
        QCOMPARE(bizcore::askAuthorisationPassword(), granted);
    }

    // Each opening starts empty; the label, the frame and the tab order.
    void eachOpening()
    {
        Installation db;
        QVERIFY(db.ok);
        // Leaves "x" typed but unconfirmed, so a prompt that kept its text would show it at the
        // second opening.
        devtest::runDialog<w_pwd>(QStringLiteral("w_pwd"), [](w_pwd* w) { w->sle_pwd->setText(QStringLiteral("x")); });
        QString second, label;
        QWidget* afterTab = nullptr;
        bool framed = false;
        devtest::runDialog<w_pwd>(QStringLiteral("w_pwd"), [&](w_pwd* w) {
            second = w->sle_pwd->text();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->sle_pwd));
            label = w->st_pwd->text();
            QTest::keyClick(w->sle_pwd, Qt::Key_Tab);
            afterTab = QApplication::focusWidget();
            // A widget's geometry is relative to its parent, so these comparisons rely on the
            // frame, label and field sharing one.
            framed = w->gb_1 && w->gb_1->geometry().contains(w->sle_pwd->geometry())
                && w->gb_1->geometry().contains(w->st_pwd->geometry());
        });
        QCOMPARE(second, QString());
        QCOMPARE(label, QStringLiteral("密码："));
        QVERIFY(afterTab && afterTab->objectName() == u"cb_ok");
        QVERIFY(framed);
        // The second prompt was never confirmed, so it too answers with empty text.
        QCOMPARE(rt::message().stringParm.toString(), QString());
    }
};

QTEST_MAIN(TestWPwd)
#include "test_w_pwd.moc"
