/*
 * Checks how a DataWindow previews, prints and exports one fixed report, and what describe() says
 * of its pages. Helpers build the report and import numbered rows. The tests then turn pages by
 * call, key or wheel, compare pixels of a grab, or write a PDF and read it back with pdfinfo and
 * pdftotext. Numbers expected throughout, such as sheet 3 for row 79, follow from the band heights
 * and margins of the layout string, so a change there moves them all. Tests that read a PDF skip
 * themselves when those two tools are not found.
 */
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/dwpreview.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using rt::DataWindow;

namespace {

// Rows of 100 units (25 px) under a heading of 200 and over a footer of
// 100, with margins of 100 units top and bottom: an A4 page (4,489 units
// down) holds 39 rows. Left margin 320 units = 70 px = 52.5 pt.
const char* kReport = R"dwo(release 1;
rizazarori(units=0 processing=1 color=16777215 print.margin.top=100 print.margin.bottom=100 print.margin.left=320 print.margin.right=96)
header(height=200 color="536870912")
detail(height=100 color="536870912")
summary(height=0 color="536870912")
footer(height=100 color="536870912")
table(column=(type=char(10) name=code dbname="code")
 column=(type=decimal(2) name=qty dbname="qty")
 retrieve="SELECT code, qty FROM t")
text(name=code_t band=header alignment="0" text="Code" border="0" color="0" x="0" y="100" height="80" width="600" font.face="Arial" font.height="-10")
text(name=qty_t band=header alignment="0" text="Qty" border="0" color="0" x="640" y="100" height="80" width="600" font.face="Arial" font.height="-10")
column(name=code band=detail id=1 tabsequence=10 border="0" color="0" x="0" y="0" height="100" width="600" font.face="Arial" font.height="-10")
column(name=qty band=detail id=2 tabsequence=20 alignment="0" border="0" color="0" x="640" y="0" height="100" width="600" format="0.00" font.face="Arial" font.height="-10")
compute(name=c_page band=footer alignment="0" expression="'Page ' + string(page()) + ' of ' + string(pagecount())" border="0" color="0" x="0" y="0" height="100" width="1200" font.face="Arial" font.height="-10")
)dwo";

// 4,489 units less 200 of margins, 200 of heading and 100 of footer leave 3,989: 39 rows of 100,
// with 89 units too few for another. Many tests spell out numbers that rest on this (40, 78 and 79
// as page edges, 26 pages for 1,000 rows), so changing it alone is not enough.
constexpr int kRowsPerPage = 39;
// A unit is 7/32 px across but 1/4 px down, hence two factors; 72/96 turns pixels at 96 dpi into
// the points that the PDF tools report. Mixing them up shifts a position by an eighth or more: 320
// units are 52.5 pt across but 60 pt down.
constexpr double kPtPerUnitX = 7.0 / 32.0 * 72.0 / 96.0; // 0.1640625
constexpr double kPtPerUnitY = 0.25 * 72.0 / 96.0;       // 0.1875

// Tab separated lines for importString(). The code "R" plus row number is unique, so a word found
// in a PDF tells which row was printed; the quantity runs 1 to 6 and then 0, so row 2 has 2 and
// row 7 has 0.
QString rowsText(int rows)
{
    QString text;
    for (int i = 1; i <= rows; ++i)
        text += QStringLiteral("R%1\t%2\n").arg(i).arg(i % 7);
    return text;
}

// The caller owns the window, which is 500 x 400 and not yet shown. Setup errors end the run
// through qFatal, because QVERIFY returns without a value and so cannot stand in a function that
// returns one. The extra settings are applied last, when the rows are already in.
std::unique_ptr<DataWindow> report(int rows, const QString& extra = {})
{
    auto dw = std::make_unique<DataWindow>();
    dw->resize(500, 400);
    QString error;
    if (dw->create(QString::fromUtf8(kReport), &error) != 1)
        qFatal("layout: %s", qPrintable(error));
    // importString() answers the number of rows taken, so a partial import stops here as well.
    // With 0 rows it is not called at all, which gives the empty report that pageNavigation()
    // needs.
    if (rows > 0 && dw->importString(rowsText(rows)) != rows)
        qFatal("rows not imported");
    // modify() answers an empty string when it succeeds and a message otherwise. The message is
    // fetched by running the same modify() a second time, on the way to the abort.
    if (!extra.isEmpty() && !dw->modify(extra).isEmpty())
        qFatal("modify %s: %s", qPrintable(extra), qPrintable(dw->modify(extra)));
    return dw;
}

// The report of 100 rows previewed (three sheets), on screen at a sheet
// (from 1); null when it does not show.
std::unique_ptr<DataWindow> shownAtSheet(int sheet)
{
    // Preview is on before the window shows, so the page calls below already count sheets.
    auto dw = report(100, QStringLiteral("rizazarori.print.preview=yes"));
    dw->show();
    if (!QTest::qWaitForWindowExposed(dw.get()))
        return nullptr;
    // Sheet 1 needs no step and sheet 3 needs two. Nothing here checks the arrival, so the callers
    // compare previewSheet() themselves.
    for (int i = 1; i < sheet; ++i)
        dw->scrollNextPage();
    return dw;
}

// Returns the tool's standard output, or an empty string when it cannot start, runs longer than a
// minute or exits with an error. The parsers then find no match, so a broken PDF shows up as 0
// pages or no words in the calling test.
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Keeps 0 pages and an invalid size (-1 x -1) when pdfinfo gave nothing to parse, values that no
// expected result equals.
struct PdfInfo {
    int pages = 0;
    QSizeF size; // points
};

