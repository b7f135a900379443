/*
 * Checks that rt::resolvePath turns paths written the Windows way into paths below the program
 * folder, which is the current folder of the process. Both kinds of slash separate, existing parts
 * take the spelling found on disk, and missing parts keep the spelling of the input. Each test
 * first creates a ProgramFolder, which supplies a temporary current folder with a System.ini in
 * it, so paths must be resolved after that. resolve() runs once per row of resolve_data(), on a
 * fresh set of files.
 */
#include "runtime/core/paths.h"

#include "tests/support/program_folder.h"

#include <QtTest>

using tarvo::test::ProgramFolder;

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programFolderIsTheCurrentFolder()
    {
        ProgramFolder folder;
        // The expected side is made canonical because the temporary folder may be reached through
        // a symbolic link.
        QCOMPARE(rt::programFolder(), QDir(folder.path()).canonicalPath());
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("input");
        // Relative to the program folder; "/…" is an absolute expectation;
        // "" is the program folder itself.
        QTest::addColumn<QString>("expected");

        // A leading backslash means the program folder, not the root of the file system; a leading
        // "/" is treated differently, see the last row.
        QTest::newRow("leading backslash, other case") << "\\DataBase\\DataBase.mdb"
                                                       << "database/Database.mdb";
        QTest::newRow("relative") << "Database\\Database.mdb"
                                  << "database/Database.mdb";
        QTest::newRow("forward slashes") << "Style/x.txt"
                                         << "style/x.txt";
        QTest::newRow("mixed separators") << "STYLE\\dw_list.TXT"
                                          << "style/dw_list.txt";
        QTest::newRow("drive path") << "c:\\TarvoLog.txt"
                                    << "TarvoLog.txt";
        QTest::newRow("drive path, other case") << "C:\\tarvolog.TXT"
                                                << "TarvoLog.txt";
        // From a drive path only the last name survives: WINDOWS and system32 are dropped, not
        // created or looked up below the program folder.
        QTest::newRow("drive path with folders") << "C:\\WINDOWS\\\\system32\\odbcjt32.dll"
                                                 << "odbcjt32.dll";
        QTest::newRow("drive only") << "c:"
                                    << "";
        QTest::newRow("drive root") << "c:\\"
                                    << "";
        QTest::newRow("drive path climbing") << "c:\\..\\..\\passwd"
                                             << "passwd";
        QTest::newRow("missing tail keeps spelling") << "New\\Sub\\File.TXT"
                                                     << "New/Sub/File.TXT";
        QTest::newRow("existing head, missing tail") << "database\\Backup\\DB.mdb"
                                                     << "database/Backup/DB.mdb";
        QTest::newRow("dot prefix, trailing separator") << ".\\image\\"
                                                        << "Image";
        // Climbing stops at the program folder, so both ".." are used up without effect and
        // etc/passwd remains below it.
        QTest::newRow("dot-dot clamps") << "..\\..\\etc\\passwd"
                                        << "etc/passwd";
        // The first ".." leaves database, the second is clamped, then Style matches the folder
        // style and the missing x is kept as typed.
        QTest::newRow("dot-dot inside") << "database\\..\\..\\Style\\x"
                                        << "style/x";
        QTest::newRow("dot-dot back into existing") << "New\\..\\DATABASE"
                                                    << "database";
        // Server and share become plain folder names. The file name is not searched for elsewhere,
        // so database/Database.mdb is not found instead.
        QTest::newRow("share name stays inside") << "\\\\server\\share\\Database.mdb"
                                                 << "server/share/Database.mdb";
        QTest::newRow("exact spelling wins") << "dup"
                                             << "dup";
        // Neither folder is spelled DUP, so both match by case only; "Dup" wins because "D" sorts
        // before "d".
        QTest::newRow("first in name order") << "DUP"
                                             << "Dup";
        QTest::newRow("wildcard tail") << "BillFile\\*.txt"
                                       << "billfile/*.txt";
        QTest::newRow("chinese names") << "单据\\模板.TXT"
                                       << "单据/模板.txt";
        QTest::newRow("absolute POSIX stays") << "/etc/../etc/hostname"
                                              << "/etc/hostname";
    }

    void resolve()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("database/Database.mdb", "x"));
        QVERIFY(folder.writeFile("style/dw_list.txt", "x"));
        QVERIFY(folder.writeFile("TarvoLog.txt", "x"));
        QVERIFY(folder.writeFile("Image/a.png", "x"));
        // Dup and dup can only exist side by side on a file system that tells case apart, which
        // these two rows depend on.
        QVERIFY(folder.writeFile("Dup/a", "x"));
        QVERIFY(folder.writeFile("dup/a", "x"));
        QVERIFY(folder.writeFile("billfile/a.txt", "x"));
        QVERIFY(folder.writeFile("单据/模板.txt", "x"));

        const QString base = rt::programFolder();
        // For example, "style/x" becomes base + "/style/x", "" becomes base without a trailing
        // slash, and "/etc/hostname" is compared as it stands.
        const QString want = expected.startsWith('/') ? expected : expected.isEmpty() ? base : base + "/" + expected;
        QCOMPARE(rt::resolvePath(input), want);
    }

    void absolutePathsBelowTheProgramFolderIgnoreCase()
    {
        // gs_path + "\System.ini": the current folder joined with a Windows tail.
        ProgramFolder folder;
        QVERIFY(folder.writeFile("database/Database.mdb", "x"));
        const QString base = rt::programFolder();
        QCOMPARE(rt::resolvePath(base + "\\System.ini"), base + "/System.ini");
        QCOMPARE(rt::resolvePath(base + "\\SYSTEM.INI"), base + "/System.ini");
        QCOMPARE(rt::resolvePath(base + "\\DataBase\\DataBase.mdb"), base + "/database/Database.mdb");
        // The bare name and the joined path must give one result, or callers using both would work
        // on two files.
        QCOMPARE(rt::resolvePath("System.ini"), rt::resolvePath(base + "\\System.ini"));
    }

    void followsTheCurrentFolder()
    {
        ProgramFolder folder;
        QVERIFY(folder.writeFile("sub/inner.txt", "x"));
        QVERIFY(QDir::setCurrent(folder.filePath("sub")));
        const QString sub = QDir::currentPath();
        QCOMPARE(rt::resolvePath("INNER.txt"), sub + "/inner.txt");
        // The folder above does hold a System.ini, but climbing is clamped at the new current
        // folder, so the result names a file in sub that does not exist.
        QCOMPARE(rt::resolvePath("..\\System.ini"), sub + "/System.ini");
    }

    void emptyPathResolvesToNothing()
    {
        ProgramFolder folder;
        QCOMPARE(rt::resolvePath(QString()), QString());
        // Blanks alone count as empty. This differs from "c:" or "c:\", which resolve to the
        // program folder itself.
        QCOMPARE(rt::resolvePath("  "), QString());
    }
};

// The moc include below has to follow the class, since a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same unit.
QTEST_APPLESS_MAIN(TestPaths)
#include "test_paths.moc"
