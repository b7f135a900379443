// The sales-order list's print through template 71: a template without a
// layout is named and nothing is marked; a stored one prints the current
// order's lines numbered and filled to its Row, in traditional characters
// after "打印繁体", and only a printed job marks the order.

#include "business/orders/w_bill_dd_list.h"
#include "business/templates/template_store.h"

#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "tests/business/orders/order_fixture.h"
#include "tests/support/pdf_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using ordertest::rows;
using ordertest::run;

namespace {

// The order's lines with a title and a line-number column: enough of a
// template to see what the print put into it.
const char* kLayout = R"(release 1;
rizazarori(units=0 processing=0 print.paper.size=256 print.paper.width=2410 print.paper.height=1400 color=16777215)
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

class TestOrderListPrint : public QObject {
    Q_OBJECT

    ordertest::Fixture fx;
    QTemporaryDir out;
    w_bill_dd_list* list = nullptr;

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
        list->dw_bill->setRow(1);
    }
    QString isPrint() const { return rows("SELECT IsPrint FROM T_Bill_Dd").value(0); } // "~" for NULL

private slots:
    void initTestCase()
    {
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("brix_public"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        QVERIFY2(load.loaded && load.hasEntryPoint, qPrintable(load.error));
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(ordertest::setOption("42", "否"));
        QVERIFY(run("UPDATE T_Sys_Option SET KeyData = '示例商号' WHERE KeyName = '公司名称'"));
        QCOMPARE(rt::sqlca().commit(), 0);
        gi_isprintbig = 0;
    }
    void cleanup()
    {
        if (list && rt::WindowRef(list).isValid())
            rt::close(list);
        list = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    void templateWithoutLayoutIsNamed()
    {
        seedOrder(2);
        openList();
        rt::PrintFileScope toFile(out.filePath("none.pdf"));
        list->ue_print();
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY2(fx.dialogs->messages().texts().first().contains(QStringLiteral("71")),
                 qPrintable(fx.dialogs->messages().texts().first()));
        QVERIFY(!QFileInfo::exists(out.filePath("none.pdf")));
        QVERIFY(isPrint() != QStringLiteral("1"));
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
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("订单"), QString::fromUtf8(kLayout)));
        QVERIFY(run("UPDATE T_Bill_Style SET Row = '10' WHERE IID = 71"));
        QCOMPARE(rt::sqlca().commit(), 0);
        seedOrder(3);
        openList();
        gi_isprintbig = big;
        {
            rt::PrintFileScope toFile(out.filePath("order.pdf"));
            list->ue_print();
        }
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{});
        rt::DataStore& grid = list->dw_print->dataStore();
        QCOMPARE(grid.rowCount(), 10);
        QCOMPARE(grid.getItemString(1, "productname"), first);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(grid.getItem(r, "sortid").toLong(), qint64(r));
        QCOMPARE(grid.describe("t_title.text"), big ? QStringLiteral("示例商號") : QStringLiteral("示例商号"));
        QCOMPARE(isPrint(), QStringLiteral("1"));
        QCOMPARE(list->dw_bill->getItemString(1, "isprint"), QStringLiteral("1"));
        QVERIFY(tarvo::test::pdfText(out.filePath("order.pdf")).contains(first));
    }
};

QTEST_MAIN(TestOrderListPrint)
#include "test_w_bill_dd_list_print.moc"