// Reads the "Pages:" and "Page size:" lines separately, so one can be filled without the other.
// The single size is what the tests take as the paper of the whole document.
PdfInfo pdfInfo(const QString& pdf)
{
    PdfInfo info;
    const QString text = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    if (size.hasMatch())
        info.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

// Words of a PDF with their boxes, in points from the top left of their page.
struct Word {
    int page = 0; // from 1
    QString text;
    QRectF box;
};

// Depends on pdftotext writing each page tag and each word on a line of its own: a page line
// raises the counter and the words after it belong to that page. Words are split at blanks, so the
// footer "Page 2 of 2" arrives as four entries. The text is taken as it stands in the HTML, with
// entities such as &amp; left encoded.
QList<Word> pdfWords(const QString& pdf)
{
    QList<Word> words;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (const QString& line : html.split(u'\n')) {
        if (line.contains(u"<page "))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.append({page, m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The first exact match in document order, on any page when page is 0; null when there is none.
// The pointer leads into the caller's list and dies when that list is assigned anew, so look words
// up again after reading another PDF.
const Word* findWord(const QList<Word>& words, const QString& text, int page = 0)
{
    for (const Word& w : words) {
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    }
    return nullptr;
}

// Both tools must be on the PATH, because run() cannot tell a missing tool from a failed one:
// without this check a machine lacking them would report failures instead of skips.
bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

} // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first, to fill the table
// for the slot of the same name without the ending. A new test must therefore be declared here,
// and a table keeps its test's exact name plus _data.
class TestDataWindowPreview : public QObject {
    Q_OBJECT

private slots:
    void previewSwitchesToPages();
    void pageNavigation();
    void keysTurnPages_data();
    void keysTurnPages();
    void wheelScrollsAndTurnsPages_data();
    void wheelScrollsAndTurnsPages();
    void wheelOutsidePreviewScrollsRows();
    void rowsOnPageOutsidePreview();
    void previewZoomAndRulers();
    void reportZoomLaysOutMoreRows();
    void pagesAcrossWideLayouts();
    void previewPicture();
    void pdfPageCount_data();
    void pdfPageCount();
    void pdfPaper_data();
    void pdfPaper();
    void pdfTextPositions();
    void pdfWideLayoutSheets();
    void printWithoutCancelDialog();
    void printCancelled();
    void printWithCancelDialogCompletes();
    void printWithoutPrinterFails();
    void saveAsAsksForFileAndFormat();
    void clicksNameWhatIsPrinted_data();
    void clicksNameWhatIsPrinted();
    void previewFollowsEdits();
    void printerSettings_data();
    void printerSettings();
};

void TestDataWindowPreview::previewSwitchesToPages()
{
    auto dw = report(100);
    QVERIFY(!dw->isPreview());
    QCOMPARE(dw->previewSheetCount(), 0);
    // Written in mixed case on purpose of the check: the property names must be found whatever
    // their case, here and in the describe() calls below. The empty answer means that modify()
    // succeeded.
    QCOMPARE(dw->modify(QStringLiteral("RizaZarori.Print.Preview=Yes")), QString());
    QVERIFY(dw->isPreview());
    QCOMPARE(dw->describe(QStringLiteral("RizaZarori.Print.Preview")).toLower(), QStringLiteral("yes"));
    // previewSheetCount() and previewSheet() count from 1 in preview; outside it the count is 0,
    // which the first and last checks of this test pin down.
    QCOMPARE(dw->previewSheetCount(), 3); // 39 + 39 + 22
    QCOMPARE(dw->previewSheet(), 1);
    QCOMPARE(dw->describe(QStringLiteral("RizaZarori.firstrowonpage")), QStringLiteral("1"));
    QCOMPARE(dw->describe(QStringLiteral("RizaZarori.lastrowonpage")), QStringLiteral("39"));
    // Several items at once answer line by line.
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.firstrowonpage rizazarori.units rizazarori.lastrowonpage")),
             QStringLiteral("1\n0\n39"));
    // No cell editor stands over a printed page.
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    QVERIFY(!dw->cellEditor() || !dw->cellEditor()->isVisible());
    QCOMPARE(dw->modify(QStringLiteral("RizaZarori.Print.Preview=No")), QString());
    QVERIFY(!dw->isPreview());
    QCOMPARE(dw->previewSheetCount(), 0);
}

void TestDataWindowPreview::pageNavigation()
{
    auto dw = report(100, QStringLiteral("rizazarori.print.preview=yes"));
    // The call answers 1 although sheet 2 is now in view: the expected result is a success code
    // and not the sheet number, which previewSheet() gives.
    QCOMPARE(dw->scrollNextPage(), 1);
    QCOMPARE(dw->previewSheet(), 2);
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.firstrowonpage")), QStringLiteral("40"));
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.lastrowonpage")), QStringLiteral("78"));
    dw->scrollNextPage();
    dw->scrollNextPage(); // past the last page: stays there
    QCOMPARE(dw->previewSheet(), 3);
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.lastrowonpage")), QStringLiteral("100"));
    dw->scrollPriorPage();
    QCOMPARE(dw->previewSheet(), 2);
    // The page of a row; row 0 and rows past the end go to the ends.
    QCOMPARE(dw->scrollToRow(1), 1);
    QCOMPARE(dw->previewSheet(), 1);
    // Row 78 is the last of page 2 (2 x 39) and row 79 the first of page 3, so this pair catches
    // an error of one in the mapping from row to page.
    dw->scrollToRow(78);
    QCOMPARE(dw->previewSheet(), 2);
    dw->scrollToRow(79);
    QCOMPARE(dw->previewSheet(), 3);
    dw->scrollToRow(0);
    QCOMPARE(dw->previewSheet(), 1);
    dw->scrollToRow(1000);
    QCOMPARE(dw->previewSheet(), 3);
    // A layout change (a margin) keeps the page in view where it can.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.margin.top=120")), QString());
    QCOMPARE(dw->previewSheet(), 3);
    // Without rows there is one empty page.
    auto empty = report(0, QStringLiteral("rizazarori.print.preview=yes"));
    QCOMPARE(empty->previewSheetCount(), 1);
    QCOMPARE(empty->scrollToRow(0), 1);
    QCOMPARE(empty->describe(QStringLiteral("rizazarori.firstrowonpage")), QStringLiteral("0"));
}

// The report has three sheets, so sheet 1 and sheet 3 are the two ends at which a page key must
// leave the view where it is.
void TestDataWindowPreview::keysTurnPages_data()
{
    QTest::addColumn<int>("startSheet");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("sheet");
    QTest::newRow("page down") << 1 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("page down at the end") << 3 << int(Qt::Key_PageDown) << 3;
    QTest::newRow("page up") << 2 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("page up at the start") << 1 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("end") << 1 << int(Qt::Key_End) << 3;
    QTest::newRow("home") << 3 << int(Qt::Key_Home) << 1;
}

void TestDataWindowPreview::keysTurnPages()
{
    QFETCH(int, startSheet);
    QFETCH(int, key);
    QFETCH(int, sheet);
    auto dw = shownAtSheet(startSheet);
    QVERIFY(dw);
    QCOMPARE(dw->previewSheet(), startSheet);
    const int rowBefore = dw->getRow();
    // The key goes to the window itself, while wheel() sends its events to the viewport, where a
    // scroll area receives them.
    QTest::keyClick(dw.get(), Qt::Key(key));
    QCOMPARE(dw->previewSheet(), sheet);
    // Turning pages is no move of the current row.
    QCOMPARE(dw->getRow(), rowBefore);
}

namespace {

// Sends one wheel event at the centre of the view. Only the angle is filled in, as an ordinary
// mouse does; the pixel distance that touchpads may give stays empty. sendEvent() delivers at
// once, so the scroll bar can be read as soon as this returns.
void wheel(DataWindow& dw, int angle, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF at(dw.viewport()->rect().center());
    QWheelEvent e(at, dw.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(dw.viewport(), &e);
}

} // namespace

// A page viewer's wheel: down scrolls the sheet, past its end it turns to
// the next sheet's top; up past the top turns to the prior sheet's end.
void TestDataWindowPreview::wheelScrollsAndTurnsPages_data()
{
    QTest::addColumn<int>("startSheet");
    QTest::addColumn<bool>("startAtEnd");
    QTest::addColumn<QList<int>>("angles"); // one wheel event each; 120 a notch, < 0 down
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("position"); // top, end, between

    QTest::newRow("down scrolls the sheet") << 1 << false << QList<int>{-120} << false << 1 << "between";
    QTest::newRow("down at its end turns") << 1 << true << QList<int>{-120} << false << 2 << "top";
    QTest::newRow("down at the last sheet's end stays") << 3 << true << QList<int>{-120} << false << 3 << "end";
    QTest::newRow("up at the top turns back") << 2 << false << QList<int>{120} << false << 1 << "end";
    QTest::newRow("up at the first sheet's top stays") << 1 << false << QList<int>{120} << false << 1 << "top";
    // Two turns of 60 make the 120 of a full notch and turn the page, where the next row's single
    // 60 must leave both the sheet and the position alone. High resolution wheels send such
    // fractions, so the remainder has to survive from one event to the next.
    QTest::newRow("half notches add up") << 1 << true << QList<int>{-60, -60} << false << 2 << "top";
    QTest::newRow("one half notch does nothing") << 1 << true << QList<int>{-60} << false << 1 << "end";
    QTest::newRow("ctrl does not scroll") << 1 << true << QList<int>{-120} << true << 1 << "end";
}

void TestDataWindowPreview::wheelScrollsAndTurnsPages()
{
    QFETCH(int, startSheet);
    QFETCH(bool, startAtEnd);
    QFETCH(QList<int>, angles);
    QFETCH(bool, ctrl);
    QFETCH(int, sheet);
    QFETCH(QString, position);
    auto dw = shownAtSheet(startSheet);
    QVERIFY(dw);
    QCOMPARE(dw->previewSheet(), startSheet);
    QScrollBar* v = dw->verticalScrollBar();
    // Guards the "between" row: a notch normally moves singleStep times wheelScrollLines, so with
    // more than three times that to scroll, one notch from the top cannot reach the end. On a view
    // almost as tall as the sheet the row would fail for no fault of the wheel handling.
    QVERIFY2(v->maximum() > 3 * v->singleStep() * QApplication::wheelScrollLines(),
             "the sheet must be taller than the view");
    // Set after the sheet is in view, since turning a page may move the scroll bar. The maximum
    // stands for the sheet's lower end, the place from which another notch down turns the page.
    v->setValue(startAtEnd ? v->maximum() : 0);
    const int rowBefore = dw->getRow();
    for (int a : angles)
        wheel(*dw, a, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(dw->previewSheet(), sheet);
    if (position == u"top")
        QCOMPARE(v->value(), 0);
    else if (position == u"end")
        QCOMPARE(v->value(), v->maximum());
    else
        QVERIFY(v->value() > 0 && v->value() < v->maximum());
    QCOMPARE(dw->getRow(), rowBefore);
}

// Outside preview the wheel scrolls the rows as any scrolling view does.
void TestDataWindowPreview::wheelOutsidePreviewScrollsRows()
{
    auto dw = report(100);
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    QScrollBar* v = dw->verticalScrollBar();
    QCOMPARE(v->value(), 0);
    // The same notch that scrolls a sheet in preview; here there is no sheet to turn, so
    // previewSheet() stays 0 while the rows move.
    wheel(*dw, -120);
    QVERIFY(v->value() > 0);
    QCOMPARE(dw->previewSheet(), 0);
}

void TestDataWindowPreview::rowsOnPageOutsidePreview()
{
    // On screen the "page" is what the view shows: heading 50 px, rows of
    // 25 px, footer 25 px; a view of 400 px shows rows 1 to 13 (a part row
    // at the bottom).
    auto dw = report(100);
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    // Taken from the real viewport, because a scroll bar or frame makes it lower than the 400 px
    // of the window.
    const int body = dw->viewport()->height() - 50 - 25;
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.firstrowonpage")), QStringLiteral("1"));
    // Adding 24 before dividing by 25 rounds up, so a row cut off at the bottom still counts: a
    // body of 310 px holds 12 whole rows and 10 px of another, and (310 + 24) / 25 gives 13.
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.lastrowonpage")), QString::number((body + 24) / 25));
    QCOMPARE(dw->scrollToRow(60), 1);
    const int first = dw->describe(QStringLiteral("rizazarori.firstrowonpage")).toInt();
    const int last = dw->describe(QStringLiteral("rizazarori.lastrowonpage")).toInt();
    // Row 60 has to be among the visible rows, but whether it lands at the top, middle or bottom
    // of the view is left open.
    QVERIFY2(first <= 60 && last >= 60 && last > first, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
}

void TestDataWindowPreview::previewZoomAndRulers()
{
    // A4 at 96 dpi is 794 x 1123 px; the content adds the grey gaps, and
    // the rulers their strips.
    using rt::DwPreview;
    auto dw = report(10, QStringLiteral("rizazarori.print.preview=yes"));
    // Smaller than the sheet even at 50 % (397 x 561 px), so both scroll bars keep a range to
    // compare throughout the test.
    dw->resize(300, 300);
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    const int gaps = 2 * DwPreview::GapPx;
    // A scroll bar's maximum is the content less the visible part. The viewport is measured anew
    // in each comparison, since its size depends on which scroll bars are showing.
    QCOMPARE(dw->horizontalScrollBar()->maximum(), 794 + gaps - dw->viewport()->width());
    QCOMPARE(dw->verticalScrollBar()->maximum(), 1123 + gaps - dw->viewport()->height());
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.preview.zoom=50 rizazarori.print.preview.rulers=yes")),
             QString());
    QCOMPARE(dw->horizontalScrollBar()->maximum(), 397 + gaps + DwPreview::RulerPx - dw->viewport()->width());
    // 297 mm at 96 dpi are 1,122.5 px, which round to 1,123 at full size and to 561 when halved;
    // halving the rounded 1,123 would leave 561.5. The rulers are added at their full RulerPx, as
    // the zoom does not shrink them, and neither does it shrink the gaps.
    QCOMPARE(dw->verticalScrollBar()->maximum(), 561 + gaps + DwPreview::RulerPx - dw->viewport()->height());
    // The preview zoom only shows the pages smaller: they hold as many rows.
    QCOMPARE(dw->previewSheetCount(), 1);
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.lastrowonpage")), QStringLiteral("10"));
}

void TestDataWindowPreview::reportZoomLaysOutMoreRows()
{
    // rizazarori.zoom=50 prints the report half size: the same paper holds
    // the rows of a page twice as tall: 8,980 units less twice the margins
    // and the heading and footer leave 8,280, 82 rows of 100.
    auto dw = report(100, QStringLiteral("rizazarori.print.preview=yes rizazarori.zoom=50"));
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.lastrowonpage")), QStringLiteral("82"));
    // The 18 rows left over from the 82 go on a second sheet; at 100 % the same rows take three.
    QCOMPARE(dw->previewSheetCount(), 2);
}

void TestDataWindowPreview::pagesAcrossWideLayouts()
{
    // A column reaching to 4,600 units is past the printable width of A4
    // portrait (3,628 - 416 units) but not of landscape (5,131 - 416).
    auto dw = report(50,
                     QStringLiteral("rizazarori.print.preview=yes "
                                    "qty.x=4000 qty_t.x=4000"));
    // The expression is evaluated for the first row of the page in view. That number is put into
    // the text once, as row 1, and the same request is then repeated after each change of layout.
    const QString across = QStringLiteral("evaluate('PageCountAcross()', %1)")
                               .arg(dw->describe(QStringLiteral("RizaZarori.firstrowonpage")));
    QCOMPARE(dw->describe(across), QStringLiteral("2"));
    // 50 rows make two pages down (39 + 11). Sheets run across before they run down, so sheet 2
    // still begins at row 1 and sheet 3 is the first to begin at row 40.
    QCOMPARE(dw->previewSheetCount(), 4); // 2 pages down, 2 across
    dw->scrollNextPage();
    QCOMPARE(dw->previewSheet(), 2); // the right half of page 1
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.firstrowonpage")), QStringLiteral("1"));
    dw->scrollNextPage();
    QCOMPARE(dw->describe(QStringLiteral("rizazarori.firstrowonpage")), QStringLiteral("40"));
    // Landscape is wide enough: one across.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.orientation=1")), QString());
    QCOMPARE(dw->describe(across), QStringLiteral("1"));
    // A smaller report zoom makes it fit on portrait as well.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.orientation=2 rizazarori.zoom=60")), QString());
    QCOMPARE(dw->describe(across), QStringLiteral("1"));
    // Outside preview the screen is as wide as it needs: 1.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.zoom=100 rizazarori.print.preview=no")), QString());
    QCOMPARE(dw->describe(across), QStringLiteral("1"));
}

void TestDataWindowPreview::previewPicture()
{
    auto dw = report(60,
                     QStringLiteral("rizazarori.print.preview=yes rizazarori.print.preview.rulers=yes "
                                    "rizazarori.print.preview.zoom=75"));
    dw->resize(680, 560);
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    const QImage shot = dw->grab().toImage();
    const QRect vp = dw->viewport()->geometry();
    // grab() takes in the whole window with its frame, while the positions below are counted from
    // the viewport's corner; this adds the difference.
    auto at = [&](int x, int y) { return shot.pixelColor(vp.left() + x, vp.top() + y); };
    // A4 at 75 % is 596 px wide, centred in the view with the rulers.
    const int contentW = 596 + rt::DwPreview::RulerPx + 2 * rt::DwPreview::GapPx;
    // Whatever width the content leaves over is shared between both sides. Down the page nothing
    // is centred: 842 px of sheet exceed the 560 px window, so the paper begins right under the
    // ruler and the gap.
    const int x0 = (vp.width() - contentW) / 2;
    const int paperLeft = x0 + rt::DwPreview::RulerPx + rt::DwPreview::GapPx;
    const int paperTop = rt::DwPreview::RulerPx + rt::DwPreview::GapPx;
    QCOMPARE(at(paperLeft + 5, paperTop + 5).rgb(), QColor(Qt::white).rgb());                    // paper in the margin
    QCOMPARE(at(paperLeft - 6, paperTop + 40).rgb(), dw->palette().color(QPalette::Dark).rgb()); // grey beside it
    QCOMPARE(at(x0 + 30, 5).rgb(), dw->palette().color(QPalette::Button).rgb());                 // the top ruler
    // The heading text darkens the paper where it stands: 52.5 pt from the
    // left edge is 70 px at 100 %, 52 at 75 %; down 100 + 100 units.
    bool ink = false;
    for (int x = paperLeft + 52; x < paperLeft + 80 && !ink; ++x)
        for (int y = paperTop + 37; y < paperTop + 52 && !ink; ++y)
            ink = at(x, y).lightness() < 128;
    QVERIFY(ink);
    // With this variable set to a path the picture is also saved there for looking at; a path that
    // cannot be written then fails the test.
    const QString out = qEnvironmentVariable("TARVO_PREVIEW_PNG");
    if (!out.isEmpty())
        QVERIFY(shot.save(out));
}

void TestDataWindowPreview::pdfPageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("1 row") << 1 << 1;
    // A full page and the 40 rows that follow stand on either side of the page break. 1,000 rows
    // fill 25 pages with 975 and leave 25 for page 26.
    QTest::newRow("a full page") << kRowsPerPage << 1;
    QTest::newRow("40 rows") << 40 << 2;
    QTest::newRow("1,000 rows") << 1000 << 26;
}

void TestDataWindowPreview::pdfPageCount()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QFETCH(int, rows);
    QFETCH(int, pages);
    QTemporaryDir dir;
    auto dw = report(rows);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    QCOMPARE(pdfInfo(pdf).pages, pages);
    const QList<Word> words = pdfWords(pdf);
    // The last row on the last page, the footer counting the pages there.
    QVERIFY(findWord(words, QStringLiteral("R%1").arg(rows), pages));
    // Matches the footer and not a quantity: quantities print as "1.00", so a bare "1" can only
    // come from the page numbers.
    QVERIFY(findWord(words, QString::number(pages), pages));
    // For 40 rows on 2 pages this is 40 - 39 = 1. No heading or footer word begins with "R", so
    // counting those words counts the rows.
    const int onLast = rows - (pages - 1) * kRowsPerPage;
    QCOMPARE(int(std::count_if(words.begin(), words.end(),
                               [&](const Word& w) { return w.page == pages && w.text.startsWith(u'R'); })),
             onLast);
    // print() writes the same document.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    {
        // While this object lives, print() writes to the named file instead of a printer; the
        // braces keep that to the one call.
        rt::PrintFileScope toFile(printed);
        QCOMPARE(dw->print(false), 1);
    }
    QCOMPARE(pdfInfo(printed).pages, pages);
}

void TestDataWindowPreview::pdfPaper_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QSizeF>("points");
    // Points are millimetres x 72 / 25.4, so 210 mm give 595.28. The custom width and length are
    // millimetres too, and orientation 1 swaps the two sides of the resulting paper.
    QTest::newRow("A4 default") << QString() << QSizeF(595.28, 841.89);
    QTest::newRow("A4 landscape") << QStringLiteral("rizazarori.print.orientation=1") << QSizeF(841.89, 595.28);
    QTest::newRow("A5 by code") << QStringLiteral("rizazarori.print.paper.size=11") << QSizeF(419.53, 595.28);
    QTest::newRow("custom 100 x 150 mm") << QStringLiteral(
        "rizazarori.print.paper.size=256 rizazarori.print.custompage.width=100 "
        "rizazarori.print.custompage.length=150")
                                         << QSizeF(283.46, 425.2);
    QTest::newRow("custom landscape") << QStringLiteral(
        "rizazarori.print.paper.size=256 rizazarori.print.custompage.width=100 "
        "rizazarori.print.custompage.length=150 rizazarori.print.orientation=1")
                                      << QSizeF(425.2, 283.46);
    // The report zoom prints larger on the same paper.
    QTest::newRow("zoom keeps the paper") << QStringLiteral("rizazarori.zoom=80") << QSizeF(595.28, 841.89);
}

void TestDataWindowPreview::pdfPaper()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QFETCH(QString, settings);
    QFETCH(QSizeF, points);
    QTemporaryDir dir;
    auto dw = report(5, settings);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    const PdfInfo info = pdfInfo(pdf);
    // Five rows have to fit on the smallest paper here. The custom sheet 100 mm wide has about
    // 1,728 units, 1,312 between the margins, just enough for the 1,240 that the columns reach; a
    // wider layout would add sheets across.
    QCOMPARE(info.pages, 1);
    QVERIFY2(std::abs(info.size.width() - points.width()) < 1 && std::abs(info.size.height() - points.height()) < 1,
             qPrintable(QStringLiteral("%1 x %2").arg(info.size.width()).arg(info.size.height())));
}

