// Esc on a window and a dialog whose native window another program
// destroyed: what the window base does with both, whatever the window.

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/units.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace {

QStringList g_log;
QString g_buttons; // "caption|caption", the buttons the next window makes
// When set, the window's own key event closes it on Esc, to show that this event comes before the
// search for a cancel button.
bool g_keyTakesEsc = false;

// Shared behaviour for a main window and a dialog, so both get the same buttons and log. The
// toolkit's meta-object compiler does not take class templates, so Q_OBJECT stands in the two
// concrete classes below.
template <class Base> class w_buttons : public Base {
public:
    void open() override
    {
        int x = 10;
        // Empty parts are skipped, so an empty g_buttons makes no button at all. The others stand
        // in a row at x = 10, 100, 190, each 80 wide.
        for (const QString& caption : g_buttons.split(u'|', Qt::SkipEmptyParts)) {
            auto* b = new rt::CommandButton(caption, this->client());
            b->setGeometry(x, 10, 80, 24);
            x += 90;
            // The caption is captured by value, because the loop variable is gone when the click
            // comes. The entry is logged before the close, which gives "clicked ..." and then
            // "close".
            b->onClicked = [this, caption] {
                g_log << QStringLiteral("clicked ") + caption;
                rt::close(this);
            };
        }
    }
    void key(int key, int) override
    {
        if (g_keyTakesEsc && key == 27) {
            g_log << QStringLiteral("key closes");
            rt::close(this);
        }
    }
    void close() override { g_log << QStringLiteral("close"); }
};

class w_esc_main : public w_buttons<rt::MainWindow> {
    Q_OBJECT
};
class w_esc_dialog : public w_buttons<rt::ResponseWindow> {
    Q_OBJECT
};

// Set to show maximised by its open event, as the till is.
class w_maximised : public rt::MainWindow {
    Q_OBJECT
public:
    // The designed size is set in the constructor, before open asks for the maximised state, so
    // that there is a normal size to go back to.
    w_maximised() { resizeUnits(4050, 2420); }
    void open() override { setWindowState(windowState() | Qt::WindowMaximized); }
};

void pressEsc(QWidget* w)
{
    // Keys go to the widget with the focus, as with a real keyboard, if it lies inside this
    // window. Otherwise the window itself gets the key, so a focus left elsewhere does not swallow
    // it.
    QWidget* target = QApplication::focusWidget();
    if (!target || !w->isAncestorOf(target))
        target = w;
    QTest::keyClick(target, Qt::Key_Escape);
    QApplication::processEvents();
}

} // namespace

