// The wait cursor over a road, told by the database layer of its waits: the
// test stands in for the layer, calling the interface's hook as a statement
// waits, with the waits' lengths it chose.

#include "runtime/sql/transaction.h"
#include "runtime/ui/serverwait.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

bool waitCursor()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// One statement's wait of ms as the engine waits it: the hook told as it
// begins, each time it asked to hear again within the wait, and as it ends.
// between: run as the wait is half way.
void wait(int ms, const std::function<void()>& between = {})
{
    const rt::ServerWaitSignal tell = rt::serverWaitSignal();
    int at = 0;
    bool ran = false;
    for (int next = tell(true, 0); next >= 0 && at + next <= ms;) {
        at += std::max(next, 1);
        next = tell(true, at);
        if (between && !ran && at >= ms / 2) {
            ran = true;
            between();
        }
    }
    if (between && !ran)
        between();
    tell(false, ms);
}

// What the window system hands on as the event loop takes events again: a
// click on widget, keys typed into window ("\r" for Return).
void clickIn(QWidget* widget)
{
    QWindow* w = widget->window()->windowHandle();
    const QPointF at = QPointF(widget->mapTo(widget->window(), widget->rect().center()));
    const QPointF global = QPointF(widget->mapToGlobal(widget->rect().center()));
    qt_handleMouseEvent(w, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, 0);
    qt_handleMouseEvent(w, at, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, 0);
}
void typeIn(QWindow* w, const QString& keys)
{
    for (const QChar c : keys) {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        qt_handleKeyEvent(w, QEvent::KeyPress, key, {}, QString(c));
        qt_handleKeyEvent(w, QEvent::KeyRelease, key, {}, QString(c));
    }
}

