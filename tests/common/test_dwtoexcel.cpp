/*
 * Exports a small grid with f_dwtoexcel and checks the workbook, the save dialog, the messages and
 * the call that opens the file. Scripted dialogs answer the save dialog and a stub stands in for
 * the opening program, so no window or program appears. The workbook is read back in two ways: by
 * taking its XML apart, which shows kinds, styles, merges and widths, and by ssconvert where that
 * is installed. In the sheet, rows 1 and 2 hold the titles, row 3 the headings, then come the data
 * rows and the totals row. The temporary home folder is shared by all tests, so a test that saves
 * there must remove its file.
 */
#include "common/dwtoexcel.h"

#include "client/globals.h"
#include "runtime/dw/datastore.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <sys/stat.h>

using rt::Value;
using tarvo::test::ScriptedDialogs;

namespace {

// Headings stand in the object list in another order than on screen; t_x_t
// is no heading; memo_t heads no column; s_qty stands at x 0 (no total).
const char* kLayout = R"dw(release 1;
rizazarori(units=0 processing=1)
header(height=80)
detail(height=80)
summary(height=80)
table(column=(type=char(10) name=code dbname="code")
 column=(type=char(40) name=name dbname="name")
 column=(type=decimal(2) name=price dbname="price")
 column=(type=long name=qty dbname="qty")
 column=(type=datetime name=ndate dbname="ndate"))
text(name=price_t visible="1" band=header text="单价" x="640" y="4" height="64" width="300")
text(name=code_t visible="1" band=header text="编码" x="9" y="4" height="64" width="300")
text(name=t_x_t visible="1" band=header text="不是列头" x="1" y="4" height="64" width="300")
text(name=name_t visible="1" band=header text="名称" x="320" y="4" height="64" width="300")
text(name=ndate_t visible="1" band=header text="日期" x="1280" y="4" height="64" width="300")
text(name=qty_t visible="1" band=header text="数量" x="960" y="4" height="64" width="300")
text(name=memo_t visible="1" band=header text="备注" x="1600" y="4" height="64" width="300")
column(name=code visible="1" band=detail id=1 x="9" y="4" height="64" width="300")
column(name=name visible="1" band=detail id=2 x="320" y="4" height="64" width="300")
column(name=price visible="1" band=detail id=3 x="640" y="4" height="64" width="300")
column(name=qty visible="1" band=detail id=4 x="960" y="4" height="64" width="300")
column(name=ndate visible="1" band=detail id=5 x="1280" y="4" height="64" width="300")
text(name=s_code visible="1" band=summary text="合计" x="9" y="4" height="64" width="300")
compute(name=s_price visible="1" band=summary expression="sum(price for all)" x="640" y="4" height="64" width="300")
compute(name=s_qty visible="1" band=summary expression="sum(qty for all)" x="0" y="4" height="64" width="300")
)dw";

// What a reader finds in the first worksheet: cells by reference ("A4"),
// with their kind ("s" text, "n" number) and their style's border and
// number format.
struct Cell {
    // Stays empty for a cell that is not in the sheet, since looking up a missing reference gives
    // a default Cell: no kind, no value, no border.
    QString kind;
    QString value;
    bool border = false;
    int numFormat = 0; // 49 is text "@", 164 and up our own formats
};

// The read flag tells a workbook without a readable worksheet from one whose sheet is merely
// empty.
struct Sheet {
    QMap<QString, Cell> cells;
    QStringList merges;
    QList<double> widths; // by column, from 1
    bool read = false;
};

