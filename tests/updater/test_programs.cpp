// The two programs as they run: the tray program and the updater, started
// offscreen in a temporary program folder against the loopback server.

#include "tests/updater/package_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using tarvo::test::HttpReply;
using tarvo::test::HttpServer;
using updtest::readBytes;
using updtest::snapshot;
using updtest::writeBytes;

namespace {

// The macro has to expand to a string literal, because it is joined with "/bin/" at compile time.
QString bin(const QString& name) { return QStringLiteral(TARVO_BINARY_DIR "/bin/") + name; }

// The secret key of the build folder's test pair: the *_testkey programs
// trust its public half.
QByteArray testSecretKey()
{
    // decodeKey gives an empty result when the decoded length is wrong, so a missing or damaged
    // key file shows up as a wrong size in initTestCase().
    return upd::decodeKey(readBytes(QStringLiteral(TARVO_BINARY_DIR "/testkey/publisher.key")), upd::SecretKeyBytes);
}

// A client that notes under which name it was started.
const QByteArray kClient = "#!/bin/sh\necho \"$(basename \"$0\")\" > started.txt\n";

// Sets up a process for one test's program folder without starting it. Both run() and the tests
// that kill a program midway use it, so they all run under the same conditions.
void prepare(QProcess& p, const QString& folder)
{
    // No arguments are passed, so the working folder is how a program started from the build's bin
    // folder comes to work on the test's own folder.
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARVO_UNATTENDED"), QStringLiteral("1"));
    // A program copied into the program folder finds the runtime here.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    // Each program folder gets its own file here, so tests share no settings with each other.
    env.insert(QStringLiteral("TARVO_REGISTRY"), folder + QStringLiteral("/registry.ini"));
    p.setProcessEnvironment(env);
    // Keeps standard output apart from standard error, since run() returns only the latter and
    // tests search it for messages.
    p.setProcessChannelMode(QProcess::SeparateChannels);
}

// Runs a program to its end; its stderr.
QString run(const QString& program, const QString& folder, int* code = nullptr)
{
    QProcess p;
    prepare(p, folder);
    p.start(program, {});
    // After a minute the program is killed. The second wait lets it really end before the QProcess
    // goes out of scope and before its status is read.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    // An exit code means something only after a normal exit, so a crash or a kill is reported as
    // -1 and cannot pass for a 0.
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardError());
}

// Polls until the condition holds or the time is up. The condition is tested before the clock, so
// one that already holds succeeds at once. The calling thread sleeps between tests and handles no
// Qt events meanwhile.
bool waitFor(const std::function<bool()>& what, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!what()) {
        if (t.elapsed() > ms)
            return false;
        // Half a millisecond keeps the delay small between a temporary file appearing and the kill
        // that has to hit while the copying is still going on.
        QThread::usleep(500);
    }
    return true;
}

// Lists the names that start with a dot, such as .big.bin.tarvo-part, under which unfinished
// copies lie. QDir::Hidden is needed to see them at all, and the prefix test drops the ordinary
// files that QDir::Files brings along.
QStringList hiddenFiles(const QString& folder)
{
    QStringList out;
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (f.startsWith(u'.'))
            out << f;
    return out;
}

} // namespace

