// The networked labels printed to the CUPS "PDF" queue as the window prints
// them, two a row on the built-in sheet and one a row on the shipped kind
// "13" template, and read back off the queue's file.

#include "business/templates/w_bill_style.h"
#include "client/globals.h"
#include "common/w_printview.h"
#include "pos/labels/w_barcode_print.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/devices/devices_fixture.h"
#include "tests/pos/pos_fixture.h"
#include "tests/pos/returns_fixture.h"
#include "tests/support/label_scan.h"
#include "tests/support/print_queues.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace postest;

namespace {

// Picks the template iid in the next template picker (0: cancels it).
void pick(int iid)
{
    // whenModal only registers the handler, so pick must be called before the click that opens the
    // picker. With iid 0 the handler presses cancel and returns, and the lookups below are never
    // reached.
    devtest::whenModal<w_bill_style>([iid](w_bill_style* p) {
        if (iid == 0) {
            p->cb_cancel->triggerClicked();
            return;
        }
        // The picker offers the kind "13" templates only: the first edition's label is not among them.
        QCOMPARE(p->dw_style->find(QStringLiteral("iid = 9932"), 1, p->dw_style->rowCount()), 0);
        // Rows count from 1 and find gives 0 for no match, as the check on 9932 above relies on,
        // so a row above 0 means that the template is listed. The row has to be current before OK
        // is pressed, since OK takes no argument that names the template.
        const int row = p->dw_style->find(QStringLiteral("iid = %1").arg(iid), 1, p->dw_style->rowCount());
        QVERIFY(row > 0);
        p->dw_style->setRow(row);
        p->cb_ok->triggerClicked();
    });
}

} // namespace

// Every test starts from the same committed state: a System.ini that names the queue "PDF", three
// products whose codes start with L, and the templates 9931 and 9932. Each test then drives the
// real label window, setting the amounts, answering the picker and looking at the preview. A test
// that needs another printer setting rewrites System.ini before it opens the window.
class TestLabelsPrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(rettest::loadPosWindows()); }
    void init()
    {
        QVERIFY(fx.setUp());
        // The file is written whole, so a test that changes the printer has to repeat the [Server]
        // section too.
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"),
                                     "[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=1\r\nSysType=1\r\n"
                                     "[Print]\r\nBarCodePrinter=PDF\r\n"));
        // The leading L of the product codes is what the tests select by: they give these rows an
        // amount of 1 and the other listed rows 0. TM is the text of the barcode, so L1 comes back
        // from the scanner as "CODE-128:L1CODE".
        QVERIFY(run(db(),
                    "INSERT INTO T_Product (IID, RegID, ProductID, ProductName, Spell, Unit, Price, TM) VALUES "
                    "(701, '1', 'L1', '标签甲', 'BQJ', '个', 5, 'L1CODE'), "
                    "(702, '1', 'L2', '标签乙', 'BQY', '个', 6, 'L2CODE'), "
                    "(703, '1', 'L3', '标签丙', 'BQB', '个', 7, 'L3CODE')"));
        // The shop's copy of the shipped kind "13" template.
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, DwSyntax, BillType) SELECT 9932, '1', "
                    "StyleName, 'S1标签', DwSyntax, BillType FROM T_Bill_Style WHERE IID = 5"));
        // Template 9931 is a copy of row 9930 under shop 1. INSERT ... SELECT adds nothing and
        // raises no SQL error when the source row is absent; that would first show in pick(9931),
        // where find gives 0.
        QVERIFY(run(db(),
                    "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, DwSyntax, BillWidth, BillHeight, "
                    "BillTop, BillLeft, MoveTop, MoveLeft, Row, BillType, IsDefault) SELECT 9931, '1', StyleName, "
                    "ReportDw, DwSyntax, BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft, Row, "
                    "BillType, IsDefault FROM T_Bill_Style WHERE IID = 9930"));
        // Committed before a window opens, because a rollback during the test would otherwise take
        // the seeded rows with it. commit gives 0 on success.
        QCOMPARE(db().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void bothSheetsOnTheQueue_data();
    void bothSheetsOnTheQueue();
    void barcodeThatNamesNoFile();
    void printerAndTemplate_data();
    void printerAndTemplate();

private:
    Fixture fx;
};

void TestLabelsPrint::bothSheetsOnTheQueue_data()
{
    QTest::addColumn<int>("templateId"); // 0: none chosen, the built-in sheet
    QTest::newRow("two a row, built in") << 0;
    QTest::newRow("one a row, the kind 13 template") << 9931;
}

