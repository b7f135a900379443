// A second machine's set-up from the installed files: `cmake --install`
// into a prefix of its own, a user's program folder made by the installed
// console, the demo database in it, and the installed client started there
// as a user starts it, headless.

#include "runtime/core/libraryfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kLibraries = {"rt",    "rt_network", "rt_opencc", "delivo",   "brix_public",
                                "frame", "bizcore",    "pos",       "repdesign"};

struct Run {
    int exitCode = -1;
    QString out, err;
};

Run run(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    QString bin(const QString& program) const { return m_prefix.filePath(QStringLiteral("bin/") + program); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const Run r =
            run(QStringLiteral(TARVO_CMAKE_COMMAND), {"--install", TARVO_BINARY_DIR, "--prefix", m_prefix.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
    }

    // The programs beside their libraries, linked from bin/ by commands of
    // the project's own names (the updater's file keeps the name upgrade
    // packages give it); what the console reads; the face aliases; nothing
    // of the tests or the sources.
    void laysOutTheProgram()
    {
        for (const auto& [command, program] :
             {std::pair{"tarvo", "tarvo"}, std::pair{"tarvo-dw", "tarvo-dw"}, std::pair{"tarvoservice", "tarvoservice"},
              std::pair{"tarvo-upgrade", "upgrade"}}) {
            const QFileInfo link(bin(QString::fromLatin1(command)));
            QVERIFY2(link.isSymLink() && link.isExecutable(), command);
            QCOMPARE(link.symLinkTarget(), m_prefix.filePath(QStringLiteral("lib/tarvo/") + program));
        }
        QVERIFY(!QFileInfo::exists(bin("upgrade")));
        for (const QString& lib : kLibraries) {
            QVERIFY2(QFileInfo(m_prefix.filePath("lib/tarvo/" + rt::libraryFile(lib))).isFile(), qPrintable(lib));
            // Nothing links against the installed files: no development link.
            QVERIFY(!QFileInfo::exists(m_prefix.filePath("lib/tarvo/libtarvo-" + lib + ".so")));
        }
        // Only an install into /usr links the aliases into /etc.
        QVERIFY(!QFileInfo::exists(m_prefix.filePath("etc")));
        for (const char* file : {"share/tarvo/db/schema.sql", "share/tarvo/db/seed/010_options.sql",
                                 "share/tarvo/db/demo/PosSet.txt", "share/tarvo/db/chain/010_chain.sql",
                                 "share/tarvo/program/help.mht", "share/fontconfig/conf.avail/65-tarvo-faces.conf"})
            QVERIFY2(QFileInfo::exists(m_prefix.filePath(QString::fromLatin1(file))), file);
        for (const char* file :
             {"lib/tarvo/upgrade_testkey", "lib/tarvo/tarvoservice_testkey", "lib/tarvo/test_tools_install",
              "share/tarvo/db/README.md", "share/tarvo/db/CMakeLists.txt"})
            QVERIFY2(!QFileInfo::exists(m_prefix.filePath(QString::fromLatin1(file))), file);
    }

    // Each library carries its soname, and every installed program and
    // library names the project's libraries by theirs: none names the C
    // library's realtime "librt.so" or an unversioned file.
    void namesTheLibrariesBySoname()
    {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf is not installed");
        const QDir dir(m_prefix.filePath(QStringLiteral("lib/tarvo")));
        const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        const QRegularExpression soname(QStringLiteral("\\(SONAME\\)\\s+Library soname: \\[([^\\]]+)\\]"));
        int files = 0;
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
            const Run r = run(readelf, {"-d", f.filePath()});
            QVERIFY2(r.exitCode == 0, qPrintable(f.fileName() + r.err));
            ++files;
            for (auto it = needed.globalMatch(r.out); it.hasNext();) {
                const QString name = it.next().captured(1);
                QVERIFY2(!name.endsWith(QLatin1String(".so")), qPrintable(f.fileName() + ": " + name));
                if (name.startsWith(QLatin1String("libtarvo-")))
                    QVERIFY2(dir.exists(name), qPrintable(f.fileName() + ": " + name));
            }
            const QString own = soname.match(r.out).captured(1);
            if (f.fileName().startsWith(QLatin1String("libtarvo-")))
                QVERIFY2(f.fileName().startsWith(own) && own.endsWith(QLatin1String(".so.0")),
                         qPrintable(f.fileName() + ": " + own));
        }
        QCOMPARE(files, 4 + int(kLibraries.size()));
        const Run tarvo = run(readelf, {"-d", dir.filePath("tarvo")});
        QVERIFY2(tarvo.out.contains("Shared library: [libtarvo-rt.so.0]"), qPrintable(tarvo.out));
    }

    // A user's folder from the installed console, its demo database, and
    // the installed client's login in it.
    void aFolderMadeFromTheInstallStartsTheClient()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("tarvo"));
        Run r = run(bin("tarvo-dw"), {"folder", folder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QDir::cleanPath(folder));
        QVERIFY(readFile(folder + "/System.ini").contains("DbVer=1\r\n"));
        QCOMPARE(readFile(folder + "/help.mht"), readFile(QStringLiteral(TARVO_SOURCE_DIR "/program/help.mht")));

        r = run(bin("tarvo-dw"), {"newdb", folder, "--demo"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(folder + "/Database/Database.mdb"));

        r = run(bin("tarvo"), {"--quit-after-first-window"}, folder);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("tarvo: first window: w_login: "), qPrintable(r.out));
        QVERIFY2(!r.err.contains("could not be loaded"), qPrintable(r.err));

        // Every client library loads from the installed folder.
        r = run(bin("tarvo-dw"), {"which", "w_bill_pos"});
        QVERIFY2(r.exitCode == 0 && r.out.contains("pos"), qPrintable(r.out + r.err));
    }

    // The Debian package of the same files names the packages it needs,
    // those the program opens at their first use and the fonts among them,
    // and links the face aliases into fontconfig when it is installed.
    void thePackageNamesWhatItNeeds()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            QSKIP("dpkg-deb is not installed");
        QTemporaryDir out;
        Run r = run(QStringLiteral(TARVO_CPACK_COMMAND),
                    {"--config", TARVO_BINARY_DIR "/CPackConfig.cmake", "-B", out.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        const QStringList debs = QDir(out.path()).entryList({"tarvo_*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());
        r = run(QStringLiteral("dpkg-deb"), {"-f", deb, "Depends"});
        QCOMPARE(r.exitCode, 0);
        const QStringList depends = r.out.trimmed().split(QStringLiteral(", "));
        QStringList names;
        for (const QString& d : depends)
            names << d.section(QLatin1Char(' '), 0, 0);
        for (const char* needed : {"libqt6core6", "libqt6widgets6", "qt6-qpa-plugins", "libpq5", "fonts-noto-cjk",
                                   "fonts-arphic-ukai", "fonts-liberation", "fontconfig"})
            QVERIFY2(names.contains(QString::fromLatin1(needed)), qPrintable(needed + (": " + r.out)));
        // Named with the library's version, which the release decides.
        for (const char* prefix :
             {"libzint", "libxlsxwriter", "libfreexl", "libopencc", "libsodium", "libqt6multimedia"})
            QVERIFY2(!names.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(prefix))).isEmpty(),
                     qPrintable(prefix + (": " + r.out)));
        r = run(QStringLiteral("dpkg-deb"), {"-c", deb});
        QCOMPARE(r.exitCode, 0);
        // The face aliases' link is a file of the package: dpkg removes it
        // with the package and nothing else in its place.
        for (const char* file :
             {"./usr/bin/tarvo -> ../lib/tarvo/tarvo", "./usr/bin/tarvo-upgrade -> ../lib/tarvo/upgrade",
              "./usr/lib/tarvo/libtarvo-pos.so.0 -> libtarvo-pos.so.0.1", "./usr/share/tarvo/db/schema.sql",
              "./usr/share/fontconfig/conf.avail/65-tarvo-faces.conf",
              "./etc/fonts/conf.d/65-tarvo-faces.conf -> ../../../usr/share/fontconfig/conf.avail/65-tarvo-faces.conf"})
            QVERIFY2(r.out.contains(QString::fromLatin1(file)), file);
        QVERIFY(!r.out.contains("./usr/bin/upgrade"));
        r = run(QStringLiteral("dpkg-deb"), {"-I", deb, "postinst"});
        QVERIFY2(!r.out.contains("ln "), qPrintable(r.out));
    }

    // The face aliases of a machine that builds take the package's form
    // under names of their own: they replace the regular file an earlier
    // install-deps put where the package's link goes, and leave that link
    // as they come and go.
    void theBuildMachinesAliasesBesideThePackages()
    {
        QTemporaryDir root;
        const QString conf = root.filePath(QStringLiteral("etc/fonts/conf.d"));
        QVERIFY(QDir().mkpath(conf));
        QFile old(conf + QStringLiteral("/65-tarvo-faces.conf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QProcess faces;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ROOT"), root.path());
        faces.setProcessEnvironment(env);
        const QString script = QStringLiteral(TARVO_SOURCE_DIR "/scripts/install-faces");
        faces.start(script, {});
        QVERIFY(faces.waitForFinished() && faces.exitCode() == 0);
        const QFileInfo own(conf + QStringLiteral("/65-tarvo-faces-local.conf"));
        QVERIFY(own.isSymLink());
        QCOMPARE(own.symLinkTarget(), QStringLiteral("/usr/local/share/fontconfig/conf.avail/65-tarvo-faces.conf"));
        QCOMPARE(readFile(root.filePath(QStringLiteral("usr/local/share/fontconfig/conf.avail/65-tarvo-faces.conf"))),
                 readFile(QStringLiteral(TARVO_SOURCE_DIR "/fonts/65-tarvo-faces.conf")));
        QVERIFY(!QFileInfo::exists(old.fileName()));

        // The package's link, as dpkg unpacks it, stays through both.
        QVERIFY(QFile::link(QStringLiteral("../../../usr/share/fontconfig/conf.avail/65-tarvo-faces.conf"),
                            old.fileName()));
        for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--remove")}}) {
            faces.start(script, args);
            QVERIFY(faces.waitForFinished() && faces.exitCode() == 0);
            QVERIFY(QFileInfo(old.fileName()).isSymLink());
        }
        QVERIFY(!QFileInfo(own.filePath()).isSymLink());
    }

    // Run again on a folder in use, the console keeps the user's settings
    // and copies; a missing shipped file comes back.
    void aFolderInUseKeepsItsOwnFiles()
    {
        QTemporaryDir home;
        const QString folder = home.path();
        QVERIFY(QDir().mkpath(folder + "/image"));
        const QByteArray ini = "[Server]\r\nDbVer=1\r\nDbServer=shop-server:5432/shop\r\nDbUser=shop\r\n";
        for (const auto& [name, text] : {std::pair{"System.ini", ini}, std::pair{"help.mht", QByteArray("own")}}) {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        const Run r = run(bin("tarvo-dw"), {"folder", folder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(readFile(folder + "/System.ini"), ini);
        QCOMPARE(readFile(folder + "/help.mht"), QByteArray("own"));
        QVERIFY(QFileInfo::exists(folder + "/Logo.png"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
