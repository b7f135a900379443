#include "runtime/core/libraryfile.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Starts the built host the way a user does: in a program folder, here
// offscreen and with --quit-after-first-window, which makes it exit with 0 as
// soon as the application's first window shows.
class TestHost : public QObject {
    Q_OBJECT

    static QString bin(const QString& file) { return QStringLiteral(TARVO_BINARY_DIR "/bin/") + file; }

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Run start(const QString& program, const QString& folder, const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(folder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(program, args);
        Run r;
        if (!p.waitForStarted(30000))
            return r;
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

private Q_SLOTS:
    void opensTheMainWindow()
    {
        QVERIFY2(QFile::exists(bin("tarvo")), "build the tarvo target first");
        tarvo::test::ProgramFolder folder;
        QVERIFY(tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb")));
        const Run r = start(bin("tarvo"), folder.path(), {"--quit-after-first-window"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("tarvo: first window: "), qPrintable(r.out));
        QVERIFY2(r.out.contains("Kelmora送货单管理系统"), qPrintable(r.out));
        QVERIFY2(!r.err.contains("could not be loaded"), qPrintable(r.err));
    }

    // The login's texts in the language of "System.ini": the table of
    // translations is there for its first window whenever one is set.
    void loginShowsTheSetLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notShown");
        QTest::newRow("simplified") << "1" << "Kelmora送货单管理系统" << "Kelmora Delivery Notes";
        QTest::newRow("traditional") << "2" << "Kelmora送貨單管理系統" << "Kelmora送货单管理系统";
        QTest::newRow("english") << "3" << "Kelmora Delivery Notes" << "Kelmora送货单管理系统";
    }
    void loginShowsTheSetLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, notShown);
        tarvo::test::ProgramFolder folder(
            QStringLiteral("[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=%1\r\nSysType=1\r\nReadCard=0\r\n")
                .arg(lang));
        QVERIFY(tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb")));
        const Run r = start(bin("tarvo"), folder.path(), {"--quit-after-first-window"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("tarvo: first window: w_login: " + title), qPrintable(r.out));
        QVERIFY2(!r.out.contains(notShown), qPrintable(r.out));
    }

    // Starts the host in a program folder as a user does and stops it once
    // the libraries loaded after the first window are in: they make the
    // tables and indexes they add right after loading, so the two dropped
    // here coming back tells that they did. Their stderr goes to err.
    static bool startUntilLateLibrariesLoaded(const tarvo::test::ProgramFolder& folder, QString* err = nullptr)
    {
        const QString db = folder.filePath("Database/Database.mdb");
        rt::Transaction& t = rt::sqlca();
        const QString ask = QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('ix_bill_period', 'T_StoreKept')");
        QList<rt::Value> row;
        if (t.execute(QStringLiteral("DROP INDEX ix_bill_period")) != 0
            || t.execute(QStringLiteral("DROP TABLE T_StoreKept")) != 0 || t.commit() != 0
            || t.selectInto(ask, {}, row) != 0 || row.value(0).toLong() != 0 || t.disconnect() != 0) {
            qWarning("the table and index to come back are still there: %s", qPrintable(t.sqlErrText()));
            return false;
        }

        QProcess p;
        p.setWorkingDirectory(folder.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(bin("tarvo"), {});
        if (!p.waitForStarted(30000))
            return false;
        long found = 0;
        for (int i = 0; i < 150 && found < 2 && p.state() == QProcess::Running; ++i) {
            p.waitForFinished(200);
            if (t.connect(db) == 0 && t.selectInto(ask, {}, row) == 0)
                found = row.value(0).toLong();
            t.disconnect();
        }
        p.kill();
        p.waitForFinished();
        const QString printed = QString::fromUtf8(p.readAllStandardError());
        if (err)
            *err = printed;
        if (found != 2)
            qWarning("%ld of the table and index came back; the host said: %s", found, qPrintable(printed));
        return found == 2;
    }

    // The libraries loaded once the first window shows come after the
    // connect: the tables and indexes they add still reach an older
    // database in that same run, not only at some later connect.
    void laterLibrariesAddTheirTablesAndIndexes()
    {
        if (tarvo::test::onServer())
            QSKIP("the client's own database file is a local one");
        tarvo::test::ProgramFolder folder;
        QVERIFY(tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb")));
        QVERIFY(startUntilLateLibrariesLoaded(folder));
    }

    // A start that connects leaves the log its one line, also once every
    // library has loaded: the classes and layouts the two editions share
    // by design are no news, neither in the log nor on the console.
    void logHoldsTheStartAlone()
    {
        if (tarvo::test::onServer())
            QSKIP("the client's own database file is a local one");
        tarvo::test::ProgramFolder folder;
        QVERIFY(tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb")));
        QString err;
        QVERIFY(startUntilLateLibrariesLoaded(folder, &err));
        const QStringList lines = QString::fromUtf8(folder.readFile("TarvoLog.txt")).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(" | ")));
        const QRegularExpression start(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\d\\d:\\d\\d:\\d\\d系统启动$"));
        QVERIFY2(start.match(lines.first().trimmed()).hasMatch(), qPrintable(lines.first()));
        QVERIFY2(!err.contains("registered"), qPrintable(err));
    }

    // The host loads the libraries from its own folder: a folder holding only
    // some of them shows which are missing, at start, though all but the
    // application library load only once the login has painted.
    void missingLibrariesAreReported_data()
    {
        QTest::addColumn<QStringList>("libraries");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<bool>("loginShown");
        // The login needs the application library alone; the log line of the
        // start is written all the same.
        QTest::newRow("only the application library")
            << QStringList{"rt", "delivo"} << 0 << QStringList{"frame", "brix_public", "bizcore", "pos", "repdesign"}
            << true;
        QTest::newRow("no application library")
            << QStringList{"rt", "frame"} << 1 << QStringList{"delivo", "registers no application object"} << false;
    }
    void missingLibrariesAreReported()
    {
        QFETCH(QStringList, libraries);
        QFETCH(int, exitCode);
        QFETCH(QStringList, reported);
        QFETCH(bool, loginShown);
        tarvo::test::ProgramFolder folder;
        QVERIFY(tarvo::test::freshDatabase(folder.filePath("Database/Database.mdb")));
        QDir().mkpath(folder.filePath("bin"));
        QStringList copied{"tarvo"};
        for (const QString& library : libraries)
            copied << rt::libraryFile(library);
        for (const QString& f : copied)
            QVERIFY2(QFile::copy(bin(f), folder.filePath("bin/" + f)), qPrintable(f));
        const Run r = start(folder.filePath("bin/tarvo"), folder.path(), {"--quit-after-first-window"});
        QCOMPARE(r.exitCode, exitCode);
        for (const QString& what : reported)
            QVERIFY2(r.err.contains(what), qPrintable(what + " not in: " + r.err));
        QCOMPARE(r.out.contains("tarvo: first window: w_login: "), loginShown);
        if (loginShown)
            QVERIFY(QString::fromUtf8(folder.readFile("TarvoLog.txt")).contains(QStringLiteral("系统启动")));
    }
};

QTEST_GUILESS_MAIN(TestHost)
#include "test_host.moc"
