/*
 * Checks rt::TrayIcon from its static helpers up to the record that a live icon keeps. The helpers
 * cut a tip to its byte limit and find a picture by file name, falling back to the window icon.
 * The other tests call the icon's methods and read the outcome from notifyIconData(), from the
 * getters and from spies on its signals. assumeTray() sets a static answer to whether a
 * notification area exists, shared by every icon in the process, so it has to be called before
 * addIcon() and handed back with std::nullopt at the end.
 */
#include "runtime/core/textfile.h"
#include "runtime/ui/application.h"
#include "runtime/ui/trayicon.h"
#include "tests/support/program_folder.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TestTrayIcon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTipIsCutToWhatTheTrayHolds()
    {
        const QString tip = QString(200, QChar(u'中'));
        const QString cut = rt::TrayIcon::cutTip(tip);
        // The limit is 127 bytes in GB18030, not characters: 63 characters take 126 bytes, and the
        // one byte left over cannot hold half of the next, so it stays unused.
        QCOMPARE(rt::toGb18030(cut).size(), 126); // two bytes each, never half a character
        // One byte per letter, so here the limit is reached exactly.
        QCOMPARE(rt::TrayIcon::cutTip(QString(200, u'a')).size(), 127);
        // 1 + 63 * 2 = 127 bytes, an exact fit, so all 64 characters stay. This size counts
        // characters, while the first check counts encoded bytes.
        QCOMPARE(rt::TrayIcon::cutTip(QStringLiteral("a") + QString(63, QChar(u'中'))).size(), 64);
        QCOMPARE(rt::TrayIcon::cutTip(QStringLiteral("Corvane后台服务")), QStringLiteral("Corvane后台服务"));
    }

    void theIconIsSysTrayIcoOrTheProgramsOwn()
    {
        tarvo::test::ProgramFolder prog;
        QImage own(16, 16, QImage::Format_ARGB32);
        own.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(own)));
        // No such file yet, so the window icon answers: red means the program's own picture, blue
        // the one from the file. Solid fills make the sampled pixel independent of scaling.
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::red).rgb());
        QImage ico(32, 32, QImage::Format_ARGB32);
        ico.fill(Qt::blue);
        QVERIFY(ico.save(prog.filePath(QStringLiteral("SysTray.ico")), "ICO"));
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::blue).rgb());
        {
            // The inner scope closes the file, which flushes the text to disk before iconFor()
            // reads it.
            QFile f(prog.filePath(QStringLiteral("SysTray.ico")));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a picture");
        }
        // The file exists but does not decode, so being there is not enough to be used. It also
        // shows that the blue picture of the previous lookup is not handed out again.
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::red).rgb());
    }

    void withoutANotificationAreaNothingShowsAndNothingBreaks()
    {
        QWidget owner;
        rt::TrayIcon icon;
        // Nothing is assumed at this point, so the answer comes from the environment the test runs
        // in, which must have no notification area.
        QCOMPARE(rt::TrayIcon::trayExists(), false);
        icon.addIcon(QStringLiteral("SysTray.ico"), QString(150, u'x'), &owner);
        QVERIFY(!icon.isShown());
        // Tip and owner are stored although nothing is shown, and the tip is already cut from 150
        // to 127.
        QCOMPARE(icon.tip().size(), 127);
        QCOMPARE(icon.owner(), &owner);
        icon.delIcon();
        icon.delIcon(); // twice is no fault
        QSignalSpy doubles(&icon, &rt::TrayIcon::doubleClicked);
        QSignalSpy rights(&icon, &rt::TrayIcon::rightReleased);
        // notify() raises its signals by the notice alone: the icon has been deleted by now and
        // still reports. Other raises neither, hence one count each after three calls.
        icon.notify(rt::TrayIcon::Notice::Other);
        icon.notify(rt::TrayIcon::Notice::DoubleClick);
        icon.notify(rt::TrayIcon::Notice::RightRelease);
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(rights.count(), 1);
    }

    // With a notification area: each call writes its own fields of the
    // record and names them; a balloon goes out with the icon and tip as
    // they stood; texts are cut to their fields.
    void withATrayTheRecordFollowsEachCall()
    {
        tarvo::test::ProgramFolder prog;
        QImage red(16, 16, QImage::Format_ARGB32), blue(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(red)));
        QVERIFY(blue.save(prog.filePath(QStringLiteral("blue.ico")), "ICO"));
        rt::TrayIcon::assumeTray(true);
        QWidget owner;
        {
            // The inner scope ends the icon's life while the tray is still assumed and its owner
            // still exists.
            rt::TrayIcon icon;
            QSignalSpy balloons(&icon, &rt::TrayIcon::balloonShown);
            icon.addIcon(QString(), QStringLiteral("后台服务"), &owner);
            rt::TrayIcon::Record r = icon.notifyIconData();
            QCOMPARE(r.owner.data(), &owner);
            QCOMPARE(r.id, 100u);
            QCOMPARE(r.callbackMessage, 1024u);
            // A sum of bits: 4 is what modifyTip() leaves below and 2 what modifyIcon() leaves,
            // which makes 7 with the remaining 1.
            QCOMPARE(r.fields, 7u);
            QCOMPARE(r.tip, QStringLiteral("后台服务"));
            QCOMPARE(r.icon.pixmap(16).toImage().pixel(3, 3), QColor(Qt::red).rgb());
            QVERIFY(icon.isShown());
            QCOMPARE(balloons.count(), 0);

            icon.showBalloonTip(QStringLiteral("升级"), QStringLiteral("有新版本"));
            r = icon.notifyIconData();
            // 7 + 16: the balloon's bit comes on top of those addIcon() set, so icon and tip are
            // named again along with the text.
            QCOMPARE(r.fields, 23u);
            QCOMPARE(r.info, QStringLiteral("有新版本"));
            QCOMPARE(r.infoTitle, QStringLiteral("升级"));
            // The time for a balloon without one given; addIcon() with balloon texts uses 15000
            // instead, as checked further down.
            QCOMPARE(r.timeoutMs, 10000u);
            QCOMPARE(r.infoFlags, 1u);
            QCOMPARE(r.tip, QStringLiteral("后台服务"));
            QCOMPARE(balloons.count(), 1);
            QCOMPARE(balloons.first(), (QList<QVariant>{QStringLiteral("升级"), QStringLiteral("有新版本"), 10000}));

            icon.modifyIcon(QStringLiteral("blue.ico"));
            r = icon.notifyIconData();
            // Replaced, not added to: the 23 of the balloon is gone and just the icon's bit
            // remains, though the balloon's texts stay in the record.
            QCOMPARE(r.fields, 2u);
            QCOMPARE(r.icon.pixmap(16).toImage().pixel(3, 3), QColor(Qt::blue).rgb());
            QCOMPARE(r.info, QStringLiteral("有新版本")); // the balloon's fields as they were
            icon.modifyTip(QString(200, u'x'));
            r = icon.notifyIconData();
            QCOMPARE(r.fields, 4u);
            QCOMPARE(r.tip.size(), 127);
            QCOMPARE(r.icon.pixmap(16).toImage().pixel(3, 3), QColor(Qt::blue).rgb());
            QCOMPARE(balloons.count(), 1);

            // A second addIcon() on an icon already shown. The missing file brings back the red
            // window icon instead of keeping the blue one, and the title and text raise a balloon
            // without a call to showBalloonTip().
            icon.addIcon(QStringLiteral("missing.ico"), QStringLiteral("tip"), &owner, QString(100, QChar(u'中')),
                         QString(300, u'y'));
            r = icon.notifyIconData();
            QCOMPARE(r.fields, 23u);
            QCOMPARE(r.timeoutMs, 15000u);
            QCOMPARE(r.infoTitle.size(), 31); // 63 bytes hold 31 two-byte characters
            QCOMPARE(r.info.size(), 255);
            QCOMPARE(r.icon.pixmap(16).toImage().pixel(3, 3), QColor(Qt::red).rgb());
            QCOMPARE(balloons.count(), 2);
            icon.delIcon();
            QVERIFY(!icon.isShown());
        }
        // Gives the question back to the environment, so that tests run later do not inherit this
        // answer.
        rt::TrayIcon::assumeTray(std::nullopt);
    }

    // Without one, the other calls return at once: the record stays, no
    // balloon, and the query says there is none.
    void withoutATrayTheOtherCallsDoNothing()
    {
        rt::TrayIcon::assumeTray(false);
        QWidget owner;
        rt::TrayIcon icon;
        QSignalSpy balloons(&icon, &rt::TrayIcon::balloonShown);
        icon.addIcon(QString(), QStringLiteral("tip"), &owner, QStringLiteral("t"), QStringLiteral("b"));
        icon.showBalloonTip(QStringLiteral("t"), QStringLiteral("b"));
        icon.modifyIcon(QString());
        icon.modifyTip(QStringLiteral("other"));
        const rt::TrayIcon::Record r = icon.notifyIconData();
        // No call got as far as naming fields. The tip is still "tip" because addIcon() stores it
        // even without a tray, while modifyTip() leaves before storing "other".
        QCOMPARE(r.fields, 0u);
        QCOMPARE(r.info, QString());
        QCOMPARE(r.tip, QStringLiteral("tip"));
        QCOMPARE(balloons.count(), 0);
        QCOMPARE(rt::TrayIcon::trayExists(), false);
        rt::TrayIcon::assumeTray(std::nullopt);
    }

    // An icon let go of; a minimised window shown again.
    void destroyIconAndOpenIcon()
    {
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QIcon held(QPixmap::fromImage(red));
        // Takes the icon by reference and empties it, which is why the second call finds nothing
        // to let go of and returns 0.
        QCOMPARE(rt::TrayIcon::destroyIcon(held), 1);
        QVERIFY(held.isNull());
        QCOMPARE(rt::TrayIcon::destroyIcon(held), 0);
        QWidget w;
        w.showMinimized();
        QVERIFY(w.isMinimized());
        QCOMPARE(rt::TrayIcon::openIcon(&w), 1);
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
        QCOMPARE(rt::TrayIcon::openIcon(nullptr), 0);
    }
};

int main(int argc, char** argv)
{
    // Must exist before the first QPixmap or QWidget is made, so it is built ahead of the tests
    // and outlives them.
    rt::Application app(argc, argv);
    TestTrayIcon t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_trayicon.moc"
