/*
 * Drives the print preview window and its picture button against a fake printer system, scripted
 * dialogs and a fresh database. f_printview does not return until the preview closes, so
 * previewWith() queues a function that works on the open window, and the outcome is read
 * afterwards from the return value, gs_paper, lastPrintResult() and the message's stringParm.
 * Those globals, gv_styleid, the printer and the database are shared by the tests; init() and
 * cleanup() renew only the scope, the dialogs and gv_styleid. The last group of tests needs no
 * preview: it calls the button's mouse handlers directly or sends real mouse events to a host
 * window.
 */
#include "client/globals.h"
#include "common/f_print.h"
#include "common/uo_button.h"
#include "common/w_pagesetup.h"
#include "common/w_printview.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using rt::Axis;
using rt::FakePrinterSystem;
using rt::Value;

namespace {

// A product list of `rows` rows that fills 3 A4 pages with 120 rows.
QString listLayout()
{
    // Many expected numbers below rest on these sizes. With a 200 unit header and 80 units a row,
    // 120 rows make 3 pages as long as a page holds 40 to 59 of them. The title and the rule are
    // 3000 wide, which decides whether a paper needs a second sheet across, and the title's y of
    // 16 is the base for the template's shift.
    return QStringLiteral(
        "release 1;\n"
        "rizazarori(units=0 processing=0 print.margin.top=96 print.margin.bottom=96 print.margin.left=260 "
        "print.margin.right=260)\n"
        "header(height=200)\n"
        "detail(height=80)\n"
        "table(column=(type=char(20) name=code dbname=\"code\")\n"
        " column=(type=char(40) name=name dbname=\"name\")\n"
        " column=(type=decimal(2) name=price dbname=\"price\")\n"
        " retrieve=\"SELECT code, name, price FROM t\")\n"
        "text(name=t_title visible=\"1\" band=header alignment=\"2\" text=\"商品价格表 PRICE LIST\" x=\"0\" y=\"16\" "
        "height=\"90\" width=\"3000\" font.face=\"黑体\" font.height=\"-16\" font.weight=\"700\")\n"
        "text(name=t_code visible=\"1\" band=header text=\"编码\" x=\"20\" y=\"130\" height=\"64\" width=\"500\" "
        "font.face=\"宋体\" font.height=\"-10\" font.weight=\"700\")\n"
        "text(name=t_name visible=\"1\" band=header text=\"名称\" x=\"540\" y=\"130\" height=\"64\" width=\"1400\" "
        "font.face=\"宋体\" font.height=\"-10\" font.weight=\"700\")\n"
        "text(name=t_price visible=\"1\" band=header alignment=\"1\" text=\"单价\" x=\"2000\" y=\"130\" "
        "height=\"64\" width=\"600\" font.face=\"宋体\" font.height=\"-10\" font.weight=\"700\")\n"
        "line(name=l_head visible=\"1\" band=header x1=\"0\" y1=\"196\" x2=\"3000\" y2=\"196\")\n"
        "column(name=code visible=\"1\" band=detail id=1 x=\"20\" y=\"8\" height=\"64\" width=\"500\" "
        "font.face=\"宋体\" font.height=\"-10\")\n"
        "column(name=name visible=\"1\" band=detail id=2 x=\"540\" y=\"8\" height=\"64\" width=\"1400\" "
        "font.face=\"宋体\" font.height=\"-10\")\n"
        "column(name=price visible=\"1\" band=detail id=3 alignment=\"1\" x=\"2000\" y=\"8\" height=\"64\" "
        "width=\"600\" format=\"#,##0.00\" font.face=\"宋体\" font.height=\"-10\")\n");
}

// Appends the rows, so in an empty store row n carries the code of n: row 7 is P0007. The names
// repeat after five rows and the price rises by 12.5 a row.
void fill(rt::DataStore& ds, int rows)
{
    static const QStringList names = {QStringLiteral("绿茶 250g"), QStringLiteral("红茶 500g"),
                                      QStringLiteral("乌龙茶礼盒"), QStringLiteral("茉莉花茶"),
                                      QStringLiteral("普洱茶饼")};
    for (int i = 1; i <= rows; ++i) {
        // Row 0 means "after the last row"; the number of the new row comes back and addresses the
        // three items.
        const int r = ds.insertRow(0);
        ds.setItem(r, QStringLiteral("code"), Value(QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'))));
        ds.setItem(r, QStringLiteral("name"), Value(names[(i - 1) % names.size()]));
        ds.setItem(r, QStringLiteral("price"), Value(12.5 * i));
    }
}

// Finds the preview among the application's top-level widgets, or returns null. Qt also lists
// hidden windows there, so isLive() is needed to pass over a preview that has been closed but not
// yet deleted.
w_printview* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<w_printview*>(w); p && p->isLive())
            return p;
    return nullptr;
}

// Runs f_printview and, once the preview is open, `inside` on it; inside
// must close the preview (or it is closed for it).
int previewWith(rt::DataStore& source, const Value& paper, const std::function<void(w_printview*)>& inside)
{
    // Queued before the call, because f_printview holds this thread until the preview is closed;
    // the timer fires in the event loop that runs meanwhile. The function object is copied into
    // the timer, while what it captured by reference lives in the test, which is still waiting in
    // this call.
    QTimer::singleShot(0, [inside] {
        w_printview* w = openPreview();
        if (!w) {
            qWarning("no preview open");
            return;
        }
        // A failing QCOMPARE inside the function returns from that function alone. Without this
        // guard the preview would then stay open and f_printview would not come back. It also
        // serves tests that simply leave the preview open.
        auto closer = qScopeGuard([w] {
            if (w->isLive())
                rt::close(w);
        });
        inside(w);
    });
    return f_printview(paper, source);
}

// Calls the press and release handlers directly, without a Qt mouse event, at a point inside the
// button. The first argument is the state of buttons and keys: 1 while the left button is down, 0
// once it is up. Callers check the effect on the next line, so the reaction has to be finished
// when lbuttonup returns.
void click(uo_button* b)
{
    b->lbuttondown(1, 10, 10);
    b->lbuttonup(0, 10, 10);
}

// Horizontal and vertical units convert at different ratios, so x and widths go through px(), y
// and heights through py().
int px(int units) { return rt::unitsToPixels(units, Axis::X); }
int py(int units) { return rt::unitsToPixels(units, Axis::Y); }

} // namespace

