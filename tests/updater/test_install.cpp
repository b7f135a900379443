/*
 * Runs the package installer on a temporary program folder whose UpGrade subfolder holds a
 * downloaded package, and checks the files, messages, progress and program start that follow. The
 * installer speaks to its surroundings through callbacks, which the fixture records, so nothing is
 * shown or launched. The list and its end row are looked at first, then the whole package is
 * checked, then new files are copied under temporary names, and last they are renamed into place.
 * A failure before the renames leaves the folder as it was; a failure among them stops there and
 * keeps the package for the next run.
 */
#include "runtime/dw/datastore.h"
#include "tests/updater/package_fixture.h"
#include "updater/core/install.h"

#include <QTest>

using updtest::readBytes;
using updtest::snapshot;
using updtest::writeBytes;

namespace {

// A program folder, the updater's list and what the installer showed.
struct Installer {
    QTemporaryDir prog;
    rt::DataStore list;
    // The recordings grow from run to run, since run() clears none of them; a test that installs
    // twice has to clear what it compares.
    QStringList fileTexts;
    QList<QPair<int, int>> progress;
    QStringList messages;
    QStringList started;
    // Read by run() when it sets up the installer, so a test fills it beforehand.
    QStringList clientNames;

    Installer()
    {
        upd::registerLayouts();
        list.setDataObject(QStringLiteral("dw_upgrade"));
    }
    QString path(const QString& rel) const { return prog.path() + u'/' + rel; }
    upd::InstallEnd run(const QByteArray& key)
    {
        upd::InstallView v;
        v.setFileText = [this](const QString& t) { fileTexts << t; };
        v.setProgress = [this](int m, int p) { progress << qMakePair(m, p); };
        v.message = [this](const QString& title, const QString& t) { messages << title + u'|' + t; };
        // The temporary folder has a new name each time, so it is recorded as prog, which gives
        // fixed texts such as tarvo@prog. Returning true reports a start that worked.
        v.start = [this](const QString& program, const QString& folder) {
            started << QFileInfo(program).fileName() + u'@' + (folder == prog.path() ? QStringLiteral("prog") : folder);
            return true;
        };
        upd::PackageInstall install(prog.path(), key, list, v);
        install.setClientNames(clientNames);
        return install.run();
    }
};

void threeFiles(updtest::Package& p)
{
    p.add(QStringLiteral("report.dwo"), QStringLiteral("\\Model\\"), "new layout");
    p.add(QStringLiteral("说明书.txt"), QString(), "说明");
    p.add(QStringLiteral("tarvo"), QStringLiteral("\\"), "new client", QStringLiteral("6.1"));
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCompletePackageIsInstalledAndTheClientStarted()
    {
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        Installer i;
        writeBytes(i.path(QStringLiteral("model/report.dwo")), "old layout"); // found without regard to case
        writeBytes(i.path(QStringLiteral("UpGrade/other.txt")), "not listed");
        p.placeDownloaded(i.prog.path());

        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::Installed);
        QCOMPARE(readBytes(i.path(QStringLiteral("model/report.dwo"))), QByteArray("new layout"));
        QVERIFY(!QFileInfo::exists(i.path(QStringLiteral("Model"))));
        QCOMPARE(readBytes(i.path(QStringLiteral("说明书.txt"))), QByteArray("说明"));
        QCOMPARE(readBytes(i.path(QStringLiteral("tarvo"))), QByteArray("new client"));
        QVERIFY(QFileInfo(i.path(QStringLiteral("tarvo"))).isExecutable());
        // Progress for three files: 30, at 10 before the first copy, then 10, 20 and 30.
        QCOMPARE(i.progress, (QList<QPair<int, int>>{{30, 10}, {30, 10}, {30, 20}, {30, 30}}));
        QCOMPARE(i.fileTexts.last(), QStringLiteral("升级成功！"));
        QVERIFY(i.fileTexts.contains(QStringLiteral("正在升级文件：说明书.txt")));
        // The package is gone; what the list does not name stays.
        QCOMPARE(QDir(i.path(QStringLiteral("UpGrade"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("other.txt")});
        // One start only, with the program folder as its folder; tarvo is the default when no
        // client names are set.
        QCOMPARE(i.started, QStringList{QStringLiteral("tarvo@prog")});
        QVERIFY(i.messages.isEmpty());
        for (const QString& f : QDir(i.prog.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(u'.'), qPrintable(f));
    }

    void missingFoldersAreMade()
    {
        updtest::Package p;
        p.add(QStringLiteral("x.png"), QStringLiteral("\\image\\new\\"), "png");
        QVERIFY(p.sign());
        Installer i;
        p.placeDownloaded(i.prog.path());
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::Installed);
        QCOMPARE(readBytes(i.path(QStringLiteral("image/new/x.png"))), QByteArray("png"));
    }

    void nothingToInstall_data()
    {
        QTest::addColumn<QString>("state");
        // The enum travels as an int, which Qt Test can store and print without a metatype
        // declaration.
        QTest::addColumn<int>("end");
        QTest::newRow("no UpGrade folder") << "nofolder" << int(upd::InstallEnd::NoPackageFolder);
        QTest::newRow("no list") << "nolist" << int(upd::InstallEnd::NoList);
        QTest::newRow("empty list") << "empty" << int(upd::InstallEnd::NoList);
        // What an unfinished download looks like: files and signature are in place, but the list
        // was never closed.
        QTest::newRow("no end row") << "noend" << int(upd::InstallEnd::Incomplete);
    }
    void nothingToInstall()
    {
        QFETCH(QString, state);
        QFETCH(int, end);
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        Installer i;
        writeBytes(i.path(QStringLiteral("tarvo")), "old client");
        if (state != u"nofolder") {
            p.placeDownloaded(i.prog.path());
            if (state == u"nolist")
                QFile::remove(i.path(QStringLiteral("UpGrade/upgrade.txt")));
            if (state == u"empty")
                writeBytes(i.path(QStringLiteral("UpGrade/upgrade.txt")), "");
            if (state == u"noend")
                writeBytes(i.path(QStringLiteral("UpGrade/upgrade.txt")),
                           readBytes(i.path(QStringLiteral("UpGrade/upgrade.txt"))).replace("\tend\t\t\r\n", ""));
        }
        // Taken after the set-up and covering UpGrade too, so the package itself must also stay as
        // it was.
        const auto before = snapshot(i.prog.path());
        QCOMPARE(int(i.run(p.key.publicKey)), end);
        QCOMPARE(snapshot(i.prog.path()), before);
        QVERIFY(i.started.isEmpty());
        // These ends are silent; the caller learns of them from the returned value.
        QVERIFY(i.messages.isEmpty());
    }

    void aPackageThatFailsItsCheckChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("another key") << "key"
                                     << "upgrade.manifest，签名校验没有通过";
        QTest::newRow("no signature") << "nosig"
                                      << "upgrade.manifest，签名清单缺失";
        QTest::newRow("manifest changed") << "manifest"
                                          << "upgrade.manifest，签名校验没有通过";
        QTest::newRow("one byte of a file") << "file"
                                            << "说明书.txt，校验值不符";
        QTest::newRow("a short file") << "short"
                                      << "说明书.txt，大小不符";
        QTest::newRow("a file missing") << "missing"
                                        << "说明书.txt，文件缺失";
        QTest::newRow("a row the manifest lacks") << "unlisted"
                                                  << "extra.dll，签名清单中没有此文件";
        // The version belongs to the match: tarvo 6.0 finds no entry when the manifest has 6.1,
        // and the message is the same as for an unknown file.
        QTest::newRow("another version") << "version"
                                         << "tarvo，签名清单中没有此文件";
        QTest::newRow("a path with ..") << "dotdot"
                                        << "report.dwo，路径不能含“..”";
        QTest::newRow("a drive") << "drive"
                                 << "report.dwo，路径不能含盘符";
        // The text of the path is harmless here. Only where the folder really leads on disk shows
        // that it lies outside.
        QTest::newRow("a link leading out") << "link"
                                            << "report.dwo，路径越出程序目录";
    }
    // Each kind spoils one thing about a good package. tarvo and 说明书.txt have old contents, so a
    // file replaced before the fault was found would show in the snapshot.
    void aPackageThatFailsItsCheckChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        QTemporaryDir outside;
        Installer i;
        writeBytes(i.path(QStringLiteral("tarvo")), "old client");
        writeBytes(i.path(QStringLiteral("说明书.txt")), "old text");
        p.placeDownloaded(i.prog.path());
        QByteArray key = p.key.publicKey;
        const QString listPath = i.path(QStringLiteral("UpGrade/upgrade.txt"));
        if (kind == u"key")
            key = upd::generateKeyPair().publicKey;
        if (kind == u"nosig")
            QFile::remove(i.path(QStringLiteral("UpGrade/upgrade.manifest.sig")));
        if (kind == u"manifest")
            writeBytes(i.path(QStringLiteral("UpGrade/upgrade.manifest")), p.manifest().replace("6.1", "6.2"));
        // Both texts take 6 bytes in UTF-8, so the size fits and the hash must tell them apart;
        // the short kind below has 3 bytes and fails on size.
        if (kind == u"file")
            writeBytes(i.path(QStringLiteral("UpGrade/说明书.txt")), "说朙");
        if (kind == u"short")
            writeBytes(i.path(QStringLiteral("UpGrade/说明书.txt")), "说");
        if (kind == u"missing")
            QFile::remove(i.path(QStringLiteral("UpGrade/说明书.txt")));
        if (kind == u"unlisted") {
            writeBytes(i.path(QStringLiteral("UpGrade/extra.dll")), "x");
            writeBytes(listPath, "\textra.dll\t\t1\r\n" + readBytes(listPath));
        }
        if (kind == u"version")
            writeBytes(listPath, readBytes(listPath).replace("6.1", "6.0"));
        // From the program folder, a goes one level down and the two .. go two up, which ends one
        // level above it.
        if (kind == u"dotdot")
            writeBytes(listPath, readBytes(listPath).replace("\\Model\\", "\\a\\..\\..\\"));
        if (kind == u"drive")
            writeBytes(listPath, readBytes(listPath).replace("\\Model\\", "C:\\"));
        if (kind == u"link")
            QVERIFY(QFile::link(outside.path(), i.path(QStringLiteral("Model"))));
        const auto before = snapshot(i.prog.path());

        QCOMPARE(i.run(key), upd::InstallEnd::Refused);
        QCOMPARE(snapshot(i.prog.path()), before);
        // The snapshot covers the program folder, so a file written through the link has to be
        // looked for at its target.
        QVERIFY(QDir(outside.path()).isEmpty());
        QCOMPARE(i.messages.size(), 1);
        QVERIFY2(i.messages.first().startsWith(QStringLiteral("系统升级|升级包校验没有通过：") + named),
                 qPrintable(i.messages.first()));
        // Messages are recorded as title, bar and text. 系统升级 and the bar are 5 characters, so
        // mid(5) is the text, which must also be the last thing shown as file text.
        QCOMPARE(i.fileTexts.last(), i.messages.first().mid(5));
        QVERIFY(i.started.isEmpty());
    }

