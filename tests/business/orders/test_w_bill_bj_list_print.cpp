// The quotation list's print: template 72 while it holds no layout falls
// back to the built-in one, paged by its Row; the lines come numbered and
// filled to whole pages, in traditional characters when asked; only a job
// that printed marks the quotation. Also on the machine's PDF queue.

#include "business/orders/w_bill_bj_list.h"
#include "business/templates/template_store.h"

#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/orders/quotation_fixture.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using quotetest::rows;
using quotetest::run;


namespace {

// The left edge of the leftmost word on the PDF's first page, in points.
double leftmostText(const QString& pdf)
{
    // With -bbox pdftotext writes each word with its box in points, and the final dash sends that
    // to standard output, where the expression picks out the xMin values.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\""));
    // The value stays at 1e9 when no word is found. The caller checks the text of the same PDF
    // first, so an empty page has failed before the margin is measured.
    double least = 1e9;
    for (auto it = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
        least = std::min(least, it.next().captured(1).toDouble());
    return least;
}

} // namespace

// A case seeds one quotation, opens the list on it and calls ue_print, mostly inside a
// PrintFileScope that sends the job to a PDF in the temporary folder. The result is then checked
// in up to three places: the print grid, the IsPrint mark and the text of the PDF.
class TestQuotationListPrint : public QObject {
    Q_OBJECT

    quotetest::Fixture fx;
    QTemporaryDir out;
    w_bill_bj_list* list = nullptr;

    void seed(int lineCount)
    {
        QList<quotetest::Line> ls;
        for (int i = 1; i <= lineCount; ++i)
            ls << quotetest::Line{QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')),
                                  i == 1 ? QStringLiteral("苹果") : QStringLiteral("货品%1").arg(i), "1",
                                  QString::number(i)};
        auto grid = quotetest::lines(ls);
        const auto saved = fx.save(quotetest::head("C1", "甲"), *grid);
        QVERIFY2(saved.ok, qPrintable(saved.message));
    }
    void openList()
    {
        list = rt::open(QStringLiteral("w_bill_bj_list")).as<w_bill_bj_list>();
        QVERIFY(list);
        QApplication::processEvents();
        QVERIFY(list->dw_bill->rowCount() >= 1);
        // ue_print works on the current row, so one is set here. The preview is switched off so
        // that the job goes straight to the printer or the file.
        list->dw_bill->setRow(1);
        list->printChoice.preview = 0;
    }
    // A null mark reads as ~, which keeps a quotation that was never marked apart from one marked
    // with an empty text.
    QString isPrint() const { return rows("SELECT COALESCE(IsPrint, '~') FROM T_Bill_Bj").value(0); }

private slots:
    void initTestCase()
    {
        // The PDFs are deleted at the end of the run unless TARVO_KEEP_OUTPUT is set.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        // When this check fails, Qt Test runs none of the cases.
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        // Ten rows to a page is what the expected totals below rest on, so it is fixed for each
        // case.
        QVERIFY(run("UPDATE T_Bill_Style SET Row = '10' WHERE IID = 72"));
        QCOMPARE(rt::sqlca().commit(), 0);
        gi_isprintbig = 0;
    }
    void cleanup()
    {
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        QApplication::processEvents();
        gi_isprintbig = 0;
        fx.tearDown();
    }

    void noCurrentRowPrintsNothing()
    {
        seed(2);
        // January lies outside the month the list opens on, so the grid stays empty. That is also
        // why openList is not used here: it insists on at least one row.
        QVERIFY(run("UPDATE T_Bill_Bj SET NDate = '2026-01-01 00:00:00'"));
        QCOMPARE(rt::sqlca().commit(), 0);
        list = rt::open(QStringLiteral("w_bill_bj_list")).as<w_bill_bj_list>();
        QVERIFY(list);
        QCOMPARE(list->dw_bill->rowCount(), 0);
        rt::PrintFileScope toFile(out.filePath("none.pdf"));
        list->ue_print();
        QVERIFY(!QFileInfo::exists(out.filePath("none.pdf")));
        QCOMPARE(isPrint(), QStringLiteral("~"));
        QVERIFY(fx.dialogs->messages().texts().isEmpty());
    }

