/*
 * Drives the page setup dialog against a fake printer and checks what it shows of a print grid and
 * what it writes back to it. Each test builds a DataStore from layout text, wraps it in a print
 * grid, opens the dialog on that grid, sets controls and triggers the buttons, then reads the
 * store's properties. Most tests open the dialog through dialogFor(), without a modal loop. Those
 * that need Cancel to undo an Apply run it modally through rt::openWithObject() and work the
 * controls from a zero timer. The fake printer has to be set up before the dialog opens, since its
 * lists are filled then.
 */
#include "common/f_print.h"
#include "common/w_pagesetup.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/maskededit.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QPrinter>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

using rt::Axis;
using rt::FakePrinterSystem;
using rt::Value;

namespace {

// Builds the smallest layout the tests need, with one text column in the detail band. The root
// text lands inside the rizazarori(...) entry, so a test passes just the print properties it cares
// about, and an empty text leaves them unset.
QString layout(const QString& root)
{
    return QStringLiteral("release 1;\n"
                          "rizazarori(units=0 processing=0 %1)\n"
                          "detail(height=80)\n"
                          "table(column=(type=char(20) name=code dbname=\"code\")\n"
                          " retrieve=\"SELECT code FROM t\")\n"
                          "column(name=code visible=\"1\" band=detail id=1 x=\"20\" y=\"8\" height=\"64\" "
                          "width=\"500\")\n")
        .arg(root);
}

// A grid whose engine refuses the right margin, as it refuses what it cannot
// take.
class RefusingGrid : public DataStorePrintGrid {
public:
    using DataStorePrintGrid::DataStorePrintGrid;
    // A non-empty answer means the engine refused the command, an empty one that it took it. Just
    // the right margin is refused here; the other commands go to the real grid, so the test can
    // see that they still arrive.
    QString modify(const QString& command) override
    {
        if (command.startsWith(QStringLiteral("RizaZarori.Print.Margin.Right")))
            return QStringLiteral("line 1: bad value ");
        return DataStorePrintGrid::modify(command);
    }
};

// Rounds to whole units so that two geometries can be compared without tripping over fractions.
QSize pageSize(const rt::PageGeometry& g) { return QSizeF(g.width, g.height).toSize(); }

// Reads one property as an integer. describe() answers in text, and toInt() turns a text that is
// no number into 0.
int prop(const rt::DataStore& ds, const char* path) { return ds.describe(QString::fromLatin1(path)).toInt(); }

} // namespace

// The dialog that is open as a window (a modal one the test runs in).
w_pagesetup* openDialog();

namespace {

} // namespace

// init() and cleanup() run around every data row, so each row starts with a fresh printer
// "Office". A function named with _data fills the table for the test of the same name. A test may
// change m_printer before it opens a dialog, and the change is gone with the next init().
class TestPageSetup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void marginConversion_data();
    void marginConversion();
    void marginsRoundTrip_data();
    void marginsRoundTrip();
    void refusedMarginIsShown();
    void orientation_data();
    void orientation();
    void paperOfTheGrid();
    void choosingAPaper();
    void twoPapersOfOneName();
    void paperWithoutANumberIsItsSize();
    void printQuality_data();
    void printQuality();
    void printQualityIsApplied();
    void scale_data();
    void scale();
    void paperBins();
    void noBins();
    void cancelKeepsTheGrid();
    void noPrinterInstalled();
    void cancelPutsBackWhatWasApplied();
    void bestScale();
    void marginLineOverThePage_data();
    void marginLineOverThePage();
    void fieldsSkipWhenFull_data();
    void fieldsSkipWhenFull();

private:
    // Opens a dialog on store the way the preview does (without the modal
    // loop).
    std::unique_ptr<w_pagesetup> dialogFor(uo_printgrid& grid);

    // m_printer points into m_fake and is valid only until m_fake is assigned anew. m_scope is
    // built on m_fake as well; declared after it, it is also destroyed before it.
    FakePrinterSystem m_fake;
    FakePrinterSystem::Printer* m_printer = nullptr;
    std::unique_ptr<FakePrinterSystem::Scope> m_scope;
    std::unique_ptr<tarvo::test::ScriptedDialogs> m_dialogs;
};

void TestPageSetup::initTestCase()
{
    const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    // A failure here keeps Qt Test from running any of the test functions, and the loader's own
    // error text is printed as the reason.
    QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
}

