/*
 * Runs the rt file functions on paths as scripts write them, with backslashes, drive letters and
 * letter case that differs from the disk. Each test first creates a ProgramFolder, since the rt
 * calls take no folder argument and their paths resolve against it; it must therefore stay alive
 * until the last call. Files are prepared through the folder object, and outcomes are checked
 * partly through rt and partly on the disk itself. Failure shows only in the return values.
 */
#include "runtime/core/files.h"

#include "runtime/core/paths.h"
#include "tests/support/program_folder.h"

#include <QtTest>

using tarvo::test::ProgramFolder;

class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A length of -1 stands for anything that is not a file, which keeps a missing file apart from
    // an empty one with length 0.
    void existsAndLength_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<qint64>("length");
        // A leading backslash starts at the program folder, not at the root of the real disk.
        QTest::newRow("file, other case") << "\\DataBase\\DataBase.mdb" << true << false << qint64(5);
        // The drive letter leads to the program folder as well, so this finds the empty
        // TarvoLog.txt written there.
        QTest::newRow("drive path") << "c:\\TarvoLog.txt" << true << false << qint64(0);
        QTest::newRow("folder") << "DATABASE" << false << true << qint64(-1);
        QTest::newRow("missing") << "Database\\Other.mdb" << false << false << qint64(-1);
        // An empty path must not resolve to the program folder itself, or isFolder would be true.
        QTest::newRow("empty") << "" << false << false << qint64(-1);
    }

    void existsAndLength()
    {
        QFETCH(QString, path);
        QFETCH(bool, isFile);
        QFETCH(bool, isFolder);
        QFETCH(qint64, length);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("Database/Database.mdb", "12345"));
        QVERIFY(folder.writeFile("TarvoLog.txt", ""));
        QCOMPARE(rt::fileExists(path), isFile);
        QCOMPARE(rt::directoryExists(path), isFolder);
        QCOMPARE(rt::fileLength(path), length);
    }

    void deleteOnlyFiles()
    {
        ProgramFolder folder;
        QVERIFY(folder.writeFile("TarvoLog.txt", "x"));
        QVERIFY(folder.writeFile("Style/a.txt", "x"));
        QVERIFY(rt::fileDelete("C:\\TARVOLOG.TXT"));
        QVERIFY(!QFileInfo::exists(folder.filePath("TarvoLog.txt")));
        // Deleting a file that is already gone reports false instead of success.
        QVERIFY(!rt::fileDelete("c:\\TarvoLog.txt"));
        // A folder is refused, and the file inside it has to survive the attempt.
        QVERIFY(!rt::fileDelete("Style"));
        QVERIFY(QFileInfo::exists(folder.filePath("Style/a.txt")));
    }

    // The result is 1 for a copy made, -1 when the source is no readable file and -2 when the
    // target cannot be created.
    void copyNeverReplaces_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("targetAfter"); // "-" = no target
        QTest::newRow("copied") << "database\\DATABASE.MDB"
                                << "Backup\\DB.mdb" << 1 << QByteArray("data");
        QTest::newRow("existing target") << "Database\\Database.mdb"
                                         << "Backup\\Old.mdb" << -2 << QByteArray("old");
        // On a disk that respects case this name would be free, so the existing Old.mdb has to be
        // found regardless of case or a second file would appear beside it.
        QTest::newRow("existing target, other case") << "Database\\Database.mdb"
                                                     << "BACKUP\\old.MDB" << -2 << QByteArray("old");
        QTest::newRow("missing source") << "Database\\None.mdb"
                                        << "Backup\\DB.mdb" << -1 << QByteArray("-");
        QTest::newRow("folder as source") << "Database"
                                          << "Backup\\DB.mdb" << -1 << QByteArray("-");
        // Copying does not create the folder that the target names.
        QTest::newRow("missing target folder") << "Database\\Database.mdb"
                                               << "Nowhere\\DB.mdb" << -2 << QByteArray("-");
    }

    void copyNeverReplaces()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, result);
        QFETCH(QByteArray, targetAfter);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("Database/Database.mdb", "data"));
        QVERIFY(folder.writeFile("Backup/Old.mdb", "old"));
        QCOMPARE(rt::fileCopy(source, target), result);
        // Resolved after the copy, so that the path can match the file just created. It is turned
        // into a relative path below because readFile expects one.
        const QString t = rt::resolvePath(target);
        if (targetAfter == "-")
            QVERIFY(!QFileInfo::exists(t));
        else
            QCOMPARE(folder.readFile(QDir(folder.path()).relativeFilePath(t)), targetAfter);
        // The source must be unchanged in the failing rows too.
        QCOMPARE(folder.readFile("Database/Database.mdb"), QByteArray("data"));
    }

    void copyKeepsBinaryContent()
    {
        ProgramFolder folder;
        QByteArray big(200 * 1024, '\0');
        // Steps of 7 modulo 256 run through every byte value, including zero and line ends. A copy
        // that stopped at a zero byte or converted line ends would therefore differ.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        QVERIFY(folder.writeFile("a.bin", big));
        QCOMPARE(rt::fileCopy("a.bin", "b.bin"), 1);
        QCOMPARE(folder.readFile("b.bin"), big);
    }

    // Creating gives 1 only for a new folder. A name that exists in other case, a missing parent
    // and an empty name each give -1.
    void directories()
    {
        ProgramFolder folder;
        QCOMPARE(rt::createDirectory("BarCode"), 1);
        QVERIFY(rt::directoryExists("barcode"));
        QCOMPARE(rt::createDirectory("BARCODE"), -1);
        QCOMPARE(rt::createDirectory("Missing\\Inner"), -1);
        QCOMPARE(rt::createDirectory(""), -1);

        const QString start = rt::currentDirectory();
        QCOMPARE(rt::changeDirectory("barCODE"), 1);
        // The current directory is reported in the spelling on disk, not in the one passed to
        // changeDirectory.
        QCOMPARE(rt::currentDirectory(), start + "/BarCode");
        QCOMPARE(rt::changeDirectory("NoSuchFolder"), -1);
        // A failed change leaves the current directory where it was.
        QCOMPARE(rt::currentDirectory(), start + "/BarCode");
        QCOMPARE(rt::changeDirectory(start), 1);
        QCOMPARE(rt::currentDirectory(), start);
    }

    // Names come without their folder and in sorted order. The pattern ignores case, so "*.txt"
    // also finds "1219-0815.TXT", and no match gives an empty list.
    void directoryList_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("held sales") << "BillFile\\*.txt" << QStringList{"1219-0815.TXT", "1219-0910.txt", "只读.txt"};
        // The program folder is not known while rows are built, so the test puts it in place of
        // this marker later.
        QTest::newRow("through the absolute program folder")
            << "<base>\\billfile\\12*" << QStringList{"1219-0815.TXT", "1219-0910.txt", "1219-x.dat"};
        QTest::newRow("missing folder") << "Nothing\\*.txt" << QStringList{};
        QTest::newRow("no match") << "BillFile\\*.xls" << QStringList{};
    }

    void directoryList()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, names);
        ProgramFolder folder;
        QVERIFY(folder.writeFile("BillFile/1219-0910.txt", "a"));
        QVERIFY(folder.writeFile("BillFile/1219-0815.TXT", "a"));
        QVERIFY(folder.writeFile("BillFile/只读.txt", "a"));
        QVERIFY(folder.writeFile("BillFile/1219-x.dat", "a"));
        // Matches the pattern but is hidden, so it must stay out of the list, as must the folder
        // named folder.txt below.
        QVERIFY(folder.writeFile("BillFile/.hidden.txt", "a"));
        QVERIFY(folder.writeFile("BillFile/folder.txt/inner", "a"));
        // A read-only file still belongs in the list.
        QFile::setPermissions(folder.filePath("BillFile/只读.txt"), QFileDevice::ReadOwner);
        pattern.replace("<base>", rt::programFolder());
        // Listing another folder must not move the current directory.
        const QString before = rt::currentDirectory();
        QCOMPARE(rt::directoryList(pattern), names);
        QCOMPARE(rt::currentDirectory(), before);
    }
};

// Runs the slots without an application object.
QTEST_APPLESS_MAIN(TestFiles)
#include "test_files.moc"
