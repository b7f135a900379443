/*
 * Drives f_print and f_printds over small in-memory grids and checks what reaches the PDF and
 * which page settings stay on the grid. A test builds a DataStore from layout text, fills it,
 * points output at a file with PrintFileScope, prints, and then reads properties back with
 * describe or the PDF with the poppler tools pdfinfo and pdftotext. Bill templates are rows in
 * T_Bill_Style, picked through the global gv_styleid; the paper name last asked for shows up in
 * gs_paper. Those globals, the database and the fake printer are shared by the tests, so init()
 * has to put them back before each run.
 */
#include "client/globals.h"
#include "common/f_print.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using rt::Axis;
using rt::FakePrinterSystem;
using rt::Value;

namespace {

// A list of products: a title, a hidden note and a rule in the header, two
// columns per row.
QString listLayout(const QString& root = QString())
{
    // The argument lands at the end of the root object's attribute list, so a caller can add
    // settings such as zoom=50 or a printer name. The layout's own margins, 40 and 60, differ from
    // what the templates set, which shows whose margins won.
    return QStringLiteral(
               "release 1;\n"
               "rizazarori(units=0 processing=0 print.margin.top=40 print.margin.bottom=40 print.margin.left=60 "
               "print.margin.right=60 %1)\n"
               "header(height=120)\n"
               "detail(height=80)\n"
               "table(column=(type=char(20) name=code dbname=\"code\")\n"
               " column=(type=char(40) name=name dbname=\"name\")\n"
               " retrieve=\"SELECT code, name FROM t\")\n"
               "text(name=t_title visible=\"1\" band=header text=\"PRODUCT LIST\" x=\"20\" y=\"10\" height=\"64\" "
               "width=\"1200\" font.face=\"Arial\" font.height=\"-12\")\n"
               "text(name=t_note visible=\"0\" band=header text=\"hidden\" x=\"1400\" y=\"10\" height=\"64\" "
               "width=\"400\")\n"
               "line(name=l_rule visible=\"1\" band=header x1=\"0\" y1=\"110\" x2=\"2000\" y2=\"110\")\n"
               "column(name=code visible=\"1\" band=detail id=1 x=\"20\" y=\"8\" height=\"64\" width=\"500\" "
               "font.face=\"Arial\" font.height=\"-10\")\n"
               "column(name=name visible=\"1\" band=detail id=2 x=\"540\" y=\"8\" height=\"64\" width=\"1200\" "
               "font.face=\"Arial\" font.height=\"-10\")\n")
        .arg(root);
}

// Codes are padded to four digits, so row 7 holds "P0007" and "Item 7". The tests count on
// insertRow(0) appending: P0001 has to be on the first page and the highest item on the last one.
void fill(rt::DataStore& ds, int rows)
{
    for (int i = 1; i <= rows; ++i) {
        const int r = ds.insertRow(0);
        ds.setItem(r, QStringLiteral("code"), Value(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))));
        ds.setItem(r, QStringLiteral("name"), Value(QStringLiteral("Item %1").arg(i)));
    }
}

// Text that is no whole number comes back as 0, the same as a true zero.
int number(const rt::DataStore& ds, const QString& property) { return ds.describe(property).toInt(); }

// Gives back standard output alone; the exit code and the error stream are not looked at. If the
// program cannot start or takes longer than 60 seconds the result is empty, and the PDF helpers
// turn that into an invalid size, an empty page list or -1.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Page size: 595.28 x 841.89 pts (A4)" as millimetres.
QSizeF pdfPageMillimetres(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    if (!m.hasMatch())
        return {};
    // A point is 1/72 inch and an inch 25.4 mm: 595.28 / 72 * 25.4 gives 210.0 and 841.89 gives
    // 297.0, which is A4. Without a match the returned size is invalid, -1 by -1, so it fails a
    // comparison with a real paper.
    return QSizeF(m.captured(1).toDouble() / 72 * 25.4, m.captured(2).toDouble() / 72 * 25.4);
}

// Each page of `pdftotext -bbox`: its words and their left edges in points.
struct PdfWord {
    QString text;
    qreal xMin = 0;
};

