#include "client/startup.h"
#include "frame/w_upload.h"
#include "runtime/ui/application.h"
#include "tests/client/client_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QSignalSpy>

using clienttest::Installation;

namespace {

const QString kDone = QStringLiteral("当前安装的版本：6.0");

// Notes where the bar stood while each message was up.
class WatchingDialogs : public tarvo::test::ScriptedDialogs {
public:
    rt::ProgressBar* bar = nullptr;
    QList<int> positionsAtMessage;
    int messageBox(const rt::MessageBoxRequest& request) override
    {
        positionsAtMessage << (bar ? bar->position() : -1);
        return ScriptedDialogs::messageBox(request);
    }
};

} // namespace

class TestWUpload : public QObject {
    Q_OBJECT

    // Opens the window modally and runs script on it; the window is closed
    // by its exit button afterwards.
    void withUpload(const std::function<void(w_upload*)>& script)
    {
        clienttest::whenModal([script] {
            auto* w = clienttest::openWindow<w_upload>("w_upload");
            if (!w)
                return;
            script(w);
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
            QObject::connect(w->hpb_1, &QProgressBar::valueChanged, [&](int v) { run << v; });
            for (int click = 0; click < 2; ++click)
                w->cb_backup->triggerClicked();
            maxAfter = w->hpb_1->maxPosition();
            posAfter = w->hpb_1->position();
        });
        QList<int> once;
        for (int i = 1; i <= 1000; ++i)
            once << i;
        once << 0;
        QCOMPARE(run, once + once); // the second click runs again from 1
        QCOMPARE(maxAfter, 1000);
        QCOMPARE(posAfter, 0);
        QCOMPARE(dialogs.messages().texts(), QStringList({kDone, kDone}));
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
            closed = w->isClosed();
        });
        QVERIFY(closed);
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