void TestPageSetup::init()
{
    // The assignment drops the printers of the test before, so it has to come before m_printer is
    // taken from addPrinter().
    m_fake = FakePrinterSystem();
    m_printer = &m_fake.addPrinter({QStringLiteral("Office"), QStringLiteral("room 2"), {}, {}});
    // The sizes are in tenths of a millimetre: 2100 by 2970 is shown by the dialog as 210 by 297.
    m_printer->papers = {{1, QStringLiteral("Letter"), QSize(2159, 2794)},
                         {9, QStringLiteral("A4"), QSize(2100, 2970)},
                         {11, QStringLiteral("A5"), QSize(1480, 2100)}};
    m_printer->resolutions = {{300, 300}, {600, 600}};
    m_printer->bins = {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {4, QStringLiteral("C")}};
    m_printer->settings.fields = 0xffff;
    // This equals the second resolution above, so a dialog opened on the defaults selects entry 1
    // of the quality list.
    m_printer->settings.printQuality = 600;
    m_fake.setDefault(QStringLiteral("Office"));
    m_scope = std::make_unique<FakePrinterSystem::Scope>(m_fake);
    m_dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
}

void TestPageSetup::cleanup()
{
    // Taken down in the reverse order of init(): first the scripted dialogs, then the scope that
    // put the fake printers in place.
    m_dialogs.reset();
    m_scope.reset();
}

// Hands the grid over in the global message object, where open() picks it up. The message is
// cleared first so that nothing of an earlier opening is left in it. The caller owns the dialog
// and must keep the grid alive longer, which declaring the grid first ensures.
std::unique_ptr<w_pagesetup> TestPageSetup::dialogFor(uo_printgrid& grid)
{
    auto d = std::make_unique<w_pagesetup>();
    rt::message().clear();
    rt::message().setObject(&grid);
    d->open();
    return d;
}

void TestPageSetup::marginConversion_data()
{
    QTest::addColumn<QString>("cm");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("readBack");

    // A centimetre counts as 38 pixels, so 2.5 cm is 95. For 1.2 cm the product 45.6 is rounded to
    // 46, and 46 / 38 = 1.21 reads back as 1.2 with one decimal.
    QTest::newRow("2.5 cm") << QStringLiteral("2.5") << 95 << QStringLiteral("2.5");
    QTest::newRow("1.2 cm") << QStringLiteral("1.2") << 46 << QStringLiteral("1.2");
    QTest::newRow("0") << QStringLiteral("0") << 0 << QStringLiteral("0");
    QTest::newRow("100 cm") << QStringLiteral("100") << 3800 << QStringLiteral("100");
    QTest::newRow("no number") << QStringLiteral("abc") << 0 << QStringLiteral("0");
    // Typed values keep to the field's range instead of wrapping round.
    QTest::newRow("too large") << QStringLiteral("999.9") << 3800 << QStringLiteral("100");
    // The lower end of the range is 0, so a negative margin becomes no margin at all.
    QTest::newRow("negative") << QStringLiteral("-2") << 0 << QStringLiteral("0");
}

void TestPageSetup::marginConversion()
{
    QFETCH(QString, cm);
    QFETCH(int, pixels);
    QFETCH(QString, readBack);
    for (const Axis axis : {Axis::X, Axis::Y}) {
        const int units = w_pagesetup::marginUnits(cm, axis);
        // The expected value takes the pixel count from the table, so the rounding to whole pixels
        // is checked apart from the step from pixels to units.
        QCOMPARE(units, rt::pixelsToUnits(pixels, axis));
        QCOMPARE(w_pagesetup::marginText(units, axis), readBack);
    }
    // The axes convert separately.
    if (pixels == 95) {
        // The same 95 pixels make 434 units across and 380 down. A caller that passes the wrong
        // axis therefore gets a margin of the wrong width, not an error.
        QCOMPARE(w_pagesetup::marginUnits(cm, Axis::X), 434);
        QCOMPARE(w_pagesetup::marginUnits(cm, Axis::Y), 380);
    }
}

void TestPageSetup::marginsRoundTrip_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("2.5 everywhere") << "2.5"
                                    << "2.5"
                                    << "2.5"
                                    << "2.5";
    // Four different values show up a margin that is written to the wrong side, which equal values
    // would hide.
    QTest::newRow("mixed") << "1.2"
                           << "0.5"
                           << "3"
                           << "10.4";
}