QList<QList<PdfWord>> pdfWords(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<QList<PdfWord>> pages;
    // The pattern needs xMin as the first attribute of a word. The text is taken as it stands in
    // the markup, so an ampersand would stay an entity; the words looked for here have none.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const QStringList parts = html.split(QStringLiteral("<page "));
    // Part 0 is what precedes the first page tag, hence the start at 1. A page without words still
    // adds an empty list, which keeps index n on page n + 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QList<PdfWord> words;
        for (const QRegularExpressionMatch& m : word.globalMatch(parts.at(i)))
            words.append({m.captured(2), m.captured(1).toDouble()});
        pages.append(words);
    }
    return pages;
}

// Matches a whole word exactly and returns the first hit. The pointer goes into the caller's list,
// so that list must be a named one that outlives the use of the result. pdftotext cuts at blanks:
// "Item 24" is found as "24", not as the full text.
const PdfWord* findWord(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// Returns -1 rather than 0 when pdfinfo reports no page count, so a PDF that could not be read
// does not pass for an empty one.
int pdfPages(const QString& pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration and feeds a test from the
// slot of the same name ending in _data.
class TestFPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every data row, not just once per test function.
    // That is why a test with several rows can insert the same template number each time.
    void init();
    void cleanup();
    void cleanupTestCase();

    void templateNormalisation_data();
    void templateNormalisation();
    void paperByName_data();
    void paperByName();
    void templateGeometry();
    void templateWithoutUsableWidth_data();
    void templateWithoutUsableWidth();
    void shiftMovesVisibleObjectsOnly();
    void reprintLandsWhereTheFirstDid();
    void printsToPdf();
    void zoomKeepsThePaper();
    void wideLayoutPrintsSheetsAcross();
    void printdsIgnoresTheTemplate();
    void failedJobs_data();
    void failedJobs();
    void printsToCupsQueue();
    void byName();

private:
    // Reads m_folder, so it may be called only between initTestCase() and cleanupTestCase().
    QString dbPath() const { return m_folder->filePath(QStringLiteral("Database/Database.mdb")); }
    void addTemplate(int iid, const QList<Value>& geometry);

    // Lives for the whole run, as the database file lies under it.
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;
    FakePrinterSystem m_fake;
    // Declared after m_fake, which it is built on, so that it is destroyed first. While it exists
    // the fake stands in for the machine's printing system.
    std::unique_ptr<FakePrinterSystem::Scope> m_scope;
    // Replaced for each run, so a PDF from an earlier test cannot be mistaken for a new one.
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestFPrint::initTestCase()
{
    m_folder = std::make_unique<tarvo::test::ProgramFolder>();
    QVERIFY(tarvo::test::freshDatabase(dbPath()));
    rt::PrinterInfo office{QStringLiteral("Office"), QStringLiteral("room 2"), QStringLiteral("Laser"), QString()};
    FakePrinterSystem::Printer& p = m_fake.addPrinter(office);
    // Number, name and size in tenths of a millimetre: A4 is 2100 x 2970. The numbers are what
    // print.paper.size reads back after a print by name. A3 is left off this list, and
    // paperByName() relies on that.
    p.papers = {{1, QStringLiteral("Letter"), QSize(2159, 2794)},
                {9, QStringLiteral("A4"), QSize(2100, 2970)},
                {11, QStringLiteral("A5"), QSize(1480, 2100)}};
    m_fake.setDefault(QStringLiteral("Office"));
}

// Style 0 means no template. The marker text in gs_paper shows whether a print really wrote its
// paper name. Test templates use numbers from 900 up, so the DELETE removes them and leaves the
// others alone; two tests share number 904 and depend on this.
void TestFPrint::init()
{
    m_scope = std::make_unique<FakePrinterSystem::Scope>(m_fake);
    m_out = std::make_unique<QTemporaryDir>();
    gv_styleid = 0;
    gs_paper = QStringLiteral("unset");
    rt::sqlca().execute(QStringLiteral("DELETE FROM T_Bill_Style WHERE IID >= 900"));
}

void TestFPrint::cleanup()
{
    // Takes the fake out again. A test may have reset the scope itself already, and resetting an
    // empty pointer does nothing.
    m_scope.reset();
    gv_styleid = 0;
}

void TestFPrint::cleanupTestCase()
{
    // The connection is closed before the folder goes, because the open database file is in it.
    rt::sqlca().disconnect();
    m_folder.reset();
}

// Takes exactly the order width, height, top, left, move top, move left, in centimetres, the same
// order as TemplateGeometry::normalise. The list needs six values, and iid must be 900 or more for
// init() to clear the row. A null value is passed on as null, which the unusable width test makes
// use of. The template takes effect only once gv_styleid is set to iid.
void TestFPrint::addTemplate(int iid, const QList<Value>& g)
{
    QCOMPARE(rt::sqlca().execute(
                 QStringLiteral("INSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BillWidth, "
                                "BillHeight, BillTop, BillLeft, MoveTop, MoveLeft) "
                                "VALUES (?, 'test', ?, ?, ?, ?, ?, ?, ?)"),
                 {Value(iid), Value(QStringLiteral("d_test_%1").arg(iid)), g[0], g[1], g[2], g[3], g[4], g[5]}),
             0);
}

void TestFPrint::templateNormalisation_data()
{
    QTest::addColumn<QStringList>("cm"); // width, height, top, left, movetop, moveleft
    // Same order as the input: page width and height in millimetres, then margins and shifts in
    // layout units. 29.7 cm becomes 297.
    QTest::addColumn<QList<int>>("expected");

    // 1 cm is 38 pixels: 152 units down; 1.5 cm is 57 pixels: 260.57 units across.
    QTest::newRow("A4 template") << QStringList{"21", "29.7", "1", "1.5", "0", "0"}
                                 << QList<int>{210, 297, rt::pixelsToUnits(38, Axis::Y), rt::pixelsToUnits(57, Axis::X),
                                               0,   0};
    // Half a centimetre is 19 pixels, and at 4 units a pixel that is 76 units down.
    QTest::newRow("half a cm down") << QStringList{"24.1", "14", "0", "0", "0.5", "0"}
                                    << QList<int>{241, 140, 0, 0, rt::pixelsToUnits(19, Axis::Y), 0};
    // Shifts may be negative and keep their sign: -1 cm is -38 pixels, so -152 units.
    QTest::newRow("negative shift") << QStringList{"10", "10", "0", "0", "-1", "-0.5"}
                                    << QList<int>{100, 100, 0, 0, -152, rt::pixelsToUnits(-19, Axis::X)};
    // Unreadable text counts as 0 in every field instead of failing, and a width of 0 then means
    // no custom page.
    QTest::newRow("text that is no number")
        << QStringList{"abc", "x", "y", "z", "", ""} << QList<int>{0, 0, 0, 0, 0, 0};
}

void TestFPrint::templateNormalisation()
{
    QFETCH(QStringList, cm);
    QFETCH(QList<int>, expected);
    const TemplateGeometry g = TemplateGeometry::normalise(cm[0], cm[1], cm[2], cm[3], cm[4], cm[5]);
    QCOMPARE(int(g.width.toLong()), expected[0]);
    QCOMPARE(int(g.height.toLong()), expected[1]);
    QCOMPARE(int(g.top.toLong()), expected[2]);
    QCOMPARE(int(g.left.toLong()), expected[3]);
    QCOMPARE(int(g.moveTop.toLong()), expected[4]);
    QCOMPARE(int(g.moveLeft.toLong()), expected[5]);
    // The width alone decides whether the template sets the page.
    QCOMPARE(g.hasCustomPage(), expected[0] > 0);
    // The worked values of the units themselves.
    QCOMPARE(rt::pixelsToUnits(38, Axis::Y), 152);
    // Across, 57 pixels are 260.57 units, rounded to 261 and not cut to 260. Down, the factor is a
    // whole 4, so the two axes must not be swapped.
    QCOMPARE(rt::pixelsToUnits(57, Axis::X), 261);
}

void TestFPrint::paperByName_data()
{
    QTest::addColumn<Value>("paper");
    QTest::addColumn<QString>("gsPaper");
    // The paper number expected on the grid; 0 stands for a name the printer does not offer.
    QTest::addColumn<int>("code");

    QTest::newRow("A4") << Value(QStringLiteral("A4")) << QStringLiteral("A4") << 9;
    QTest::newRow("A5") << Value(QStringLiteral("A5")) << QStringLiteral("A5") << 11;
    QTest::newRow("empty is A4") << Value(QString(QLatin1String(""))) << QStringLiteral("A4") << 9;
    QTest::newRow("A3 not offered") << Value(QStringLiteral("A3")) << QStringLiteral("A3") << 0;
    QTest::newRow("case counts") << Value(QStringLiteral("a4")) << QStringLiteral("a4") << 0;
    // Null and empty are told apart: empty turns into A4, null leaves gs_paper null and the paper
    // at 0.
    QTest::newRow("null") << Value() << QString() << 0;
}

void TestFPrint::paperByName()
{
    QFETCH(Value, paper);
    QFETCH(QString, gsPaper);
    QFETCH(int, code);
    // Without a template both functions must behave alike, so each row runs through f_print and
    // then f_printds on a fresh grid. A paper that is not offered is no failure: the job still
    // prints and returns 1.
    for (const bool ds : {false, true}) {
        rt::DataStore store;
        QCOMPARE(store.create(listLayout()), 1);
        fill(store, 2);
        const QString pdf = m_out->filePath(QStringLiteral("paper.pdf"));
        rt::PrintFileScope toFile(pdf);
        QCOMPARE(ds ? f_printds(paper, store) : f_print(paper, store), 1);
        QCOMPARE(gs_paper, gsPaper);
        // QString treats null and empty as equal, so the comparison above cannot tell them apart;
        // this one does.
        QCOMPARE(gs_paper.isNull(), paper.isNull());
        QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), code);
        QCOMPARE(lastPrintResult(), PrintResult::Printed);
        // No template: the layout's own margins stay.
        QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.left")), 60);
    }
}

