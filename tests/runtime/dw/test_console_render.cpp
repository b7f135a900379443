// The console's render and shot commands, run through the built binary.

#include "runtime/sql/create_database.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Twenty items, 1..20.
const char* kFixture = R"sql(
CREATE TABLE T_Item (IID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(40), Price DECIMAL(18,2));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
INSERT INTO T_Item SELECT i, 'item' || i, i * 1.5 FROM n;
)sql";

// A custom paper of 100 x 150 mm without margins: 150 mm are 566.9 px,
// 2267.7 units; a header of 260 leaves room for 20 detail rows of 100 units.
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1 print.paper.size=256 print.custompage.width=100 print.custompage.length=150 print.margin.top=0 print.margin.bottom=0 print.margin.left=0 print.margin.right=0)
header(height=260)
detail(height=100)
summary(height=0)
footer(height=0)
table(column=(type=long key=yes name=iid dbname="T_Item.IID")
 column=(type=char(40) name=name dbname="T_Item.Name")
 column=(type=decimal(2) name=price dbname="T_Item.Price")
 retrieve="SELECT IID, Name, Price FROM T_Item WHERE IID <= :al_max ORDER BY IID"
 arguments=(("al_max", number)))
text(name=name_t band=header text="Name" x="9" y="8" height="64" width="300")
column(name=name band=detail id=2 x="9" y="4" height="68" width="300")
column(name=price band=detail id=3 x="320" y="4" height="68" width="200" format="0.00")
)dw";

} // namespace

// initTestCase() builds one database and one layout that the tests share and do not change; tests
// that need other data write their own files beside them.
class TestConsoleRender : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so output files need no
    // cleanup.
    QTemporaryDir m_dir;
    QString m_db, m_layout;

    // Runs the console; returns its exit code, stderr in *error.
    int run(const QStringList& args, QString* error = nullptr)
    {
        QProcess p;
        // TARVO_BINARY_DIR has to be defined by the build, and the console must be built before
        // this test runs.
        p.start(QString::fromUtf8(TARVO_BINARY_DIR) + "/bin/tarvo-dw", args);
        // Also false when the program could not be started. No test expects -1, so both cases fail
        // the comparison of the exit code.
        if (!p.waitForFinished(60000))
            return -1;
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        // After a crash the exit code means nothing, so -1 is returned instead.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // The page count and the first page's size in points, from pdfinfo.
    bool pdfInfo(const QString& file, int* pages, QSizeF* size)
    {
        QProcess p;
        // pdfinfo has to be on the search path; without it the tests fail and are not skipped.
        p.start(QStringLiteral("pdfinfo"), {file});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        // With the multiline option ^ matches at the start of any line and not just at the start
        // of the output.
        const auto pm =
            QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
        // Sizes are in points, 72 to the inch: 100 mm / 25.4 * 72 is 283.46, and 150 mm is 425.2.
        const auto sm = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                           QRegularExpression::MultilineOption)
                            .match(info);
        if (!pm.hasMatch() || !sm.hasMatch())
            return false;
        *pages = pm.captured(1).toInt();
        *size = QSizeF(sm.captured(1).toDouble(), sm.captured(2).toDouble());
        return true;
    }

