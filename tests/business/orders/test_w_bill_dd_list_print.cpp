// The sales-order list's print through template 71: a template without a
// layout is named and nothing is marked; a stored one goes to the preview
// with the current order's lines numbered and filled to its Row, on the
// layout's own side margins, in traditional characters after "打印繁体",
// and only a job printed from the preview marks the order.

#include "business/orders/w_bill_dd_list.h"
#include "business/delivery/w_bill_print_select.h"
#include "business/templates/template_store.h"
#include "common/w_printview.h"

#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/orders/order_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using ordertest::rows;
using ordertest::run;

namespace {

// The order's lines with a title and a line-number column: enough of a
// template to see what the print put into it.
const char* kLayout = R"(release 1;
rizazarori(units=0 processing=0 print.paper.size=256 print.paper.width=2410 print.paper.height=1400 print.margin.left=210 print.margin.right=160 color=16777215)
header(height=200 color="536870912")
detail(height=72 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=long name=t_billdddetail_iid dbname="t_billdddetail.IID")
 column=(type=long name=sortid dbname="SortID")
 column=(type=char(50) name=productname dbname="t_billdddetail.ProductName")
 column=(type=decimal(6) name=amount dbname="t_billdddetail.Amount")
 column=(type=decimal(6) name=price dbname="t_billdddetail.Price")
 retrieve="SELECT t_billdddetail.IID, 0 AS SortID, t_billdddetail.ProductName, t_billdddetail.Amount, t_billdddetail.Price FROM t_billdddetail WHERE t_billdddetail.BillNO = :ls_BillNO"
 arguments=(("ls_BillNO", string)))
text(name=t_title band=header alignment="2" text="公司名称" border="0" color="0" x="0" y="10" height="100" width="2400" font.face="黑体" font.height="-18" background.mode="1" background.color="553648127")
column(name=sortid band=detail id=2 alignment="2" border="0" color="0" x="10" y="4" height="64" width="150" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=productname band=detail id=3 alignment="0" border="0" color="0" x="170" y="4" height="64" width="800" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=amount band=detail id=4 alignment="1" border="0" color="0" x="980" y="4" height="64" width="300" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=price band=detail id=5 alignment="1" border="0" color="0" x="1290" y="4" height="64" width="300" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
)";

} // namespace

// Prints one seeded order per test through the list's print event. Because the preview and the
// chooser appear while ue_print() is still running, timers started beforehand answer them;
// afterwards the tests look at the filled print grid, the PDF and the order's print mark. Tests
// that change the template or an option commit that before they print.
class TestOrderListPrint : public QObject {
    Q_OBJECT

    ordertest::Fixture fx;
    // Holds the PDFs of the whole run. Each is read or looked for right after its print, so a data
    // row may reuse the name of the one before.
    QTemporaryDir out;
    w_bill_dd_list* list = nullptr;

    // Stores one order with the given number of lines. The first product is 苹果, whose traditional
    // form 蘋果 differs, and the others are numbered: three lines give 苹果, 货2 and 货3.
    void seedOrder(int lineCount)
    {
        QList<ordertest::Line> ls;
        for (int i = 1; i <= lineCount; ++i)
            ls << ordertest::Line{QStringLiteral("P%1").arg(i), i == 1 ? QStringLiteral("苹果") : QStringLiteral("货%1").arg(i),
                                  "1", "2"};
        auto grid = ordertest::lines(ls);
        const auto saved = fx.save(ordertest::head(QStringLiteral("C1"), QStringLiteral("甲")), *grid);
        QVERIFY2(saved.ok, qPrintable(saved.message));
    }
    void openList()
    {
        list = rt::open(QStringLiteral("w_bill_dd_list")).as<w_bill_dd_list>();
        QVERIFY(list);
        QApplication::processEvents();
        QVERIFY(list->dw_bill->rowCount() >= 1);
        // ue_print() prints the current order, so a row must be current before a test calls it.
        list->dw_bill->setRow(1);
    }
    // Needs no key, since the tests store a single order each. Comparing with "1" lets both NULL
    // and 0 pass as not printed.
    QString isPrint() const { return rows("SELECT IsPrint FROM T_Bill_Dd").value(0); } // "~" for NULL