void TestFPrint::templateGeometry()
{
    addTemplate(901, {Value("21"), Value("29.7"), Value("1"), Value("1.5"), Value("0"), Value("0")});
    gv_styleid = 901;
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    fill(store, 3);
    const QString pdf = m_out->filePath(QStringLiteral("template.pdf"));
    {
        rt::PrintFileScope toFile(pdf);
        // A5 is asked for on purpose, to show that the template's page wins over the name while
        // gs_paper still records the name.
        QCOMPARE(f_print(Value(QStringLiteral("A5")), store), 1);
    }
    QCOMPARE(gs_paper, QStringLiteral("A5"));
    // 256 goes with a custom page, whose size is then in the two custompage properties; by name A5
    // would have been 11.
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 256);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.custompage.width")), 210);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.custompage.length")), 297);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.top")), 152);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.left")), 261);
    // With a template, bottom and right become 0; the layout's own 40 and 60 do not survive.
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.bottom")), 0);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.right")), 0);
    // Zero shifts move nothing.
    QCOMPARE(number(store, QStringLiteral("t_title.x")), 20);
    QCOMPARE(number(store, QStringLiteral("t_title.y")), 10);
    const QSizeF mm = pdfPageMillimetres(pdf);
    // Checks the paper in the file itself, not just the property. One millimetre of play covers
    // sizes given in points.
    QVERIFY2(qAbs(mm.width() - 210) < 1 && qAbs(mm.height() - 297) < 1,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(mm.width()).arg(mm.height())));
}

