/*
 * Runs the updater's window against temporary program folders, with hooks in place of starting the
 * client and ending the program. A test places a package, or none, and hands runUpdater a public
 * key; the window does its work while it is open, and an Outcome keeps what it showed at its end.
 * A matching key leads to an installation, a foreign key to a refusal, and a missing package to an
 * immediate end. The session is shared by the tests and is reset before each of them.
 */
#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/updater/package_fixture.h"
#include "updater/upgrade_app.h"
#include "updater/w_upgrade.h"

#include <QScreen>
#include <QTest>

using updtest::readBytes;
using updtest::writeBytes;

namespace {

// Filled inside endProgram, before the window closes. If the window never asks to end, ended stays
// false and the other fields keep their defaults.
struct Outcome {
    bool ended = false;
    bool visibleWhenEnded = false;
    QString fileText;
    int max = 0, pos = 0;
    QStringList started;
};

// Opens w_upgrade in the current folder as the updater does and waits for
// its installation to end the program.
Outcome runUpdater(const QByteArray& key)
{
    Outcome o;
    // The caller's program folder must be the current one by now, since gv_path is taken from
    // there before the window is made.
    gv_path = QDir::currentPath();
    auto* w = new w_upgrade(key);
    // Nothing is really started. Only the file name is kept, so the tests can compare it without
    // the temporary folder's path.
    w->startProgram = [&o](const QString& program, const QString&) {
        o.started << QFileInfo(program).fileName();
        return true;
    };
    // The close comes last because everything above it reads the window's controls.
    w->endProgram = [&o, w] {
        o.ended = true;
        o.visibleWhenEnded = w->isVisible();
        o.fileText = w->st_file->text();
        o.max = w->hpb_1->maxPosition();
        o.pos = w->hpb_1->position();
        rt::close(w);
    };
    rt::open(w);
    return o;
}

} // namespace

class TestWUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        rt::Session::instance().reset();
        rt::Session::instance().setQuitHandler([](int) {});
    }

    void theWindowAsItOpens()
    {
        // This window is shown but not passed to rt::open, so the checks see its values before any
        // installation.
        w_upgrade w(upd::generateKeyPair().publicKey);
        QCOMPARE(w.title(), QStringLiteral("系统升级"));
        QCOMPARE(w.kind(), rt::WindowKind::Response);
        QCOMPARE(w.widthUnits(), 2304);
        QCOMPARE(w.heightUnits(), 1100);
        QCOMPARE(w.st_msg->text(), QStringLiteral("系统正在升级，请稍等 ......"));
        QCOMPARE(w.st_file->text(), QString());
        QCOMPARE(w.hpb_1->maxPosition(), 100);
        QCOMPARE(w.hpb_1->position(), 10);
        QCOMPARE(w.st_file->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(!w.p_sj->pixmap().isNull());
        QCOMPARE(w.p_sj->pixmap().size(), QSize(48, 48));
        QCOMPARE(w.dw_upgrade->dataObject(), QStringLiteral("dw_upgrade"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A child of a hidden window also reports that it is not visible, so this proves something
        // only once the window is exposed.
        QVERIFY(!w.dw_upgrade->isVisible());
        // The banner text lies above the white strip, the picture too.
        const QWidget* c = w.client();
        // Qt paints later siblings over earlier ones, so a higher index among the children means
        // lying on top.
        QVERIFY(c->children().indexOf(w.st_msg) > c->children().indexOf(w.st_back));
        QVERIFY(c->children().indexOf(w.p_sj) > c->children().indexOf(w.st_back));
        QVERIFY(w.grab().save(tarvo::test::screenPath(QStringLiteral("w_upgrade.png"))));
    }

    void installsThePackageAndStartsTheNamedClient()
    {
        tarvo::test::ProgramFolder prog(QStringLiteral("[Upgrade]\r\nClientNames=tarvo_std,tarvo_pro\r\n"));
        updtest::Package p;
        p.add(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), "layout");
        p.add(QStringLiteral("tarvo"), QString(), "client");
        QVERIFY(p.sign());
        p.placeDownloaded(prog.path());
        // Of the two names in the ini only this one exists in the folder. The package's tarvo is
        // therefore expected to replace it under the name tarvo_pro, and that name to be started.
        writeBytes(prog.filePath(QStringLiteral("tarvo_pro")), "old");
        const Outcome o = runUpdater(p.key.publicKey);
        QVERIFY(o.ended);
        QVERIFY(o.visibleWhenEnded);
        QCOMPARE(o.fileText, QStringLiteral("升级成功！"));
        QCOMPARE(o.max, 20);
        QCOMPARE(o.pos, 20);
        QCOMPARE(o.started, QStringList{QStringLiteral("tarvo_pro")});
        QCOMPARE(readBytes(prog.filePath(QStringLiteral("Model/report.dwo"))), QByteArray("layout"));
        QCOMPARE(readBytes(prog.filePath(QStringLiteral("tarvo_pro"))), QByteArray("client"));
    }

    void withoutAPackageFolderItEndsAtOnce()
    {
        tarvo::test::ProgramFolder prog;
        const auto before = updtest::snapshot(prog.path());
        const Outcome o = runUpdater(upd::generateKeyPair().publicKey);
        QVERIFY(o.ended);
        QCOMPARE(o.fileText, QString());
        // This is the bar's opening position, so no progress was made.
        QCOMPARE(o.pos, 10);
        QVERIFY(o.started.isEmpty());
        QCOMPARE(updtest::snapshot(prog.path()), before);
    }

    void aRefusedPackageIsNamedInABox()
    {
        tarvo::test::ProgramFolder prog;
        updtest::Package p;
        p.add(QStringLiteral("tarvo"), QString(), "client");
        QVERIFY(p.sign());
        p.placeDownloaded(prog.path());
        tarvo::test::ScriptedDialogs dialogs;
        // The package is signed correctly, but with another pair's key; the refusal comes from the
        // key alone.
        const Outcome o = runUpdater(upd::generateKeyPair().publicKey);
        QVERIFY(o.ended);
        QCOMPARE(o.fileText, QStringLiteral("升级包校验没有通过：upgrade.manifest，签名校验没有通过"));
        QCOMPARE(dialogs.messages().shown().size(), 1);
        QVERIFY(o.started.isEmpty());
        QVERIFY(!QFileInfo::exists(prog.filePath(QStringLiteral("tarvo"))));
    }
};

int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    TestWUpgrade t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_w_upgrade.moc"
