/*
 * Drives the tray window through its open event, its icon's notifications, its popup menu and the
 * package download, against a temporary program folder and a local HTTP server. Each test sets up
 * the folder, and the package list if it needs one, before openTray(), because opening the window
 * is what posts the download. The rt::Session and the clock are shared by the tests, so init() and
 * cleanup() put them back around each one.
 */
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/textfile.h"
#include "runtime/ui/application.h"
#include "tests/support/program_folder.h"
#include "tests/updater/package_fixture.h"
#include "tray/icontray_app.h"
#include "tray/w_icontray.h"

#include <QAction>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using updtest::writeBytes;

class TestWIcontray : public QObject {
    Q_OBJECT

    w_icontray* openTray(const QByteArray& key = upd::generateKeyPair().publicKey)
    {
        // The default key comes from a fresh pair that signed nothing, so a test that downloads a
        // package has to pass that package's public key. stallMs is set before rt::open() so that
        // it already holds when the open event runs.
        auto* w = new w_icontray(key);
        w->stallMs = 1500;
        rt::open(w);
        return w;
    }

private Q_SLOTS:
    void init()
    {
        rt::Session::instance().reset();
        // With an empty handler, a quit requested through the session does not end the test run.
        rt::Session::instance().setQuitHandler([](int) {});
    }
    void cleanup()
    {
        for (QObject* o : rt::Session::instance().openWindows())
            delete o;
        // Objects handed to deleteLater() are destroyed here, so none of them lives on into the
        // next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Done here and not at the end of the test that fixes the clock, because a failed check
        // returns early from the test.
        rt::setFixedClock({});
    }

    void theWindowAndItsIcon()
    {
        tarvo::test::ProgramFolder prog;
        w_icontray* w = openTray();
        QCOMPARE(gv_path, prog.path());
        QCOMPARE(w->title(), QStringLiteral("Corvane后台服务器"));
        QCOMPARE(w->cb_hide->text(), QStringLiteral("隐藏窗口"));
        QVERIFY(w->mle_msg->displayOnly());
        QCOMPARE(w->mle_msg->text(), QString());
        QCOMPARE(w->dw_file->dataObject(), QStringLiteral("dw_upgrade"));
        QVERIFY(w->iuo_tray);
        QCOMPARE(w->iuo_tray->tip(), QStringLiteral("Corvane后台服务"));
        QCOMPARE(w->iuo_tray->owner(), w);
        // This desktop has no notification area: the window shows, so that it can be closed.
        QCOMPARE(rt::TrayIcon::trayExists(), false);
        QTRY_VERIFY(w->isVisible());
        QVERIFY(!w->dw_file->isVisible());
        QVERIFY(!w->dw_upgrade->isVisible());
        // Without a notification area minimising does not hide it.
        QCOMPARE(w->syscommand(61472), 0);
    }