// Each of these widths has to switch the whole template off, not just its page size.
void TestFPrint::templateWithoutUsableWidth_data()
{
    QTest::addColumn<Value>("width");
    QTest::newRow("empty") << Value(QString(QLatin1String("")));
    QTest::newRow("zero") << Value("0");
    QTest::newRow("negative") << Value("-3");
    QTest::newRow("no number") << Value("wide");
    QTest::newRow("null") << Value();
}

void TestFPrint::templateWithoutUsableWidth()
{
    QFETCH(Value, width);
    // Height, margins and the shift are all usable, so any of them showing up on the grid would
    // mean the template was applied in part.
    addTemplate(902, {width, Value("29.7"), Value("1"), Value("1.5"), Value("0.5"), Value("0")});
    gv_styleid = 902;
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    rt::PrintFileScope toFile(m_out->filePath(QStringLiteral("nowidth.pdf")));
    // The grid has a layout but no rows, and that still counts as a successful print.
    QCOMPARE(f_print(Value(QStringLiteral("A5")), store), 1);
    // The paper by name, the layout's margins, nothing shifted.
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 11);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.top")), 40);
    QCOMPARE(number(store, QStringLiteral("t_title.y")), 10);
}

void TestFPrint::shiftMovesVisibleObjectsOnly()
{
    // The preview's copy takes the shift on itself.
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    const TemplateGeometry g =
        TemplateGeometry::normalise(Value("21"), Value("14"), Value("0"), Value("0"), Value("0.5"), Value("-0.5"));
    DataStorePrintGrid grid(store);
    // Works straight on the store through the wrapper, so the moved positions can be read back
    // from it. f_print, by contrast, leaves the caller's objects in place, as the reprint test
    // checks.
    QVERIFY(applyTemplateGeometry(grid, g));
    const int dy = rt::pixelsToUnits(19, Axis::Y);
    const int dx = rt::pixelsToUnits(-19, Axis::X);
    // The shift is added to the old position: 19 pixels are 76 units, so the title goes from 10 to
    // 86. Columns in the detail band move by the same amount as texts in the header.
    QCOMPARE(number(store, QStringLiteral("t_title.y")), 10 + dy);
    QCOMPARE(number(store, QStringLiteral("t_title.x")), 20 + dx);
    QCOMPARE(number(store, QStringLiteral("code.y")), 8 + dy);
    QCOMPARE(number(store, QStringLiteral("name.x")), 540 + dx);
    // Hidden objects and lines stay where they were.
    QCOMPARE(number(store, QStringLiteral("t_note.y")), 10);
    QCOMPARE(number(store, QStringLiteral("l_rule.y1")), 110);
}

