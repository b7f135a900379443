// The till's print of a stored sale on the shop's document template: the
// shop's default, else its first (another shop's keys never name it); the
// title made legible; objects tagged fore in the foreground; marked printed
// only when it printed, on a printer of the job's own. And the window
// functions that do nothing, and the help item that sends an event no
// window declares.

#include "client/globals.h"
#include "runtime/app/session.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/menu.h"
#include "tests/pos/till_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/pdf_text.h"

#include <QTemporaryDir>

using namespace tilltest;

namespace {

// The title hidden, small and low, as a template may hold it.
const char* kTemplate = R"(release 1;
rizazarori(units=0 processing=0 color=1073741824 print.margin.top=0 print.margin.bottom=0 print.margin.left=0 print.margin.right=0)
header(height=400 color="536870912")
detail(height=80 color="536870912")
summary(height=0 color="536870912")
footer(height=0 color="536870912")
table(column=(type=char(50) name=t_billdetail_productname dbname="t_billdetail.ProductName")
 column=(type=decimal(6) name=t_billdetail_amount dbname="t_billdetail.Amount")
 column=(type=long name=t_billdetail_sortid dbname="t_billdetail.SortID")
 column=(type=char(50) name=t_bill_billno dbname="t_bill.BillNO"))
text(name=t_title band=header visible="%1" alignment="2" text="模板标题" border="0" color="255" x="14" y="501" height="79" width="199" font.face="宋体" font.height="-12" background.mode="1" background.color="553648127")
text(name=t_mark band=header tag="fore" alignment="0" text="角标" border="0" color="0" x="14" y="300" height="60" width="300" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=t_bill_billno band=header id=4 alignment="0" border="0" color="0" x="400" y="300" height="60" width="600" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
column(name=t_billdetail_productname band=detail id=1 alignment="0" border="0" color="0" x="14" y="8" height="60" width="800" font.face="宋体" font.height="-10" background.mode="1" background.color="553648127")
)";

QString isPrint(const char* reg)
{
    return postest::rows(db(), "SELECT IsPrint FROM T_Bill WHERE BillNO = 'XS900' AND RegID = ?",
                         {QString::fromLatin1(reg)});
}

} // namespace

class TestTillPrint : public QObject {
    Q_OBJECT
    Fixture fx;
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/pos-till-print-XXXXXX")};