class TestPrograms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this first and skips the other tests if it fails, so a missing test key gives
    // one clear message and not a row of signature failures.
    void initTestCase() { QVERIFY2(testSecretKey().size() == upd::SecretKeyBytes, "the build's test key"); }

    void aPackageIsFetchedInstalledAndTheRightClientStarted()
    {
        HttpServer server(true);
        updtest::Package p;
        p.add(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), "layout text");
        p.add(QStringLiteral("说明书.txt"), QString(), "说明");
        p.add(QStringLiteral("tarvo"), QString(), kClient, QStringLiteral("6.1"));
        // The package carries the real test-key updater, because the second half of the test runs
        // the copy that lands in the program folder.
        p.addUpdater(readBytes(bin(QStringLiteral("upgrade_testkey"))));
        QVERIFY(p.sign(testSecretKey()));
        p.serve(server, QStringLiteral("/pkg/"));

        QTemporaryDir prog;
        // Two client names are configured but only tarvo_pro exists in the folder. The package's
        // tarvo must therefore also replace tarvo_pro and be started under that name, while
        // tarvo_std must not appear.
        writeBytes(prog.path() + QStringLiteral("/System.ini"), "[Upgrade]\r\nClientNames=tarvo_std,tarvo_pro\r\n");
        writeBytes(prog.path() + QStringLiteral("/tarvo_pro"), "#!/bin/sh\necho old > started.txt\n");
        // These bytes are no program, so the later start from this path can work only if the file
        // was replaced.
        writeBytes(prog.path() + QStringLiteral("/upgrade"), "an old updater");
        // This list with the server's address is what sets the tray program to work; it must be
        // gone once the package is complete.
        writeBytes(prog.path() + QStringLiteral("/UpGrade/file.txt"), p.fileTxt(server.url(QStringLiteral("/pkg/"))));

        int code = -1;
        QString err = run(bin(QStringLiteral("tarvoservice_testkey")), prog.path(), &code);
        QCOMPARE(code, 0);
        // The "end" row closes the list and comes only after all files are there.
        QVERIFY2(readBytes(prog.path() + QStringLiteral("/UpGrade/upgrade.txt")).endsWith("\tend\t\t\r\n"),
                 qPrintable(err));
        QVERIFY(!QFileInfo::exists(prog.path() + QStringLiteral("/UpGrade/file.txt")));
        // The updater was refreshed from the package, checked, and is executable.
        QCOMPARE(readBytes(prog.path() + QStringLiteral("/upgrade")), p.content.value(QStringLiteral("upgrade")));
        QVERIFY(QFileInfo(prog.path() + QStringLiteral("/upgrade")).isExecutable());

        // The second stage runs the updater just delivered, from the program folder and not from
        // the build's bin folder.
        err = run(prog.path() + QStringLiteral("/upgrade"), prog.path(), &code);
        QCOMPARE(code, 0);
        QCOMPARE(readBytes(prog.path() + QStringLiteral("/Model/report.dwo")), QByteArray("layout text"));
        QCOMPARE(readBytes(prog.path() + QStringLiteral("/说明书.txt")), QByteArray("说明"));
        QCOMPARE(readBytes(prog.path() + QStringLiteral("/tarvo")), kClient);
        QCOMPARE(readBytes(prog.path() + QStringLiteral("/tarvo_pro")), kClient);
        QVERIFY(!QFileInfo::exists(prog.path() + QStringLiteral("/tarvo_std")));
        // The list and the manifest both go after an installation, so a further start finds no
        // package waiting.
        QVERIFY(!QFileInfo::exists(prog.path() + QStringLiteral("/UpGrade/upgrade.txt")));
        QVERIFY(!QFileInfo::exists(prog.path() + QStringLiteral("/UpGrade/upgrade.manifest")));
        // Detached, in the program folder, under the installed client name.
        QVERIFY2(
            waitFor([&] { return readBytes(prog.path() + QStringLiteral("/started.txt")) == "tarvo_pro\n"; }, 10000),
            qPrintable(err + QString::fromUtf8(readBytes(prog.path() + QStringLiteral("/started.txt")))));
    }

    void theTrayProgramKilledInASlowFileLeavesNothingHalfAndResumes()
    {
        HttpServer server(true);
        updtest::Package p;
        QByteArray big(400000, Qt::Uninitialized);
        // The factor is odd, so the pattern runs through all 256 byte values before it repeats: 0,
        // 7, 14 and so on. Lost or shifted bytes at the point of resumption would then show in the
        // comparison.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        p.add(QStringLiteral("small.dll"), QString(), "small");
        p.add(QStringLiteral("big.bin"), QString(), big);
        QVERIFY(p.sign(testSecretKey()));
        p.serve(server, QStringLiteral("/pkg/"));
        HttpReply slow = HttpReply::ok(big);
        slow.chunkBytes = 4000;
        slow.chunkIntervalMs = 20; // 2 s for the whole file
        // Set after serve(), so that it takes the place of the fast reply for this one file.
        server.route(QStringLiteral("/pkg/big.bin"), slow);

        QTemporaryDir prog;
        const QString up = prog.path() + QStringLiteral("/UpGrade/");
        writeBytes(up + QStringLiteral("file.txt"), p.fileTxt(server.url(QStringLiteral("/pkg/"))));
        QProcess tray;
        prepare(tray, prog.path());
        tray.start(bin(QStringLiteral("tarvoservice_testkey")), {});
        // More than 40000 bytes means over 10 of the 100 chunks have arrived, which leaves most of
        // the 2 seconds for the kill. A new QFileInfo is made for each look because an existing
        // one may keep an old size.
        QVERIFY(waitFor([&] { return QFileInfo(up + QStringLiteral(".big.bin.tarvo-part")).size() > 40000; }, 20000));
        tray.kill();
        QVERIFY(tray.waitForFinished());

        // The real name appears only for a complete file; the partial bytes stay under the dotted
        // name. In the same way, the list names small.dll, which was finished, but neither big.bin
        // nor the closing row.
        QVERIFY(!QFileInfo::exists(up + QStringLiteral("big.bin")));
        QVERIFY(!readBytes(up + QStringLiteral("upgrade.txt")).contains("big.bin"));
        QVERIFY(!readBytes(up + QStringLiteral("upgrade.txt")).contains("end"));
        QVERIFY(readBytes(up + QStringLiteral("upgrade.txt")).contains("small.dll"));

        server.route(QStringLiteral("/pkg/big.bin"), HttpReply::ok(big));
        // Taken between the two runs, so that any new request for small.dll would raise the count.
        // The second run has to rely on what the first one left behind.
        const int smallFetches = server.count(QStringLiteral("/pkg/small.dll"));
        int code = -1;
        run(bin(QStringLiteral("tarvoservice_testkey")), prog.path(), &code);
        QCOMPARE(code, 0);
        QCOMPARE(readBytes(up + QStringLiteral("big.bin")), big);
        QCOMPARE(server.count(QStringLiteral("/pkg/small.dll")), smallFetches);
        // Comparing the whole text also shows that the second run added no second row for
        // small.dll and kept the package's order.
        QCOMPARE(readBytes(up + QStringLiteral("upgrade.txt")),
                 QByteArray("\tsmall.dll\t\t1.0\r\n\tbig.bin\t\t1.0\r\n\tend\t\t\r\n"));
        QCOMPARE(hiddenFiles(up), QStringList());
    }

    void theUpdaterKilledInPassOneReplacesNothing()
    {
        // Where the package and the program folder share a file system, pass
        // 1 stages by links, too fast to be caught; copies across two file
        // systems take long enough to kill the updater in the middle.
        QTemporaryDir prog;
        QTemporaryDir other(QStringLiteral("/dev/shm/tarvo-upgrade-XXXXXX"));
        struct stat a {
        }, b{};
        // Equal device numbers mean both folders are on one file system, for example when the
        // temporary folder is in memory too. The test is then skipped, since the kill could not be
        // timed.
        if (!other.isValid() || ::stat(QFile::encodeName(prog.path()).constData(), &a) != 0
            || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
            QSKIP("no second file system for the package folder");
        // Through this link the updater sees an ordinary UpGrade folder, though its contents lie
        // on the other file system.
        QVERIFY(QFile::link(other.path(), prog.path() + QStringLiteral("/UpGrade")));
        updtest::Package p;
        for (int n = 0; n < 4; ++n) {
            // Four files of 25 MiB make 100 MiB to copy. Each has its own letter, and each has an
            // old file of the same name in the program folder, so an early replacement would be
            // noticed.
            QByteArray bytes(25 * 1024 * 1024, char('a' + n));
            const QString name = QStringLiteral("part%1.bin").arg(n);
            p.add(name, QString(), bytes);
            writeBytes(prog.path() + u'/' + name, "old");
        }
        QVERIFY(p.sign(testSecretKey()));
        // Lays the package down as already fetched, so this test needs no server.
        p.placeDownloaded(prog.path());

        QProcess updater;
        prepare(updater, prog.path());
        updater.start(bin(QStringLiteral("upgrade_testkey")), {});
        // The first dotted file in the program folder shows that staging has begun, and the kill
        // follows at once.
        QVERIFY(waitFor([&] { return !hiddenFiles(prog.path()).isEmpty(); }, 30000));
        updater.kill();
        QVERIFY(updater.waitForFinished());
        for (int n = 0; n < 4; ++n)
            QCOMPARE(readBytes(prog.path() + QStringLiteral("/part%1.bin").arg(n)), QByteArray("old"));
        // The list has to survive the kill, because the next run finds its work through it.
        QVERIFY(QFileInfo::exists(prog.path() + QStringLiteral("/UpGrade/upgrade.txt")));

        // The next run installs it all and leaves no temporary copy.
        int code = -1;
        run(bin(QStringLiteral("upgrade_testkey")), prog.path(), &code);
        QCOMPARE(code, 0);
        // The size is enough to tell 26214400 new bytes from the 3 bytes of "old".
        for (int n = 0; n < 4; ++n)
            QCOMPARE(QFileInfo(prog.path() + QStringLiteral("/part%1.bin").arg(n)).size(), 25 * 1024 * 1024);
        QCOMPARE(hiddenFiles(prog.path()), QStringList());
    }

    void theRealUpdaterRefusesAPackageSignedWithATestKey()
    {
        updtest::Package p;
        // If this client were started, it would write started.txt, which the end of the test looks
        // for.
        p.add(QStringLiteral("tarvo"), QString(), kClient);
        p.add(QStringLiteral("a.dll"), QString(), "new");
        QVERIFY(p.sign(testSecretKey()));
        QTemporaryDir prog;
        writeBytes(prog.path() + QStringLiteral("/a.dll"), "old");
        p.placeDownloaded(prog.path());
        // Taken after the package is in place, so the comparison covers the package files as well
        // as a.dll.
        const auto before = snapshot(prog.path());
        int code = -1;
        const QString err = run(bin(QStringLiteral("upgrade")), prog.path(), &code);
        // A refused package also ends with code 0, so the message on standard error is what shows
        // the refusal.
        QCOMPARE(code, 0);
        QVERIFY2(err.contains(QStringLiteral("升级包校验没有通过：upgrade.manifest，签名校验没有通过")),
                 qPrintable(err));
        QCOMPARE(snapshot(prog.path()), before);
        // A client is started detached and could write its file after the updater has ended, so
        // its absence counts only after a short wait.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(prog.path() + QStringLiteral("/started.txt")));
    }
};

// The test process itself needs no GUI; the programs it starts are processes of their own and get
// the offscreen platform from prepare().
QTEST_GUILESS_MAIN(TestPrograms)
#include "test_programs.moc"