// An xlsx file is a zip archive; -p sends the one entry to standard output. A missing entry, a
// failure or a timeout gives empty bytes, which the XML loops below pass through without finding
// anything.
QByteArray unzipEntry(const QString& xlsx, const QString& entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, entry});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Reads the shared strings and the styles before the worksheet, because its cells refer to both by
// index.
Sheet readSheet(const QString& xlsx)
{
    Sheet sheet;
    QStringList shared;
    {
        QXmlStreamReader x(unzipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                // One string may be split into several t elements, so the pieces are joined until
                // the si element ends.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                inSi = false;
                // Empty strings are appended too; skipping one would shift the index of each
                // string after it.
                shared << current;
            }
        }
    }
    QList<QPair<bool, int>> xfs; // border, number format
    {
        QXmlStreamReader x(unzipEntry(xlsx, QStringLiteral("xl/styles.xml")));
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            // Only xf elements inside cellXfs count. The styles part may also hold xf elements
            // under cellStyleXfs, and counting those would shift the indexes that the cells use.
            if (x.name() == u"cellXfs")
                inCellXfs = x.isStartElement();
            else if (inCellXfs && x.isStartElement() && x.name() == u"xf")
                xfs.append(qMakePair(x.attributes().value(QLatin1String("borderId")).toInt() != 0,
                                     x.attributes().value(QLatin1String("numFmtId")).toInt()));
        }
    }
    const QByteArray xml = unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    sheet.read = !xml.isEmpty();
    QXmlStreamReader x(xml);
    // The cell whose start tag was read last; the v element that follows is its value.
    Cell* cell = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        if (x.name() == u"c") {
            const QString ref = a.value(QLatin1String("r")).toString();
            // Creates the entry even if no value follows, so a blank cell that has only a frame is
            // found as well.
            cell = &sheet.cells[ref];
            // The format leaves out the t attribute for numbers, hence "n" as the default.
            cell->kind =
                a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QStringLiteral("n");
            // A cell without the s attribute gets 0, the first style, as the format has it.
            const int s = a.value(QLatin1String("s")).toInt();
            if (s >= 0 && s < xfs.size()) {
                cell->border = xfs[s].first;
                cell->numFormat = xfs[s].second;
            }
        } else if (x.name() == u"v" && cell) {
            const QString v = x.readElementText();
            // For kind "s" the v element holds an index into the shared strings; for a number it
            // holds the value itself.
            cell->value = cell->kind == u"s" ? shared.value(v.toInt()) : v;
        } else if (x.name() == u"mergeCell") {
            sheet.merges << a.value(QLatin1String("ref")).toString();
        } else if (x.name() == u"col") {
            // One col element may cover several columns: min 2 and max 4 set entries 1 to 3 of the
            // list. Columns that were skipped are filled with 0, so that the position in the list
            // still tells the column.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c) {
                while (sheet.widths.size() < c)
                    sheet.widths.append(0);
                sheet.widths[c - 1] = a.value(QLatin1String("width")).toDouble();
            }
        }
    }
    return sheet;
}

// Builds a reference such as "A3" from column 1 and row 3. It relies on f_excelcolumn, whose
// letters columnLetters checks by themselves, and raises its lower-case result to match the sheet.
QString ref(int column, int row) { return f_excelcolumn(column).toUpper() + QString::number(row); }

// The sheet as a spreadsheet program reads it, converted to CSV rows;
// empty when the reader is not installed.
QList<QStringList> readWithSpreadsheet(const QString& xlsx, const QString& workDir)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        return {};
    const QString csv = QDir(workDir).filePath(QStringLiteral("sheet.csv"));
    QProcess p;
    // Error output is merged in, so that the warning below shows why a conversion failed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Each cell as its own number format shows it.
    p.start(ssconvert,
            {QStringLiteral("--export-type=Gnumeric_stf:stf_assistant"), QStringLiteral("-O"),
             QStringLiteral("separator=, format=preserve"), xlsx, csv});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("ssconvert: %s", p.readAll().constData());
        return {};
    }
    QFile f(csv);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    // Our fixture's texts hold no comma, quote or line end.
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The file's last line end leaves an empty piece behind it, which is no row. A blank row
        // of several columns would still hold its commas.
        if (line.isEmpty())
            continue;
        QStringList fields = QString::fromUtf8(line).split(u',');
        for (QString& field : fields) {
            // Takes off the quotes that the converter may put round a field. The size check keeps
            // a lone quote from counting as both the opening and the closing one.
            if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
                field = field.mid(1, field.size() - 2);
        }
        rows << fields;
    }
    return rows;
}

} // namespace