void TestFPrint::reprintLandsWhereTheFirstDid()
{
    // Left edge of the title's first word in points, or -1 if the page or the word is missing. The
    // page list is kept in a variable because findWord returns a pointer into it.
    auto titleX = [](const QString& pdf) {
        const QList<QList<PdfWord>> pages = pdfWords(pdf);
        const PdfWord* w = pages.isEmpty() ? nullptr : findWord(pages.first(), QStringLiteral("PRODUCT"));
        return w ? w->xMin : -1.0;
    };
    // The baseline: same paper and margins as 903 but no shift, so the distance between the two
    // titles is the shift alone.
    addTemplate(904, {Value("21"), Value("14"), Value("0"), Value("0"), Value("0"), Value("0")});
    addTemplate(903, {Value("21"), Value("14"), Value("0"), Value("0"), Value("0.5"), Value("1")});
    rt::DataStore plain;
    QCOMPARE(plain.create(listLayout()), 1);
    fill(plain, 1);
    gv_styleid = 904;
    const QString unshifted = m_out->filePath(QStringLiteral("unshifted.pdf"));
    {
        rt::PrintFileScope toFile(unshifted);
        QCOMPARE(f_print(Value(QStringLiteral("A4")), plain), 1);
    }
    gv_styleid = 903;
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    fill(store, 1);
    QStringList pdfs;
    for (int i = 1; i <= 2; ++i) {
        pdfs << m_out->filePath(QStringLiteral("shift%1.pdf").arg(i));
        // The scope ends with each pass, so the two prints go to files of their own.
        rt::PrintFileScope toFile(pdfs.last());
        QCOMPARE(f_print(Value(QStringLiteral("A4")), store), 1);
        // The caller's grid keeps its objects where they were; its page is set.
        QCOMPARE(number(store, QStringLiteral("t_title.x")), 20);
        QCOMPARE(number(store, QStringLiteral("code.y")), 8);
        QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 256);
    }
    const qreal base = titleX(unshifted), first = titleX(pdfs[0]), second = titleX(pdfs[1]);
    QVERIFY2(base >= 0 && first >= 0 && second >= 0,
             qPrintable(QStringLiteral("%1 %2 %3").arg(base).arg(first).arg(second)));
    // 1 cm to the right (38 pixels, 28.5 points), on both prints alike.
    QVERIFY2(qAbs(first - base - 28.5) < 1.5, qPrintable(QStringLiteral("%1 -> %2").arg(base).arg(first)));
    // Both prints use the same store. A shift left behind on it would add up, putting the second
    // title 57 points from the baseline instead of 28.5.
    QVERIFY2(qAbs(second - first) < 0.1, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));
}

