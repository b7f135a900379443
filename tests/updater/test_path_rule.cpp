/*
 * Checks the rules that decide where a package row may write inside the program folder. Folder
 * text and file names are first judged as plain strings, then resolved against real temporary
 * folders that contain mixed case, missing parts, links and a misplaced file. The fault functions
 * return an empty string for what is allowed, and resolveTarget returns the fault together with
 * the final path and the folders still to be created.
 */
#include "tests/updater/package_fixture.h"
#include "updater/core/path_rule.h"

#include <QTest>

class TestPathRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("passes");
        // Apart from the empty text and a single backslash, a folder needs a backslash at both
        // ends and non-empty parts between them. The network row fails this way too: its second
        // backslash directly follows the first.
        QTest::newRow("subfolder") << "\\sub\\" << true;
        QTest::newRow("two levels") << "\\a\\b\\" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("backslash") << "\\" << true;
        QTest::newRow("dot-dot first") << "..\\x" << false;
        // Followed literally, this enters a, returns to the start and then climbs one level above
        // it.
        QTest::newRow("dot-dot inside") << "\\a\\..\\..\\" << false;
        QTest::newRow("drive") << "C:\\" << false;
        QTest::newRow("drive folder") << "c:\\app\\" << false;
        QTest::newRow("network") << "\\\\srv\\s\\" << false;
        QTest::newRow("posix absolute") << "/etc/" << false;
        QTest::newRow("slashes") << "\\a/b\\" << false;
        QTest::newRow("no leading backslash") << "sub\\" << false;
        QTest::newRow("no trailing backslash") << "\\sub" << false;
        QTest::newRow("empty part") << "\\a\\\\b\\" << false;
        QTest::newRow("dot part") << "\\.\\" << false;
    }
    void filePaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, passes);
        QCOMPARE(upd::filePathFault(path).isEmpty(), passes);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        QTest::newRow("several dots") << "Setup.V2.1.EXE" << true;
        QTest::newRow("chinese") << "说明书.txt" << true;
        // The downloaded list closes with a row named "end", yet as a file name the word is
        // allowed.
        QTest::newRow("end is a name here") << "end" << true;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("colon") << "c:x" << false;
        // Built from pieces because a C string would stop at the NUL and leave just "a".
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot-dot") << ".." << false;
        QTest::newRow("empty") << "" << false;
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, passes);
        QCOMPARE(upd::fileNameFault(name).isEmpty(), passes);
    }

    void existingFoldersMatchWithoutCaseAndMissingOnesAreListed()
    {
        QTemporaryDir prog;
        QVERIFY(QDir(prog.path()).mkpath(QStringLiteral("Sub/Deep")));
        updtest::writeBytes(prog.path() + QStringLiteral("/Sub/Deep/Readme.TXT"), "x");
        // resolveTarget gives paths with links resolved, and the temporary folder may itself lie
        // behind a link. Expected paths are therefore built on the canonical root, while the calls
        // get the plain one.
        const QString root = QFileInfo(prog.path()).canonicalFilePath();

        // The spelling on disk wins over the one in the row, for the folders and for the file
        // name.
        upd::Target t = upd::resolveTarget(prog.path(), QStringLiteral("\\sub\\deep\\"), QStringLiteral("readme.txt"));
        QVERIFY2(t.fault.isEmpty(), qPrintable(t.fault));
        QCOMPARE(t.path, root + QStringLiteral("/Sub/Deep/Readme.TXT"));
        QVERIFY(t.missing.isEmpty());

        t = upd::resolveTarget(prog.path(), QStringLiteral("\\SUB\\new\\newer\\"), QStringLiteral("a.dll"));
        QVERIFY(t.fault.isEmpty());
        QCOMPARE(t.path, root + QStringLiteral("/Sub/new/newer/a.dll"));
        // SUB matches the existing Sub, while new and newer keep the row's spelling. The missing
        // folders are listed from the outside in, so they can be created in that order; the file
        // itself is not among them.
        QCOMPARE(t.missing, QStringList({root + QStringLiteral("/Sub/new"), root + QStringLiteral("/Sub/new/newer")}));

        t = upd::resolveTarget(prog.path(), QString(), QStringLiteral("tarvo"));
        QCOMPARE(t.path, root + QStringLiteral("/tarvo"));
    }

    void linksLeadingOutAreRefused()
    {
        QTemporaryDir prog, outside;
        // sub points outside the program folder, and inner points to real, which lies within it.
        QVERIFY(QFile::link(outside.path(), prog.path() + QStringLiteral("/sub")));
        QVERIFY(QDir(prog.path()).mkpath(QStringLiteral("real")));
        QVERIFY(QFile::link(prog.path() + QStringLiteral("/real"), prog.path() + QStringLiteral("/inner")));

        QVERIFY(!upd::rowFault(prog.path(), QStringLiteral("\\sub\\"), QStringLiteral("x.dll")).isEmpty());
        // The link has to be found without regard to case as well. Since deeper does not exist,
        // the refusal must come from the part of the path that does.
        QVERIFY(!upd::rowFault(prog.path(), QStringLiteral("\\SUB\\deeper\\"), QStringLiteral("x.dll")).isEmpty());
        // A link that stays inside is followed.
        const upd::Target t = upd::resolveTarget(prog.path(), QStringLiteral("\\inner\\"), QStringLiteral("x.dll"));
        QVERIFY2(t.fault.isEmpty(), qPrintable(t.fault));
        // The result names the folder behind the link, real, and not inner.
        QCOMPARE(t.path, QFileInfo(prog.path()).canonicalFilePath() + QStringLiteral("/real/x.dll"));
    }

    void aFileWhereAFolderShouldBeIsRefused()
    {
        QTemporaryDir prog;
        // sub exists here as a plain file, so it can neither be entered nor created as a folder.
        updtest::writeBytes(prog.path() + QStringLiteral("/sub"), "x");
        QVERIFY(!upd::rowFault(prog.path(), QStringLiteral("\\sub\\"), QStringLiteral("x.dll")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPathRule)
#include "test_path_rule.moc"
