#include "frame/w_help.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray shippedManual()
{
    QFile f(tarvo::test::sourcePath("program/help.mht"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Seen {
    bool loadingShownAtFirst = false;
    bool loadingHiddenAfter = false;
    bool loadingShownAgain = false;
    QString text;
    QString title;
    QSize size;
    QString address;
    bool loaded = false;
    QList<QSize> pictures;
};

// Opens w_help as the main window does (modal) and looks at it once the
// page is in; grabs it to picture when given.
Seen openHelp(const QString& picture = {})
{
    Seen seen;
    // The page arrives from the event loop, after the opening: look once
    // right away and once after the load that the opening queued.
    clienttest::whenModal([&] {
        auto* w = clienttest::openWindow<w_help>("w_help");
        if (!w)
            return;
        seen.loadingShownAtFirst = w->st_1->isVisibleTo(w);
        seen.loaded = w->ole_web->loaded();
        clienttest::whenModal([&, w] {
            seen.loadingHiddenAfter = !w->st_1->isVisibleTo(w);
            seen.text = w->ole_web->view()->toPlainText();
            seen.title = w->title();
            seen.size = w->size();
            seen.address = w->ole_web->address();
            seen.loaded = w->ole_web->loaded();
            for (const char* ref : {"toolbar.png", "cid:log.png@help"})
                seen.pictures << w->ole_web->view()
                                     ->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(ref)))
                                     .value<QImage>()
                                     .size();
            if (!picture.isEmpty()) {
                w->repaint();
                w->grab().save(picture);
            }
            // A later download (a link followed) shows the text again.
            w->ole_web->navigate(w_help::helpAddress());
            seen.loadingShownAgain = w->st_1->isVisibleTo(w);
            rt::close(w);
        });
    });
    rt::open(QStringLiteral("w_help"));
    return seen;
}

} // namespace

class TestWHelp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries()); }
    void cleanup() { clienttest::resetSession(nullptr); }

    // A program folder whose path has blanks and Chinese characters goes
    // into the address unchanged, and the manual still shows.
    void showsTheManualFromAnyFolder_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::newRow("plain") << "tarvo";
        QTest::newRow("blanks") << "Program Files/tarvo soft";
        QTest::newRow("chinese") << "送货单 系统/程序";
    }
    void showsTheManualFromAnyFolder()
    {
        QFETCH(QString, sub);
        tarvo::test::ProgramFolder outer;
        const QString folder = outer.path() + "/" + sub;
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + "/help.mht");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(shippedManual());
        f.close();
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder);
        const Seen seen = openHelp(sub == "tarvo" ? QDir::temp().filePath("w_help.png") : QString());
        QDir::setCurrent(before);
        QCOMPARE(seen.address, "file://" + folder + "/help.mht");
        QVERIFY(seen.loaded);
        QVERIFY(seen.loadingShownAtFirst);
        QVERIFY(seen.loadingHiddenAfter);
        QVERIFY(seen.loadingShownAgain);
        QCOMPARE(seen.title, QStringLiteral("使用说明"));
        QCOMPARE(seen.size, QSize(836, 495)); // 3822 x 1980 layout units
        for (const char* heading : {"登录", "主窗口与工作台", "操作日志", "打印与预览", "页面设置", "列宽记忆"})
            QVERIFY2(seen.text.contains(QString::fromUtf8(heading)), heading);
        // Both pictures of the manual come from the archive.
        QCOMPARE(seen.pictures.size(), 2);
        for (const QSize& s : seen.pictures)
            QVERIFY(!s.isEmpty());
    }

    void missingManualShowsNoMessage()
    {
        tarvo::test::ProgramFolder folder;
        tarvo::test::ScriptedDialogs dialogs;
        const Seen seen = openHelp();
        QVERIFY(!seen.loaded);
        QVERIFY(seen.loadingHiddenAfter);
        QVERIFY(dialogs.messages().shown().isEmpty());
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWHelp test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_help.moc"