// Qt Test runs the slots in the order of declaration, with init() and cleanup() around each test
// and around each row of a table.
class TestPrintView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensCopyOnPaperByName();
    void templateGeometryOnTheCopyOnly();
    void zoomList_data();
    void zoomList();
    void pageButtons();
    void rulersToggle();
    void printClosesWithP();
    void failedPrintIsNoP();
    void keysAlone_data();
    void keysAlone();
    void printAsksForThePrinter();
    void printerDialogTakesTheMouse();
    void sheetsAsPrinted_data();
    void sheetsAsPrinted();
    void exportWritesTheRows();
    void pageSetupOpensOnPress();
    void bestScaleOfThePreview();
    void pageSetupOnTheTemplatesPage();
    void screenshot();
    void barRulesShow();

    void buttonLayout_data();
    void buttonLayout();
    void buttonLeaveTest_data();
    void buttonLeaveTest();
    void buttonLooks();
    void checkButton();
    void buttonClicksOnItsOwnPress_data();
    void buttonClicksOnItsOwnPress();

private:
    // Holds the database file, so it has to outlive the connection to it.
    std::unique_ptr<tarvo::test::ProgramFolder> m_folder;
    // Made anew for each test, so that answers left over from one test cannot reach the next.
    std::unique_ptr<tarvo::test::ScriptedDialogs> m_dialogs;
    // Declared before m_scope, which refers to it: members are destroyed in reverse order, so the
    // scope goes first. The printers stay the same for the whole run.
    FakePrinterSystem m_fake;
    std::unique_ptr<FakePrinterSystem::Scope> m_scope;
    // Removed with its contents when the test object goes. Files in it last from test to test and
    // row to row, hence the removals before a test that looks for a fresh one.
    QTemporaryDir m_out;
};

// The order matters: the folder must exist before the database is made in it. A failure here makes
// Qt Test skip all the tests.
void TestPrintView::initTestCase()
{
    m_folder = std::make_unique<tarvo::test::ProgramFolder>();
    QVERIFY(tarvo::test::freshDatabase(m_folder->filePath(QStringLiteral("Database/Database.mdb"))));
    FakePrinterSystem::Printer& p = m_fake.addPrinter({QStringLiteral("Office"), QStringLiteral("room 2"), {}, {}});
    // Number, name and size in tenths of a millimetre: A4 is 2100 x 2970. The tests refer to the
    // numbers 9 and 11 and to the order of this list.
    p.papers = {{1, QStringLiteral("Letter"), QSize(2159, 2794)},
                {9, QStringLiteral("A4"), QSize(2100, 2970)},
                {11, QStringLiteral("A5"), QSize(1480, 2100)}};
    m_fake.setDefault(QStringLiteral("Office"));
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
}

void TestPrintView::init()
{
    m_scope = std::make_unique<FakePrinterSystem::Scope>(m_fake);
    m_dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
    // 0 stands for no bill template, so the preview goes by the name of the paper. The template
    // tests set an ID of their own.
    gv_styleid = 0;
}

// Runs after a failed test too, so a template ID or a fake printer scope does not carry over.
void TestPrintView::cleanup()
{
    m_dialogs.reset();
    m_scope.reset();
    gv_styleid = 0;
}

void TestPrintView::cleanupTestCase()
{
    // The connection is closed before the folder with the database file is removed.
    rt::sqlca().disconnect();
    m_folder.reset();
}

// Follows one preview from opening to closing: the rows are copied, the paper and the page count
// are set, and the source comes out unchanged. A second preview of the same source then takes
// another paper.
void TestPrintView::opensCopyOnPaperByName()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    const QString layoutBefore = source.describe(QStringLiteral("rizazarori.syntax"));
    // Proves that the checks inside ran, as previewWith() only warns when it finds no preview.
    bool seen = false;
    const int rc = previewWith(source, Value(QString(QLatin1String(""))), [&](w_printview* w) {
        seen = true;
        rt::DataStore& copy = w->dw_print->store();
        QCOMPARE(copy.rowCount(), 120);
        QCOMPARE(copy.getItemString(1, QStringLiteral("code")), QStringLiteral("P0001"));
        QCOMPARE(copy.getItemString(120, QStringLiteral("code")), QStringLiteral("P0120"));
        QCOMPARE(w->ii_papersize, int16_t(9));
        QCOMPARE(w->is_printername, QStringLiteral("Office"));
        // The paper numbers in the printer's own order.
        QCOMPARE(w->ii_paperslist, (QList<int16_t>{1, 9, 11}));
        QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.paper.size")).toInt(), 9);
        QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.preview")).toLower(), QStringLiteral("yes"));
        QVERIFY(w->dw_print->rulersShown());
        // No zoom is selected at opening, although the list offers nine.
        QCOMPARE(w->ddlb_pre->currentIndex(), -1);
        QCOMPARE(w->ddlb_pre->count(), 9);
        QCOMPARE(w->dw_print->pageCount(), 3);
        QCOMPARE(w->dw_print->currentPage(), 1);
        QCOMPARE(w->st_page->text(), QStringLiteral("第 1 页 / 共 3 页"));
        QCOMPARE(w->title(), QStringLiteral("打印预览"));
        w->uo_exit->lbuttondown(1, 10, 10);
        w->uo_exit->lbuttonup(0, 9999, 9999); // released off the button: still closes
        QVERIFY(!w->isLive());
    });
    QVERIFY(seen);
    QCOMPARE(rc, 1);
    QCOMPARE(gs_paper, QStringLiteral("A4"));
    QCOMPARE(lastPrintResult(), PrintResult::PreviewedOnly);
    QVERIFY(rt::message().stringParm.toString() != QStringLiteral("P"));
    // The source is only read.
    QCOMPARE(source.rowCount(), 120);
    // Comparing the whole syntax catches a change to any property, not just to the paper settings.
    QCOMPARE(source.describe(QStringLiteral("rizazarori.syntax")), layoutBefore);

    previewWith(source, Value(QStringLiteral("A5")), [&](w_printview* w) {
        QCOMPARE(w->dw_print->store().describe(QStringLiteral("rizazarori.print.paper.size")).toInt(), 11);
    });
    // gs_paper follows the paper of the latest preview, so it has moved on from A4.
    QCOMPARE(gs_paper, QStringLiteral("A5"));
}