void TestFPrint::printsToPdf()
{
    // Letter paper, 150 rows: 3 pages of 80-unit rows.
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    // Letter is 11 inches, 1056 pixels or 4224 units high. Less 80 for the margins and 120 for the
    // header, 4024 units remain, room for 50 rows of 80, so 150 rows need three pages.
    fill(store, 150);
    const QString pdf = m_out->filePath(QStringLiteral("list.pdf"));
    {
        rt::PrintFileScope toFile(pdf);
        QCOMPARE(f_printds(Value(QStringLiteral("Letter")), store), 1);
    }
    const QSizeF mm = pdfPageMillimetres(pdf);
    QVERIFY2(qAbs(mm.width() - 215.9) < 1 && qAbs(mm.height() - 279.4) < 1,
             qPrintable(QStringLiteral("%1 x %2 mm").arg(mm.width()).arg(mm.height())));
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("PRODUCT LIST")));
    QVERIFY(text.contains(QStringLiteral("P0001")));
    QVERIFY(text.contains(QStringLiteral("Item 150")));
    // t_note has visible="0" and must not be printed.
    QVERIFY(!text.contains(QStringLiteral("hidden")));
    // Every page has the header; the last row is on the last page only.
    QCOMPARE(text.count(QStringLiteral("PRODUCT LIST")), pages);
    // pdftotext ends each page with a form feed, so the split leaves one empty part after the last
    // page. The last page is therefore at pages - 1, not at the end of the list.
    const QStringList sheets = text.split(QLatin1Char('\f'));
    QVERIFY(sheets.at(pages - 1).contains(QStringLiteral("Item 150")));
    QVERIFY(!sheets.at(0).contains(QStringLiteral("Item 150")));
}

void TestFPrint::zoomKeepsThePaper()
{
    rt::DataStore store;
    QCOMPARE(store.create(listLayout(QStringLiteral("zoom=50"))), 1);
    fill(store, 150);
    const QString full = m_out->filePath(QStringLiteral("full.pdf"));
    const QString half = m_out->filePath(QStringLiteral("half.pdf"));
    {
        rt::PrintFileScope toFile(half);
        QCOMPARE(f_printds(Value(QStringLiteral("A4")), store), 1);
    }
    // The same store is printed again with only the zoom changed, so a difference in page count
    // comes from the zoom.
    store.modify(QStringLiteral("rizazarori.zoom=100"));
    {
        rt::PrintFileScope toFile(full);
        QCOMPARE(f_printds(Value(QStringLiteral("A4")), store), 1);
    }
    // The same paper; half the size puts twice the rows on a page.
    QCOMPARE(pdfPageMillimetres(half).toSize(), pdfPageMillimetres(full).toSize());
    QVERIFY2(pdfPages(half) < pdfPages(full),
             qPrintable(QStringLiteral("%1 vs %2").arg(pdfPages(half)).arg(pdfPages(full))));
}