    // Of the two rows named end, the first is the mark and the second an ordinary file with
    // version 1.0. b.dll comes after both and must still be installed, so reading does not stop at
    // the mark.
    void theEndRowNeedNotBeLastAndOnlyTheFirstCounts()
    {
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "a");
        p.add(QStringLiteral("end"), QString(), "a file named end");
        p.add(QStringLiteral("b.dll"), QString(), "b");
        QVERIFY(p.sign());
        Installer i;
        // a.dll, the end row, the file named end, b.dll.
        p.placeDownloaded(i.prog.path(),
                          {QStringLiteral("\ta.dll\t\t1.0"), QStringLiteral("\tend\t\t"),
                           QStringLiteral("\tend\t\t1.0"), QStringLiteral("\tb.dll\t\t1.0")});
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::Installed);
        QCOMPARE(readBytes(i.path(QStringLiteral("a.dll"))), QByteArray("a"));
        QCOMPARE(readBytes(i.path(QStringLiteral("end"))), QByteArray("a file named end"));
        QCOMPARE(readBytes(i.path(QStringLiteral("b.dll"))), QByteArray("b"));
        // Three files at 10 each make 30; counting the end row as well would give 40.
        QCOMPARE(i.progress.first(), qMakePair(30, 10));
    }

    void clientNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("startedName");
        // tarvo_pro is the last installed name in the order of the setting, and it is the one
        // started. tarvo_pos is not installed and must not be created.
        QTest::newRow("two installed") << QStringList{"tarvo_std", "tarvo_pro", "tarvo_pos"}
                                       << QStringList{"tarvo_std", "tarvo_pro"} << "tarvo_pro";
        QTest::newRow("none installed") << QStringList{"tarvo_std", "tarvo_pro"} << QStringList{} << "tarvo";
        QTest::newRow("no names set") << QStringList{} << QStringList{"tarvo_std"} << "tarvo";
    }
    // The package carries one client, tarvo. It is installed under that name and also over each
    // configured name that already exists.
    void clientNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, installed);
        QFETCH(QString, startedName);
        updtest::Package p;
        threeFiles(p);
        QVERIFY(p.sign());
        Installer i;
        i.clientNames = names;
        for (const QString& n : installed)
            writeBytes(i.path(n), "old client");
        p.placeDownloaded(i.prog.path());
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::Installed);
        for (const QString& n : names)
            QCOMPARE(readBytes(i.path(n)), installed.contains(n) ? QByteArray("new client") : QByteArray("<missing>"));
        QCOMPARE(readBytes(i.path(QStringLiteral("tarvo"))), QByteArray("new client"));
        QCOMPARE(i.started, QStringList{startedName + QStringLiteral("@prog")});
    }

    void clientNamesSetting()
    {
        // Commas and semicolons both separate. Of the six parts two remain: blanks are trimmed,
        // the second tarvo_std is dropped as a duplicate, and so are the empty part, the name with
        // a slash and the two dots.
        QCOMPARE(upd::parseClientNames(QStringLiteral(" tarvo_std , tarvo_pro;tarvo_std;;bad/name;..")),
                 (QStringList{"tarvo_std", "tarvo_pro"}));
        QVERIFY(upd::parseClientNames(QString()).isEmpty());
    }

    void aTargetThatCannotBeReplacedStopsThere()
    {
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "a");
        p.add(QStringLiteral("busy.dll"), QString(), "busy");
        p.add(QStringLiteral("c.dll"), QString(), "c");
        QVERIFY(p.sign());
        Installer i;
        // Nothing can be renamed over a folder that holds a file.
        writeBytes(i.path(QStringLiteral("busy.dll/inside")), "x");
        p.placeDownloaded(i.prog.path());
        // Renaming goes in list order: a.dll is already replaced, busy.dll fails, c.dll is not
        // reached. What was replaced is not put back, so the program folder is mixed until the
        // next run.
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::InUse);
        QCOMPARE(i.messages,
                 QStringList{QStringLiteral("系统升级|文件[busy.dll]正在使用中，请退出所有应用程序后再行进升级！")});
        QCOMPARE(readBytes(i.path(QStringLiteral("a.dll"))), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(i.path(QStringLiteral("c.dll"))));
        QVERIFY(!i.fileTexts.contains(QStringLiteral("升级成功！")));
        // The package stays for the next run, and no temporary copy is left.
        QVERIFY(QFileInfo::exists(i.path(QStringLiteral("UpGrade/upgrade.txt"))));
        QVERIFY(QFileInfo::exists(i.path(QStringLiteral("UpGrade/c.dll"))));
        for (const QString& f : QDir(i.prog.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(u'.'), qPrintable(f));
        QVERIFY(i.started.isEmpty());

        // Once the target can be replaced, the next run installs everything.
        QDir(i.path(QStringLiteral("busy.dll"))).removeRecursively();
        i.messages.clear();
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::Installed);
        QCOMPARE(readBytes(i.path(QStringLiteral("busy.dll"))), QByteArray("busy"));
        QCOMPARE(readBytes(i.path(QStringLiteral("c.dll"))), QByteArray("c"));
        for (const QString& f : QDir(i.prog.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.startsWith(u'.'), qPrintable(f));
    }

    // c.dll is the last row, so copies of a.dll and b.dll have been made under temporary names
    // when it fails. They must be removed again, and a.dll must keep its old contents, because no
    // rename has taken place yet.
    void aCopyThatFailsInPassOneChangesNothing()
    {
        updtest::Package p;
        p.add(QStringLiteral("a.dll"), QString(), "a");
        p.add(QStringLiteral("b.dll"), QStringLiteral("\\new\\"), "b");
        p.add(QStringLiteral("c.dll"), QString(), "c");
        QVERIFY(p.sign());
        Installer i;
        writeBytes(i.path(QStringLiteral("a.dll")), "old a");
        // The temporary name of c.dll's copy is taken by a folder.
        writeBytes(i.path(QStringLiteral(".c.dll.tarvo-new/x")), "x");
        p.placeDownloaded(i.prog.path());
        // Includes the blocking folder and its file, which the clean-up must leave alone.
        const auto before = snapshot(i.prog.path());
        QCOMPARE(i.run(p.key.publicKey), upd::InstallEnd::CopyFailed);
        QCOMPARE(snapshot(i.prog.path()), before);
        QCOMPARE(i.messages.size(), 1);
        QVERIFY2(i.messages.first().startsWith(QStringLiteral("系统升级|文件[c.dll]升级没有成功：")),
                 qPrintable(i.messages.first()));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