// A bill template replaces the choice of paper by name: its page size, margins and shift go into
// the preview's copy. The table gives centimetres as text, the layout takes millimetres for the
// page and units for the rest.
void TestPrintView::templateGeometryOnTheCopyOnly()
{
    QCOMPARE(
        rt::sqlca().execute(QStringLiteral("INSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BillWidth, BillHeight, "
                                           "BillTop, BillLeft, MoveTop, MoveLeft) VALUES (950, 'p', 'd_p950', "
                                           "'24.1', '14', '1', '1.5', '0.5', '0')")),
        0);
    gv_styleid = 950;
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 5);
    QList<int> ys;
    // Twice from one source: had the first preview shifted the source itself, the second title
    // would stand at 16 + 76 + 76 = 168 and not at 92.
    for (int pass = 0; pass < 2; ++pass) {
        previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
            rt::DataStore& copy = w->dw_print->store();
            // 256 is the custom page, whose size follows in millimetres: 24.1 cm gives 241 and 14
            // cm gives 140.
            QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.paper.size")).toInt(), 256);
            QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.custompage.width")).toInt(), 241);
            QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.custompage.length")).toInt(), 140);
            // BillTop of 1 cm is 152 units. MoveTop of 0.5 cm is half of that, the 76 added to the
            // title's y.
            QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.margin.top")).toInt(), 152);
            QCOMPARE(copy.describe(QStringLiteral("rizazarori.print.margin.left")).toInt(), 261);
            // With a template no printer paper is looked up, so the number stays 0 and the printer
            // name empty.
            QCOMPARE(w->ii_papersize, int16_t(0));
            QVERIFY(w->is_printername.isEmpty());
            ys << copy.describe(QStringLiteral("t_title.y")).toInt();
        });
    }
    // A fresh copy each time, the source untouched.
    QCOMPARE(ys, (QList<int>{16 + 76, 16 + 76}));
    QCOMPARE(source.describe(QStringLiteral("t_title.y")).toInt(), 16);
    QVERIFY(source.describe(QStringLiteral("rizazarori.print.paper.size")).toInt() != 256);
    // The tests share one database, so the row is taken out again.
    rt::sqlca().execute(QStringLiteral("DELETE FROM T_Bill_Style WHERE IID = 950"));
}

void TestPrintView::zoomList_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("zoom");
    QTest::newRow("125%") << QStringLiteral("125%") << 125;
    QTest::newRow("10%") << QStringLiteral("10%") << 10;
    QTest::newRow("500%") << QStringLiteral("500%") << 500;
}

void TestPrintView::zoomList()
{
    QFETCH(QString, item);
    QFETCH(int, zoom);
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        const QSize at100 = w->dw_print->pageImage().size();
        // The choice is made from code and ue_zoom() is then called by hand to apply it.
        w->ddlb_pre->setCurrentIndex(w->ddlb_pre->findText(item));
        w->ue_zoom();
        QCOMPARE(w->dw_print->previewZoom(), zoom);
        // The page is drawn at the zoom; the rulers and the border stay.
        const QSize now = w->dw_print->pageImage().size();
        // 20 pixels of ruler and a border of 12 on both sides, 44 in all, do not scale and are
        // taken off before comparing. A page 800 wide makes an image of 844 at 100 % and must make
        // one of 1044 at 125 %; 2 pixels are left for rounding.
        const int chrome = 20 + 2 * 12;
        QVERIFY2(qAbs((now.width() - chrome) - (at100.width() - chrome) * zoom / 100) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(now.width()).arg(at100.width())));
        // The preview zoom only magnifies. The report's own zoom property is what changes how many
        // rows fit on a page.
        QCOMPARE(w->dw_print->pageCount(), 3);
    });
}

// Walks through three pages with the four buttons. Going back from the first page or on from the
// last leaves the page as it is and brings up no message.
void TestPrintView::pageButtons()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        const auto page = [w] { return w->dw_print->currentPage(); };
        click(w->uo_prev);
        QCOMPARE(page(), 1);
        click(w->uo_next);
        QCOMPARE(page(), 2);
        QCOMPARE(w->st_page->text(), QStringLiteral("第 2 页 / 共 3 页"));
        click(w->uo_end);
        QCOMPARE(page(), 3);
        click(w->uo_next);
        QCOMPARE(page(), 3);
        click(w->uo_prev);
        QCOMPARE(page(), 2);
        click(w->uo_first);
        QCOMPARE(page(), 1);
        QVERIFY(m_dialogs->messages().shown().isEmpty());
    });

    // Without rows there is still one page to show, and going to the end must not leave it.
    rt::DataStore empty;
    QCOMPARE(empty.create(listLayout()), 1);
    previewWith(empty, Value(QStringLiteral("A4")), [&](w_printview* w) {
        QCOMPARE(w->dw_print->store().rowCount(), 0);
        click(w->uo_end); // scrolls to row 0: nothing happens
        QCOMPARE(w->dw_print->currentPage(), 1);
    });
}

// The rulers follow the button's checked state. They are shown at opening while the button is
// unchecked, so the first click only checks it, the second hides the rulers and the third shows
// them again.
void TestPrintView::rulersToggle()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        QVERIFY(w->dw_print->rulersShown());
        const QSize withRulers = w->dw_print->pageImage().size();
        click(w->uo_role);
        QVERIFY(w->uo_role->ib_buttonchecked);
        QVERIFY(w->dw_print->rulersShown());
        QCOMPARE(w->uo_role->effect(), 3); // stays pressed
        click(w->uo_role);
        QVERIFY(!w->uo_role->ib_buttonchecked);
        QVERIFY(!w->dw_print->rulersShown());
        // Hiding the rulers takes the 20 pixels of the vertical one off the width.
        QCOMPARE(w->dw_print->pageImage().width(), withRulers.width() - 20);
        click(w->uo_role);
        QVERIFY(w->dw_print->rulersShown());
    });
}

