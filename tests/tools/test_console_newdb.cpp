// A program folder made by the console's newdb is ready for the till: its
// settings name the receipt template the new database holds.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString tool() { return QString(TARVO_BINARY_DIR) + "/bin/tarvo-dw"; }

// Returns the tool's exit code, or -1 when it does not start, crashes or runs past 120 seconds, so
// comparing with 0 catches these cases too. On -1, out is left as it was.
int run(const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.start(tool(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
}

// A file that cannot be opened reads as empty, just like an empty one. A test that compares two
// files therefore has to show first that the expected one has content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestConsoleNewDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip here skips the whole class, since no test can run without the tool.
        if (!QFileInfo::exists(tool()))
            QSKIP("tarvo-dw is not built");
    }

    void aNewFolderNamesTheShippedReceipt()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Prog");
        QCOMPARE(run({"newdb", folder, "--source", TARVO_SOURCE_DIR}), 0);
        QCOMPARE(readFile(folder + "/PosSet.txt"), QByteArray("ModelName\tPOS小票\r\n"));
        QString out;
        QCOMPARE(run({"sql", "--db", folder + "/Database/Database.mdb",
                      "SELECT BillType FROM T_Bill_Style WHERE ReportDw = 'POS小票'"},
                     &out),
                 0);
        QCOMPARE(out.split('\n').value(1), QStringLiteral("1"));
    }

    void theDemoFolderGetsTheDemoFirmsSettings()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Demo");
        QCOMPARE(run({"newdb", folder, "--demo", "--source", TARVO_SOURCE_DIR}), 0);
        const QByteArray demo = readFile(QString(TARVO_SOURCE_DIR) + "/db/demo/PosSet.txt");
        // Also proves that the source file was read: two missing files would compare equal as
        // empty arrays.
        QVERIFY(demo.contains("ModelName\tPOS小票\r\n"));
        QCOMPARE(readFile(folder + "/PosSet.txt"), demo);
    }

    // The chain demo's till starts with a held sale to recall.
    void theChainDemoFolderGetsTheHeldSale()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Chain");
        QCOMPARE(run({"newdb", folder, "--chain", "--demo", "--source", TARVO_SOURCE_DIR}), 0);
        const QString name = QStringLiteral("/BillFilePos/0301-153000.txt");
        const QByteArray held = readFile(QString(TARVO_SOURCE_DIR) + "/db/chain/demo" + name);
        QVERIFY(!held.isEmpty());
        QCOMPARE(readFile(folder + name), held);
    }

    void aFoldersOwnSettingsStay()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("Own");
        QVERIFY(QDir().mkpath(folder));
        {
            // The inner block closes the file, and so flushes it, before the tool runs on the
            // folder.
            QFile f(folder + "/PosSet.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ModelName\t我的小票\r\n");
        }
        QCOMPARE(run({"newdb", folder, "--source", TARVO_SOURCE_DIR}), 0);
        QCOMPARE(readFile(folder + "/PosSet.txt"), QByteArray("ModelName\t我的小票\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestConsoleNewDb)
#include "test_console_newdb.moc"