class TestDwToExcel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnLetters_data();
    void columnLetters();

    void readBySpreadsheetProgram();
    void cellsTypesAndFrame();
    void hiddenHeadings_data();
    void hiddenHeadings();
    void noRows();

    void defaultFileName_data();
    void defaultFileName();
    void cancelWritesNothing();
    void writeFailureIsReported();
    void noProgramKeepsFileAndShowsPath();

private:
    // Exports ds to a file in the temporary folder; "" when it failed.
    QString exportTo(const rt::DataStore& ds, const QString& title, const QString& title2,
                     const QString& name = QStringLiteral("out.xlsx"));
    void fill(rt::DataStore& ds);

    // Serves as the user's home folder, so that the default Documents folder lies in a temporary
    // place.
    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The paths handed to the opener stub, in order; empty means that no file was to be opened.
    QStringList m_opened;
};

// HOME and XDG_CONFIG_HOME are set before a test asks for the Documents folder. With no user
// configuration there, Qt falls back to Documents under HOME. The umask of 022 fixes the rights of
// new files: 0666 becomes 0644, readable by others, which defaultFileName checks.
void TestDwToExcel::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_dir.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
    gs_msgtitle = QStringLiteral("Kelmora送货单管理系统");
    ::umask(022);
}

void TestDwToExcel::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_opened.clear();
    // Records the path and reports success without starting a program.
    // noProgramKeepsFileAndShowsPath puts in a stub that reports failure.
    setExcelOpener([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void TestDwToExcel::cleanup()
{
    // The stub holds a pointer to this test object, so it is taken out after each test.
    setExcelOpener({});
    m_dialogs.reset();
}

// Two rows chosen for their edge cases: a code with leading zeros, a price with a fraction, a
// quantity of 0 that must be written as 0, and a second row whose date is never set and so stays
// null.
void TestDwToExcel::fill(rt::DataStore& ds)
{
    QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
    // Row 0 asks for a new row at the end, and the number returned is the one to set items on.
    const int r1 = ds.insertRow(0);
    ds.setItem(r1, QStringLiteral("code"), Value("0012"));
    ds.setItem(r1, QStringLiteral("name"), Value("螺丝"));
    // Goes through a decimal so that the price has the column's own type and not text, which
    // matters for its kind in the sheet.
    ds.setItem(r1, QStringLiteral("price"), Value(rt::Value("12.5").toDecimal()));
    ds.setItem(r1, QStringLiteral("qty"), Value(3));
    ds.setItem(r1, QStringLiteral("ndate"), Value(QDateTime(QDate(2017, 12, 9), QTime(8, 5, 31))));
    const int r2 = ds.insertRow(0);
    ds.setItem(r2, QStringLiteral("code"), Value("A03"));
    ds.setItem(r2, QStringLiteral("name"), Value("垫圈"));
    ds.setItem(r2, QStringLiteral("price"), Value(rt::Value("2").toDecimal()));
    ds.setItem(r2, QStringLiteral("qty"), Value(0));
    QCOMPARE(ds.rowCount(), 2);
}

// The returned path is also the proof of success: it is empty unless the export answered 1 and the
// file is there.
QString TestDwToExcel::exportTo(const rt::DataStore& ds, const QString& title, const QString& title2,
                                const QString& name)
{
    const QString path = m_dir.filePath(name);
    // An older file of the same name would make the check for existence pass without a new export.
    QFile::remove(path);
    // The answer must be queued before the export asks for the file name; without one the dialog
    // counts as cancelled.
    m_dialogs->answerFileSave(path);
    const int result = f_dwtoexcel(ds, Value(title), Value(title2));
    if (result != 1 || !QFile::exists(path))
        return {};
    return path;
}

// The letters count without a zero: 26 is z, 27 is 1 * 26 + 1 and so aa, 702 is 26 * 26 + 26 and
// so zz, and 703 is the first with three letters. The rows sit on both sides of each such step.
void TestDwToExcel::columnLetters_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("letters");
    QTest::newRow("1") << 1 << "a";
    QTest::newRow("26") << 26 << "z";
    QTest::newRow("27") << 27 << "aa";
    QTest::newRow("28") << 28 << "ab";
    QTest::newRow("52") << 52 << "az";
    QTest::newRow("53") << 53 << "ba";
    QTest::newRow("702") << 702 << "zz";
    QTest::newRow("703") << 703 << "aaa";
    // There is no column 0; the result is empty and not some letter.
    QTest::newRow("0") << 0 << "";
}

void TestDwToExcel::columnLetters()
{
    QFETCH(int, n);
    QFETCH(QString, letters);
    QCOMPARE(f_excelcolumn(n), letters);
}

// Lets a program that knows nothing of this exporter read the workbook, so that a mistake shared
// by the exporter and readSheet would still show.
void TestDwToExcel::readBySpreadsheetProgram()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
        QSKIP("ssconvert (package gnumeric) is not installed");
    rt::DataStore ds;
    fill(ds);
    const QString path = exportTo(ds, QStringLiteral("库存"), QStringLiteral("2017年12月"));
    QVERIFY(!path.isEmpty());
    const QList<QStringList> rows = readWithSpreadsheet(path, m_dir.path());
    // Two titles, the headings, two data rows and the totals make 6.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0].value(0), QStringLiteral("库存"));
    QCOMPARE(rows[1].value(0), QStringLiteral("2017年12月"));
    // Headings follow their x position, 9, 320, 640 and so on, not their order in the layout,
    // where price comes first. The header text at x 1 is left out although it stands furthest to
    // the left.
    QCOMPARE(rows[2], QStringList({"编码", "名称", "单价", "数量", "日期", "备注"}));
    // The last field is blank because memo_t has no column of its name: the heading is kept and
    // its cells stay empty.
    QCOMPARE(rows[3], QStringList({"0012", "螺丝", "12.5", "3", "2017-12-09 08:05:31", ""}));
    QCOMPARE(rows[4], QStringList({"A03", "垫圈", "2", "0", "", ""}));
    // The text under the code column, the sum under price, and none under
    // qty, whose summary stands at x 0.
    QCOMPARE(rows[5], QStringList({"合计", "", "14.5", "", "", ""}));
}

