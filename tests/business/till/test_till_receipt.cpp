// The receipt of a stored till sale: the template the till settings name,
// checked in the PDF it prints; marked printed only when it printed.

#include "business/till/till_line.h"
#include "business/till/till_receipt.h"
#include "business/till/till_sale.h"
#include "business/till/till_settings.h"

#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/till/till_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_folder.h"
#include "tests/support/print_queues.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using rt::Decimal;
using tilltest::rows;
namespace till = bizcore::till;

class TestTillReceipt : public QObject {
    Q_OBJECT
    tilltest::Fixture fx;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/till-receipt-XXXXXX")};

    // A walk-in sale of n lines stored by the till's save; its number.
    static QString sale(int n)
    {
        QStringList names;
        for (int i = 1; i <= n; ++i)
            names << QStringLiteral("商品%1号").arg(i);
        return tilltest::storedSale(names);
    }
    void settings(const QByteArray& text)
    {
        QVERIFY(fx.folder->writeFile("PosSet.txt", text));
        QVERIFY(bizcore::TillSettings::load(bizcore::TillSettings::store()));
    }
    // The receipt of a sale printed without asking into the file pdf.
    static bizcore::PrintOutcome printTo(const QString& pdf, const QString& billNo, rt::DataStore& grid)
    {
        rt::PrintFileScope toFile(pdf);
        return till::printReceipt(billNo, grid, false);
    }
    QString isPrint(const QString& billNo)
    {
        return rows("SELECT COALESCE(IsPrint, '') FROM T_Bill WHERE BillNO = ?", {billNo}).value(0);
    }

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        QVERIFY(tilltest::loadLibraries());
    }
    void init()
    {
        QVERIFY(fx.setUp());
        till::takeReceiptFormats(); // as the till does when it opens
        gs_keytype = QStringLiteral("1");
        // The seeded receipt, filled to whole pages of five lines.
        QCOMPARE(rt::sqlca().execute("UPDATE T_Bill_Style SET Row = '5' WHERE ReportDw = 'POS小票'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
    }
    void cleanup() { fx.tearDown(); }

    void printsTheSale()
    {
        const QString no = sale(7);
        QVERIFY(!no.isEmpty());
        settings("Title\t杭州禾丰商贸有限公司\r\nModelName\tPOS小票\r\nPrinter\tPDF\r\n");
        rt::DataStore grid;
        const QString pdf = out.filePath(QStringLiteral("receipt.pdf"));
        const bizcore::PrintOutcome o = printTo(pdf, no, grid);
        QCOMPARE(o.result, PrintResult::Printed);
        QVERIFY(o.marked);
        QCOMPARE(isPrint(no), QStringLiteral("1"));
        // Row 5: seven lines numbered in key order and three filler lines.
        QCOMPARE(grid.rowCount(), 10);
        for (int r = 1; r <= 10; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), r <= 7 ? r : 0);
        QCOMPARE(grid.getItem(10, "t_billdetail_iid").toLong(), bizcore::kFillerLineKey);
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("杭州禾丰商贸有限公司")), qPrintable(text));
        qsizetype at = 0;
        for (int i = 1; i <= 7; ++i) {
            const qsizetype next = text.indexOf(QStringLiteral("商品%1号").arg(i));
            QVERIFY2(next > at, qPrintable(text));
            at = next;
        }
        QVERIFY(text.contains(QStringLiteral("28.00"))); // 1 + 2 + … + 7
    }

    // Quantities print in the quantity's format, prices and money in
    // theirs: 1.5 at 1.00 is "1.5", not the money's "1.50".
    void quantitiesInTheirOwnFormat()
    {
        const QString no = tilltest::storedSale({QStringLiteral("散装糖")}, *Decimal::parse(u"1.5"));
        QVERIFY(!no.isEmpty());
        settings("Title\t小店\r\nModelName\tPOS小票\r\nPrinter\tPDF\r\n");
        rt::DataStore grid;
        const QString pdf = out.filePath(QStringLiteral("quantity.pdf"));
        QCOMPARE(printTo(pdf, no, grid).result, PrintResult::Printed);
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(QRegularExpression(QStringLiteral("散装糖\\s+1\\.5\\s+1\\.00\\s+1\\.50")).match(text).hasMatch(),
                 qPrintable(text));
    }

    // As installed: the shipped settings name the shipped receipt, a roll
    // (Row 0) whose lines are numbered without filler lines; no shop name
    // typed prints none, neither a prompt nor the template's placeholder.
    void printsOnANewInstallation()
    {
        QFile shipped(tarvo::test::sourcePath(QStringLiteral("db/seed/PosSet.txt")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        settings(shipped.readAll());
        QCOMPARE(rt::sqlca().execute("UPDATE T_Bill_Style SET Row = '0' WHERE ReportDw = 'POS小票'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        const QString no = sale(3);
        rt::DataStore grid;
        const QString pdf = out.filePath(QStringLiteral("installed.pdf"));
        const bizcore::PrintOutcome o = printTo(pdf, no, grid);
        QCOMPARE(o.result, PrintResult::Printed);
        QCOMPARE(isPrint(no), QStringLiteral("1"));
        QCOMPARE(grid.rowCount(), 3);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), r);
        QCOMPARE(grid.describe(QStringLiteral("t_title.text")), QString());
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("商品3号")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("门店名称")) && !text.contains(QStringLiteral("请输入")), qPrintable(text));
        // Each line starts with its number, apart from its name.
        for (int i = 1; i <= 3; ++i)
            QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s+商品%1号").arg(i)).match(text).hasMatch(),
                     qPrintable(text));
    }

    // On the queues: the receipt's text as the program sent it, through a
    // queue of the test's own; on the machine's PDF queue a new file with
    // the pages and the page size of the receipt printed to a file.
    void onTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine (scripts/start-printing)");
        tarvo::test::SocketQueue own;
        if (!own.isReady() && geteuid() != 0)
            QSKIP("making a print queue takes root (lpadmin)");
        QVERIFY2(own.isReady(), qPrintable(own.error()));
        const QString no = sale(7);
        const QByteArray set = "Title\t杭州禾丰商贸有限公司\r\nModelName\tPOS小票\r\nPrinter\t";
        settings(set + own.name().toUtf8() + "\r\n");
        rt::DataStore grid;
        QCOMPARE(till::printReceipt(no, grid, false).result, PrintResult::Printed);
        QCOMPARE(isPrint(no), QStringLiteral("1"));
        const QList<QByteArray> jobs = own.waitForJobs(1);
        QCOMPARE(jobs.size(), 1);
        const QString text = tarvo::test::pdfBytesText(jobs.first());
        QVERIFY2(text.contains(no), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("杭州禾丰商贸有限公司")));
        QVERIFY(text.indexOf(QStringLiteral("商品1号")) < text.indexOf(QStringLiteral("商品7号")));

        const QString file = out.filePath(QStringLiteral("receipt.pdf"));
        {
            rt::PrintFileScope toFile(file);
            QCOMPARE(till::printReceipt(no, grid, false).result, PrintResult::Printed);
        }
        const tarvo::test::QueuedPdf expected = tarvo::test::pdfInfo(file);
        QVERIFY(expected.pages >= 1);
        tarvo::test::PdfQueueWatch watch;
        settings(set + "PDF\r\n");
        QCOMPARE(till::printReceipt(no, grid, false).result, PrintResult::Printed);
        // Other tests' jobs may land first: the receipt is the new file of the file's pages and size.
        const tarvo::test::QueuedPdf made = watch.firstMatching([&expected](const tarvo::test::QueuedPdf& q) {
            return q.pages == expected.pages && qAbs(q.pageSize.width() - expected.pageSize.width()) < 2
                   && qAbs(q.pageSize.height() - expected.pageSize.height()) < 2;
        });
        QVERIFY2(!made.path.isEmpty(), qPrintable(tarvo::test::pdfQueueFolder() + u' ' + expected.pageText()));
    }

    void previewClosedUnprintedMarksNothing()
    {
        const QString no = sale(2);
        settings("ModelName\tPOS小票\r\nPrinter\tPDF\r\n");
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '42'"), 0);
        QCOMPARE(rt::sqlca().commit(), 0);
        QStringList opened;
        tarvo::test::closeNextModal(&opened);
        rt::DataStore grid;
        const bizcore::PrintOutcome o = till::printReceipt(no, grid);
        QCOMPARE(o.result, PrintResult::PreviewedOnly);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(isPrint(no), QString());
    }

    // A receipt asked for that cannot print says why; nothing is marked.
    void noTemplateNamed_data()
    {
        QTest::addColumn<QByteArray>("posSet");
        QTest::addColumn<QString>("message");
        QTest::newRow("no setting") << QByteArray() << "没有设置小票模板，小票没有打印！";
        QTest::newRow("unknown name") << QByteArray("ModelName\t没有这个模板\r\n")
                                      << "小票模板不存在，小票没有打印！（没有这个模板）";
    }
    void noTemplateNamed()
    {
        QFETCH(QByteArray, posSet);
        QFETCH(QString, message);
        const QString no = sale(1);
        settings(posSet);
        gv_styleid = 0;
        rt::DataStore grid;
        const bizcore::PrintOutcome o = till::printReceipt(no, grid);
        QCOMPARE(o.result, PrintResult::Cancelled);
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{message});
        QCOMPARE(o.message, message);
        QCOMPARE(isPrint(no), QString());
        QCOMPARE(gv_styleid, 0);
    }

    // No "Printer" setting: the printer set-up asks, and the job prints on
    // the printer chosen there; Cancel prints nothing.
    void withoutAPrinterSettingTheSetUpAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("OK on PDF") << 1 << int(PrintResult::Printed);
        QTest::newRow("Cancel") << 0 << int(PrintResult::Cancelled);
    }
    void withoutAPrinterSettingTheSetUpAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        const QString no = sale(2);
        settings("ModelName\tPOS小票\r\n");
        QCOMPARE(rt::sqlca().execute("UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"), 0); // no preview
        QCOMPARE(rt::sqlca().commit(), 0);
        fx.dialogs->answerPrinterSetup(answer);
        fx.dialogs->choosePrinter(QStringLiteral("PDF"), 2);
        rt::DataStore grid;
        bizcore::PrintOutcome o;
        {
            rt::PrintFileScope toFile(out.filePath(QStringLiteral("asked.pdf")));
            o = till::printReceipt(no, grid);
        }
        QCOMPARE(int(o.result), result);
        QCOMPARE(fx.dialogs->printerSetups(), 1);
        QCOMPARE(isPrint(no), answer ? QStringLiteral("1") : QString());
        if (answer) {
            QCOMPARE(grid.describe(QStringLiteral("rizazarori.print.printername")), QStringLiteral("PDF"));
            QCOMPARE(grid.describe(QStringLiteral("rizazarori.print.copies")), QStringLiteral("2"));
        }
    }
};

QTEST_MAIN(TestTillReceipt)
#include "test_till_receipt.moc"