void TestPageSetup::marginsRoundTrip()
{
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(QString, left);
    QFETCH(QString, right);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.margin.top=0 print.margin.bottom=0 print.margin.left=0 "
                                                "print.margin.right=0"))),
             1);
    DataStorePrintGrid grid(store);
    {
        auto d = dialogFor(grid);
        // Zero margins must arrive as the number 0 before anything is typed over them.
        QCOMPARE(d->em_top->value().toDouble(), 0.0);
        d->em_top->setValue(Value(top));
        d->em_bottom->setValue(Value(bottom));
        d->em_left->setValue(Value(left));
        d->em_right->setValue(Value(right));
        d->cb_apply->triggerClicked();
    }
    // Each prefix form reaches the engine.
    QCOMPARE(prop(store, "rizazarori.print.margin.top"), w_pagesetup::marginUnits(top, Axis::Y));
    QCOMPARE(prop(store, "rizazarori.print.margin.bottom"), w_pagesetup::marginUnits(bottom, Axis::Y));
    QCOMPARE(prop(store, "rizazarori.print.margin.left"), w_pagesetup::marginUnits(left, Axis::X));
    QCOMPARE(prop(store, "rizazarori.print.margin.right"), w_pagesetup::marginUnits(right, Axis::X));
    // The checks above use the dialog's own conversion on both sides. This one ties the result to
    // a fixed pixel count instead.
    if (left == u"2.5")
        QCOMPARE(prop(store, "rizazarori.print.margin.left"), rt::pixelsToUnits(95, Axis::X));
    // Reopened, the fields show what was typed, "0.5" with its zero.
    auto again = dialogFor(grid);
    QCOMPARE(again->em_top->text(), top);
    QCOMPARE(again->em_bottom->text(), bottom);
    QCOMPARE(again->em_left->text(), left);
    QCOMPARE(again->em_right->text(), right);
    QVERIFY(m_dialogs->messages().shown().isEmpty());
}

void TestPageSetup::refusedMarginIsShown()
{
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.margin.top=0 print.margin.bottom=0"))), 1);
    // The refusing grid wraps the same store, so the margins it does let through can be read
    // there.
    RefusingGrid grid(store);
    auto d = dialogFor(grid);
    d->em_right->setValue(Value("2"));
    d->em_bottom->setValue(Value("1"));
    d->cb_apply->triggerClicked();
    // One refused margin gives exactly one message, and its text begins with the engine's own
    // answer.
    QCOMPARE(m_dialogs->messages().shown().size(), 1);
    QCOMPARE(m_dialogs->messages().shown().at(0).title, QStringLiteral("输入错误！"));
    QCOMPARE(m_dialogs->messages().shown().at(0).text, QStringLiteral("line 1: bad value 不是一个有效的数字！"));
    // The margins after it are applied all the same.
    QCOMPARE(prop(store, "rizazarori.print.margin.bottom"), 152);
}

void TestPageSetup::orientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("applied");
    QTest::newRow("landscape") << 1 << true << 1;
    QTest::newRow("portrait") << 2 << false << 2;
    // The dialog has just two radio buttons, so orientation 0 shows as portrait, and Apply then
    // writes 2. The 0 does not survive an Apply even when the user touched nothing.
    QTest::newRow("printer default") << 0 << false << 2;
}

void TestPageSetup::orientation()
{
    QFETCH(int, orientation);
    QFETCH(bool, landscape);
    QFETCH(int, applied);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.orientation=%1").arg(orientation))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    QCOMPARE(d->rb_landscape->isChecked(), landscape);
    // Exactly one of the two buttons has to be checked, whatever the grid held.
    QCOMPARE(d->rb_portrait->isChecked(), !landscape);
    d->cb_apply->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.orientation"), applied);
}

void TestPageSetup::paperOfTheGrid()
{
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9"))), 1);
    DataStorePrintGrid grid(store);
    {
        auto d = dialogFor(grid);
        QCOMPARE(d->ddlb_papernames->count(), 3);
        QCOMPARE(d->ddlb_papernames->currentText(), QStringLiteral("A4"));
        QCOMPARE(d->em_paperwidth->text(), QStringLiteral("210"));
        QCOMPARE(d->em_paperheight->text(), QStringLiteral("297"));
        QVERIFY(!d->em_paperwidth->isEnabled());
        // The dialog keeps the chosen paper as a number of its own, apart from the list's index:
        // A4 is entry 1 here but paper 9.
        QCOMPARE(d->ii_papersize, int16_t(9));
        // Tabs count from 1, while the entries of the lists count from 0.
        QCOMPARE(d->tab_1->selectedTab(), 1);
        QCOMPARE(d->tab_1->pageCaption(1), QStringLiteral("页面"));
        QCOMPARE(d->tab_1->pageCaption(2), QStringLiteral("页边距"));
        QCOMPARE(d->tab_1->pageCaption(3), QStringLiteral("纸张来源"));
    }
    // A code the printer does not have: nothing selected, written back as it was.
    QCOMPARE(store.modify(QStringLiteral("rizazarori.print.paper.size=70")), QString());
    auto d = dialogFor(grid);
    // With no entry selected the size fields stay empty, but the dialog still remembers the 70.
    // Without that, OK would overwrite a paper set up for another printer.
    QCOMPARE(d->ddlb_papernames->currentIndex(), -1);
    QVERIFY(d->em_paperwidth->text().isEmpty());
    d->cb_ok->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.paper.size"), 70);
}