void TestDataWindowPreview::pdfTextPositions()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto dw = report(3);
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    QList<Word> words = pdfWords(pdf);
    // Heading "Code" at the left margin (320 units), 100 units into a
    // heading that begins at the top margin (100 units).
    const Word* code = findWord(words, QStringLiteral("Code"));
    QVERIFY(code);
    // 320 units are 52.5 pt. The tolerance of 3 pt leaves room for the blank that a font puts
    // before its first letter.
    QVERIFY2(std::abs(code->box.left() - 320 * kPtPerUnitX) < 3, qPrintable(QString::number(code->box.left())));
    // Top margin 100 plus y 100 gives 200, and the height of 80 ends the box at 280 units: 37.5 to
    // 52.5 pt. The word must lie inside with 1 pt to spare, since its own height varies with the
    // font.
    QVERIFY(code->box.top() >= 200 * kPtPerUnitY - 1 && code->box.bottom() <= 280 * kPtPerUnitY + 1);
    // Row 2 sits in the second detail band: 100 + 200 + 100 units down.
    const Word* r2 = findWord(words, QStringLiteral("R2"));
    QVERIFY(r2);
    QVERIFY2(r2->box.top() >= 400 * kPtPerUnitY - 1 && r2->box.bottom() <= 500 * kPtPerUnitY + 1,
             qPrintable(QString::number(r2->box.top())));
    // The quantity column 640 units to the right of the code column.
    const Word* q2 = findWord(words, QStringLiteral("2.00"));
    QVERIFY(q2);
    QVERIFY(std::abs(q2->box.left() - (320 + 640) * kPtPerUnitX) < 3);
    // The footer just above the bottom margin.
    const Word* page = findWord(words, QStringLiteral("Page"));
    QVERIFY(page);
    // The band is 100 units high and ends at the bottom margin of 100, so it spans 4,289 to 4,389
    // units down, about 804 to 823 pt.
    QVERIFY(page->box.top() >= (4489 - 200) * kPtPerUnitY - 2 && page->box.bottom() <= (4489 - 100) * kPtPerUnitY + 1);

    // Wider margins move everything by as much.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.margin.left=640 rizazarori.print.margin.top=400")), QString());
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    // Replaces the list that code, r2, q2 and page point into, so each word needed from here on is
    // looked up again.
    words = pdfWords(pdf);
    code = findWord(words, QStringLiteral("Code"));
    QVERIFY(code);
    QVERIFY(std::abs(code->box.left() - 640 * kPtPerUnitX) < 3);
    QVERIFY(code->box.top() >= 500 * kPtPerUnitY - 1 && code->box.bottom() <= 580 * kPtPerUnitY + 1);

    // Landscape: the same distances from the top left of a wider page.
    QCOMPARE(dw->modify(QStringLiteral("rizazarori.print.orientation=1")), QString());
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    QVERIFY(pdfInfo(pdf).size.width() > 800);
    words = pdfWords(pdf);
    code = findWord(words, QStringLiteral("Code"));
    QVERIFY(code);
    QVERIFY(std::abs(code->box.left() - 640 * kPtPerUnitX) < 3);
    page = findWord(words, QStringLiteral("Page"));
    // The left margin of 640 set above still applies, but the footer is measured from the lower
    // edge, which turning the paper has moved up.
    QVERIFY(page && page->box.top() >= (3175 - 200) * kPtPerUnitY - 2); // 210 mm down: 3,175 units
}