    void notificationsShowOrPopTheMenu()
    {
        tarvo::test::ProgramFolder prog;
        w_icontray* w = openTray();
        QTRY_VERIFY(w->isVisible());
        w->cb_hide->triggerClicked();
        QVERIFY(!w->isVisible());
        // None of these codes may show the hidden window, though the first call already creates
        // the menu. Below, 517 pops the menu up.
        for (int other : {512, 513, 514, 516, 518, 1026})
            w->restore(100, other);
        QVERIFY(!w->isVisible());
        QVERIFY(w->im_popmenu); // made on the first notification, kept for the rest
        m_popmenu* menu = w->im_popmenu;
        w->iuo_tray->notify(rt::TrayIcon::Notice::DoubleClick);
        QVERIFY(w->isVisible());
        w->restore(100, 517);
        // The same pointer as before: the menu is reused, not built again for each notification.
        QCOMPARE(w->im_popmenu, menu);
        QTRY_VERIFY(menu->menu()->isVisible());
        menu->menu()->hide();

        const QList<QAction*> items = menu->menu()->actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0)->objectName(), QStringLiteral("m_setup1"));
        QCOMPARE(items.at(0)->text(), QStringLiteral("显示"));
        QCOMPARE(items.at(1)->objectName(), QStringLiteral("m_隐藏"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("隐藏"));
        QCOMPARE(items.at(2)->objectName(), QStringLiteral("m_setup2"));
        QCOMPARE(items.at(2)->text(), QStringLiteral("退出"));
        // Each item is triggered twice to show that it sets a state and does not toggle it.
        menu->m_隐藏->trigger();
        QVERIFY(!w->isVisible());
        menu->m_隐藏->trigger();
        QVERIFY(!w->isVisible());
        menu->m_setup1->trigger();
        QVERIFY(w->isVisible());
        menu->m_setup1->trigger();
        QVERIFY(w->isVisible());
        // Exit closes it, hidden or not; the icon goes with it.
        menu->m_隐藏->trigger();
        QSignalSpy closed(w, &rt::Window::windowClosed);
        menu->m_setup2->trigger();
        QCOMPARE(closed.count(), 1);
        // Reads the window after it has closed, which needs the object to outlive its closing;
        // cleanup() deletes the windows still open.
        QVERIFY(!w->iuo_tray->isShown());
    }

    void theDownloadIsPostedWhenAListWaits()
    {
        tarvo::test::ProgramFolder prog;
        // Fixes the time so that the log below can be compared word for word, 14:30:05 on each
        // line.
        rt::setFixedClock(QDateTime(QDate(2026, 5, 4), QTime(14, 30, 5)));
        tarvo::test::HttpServer server;
        updtest::Package p;
        p.add(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), "layout");
        p.add(QStringLiteral("说明书.txt"), QString(), "说明");
        p.add(QStringLiteral("tarvo"), QString(), "client");
        // Signing covers what the folder holds at this moment, and serve() reads the manifest and
        // signature from there, so the order is add, sign, serve.
        QVERIFY(p.sign());
        p.serve(server, QStringLiteral("/pkg/"));
        // The list has to be in place before the window opens, or no download is posted.
        writeBytes(prog.filePath(QStringLiteral("UpGrade/file.txt")), p.fileTxt(server.url(QStringLiteral("/pkg/"))));
        w_icontray* w = openTray(p.key.publicKey);
        // Posted: the open event returned before anything was fetched.
        QCOMPARE(server.requests().size(), 0);
        // Waits for both signs of the end: upgrade.txt written and file.txt gone.
        QTRY_VERIFY(QFileInfo::exists(prog.filePath(QStringLiteral("UpGrade/upgrade.txt")))
                    && !QFileInfo::exists(prog.filePath(QStringLiteral("UpGrade/file.txt"))));
        // The three rows appear in list order, followed by a line for upgrade, which is not in the
        // list and which this package does not contain; the download still ends as complete.
        QCOMPARE(
            w->mle_msg->text(),
            QStringLiteral(
                "\r\n开始下载升级包！14:30:05\r\n正在下载文件：report.dwo 14:30:05\r\n正在下载文件：说明书.txt 14:30:05"
                "\r\n正在下载文件：tarvo 14:30:05\r\n正在下载文件：upgrade 14:30:05\r\n升级包下载完成！ 14:30:05")
                .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QTRY_VERIFY(w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(tarvo::test::screenPath(QStringLiteral("w_icontray.png"))));
    }

    void withoutAListNothingIsFetched()
    {
        tarvo::test::ProgramFolder prog;
        tarvo::test::HttpServer server;
        w_icontray* w = openTray();
        // Gives a posted download time to run; without the wait the checks below would pass before
        // anything could have happened.
        QTest::qWait(50);
        QCOMPARE(w->mle_msg->text(), QString());
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(!QFileInfo::exists(prog.filePath(QStringLiteral("UpGrade"))));
    }
};

int main(int argc, char** argv)
{
    // Constructed before the test object and destroyed after it, so the application exists for as
    // long as the tests use windows.
    rt::Application app(argc, argv);
    TestWIcontray t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_w_icontray.moc"
