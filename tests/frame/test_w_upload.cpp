/*
 * Drives the upgrade window w_upload, first by itself and then from the desk of the main window.
 * withUpload opens it modally, runs a script on it and closes it by its exit button if the script
 * has not. Only closeBoxLeavesTheDeskWorking goes without that helper: it sends mouse events to
 * the native windows, so that a block left behind by the dialog would show. WatchingDialogs ties
 * each message to the state of the progress bar at that moment.
 */
#include "client/startup.h"
#include "frame/w_upload.h"
#include "runtime/ui/application.h"
#include "tests/frame/test_w_frame_support.h"

#include <QSignalSpy>
#include <QWindow>

using clienttest::Installation;

namespace {

// The message expected after a run in simplified Chinese; the translated runs spell out their own.
const QString kDone = QStringLiteral("当前安装的版本：6.0");

// Notes where the bar stood while each message was up.
class WatchingDialogs : public tarvo::test::ScriptedDialogs {
public:
    rt::ProgressBar* bar = nullptr;
    QList<int> positionsAtMessage;
    int messageBox(const rt::MessageBoxRequest& request) override
    {
        // The position is taken before the base class answers, while the message is still up.
        // Later would be too late, since the bar is back at 0 once the click is done. Without a
        // bar -1 is noted, which no real position equals.
        positionsAtMessage << (bar ? bar->position() : -1);
        return ScriptedDialogs::messageBox(request);
    }
};

// A click as the window system delivers it, to the top-level window: a
// window blocked by a modal one never gets it.
void userClick(QWidget* target, const QPoint& at)
{
    QWidget* top = target->window();
    // The event goes to the native window, so the point is translated from the target's
    // coordinates to the top-level window's. windowHandle() is null until that window has been
    // created, so the window must have been shown before.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, at), 20);
}

// Turns the position in the caption list into a slot number from 1. A caption at index 2 gives
// slot 3, whose picture is "p_3"; a missing one gives -1 + 1 = 0, which the caller checks for.
int deskSlot(w_frame* w, const QString& caption)
{
    const QStringList captions = frametest::deskCaptions(w);
    return int(captions.indexOf(caption)) + 1;
}

// Same counting as deskSlot: grid rows start at 1, and 0 means that the menu has no such id.
int menuRow(w_frame* w, int iid) { return int(frametest::menuIds(w).indexOf(iid)) + 1; }

} // namespace

class TestWUpload : public QObject {
    Q_OBJECT