void TestDwToExcel::cellsTypesAndFrame()
{
    rt::DataStore ds;
    fill(ds);
    const QString path = exportTo(ds, QStringLiteral("库存"), QStringLiteral("第二行"));
    QVERIFY(!path.isEmpty());
    // The comparison with a list of one path also shows that the file was opened just once.
    QCOMPARE(m_opened, QStringList{path});
    QVERIFY(m_dialogs->messages().shown().isEmpty());

    const Sheet s = readSheet(path);
    QVERIFY(s.read);
    // Both titles span the six shown columns, A to F.
    QCOMPARE(s.merges, QStringList({"A1:F1", "A2:F2"}));
    QCOMPARE(s.cells.value("A1").value, QStringLiteral("库存"));
    QCOMPARE(s.cells.value("A2").value, QStringLiteral("第二行"));

    // Leading zeros survive as text in a text-formatted cell.
    QCOMPARE(s.cells.value("A4").kind, QStringLiteral("s"));
    QCOMPARE(s.cells.value("A4").value, QStringLiteral("0012"));
    QCOMPARE(s.cells.value("A4").numFormat, 49);
    // Price and quantity must arrive as numbers, or a spreadsheet could not add them up.
    QCOMPARE(s.cells.value("C4").kind, QStringLiteral("n"));
    QCOMPARE(s.cells.value("C4").value.toDouble(), 12.5);
    QCOMPARE(s.cells.value("D4").kind, QStringLiteral("n"));
    QCOMPARE(s.cells.value("D4").value, QStringLiteral("3"));
    // The date is a serial number under a date format: 2017-12-09 08:05:31.
    QCOMPARE(s.cells.value("E4").kind, QStringLiteral("n"));
    // The whole part counts days and the fraction is the time of day: 8 hours, 5 minutes and 31
    // seconds are 29131 of 86400 seconds, about 0.337164. The tolerance of 1e-6 days is less than
    // a tenth of a second.
    QVERIFY(qAbs(s.cells.value("E4").value.toDouble() - (43078 + (8 * 3600 + 5 * 60 + 31) / 86400.0)) < 1e-6);
    QVERIFY(s.cells.value("E4").numFormat >= 164);                           // our own date format
    QVERIFY(!s.cells.contains("E5") || s.cells.value("E5").value.isEmpty()); // null date

    // Totals row 6 = 2 rows + 4.
    QCOMPARE(s.cells.value("A6").value, QStringLiteral("合计"));
    QCOMPARE(s.cells.value("C6").kind, QStringLiteral("n"));
    // The sum of the two prices, 12.5 + 2.
    QCOMPARE(s.cells.value("C6").value.toDouble(), 14.5);
    // The quantity's total is left out because its field stands at x 0 in the layout.
    QVERIFY(s.cells.value("D6").value.isEmpty());
    QVERIFY(!s.cells.contains("A7"));

    // Frame from A3 to F6, and nothing framed outside it.
    for (int c = 1; c <= 6; ++c) {
        // Covers headings, data and totals. Blank cells, such as those under the memo heading,
        // must be framed too, and a cell missing from the sheet fails here since it reads as
        // having no border.
        for (int r = 3; r <= 6; ++r)
            QVERIFY2(s.cells.value(ref(c, r)).border, qPrintable(ref(c, r)));
        QVERIFY(!s.cells.value(ref(c, 1)).border);
    }
    // One width for each shown column and none beyond them.
    QCOMPARE(s.widths.size(), 6);
    for (double w : s.widths)
        QVERIFY2(w >= 10 && w < 11, qPrintable(QString::number(w)));
}