void TestPageSetup::choosingAPaper()
{
    // The grid's paper 9 is not among these, so the dialog opens with nothing selected. The order
    // matters: "Letter Small" stands before "Letter", so a search by the beginning of a name would
    // stop at the wrong entry.
    m_printer->papers = {{2, QStringLiteral("Letter Small"), QSize(2159, 2794)},
                         {1, QStringLiteral("Letter"), QSize(2160, 2790)},
                         {11, QStringLiteral("A5"), QSize(1480, 2100)}};
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9"))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    d->ddlb_papernames->setCurrentIndex(2);
    // The test calls the handler itself after it moves the selection; the size fields and
    // ii_papersize are checked after that call.
    d->ddlb_papernames_selectionchanged();
    QCOMPARE(d->em_paperwidth->text(), QStringLiteral("148"));
    QCOMPARE(d->em_paperheight->text(), QStringLiteral("210"));
    QCOMPARE(d->ii_papersize, int16_t(11));
    QCOMPARE(prop(store, "rizazarori.print.paper.size"), 9); // nothing before Apply
    // "Letter" below "Letter Small" is Letter, not the paper its name starts.
    d->ddlb_papernames->setCurrentIndex(1);
    d->ddlb_papernames_selectionchanged();
    QCOMPARE(d->ii_papersize, int16_t(1));
    QCOMPARE(d->em_paperwidth->text(), QStringLiteral("216"));
    QCOMPARE(d->em_paperheight->text(), QStringLiteral("279"));
    d->cb_apply->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.paper.size"), 1);
    // And the paper whose name a later one starts with stays itself.
    d->ddlb_papernames->setCurrentIndex(0);
    d->ddlb_papernames_selectionchanged();
    // Entry 0 has number 2 and entry 1 has number 1, so taking the index for the number would fail
    // here.
    QCOMPARE(d->ii_papersize, int16_t(2));
}

// A form of the printer (送货单) has no number the layout knows: applied, it
// is a page of its size, and Cancel puts the page before it back.
void TestPageSetup::paperWithoutANumberIsItsSize()
{
    // The second paper is 241 by 140 mm and its number 258 is the printer's own.
    m_printer->papers = {{9, QStringLiteral("A4"), QSize(2100, 2970)},
                         {258, QStringLiteral("送货单"), QSize(2410, 1400)}};
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9"))), 1);
    DataStorePrintGrid grid(store);
    QSize applied;
    // The timer is queued before the modal call and fires inside its loop, once the dialog is
    // open. The captured locals stay alive because openWithObject() returns only after the dialog
    // has closed.
    QTimer::singleShot(0, [&] {
        w_pagesetup* d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->ddlb_papernames->currentText(), QStringLiteral("A4"));
        d->ddlb_papernames->setCurrentIndex(1);
        d->ddlb_papernames_selectionchanged();
        d->rb_landscape->setChecked(true); // as the form lies
        d->cb_apply->triggerClicked();
        // The store gets 256 and not the printer's 258; the page is then found by its size, which
        // the geometry read next shows.
        QCOMPARE(prop(store, "rizazarori.print.paper.size"), 256);
        // The geometry has to be read before Cancel, which puts the A4 page back.
        applied = pageSize(rt::printGeometry(*store.layout()));
        d->cb_cancel->triggerClicked();
    });
    // The cast makes the message carry a uo_printgrid pointer, the same type that dialogFor()
    // hands over.
    rt::openWithObject(QStringLiteral("w_pagesetup"), static_cast<uo_printgrid*>(&grid));
    QCOMPARE(applied, pageSize(rt::PageGeometry::fromMillimetres(241, 140)));
    QCOMPARE(prop(store, "rizazarori.print.paper.size"), 9);
    // Checking the number alone would not do: the page itself must be A4 again, with nothing left
    // of the form's size.
    QCOMPARE(pageSize(rt::printGeometry(*store.layout())), pageSize(rt::PageGeometry::fromMillimetres(210, 297)));
}