// Prints from the preview into a PDF and measures the result with pdfinfo, which must be on the
// path. No printer set-up answer is queued here; the job has to go through without one.
void TestPrintView::printClosesWithP()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    const QString pdf = m_out.filePath(QStringLiteral("preview.pdf"));
    // Sends jobs to the file as long as it lives, so it has to be in place before the preview
    // opens and outlast it.
    rt::PrintFileScope toFile(pdf);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        w->ddlb_pre->setCurrentIndex(w->ddlb_pre->findText(QStringLiteral("50%")));
        w->ue_zoom(); // a preview zoom is no print zoom
        click(w->uo_print);
        QVERIFY(!w->isLive());
    });
    QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("P"));
    QCOMPARE(lastPrintResult(), PrintResult::Printed);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The word boundary keeps 30 or 31 pages from passing as 3.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), qPrintable(out));
    // A4 in points is 595 x 842. Fractions and a height of 841 are let through, as the size is
    // converted from other units. A page printed at the 50 % of the preview would not match.
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))), qPrintable(out));
}

// 打印 in the preview is the job's printer set-up first: Cancel keeps the
// preview and prints nothing, OK prints with what was chosen there.
void TestPrintView::printAsksForThePrinter()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    const QString pdf = m_out.filePath(QStringLiteral("asked.pdf"));
    // The file's existence is the evidence here, so one from an earlier run must not be lying
    // there.
    QFile::remove(pdf);
    rt::PrintFileScope toFile(pdf);
    // Answers are used up in order: the first click gets Cancel, the second gets OK with the PDF
    // printer and two copies.
    m_dialogs->answerPrinterSetup(0);
    m_dialogs->answerPrinterSetup(1);
    m_dialogs->choosePrinter(QStringLiteral("PDF"), 2);
    QString copies;
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        click(w->uo_print);
        QVERIFY(w->isLive()); // cancelled: still previewing
        QVERIFY(!QFile::exists(pdf));
        click(w->uo_print);
        QVERIFY(!w->isLive());
    });
    // Each click on the button asks again; the cancelled set-up is not remembered.
    QCOMPARE(m_dialogs->printerSetups(), 2);
    QCOMPARE(rt::message().stringParm.toString(), QStringLiteral("P"));
    QCOMPARE(lastPrintResult(), PrintResult::Printed);
    QVERIFY(QFile::exists(pdf));
}

// 打印 clicked with the mouse: the printer dialog it opens takes the mouse,
// its own button clicked prints (the button held the mouse through the
// dialog, so that no click reached it).
void TestPrintView::printerDialogTakesTheMouse()
{
    // Puts up a real modal dialog where the scripted one would answer at once, so that mouse
    // events have to find their way to it. Its own button must be clicked before the scripted
    // answer of the base class is taken.
    class RealButton : public tarvo::test::ScriptedDialogs {
    public:
        int clicks = 0;
        QWidget* grabber = nullptr; // what held the mouse while the dialog was up
        int printerSetupFor(rt::PrinterChoice& choice) override
        {
            // Read before the dialog is shown, so it tells whether the preview's button had let go
            // of the mouse by then.
            grabber = QWidget::mouseGrabber();
            QDialog dialog;
            dialog.setWindowTitle(QStringLiteral("打印设置"));
            auto* print = new QPushButton(QStringLiteral("打印(&P)"), &dialog);
            print->setGeometry(10, 10, 120, 40);
            QObject::connect(print, &QPushButton::clicked, &dialog, [&] {
                ++clicks;
                dialog.accept();
            });
            // Fires once exec() runs its event loop. The dialog is the timer's context, so nothing
            // fires after it is gone.
            QTimer::singleShot(0, &dialog, [print] { QTest::mouseClick(print, Qt::LeftButton, {}, QPoint(60, 20)); });
            QTimer::singleShot(3000, &dialog, &QDialog::reject); // a lost click must not hang the run
            dialog.resize(200, 80);
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            return ScriptedDialogs::printerSetupFor(choice);
        }
    };
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    const QString pdf = m_out.filePath(QStringLiteral("clicked.pdf"));
    QFile::remove(pdf);
    rt::PrintFileScope toFile(pdf);
    // Created after m_dialogs, and its printerSetupFor() is the one that has to be called in this
    // test.
    RealButton dialogs;
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A real mouse click, not click(): the point is what the button does with the mouse when
        // events go through Qt.
        QTest::mouseClick(w->uo_print, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!w->isLive());
    });
    QCOMPARE(dialogs.grabber, nullptr);
    // Also gives the check above its worth: grabber starts as null, and only a click in the dialog
    // proves that it was set there.
    QCOMPARE(dialogs.clicks, 1);
    QCOMPARE(lastPrintResult(), PrintResult::Printed);
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

// A job that fails still closes the preview. The caller learns of it from lastPrintResult().
void TestPrintView::failedPrintIsNoP()
{
    // The fake's printer is no queue here: the job fails.
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        click(w->uo_print);
        QVERIFY(!w->isLive());
    });
    // The message is not cleared first. In a full run the test before this one has left "P" in it,
    // so the preview has to overwrite that as well.
    QVERIFY(rt::message().stringParm.toString() != QStringLiteral("P"));
    QCOMPARE(lastPrintResult(), PrintResult::Failed);
}

// A keyboard alone prints the preview (Ctrl+P; Enter on 打印, where the
// focus is at opening; Tab to 打印 and Space) or closes it (Esc).
void TestPrintView::keysAlone_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("prints");
    QTest::newRow("Ctrl+P") << "ctrl+p" << true;
    QTest::newRow("Enter on 打印") << "enter" << true;
    QTest::newRow("keypad Enter on 打印") << "keypad" << true;
    // Two parts: "first" moves the focus to uo_first, then the key is sent from there. This shows
    // that Ctrl+P does not depend on the focus being on the print button.
    QTest::newRow("Ctrl+P from 首页") << "first ctrl+p" << true;
    QTest::newRow("Esc") << "esc" << false;
}

