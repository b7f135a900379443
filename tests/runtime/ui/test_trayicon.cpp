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
        QCOMPARE(rt::toGb18030(cut).size(), 126); // two bytes each, never half a character
        QCOMPARE(rt::TrayIcon::cutTip(QString(200, u'a')).size(), 127);
        QCOMPARE(rt::TrayIcon::cutTip(QStringLiteral("a") + QString(63, QChar(u'中'))).size(), 64);
        QCOMPARE(rt::TrayIcon::cutTip(QStringLiteral("Corvane后台服务")), QStringLiteral("Corvane后台服务"));
    }

    void theIconIsSysTrayIcoOrTheProgramsOwn()
    {
        tarvo::test::ProgramFolder prog;
        QImage own(16, 16, QImage::Format_ARGB32);
        own.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(own)));
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::red).rgb());
        QImage ico(32, 32, QImage::Format_ARGB32);
        ico.fill(Qt::blue);
        QVERIFY(ico.save(prog.filePath(QStringLiteral("SysTray.ico")), "ICO"));
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::blue).rgb());
        {
            QFile f(prog.filePath(QStringLiteral("SysTray.ico")));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a picture");
        }
        QCOMPARE(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")).pixmap(16).toImage().pixel(3, 3),
                 QColor(Qt::red).rgb());
    }

    void withoutANotificationAreaNothingShowsAndNothingBreaks()
    {
        QWidget owner;
        rt::TrayIcon icon;
        QCOMPARE(rt::TrayIcon::trayExists(), false);
        icon.addIcon(QStringLiteral("SysTray.ico"), QString(150, u'x'), &owner);
        QVERIFY(!icon.isShown());
        QCOMPARE(icon.tip().size(), 127);
        QCOMPARE(icon.owner(), &owner);
        icon.delIcon();
        icon.delIcon(); // twice is no fault
        QSignalSpy doubles(&icon, &rt::TrayIcon::doubleClicked);
        QSignalSpy rights(&icon, &rt::TrayIcon::rightReleased);
        icon.notify(rt::TrayIcon::Notice::Other);
        icon.notify(rt::TrayIcon::Notice::DoubleClick);
        icon.notify(rt::TrayIcon::Notice::RightRelease);
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(rights.count(), 1);
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestTrayIcon t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_trayicon.moc"
