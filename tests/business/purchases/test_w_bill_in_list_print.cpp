// The purchase list's print and design on the purchase templates (kind
// "4"): which template, what the page shows (company title, the
// supplier's own number, lines numbered and filled to whole pages, the
// purchase formats, traditional characters), that only a printed job marks
// the purchase, and the console's print to the CUPS PDF queue.

#include "business/purchases/w_bill_in_list.h"
#include "business/templates/template_store.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/libraries.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/support/database.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"
#include "tests/support/print_queues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using purchasetest::head;
using purchasetest::lines;
using purchasetest::rows;
using purchasetest::run;

namespace {

QStringList opened;

// Stands in for the designer: notes what it was opened on.
class StandIn : public rt::ResponseWindow {
public:
    void open() override
    {
        opened << QStringLiteral("w_edit:") + rt::message().stringParm.toString();
        QTimer::singleShot(0, this, [this] { rt::close(this); });
    }
};

} // namespace

class TestPurchaseListPrint : public QObject {
    Q_OBJECT
    purchasetest::Fixture fx;
    QTemporaryDir out;
    QPointer<w_bill_in_list> w;
    QStringList picks; // the kinds the picker was asked for
    int pickAnswer = 0;

    // A purchase of n lines, the supplier's own number "YS-88".
    qint64 purchase(int n)
    {
        QList<purchasetest::Line> ls;
        for (int i = 1; i <= n; ++i)
            ls << purchasetest::Line{QStringLiteral("P%1").arg(i),
                                     i == 1 ? QStringLiteral("钢管") : QStringLiteral("钢板%1").arg(i), "2", "12.5"};
        auto grid = lines(ls);
        auto h = head(QStringLiteral("S1"), QStringLiteral("华东钢材"));
        h.inBillNo = QStringLiteral("YS-88");
        const bizcore::StoreOutcome o = fx.save(h, *grid);
        return o.ok ? o.iid : -1;
    }
    bool openList()
    {
        gi_menuid = 2001;
        gs_menuname = QStringLiteral("采购管理");
        w = rt::open(QStringLiteral("w_bill_in_list")).as<w_bill_in_list>();
        if (!w)
            return false;
        QApplication::processEvents();
        w->printChoice.pickTemplate = [this](const QString& kind) {
            picks << kind;
            return pickAnswer;
        };
        w->dw_bill->setRow(1);
        return w->dw_bill->rowCount() > 0;
    }
    QString isPrint() const { return rows("SELECT COALESCE(IsPrint, '~') FROM T_BillIn").value(0); }
    // A copy of the shipped purchase template; its IID.
    int secondTemplate(const QString& text = {})
    {
        bizcore::TemplateStore store;
        int iid = 0;
        const QString layout = text.isEmpty() ? store.layoutById(2).text : text;
        return store.create(QStringLiteral("入库单(二)"), QStringLiteral("4"), layout, &iid) == 1 ? iid : 0;
    }

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
        if (!rt::ClassRegistry::global().findClass(QStringLiteral("w_edit"))) {
            rt::ClassEntry e;
            e.name = QStringLiteral("w_edit");
            e.library = QStringLiteral("tests");
            e.kind = rt::ClassKind::Window;
            e.openMode = rt::OpenMode::NewInstance;
            e.factory = [] { return static_cast<QObject*>(new StandIn); };
            rt::ClassRegistry::global().addClass(e);
        }
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '示例商贸' WHERE KeyName = '公司名称';"
                    "UPDATE T_Sys_Option SET KeyData = '否' WHERE IID = '42'"));
        gi_isprintbig = 0;
        picks.clear();
        opened.clear();
        pickAnswer = 0;
    }
    void cleanup()
    {
        if (w)
            rt::close(w);
        QApplication::processEvents();
        fx.tearDown();
    }

    // The kind's only template is taken without asking; none or several
    // ask the picker, whose cancel prints, marks and opens nothing.
    void templateChoice_data()
    {
        QTest::addColumn<int>("templates");
        QTest::addColumn<int>("answer"); // the picker's: 0 cancel, 1 the first, 2 the second
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("used"); // 0 none, else which of the two
        QTest::newRow("none, cancelled") << 0 << 0 << true << 0;
        QTest::newRow("one") << 1 << 0 << false << 1;
        QTest::newRow("two, cancelled") << 2 << 0 << true << 0;
        QTest::newRow("two, the second") << 2 << 2 << true << 2;
    }
    void templateChoice()
    {
        QFETCH(int, templates);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, used);
        QVERIFY(purchase(2) > 0);
        const int second = templates == 2 ? secondTemplate() : 0;
        if (templates == 2)
            QVERIFY(second > 2);
        if (templates == 0)
            QVERIFY(run("UPDATE T_Bill_Style SET BillType = '40' WHERE BillType = '4'"));
        QVERIFY(openList());
        pickAnswer = answer == 0 ? 0 : answer == 1 ? 2 : second;
        const int expected = used == 0 ? 0 : used == 1 ? 2 : second;
        {
            rt::PrintFileScope toFile(out.filePath(QStringLiteral("choice.pdf")));
            w->ue_print();
        }
        QCOMPARE(picks, asked ? QStringList{"4"} : QStringList{});
        QCOMPARE(w->lastPrint.templateId, expected);
        QCOMPARE(isPrint(), expected ? QStringLiteral("1") : QStringLiteral("~"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        // The designer the same way, on the template's ReportDw.
        picks.clear();
        w->ue_sj();
        QApplication::processEvents();
        QCOMPARE(picks, asked ? QStringList{"4"} : QStringList{});
        const QString name = expected ? bizcore::TemplateStore().nameOf(expected).toString() : QString();
        QCOMPARE(opened, expected ? QStringList{"w_edit:" + name} : QStringList{});
        if (expected == 2)
            QCOMPARE(name, QStringLiteral("入库单"));
    }

    // The page on the shipped template: the company as title, the
    // supplier's own number, ten lines numbered and filled with the blank
    // lines that fit the page with the totals (a sixth, on the way to Row
    // 8's second page, would carry the totals onto a page whose head names
    // no supplier), the purchase formats, 制单人员 left blank to sign.
    void printsThePage()
    {
        const QString user = gs_username;
        gs_username = QStringLiteral("周制单");
        QVERIFY(purchase(10) > 0);
        gs_username = QStringLiteral("另一人"); // who prints is not who made it
        const auto restore = qScopeGuard([user] { gs_username = user; });
        QVERIFY(run("UPDATE T_Bill_Col SET ShowFormat = '#,##0.000' WHERE TableFlag = '4' AND ColName = 'Price'"));
        QVERIFY(openList());
        const QString pdf = out.filePath(QStringLiteral("purchase.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->ue_print();
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        QVERIFY(w->lastPrint.printed());
        QCOMPARE(w->lastPrint.templateId, 2);
        QCOMPARE(w->lastPrint.lines, 10);
        QCOMPARE(w->lastPrint.fillers, 5);
        rt::DataStore& grid = w->dw_print->dataStore();
        QCOMPARE(grid.rowCount(), 15);
        for (int r = 1; r <= 10; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), qint64(r));
        QCOMPARE(grid.getItem(11, "sortid").toLong(), qint64(0));
        QCOMPARE(grid.describe("price.format"), QStringLiteral("#,##0.000;-#,##0.000; "));
        QCOMPARE(grid.describe("amount.format"), QStringLiteral("##,##0.##;-##,##0.##; ")); // the seeded setting
        QCOMPARE(grid.describe("t_title.text"), QStringLiteral("示例商贸"));
        QCOMPARE(grid.describe("t_zd.text"), QString()); // 制单人员 is signed by hand
        QCOMPARE(isPrint(), QStringLiteral("1"));
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        const QString text = tarvo::test::pdfText(pdf);
        for (const char* t : {"示例商贸", "原始单号", "YS-88", "华东钢材", "钢管", "钢板10", "12.500", "25.00",
                              "产品名称", "贰佰伍拾元"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + text));
        QVERIFY2(!text.contains(QStringLiteral("周制单")), qPrintable(text));
        QVERIFY(QProcess::execute(QStringLiteral("pdfinfo"), {pdf}) == 0);
    }

    // gi_isprintbig 1: texts, character columns and the company title in
    // traditional characters; numbers as they are.
    void traditional()
    {
        QVERIFY(purchase(2) > 0);
        QVERIFY(openList());
        gi_isprintbig = 1;
        const QString pdf = out.filePath(QStringLiteral("big.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            w->ue_print();
        }
        rt::DataStore& grid = w->dw_print->dataStore();
        QCOMPARE(grid.describe("t_title.text"), QStringLiteral("示例商貿"));
        QCOMPARE(grid.getItemString(1, "productname"), QStringLiteral("鋼管"));
        const QString text = tarvo::test::pdfText(pdf);
        for (const char* t : {"產品名稱", "鋼管", "原始單號", "25.00"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + u'\n' + text));
        QCOMPARE(isPrint(), QStringLiteral("1"));
    }

    // Nothing printed, nothing marked: a cancelled printer set-up, a preview
    // closed without printing, a template that does not parse (named).
    void unprintedMarksNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("set-up cancelled") << "setup";
        QTest::newRow("preview closed") << "preview";
        QTest::newRow("broken template") << "broken";
    }
    void unprintedMarksNothing()
    {
        QFETCH(QString, how);
        QVERIFY(purchase(2) > 0);
        if (how == u"broken")
            QVERIFY(run("UPDATE T_Bill_Style SET DwSyntax = 'release 1; table(column=(type=long' WHERE IID = 2"));
        if (how == u"preview")
            QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '是' WHERE IID = '42'"));
        QVERIFY(openList());
        QStringList modal;
        if (how == u"setup")
            fx.dialogs->answerPrinterSetup(0);
        else
            w->printChoice.printer = QStringLiteral("PDF");
        if (how == u"preview")
            tarvo::test::closeNextModal(&modal);
        rt::PrintFileScope toFile(out.filePath(QStringLiteral("none.pdf")));
        w->ue_print();
        QCOMPARE(isPrint(), QStringLiteral("~"));
        QCOMPARE(w->dw_bill->getItemString(1, "isprint"), QString());
        QVERIFY(!w->lastPrint.printed());
        if (how == u"preview")
            QCOMPARE(modal.size(), 1);
        if (how == u"broken") {
            QCOMPARE(fx.dialogs->messages().texts().size(), 1);
            QVERIFY2(fx.dialogs->messages().texts().first().contains(QStringLiteral("“入库单”(2)")),
                     qPrintable(fx.dialogs->messages().texts().first()));
        }
    }

    // The console prints a purchase on the machine's PDF queue without a
    // window, in traditional characters with --big, and marks it: a job
    // titled with its number, one landscape page of 241 × 140 mm as the
    // template lays it out.
    void consoleToTheCupsQueue()
    {
        if (!tarvo::test::havePdfQueue())
            QSKIP("no CUPS queue \"PDF\" on this machine");
        QVERIFY(purchase(10) > 0);
        const QString billNo = rows("SELECT BillNO FROM T_BillIn").first();
        QCOMPARE(rt::sqlca().commit(), 0);
        const QString db = tarvo::test::databaseParm(fx.dbPath());
        rt::sqlca().disconnect();
        const tarvo::test::PdfQueueWatch watch;
        QProcess console;
        console.setWorkingDirectory(fx.folder->path());
        console.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-dw"),
                      {"print", "--db", db, "--kind", "purchase", "--note", billNo, "--printer", "PDF", "--big"});
        QVERIFY(console.waitForFinished(60000));
        const QString said = QString::fromUtf8(console.readAllStandardOutput() + console.readAllStandardError());
        QVERIFY2(console.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.startsWith(QStringLiteral("Printed")) && said.contains(QStringLiteral("lines 10"))
                     && said.contains(QStringLiteral("filler lines 5"))
                     && said.contains(QStringLiteral("marked printed")),
                 qPrintable(said));
        QCOMPARE(rt::sqlca().connect(db), 0);
        QCOMPARE(isPrint(), QStringLiteral("1"));
        const QList<tarvo::test::QueuedPdf> queued = watch.newFiles(1, billNo);
        QVERIFY2(queued.size() == 1, qPrintable(billNo + u' ' + tarvo::test::pdfQueueFolder()));
        QCOMPARE(queued.first().pages, 1);
        QVERIFY2(queued.first().isPageMm(241, 140), qPrintable(queued.first().pageText()));
        const QString made = queued.first().path;
        if (!qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"))
            QFile::copy(made, out.filePath(QStringLiteral("queue.pdf")));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestPurchaseListPrint t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_w_bill_in_list_print.moc"