    // Sale XS900 in both shops, three lines stored out of order; shop 2's
    // default document template has the smallest key, shop 1's none.
    bool seed(bool titleShown)
    {
        const QString layout = QString::fromUtf8(kTemplate).arg(titleShown ? 1 : 0);
        for (const char* reg : {"1", "2"}) {
            const QString r = QString::fromLatin1(reg);
            const qint64 k = r.toLongLong() * 1000;
            if (!run(db(),
                     "INSERT INTO T_Bill (IID, RegID, BillNO, IsPrint, IsPos) VALUES (?, ?, 'XS900', '未打印', 1)",
                     {k, r}))
                return false;
            for (int line : {3, 1, 2})
                if (!run(db(),
                         "INSERT INTO T_BillDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, SortID) "
                         "VALUES (?, ?, 'XS900', 'P1', ?, 1, ?)",
                         {k + line, r, QStringLiteral("S%1衬衫%2").arg(r).arg(line), line}))
                    return false;
        }
        return run(db(),
                   "INSERT INTO T_Bill_Style (IID, RegID, ReportDw, StyleName, BillType, DwSyntax, Row, IsDefault) "
                   "VALUES (140, '2', '销售单', '销售单', '1', ?, '0', '1'), (150, '1', '销售单', '销售单', '1', ?, "
                   "'0', '0'), (151, '1', '小票', '小票', '2', ?, '0', '1')",
                   {layout, layout, layout})
            && db().commit() == 0;
    }
    bool option(const char* iid, const char* value)
    {
        return run(db(), "UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?",
                   {QString::fromUtf8(value), QString::fromLatin1(iid)})
            && db().commit() == 0;
    }
    QString describe(const char* property) { return fx.till->dw_print->describe(QString::fromLatin1(property)); }

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        registerStandIn(QStringLiteral("w_bill_style"));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        gs_keytype = QStringLiteral("1");
        gv_reguser = QStringLiteral("示范商店");
        gs_priceformat = QStringLiteral("########0.00");
        gs_amountformat = QStringLiteral("########0.##");
        QVERIFY(fx.openTill());
        QVERIFY(option("42", "否"));
    }
    void cleanup() { fx.tearDown(); }

    // Printed: the shop's own template of the kind, its lines in their
    // order, the title made legible with the shop's name when it shows, the
    // fore object in the foreground; marked in the shop alone, and the
    // application's printer as it was.
    void printsOnTheShopsTemplate_data()
    {
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<QString>("title");
        QTest::newRow("title shown") << true << "示范商店";
        QTest::newRow("title hidden keeps its text") << false << "模板标题";
    }
    void printsOnTheShopsTemplate()
    {
        QFETCH(bool, titleShown);
        QFETCH(QString, title);
        QVERIFY(seed(titleShown));
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), "[Print]\r\nPrinter=PDF\r\n"));
        const QString before = rt::PrinterSystem::instance().currentPrinter();
        const QString pdf = out.filePath(QStringLiteral("sale-%1.pdf").arg(titleShown));
        {
            rt::PrintFileScope toFile(pdf);
            QCOMPARE(fx.till->fu_print(QStringLiteral("XS900")), 1);
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(gv_styleid, 150);
        QCOMPARE(isPrint("1"), QStringLiteral("已打印"));
        QCOMPARE(isPrint("2"), QStringLiteral("未打印"));
        QCOMPARE(rt::PrinterSystem::instance().currentPrinter(), before);
        QCOMPARE(fx.dialogs->printerSetups(), 0);
        QCOMPARE(describe("t_title.text"), title);
        QCOMPARE((QStringList{describe("t_title.visible"), describe("t_title.color"), describe("t_title.height"),
                              describe("t_title.width"), describe("t_title.y")}),
                 (QStringList{"1", "0", "100", "1500", "100"}));
        QCOMPARE(describe("t_mark.band"), QStringLiteral("foreground"));
        const QString text = tarvo::test::pdfText(pdf);
        QVERIFY2(text.contains(title), qPrintable(text));
        qsizetype at = text.indexOf(QStringLiteral("XS900"));
        QVERIFY2(at >= 0, qPrintable(text));
        for (int line = 1; line <= 3; ++line) {
            const qsizetype next = text.indexOf(QStringLiteral("S1衬衫%1").arg(line));
            QVERIFY2(next > at, qPrintable(text));
            at = next;
        }
        QVERIFY(!text.contains(QStringLiteral("S2")));
    }

    // The direct print: as designed, on the application's printer, with the
    // top margin alone.
    void directPrint()
    {
        QVERIFY(seed(false));
        QVERIFY(option("26", "是"));
        const QString pdf = out.filePath(QStringLiteral("direct.pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            QCOMPARE(fx.till->fu_print(QStringLiteral("XS900")), 1);
        }
        QCOMPARE(isPrint("1"), QStringLiteral("已打印"));
        QCOMPARE(fx.dialogs->printerSetups(), 0);
        QCOMPARE((QStringList{describe("t_title.visible"), describe("t_title.height"), describe("t_title.text")}),
                 (QStringList{"0", "79", "模板标题"}));
        QCOMPARE(describe("rizazarori.print.margin.top"), QStringLiteral("30"));
    }

    // Nothing printed, nothing marked: the preview closed, the printer
    // set-up cancelled, the template picker left without a choice, no
    // template of the kind in the shop, a sale the shop does not hold.
    void notPrintedNotMarked_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<bool>("templates");
        QTest::addColumn<QString>("message");
        QTest::newRow("preview closed") << "Printer=PDF" << true << "XS900" << true << "";
        QTest::newRow("set-up cancelled") << "" << false << "XS900" << true << "";
        QTest::newRow("picker left") << "Printer=PDF\r\nIsDefault=0" << false << "XS900" << true << "";
        QTest::newRow("no template") << "Printer=PDF" << false << "XS900" << false << "没有找到打印模板，没有打印！";
        QTest::newRow("no such sale") << "Printer=PDF" << false << "XS901" << true << "单据不存在！";
    }
    void notPrintedNotMarked()
    {
        QFETCH(QString, ini);
        QFETCH(bool, preview);
        QFETCH(QString, sale);
        QFETCH(bool, templates);
        QFETCH(QString, message);
        QVERIFY(seed(true));
        if (!templates) {
            QVERIFY(run(db(), "DELETE FROM T_Bill_Style WHERE RegID = '1' AND BillType = '1'"));
            QCOMPARE(db().commit(), 0);
        }
        QVERIFY(option("42", preview ? "是" : "否"));
        QVERIFY(fx.folder->writeFile(QStringLiteral("System.ini"), ("[Print]\r\n" + ini + "\r\n").toUtf8()));
        fx.dialogs->answerPrinterSetup(0);
        scripts()[QStringLiteral("w_bill_style")].answers << QString();
        QStringList opened;
        if (preview)
            tarvo::test::closeNextModal(&opened);
        const QString pdf = out.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        {
            rt::PrintFileScope toFile(pdf);
            QCOMPARE(fx.till->fu_print(sale), 1);
        }
        QCOMPARE(opened.size(), preview ? 1 : 0);
        QCOMPARE(isPrint("1"), QStringLiteral("未打印"));
        QCOMPARE(fx.dialogs->messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(scripts()[QStringLiteral("w_bill_style")].parms.size(), ini.contains(u"IsDefault=0") ? 1 : 0);
        QVERIFY(!QFile::exists(pdf));
    }

    void functionsThatDoNothing()
    {
        QCOMPARE(fx.till->fu_calc(), 1);
        QCOMPARE(fx.till->fu_getno(), 1);
    }

    // 关于我们 sends an event no window declares: nothing opens or says anything.
    void aboutDoesNothing()
    {
        const int open = int(rt::Session::instance().openWindows().size());
        gv_window = rt::WindowRef(fx.till);
        fx.till->menu->click(QStringLiteral("m_关于我们"));
        QApplication::processEvents();
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(int(rt::Session::instance().openWindows().size()), open);
    }
};

QTEST_MAIN(TestTillPrint)
#include "test_till_print.moc"