void TestDataWindowPreview::pdfWideLayoutSheets()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    // Three rows fill one page down, so the second sheet can only come from the width.
    auto dw = report(3, QStringLiteral("qty.x=4000 qty_t.x=4000"));
    QCOMPARE(dw->saveAsPdf(pdf), 1);
    QCOMPARE(pdfInfo(pdf).pages, 2);
    const QList<Word> words = pdfWords(pdf);
    // The code column on the first sheet, the quantity on the second,
    // moved left by the printable width (3,628 - 416 units).
    QVERIFY(findWord(words, QStringLiteral("R1"), 1));
    QVERIFY(!findWord(words, QStringLiteral("R1"), 2));
    const Word* q = findWord(words, QStringLiteral("1.00"), 2);
    QVERIFY(q);
    QVERIFY(!findWord(words, QStringLiteral("1.00"), 1));
    // The printable width comes from the same geometry code as the pages rather than from a
    // rounded number. With 3,212 units the quantity stands at 320 + 4,000 - 3,212 = 1,108 units on
    // its sheet, about 182 pt from the left.
    const qreal printable = rt::PageGeometry::fromMillimetres(210, 297).width - 416;
    QVERIFY2(std::abs(q->box.left() - (320 + 4000 - printable) * kPtPerUnitX) < 3,
             qPrintable(QString::number(q->box.left())));
}