class TestWindowEsc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        rt::Registrar test(rt::ClassRegistry::global(), "testlib");
        test.window<w_esc_main>("w_esc_main");
        test.window<w_esc_dialog>("w_esc_dialog");
        test.window<w_maximised>("w_maximised");
    }
    void init()
    {
        g_log.clear();
        g_keyTakesEsc = false;
        rt::Session::instance().reset();
    }
    void cleanup()
    {
        for (QObject* w : rt::Session::instance().openWindows())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rt::Session::instance().reset();
    }

    // Each row gives the window class, its buttons, and the log expected from Esc. A dialog with
    // no cancel or close button still closes, as by its close box, but a main window stays open.
    // The column "closed" says which, and "log" leaves out the close that the test does itself.
    void escIsTheCancelOrCloseButton_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<bool>("keyTakesEsc");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("closed");
        const QStringList none;
        QTest::newRow("dialog 取消(&C)") << "w_esc_dialog"
                                         << "确定(&O)|取消(&C)" << false << QStringList{"clicked 取消(&C)", "close"}
                                         << true;
        QTest::newRow("dialog 关闭(Esc)")
            << "w_esc_dialog"
            << "查询|关闭(Esc)" << false << QStringList{"clicked 关闭(Esc)", "close"} << true;
        QTest::newRow("dialog without one: its close box") << "w_esc_dialog"
                                                           << "确定(&O)" << false << QStringList{"close"} << true;
        // The button is there but is not clicked: the key event has already closed the window, so
        // "clicked" must be missing from the log.
        QTest::newRow("dialog whose key event takes Esc")
            << "w_esc_dialog"
            << "取消" << true << QStringList{"key closes", "close"} << true;
        QTest::newRow("window 关闭") << "w_esc_main"
                                     << "新增|关闭" << false << QStringList{"clicked 关闭", "close"} << true;
        // Esc does not press this button, so the window stays open and the log is empty until the
        // test closes it.
        QTest::newRow("window 退出 is no cancel") << "w_esc_main"
                                                  << "退出" << false << none << false;
        QTest::newRow("window without buttons") << "w_esc_main"
                                                << "" << false << none << false;
    }
    void escIsTheCancelOrCloseButton()
    {
        QFETCH(QString, cls);
        QFETCH(QString, buttons);
        QFETCH(bool, keyTakesEsc);
        QFETCH(QStringList, log);
        QFETCH(bool, closed);
        g_buttons = buttons;
        g_keyTakesEsc = keyTakesEsc;
        bool stillOpen = false;
        // Set up before the open, since opening the dialog blocks: the timer then fires inside the
        // dialog's own loop. For the main window, open returns at once and the processEvents call
        // below lets it fire. Either way it runs while the captured locals still exist.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(cls));
            QVERIFY(w);
            pressEsc(w);
            stillOpen = w->isLive();
            if (stillOpen)
                rt::close(w); // a dialog's loop must end for the test to go on
        });
        rt::open(cls);
        if (cls == u"w_esc_main")
            QApplication::processEvents();
        // A window that stayed open was closed by the timer's code, which logs one "close". For
        // the row with no buttons the expected list therefore grows from empty to one entry.
        if (!closed)
            log << QStringLiteral("close"); // the test's own close
        QCOMPARE(g_log, log);
        QCOMPARE(stillOpen, !closed);
    }

    // A window its open event maximises is restored to its designed size,
    // not to the toolkit's default.
    void maximisedWindowRestoresToItsDesignedSize()
    {
        auto* w = rt::open(QStringLiteral("w_maximised")).get();
        QVERIFY(w);
        // The window system may apply the maximised state later, so it is waited for; restoring
        // earlier would prove nothing.
        QTRY_VERIFY(w->isMaximized());
        // Must use the same units as the constructor. The width is not a whole number of pixels,
        // 4050 * 7 / 32 being about 885.9, so the expected value has to take the rounding of
        // unitsToPixels.
        const QSize designed(rt::unitsToPixels(4050, rt::Axis::X), rt::unitsToPixels(2420, rt::Axis::Y));
        w->showNormal();
        QApplication::processEvents();
        QCOMPARE(w->size(), designed);
        rt::close(w);
    }

    // xdotool windowclose, a killed client's window: the window system
    // destroys the native window without a close request.
    void dialogDestroyedFromOutsideEndsItsModality()
    {
        g_buttons = QStringLiteral("取消");
        // A plain toolkit window that the runtime does not know. It serves as the counterexample:
        // reporting its native id as destroyed must return false.
        QWidget top;
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        bool returned = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_esc_dialog")));
            QVERIFY(w);
            QVERIFY(QApplication::activeModalWidget() == w);
            QVERIFY(!rt::windowDestroyedOutside(quintptr(top.winId()))); // not one of ours
            // internalWinId reads the id the window already has, while winId could create a native
            // window. The call has to end the dialog's loop, so that the open below returns.
            QVERIFY(rt::windowDestroyedOutside(quintptr(w->internalWinId())));
        });
        // A guard so that a failure does not hang the test.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget()))
                rt::close(w);
        });
        // Started before the blocking open. If the dialog is still modal after 3000 ms, the guard
        // closes it.
        guard.start(3000);
        rt::open(QStringLiteral("w_esc_dialog"));
        // A single-shot timer is inactive once it has fired. Still active here means that the open
        // returned by itself and not through the guard.
        returned = guard.isActive();
        QVERIFY2(returned, "the open call did not return when the window went");
        QCOMPARE(g_log, QStringList{"close"}); // closed without a click or a question
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Checked both for widgets and for native windows, after the deferred delete: a modal
        // entry left in either would go on blocking input to the other windows.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QGuiApplication::modalWindow());
        QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("w_esc_dialog")));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWindowEsc test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_esc.moc"