void TestPageSetup::twoPapersOfOneName()
{
    m_printer->papers = {{5, QStringLiteral("Legal"), QSize(2159, 3556)},
                         {7, QStringLiteral("Legal"), QSize(2000, 3000)}};
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9"))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    // The second "Legal" is picked, yet the number found is 5 and not 7. The paper is looked up by
    // its name and the first match wins.
    d->ddlb_papernames->setCurrentIndex(1);
    d->ddlb_papernames_selectionchanged();
    QCOMPARE(d->ii_papersize, int16_t(5));
}

void TestPageSetup::printQuality_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("selected");
    QTest::newRow("600 dpi") << 600 << 1;
    // A driver may report a named quality as a negative number. It matches no resolution in the
    // list, so nothing is selected.
    QTest::newRow("named quality") << -4 << -1;
}

void TestPageSetup::printQuality()
{
    QFETCH(int, quality);
    QFETCH(int, selected);
    // Set before the dialog opens, because the selection is made from the driver's settings at
    // that moment.
    m_printer->settings.printQuality = quality;
    rt::DataStore store;
    QCOMPARE(store.create(layout(QString())), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    QCOMPARE(d->ddlb_printquality->count(), 2);
    // Each resolution of the printer becomes one entry, in the printer's order.
    QCOMPARE(d->ddlb_printquality->itemText(0), QStringLiteral("300 点/英寸"));
    QCOMPARE(d->ddlb_printquality->currentIndex(), selected);
}

void TestPageSetup::printQualityIsApplied()
{
    rt::DataStore store;
    QCOMPARE(store.create(layout(QString())), 1);
    DataStorePrintGrid grid(store);
    {
        // Nothing chosen: the grid prints at the driver's resolution.
        m_printer->settings.printQuality = -4;
        auto d = dialogFor(grid);
        d->cb_ok->triggerClicked();
        // With no entry selected, OK writes 0.
        QCOMPARE(prop(store, "rizazarori.print.quality"), 0);
    }
    // With 600 as the driver's setting entry 1 is preselected, so choosing entry 0 below is a real
    // change.
    m_printer->settings.printQuality = 600;
    auto d = dialogFor(grid);
    d->ddlb_printquality->setCurrentIndex(0);
    d->cb_ok->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.quality"), 300);
    // The job of that grid prints at the chosen resolution.
    QPrinter printer(QPrinter::HighResolution);
    // Goes from the stored layout to a real QPrinter, so the property is shown to have an effect
    // on the job and not just to be stored.
    rt::applyPrinterSettings(*store.layout(), printer);
    QCOMPARE(printer.resolution(), 300);
    // Cancel puts back what the setup found.
    bool applied = false;
    // The grid holds 300 by now. The callback applies 600, notes that it arrived and cancels, so
    // the 300 afterwards can come only from the undo.
    QTimer::singleShot(0, [&] {
        w_pagesetup* again = openDialog();
        QVERIFY(again);
        again->ddlb_printquality->setCurrentIndex(1);
        again->cb_apply->triggerClicked();
        applied = prop(store, "rizazarori.print.quality") == 600;
        again->cb_cancel->triggerClicked();
    });
    rt::openWithObject(QStringLiteral("w_pagesetup"), static_cast<uo_printgrid*>(&grid));
    QVERIFY(applied);
    QCOMPARE(prop(store, "rizazarori.print.quality"), 300);
}

void TestPageSetup::scale_data()
{
    QTest::addColumn<QString>("processing");
    QTest::addColumn<int>("applied");
    QTest::newRow("grid") << QStringLiteral("1") << 80;
    // For processing 3 the typed 80 is not what ends up in the grid: the zoom is 100 after Apply.
    QTest::newRow("graph") << QStringLiteral("3") << 100;
}

void TestPageSetup::scale()
{
    QFETCH(QString, processing);
    QFETCH(int, applied);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("zoom=75"))), 1);
    // layout() fixes processing at 0, so the kind under test is set afterwards. An empty answer
    // means the change was accepted.
    QCOMPARE(store.modify(QStringLiteral("rizazarori.processing=") + processing), QString());
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    // The field shows the grid's zoom for both kinds; they differ only in what Apply writes.
    QCOMPARE(d->em_scale->text(), QStringLiteral("75"));
    d->em_scale->setValue(Value(80));
    d->cb_apply->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.zoom"), applied);
}