void TestPrintView::keysAlone()
{
    QFETCH(QString, keys);
    QFETCH(bool, prints);
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    const QString pdf = m_out.filePath(QStringLiteral("keys.pdf"));
    QFile::remove(pdf);
    rt::PrintFileScope toFile(pdf);
    // Queued for every row; the Esc row leaves them unused.
    m_dialogs->answerPrinterSetup(1);
    m_dialogs->choosePrinter(QStringLiteral("PDF"), 1);
    // Cleared so that a "P" from the row before cannot count for this one.
    rt::message().stringParm = Value();
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        // Qt reports a focus widget only while one of its windows is active.
        QApplication::setActiveWindow(w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->uo_print));
        if (keys.startsWith(u"first")) {
            w->uo_first->setFocus();
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->uo_first));
        }
        // The key goes to whichever widget has the focus, as it would from a keyboard.
        QWidget* at = QApplication::focusWidget();
        if (keys.endsWith(u"ctrl+p"))
            QTest::keyClick(at, Qt::Key_P, Qt::ControlModifier);
        else if (keys == u"enter")
            QTest::keyClick(at, Qt::Key_Return);
        else if (keys == u"keypad")
            QTest::keyClick(at, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(at, Qt::Key_Escape);
        // Polls with the event loop running, so the preview may close a little after the key
        // press.
        QTRY_VERIFY(!w->isLive());
    });
    // File, result and message must agree: a print leaves all three traces, Esc none of them.
    QCOMPARE(QFile::exists(pdf), prints);
    QCOMPARE(lastPrintResult(), prints ? PrintResult::Printed : PrintResult::PreviewedOnly);
    QCOMPARE(rt::message().stringParm.toString() == u"P", prints);
}

// The count is of sheets, not of report pages. On A5, 120 rows at 34 a page need 4 pages, as 3
// hold only 102, and two sheets across make 8. At 50 % the second page takes the 16 rows left
// after 104.
void TestPrintView::sheetsAsPrinted_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("root");
    QTest::addColumn<int>("sheets");
    // A5 prints 2037 units across, too narrow for the 3000 of the title and
    // the rule: 4 pages of 34 rows, each on two sheets side by side.
    QTest::newRow("wider than the paper") << QStringLiteral("A5") << QString() << 8;
    // At a report zoom of 50 % an A4 page holds 104 rows.
    QTest::newRow("report zoom") << QStringLiteral("A4") << QStringLiteral("rizazarori.zoom=50") << 2;
}

void TestPrintView::sheetsAsPrinted()
{
    QFETCH(QString, paper);
    QFETCH(QString, root);
    QFETCH(int, sheets);
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    // modify() returns an empty string when it succeeds. The zoom is set on the source, from which
    // the preview's copy must take it.
    if (!root.isEmpty())
        QCOMPARE(source.modify(root), QString());
    fill(source, 120);
    const QString pdf = m_out.filePath(QStringLiteral("sheets.pdf"));
    QFile::remove(pdf);
    rt::PrintFileScope toFile(pdf);
    previewWith(source, Value(paper), [&](w_printview* w) {
        QCOMPARE(w->dw_print->pageCount(), sheets);
        QCOMPARE(w->st_page->text(), QStringLiteral("第 1 页 / 共 %1 页").arg(sheets));
        click(w->uo_next);
        // The buttons step by sheet. On A5 that is one of the two that make up a report page.
        QCOMPARE(w->dw_print->currentPage(), 2);
        click(w->uo_print);
    });
    QCOMPARE(lastPrintResult(), PrintResult::Printed);
    // The preview showed what went on paper.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(sheets))), qPrintable(out));
}

void TestPrintView::exportWritesTheRows()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 3);
    const QString csv = m_out.filePath(QStringLiteral("rows.csv"));
    // One answer for two clicks: the second file dialog finds none and counts as cancelled.
    m_dialogs->answerFileSave(csv);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        click(w->uo_export);
        QVERIFY(w->isLive()); // the preview stays open
        click(w->uo_export);  // cancelled: nothing happens
        QVERIFY(w->isLive());
    });
    QCOMPARE(m_dialogs->fileDialogs().size(), 2);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The code and the name both belong to row 3, the last one, so the export reached the end. The
    // Chinese name also shows that the text was written as UTF-8.
    QVERIFY(text.contains(QStringLiteral("P0003")));
    QVERIFY(text.contains(QStringLiteral("乌龙茶礼盒")));
}

// The set-up button acts on the press, not on the release as the others do. The press therefore
// does not return until the dialog has closed.
void TestPrintView::pageSetupOpensOnPress()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    bool opened = false;
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        QCOMPARE(w->dw_print->pageCount(), 3);
        // Queued before the press, because the dialog's own event loop has to run it. Capturing by
        // reference works as the press returns only after the dialog has been dealt with.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<w_pagesetup*>(top); d && d->isLive()) {
                    opened = true;
                    QCOMPARE(d->ddlb_papernames->currentText(), QStringLiteral("A4"));
                    d->rb_landscape->setChecked(true);
                    d->cb_ok->triggerClicked();
                }
        });
        w->uo_setup->lbuttondown(1, 10, 10); // returns when the dialog has closed
        QVERIFY(opened);
        // The dialog wrote into the preview's own copy, which shows it at once.
        QCOMPARE(w->dw_print->store().describe(QStringLiteral("rizazarori.print.orientation")).toInt(), 1);
        // A landscape page is lower and holds fewer rows, so the 120 rows need more than 3 pages.
        QVERIFY2(w->dw_print->pageCount() > 3, qPrintable(QString::number(w->dw_print->pageCount())));
        QVERIFY(w->dw_print->pageImage().width() > w->dw_print->pageImage().height());
        w->uo_setup->lbuttonup(0, 10, 10);
    });
    QVERIFY(opened);
    // The source keeps its own orientation; the dialog works on the copy alone.
    QCOMPARE(source.describe(QStringLiteral("rizazarori.print.orientation")).toInt(), 0);
}