void TestDataWindowPreview::printWithoutCancelDialog()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    auto dw = report(100);
    bool dialogSeen = false;
    // printProgress arrives while print() is still running, the only time at which a dialog could
    // be found among the window's children. The flag stays set once a dialog was seen, so a later
    // signal cannot clear it.
    connect(dw.get(), &DataWindow::printProgress, this,
            [&] { dialogSeen = dialogSeen || dw->findChild<QProgressDialog*>(); });
    rt::PrintFileScope toFile(pdf);
    QCOMPARE(dw->print(false), 1);
    QVERIFY(!dialogSeen);
    QCOMPARE(pdfInfo(pdf).pages, 3);
}

void TestDataWindowPreview::printCancelled()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    auto dw = report(1000);
    dw->show();
    QList<int> sheets;
    // QVERIFY and QCOMPARE in here leave only this lambda when they fail; the failure is recorded,
    // but print() carries on.
    connect(dw.get(), &DataWindow::printProgress, this, [&](int sheet, int count) {
        sheets.append(sheet);
        QCOMPARE(count, 26);
        // The user presses "取消" while page 3 is due.
        if (sheet == 3) {
            auto* dialog = dw->findChild<QProgressDialog*>();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            // Does what a press of the button does: the dialog is marked as cancelled, and print()
            // has to notice before it announces another sheet.
            dialog->cancel();
        }
    });
    rt::PrintFileScope toFile(pdf);
    QCOMPARE(dw->print(true), -1);
    // The list ends with the sheet at which cancel was pressed, so 23 of the 26 were never
    // announced. The PDF is not read here, so this test runs without the tools.
    QCOMPARE(sheets, QList<int>({1, 2, 3}));
}