void TestPageSetup::paperBins()
{
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.source=7"))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    // Three bins and one default entry in front of them. The default entry carries the first bin's
    // name in brackets, and the bins themselves start at row 1.
    QCOMPARE(d->lb_paperbins->count(), 4);
    QCOMPARE(d->lb_paperbins->item(0)->text(), QStringLiteral("默认纸盒 (A)"));
    QCOMPARE(d->lb_paperbins->item(3)->text(), QStringLiteral("C"));
    QCOMPARE(d->lb_paperbins->currentRow(), 0);
    // The default entry keeps the grid's source.
    d->cb_apply->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.paper.source"), 7);
    // Row 2 is the second bin because of the default entry at row 0. Its code happens to be 2 as
    // well, while C in row 3 has code 4.
    d->lb_paperbins->setCurrentRow(2); // B
    d->cb_apply->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.paper.source"), 2);
    // Opening again starts afresh: one default entry.
    auto again = dialogFor(grid);
    QCOMPARE(again->lb_paperbins->count(), 4);
}

void TestPageSetup::noBins()
{
    m_printer->bins.clear();
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.source=7"))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    // The default entry is there even without bins, with nothing between its brackets, and it
    // keeps the grid's source 7 on OK.
    QCOMPARE(d->lb_paperbins->count(), 1);
    QCOMPARE(d->lb_paperbins->item(0)->text(), QStringLiteral("默认纸盒 ()"));
    d->cb_ok->triggerClicked();
    QCOMPARE(prop(store, "rizazarori.print.paper.source"), 7);
}

void TestPageSetup::cancelKeepsTheGrid()
{
    rt::DataStore store;
    QCOMPARE(
        store.create(layout(QStringLiteral("print.paper.size=9 print.orientation=0 zoom=75 print.margin.left=100"))),
        1);
    // Comparing the whole layout text catches a change to any property. Orientation 0 is part of
    // the setup because an Apply would turn it into 2.
    const QString before = store.describe(QStringLiteral("rizazarori.syntax"));
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    d->rb_landscape->setChecked(true);
    d->em_left->setValue(Value("5"));
    d->em_scale->setValue(Value(200));
    // Nothing was applied, so Cancel has nothing to undo and the typed values are simply dropped.
    d->cb_cancel->triggerClicked();
    QCOMPARE(store.describe(QStringLiteral("rizazarori.syntax")), before);
}

void TestPageSetup::noPrinterInstalled()
{
    FakePrinterSystem none;
    // Lies on top of the scope from init() and ends with this function, before cleanup() removes
    // the outer one.
    FakePrinterSystem::Scope scope(none);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9"))), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    // The message comes while the dialog opens, before any button is pressed.
    QCOMPARE(m_dialogs->messages().shown().size(), 1);
    QCOMPARE(m_dialogs->messages().shown().at(0).title, QStringLiteral("信息"));
    QCOMPARE(m_dialogs->messages().shown().at(0).text,
             QStringLiteral("您的系统尚未安装打印机，请您先安装打印机后，再使用本功能！"));
    // Nothing was filled and the grid is not held.
    QVERIFY(d->idw_rizazaroritoprint == nullptr);
    QCOMPARE(d->ddlb_papernames->count(), 0);
}

// Takes the first top-level widget that is a setup dialog and still live, so one that is closed
// but not yet deleted is passed over. The answer is null when there is none, and callers check
// that before they touch a control.
w_pagesetup* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<w_pagesetup*>(w); d && d->isLive())
            return d;
    return nullptr;
}