// The page set-up's best scale zooms the preview's copy until it is one
// sheet wide: a list of 4600 units on the 3108 an A4 page prints across
// fits at 67 %.
void TestPrintView::bestScaleOfThePreview()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    // Widening the name to 3400 moves its right edge to 3940, so the price goes to 4000 and ends
    // at 4600. The headings are moved with their columns.
    QCOMPARE(source.modify(QStringLiteral("t_name.width=3400 name.width=3400 t_price.x=4000 price.x=4000")), QString());
    fill(source, 3);
    bool scaled = false;
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        // Three rows fit on one page, but it is two sheets wide.
        QCOMPARE(w->dw_print->pageCount(), 2);
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<w_pagesetup*>(top); d && d->isLive()) {
                    d->cb_1->triggerClicked();
                    // 3108 / 4600 is 67.6 %, rounded down: at 68 % the list would take 3128 units
                    // and spill over. The text is read before OK closes the dialog.
                    scaled = d->em_scale->text() == u"67";
                    d->cb_ok->triggerClicked();
                }
        });
        w->uo_setup->lbuttondown(1, 10, 10);
        w->uo_setup->lbuttonup(0, 10, 10);
        QCOMPARE(w->dw_print->store().describe(QStringLiteral("rizazarori.zoom")).toInt(), 67);
        QCOMPARE(w->dw_print->pageCount(), 1);
    });
    QVERIFY(scaled);
    QCOMPARE(source.describe(QStringLiteral("rizazarori.zoom")).toInt(), 100);
}

// On a note's 24.1 x 14 cm page the dialog shows that page: its paper (the
// printer's form of that size, not a paper without a number of its own),
// lying wide, with the margins it prints on; what is applied shows in the
// preview as it will print.
void TestPrintView::pageSetupOnTheTemplatesPage()
{
    FakePrinterSystem::Printer* office = m_fake.find(QStringLiteral("Office"));
    QVERIFY(office);
    // The printer is shared with the tests that follow, so its list is copied here and put back by
    // the guard, also when a check fails.
    const QList<rt::PrinterPaper> papers = office->papers;
    auto restore = qScopeGuard([&] { office->papers = papers; });
    // A paper without a number of its own is offered under the custom page's.
    office->papers = {{1, QStringLiteral("Letter"), QSize(2159, 2794)},
                      {9, QStringLiteral("A4"), QSize(2100, 2970)},
                      {258, QStringLiteral("送货单"), QSize(2410, 1400)},
                      {256, QStringLiteral("SRA4"), QSize(2250, 3200)}};
    QCOMPARE(
        rt::sqlca().execute(QStringLiteral("INSERT INTO T_Bill_Style (IID, StyleName, ReportDw, BillWidth, BillHeight, "
                                           "BillTop, BillLeft, MoveTop, MoveLeft) VALUES (951, 'p', 'd_p951', "
                                           "'24.1', '14', '0.5', '0.5', '0', '0')")),
        0);
    auto removeRow =
        qScopeGuard([] { rt::sqlca().execute(QStringLiteral("DELETE FROM T_Bill_Style WHERE IID = 951")); });
    // Set after the row exists; the preview looks the template up by this ID.
    gv_styleid = 951;
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 5);
    // The page the preview lays out, in millimetres.
    auto pageMm = [](w_printview* w) {
        // Units to pixels to inches to millimetres. The unrounded conversion is used, so rounding
        // happens once, at the end: one inch comes out as 25.
        const rt::PageGeometry g = rt::printGeometry(*w->dw_print->store().layout());
        return QSize(qRound(rt::unitsToPixelsF(g.width, Axis::X) / rt::ScreenDpi * 25.4),
                     qRound(rt::unitsToPixelsF(g.height, Axis::Y) / rt::ScreenDpi * 25.4));
    };
    QStringList seen;
    QList<QSize> pages;
    previewWith(source, Value(QStringLiteral("送货单")), [&](w_printview* w) {
        pages << pageMm(w);
        // Works through the dialog while the press below waits: reads what it shows, applies
        // landscape, then portrait, then picks another paper and confirms. The page is measured
        // after each step.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<w_pagesetup*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen << d->ddlb_papernames->currentText() << d->em_paperwidth->text() << d->em_paperheight->text()
                 << (d->rb_landscape->isChecked() ? QStringLiteral("横向") : QStringLiteral("纵向"));
            for (rt::MaskedSpinEdit* e : {d->em_top, d->em_bottom, d->em_left, d->em_right})
                seen << e->text();
            // Applied as it stands, the page stays the page.
            QTest::mouseClick(d->rb_landscape, Qt::LeftButton);
            QTest::mouseClick(d->cb_apply, Qt::LeftButton);
            pages << pageMm(w);
            QTest::mouseClick(d->rb_portrait, Qt::LeftButton);
            QTest::mouseClick(d->cb_apply, Qt::LeftButton);
            pages << pageMm(w);
            // A paper without a number of its own prints on its own size.
            d->ddlb_papernames->setCurrentIndex(3);
            // Called by hand, since the choice was made from code. Index 3 is the fourth paper of
            // the list above.
            d->ddlb_papernames_selectionchanged();
            QTest::mouseClick(d->cb_ok, Qt::LeftButton);
        });
        w->uo_setup->lbuttondown(1, 10, 10);
        w->uo_setup->lbuttonup(0, 10, 10);
        pages << pageMm(w);
        // The page on screen lies as the page does.
        QVERIFY(w->dw_print->pageImage().height() > w->dw_print->pageImage().width());
    });
    // Paper, width, height and orientation, then the margins top, bottom, left and right. The 0.5
    // values are the template's BillTop and BillLeft.
    QCOMPARE(seen, (QStringList{"送货单", "241", "140", "横向", "0.5", "0", "0.5", "0"}));
    // At opening, after landscape, after portrait and after OK. Portrait swaps the sides, and it
    // still holds when the last paper is taken, so that one stands at 225 x 320.
    QCOMPARE(pages, (QList<QSize>{{241, 140}, {241, 140}, {140, 241}, {225, 320}}));
}