// Each row hides or changes headings through modify and names the headings expected in row 3. row4
// lists just the leading cells of the first data row, enough to show that the data moved along
// with its headings.
void TestDwToExcel::hiddenHeadings_data()
{
    QTest::addColumn<QString>("modify");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("row4");
    // With the first column hidden the name moves into column A; no empty column is left in its
    // place.
    QTest::newRow("first") << "code_t.visible=0" << QStringList{"名称", "单价", "数量", "日期", "备注"}
                           << QStringList{"螺丝", "12.5", "3"};
    QTest::newRow("middle") << "price_t.visible=0" << QStringList{"编码", "名称", "数量", "日期", "备注"}
                            << QStringList{"0012", "螺丝", "3"};
    QTest::newRow("last") << "memo_t.visible=0" << QStringList{"编码", "名称", "单价", "数量", "日期"}
                          << QStringList{"0012", "螺丝", "12.5"};
    // A visible property given by an expression leaves the column out, here even though its
    // default and its value are both 1.
    QTest::newRow("expression") << "name_t.visible=\"1~tif(1=1,1,0)\""
                                << QStringList{"编码", "单价", "数量", "日期", "备注"}
                                << QStringList{"0012", "12.5", "3"};
    // A heading's text given by an expression is written as the grid shows
    // it: its value, else its default.
    QTest::newRow("text by expression") << "name_t.text=\"名~t'品' + '名'\" price_t.text=\"单价~tnosuch(1)\""
                                        << QStringList{"编码", "品名", "单价", "数量", "日期", "备注"}
                                        << QStringList{"0012", "螺丝", "12.5"};
    // With quantity hidden as well, the date becomes the third column and is compared as its
    // serial number.
    QTest::newRow("two") << "code_t.visible=0 qty_t.visible=0" << QStringList{"名称", "单价", "日期", "备注"}
                         << QStringList{"螺丝", "12.5", "43078.33716435185"};
}