void TestFPrint::wideLayoutPrintsSheetsAcross()
{
    // A 10 x 14 cm template with a left margin of 0.5 cm (87 units): 1640.7
    // units across to print on, 24 rows a page. The name column lies wholly
    // right of that, so every page needs a second sheet beside it.
    addTemplate(905, {Value("10"), Value("14"), Value("0.5"), Value("0.5"), Value("0"), Value("0")});
    gv_styleid = 905;
    rt::DataStore store;
    // A sheet shows 1640.7 units across. The left objects end at 820 and stay on the first; the
    // right ones run from 1800 to 3000, inside the second, which reaches to 3281.4. No third sheet
    // is needed.
    QCOMPARE(store.create(QStringLiteral(
                 "release 1;\n"
                 "rizazarori(units=0 processing=0)\n"
                 "header(height=120)\n"
                 "detail(height=80)\n"
                 "table(column=(type=char(20) name=code dbname=\"code\")\n"
                 " column=(type=char(40) name=name dbname=\"name\")\n"
                 " retrieve=\"SELECT code, name FROM t\")\n"
                 "text(name=t_left band=header text=\"LEFTHEAD\" x=\"20\" y=\"10\" height=\"64\" width=\"800\" "
                 "font.face=\"Arial\" font.height=\"-10\")\n"
                 "text(name=t_right band=header text=\"RIGHTHEAD\" x=\"1800\" y=\"10\" height=\"64\" width=\"1200\" "
                 "font.face=\"Arial\" font.height=\"-10\")\n"
                 "column(name=code band=detail id=1 x=\"20\" y=\"8\" height=\"64\" width=\"500\" "
                 "font.face=\"Arial\" font.height=\"-10\")\n"
                 "column(name=name band=detail id=2 x=\"1800\" y=\"8\" height=\"64\" width=\"1200\" "
                 "font.face=\"Arial\" font.height=\"-10\")\n")),
             1);
    // 14 cm are about 2116 units; less 76 for the top margin and 120 for the header, 1920 remain,
    // which is 24 rows of 80. Thirty rows thus make 24 on the first page and 6 on the second.
    fill(store, 30);
    const QString pdf = m_out->filePath(QStringLiteral("wide.pdf"));
    {
        rt::PrintFileScope toFile(pdf);
        QCOMPARE(f_print(Value(QStringLiteral("A4")), store), 1);
    }
    QCOMPARE(pdfPageMillimetres(pdf).toSize(), QSize(100, 140));
    // Two pages down, each on two sheets: left, right, left, right.
    QCOMPARE(pdfPages(pdf), 4);
    const QList<QList<PdfWord>> sheets = pdfWords(pdf);
    QCOMPARE(sheets.size(), 4);
    QVERIFY(findWord(sheets[0], QStringLiteral("LEFTHEAD")));
    QVERIFY(findWord(sheets[0], QStringLiteral("P0001")));
    // An object belonging wholly to one slice must not turn up on the other sheet, so absence is
    // checked as well as presence.
    QVERIFY(!findWord(sheets[0], QStringLiteral("RIGHTHEAD")));
    QVERIFY(!findWord(sheets[1], QStringLiteral("LEFTHEAD")));
    QVERIFY(!findWord(sheets[1], QStringLiteral("P0001")));
    QVERIFY(findWord(sheets[1], QStringLiteral("RIGHTHEAD")));
    QVERIFY(findWord(sheets[1], QStringLiteral("24"))); // "Item 24": the last row of page 1
    QVERIFY(!findWord(sheets[1], QStringLiteral("25")));
    // Index 2 is the left sheet of the second page: both slices of a page come out before the next
    // page starts.
    QVERIFY(findWord(sheets[2], QStringLiteral("P0030")));
    QVERIFY(findWord(sheets[3], QStringLiteral("RIGHTHEAD")));
    QVERIFY(findWord(sheets[3], QStringLiteral("30")));
    // The right slice starts where the left one ends: x 1800 sits at
    // 87 + 1800 - 1640.7 = 246.3 units, 40.4 pt from the sheet's left edge.
    const PdfWord* right = findWord(sheets[1], QStringLiteral("RIGHTHEAD"));
    // The pointer cannot be null here, since an earlier QVERIFY on the same word would have ended
    // the test. The limits bracket the computed 40.4 points.
    QVERIFY2(right->xMin > 36 && right->xMin < 48, qPrintable(QString::number(right->xMin)));
}

void TestFPrint::printdsIgnoresTheTemplate()
{
    // Margins and both shifts are set, so that any use of the template would change a property
    // checked below.
    addTemplate(904, {Value("21"), Value("29.7"), Value("1"), Value("1.5"), Value("0.5"), Value("0.5")});
    gv_styleid = 904;
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    rt::PrintFileScope toFile(m_out->filePath(QStringLiteral("ds.pdf")));
    QCOMPARE(f_printds(Value(QStringLiteral("A5")), store), 1);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 11);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.margin.top")), 40);
    QCOMPARE(number(store, QStringLiteral("t_title.y")), 10);
}