// The button bar is set off by a light rule above and left of it and a dark
// one under it.
void TestPrintView::barRulesShow()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        // Lets the layout and pending paint events finish before the picture is taken.
        QApplication::processEvents();
        const QImage shot = w->client()->grab().toImage();
        // The bar's own colour, taken two pixels right of the first button's corner. The dark rule
        // is judged against it, so the test does not depend on the exact grey.
        const QColor face = shot.pixelColor(w->uo_first->geometry().bottomRight() + QPoint(2, 0));
        // Geometries are relative to the parent, so they fit the picture only while the rules are
        // direct children of client().
        const auto at = [&](QWidget* rule) { return shot.pixelColor(rule->geometry().center()); };
        QCOMPARE(at(w->ln_1), QColor(Qt::white));
        QCOMPARE(at(w->ln_3), QColor(Qt::white));
        QVERIFY2(at(w->ln_2).lightness() < face.lightness() / 2, qPrintable(at(w->ln_2).name()));
    });
}

// Saves page 2 at 75 % as a picture for a person to look at. The test itself only makes sure that
// a file with content was written.
void TestPrintView::screenshot()
{
    rt::DataStore source;
    QCOMPARE(source.create(listLayout()), 1);
    fill(source, 120);
    const QString dir = tarvo::test::screensFolder();
    previewWith(source, Value(QStringLiteral("A4")), [&](w_printview* w) {
        w->ddlb_pre->setCurrentIndex(w->ddlb_pre->findText(QStringLiteral("75%")));
        w->ue_zoom();
        click(w->uo_next);
        QApplication::processEvents();
        QVERIFY(w->grab().save(dir + QStringLiteral("/printview.png")));
    });
    QVERIFY(QFileInfo(dir + QStringLiteral("/printview.png")).size() > 0);
}

// --- the picture button ---

void TestPrintView::buttonLayout_data()
{
    // All sizes are in units. The caption's width does not grow evenly with its length: 125 for
    // four characters, 192 for five, but 180 for six. The rows with the picture above have the
    // caption's middle near x = 140.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("button");
    QTest::addColumn<QRect>("captionRect");
    QTest::addColumn<QPoint>("picture");

    QTest::newRow("picture left") << 1 << QStringLiteral("打印") << QSize(338, 90) << QRect(100, 15, 234, 55)
                                  << QPoint(10, 10);
    QTest::newRow("above, 4 characters") << 2 << QStringLiteral("页面设置") << QSize(260, 160) << QRect(77, 80, 125, 55)
                                         << QPoint(93, 10);
    QTest::newRow("above, 5 characters") << 2 << QStringLiteral("页面设置一") << QSize(260, 160)
                                         << QRect(44, 80, 192, 55) << QPoint(93, 10);
    QTest::newRow("above, 6 characters") << 2 << QStringLiteral("计算最佳比例") << QSize(260, 160)
                                         << QRect(50, 80, 180, 55) << QPoint(93, 10);
    QTest::newRow("above, 8 characters") << 2 << QStringLiteral("一二三四五六七八") << QSize(260, 160)
                                         << QRect(22, 80, 235, 55) << QPoint(93, 10);
}

// The type and the caption are set first, because constructor() works out the size and the layout
// from them. The height of 84 given here is replaced by 90 or 160, depending on the type.
void TestPrintView::buttonLayout()
{
    QFETCH(int, type);
    QFETCH(QString, caption);
    QFETCH(QSize, button);
    QFETCH(QRect, captionRect);
    QFETCH(QPoint, picture);
    uo_button b;
    b.setGeometryUnits(0, 0, 338, 84);
    b.ii_buttontype = type;
    b.is_buttontext = caption;
    b.is_picnormal = QStringLiteral("res\\print.bmp");
    b.constructor();
    QCOMPARE(QSize(b.widthUnits(), b.heightUnits()), button);
    QCOMPARE(b.st_1->text(), caption);
    // Position and size are converted one by one, just as expected of the button. Converting the
    // right edge and subtracting could differ by a pixel.
    QCOMPARE(b.st_1->geometry(),
             QRect(px(captionRect.x()), py(captionRect.y()), px(captionRect.width()), py(captionRect.height())));
    QCOMPARE(b.p_1->geometry(), QRect(px(picture.x()), py(picture.y()), px(73), py(64)));
    QCOMPARE(b.shownPicture(), QStringLiteral("res\\print.bmp"));
}

void TestPrintView::buttonLeaveTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("left");
    // The far borders still belong to the button: 338 and 84 are inside, 339 and 85 outside. On
    // the near side -1 is outside.
    QTest::newRow("right border") << 338 << 10 << false;
    QTest::newRow("past the right") << 339 << 10 << true;
    QTest::newRow("past the left") << -1 << 10 << true;
    QTest::newRow("bottom border") << 10 << 84 << false;
    QTest::newRow("past the bottom") << 10 << 85 << true;
    QTest::newRow("above") << 10 << -1 << true;
}

void TestPrintView::buttonLeaveTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, left);
    uo_button b;
    b.is_picnormal = QStringLiteral("n.bmp");
    b.is_picmouseover = QStringLiteral("o.bmp");
    // A first move inside starts the hover and the capture; only then can the second move count as
    // leaving.
    b.mousemove(0, 5, 5);
    QVERIFY(b.ib_mousecaptured);
    b.mousemove(0, x, y);
    QCOMPARE(b.ib_mousecaptured, !left);
    // effect() is 1 for the normal look, 2 for hovered and 3 for pressed.
    QCOMPARE(b.effect(), left ? 1 : 2);
}