// Prints for real and judges the result by what a scanner reads from the queue's PDF, so it needs
// the tools and the queue and skips without them. The same three codes are expected from both
// sheets; how they are spread over rows is not checked here.
void TestLabelsPrint::bothSheetsOnTheQueue()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        QSKIP("zbarimg or CUPS is not installed");
    QProcess lp;
    // Only standard output is searched for the queue's name. If lpstat cannot answer within ten
    // seconds, nothing is found there and the test skips instead of failing.
    lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
    lp.waitForFinished(10000);
    if (!QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
        QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
    QFETCH(int, templateId);
    // Has to exist before the dialog prints, so that the job's file counts as new.
    const tarvo::test::PdfQueueWatch watch;
    bool opened = false;
    devtest::runDialog<pos::w_barcode_print>(QStringLiteral("pos::w_barcode_print"), [&](pos::w_barcode_print* w) {
        // The refresh fills the product list, so it comes before the loop that sets the amounts.
        // An amount is the number of labels wanted: 1 for L1, L2 and L3 and 0 for the other
        // products makes three labels.
        w->ue_refresh();
        for (int r = 1; r <= w->dw_product->rowCount(); ++r)
            w->dw_product->setItem(r, QStringLiteral("amount"),
                                   rt::Value(w->dw_product->getItemString(r, "productid").startsWith(u'L') ? 1 : 0));
        // Both handlers are registered before the click, in the order in which the windows appear:
        // first the picker, then the preview. The click does not come back until those modal
        // windows are closed.
        pick(templateId);
        devtest::whenModal<w_printview>([&opened](w_printview* v) {
            opened = true;
            v->ue_print();
        });
        w->cb_print->triggerClicked();
    });
    // Without this check a preview that never came up would pass unnoticed here, since its handler
    // would simply not have run.
    QVERIFY(opened);
    QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
    // Kept in sorted order, because the scanned codes are sorted before they are compared. The
    // part before the colon is the scanner's name for the symbology.
    const QStringList want{"CODE-128:L1CODE", "CODE-128:L2CODE", "CODE-128:L3CODE"};
    // Other tests' jobs may land beside this one: the job is a new file whose codes scan as printed.
    const tarvo::test::QueuedPdf mine = watch.firstMatching([&want](const tarvo::test::QueuedPdf& q) {
        // A file matches only if it holds exactly these three codes: one label too many, one
        // missing or one unreadable makes the lists differ.
        QStringList codes = tarvo::test::scanPdfPages(q.path);
        codes.sort();
        return codes == want;
    });
    QVERIFY2(!mine.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder()));
}

void TestLabelsPrint::printerAndTemplate_data()
{
    QTest::addColumn<QString>("printer"); // "BarCodePrinter" of System.ini
    QTest::addColumn<int>("templateId");
    QTest::addColumn<QString>("said"); // the message's beginning; "" none
    QTest::addColumn<int>("setups");   // printer set-ups asked
    QTest::addColumn<bool>("previewed");
    QTest::newRow("the label printer is the job's") << "PDF" << 0 << "" << 0 << true;
    QTest::newRow("the label printer not installed")
        << "没有这台打印机" << 0 << "条码打印机没有安装，没有打印：没有这台打印机" << 0 << false;
    // With no printer named the set-up dialog is asked once. The test answers it with 0, the
    // cancel, so there is neither a preview nor a message.
    QTest::newRow("none set: the user is asked, and cancels") << "" << 0 << "" << 1 << false;
    QTest::newRow("a template that does not parse: named, the built-in label printed")
        << "PDF" << 9933 << "打印模板“坏标签”(9933)格式不正确，改用内置标签打印！" << 0 << true;
}