void TestDataWindowPreview::printWithCancelDialogCompletes()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    auto dw = report(40);
    dw->show();
    int shown = 0;
    connect(dw.get(), &DataWindow::printProgress, this, [&] {
        // QProgressDialog by default holds itself back for four seconds, far longer than two pages
        // take. Being visible at both signals therefore requires print() to show it at once.
        if (auto* dialog = dw->findChild<QProgressDialog*>(); dialog && dialog->isVisible())
            ++shown;
    });
    rt::PrintFileScope toFile(pdf);
    // Without an argument print() behaves as print(true) and offers the dialog.
    QCOMPARE(dw->print(), 1);
    QCOMPARE(shown, 2);
    QCOMPARE(pdfInfo(pdf).pages, 2);
}

void TestDataWindowPreview::printWithoutPrinterFails()
{
    // A printer name nobody installed: nothing prints and it says so.
    auto dw = report(3, QStringLiteral("rizazarori.print.printername='no such printer 42'"));
    QCOMPARE(dw->print(false), -1);
    // A file that cannot be written is a failure too, and leaves nothing.
    QCOMPARE(dw->saveAsPdf(QStringLiteral("/nonexistent-dir/x.pdf")), -1);
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-dir/x.pdf")));
}

void TestDataWindowPreview::saveAsAsksForFileAndFormat()
{
    if (!havePoppler())
        QSKIP("pdfinfo/pdftotext are not installed");
    QTemporaryDir dir;
    tarvo::test::ScriptedDialogs dialogs;
    auto dw = report(40);
    const QString pdf = dir.filePath(QStringLiteral("rows.pdf"));
    const QString txt = dir.filePath(QStringLiteral("rows.txt"));
    // The answers are used in the order given, one for each saveAs(). The two calls differ only in
    // the file name, so its ending has to decide between printed pages and plain rows.
    dialogs.answerFileSave(pdf);
    dialogs.answerFileSave(txt);
    QCOMPARE(dw->saveAs(), 1);
    QCOMPARE(dialogs.fileDialogs().size(), 1);
    QVERIFY(dialogs.fileDialogs().at(0).filter.contains(QStringLiteral("*.pdf")));
    QCOMPARE(pdfInfo(pdf).pages, 2); // the printed pages
    QCOMPARE(dw->saveAs(), 1);
    QFile f(txt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("R40\t")));
    // Cancelled: nothing written, 0.
    QCOMPARE(dw->saveAs(), 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TestDataWindowPreview::clicksNameWhatIsPrinted_data()
{
    // Points on page 2 at 100 %: the paper starts 12 px in; the margins
    // are 70 px (left) and 25 px (top), the heading 50 px, rows 25 px.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("dwo");
    QTest::newRow("second row of page 2") << QPoint(12 + 80, 12 + 25 + 50 + 25 + 10) << 41 << QStringLiteral("code");
    // The quantity column begins 640 units, or 140 px, to the right of the left margin. Ten pixels
    // are added in each direction so that the click lands clearly inside the cell. Page 2 starts
    // with row 40, which makes the row above it here 41.
    QTest::newRow("its quantity") << QPoint(12 + 70 + 140 + 10, 12 + 25 + 50 + 10) << 40 << QStringLiteral("qty");
    QTest::newRow("heading") << QPoint(12 + 80, 12 + 25 + 30) << 0 << QStringLiteral("code_t");
    QTest::newRow("margin") << QPoint(12 + 20, 12 + 25 + 50 + 10) << 0 << QString();
    QTest::newRow("beside the paper") << QPoint(4, 200) << 0 << QString();
}

void TestDataWindowPreview::clicksNameWhatIsPrinted()
{
    QFETCH(QPoint, pos);
    QFETCH(int, row);
    QFETCH(QString, dwo);
    auto dw = report(100, QStringLiteral("rizazarori.print.preview=yes"));
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    // Page 2 tells a row of the report from a position on the sheet: its first row must be named
    // 40 and not 1. The 500 px view is narrower than the sheet, so the paper is not centred and
    // the points of the table hold.
    dw->scrollNextPage();
    // Start values that no click in the table gives, so a handler that is never called is not
    // mistaken for a click on row 0.
    int clickedRow = -1;
    QString clicked = QStringLiteral("?");
    dw->on(QStringLiteral("clicked"), [&](int, int, int r, const QString& name) {
        clickedRow = r;
        clicked = name;
        return 0;
    });
    const int current = dw->getRow();
    QTest::mouseClick(dw->viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(clickedRow, row);
    QCOMPARE(clicked, dwo);
    QCOMPARE(dw->getRow(), current); // a printed page moves no row
}

void TestDataWindowPreview::previewFollowsEdits()
{
    // A total in the footer of the page in view changes with an edit.
    auto dw = report(20,
                     QStringLiteral("rizazarori.print.preview=yes rizazarori.print.preview.zoom=50 "
                                    "c_page.expression=\"'Total ' + string(sum(qty for all))\""));
    dw->resize(500, 700);
    dw->show();
    QVERIFY(QTest::qWaitForWindowExposed(dw.get()));
    const QImage before = dw->grab().toImage();
    // The 20 quantities add up to 63; row 3 goes from 3 to 500, so the total becomes 560. The next
    // grab comes without a refresh(), so the edit alone has to bring the new picture.
    QCOMPARE(dw->setItem(3, QStringLiteral("qty"), rt::Value(500)), 1);
    const QImage edited = dw->grab().toImage();
    QVERIFY(edited != before);
    dw->refresh();
    // A refresh that changed the picture would mean that the edit had left something outdated on
    // the page.
    QCOMPARE(dw->grab().toImage(), edited);
}

void TestDataWindowPreview::printerSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<int>("source");
    // The bin a fresh printer starts with depends on the system, so it is asked for and not
    // written down. printerSettings() makes its printer in the same way, which keeps the two
    // comparable.
    const int unset = int(QPrinter(QPrinter::HighResolution).paperSource());
    QTest::newRow("defaults") << QString() << 1 << true << unset;
    // Qt gives its upper bin and OnlyOne the same value, so this is the upper bin under its other
    // name.
    QTest::newRow("upper bin, 3 copies") << QStringLiteral("rizazarori.print.paper.source=1 rizazarori.print.copies=3")
                                         << 3 << true << int(QPrinter::OnlyOne);
    QTest::newRow("lower bin") << QStringLiteral("rizazarori.print.paper.source=2") << 1 << true
                               << int(QPrinter::Lower);
    QTest::newRow("manual feed") << QStringLiteral("rizazarori.print.paper.source=4") << 1 << true
                                 << int(QPrinter::Manual);
    QTest::newRow("auto select") << QStringLiteral("rizazarori.print.paper.source=7") << 1 << true
                                 << int(QPrinter::Auto);
    QTest::newRow("cassette") << QStringLiteral("rizazarori.print.paper.source=14") << 1 << true
                              << int(QPrinter::Cassette);
    QTest::newRow("unknown bin keeps the printer's")
        << QStringLiteral("rizazarori.print.paper.source=99") << 1 << true << unset;
    QTest::newRow("uncollated") << QStringLiteral("rizazarori.print.collate=no rizazarori.print.copies=2") << 2 << false
                                << unset;
    QTest::newRow("no copies is one") << QStringLiteral("rizazarori.print.copies=0") << 1 << true << unset;
}

void TestDataWindowPreview::printerSettings()
{
    QFETCH(QString, settings);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(int, source);
    auto dw = report(1, settings);
    QPrinter printer(QPrinter::HighResolution);
    // Only the settings of the QPrinter object are read back and nothing is printed, so no real
    // printer with these bins is needed.
    rt::applyPrinterSettings(*dw->dataStore().layout(), printer);
    QCOMPARE(printer.copyCount(), copies);
    QCOMPARE(printer.collateCopies(), collate);
    QCOMPARE(int(printer.paperSource()), source);
}

// Provides main() with a QApplication, which the widgets here cannot do without. The include after
// it brings in the meta-object code, needed because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestDataWindowPreview)
#include "test_datawindow_preview.moc"