private slots:
    // Qt Test runs this before the other tests and runs none of them if it fails, so they can rely
    // on m_db and m_layout.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString script = m_dir.filePath(QStringLiteral("fixture.sql"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write(kFixture);
        // Closed before createDatabase() reads the script; otherwise the text could still sit in
        // the buffer.
        s.close();
        m_db = m_dir.filePath(QStringLiteral("items.db"));
        QString error;
        QVERIFY2(rt::createDatabase(m_db, {script}, &error), qPrintable(error));
        m_layout = m_dir.filePath(QStringLiteral("items.dwo"));
        QFile l(m_layout);
        QVERIFY(l.open(QIODevice::WriteOnly));
        l.write(kLayout);
        l.close();
    }

    // The page counts follow from the heights in the layout: a header of 260 and 100 for each row,
    // against 2267.7 units of paper at 100 %. Twenty rows need 2260 and just fit.
    void renderPdf_data()
    {
        QTest::addColumn<QString>("max");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("root"); // more print properties of the layout
        QTest::addColumn<bool>("wide");    // with a header text out to 2400 units
        QTest::newRow("one full page") << "20" << QStringList{} << 1 << "" << false;
        QTest::newRow("no rows still a page") << "0" << QStringList{} << 1 << "" << false;
        // At 200 % the page holds 1133.9 units: the header and 8 rows.
        QTest::newRow("zoomed in") << "16" << QStringList{"--zoom", "200"} << 2 << "" << false;
        // Eight rows take 260 + 800 = 1060 of the 1133.9 units and a ninth would need 1160, so 17
        // rows split into 8, 8 and 1.
        QTest::newRow("zoomed in, one row over") << "17" << QStringList{"--zoom", "200"} << 3 << "" << false;
        QTest::newRow("zoomed out") << "20" << QStringList{"--zoom", "50"} << 1 << "" << false;
        // The paper is 1727.7 units across: a wide layout goes on a second
        // sheet beside the first, unless the report is zoomed out.
        QTest::newRow("wide: two sheets across") << "20" << QStringList{} << 2 << "" << true;
        // At 50 % the paper holds about 3455 units across, enough for the text that ends at 2400.
        QTest::newRow("wide: the layout's zoom fits it") << "20" << QStringList{} << 1 << "zoom=50" << true;
        QTest::newRow("wide: --zoom over the layout's")
            << "20" << QStringList{"--zoom", "100"} << 2 << "zoom=50" << true;
    }
    void renderPdf()
    {
        QFETCH(QString, max);
        QFETCH(QStringList, extra);
        QFETCH(int, pages);
        QFETCH(QString, root);
        QFETCH(bool, wide);
        QString layout = m_layout;
        // The shared layout is left alone; a row that changes it gets its own copy.
        if (wide || !root.isEmpty()) {
            // The search text includes the closing bracket, so the extra properties land at the
            // end of the layout's print settings, still inside them.
            layout = m_dir.filePath(QStringLiteral("variant.dwo"));
            QString text = QString::fromUtf8(kLayout).replace(QStringLiteral("print.margin.right=0)"),
                                                              QStringLiteral("print.margin.right=0 %1)").arg(root));
            if (wide)
                text += QStringLiteral("text(name=far_t band=header text=\"FARRIGHT\" x=\"1900\" y=\"8\" height=\"64\" "
                                       "width=\"500\")\n");
            // Declared inside the block so that it is closed, and its text written out, before the
            // console opens the layout.
            QFile l(layout);
            QVERIFY(l.open(QIODevice::WriteOnly | QIODevice::Truncate));
            l.write(text.toUtf8());
        }
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        // All rows write to the same file. Without this a run that wrote nothing could pass on the
        // previous row's output.
        QFile::remove(pdf);
        QString error;
        QCOMPARE(
            run(QStringList{"render", "--layout", layout, "--db", m_db, "--arg", max, "--pdf", pdf} + extra, &error),
            0);
        int n = 0;
        QSizeF size;
        QVERIFY2(pdfInfo(pdf, &n, &size), qPrintable(error));
        QCOMPARE(n, pages);
        // The layout's own paper whatever the zoom: 100 x 150 mm.
        QVERIFY2(qAbs(size.width() - 283.46) < 1 && qAbs(size.height() - 425.2) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        if (!wide)
            return;
        // The far text on the last sheet; the rows' names on the first only.
        QProcess text;
        // Extracts from the last expected page onwards and writes to standard output, which is
        // what "-" asks for.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(pages), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString last = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(last.contains(QStringLiteral("FARRIGHT")), qPrintable(last));
        // item20 is printed in the left part of the layout. It shows up on the last page only if
        // that is also the first, as when the zoom makes everything fit on one sheet.
        QCOMPARE(last.contains(QStringLiteral("item20")), pages == 1);
    }

    void renderRowsOverAPage()
    {
        // One row more than a page holds at 100 % makes a second page.
        const QString script = m_dir.filePath(QStringLiteral("more.sql"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // Added after the fixture's own statements, because the table has to exist first.
        s.write(QByteArray(kFixture) + "INSERT INTO T_Item VALUES (21, 'item21', 1);\n");
        s.close();
        const QString db = m_dir.filePath(QStringLiteral("more.db"));
        QString error;
        QVERIFY2(rt::createDatabase(db, {script}, &error), qPrintable(error));
        const QString pdf = m_dir.filePath(QStringLiteral("more.pdf"));
        // The argument is the highest IID to fetch, so 99 lets all 21 rows through. They need 260
        // + 2100 = 2360 units, more than the 2267.7 on a page.
        QCOMPARE(run({"render", "--layout", m_layout, "--db", db, "--arg", "99", "--pdf", pdf}), 0);
        int n = 0;
        QSizeF size;
        QVERIFY(pdfInfo(pdf, &n, &size));
        QCOMPARE(n, 2);
    }

    void shotPng_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QSize>("size");
        QTest::newRow("given size") << QStringList{"--width", "320", "--height", "200"} << QSize(320, 200);
        // Without --width and --height the picture must be 800 x 600.
        QTest::newRow("default size") << QStringList{} << QSize(800, 600);
    }
    void shotPng()
    {
        QFETCH(QStringList, extra);
        QFETCH(QSize, size);
        const QString png = m_dir.filePath(QStringLiteral("out.png"));
        // Removed first, so that the picture loaded below can only come from this run.
        QFile::remove(png);
        QString error;
        QCOMPARE(
            run(QStringList{"shot", "--layout", m_layout, "--db", m_db, "--arg", "20", "--png", png} + extra, &error),
            0);
        QImage image;
        QVERIFY2(image.load(png), qPrintable(error));
        QCOMPARE(image.size(), size);
        // Something was drawn: not one flat colour.
        const QRgb first = image.pixel(0, 0);
        // Both loops stop at the first pixel that differs, so only a blank picture is scanned to
        // the end.
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; ++y)
            for (int x = 0; x < image.width() && !varied; ++x)
                varied = image.pixel(x, y) != first;
        QVERIFY(varied);
    }

    // Exit code 2 means that the command line was wrong, 1 that the work itself failed. The words
    // in capitals stand for paths that are only known at run time and are filled in by failures().
    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("render without --pdf")
            << QStringList{"render", "--layout", "LAYOUT", "--db", "DB"} << 2 << "usage";
        QTest::newRow("shot without --png") << QStringList{"shot", "--layout", "LAYOUT", "--db", "DB"} << 2 << "usage";
        QTest::newRow("bad zoom") << QStringList{"render", "--layout", "LAYOUT", "--db", "DB",
                                                 "--pdf",  "OUT.pdf",  "--zoom", "0"}
                                  << 2 << "--zoom";
        QTest::newRow("bad width") << QStringList{"shot",  "--layout", "LAYOUT",  "--db", "DB",
                                                  "--png", "OUT.png",  "--width", "x"}
                                   << 2 << "--width";
        QTest::newRow("missing layout") << QStringList{"render", "--layout", "NOFILE", "--db", "DB", "--pdf", "OUT.pdf"}
                                        << 1 << "cannot read";
        // The arguments are complete here, so the command gets as far as writing its output and
        // fails there with code 1.
        QTest::newRow("unwritable pdf") << QStringList{"render", "--layout", "LAYOUT", "--db",       "DB",
                                                       "--arg",  "3",        "--pdf",  "NODIR/x.pdf"}
                                        << 1 << "cannot write";
        QTest::newRow("unwritable png") << QStringList{"shot",  "--layout", "LAYOUT", "--db",       "DB",
                                                       "--arg", "3",        "--png",  "NODIR/x.png"}
                                        << 1 << "cannot write";
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Anchored at both ends, so only an argument that is exactly this word is replaced, and
        // the option --layout is left alone.
        args.replaceInStrings(QRegularExpression("^LAYOUT$"), m_layout);
        args.replaceInStrings(QRegularExpression("^NOFILE$"), m_dir.filePath("nosuch.dwo"));
        args.replaceInStrings(QRegularExpression("^DB$"), m_db);
        // Only the start is replaced and the rest stays: OUT.pdf becomes fail.pdf in the temporary
        // directory.
        args.replaceInStrings(QRegularExpression("^OUT"), m_dir.filePath("fail"));
        // The directory nosuch is not created by any test, so a file in it cannot be opened for
        // writing.
        args.replaceInStrings(QRegularExpression("^NODIR"), m_dir.filePath("nosuch"));
        QString error;
        QCOMPARE(run(args, &error), code);
        // Looks for a part of the message only, so its wording around that part may change.
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

// A QCoreApplication is enough, since the drawing happens in the console's own process and QImage
// can load and read a picture without a GUI application.
QTEST_GUILESS_MAIN(TestConsoleRender)
#include "test_console_render.moc"