    // The preview, when it opens (after any chooser): printed from its
    // 打印, or closed; previews counts the previews answered.
    QPointer<QTimer> previewAnswer;
    // Lets a test tell a print that went through the preview from one that never showed it.
    int previews = 0;
    // Call it before ue_print(). Every 10 ms it looks through the top-level windows for a live,
    // visible preview and answers the first one it finds, once; windows that come earlier, such as
    // the chooser, are passed over.
    void answerPreview(bool print)
    {
        previewAnswer = new QTimer(this);
        previewAnswer->setInterval(10);
        connect(previewAnswer, &QTimer::timeout, this, [this, print] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive() && p->isVisible()) {
                    // Given up before the preview is answered; the deletion waits because this
                    // code runs in the timer's own signal.
                    previewAnswer->deleteLater();
                    ++previews;
                    print ? p->ue_print() : p->ue_exit();
                    return;
                }
        });
        previewAnswer->start();
    }

private slots:
    void initTestCase()
    {
        // The folder is removed after the run unless TARVO_KEEP_OUTPUT is set, so that the PDFs
        // can be looked at.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        // Taken from the build's own bin folder; a library that loads but lacks its entry point
        // fails the run here and not in the middle of a print.
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(ordertest::setOption("42", "否"));
        // This name is expected in place of the layout's title text, and it has a character that
        // changes in traditional script: 号 becomes 號.
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '示例商号' WHERE KeyName = '公司名称'"));
        QCOMPARE(rt::sqlca().commit(), 0);
        // Global, and set to 1 by the traditional data rows, so each test starts from simplified.
        gi_isprintbig = 0;
    }
    void cleanup()
    {
        // A timer whose preview never came would otherwise answer that of the next test. If it has
        // already deleted itself, the guarded pointer is null and this does nothing.
        delete previewAnswer;
        previews = 0;
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    // Template 71 missing, or holding a layout that does not parse: named,
    // nothing printed or marked.
    void missingOrBrokenTemplateIsNamed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no row") << "missing";
        QTest::newRow("broken layout") << "broken";
    }
    void missingOrBrokenTemplateIsNamed()
    {
        QFETCH(QString, how);
        if (how == "missing")
            QVERIFY(run("DELETE FROM T_Bill_Style WHERE IID = 71"));
        else
            QCOMPARE(rt::sqlca().execute(QStringLiteral("UPDATE T_Bill_Style SET DwSyntax = ? WHERE IID = 71"),
                                         {rt::Value::blob(bizcore::TemplateStore::encode(
                                             QStringLiteral("release 1;\r\ntable(column=(type=long")))}),
                     0);
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(2);
        openList();
        // Sends what is printed to this file until the end of the scope.
        rt::PrintFileScope toFile(out.filePath("none.pdf"));
        // No preview answer is set up: the message must come before any preview opens.
        list->ue_print();
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY2(fx.dialogs->messages().texts().first().contains(QStringLiteral("71")),
                 qPrintable(fx.dialogs->messages().texts().first()));
        // The file must not even have been started.
        QVERIFY(!QFileInfo::exists(out.filePath("none.pdf")));
        QVERIFY(isPrint() != QStringLiteral("1"));
    }

    // The seeded template holds no layout: the order prints on the built-in
    // one it names. 25 lines, two left out in the chooser: 23 numbered
    // lines filled to three pages of 10.
    void builtInLayout_data()
    {
        QTest::addColumn<int>("big");
        QTest::newRow("simplified") << 0;
        QTest::newRow("traditional") << 1;
    }
    void builtInLayout()
    {
        QFETCH(int, big);
        // Lines per page: the print is filled with empty rows up to a multiple of 10.
        QVERIFY(run("UPDATE T_Bill_Style SET Row = '10' WHERE IID = 71"));
        // Turns on the chooser that lets lines be left out of the print.
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '是' WHERE KeyName = '打印项目可选'"));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(25);
        openList();
        // Set with the list already open, so it has to be read when printing.
        gi_isprintbig = big;
        // The chooser: lines 2 and 5 unticked.
        QStringList leftOut;
        // Answers the chooser, while answerPreview() below sets up a separate timer for the
        // preview; both must be running before ue_print() is called.
        auto* timer = new QTimer(this);
        timer->setInterval(10);
        connect(timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<w_bill_print_select*>(QApplication::activeModalWidget());
            if (!d)
                return;
            timer->stop();
            for (int r : {2, 5}) {
                // Names are taken from the chooser's own rows, to be looked for in the PDF later.
                leftOut << d->dw_print->getItemString(r, "productname");
                d->dw_print->setItem(r, "checkit", rt::Value(qint64(0)));
            }
            d->cb_ok_clicked();
        });
        timer->start();
        const QString pdf = out.filePath(QStringLiteral("builtin%1.pdf").arg(big));
        {
            rt::PrintFileScope toFile(pdf);
            answerPreview(true);
            list->ue_print();
        }
        timer->deleteLater();
        QCOMPARE(previews, 1);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        QCOMPARE(leftOut.size(), 2);
        // The grid keeps its rows after the print, so its contents can be checked directly.
        rt::DataStore& grid = list->dw_print->dataStore();
        QCOMPARE(grid.dataObject(), QStringLiteral("dw_bill_dd_print"));
        QCOMPARE(grid.columnCount(), 71);
        // 25 lines less 2 are 23, filled up to the next multiple of 10.
        QCOMPARE(grid.rowCount(), 30);
        // Numbering runs on without gaps over the lines left in, 1 to 23; the 7 filling rows have
        // 0.
        for (int r = 1; r <= 30; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), qint64(r <= 23 ? r : 0));
        QCOMPARE(grid.getItemString(1, "productname"), big ? QStringLiteral("蘋果") : QStringLiteral("苹果"));
        QCOMPARE(isPrint(), QStringLiteral("1"));
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(big ? QStringLiteral("示例商號") : QStringLiteral("示例商号")), qPrintable(text));
        QVERIFY2(text.contains(big ? QStringLiteral("蘋果") : QStringLiteral("苹果")), qPrintable(text));
        // A plain search for 货2 would also hit 货20, so the name is looked for with the line end or
        // blank that would follow it.
        for (const QString& name : leftOut)
            QVERIFY2(!text.contains(name + u'\n') && !text.contains(name + u' '), qPrintable(name));
        // The last line is still there, so leaving two out has not cut the end off.
        QVERIFY(text.contains(big ? QStringLiteral("貨25") : QStringLiteral("货25")));
        QVERIFY(text.contains(QStringLiteral("管理员"))); // the preparer, f_getuser()
    }

    // A job that does not print marks nothing.
    void failedJobMarksNothing()
    {
        seedOrder(2);
        openList();
        // The job goes to a printer the machine does not have, and without a print file to catch
        // it.
        list->printChoice.printer = QStringLiteral("NoSuchPrinter");
        answerPreview(true);
        list->ue_print();
        // The preview did open and was told to print, so what fails is the job itself.
        QCOMPARE(previews, 1);
        QVERIFY(isPrint() != QStringLiteral("1"));
        // The row on screen must stay unmarked too, not just the stored order.
        QVERIFY(list->dw_bill->getItemString(1, "isprint") != QStringLiteral("1"));
    }

    // To the machine's CUPS queue "PDF": 23 lines on the built-in layout; the
    // queue's first page is the picture of the print.
    void toTheCupsQueue()
    {
        // Asks the system for the queue first; without it, or without lpstat, the test is skipped
        // and not failed.
        QProcess lp;
        lp.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
        if (!lp.waitForFinished(10000) || !QString::fromUtf8(lp.readAllStandardOutput()).contains(u"PDF"))
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(run("UPDATE T_Bill_Style SET Row = '10' WHERE IID = 71"));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(23);
        openList();
        list->printChoice.printer = QStringLiteral("PDF");
        // Created before the print, so that files already in the queue's folder are not taken for
        // the new one.
        const tarvo::test::PdfQueueWatch watch;
        answerPreview(true);
        list->ue_print();
        QCOMPARE(isPrint(), QStringLiteral("1"));
        QCOMPARE(list->dw_print->rowCount(), 30);
        // Waits for one new file and picks it by the order's number.
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, rows("SELECT BillNO FROM T_Bill_Dd").value(0));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        const QString made = queued.first().path;
        // The queue writes its file in its own time, so it is read only once the size has stayed
        // the same for half a second. Starting from -1 forces at least one such wait.
        for (qint64 size = -1; size != QFileInfo(made).size();) {
            size = QFileInfo(made).size();
            QTest::qWait(500);
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {made});
        info.waitForFinished(30000);
        const QRegularExpressionMatch pages
            = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        QVERIFY(pages.hasMatch());
        QVERIFY(pages.captured(1).toInt() >= 1);
        QProcess png;
        const QString screens = tarvo::test::screensFolder();
        QDir().mkpath(screens);
        // Renders page 1 only, at 80 dots per inch; -singlefile keeps the page number out of the
        // name, giving order_print.png.
        png.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                               QStringLiteral("1"), QStringLiteral("-singlefile"), made,
                                               screens + QStringLiteral("/order_print")});
        QVERIFY(png.waitForFinished(60000) && png.exitCode() == 0);
        QVERIFY(QFileInfo::exists(screens + QStringLiteral("/order_print.png")));
    }

    // Option 42 off or on, the order goes to the preview; closed there it
    // prints nothing and marks nothing.
    void closedPreviewMarksNothing_data()
    {
        QTest::addColumn<QString>("option42");
        QTest::newRow("option 42 否") << "否";
        QTest::newRow("option 42 是") << "是";
    }
    void closedPreviewMarksNothing()
    {
        QFETCH(QString, option42);
        // Replaces the 否 set by init(), so the test runs with the option both ways.
        QVERIFY(ordertest::setOption("42", option42));
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("订单"), QString::fromUtf8(kLayout)));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(2);
        openList();
        {
            rt::PrintFileScope toFile(out.filePath("closed.pdf"));
            // The preview is closed instead of printed.
            answerPreview(false);
            list->ue_print();
        }
        QCOMPARE(previews, 1);
        QVERIFY(!QFileInfo::exists(out.filePath("closed.pdf")));
        QVERIFY(isPrint() != QStringLiteral("1"));
        // Checked in the list's row as well as in the database, because a print marks both.
        QVERIFY(list->dw_bill->getItemString(1, "isprint") != QStringLiteral("1"));
    }

    // The order prints on its template's page: a two-line order on the
    // built-in layout, 24.1 × 14 cm, is one page of that size in the preview
    // and on paper, with the layout's own side margins.
    void printsOnTheTemplatesPage()
    {
        // The sizes are stored in centimetres as text: 24.1 by 14 must come out as 241 by 140 mm.
        QVERIFY(run("UPDATE T_Bill_Style SET BillWidth = '24.1', BillHeight = '14', BillTop = '0.5', BillLeft = "
                    "'0.5', Row = '8' WHERE IID = 71"));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(2);
        openList();
        QString shown;
        // A second timer notes the preview's page. It starts first and runs at 5 ms against the 10
        // ms of answerPreview(), so it reads the page before the preview is printed and gone.
        auto* look = new QTimer(this);
        look->setInterval(5);
        connect(look, &QTimer::timeout, this, [&shown, look] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<w_printview*>(top); p && p->isLive() && p->isVisible()) {
                    shown = p->dw_print->describe("rizazarori.print.paper.size") + u' '
                        + p->dw_print->describe("rizazarori.print.custompage.width") + u' '
                        + p->dw_print->describe("rizazarori.print.custompage.length");
                    // One reading is enough; the timer is deleted after the print.
                    look->stop();
                }
        });
        look->start();
        {
            rt::PrintFileScope toFile(out.filePath("page.pdf"));
            answerPreview(true);
            list->ue_print();
        }
        delete look;
        QCOMPARE(previews, 1);
        QCOMPARE(shown, QStringLiteral("256 241 140"));
        const rt::DataStore& grid = list->dw_print->dataStore();
        // An untouched copy of the built-in layout to compare with: the side margin must still be
        // the layout's own, although the template sets BillLeft to 0.5.
        rt::DataStore plain;
        plain.setDataObject(QStringLiteral("dw_bill_dd_print"));
        QCOMPARE(grid.describe("rizazarori.print.margin.left"), plain.describe("rizazarori.print.margin.left"));
        QCOMPARE(grid.describe("rizazarori.print.margin.top"), QStringLiteral("30"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {out.filePath("page.pdf")});
        QVERIFY(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(text));
        // pdfinfo gives the page size in points, 72 to the inch.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
        QVERIFY2(size.hasMatch(), qPrintable(text));
        // 241 × 140 mm in points, to a millimetre.
        QVERIFY2(qAbs(size.captured(1).toDouble() - 241 * 72 / 25.4) < 3, qPrintable(text));
        // 140 mm are about 396.9 points and 241 mm about 683.1; the 3 points allowed are a little
        // over a millimetre.
        QVERIFY2(qAbs(size.captured(2).toDouble() - 140 * 72 / 25.4) < 3, qPrintable(text));
    }

    void printsNumberedAndFilled_data()
    {
        QTest::addColumn<int>("big");
        QTest::addColumn<QString>("first");
        QTest::newRow("simplified") << 0 << "苹果";
        QTest::newRow("traditional") << 1 << "蘋果";
    }
    void printsNumberedAndFilled()
    {
        QFETCH(int, big);
        QFETCH(QString, first);
        // Stores kLayout as the template's layout, so the print uses it and not the built-in one.
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("订单"), QString::fromUtf8(kLayout)));
        QVERIFY(run("UPDATE T_Bill_Style SET Row = '10' WHERE IID = 71"));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(3);
        openList();
        gi_isprintbig = big;
        {
            rt::PrintFileScope toFile(out.filePath("order.pdf"));
            answerPreview(true);
            list->ue_print();
        }
        QCOMPARE(previews, 1);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        rt::DataStore& grid = list->dw_print->dataStore();
        // Three lines are filled up to one full page of 10.
        QCOMPARE(grid.rowCount(), 10);
        // The 210 and 160 are the margins written in kLayout; printing must not replace them with
        // the template's own settings.
        QCOMPARE(grid.describe("rizazarori.print.margin.left"), QStringLiteral("210"));
        QCOMPARE(grid.describe("rizazarori.print.margin.right"), QStringLiteral("160"));
        QCOMPARE(grid.getItemString(1, "productname"), first);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), qint64(r));
        // The title held 公司名称 in the layout; it now shows the company name from the options,
        // converted like the products when big is 1.
        QCOMPARE(grid.describe("t_title.text"), big ? QStringLiteral("示例商號") : QStringLiteral("示例商号"));
        QCOMPARE(isPrint(), QStringLiteral("1"));
        // The list shows the mark at once, without being reopened.
        QCOMPARE(list->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        QVERIFY(tarvo::test::pdfText(out.filePath("order.pdf")).contains(first));
    }
};

// Supplies main() for this test program; the moc file included below goes with the class declared
// in this source file.
QTEST_MAIN(TestOrderListPrint)
#include "test_w_bill_dd_list_print.moc"