// The event loop is idle: the road ends.
void idle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class TestServerWait : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        rt::watchServerWaits();
        QVERIFY(rt::serverWaitSignal());
    }
    void cleanup()
    {
        idle();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The waits of one road summed, however many; "|" is the event loop
    // idle between them.
    void cursorOverTheRoad_data()
    {
        QTest::addColumn<QString>("waits");
        QTest::addColumn<bool>("shows");
        QTest::newRow("one short wait") << "250" << false;
        QTest::newRow("one long wait") << "350" << true;
        QTest::newRow("two short waits past it") << "200 150" << true;
        QTest::newRow("seven of 50 ms") << "50 50 50 50 50 50 50" << true;
        QTest::newRow("six of 50 ms") << "50 50 50 50 50 40" << false;
        QTest::newRow("the loop took an event between") << "200 | 150" << false;
        QTest::newRow("past it after the loop took one") << "200 | 150 200" << true;
    }
    void cursorOverTheRoad()
    {
        QFETCH(QString, waits);
        QFETCH(bool, shows);
        bool shown = false;
        for (const QString& w : waits.split(u' ')) {
            if (w == QLatin1String("|")) {
                idle();
                QVERIFY(!waitCursor());
                continue;
            }
            wait(w.toInt(), [&] { shown = waitCursor(); });
        }
        // Shown from inside the wait that passed it to the road's end, the
        // work between its waits included.
        QCOMPARE(shown, shows);
        QCOMPARE(waitCursor(), shows);
        idle();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Under the cursor a scanner's code typed into the focused field
    // arrives whole once the road ends, and nothing of it runs meanwhile
    // (its Return would start work under a statement that still waits); a
    // click on a button is dropped.
    void keysKeptClicksDropped()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* button = new QPushButton(QStringLiteral("收款"));
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QStringList heard;
        connect(button, &QPushButton::clicked, [&] { heard << QStringLiteral("clicked"); });
        connect(field, &QLineEdit::returnPressed, [&] { heard << QStringLiteral("return ") + field->text(); });
        int painted = 0;
        struct Paints : QObject {
            int* n;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && waitCursor())
                    ++*n;
                return false;
            }
        } paints;
        paints.n = &painted;
        qApp->installEventFilter(&paints);

        const QString code = QStringLiteral("6901234567892");
        const QPoint at = button->rect().center();
        auto post = [&](const QString& keys) {
            for (const QChar c : keys) {
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, c.unicode(), {}, QString(c)));
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, c.unicode(), {}, QString(c)));
            }
        };
        wait(200);
        wait(400, [&] {
            // The user clicks 收款 again as the scanner types.
            QCoreApplication::postEvent(button,
                                        new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, {}));
            QCoreApplication::postEvent(
                button,
                new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, {}, {}));
            post(code.left(6));
            window.update();
        });
        // The rest of the code came between the road's waits.
        post(code.mid(6));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {}));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, {}));
        // A queued call made before the road's last wait.
        QTimer::singleShot(0, &window, [&] { heard << QStringLiteral("queued"); });
        wait(100);
        QVERIFY(waitCursor());
        // Short waits service nothing: no call runs under a statement that
        // has not returned.
        QCOMPARE(painted, 0);
        QCOMPARE(field->text(), QString());
        QCOMPARE(heard, QStringList());
        // One wait past a second repaints the window and takes the input
        // in: its keys kept, its click dropped.
        wait(1200, [&] { window.update(); });
        QVERIFY(painted > 0);
        QCOMPARE(field->text(), QString());
        QCOMPARE(heard, QStringList{QStringLiteral("queued")});
        heard.clear();
        qApp->removeEventFilter(&paints);

        idle();
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(heard, QStringList{QStringLiteral("return ") + code});
        QCOMPARE(field->text(), code);
        // Once the road ended the button answers again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(heard.size(), 2);
    }

    // Only short waits, the road past 0.3 s in all: what the user gave
    // meanwhile comes once the road's script returned, before the loop is
    // idle. The click on 收款 is dropped, the scanner's code arrives whole
    // as the road ends; a window the road brought up itself (its progress
    // dialog) is clicked, and what the road sends its windows goes through.
    void inputAfterShortWaits()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* button = new QPushButton(QStringLiteral("收款"));
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QLabel shut(QStringLiteral("shut by the road"));
        shut.show();
        QStringList heard;
        connect(button, &QPushButton::clicked, [&] { heard << QStringLiteral("clicked"); });
        connect(field, &QLineEdit::returnPressed, [&] { heard << QStringLiteral("return ") + field->text(); });

        for (int i = 0; i < 8; ++i)
            wait(45);
        QVERIFY(waitCursor());
        QPushButton cancel(QStringLiteral("取消"));
        connect(&cancel, &QPushButton::clicked, [&] { heard << QStringLiteral("cancel"); });
        cancel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cancel));
        shut.close();
        QVERIFY(!shut.isVisible());

        const QString code = QStringLiteral("6901234567892");
        clickIn(button);
        typeIn(window.windowHandle(), code + u'\r');
        clickIn(&cancel);
        QCOMPARE(heard, QStringList{QStringLiteral("cancel")});
        QCOMPARE(field->text(), QString());
        QVERIFY(waitCursor());

        cancel.hide();
        window.activateWindow();
        idle();
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(field->text(), code);
        QCOMPARE(heard, (QStringList{QStringLiteral("cancel"), QStringLiteral("return ") + code}));
        // Once the road ended the button answers again.
        clickIn(button);
        QCOMPARE(heard.size(), 3);
    }

    // The click's own work between its waits counts: the cursor shows at
    // the first wait once the wall clock is past 0.3 s from the event the
    // loop woke for, however short the waits were.
    void cursorByTheWallClock()
    {
        idle();
        bool shown = false;
        wait(20);
        // The window's own work before its next read (its grids, layouts).
        QTest::qSleep(320);
        wait(20, [&] { shown = waitCursor(); });
        QVERIFY(shown);
        idle();
    }

    // The work between a road's waits counts however short each stretch is:
    // three waits of 95 ms with 15 ms of the client's own work before each
    // are 330 ms of the clock, so the cursor shows in the third.
    void cursorByTheClockOverShortWork()
    {
        idle();
        for (int n = 1; n <= 3; ++n) {
            QTest::qSleep(15);
            wait(95);
            QCOMPARE(waitCursor(), n == 3);
        }
        idle();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A code and Return typed just after the click, before any cursor
    // shows: kept from the road's first wait, given in their order to the
    // window the road opened, not to the one they were typed into.
    void keysReachTheWindowThatOpens()
    {
        QLineEdit desk;
        desk.show();
        QVERIFY(QTest::qWaitForWindowActive(&desk));
        QStringList heard;
        QLineEdit opened;
        connect(&desk, &QLineEdit::returnPressed, [&] { heard << QStringLiteral("desk ") + desk.text(); });
        connect(&opened, &QLineEdit::returnPressed, [&] { heard << opened.text(); });
        idle();
        wait(60);
        typeIn(desk.windowHandle(), QStringLiteral("C001\r"));
        opened.show();
        opened.activateWindow();
        wait(60);
        idle();
        QTRY_COMPARE(heard, QStringList{QStringLiteral("C001")});
        QCOMPARE(opened.text(), QStringLiteral("C001"));
        QCOMPARE(desk.text(), QString());
    }

    // The window that had the focus closed as the road ended (a sale's
    // payment window): the keys go to the field focused next.
    void keysGoToTheNextFocus_data()
    {
        QTest::addColumn<bool>("look");
        // Taken while the window was there, by a wait past a second.
        QTest::newRow("taken by a look") << true;
        // Given during short waits, handed on once the road's script hid
        // the window they were typed into.
        QTest::newRow("after short waits") << false;
    }
    void keysGoToTheNextFocus()
    {
        QFETCH(bool, look);
        QLineEdit below;
        below.show();
        QVERIFY(QTest::qWaitForWindowActive(&below));
        QLineEdit top;
        top.show();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        const QString card = QStringLiteral("V0003");
        if (look) {
            wait(1200, [&] {
                for (const QChar c : card) {
                    QCoreApplication::postEvent(&top, new QKeyEvent(QEvent::KeyPress, c.unicode(), {}, QString(c)));
                    QCoreApplication::postEvent(&top, new QKeyEvent(QEvent::KeyRelease, c.unicode(), {}, QString(c)));
                }
            });
            top.hide();
        } else {
            for (int i = 0; i < 8; ++i)
                wait(45);
            top.hide();
            typeIn(top.windowHandle(), card);
        }
        idle();
        QCOMPARE(below.text(), QString());
        // The window manager activates the window below.
        below.activateWindow();
        QTRY_COMPARE(below.text(), card);
        QCOMPARE(top.text(), QString());
    }
};

QTEST_MAIN(TestServerWait)
#include "test_serverwait.moc"