    // Opens the window modally and runs script on it; the window is closed
    // by its exit button afterwards.
    void withUpload(const std::function<void(w_upload*)>& script)
    {
        // Registered before rt::open, which does not return while the window is open.
        clienttest::whenModal([script] {
            auto* w = clienttest::openWindow<w_upload>("w_upload");
            if (!w)
                return;
            script(w);
            // Skipped when the script has closed the window itself; otherwise this click lets
            // rt::open return.
            if (w->isLive())
                w->cb_restore->triggerClicked();
        });
        rt::open(QStringLiteral("w_upload"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_lang = "1";
    }

    // Clicks start twice in one window and records each value the bar takes, so that a second run
    // starting from a leftover position would show.
    void startRunsTheBarToTheEndThenBackToZero()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        WatchingDialogs dialogs;
        QList<int> run;
        int maxAfter = 0, posAfter = -1;
        int logRows = db.value("SELECT COUNT(*) FROM T_Sys_Log").toLong();
        withUpload([&](w_upload* w) {
            QCOMPARE(w->hpb_1->maxPosition(), 100);
            QCOMPARE(w->hpb_1->position(), 0);
            dialogs.bar = w->hpb_1;
            // valueChanged is emitted only when the value really differs. A click that starts with
            // the bar at 0 therefore records no 0 at its beginning, only the one at its end.
            QObject::connect(w->hpb_1, &QProgressBar::valueChanged, [&](int v) { run << v; });
            for (int click = 0; click < 2; ++click)
                w->cb_backup->triggerClicked();
            maxAfter = w->hpb_1->maxPosition();
            posAfter = w->hpb_1->position();
        });
        // What one click must record: 1 to 1000 and then 0, which makes 1001 values. Two clicks
        // give the same list twice, 2002 values.
        QList<int> once;
        for (int i = 1; i <= 1000; ++i)
            once << i;
        once << 0;
        QCOMPARE(run, once + once); // the second click runs again from 1
        QCOMPARE(maxAfter, 1000);
        QCOMPARE(posAfter, 0);
        QCOMPARE(dialogs.messages().texts(), QStringList({kDone, kDone}));
        // Both messages came up with the bar full, so the return to 0 happens after the message
        // has been answered.
        QCOMPARE(dialogs.positionsAtMessage, QList<int>({1000, 1000}));
        QCOMPARE(dialogs.messages().shown().first().title, gs_msgtitle);
        QCOMPARE(dialogs.messages().shown().first().buttons, QStringLiteral("ok"));
        QCOMPARE(db.value("SELECT COUNT(*) FROM T_Sys_Log").toLong(), logRows); // nothing written
    }

    void exitCloses()
    {
        Installation db;
        QVERIFY(db.ok);
        startup::loadLanguageTable();
        bool closed = false;
        withUpload([&](w_upload* w) {
            w->cb_restore->triggerClicked();
            // Asked inside the script, where the pointer is still good. withUpload then finds the
            // window no longer live and does not click exit again.
            closed = w->isClosed();
        });
        QVERIFY(closed);
    }

    // Opened from the desk as a user opens it and closed by the close box of
    // its title bar (the close event the window system sends), more than
    // once: each time the main window is active again and takes clicks, and
    // nothing of the dialog stays behind.
    void closeBoxLeavesTheDeskWorking()
    {
        Installation db;
        QVERIFY(db.ok);
        frametest::loggedIn("admin", "admin");
        tarvo::test::ScriptedDialogs dialogs;
        w_frame* frame = frametest::openFrame();
        QVERIFY(frame);
        // The clicks below need the frame's native window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        // The upgrade icon belongs to the menu group with id 99. That group has to be clicked
        // first, or the desk shows another group's captions and the slot comes out as 0.
        const int system = menuRow(frame, 99);
        QVERIFY(system > 0);
        userClick(frame->dw_menu->viewport(), frame->dw_menu->objectRect("c_image", system).center());
        const int slot = deskSlot(frame, QStringLiteral("在线升级"));
        QVERIFY2(slot > 0, qPrintable(frametest::deskCaptions(frame).join(',')));
        const QStringList systemDesk = frametest::deskCaptions(frame);
        // The icon's centre in the frame's own coordinates, worked out once. It holds for both
        // rounds because each of them ends with the same group on the desk.
        const QPoint icon = frame->dw_desk->viewport()->mapTo(
            frame, frame->dw_desk->objectRect(QStringLiteral("p_%1").arg(slot), 0).center());

        for (int round = 1; round <= 2; ++round) {
            QPointer<w_upload> seen;
            bool wasModal = false;
            bool ownedByTheFrame = false;
            // Capturing by reference works because the script runs before the press below and its
            // event handling are over, while the locals of this round still exist.
            clienttest::whenModal([&] {
                seen = clienttest::openWindow<w_upload>("w_upload");
                if (!seen)
                    return;
                // Modality and owner are noted while the dialog is up; after the close there is
                // nothing left to ask.
                wasModal = QApplication::activeModalWidget() == seen;
                ownedByTheFrame = seen->parentWidget() == frame;
                // The button comes up over the main window, which the dialog
                // blocks; then the title bar's close box is clicked.
                QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, icon, 20);
                seen->windowHandle()->close();
            });
            // Only the press is sent here. The dialog has opened and closed by the end of these
            // two lines, so the release is sent from inside the script.
            QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, icon, 20);
            QCoreApplication::processEvents();
            QVERIFY2(wasModal, qPrintable(QString::number(round)));
            QVERIFY2(ownedByTheFrame, qPrintable(QString::number(round)));
            QVERIFY(!clienttest::openWindow<w_upload>("w_upload"));
            // The guarded pointer turns null only when the object is destroyed, so a window that
            // was merely hidden fails here.
            QVERIFY(seen.isNull());
            // Widgets and native windows each keep their own record of what is modal. A leftover
            // in either could block the main window, so both must be empty.
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QCOMPARE(QGuiApplication::modalWindow(), nullptr);
            QCOMPARE(rt::activeWindow(), frame);

            // A group of the desk switches on a click, and back.
            userClick(frame->dw_menu->viewport(), frame->dw_menu->objectRect("c_image", 1).center());
            QVERIFY(frametest::deskCaptions(frame) != systemDesk);
            // Besides proving that clicks arrive, this brings back the desk on which the next
            // round presses the icon.
            userClick(frame->dw_menu->viewport(), frame->dw_menu->objectRect("c_image", system).center());
            QCOMPARE(frametest::deskCaptions(frame), systemDesk);
        }
        QVERIFY(dialogs.messages().shown().isEmpty());
    }

    void captionsTranslated_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("message");
        QTest::newRow("simplified") << "1" << QStringList{"在线升级", "开始升级", "退出"} << kDone;
        QTest::newRow("traditional") << "2" << QStringList{"在線升級", "開始升級", "退出"} << "當前安裝的版本：6.0";
        QTest::newRow("english") << "3" << QStringList{"Upgrade", "Start Upgrade", "Exit"} << "Installed version: 6.0";
    }
    // Opens the window once per language. The captions are collected in the order of the expected
    // list: title, start button, exit button.
    void captionsTranslated()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, captions);
        QFETCH(QString, message);
        Installation db;
        QVERIFY(db.ok);
        gv_lang = lang;
        startup::loadLanguageTable();
        tarvo::test::ScriptedDialogs dialogs;
        QStringList seen;
        withUpload([&](w_upload* w) {
            seen << w->title() << w->cb_backup->text() << w->cb_restore->text();
            w->cb_backup->triggerClicked();
        });
        QCOMPARE(seen, captions);
        QCOMPARE(dialogs.messages().texts(), QStringList{message});
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWUpload test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_upload.moc"