    void builtInNumberedAndFilled_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("big");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("first");
        // Totals are rounded up to whole pages of 10: 23 lines give 30 rows, 20 lines fill two
        // pages exactly and get no filler, and 3 lines give 10.
        QTest::newRow("23 lines") << 23 << 0 << 30 << "苹果";
        QTest::newRow("20 lines, no filler") << 20 << 0 << 20 << "苹果";
        QTest::newRow("traditional") << 3 << 1 << 10 << "蘋果";
    }
    void builtInNumberedAndFilled()
    {
        QFETCH(int, lines);
        QFETCH(int, big);
        QFETCH(int, total);
        QFETCH(QString, first);
        seed(lines);
        openList();
        // Set after the window has opened, so the choice of characters has to be read at printing
        // time.
        gi_isprintbig = big;
        {
            // The inner block ends the redirection before the PDF is read back.
            rt::PrintFileScope toFile(out.filePath("quote.pdf"));
            list->ue_print();
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        QVERIFY(list->lastPrint.printed());
        rt::DataStore& grid = list->dw_print->dataStore();
        QCOMPARE(grid.rowCount(), total);
        QCOMPARE(grid.getItemString(1, "productname"), first);
        // Real lines are numbered from 1 and filler rows read as 0: with 23 lines, rows 24 to 30
        // carry no number.
        for (int r = 1; r <= total; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), qint64(r <= lines ? r : 0));
        // In the order stored.
        QCOMPARE(grid.getItemString(lines, "productid"), QStringLiteral("P%1").arg(lines, 2, 10, QChar(u'0')));
        QCOMPARE(isPrint(), QStringLiteral("1"));
        // The mark has to reach the open grid as well as the table, without a refresh by the test.
        QCOMPARE(list->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        const QString text = tarvo::test::pdfText(out.filePath("quote.pdf"));
        QVERIFY2(text.contains(first), qPrintable(text));
        // The count printed is that of the real lines, 23 and not 30, so fillers must stay out of
        // it.
        QVERIFY2(text.contains(QStringLiteral("%1种商品").arg(lines)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("(甲)报价单")), qPrintable(text));
        QVERIFY2(text.contains(big ? QStringLiteral("產品名稱") : QStringLiteral("产品名称")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Bj2026030001")));
        // The template's left margin (0.5 cm) stands before the first column.
        QVERIFY2(leftmostText(out.filePath("quote.pdf")) >= 0.45 / 2.54 * 72,
                 qPrintable(QString::number(leftmostText(out.filePath("quote.pdf")))));
        if (lines == 23 && !big) {
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"),
                               QStringLiteral("1"), QStringLiteral("-singlefile"), out.filePath("quote.pdf"),
                               tarvo::test::screenPath("quotation_pdf_margin")});
        }
    }

    // A cancelled printer set-up prints nothing and marks nothing.
    void cancelledIsNotMarked()
    {
        seed(2);
        openList();
        // No PrintFileScope is open here, so the printer set-up is asked for, and 0 answers it
        // with cancel.
        fx.dialogs->answerPrinterSetup(0);
        list->ue_print();
        QVERIFY(!list->lastPrint.printed());
        QCOMPARE(isPrint(), QStringLiteral("~"));
        QCOMPARE(list->dw_bill->getItemString(1, "isprint"), QString());
    }

    // A layout stored in template 72 is the one printed.
    void storedTemplateIsUsed()
    {
        QFile f(QStringLiteral(TARVO_SOURCE_DIR "/business/orders/layouts/dw_bill_bj_print.dwo"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString layout = QString::fromUtf8(f.readAll());
        // The caption is changed so that the stored layout can be told from the built-in one in
        // the printed text.
        layout.replace(QStringLiteral("'报价单'"), QStringLiteral("'询价回复'"));
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("报价单"), layout));
        QCOMPARE(rt::sqlca().commit(), 0);
        seed(2);
        openList();
        {
            rt::PrintFileScope toFile(out.filePath("stored.pdf"));
            list->ue_print();
        }
        QCOMPARE(list->lastPrint.templateId, 72);
        QVERIFY(tarvo::test::pdfText(out.filePath("stored.pdf")).contains(QStringLiteral("询价回复")));
    }

    // On the machine's PDF queue: 23 lines, Row 10: 30 rows.
    void toTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        seed(23);
        openList();
        list->printChoice.printer = QStringLiteral("PDF");
        // The watch is made before printing, so that PDFs already lying in the queue's folder do
        // not count as new ones.
        const tarvo::test::PdfQueueWatch watch;
        list->ue_print();
        QVERIFY(list->lastPrint.printed());
        QCOMPARE(list->dw_print->dataStore().rowCount(), 30);
        QCOMPARE(isPrint(), QStringLiteral("1"));
        // The new file is looked for by the quotation's number, and exactly one is expected.
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, rows("SELECT BillNO FROM T_Bill_Bj").value(0));
        QVERIFY2(queued.size() == 1, qPrintable(tarvo::test::pdfQueueFolder()));
        const QString made = queued.first().path;
        QTest::qWait(500); // the queue finishes writing
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {made});
        info.waitForFinished(30000);
        QVERIFY(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]"))
                    .match(QString::fromUtf8(info.readAllStandardOutput()))
                    .hasMatch());
        // The queue's files carry no text to read back: they are looked at.
        if (!qEnvironmentVariableIsEmpty("TARVO_QUOTE_PNG"))
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                           QStringLiteral("80"), QStringLiteral("-f"),
                                                           QStringLiteral("1"), QStringLiteral("-singlefile"), made,
                                                           qEnvironmentVariable("TARVO_QUOTE_PNG")});
    }
};

QTEST_MAIN(TestQuotationListPrint)
#include "test_w_bill_bj_list_print.moc"