void TestDwToExcel::hiddenHeadings()
{
    QFETCH(QString, modify);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, row4);
    rt::DataStore ds;
    fill(ds);
    // modify answers an empty text on success; anything else is its error.
    QCOMPARE(ds.modify(modify), QString());
    const QString path = exportTo(ds, QStringLiteral("标题"), QStringLiteral("副标题"));
    QVERIFY(!path.isEmpty());
    const Sheet s = readSheet(path);
    QCOMPARE(s.cells.value("A1").value, QStringLiteral("标题"));
    QCOMPARE(s.cells.value("A2").value, QStringLiteral("副标题"));
    // The titles span the columns that remain: five headings end at E, so the first merge is
    // A1:E1.
    const QString lastLetter = f_excelcolumn(headings.size()).toUpper();
    QCOMPARE(s.merges, QStringList({"A1:" + lastLetter + "1", "A2:" + lastLetter + "2"}));
    QStringList shown;
    // Walks along row 3 until a cell has no border. A missing cell reads as unframed, so the loop
    // ends right behind the last heading, and an extra column would show up in the list.
    for (int c = 1; s.cells.value(ref(c, 3)).border; ++c)
        shown << s.cells.value(ref(c, 3)).value;
    QCOMPARE(shown, headings);
    for (int c = 1; c <= row4.size(); ++c) {
        const QString v = s.cells.value(ref(c, 4)).value;
        // Values with a point are compared as numbers, since the stored digits of a fraction may
        // differ slightly. The rest is compared as text, so that "0012" may not turn into 12.
        if (row4[c - 1].contains(u'.'))
            QVERIFY2(qAbs(v.toDouble() - row4[c - 1].toDouble()) < 1e-6, qPrintable(v));
        else
            QCOMPARE(v, row4[c - 1]);
    }
}

void TestDwToExcel::noRows()
{
    rt::DataStore ds;
    // Creates the layout without calling fill, so the grid has headings and a summary but no data.
    QCOMPARE(ds.create(QString::fromUtf8(kLayout)), 1);
    const QString path = exportTo(ds, QStringLiteral("订单"), QString());
    QVERIFY(!path.isEmpty());
    const Sheet s = readSheet(path);
    QCOMPARE(s.cells.value("A1").value, QStringLiteral("订单"));
    QCOMPARE(s.cells.value("B3").value, QStringLiteral("名称"));
    // The totals row follows the headings at once; a computed total has no
    // row to be read from and stays empty.
    QCOMPARE(s.cells.value("A4").value, QStringLiteral("合计"));
    QVERIFY(s.cells.value("C4").value.isEmpty());
    // The frame still covers all six columns, but just two rows: headings in 3 and totals in 4.
    for (int c = 1; c <= 6; ++c) {
        QVERIFY(s.cells.value(ref(c, 3)).border);
        QVERIFY(s.cells.value(ref(c, 4)).border);
    }
    QVERIFY(!s.cells.contains("A5"));
}

// The name offered is the title with each slash and colon turned into an underscore, so 营业/报表:1
// gives 营业_报表_1. An empty title falls back to 导出.
void TestDwToExcel::defaultFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << "库存变动情况表"
                           << "库存变动情况表.xlsx";
    QTest::newRow("separators") << "营业/报表:1"
                                << "营业_报表_1.xlsx";
    QTest::newRow("empty") << ""
                           << "导出.xlsx";
}