void TestPrintView::buttonLooks()
{
    uo_button b;
    b.is_picnormal = QStringLiteral("n.bmp");
    b.is_picmouseover = QStringLiteral("o.bmp");
    b.is_picclickdown = QStringLiteral("d.bmp");
    QSignalSpy clicked(&b, &uo_button::clicked);

    // Coming in with the left button alone held: capture, no hover.
    b.mousemove(1, 5, 5);
    // The pointer is tracked, but a drag that began elsewhere does not light the button up.
    QVERIFY(b.ib_mousecaptured);
    QCOMPARE(b.effect(), 1);
    b.mousemove(0, -5, 5);
    // With another key held as well the hover edge shows.
    b.mousemove(1 | 4, 5, 5);
    QCOMPARE(b.effect(), 2);
    QCOMPARE(b.shownPicture(), QStringLiteral("o.bmp"));

    b.lbuttondown(1, 5, 5);
    QCOMPARE(b.effect(), 3);
    QCOMPARE(b.shownPicture(), QStringLiteral("d.bmp"));
    b.lbuttonup(0, 5, 5);
    // Released inside, the button goes back to hovered and not to normal, as the pointer is still
    // over it.
    QCOMPARE(b.effect(), 2);
    QVERIFY(b.ib_mousecaptured);

    // Dragged off and released: normal again, and the click still comes.
    b.lbuttondown(1, 5, 5);
    // 400 lies beyond the width of 338, so the release ends the capture as well as the press.
    b.lbuttonup(0, 400, 5);
    QCOMPARE(b.effect(), 1);
    QVERIFY(!b.ib_mousecaptured);
    QCOMPARE(clicked.size(), 0); // posted, not sent
    // Both releases have posted a click, and they arrive once the event loop runs.
    QTRY_COMPARE(clicked.size(), 2);
    QVERIFY(!b.ib_buttonchecked); // a push button never checks
}

// With style 1 a press flips the checked state, and while checked the button keeps the pressed
// look wherever the pointer goes. Once unchecked it hovers and returns to normal like a push
// button.
void TestPrintView::checkButton()
{
    uo_button b;
    b.ii_buttonstyle = 1;
    bool checkedInUp = false;
    b.onLButtonUp = [&] { checkedInUp = b.ib_buttonchecked; };
    b.lbuttondown(1, 5, 5);
    // The state changes on the press, before the owner's onLButtonUp runs, so the owner can act on
    // it there.
    QVERIFY(b.ib_buttonchecked);
    b.lbuttonup(0, 5, 5);
    QVERIFY(checkedInUp); // the owner sees the new state
    QCOMPARE(b.effect(), 3);
    b.mousemove(0, 500, 5); // the pointer leaves: still pressed
    QCOMPARE(b.effect(), 3);
    b.lbuttondown(1, 5, 5);
    QVERIFY(!b.ib_buttonchecked);
    b.lbuttonup(0, 5, 5);
    QCOMPARE(b.effect(), 2);
    b.mousemove(0, 500, 5);
    QCOMPARE(b.effect(), 1);
}

// A button clicks on a release that follows its own press, wherever the
// pointer is then; a release whose press was made elsewhere (on a window
// over the button that the press closed), or a click on a window opened
// over a button the pointer rested on, is none of its clicks.
void TestPrintView::buttonClicksOnItsOwnPress_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("overClicks"); // of the window laid over the button
    QTest::newRow("pressed and released") << "click" << 1 << 0;
    QTest::newRow("pressed, released off it") << "drag off" << 1 << 0;
    QTest::newRow("a release alone") << "release" << 0 << 0;
    QTest::newRow("a release alone, from code") << "release from code" << 0 << 0;
    QTest::newRow("hovered, then a window over it clicked") << "window over" << 0 << 1;
}

// Sends real mouse events to a window holding one button and counts the clicks by the signal and
// by the owner's hook. Each row starts with the pointer resting on the button, the state in which
// it could wrongly take a click meant for something else.
void TestPrintView::buttonClicksOnItsOwnPress()
{
    QFETCH(QString, how);
    QFETCH(int, clicks);
    QFETCH(int, overClicks);
    QWidget host;
    host.setGeometry(100, 100, 400, 200);
    auto* b = new uo_button(&host);
    b->setGeometryUnits(0, 0, 338, 84);
    int ownerRan = 0;
    b->onLButtonUp = [&] { ++ownerRan; };
    QSignalSpy clicked(b, &uo_button::clicked);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QWindow* window = host.windowHandle();
    const QPoint inside(8, 8);
    // The pointer comes over the button first, as a hand on the mouse does.
    QTest::mouseMove(window, QPoint(390, 190));
    QTest::mouseMove(window, inside);
    QVERIFY(b->ib_mousecaptured);
    // A window of its own, not a child of the host. Its button covers the point that is clicked
    // later.
    QWidget over;
    auto* overButton = new QPushButton(QStringLiteral("退出"), &over);
    overButton->setGeometry(0, 0, 200, 100);
    int overClicked = 0;
    QObject::connect(overButton, &QPushButton::clicked, &over, [&] { ++overClicked; });
    if (how == u"click") {
        QTest::mouseClick(window, Qt::LeftButton, {}, inside);
    } else if (how == u"drag off") {
        QTest::mousePress(window, Qt::LeftButton, {}, inside);
        QTest::mouseMove(window, QPoint(390, 190));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(390, 190));
    } else if (how == u"release") {
        QTest::mouseRelease(window, Qt::LeftButton, {}, inside);
    } else if (how == u"release from code") {
        // Calls the handler directly: the rule about the button's own press has to hold there too,
        // not only for events from Qt.
        b->lbuttonup(0, 10, 10);
    } else {
        // The same place as the host, so the click falls where the hovered button lies underneath.
        over.setGeometry(host.geometry());
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
        QTest::mouseClick(over.windowHandle(), Qt::LeftButton, {}, inside);
    }
    // The wait also gives an unwanted click the time to arrive and be counted.
    QTest::qWait(20); // the click is posted
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(ownerRan, clicks);
    QCOMPARE(overClicked, overClicks);
    // The button may go on tracking a pointer that rests on it, but no Qt mouse grab may be left
    // behind, or other windows would get no clicks.
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
}

// Starts a full QApplication, as widgets, focus and window exposure are tested here.
QTEST_MAIN(TestPrintView)
#include "test_printview.moc"