void TestPageSetup::cancelPutsBackWhatWasApplied()
{
    rt::DataStore store;
    QCOMPARE(store.create(layout(QStringLiteral("print.paper.size=9 print.orientation=2 zoom=75 print.margin.left=100 "
                                                "print.margin.right=100 print.margin.top=40 print.margin.bottom=40"))),
             1);
    DataStorePrintGrid grid(store);
    // Stays false when the callback never ran or gave up early. A failed QVERIFY inside the lambda
    // leaves only the lambda, so the result is carried out and checked again after the modal call.
    bool applied = false;
    QTimer::singleShot(0, [&] {
        w_pagesetup* d = openDialog();
        QVERIFY(d);
        d->rb_landscape->setChecked(true);
        d->em_left->setValue(Value("5"));
        d->em_scale->setValue(Value(200));
        d->ddlb_papernames->setCurrentIndex(2);
        d->ddlb_papernames_selectionchanged();
        d->cb_apply->triggerClicked();
        // Read between Apply and Cancel, the only moment when the new values are in the store.
        // Entry 2 of the paper list is A5, number 11.
        applied = prop(store, "rizazarori.print.orientation") == 1 && prop(store, "rizazarori.zoom") == 200
            && prop(store, "rizazarori.print.paper.size") == 11;
        d->cb_cancel->triggerClicked();
    });
    rt::openWithObject(QStringLiteral("w_pagesetup"), static_cast<uo_printgrid*>(&grid));
    QVERIFY(applied);
    // The old values are back although Apply had already replaced them, so the dialog must have
    // kept them from its opening.
    QCOMPARE(prop(store, "rizazarori.print.orientation"), 2);
    QCOMPARE(prop(store, "rizazarori.zoom"), 75);
    QCOMPARE(prop(store, "rizazarori.print.paper.size"), 9);
    QCOMPARE(prop(store, "rizazarori.print.margin.left"), 100);

    // "确定" keeps what it applied.
    QTimer::singleShot(0, [&] {
        w_pagesetup* d = openDialog();
        QVERIFY(d);
        // The grid is portrait again after the Cancel, so the 1 at the end can come only from this
        // second opening.
        d->rb_landscape->setChecked(true);
        d->cb_ok->triggerClicked();
    });
    rt::openWithObject(QStringLiteral("w_pagesetup"), static_cast<uo_printgrid*>(&grid));
    QCOMPARE(prop(store, "rizazarori.print.orientation"), 1);
}

void TestPageSetup::bestScale()
{
    // A report twice as wide as an A4 page.
    const QString wide = QStringLiteral("release 1;\n"
                                        "rizazarori(units=0 processing=1 print.paper.size=9 print.orientation=2 "
                                        "print.margin.left=0 print.margin.right=0 zoom=100)\n"
                                        "detail(height=80)\n"
                                        "table(column=(type=char(20) name=code dbname=\"code\")\n"
                                        " retrieve=\"SELECT code FROM t\")\n"
                                        "column(name=code visible=\"1\" band=detail id=1 x=\"0\" y=\"8\" "
                                        "height=\"64\" width=\"5400\")\n");
    rt::DataStore store;
    QCOMPARE(store.create(wide), 1);
    store.insertRow(0);
    // The pages across as a print engine counts them: 5400 units on a page
    // 3600 wide at the zoom.
    struct CountingGrid : DataStorePrintGrid {
        using DataStorePrintGrid::DataStorePrintGrid;
        QString describe(const QString& request) override
        {
            // The page count is answered here because the result must not depend on a print
            // engine. The request is matched by its beginning and without regard to case;
            // everything else goes to the real grid.
            if (request.trimmed().startsWith(QStringLiteral("evaluate('PageCountAcross()'"), Qt::CaseInsensitive)) {
                // The zoom is read afresh for each request, so the count follows every zoom the
                // search tries.
                const double zoom = DataStorePrintGrid::describe(QStringLiteral("rizazarori.zoom")).toDouble();
                return QString::number(int(std::ceil(5400 * zoom / 100 / 3600)));
            }
            return DataStorePrintGrid::describe(request);
        }
    } grid(store);
    auto d = dialogFor(grid);
    QCOMPARE(d->em_scale->text(), QStringLiteral("100"));
    d->cb_1->triggerClicked();
    const int zoom = prop(store, "rizazarori.zoom");
    // At 66 the report is 5400 * 0.66 = 3564 units wide and fits on 3600. At 67 it is 3618 and
    // needs a second page.
    QCOMPARE(zoom, 66); // the largest zoom one page wide
    QCOMPARE(d->em_scale->text(), QString::number(zoom));
    // The radio buttons are not refreshed by the search.
    QVERIFY(d->rb_portrait->isChecked());
}

void TestPageSetup::marginLineOverThePage_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("line");
    QTest::newRow("top") << "em_top"
                         << "p_ht";
    QTest::newRow("bottom") << "em_bottom"
                            << "p_hb";
    QTest::newRow("left") << "em_left"
                          << "p_vl";
    QTest::newRow("right") << "em_right"
                           << "p_vr";
}