void TestDwToExcel::defaultFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    rt::DataStore ds;
    fill(ds);
    const QString documents = m_home.filePath(QStringLiteral("Documents"));
    // Checked before anything is saved: if the home folder set in initTestCase had no effect, the
    // export would go to the real Documents folder.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    const QString path = QDir(documents).filePath(fileName);
    m_dialogs->answerFileSave(path);
    QCOMPARE(f_dwtoexcel(ds, Value(title), Value("")), 1);
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    // What the dialog was opened with, as distinct from the answer it gave: the offered name,
    // folder and extension come from the export itself.
    const auto& shown = m_dialogs->fileDialogs().first();
    QCOMPARE(shown.kind, QStringLiteral("save"));
    QCOMPARE(shown.fileName, fileName);
    QCOMPARE(shown.folder, documents);
    QCOMPARE(shown.defaultExtension, QStringLiteral("xlsx"));
    QVERIFY(QFile::exists(path));
    // Saved like any new file of the user, not private as a temporary file.
    QVERIFY(QFile::permissions(path).testFlag(QFileDevice::ReadOther));
    QCOMPARE(m_opened, QStringList{path});
    // Only the workbook is left in the folder, no partial file beside it.
    QCOMPARE(QDir(documents).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    // The home folder outlives this test, and both the next data row and cancelWritesNothing
    // expect to find no other file in it.
    QFile::remove(path);
}

// f_dwtoexcel answers 1 when the file is written, 0 when writing fails and -1 when the user
// cancels. Cancelling is no error, so it shows no message.
void TestDwToExcel::cancelWritesNothing()
{
    rt::DataStore ds;
    fill(ds);
    QCOMPARE(f_dwtoexcel(ds, Value("库存"), Value("")), -1); // no answer queued: cancelled
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    QVERIFY(m_dialogs->messages().shown().isEmpty());
    QVERIFY(m_opened.isEmpty());
    const QString documents = m_home.filePath(QStringLiteral("Documents"));
    // The listing is empty as well when the folder does not exist, so the check holds whether or
    // not it was ever created.
    QVERIFY(QDir(documents).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestDwToExcel::writeFailureIsReported()
{
    rt::DataStore ds;
    fill(ds);
    // A folder that is a regular file cannot be written even by root.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closed here so that its single byte is on disk; the size check at the end shows that the
    // failed export left the file as it was.
    f.close();
    // Names a file below a regular file, which no file system can create.
    const QString path = blocker + QStringLiteral("/库存.xlsx");
    m_dialogs->answerFileSave(path);
    QCOMPARE(f_dwtoexcel(ds, Value("库存"), Value("")), 0);
    const auto& shown = m_dialogs->messages().shown();
    // Exactly one message, which names the path so that the user can tell which file failed.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, gs_msgtitle);
    QVERIFY2(shown.first().text.contains(path), qPrintable(shown.first().text));
    QCOMPARE(shown.first().icon, QStringLiteral("stopsign"));
    // A file that was not written must not be handed to the opening program.
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(QFileInfo(blocker).size(), 1);
}

void TestDwToExcel::noProgramKeepsFileAndShowsPath()
{
    // Replaces the stub from init with one that still records the path but reports that no program
    // could open the file.
    setExcelOpener([this](const QString& path) {
        m_opened << path;
        return false;
    });
    rt::DataStore ds;
    fill(ds);
    const QString path = m_dir.filePath(QStringLiteral("kept.xlsx"));
    m_dialogs->answerFileSave(path);
    // The result stays 1 because the workbook was written; failing to open it is no failure of the
    // export.
    QCOMPARE(f_dwtoexcel(ds, Value("库存"), Value("")), 1);
    QCOMPARE(m_opened, QStringList{path});
    QVERIFY(QFile::exists(path));
    const auto& shown = m_dialogs->messages().shown();
    // The one message carries the path, so that the user can find the file by hand.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().title, gs_msgtitle);
    QVERIFY2(shown.first().text.contains(path), qPrintable(shown.first().text));
}

// The dialogs are scripted and no widget is drawn, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDwToExcel)
#include "test_dwtoexcel.moc"
