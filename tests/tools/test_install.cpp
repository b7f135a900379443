// A second machine's set-up from the installed files: `cmake --install`
// into a prefix of its own, a user's program folder made by the installed
// console, the demo database in it, and the installed client started there
// as a user starts it, headless.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

    // The programs beside their libraries, linked from bin/; what the
    // console reads; the face aliases; nothing of the tests or the sources.
    void laysOutTheProgram()
    {
        for (const char* p : {"tarvo", "tarvo-dw", "tarvoservice", "upgrade"}) {
            const QFileInfo link(bin(QString::fromLatin1(p)));
            QVERIFY2(link.isSymLink() && link.isExecutable(), p);
            QCOMPARE(QFileInfo(link.symLinkTarget()).absolutePath(), m_prefix.filePath("lib/tarvo"));
        }
        for (const char* lib :
             {"rt", "rt_network", "rt_opencc", "delivo", "brix_public", "frame", "bizcore", "pos", "repdesign"})
            QVERIFY2(QFileInfo::exists(m_prefix.filePath(QStringLiteral("lib/tarvo/lib%1.so").arg(lib))), lib);
        for (const char* file : {"share/tarvo/db/schema.sql", "share/tarvo/db/seed/010_options.sql",
                                 "share/tarvo/db/demo/PosSet.txt", "share/tarvo/db/chain/010_chain.sql",
                                 "share/tarvo/program/help.mht", "share/fontconfig/conf.avail/65-tarvo-faces.conf"})
            QVERIFY2(QFileInfo::exists(m_prefix.filePath(QString::fromLatin1(file))), file);
        for (const char* file :
             {"lib/tarvo/upgrade_testkey", "lib/tarvo/tarvoservice_testkey", "lib/tarvo/test_tools_install",
              "share/tarvo/db/README.md", "share/tarvo/db/CMakeLists.txt"})
            QVERIFY2(!QFileInfo::exists(m_prefix.filePath(QString::fromLatin1(file))), file);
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
        for (const char* file :
             {"./usr/bin/tarvo -> ../lib/tarvo/tarvo", "./usr/lib/tarvo/libpos.so", "./usr/share/tarvo/db/schema.sql",
              "./usr/share/fontconfig/conf.avail/65-tarvo-faces.conf"})
            QVERIFY2(r.out.contains(QString::fromLatin1(file)), file);
        r = run(QStringLiteral("dpkg-deb"), {"-I", deb, "postinst"});
        QVERIFY(r.out.contains("/etc/fonts/conf.d/65-tarvo-faces.conf"));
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
