// Leaving the program from the main window with module windows open: every
// window closes, each asking what its own close asks, and the program ends;
// a window kept open keeps the program.

#include "business/delivery/w_bill_edit.h"
#include "business/delivery/w_bill_list.h"
#include "frame/w_user.h"
#include "runtime/app/appobject.h"
#include "runtime/app/session.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/frame/test_w_frame_support.h"

#include <QtTest>

namespace {

QStringList g_log;

// The program as the client starts it, as far as leaving it goes: its main
// window, and its close (the client's backup) logged.
class App : public rt::ApplicationObject {
    Q_OBJECT
public:
    void open(const QString&) override { rt::open(QStringLiteral("w_frame")); }
    void close() override { g_log << QStringLiteral("program close"); }
};

template <class T> T* openWindow()
{
    for (QObject* o : rt::Session::instance().openWindows())
        if (auto* w = qobject_cast<T*>(o); w && w->isLive())
            return w;
    return nullptr;
}

// Types text into the focused field, a key event per character, as a
// keyboard with an input method sends them.
void type(const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
    QApplication::processEvents();
}

// Clicks the desk icon that opens className, in whichever group holds it.
bool launch(w_frame* frame, const QString& className)
{
    for (int row = 1; row <= frame->dw_menu->rowCount(); ++row) {
        frame->fu_setdesk(row);
        for (int n = 1; n <= 30; ++n) {
            const QString p = QStringLiteral("p_%1").arg(n);
            if (frametest::dwText(frame->dw_desk, p, "tag") == className) {
                frame->dw_desk->triggerEvent("clicked", {0, 0, 0, p});
                QApplication::processEvents();
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestProgramExit : public QObject {
    Q_OBJECT
    QList<int> m_quits;
    std::unique_ptr<clienttest::Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;

private slots:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init()
    {
        clienttest::resetSession(&m_quits);
        m_quits.clear();
        g_log.clear();
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        QVERIFY(db->ok);
        frametest::loggedIn(QStringLiteral("admin"), QStringLiteral("admin"));
    }
    void cleanup()
    {
        for (QObject* o : rt::Session::instance().openWindows())
            if (auto* e = qobject_cast<bizcore::DocumentEditor*>(o); e && e->isLive())
                e->markUnchanged();
        clienttest::resetSession(nullptr);
        dialogs.reset();
        db.reset();
    }

    // 退出系统 → 是 with 用户管理 open: it closes with the main window and
    // the program ends, its close after the windows.
    void exitClosesAModuleWindow()
    {
        App app;
        QVERIFY(rt::Session::instance().start(&app, QString()));
        w_frame* frame = openWindow<w_frame>();
        QVERIFY(frame);
        QVERIFY(launch(frame, QStringLiteral("w_user")));
        QVERIFY(openWindow<w_user>());
        dialogs->messages().answer(1); // 是: leave
        frame->st_exit->onClicked();
        QTRY_COMPARE(m_quits, QList<int>{0});
        QCOMPARE(dialogs->messages().texts().size(), 1);
        QVERIFY(!openWindow<w_frame>());
        QVERIFY(!openWindow<w_user>());
        QCOMPARE(rt::Session::instance().openTopLevelCount(), 0);
        QCOMPARE(g_log, QStringList{"program close"});
    }

    // 退出系统 → 是 with the delivery-note list and a new note typed from
    // its 新增: the note asks "是否保存？"; No closes it, the list and the
    // main window and the program ends; Cancel keeps all three, the typing
    // too, and the program runs on.
    void exitAsksTheEditorFirst_data()
    {
        QTest::addColumn<int>("answer"); // to "是否保存？": 2 No, 3 Cancel
        QTest::newRow("no") << 2;
        QTest::newRow("cancel") << 3;
    }
    void exitAsksTheEditorFirst()
    {
        QFETCH(int, answer);
        App app;
        QVERIFY(rt::Session::instance().start(&app, QString()));
        w_frame* frame = openWindow<w_frame>();
        QVERIFY(frame);
        QVERIFY(launch(frame, QStringLiteral("w_bill_list")));
        auto* list = openWindow<w_bill_list>();
        QVERIFY(list);
        list->ue_new();
        QApplication::processEvents();
        w_bill_edit* editor = openWindow<w_bill_edit>();
        QVERIFY(editor);
        editor->sle_custname->setFocus(Qt::OtherFocusReason);
        type(QStringLiteral("手写的客户"));

        dialogs->messages().answer(1); // 是: leave
        dialogs->messages().answer(answer);
        frame->st_exit->onClicked();
        QApplication::processEvents();
        QCOMPARE(dialogs->messages().texts().size(), 2);
        QCOMPARE(dialogs->messages().texts().at(1), QStringLiteral("是否保存？"));
        if (answer == 2) {
            QTRY_COMPARE(m_quits, QList<int>{0});
            QVERIFY(!openWindow<w_frame>());
            QVERIFY(!openWindow<w_bill_list>());
            QVERIFY(!openWindow<w_bill_edit>());
            QCOMPARE(rt::Session::instance().openTopLevelCount(), 0);
            QCOMPARE(g_log, QStringList{"program close"});
        } else {
            QTest::qWait(50);
            QVERIFY(m_quits.isEmpty());
            QVERIFY(openWindow<w_frame>());
            QCOMPARE(openWindow<w_bill_list>(), list);
            QCOMPARE(openWindow<w_bill_edit>(), editor);
            QCOMPARE(editor->sle_custname->text(), QStringLiteral("手写的客户"));
            QVERIFY(g_log.isEmpty());
        }
    }
};

QTEST_MAIN(TestProgramExit)
#include "test_program_exit.moc"
