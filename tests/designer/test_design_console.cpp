// tarvo-dw design: a template changed by a script of steps and saved as a
// copy (how the demo makes its designed templates); a failing step stores
// nothing.

#include "runtime/dw/layout.h"
#include "tests/business/templates/templates_fixture.h"

#include <QProcess>

// Runs the tarvo-dw program as a child process on the fixture's database and judges it by its exit
// code, its output and what the template table holds afterwards. A test writes its steps to a file
// through script, passes the path to design, and then opens a connection of its own to read the
// result back. init drops this process's connection first, so the child works on the database file
// without it.
class TestDesignConsole : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;
    QTemporaryDir dir;

    // Gives the exit code, or -1 when the program does not start or runs past 60 seconds; out and
    // err are then left as they were. The arguments follow the fixed design and --db part.
    int design(const QStringList& args, QString* out = nullptr, QString* err = nullptr)
    {
        QProcess p;
        p.setWorkingDirectory(fx.folder->path());
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
                QStringList{QStringLiteral("design"), QStringLiteral("--db"),
                            tarvo::test::databaseParm(fx.folder->filePath("Database/Database.mdb"))}
                    + args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }
    // A second call overwrites steps.txt. The local file object closes on return, so the text is
    // on disk before design starts the program.
    QString script(const QString& text)
    {
        const QString f = dir.filePath(QStringLiteral("steps.txt"));
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(text.toUtf8());
        return f;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(fx.setUp());
        rt::sqlca().disconnect();
    }
    void cleanup() { fx.tearDown(); }

    void saveAsACopy()
    {
        QString out, err;
        QCOMPARE(design({"--template", "送货单", "--run",
                         script("modify t_caption.text='[门店送货单]'\nselect compute_5\ndelete\nband detail 90\n"),
                         "--save-as", "送货单(门店)"},
                        &out, &err),
                 0);
        QVERIFY2(out.contains(u"saved as 送货单(门店)"), qPrintable(out + err));
        QVERIFY(rt::sqlca().connect(tarvo::test::databaseParm(fx.folder->filePath("Database/Database.mdb"))) == 0);
        const std::optional<rt::Layout> l =
            rt::Layout::parse(tmpltest::value("SELECT DwSyntax FROM T_Bill_Style WHERE ReportDw = '送货单(门店)'"));
        QVERIFY(l);
        // The script deleted compute_5, so its describe answer is the exclamation mark; 90 is the
        // height set by the band step.
        QCOMPARE(l->describe("t_caption.text compute_5.type rizazarori.detail.height"),
                 QStringLiteral("[门店送货单]\n!\n90"));
        rt::sqlca().disconnect();
    }

    void failingStepStoresNothing_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("why");
        QTest::newRow("refused command") << "modify t_caption.band=nowhere"
                                         << "line 1: 系统提示: ";
        QTest::newRow("unknown object") << "select t_nobody"
                                        << "line 1: no object 't_nobody'";
        QTest::newRow("unknown step") << "# a comment\njump 5"
                                      << "line 2: unknown step 'jump 5'";
    }
    void failingStepStoresNothing()
    {
        QFETCH(QString, steps);
        QFETCH(QString, why);
        QString err;
        QCOMPARE(design({"--template", "送货单", "--run", script(steps), "--save"}, nullptr, &err), 1);
        QVERIFY2(err.contains(why), qPrintable(err));
        QVERIFY(rt::sqlca().connect(tarvo::test::databaseParm(fx.folder->filePath("Database/Database.mdb"))) == 0);
        QCOMPARE(tmpltest::value("SELECT COUNT(*) FROM T_Bill_Style WHERE DwSyntax LIKE '%nowhere%'"), "0");
        rt::sqlca().disconnect();
    }

    // --template without its value ends with exit code 2, apart from the 1 of a failed step.
    void usage() { QCOMPARE(design({"--template"}), 2); }
};

QTEST_MAIN(TestDesignConsole)
#include "test_design_console.moc"