void TestFPrint::failedJobs_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("printer");
    // The fake's printer is no queue of this machine.
    QTest::newRow("unknown printer") << QString() << QString();
    // This name goes into the layout as print.printername, while the row above leaves the choice
    // to the default printer.
    QTest::newRow("named printer that does not exist") << QString() << QStringLiteral("No Such Queue");
    QTest::newRow("unwritable output") << QStringLiteral("/nonexistent-folder/out.pdf") << QString();
}

void TestFPrint::failedJobs()
{
    QFETCH(QString, output);
    QFETCH(QString, printer);
    rt::DataStore store;
    QCOMPARE(store.create(
                 listLayout(printer.isEmpty() ? QString() : QStringLiteral("print.printername=\"%1\"").arg(printer))),
             1);
    fill(store, 2);
    // Held by pointer because only one row redirects the output; the scope must last across both
    // print calls, so it cannot sit inside the if.
    std::unique_ptr<rt::PrintFileScope> toFile;
    if (!output.isEmpty())
        toFile = std::make_unique<rt::PrintFileScope>(output);
    // Preset to the opposite, so that Failed can only come from the print call.
    setLastPrintResult(PrintResult::Printed);
    QCOMPARE(f_print(Value(QStringLiteral("A4")), store), -1);
    QCOMPARE(lastPrintResult(), PrintResult::Failed);
    QCOMPARE(f_printds(Value(QStringLiteral("A4")), store), -1);
    QCOMPARE(lastPrintResult(), PrintResult::Failed);
    // The paper was set all the same.
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 9);

    rt::DataStore empty;
    // A store on which create() was never called has no layout and fails, unlike one that merely
    // has no rows.
    QCOMPARE(printDataStore(empty), PrintResult::Failed);
}

void TestFPrint::printsToCupsQueue()
{
    // The program is looked up first, so lpstat is not started where it does not exist. Needs a
    // queue named PDF; elsewhere the test is skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty()
        || !run(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")})
                .contains(QStringLiteral("PDF")))
        QSKIP("no CUPS queue \"PDF\" on this machine");
    m_scope.reset(); // the machine's printing system
    // Read after the fake is gone, so it is the machine's own printer that is compared at the end.
    const QString before = rt::PrinterSystem::instance().currentPrinter();
    rt::DataStore store;
    QCOMPARE(store.create(listLayout(QStringLiteral("print.printername=\"PDF\""))), 1);
    fill(store, 3);
    QCOMPARE(f_printds(Value(QStringLiteral("A4")), store), 1);
    QCOMPARE(lastPrintResult(), PrintResult::Printed);
    // A job of its own: the application's printer is what it was.
    QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), before);
}

void TestFPrint::byName()
{
    // The functions are reached through the class registry here, so the built library has to be in
    // the bin folder of the build tree.
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    rt::DataStore store;
    QCOMPARE(store.create(listLayout()), 1);
    fill(store, 2);
    rt::PrintFileScope toFile(m_out->filePath(QStringLiteral("byname.pdf")));
    rt::message().clear();
    // Called by name, the functions take only the paper as argument; the grid travels as the
    // message object. It stays set after the first call, which is why the second one needs no new
    // setObject().
    rt::message().setObject(&store);
    QCOMPARE(rt::ClassRegistry::global().call(QStringLiteral("f_printds"), {Value(QStringLiteral("A5"))}).toLong(), 1);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 11);
    // The changed spelling is deliberate: lookup by name ignores case.
    QCOMPARE(rt::ClassRegistry::global().call(QStringLiteral("F_Print"), {Value(QStringLiteral("Letter"))}).toLong(),
             1);
    QCOMPARE(number(store, QStringLiteral("rizazarori.print.paper.size")), 1);
    // Without a grid the call is the runtime's null-object error.
    rt::message().clear();
    QVERIFY_THROWS_EXCEPTION(rt::RuntimeError,
                             rt::ClassRegistry::global().call(QStringLiteral("f_print"), {Value("A4")}));
}

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(TestFPrint)
#include "test_f_print.moc"
