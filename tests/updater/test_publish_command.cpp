// tarvo-dw upgrade: the publisher's key pair, signing a package folder and
// checking it.

#include "tests/updater/package_fixture.h"

#include <QProcess>
#include <QTest>

using updtest::readBytes;
using updtest::writeBytes;

namespace {

// Runs one upgrade subcommand as a process of its own and gives back its exit code. A crash counts
// as -1, which matches neither the 0 nor the 1 that the tests expect.
int dw(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"), QStringList{QStringLiteral("upgrade")} + args);
    p.waitForFinished(30000);
    // Standard output comes first and standard error after it, so a test can look for a message
    // without knowing which stream carried it.
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestPublishCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One key pair and one package folder serve the whole test: each step works on the files that
    // the steps before it left, so their order matters.
    void keysSignAndVerify()
    {
        QTemporaryDir keys, pkg;
        const QString dir = keys.path() + QStringLiteral("/pair");
        QCOMPARE(dw({QStringLiteral("keygen"), dir}), 0);
        // Qt reports the owner's rights a second time as the current user's, so a file with mode
        // 0600 shows all four flags. Testing for equality also proves that group and others have
        // no rights.
        QVERIFY(QFileInfo(dir + QStringLiteral("/publisher.key")).permissions()
                == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
        QCOMPARE(upd::decodeKey(readBytes(dir + QStringLiteral("/publisher.pub")), upd::PublicKeyBytes).size(),
                 upd::PublicKeyBytes);
        // A second keygen never replaces a pair.
        const QByteArray secret = readBytes(dir + QStringLiteral("/publisher.key"));
        QCOMPARE(dw({QStringLiteral("keygen"), dir}), 1);
        QCOMPARE(readBytes(dir + QStringLiteral("/publisher.key")), secret);

        // A row is address, name, folder and version, parted by tabs. The second row has an empty
        // folder, hence its two tabs in a row, and a name outside ASCII.
        writeBytes(pkg.path() + QStringLiteral("/file.txt"),
                   "http://127.0.0.1/pkg/\treport.dwo\t\\Model\\\t1.0\r\nhttp://127.0.0.1/pkg/\t说明书.txt\t\t1.0\r\n");
        writeBytes(pkg.path() + QStringLiteral("/report.dwo"), "layout");
        writeBytes(pkg.path() + QStringLiteral("/说明书.txt"), "说明");
        // No row of file.txt names the updater, yet it is signed too: two rows and this file make
        // the three that the output counts.
        writeBytes(pkg.path() + QStringLiteral("/upgrade"), "the updater");
        QString out;
        QCOMPARE(
            dw({QStringLiteral("sign"), pkg.path(), QStringLiteral("--key"), dir + QStringLiteral("/publisher.key")},
               &out),
            0);
        QVERIFY2(out.contains(QStringLiteral("signed: 3 files")), qPrintable(out));
        const auto m = upd::verifiedManifest(
            readBytes(pkg.path() + QStringLiteral("/upgrade.manifest")),
            readBytes(pkg.path() + QStringLiteral("/upgrade.manifest.sig")),
            upd::decodeKey(readBytes(dir + QStringLiteral("/publisher.pub")), upd::PublicKeyBytes));
        // QVERIFY leaves the test when it fails, so m is read below only when it holds a manifest.
        QVERIFY(m);
        QVERIFY(m->find(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), QStringLiteral("1.0")));
        QVERIFY(m->findProgram(QStringLiteral("upgrade")));

        const QStringList verify{QStringLiteral("verify"), pkg.path(), QStringLiteral("--pub"),
                                 dir + QStringLiteral("/publisher.pub")};
        QCOMPARE(dw(verify, &out), 0);
        QVERIFY(out.contains(QStringLiteral("verified")));
        // The compiled-in publisher key did not sign it.
        QCOMPARE(dw({QStringLiteral("verify"), pkg.path()}), 1);
        // A file changed after signing, or a row the manifest lacks.
        writeBytes(pkg.path() + QStringLiteral("/说明书.txt"), "说朙");
        // Old and new text both take six bytes in UTF-8, so the size alone would not show the
        // change.
        QCOMPARE(dw(verify, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("说明书.txt\t校验值不符")), qPrintable(out));
        // The signed content is put back first, so that the next failure can only come from the
        // added row.
        writeBytes(pkg.path() + QStringLiteral("/说明书.txt"), "说明");
        writeBytes(pkg.path() + QStringLiteral("/file.txt"),
                   readBytes(pkg.path() + QStringLiteral("/file.txt")) + "http://127.0.0.1/pkg/\tnew.dll\t\t1\r\n");
        QCOMPARE(dw(verify, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("new.dll\tnot in the manifest")), qPrintable(out));
        // A row that breaks the path rule is not signed.
        writeBytes(pkg.path() + QStringLiteral("/file.txt"), "http://127.0.0.1/pkg/\treport.dwo\t..\\\t1\r\n");
        QCOMPARE(
            dw({QStringLiteral("sign"), pkg.path(), QStringLiteral("--key"), dir + QStringLiteral("/publisher.key")}),
            1);
    }
};

QTEST_GUILESS_MAIN(TestPublishCommand)
#include "test_publish_command.moc"
