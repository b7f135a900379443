// Every window class the client libraries register, opened on the demo
// database after the admin's login as its callers open it, and closed by
// each way it offers; what the walk found wrong is the failure. Windows of
// a new library or module join by being registered; a window that cannot be
// opened by name says why in the plan's table (client/walkplan.h).

#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowwalk.h"
#include "tests/shell/demo_walk.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestWindows : public QObject {
    Q_OBJECT
    shelltest::DemoWalk m_walk;
    const rt::WalkPlan& m_plan = m_walk.plan;

private Q_SLOTS:
    void initTestCase()
    {
        m_walk.start();
        QVERIFY(m_plan.mainWindowAnswers().isEmpty());
    }
    void cleanupTestCase() { m_walk.stop(); }

    // The walk's click reaches the main window the way a user's does: not
    // while a modal window blocks it.
    void clickIsBlockedByAModalWindow()
    {
        QWidget top;
        auto* button = new QPushButton(QStringLiteral("组"), &top);
        button->setGeometry(10, 10, 80, 30);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        walkplan::click(button, button->rect().center());
        QCOMPARE(clicks, 1);
        QWidget modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        walkplan::click(button, button->rect().center());
        QCOMPARE(clicks, 1);
        modal.hide();
        walkplan::click(button, button->rect().center());
        QCOMPARE(clicks, 2);
    }

    void everyWindowEveryWay_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("way");
        const QStringList windows = rt::registeredWindows();
        QVERIFY(windows.contains("w_upload") && windows.contains("w_login"));
        for (const QString& cls : windows)
            for (rt::CloseWay way : {rt::CloseWay::CloseBox, rt::CloseWay::Close, rt::CloseWay::Escape})
                QTest::newRow(qPrintable(cls + ' ' + rt::closeWayName(way))) << cls << int(way);
    }
    void everyWindowEveryWay()
    {
        QFETCH(QString, className);
        QFETCH(int, way);
        const QString notWalked = m_plan.entries.value(className.toLower()).notWalked;
        if (!notWalked.isEmpty())
            QSKIP(qPrintable(notWalked));
        const rt::WalkStep step = rt::walkWindow(className, rt::CloseWay(way), m_plan);
        QVERIFY2(step.faults.isEmpty(), qPrintable(step.faults.join("; ") + " | boxes: " + step.boxes.join("; ")));
        QVERIFY(step.shown);
        QVERIFY2(step.painted || m_plan.entries.value(className.toLower()).blank, "the grab is empty");
        // Esc closes a dialog and a window with a 取消 or 关闭 button; the
        // other ways close every window that offers them.
        if ((step.way != rt::CloseWay::Escape || step.escapeBound) && step.offered)
            QVERIFY2(step.closed, qPrintable(rt::closeWayName(step.way) + " did not close it"));
    }

    // A modal window whose native window another program destroys (a
    // window manager's kill, xdotool windowclose): its caller goes on and
    // the desk answers clicks again.
    void modalWindowDestroyedFromOutside()
    {
        bool inside = false, destroyed = false;
        QTimer::singleShot(0, QCoreApplication::instance(), [&] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            auto* w = qobject_cast<rt::Window*>(rt::Session::instance().findOpenWindow(QStringLiteral("w_option")));
            inside = w && QApplication::activeModalWidget() == w;
            if (w)
                destroyed = rt::windowDestroyedOutside(quintptr(w->winId()));
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget()))
                delete w;
        });
        guard.start(10000);
        rt::open(QStringLiteral("w_option"));
        QVERIFY2(guard.isActive(), "the opener waited on after its window went");
        QVERIFY(inside);
        QVERIFY(destroyed);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!rt::Session::instance().findOpenWindow(QStringLiteral("w_option")));
        QCOMPARE(m_plan.mainWindowAnswers(), QString());
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windows.moc"