// Runs the window once for each printer setting and checks four outcomes together: the message,
// the number of set-up dialogs, whether the preview opened, and which printer the job has. Nothing
// is sent to a queue, as the preview is left through ue_exit.
void TestLabelsPrint::printerAndTemplate()
{
    QFETCH(QString, printer);
    QFETCH(int, templateId);
    QFETCH(QString, said);
    QFETCH(int, setups);
    QFETCH(bool, previewed);
    QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"),
                                 "[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=1\r\nSysType=1\r\n"
                                 "[Print]\r\nBarCodePrinter="
                                     + printer.toUtf8() + "\r\n"));
    // The syntax text breaks off inside its column list, with parentheses left open, so it cannot
    // be parsed. Its BillType '13' still gets it into the picker. The row is added for each data
    // row, but only the one with templateId 9933 picks it.
    QVERIFY(run(db(),
                "INSERT INTO T_Bill_Style (IID, RegID, StyleName, ReportDw, DwSyntax, BillType) VALUES "
                "(9933, '1', '坏标签', '坏标签', 'release 1; table(column=(type=char(50) name=pid', '13')"));
    QCOMPARE(db().commit(), 0);
    // Set before the window runs, since the set-up dialog is asked while the print click is being
    // handled.
    fx.dialogs->answerPrinterSetup(0);
    bool opened = false;
    QString jobPrinter;
    devtest::runDialog<pos::w_barcode_print>(QStringLiteral("pos::w_barcode_print"), [&](pos::w_barcode_print* w) {
        w->ue_refresh();
        for (int r = 1; r <= w->dw_product->rowCount(); ++r)
            w->dw_product->setItem(r, QStringLiteral("amount"),
                                   rt::Value(w->dw_product->getItemString(r, "productid") == u"L1" ? 1 : 0));
        pick(templateId);
        devtest::whenModal<w_printview>([&](w_printview* v) {
            opened = true;
            // Read while the preview is up and copied out, because the window is not available
            // once runDialog has returned. In the rows without a preview this handler never runs
            // and jobPrinter stays empty.
            jobPrinter = w->dw_print2->describe(QStringLiteral("rizazarori.print.printername"));
            v->ue_exit();
        });
        w->cb_print->triggerClicked();
    });
    const QStringList texts = fx.dialogs->messages().texts();
    // The count is exact, so a second message fails the test even if the first is the expected
    // one. The text is compared by its beginning only.
    QCOMPARE(texts.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty())
        QVERIFY2(texts.first().startsWith(said), qPrintable(texts.first()));
    QCOMPARE(fx.dialogs->printerSetups(), setups);
    QCOMPARE(opened, previewed);
    if (previewed)
        QCOMPARE(jobPrinter, printer);
}

// A barcode holding a slash names no picture: the run prints every label,
// that product's without its picture, and says so once the sheet was shown.
void TestLabelsPrint::barcodeThatNamesNoFile()
{
    // No label printer named: the set-up is answered, the sheet previewed.
    QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"),
                                 "[Server]\r\nServer=localhost\r\nDbVer=0\r\nLang=1\r\nSysType=1\r\n"));
    // The pictures are named after the barcode text, as L1CODE.bmp below shows. In "L2/CODE" the
    // slash would be read as a folder separator, so no file can have that name.
    QVERIFY(run(db(), "UPDATE T_Product SET TM = 'L2/CODE' WHERE RegID = '1' AND ProductID = 'L2'"));
    QCOMPARE(db().commit(), 0);
    bool opened = false;
    QStringList labels;
    devtest::runDialog<pos::w_barcode_print>(QStringLiteral("pos::w_barcode_print"), [&](pos::w_barcode_print* w) {
        w->ue_refresh();
        for (int r = 1; r <= w->dw_product->rowCount(); ++r)
            w->dw_product->setItem(r, QStringLiteral("amount"),
                                   rt::Value(w->dw_product->getItemString(r, "productid").startsWith(u'L') ? 1 : 0));
        pick(0);
        devtest::whenModal<w_printview>([&](w_printview* v) {
            opened = true;
            // Checked while the preview is open: the list must still be empty here, which proves
            // that the message about L2 comes after the sheet was shown and does not hold it up.
            QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
            v->ue_exit();
        });
        // The sheet can be read after the click because the preview is closed by then and the
        // label window is still open. Three labels fill one row and half of the next, so tm2 of
        // row 2 is empty and is passed over when the labels are collected.
        QTest::mouseClick(w->cb_print, Qt::LeftButton);
        // The built-in sheet, two labels a row.
        for (int r = 1; r <= w->dw_print2->rowCount(); ++r)
            for (const char* c : {"tm1", "tm2"})
                if (const QString tm = w->dw_print2->getItemString(r, QString::fromLatin1(c)); !tm.isEmpty())
                    labels << tm;
    });
    QVERIFY(opened);
    QCOMPARE(labels, (QStringList{"L1CODE", "L2/CODE", "L3CODE"}));
    QCOMPARE(fx.dialogs->messages().texts(),
             QStringList{"条码含有不能用作文件名的字符（\\ / :），这些标签没有条码图片：\nL2 L2/CODE"});
    const QStringList pictures = QDir(fx.folder->filePath(QStringLiteral("BarCode"))).entryList(QDir::Files);
    QVERIFY(pictures.contains(QStringLiteral("L1CODE.bmp")));
    QVERIFY(pictures.contains(QStringLiteral("L3CODE.bmp")));
    // Filtered by part of the name, so a picture stored under an altered name such as L2_CODE.bmp
    // would be caught as well.
    QCOMPARE(pictures.filter(QStringLiteral("L2")), QStringList{});
}

// QTEST_MAIN supplies main() with a QApplication, which the windows need. The .moc include below
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLabelsPrint)
#include "test_labels_print.moc"