// The margin being typed is marked by its line, drawn over the page.
void TestPageSetup::marginLineOverThePage()
{
    QFETCH(QString, field);
    QFETCH(QString, line);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QString())), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    d->show();
    d->activateWindow();
    // A widget gets the keyboard focus only in an active window, and the line is shown for the
    // field that has the focus.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    // The margin fields are on the second tab and cannot take the focus while it is hidden.
    d->tab_1->selectTab(2);
    auto* edit = d->findChild<QWidget*>(field);
    auto* mark = d->findChild<QWidget*>(line);
    QVERIFY(edit && mark);
    edit->setFocus();
    QApplication::processEvents();
    QVERIFY(mark->isVisible());
    QWidget* page = mark->parentWidget();
    // One picture is taken of the page with all that is drawn on it, the other of the line alone.
    // Where they agree, nothing covers the line.
    const QImage shot = page->grab().toImage();
    const QImage own = mark->grab().toImage();
    const QPoint at = mark->geometry().center();
    // The line's geometry is in the page's coordinates, so its top left corner is subtracted to
    // find the same point in the line's own picture.
    QCOMPARE(shot.pixelColor(at), own.pixelColor(at - mark->geometry().topLeft()));
    // On a white page a white line would pass the comparison above even if it were hidden.
    QVERIFY(own.pixelColor(at - mark->geometry().topLeft()) != QColor(Qt::white));
}

// The scale and the margins take the focus on to the next control once
// every place of their mask is typed (the scale's three digits, a margin's
// three and its decimal); a key the mask refuses beeps and leaves the text.
void TestPageSetup::fieldsSkipWhenFull_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown"); // once the focus has gone
    QTest::addColumn<bool>("skipped");
    QTest::addColumn<int>("beeps");
    QTest::newRow("scale, three digits") << "em_scale"
                                         << "150"
                                         << "150" << true << 0;
    QTest::newRow("scale, two digits") << "em_scale"
                                       << "75"
                                       << "75" << false << 0;
    QTest::newRow("scale, a letter") << "em_scale"
                                     << "75a"
                                     << "75" << false << 1;
    QTest::newRow("margin, three digits and a decimal") << "em_top"
                                                        << "100.0"
                                                        << "100.0" << true << 0;
    // A leading zero takes a place like any other digit, so 012.5 fills the mask and the zero
    // stays in the text.
    QTest::newRow("margin, a zero first") << "em_bottom"
                                          << "012.5"
                                          << "012.5" << true << 0;
    QTest::newRow("margin, three digits") << "em_left"
                                          << "100"
                                          << "100" << false << 0;
    // One decimal is all the mask holds. The second 5 beeps, and the focus stays because the
    // places before the point are not all filled.
    QTest::newRow("margin, a second decimal") << "em_right"
                                              << "2.55"
                                              << "2.5" << false << 1;
    QTest::newRow("margin, a letter") << "em_top"
                                      << "1x"
                                      << "1" << false << 1;
}

void TestPageSetup::fieldsSkipWhenFull()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(bool, skipped);
    QFETCH(int, beeps);
    rt::DataStore store;
    QCOMPARE(store.create(layout(QString())), 1);
    DataStorePrintGrid grid(store);
    auto d = dialogFor(grid);
    d->show();
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    auto* edit = d->findChild<rt::MaskedSpinEdit*>(field);
    QVERIFY(edit);
    // The scale is on the first tab and the margins on the second; the field must be visible to
    // take the focus.
    d->tab_1->selectTab(field == u"em_scale" ? 1 : 2);
    // Where Tab goes from the field.
    edit->setFocus();
    // The neighbour is found by pressing Tab rather than by name, so the test keeps to whatever
    // tab order the dialog has.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next && !edit->hasFocus());
    edit->setFocus();
    QApplication::processEvents();
    QVERIFY(edit->hasFocus());
    // The counter is shared by the whole program and keeps running, so only the difference counts.
    const int before = rt::beepCount();
    QTest::keyClicks(edit, keys);
    QCOMPARE(rt::beepCount() - before, beeps);
    QCOMPARE(QApplication::focusWidget() == next, skipped);
    QCOMPARE(edit->hasFocus(), !skipped);
    // The text is compared after the field has lost the focus. Where it was not skipped, the focus
    // is moved on by hand.
    if (!skipped)
        next->setFocus();
    QCOMPARE(edit->text(), shown);
    // Nothing typed reaches the paper's size: it only shows.
    QVERIFY(!d->em_paperwidth->isEnabled());
    QVERIFY(!d->em_paperheight->isEnabled());
}

// The dialog is made of widgets and needs a QApplication, which QTEST_MAIN creates before the
// tests run. The moc output is included after it because the test class is declared in a .cpp.
QTEST_MAIN(TestPageSetup)
#include "test_pagesetup.moc"
