// Every built-in delivery-note layout prints a demo note: the head through
// the lines, the money total and the total in capital words.
#include "client/globals.h"
#include "common/f_print.h"
#include "runtime/app/events.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/stockpictures.h"
#include "runtime/ui/window.h"
#include "runtime/ui/dwpreview.h"
#include "tests/support/pdf_text.h"
#include "tests/business/templates/templates_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QProcess>

using rt::Value;
using tarvo::test::pdfText;

namespace {

// A delivery note of three lines: 1,234.50 + 0 + 20.00.
const char* kNote =
    "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, BillDate, SendDate, CustID, CustName, Address, Tel, LinkMan, "
    "OrderNO, CarID, PayTypeName, Rem3) VALUES (900, 'T900', 'XS-0900', '2026-03-14 09:00:00', '2026-03-14 00:00:00', "
    "'2026-03-15 00:00:00', 'C01', '示例客户', '示例路1号', '010-0000000', '联系人甲', 'DD01', '车01', '现金', '100');"
    "INSERT INTO T_BillDetail (IID, BillNO, CustID, ProductID, ProductName, GG, Unit, Amount, Price, BillMoney, "
    "GoodsLength, GoodsWidth, GoodsHeigth, GoodsArea, Rem) VALUES "
    "(901, 'T900', 'C01', 'P01', '示例商品甲', '规格一', '箱', 10, 123.45, 1234.50, 1200, 12.5, 3, 0.045, '备注一'),"
    "(902, 'T900', 'C01', 'P02', '示例商品乙', '规格二', '个', 1, 0, 0, 0, 0, 0, 0, ''),"
    "(903, 'T900', 'C01', 'P03', '示例商品丙', '规格三', '包', 4, 5, 20, 0, 0, 0, 0, '')";

} // namespace

// init() inserts the same note before each case, and the cases load a layout into a DataStore,
// bind it to rt::sqlca(), retrieve by argument and compare expressions evaluated on a row.
// printsDemoNote goes further and reads the printed PDF back.
class TestPrintLayouts : public QObject {
    Q_OBJECT
    tmpltest::Fixture fx;
    // One directory serves the whole run; the PDFs are named after their layouts, so the data rows
    // do not overwrite one another.
    QTemporaryDir out{QDir::tempPath() + QStringLiteral("/tmpl-layouts-XXXXXX")};

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so nothing below runs
        // without the libraries.
        QVERIFY(tmpltest::loadLibraries());
        // TARVO_KEEP_OUTPUT keeps the PDFs for looking at.
        out.setAutoRemove(qEnvironmentVariableIsEmpty("TARVO_KEEP_OUTPUT"));
    }
    void init()
    {
        // The order matters: the note can be inserted only once the fixture has set the database
        // up.
        QVERIFY(fx.setUp());
        QVERIFY(tmpltest::run(QString::fromUtf8(kNote)));
        QVERIFY(fx.ship(QStringLiteral("Logo.png")));
        QVERIFY(fx.ship(QStringLiteral("Logo.jpg")));
    }
    void cleanup() { fx.tearDown(); }

    void printsDemoNote_data()
    {
        QTest::addColumn<QString>("layout");
        // The number is padded to three digits for the layout but not for the row's tag, so 7
        // gives row "7" and layout dw_print_007.
        for (int n = 1; n <= 30; ++n)
            QTest::newRow(qPrintable(QString::number(n))) << QStringLiteral("dw_print_%1").arg(n, 3, 10, QChar('0'));
        QTest::newRow("test") << QStringLiteral("dw_bill_test");
    }
    void printsDemoNote()
    {
        QFETCH(QString, layout);
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(layout), 1);
        ds.setTransObject(rt::sqlca());
        // retrieve() answers the number of rows, here the three lines of T900.
        QCOMPARE(ds.retrieve(Value(QStringLiteral("T900"))), 3);
        // s_billmoney sums the lines: 1234.50 + 0 + 20.00 = 1254.50, which the words spell out.
        QCOMPARE(ds.evaluate(QStringLiteral("f_chnmoney(s_billmoney)"), 1), QStringLiteral("壹仟贰佰伍拾肆元伍角整"));
        const QString pdf = out.filePath(layout + ".pdf");
        {
            // The block destroys toFile before the PDF is read below, so the file target covers
            // just this one printDataStore() call.
            rt::PrintFileScope toFile(pdf);
            QCOMPARE(printDataStore(ds), PrintResult::Printed);
        }
        const QString text = pdfText(pdf);
        // 角 comes back as a radical without a canonical form.
        QVERIFY2(text.contains(QStringLiteral("壹仟贰佰伍拾肆元伍")), qPrintable(text.right(600)));
        // Plain digits are expected; the total printed solely as 1,254.50 would not match.
        QVERIFY2(text.contains(QStringLiteral("1254.50")), qPrintable(text));
        // 规格三 belongs to the third line, so finding it shows the print reached the note's end.
        QVERIFY(text.contains(QStringLiteral("规格三")));
        // Layouts with the logo show the picture.
        if (ds.describe(QStringLiteral("p_1.filename")) != QLatin1String("!")) {
            // pdfimages -list writes two heading lines and then one line per image, so more than
            // two lines means at least one picture. If the tool does not start, the output is
            // empty and the check fails.
            QProcess images;
            images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
            images.waitForFinished(30000);
            QVERIFY(QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size() > 2);
        }
        // dw_bill_test names the customer through f_getcust, which this note has none for.
        QVERIFY(text.contains(QStringLiteral("示例客")) || layout == QLatin1String("dw_bill_test"));
    }

    // NONE matches no BillNO. The 0 is a row count, so an empty result differs from a failed
    // retrieve only by this value.
    void emptyNotePrintsNoLine()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_print_001")), 1);
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(Value(QStringLiteral("NONE"))), 0);
    }

    void digitBoxes()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_print_012")), 1);
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(Value(QStringLiteral("T900"))), 3);
        // Rows are addressed by position below, so the sort fixes P01 as row 1 and P02 as row 2.
        ds.setSort(QStringLiteral("productid A"));
        ds.sort();
        // 分 角 元 拾 百 千 万 十万, from the right.
        QStringList line1, line2;
        for (int k = 1; k <= 8; ++k) {
            line1 << ds.evaluate(QStringLiteral("c_m%1").arg(k), 1);
            line2 << ds.evaluate(QStringLiteral("c_m%1").arg(k), 2);
        }
        // 1234.50 fills the boxes from the right with 0, 5, 4, 3, 2, 1; the currency sign takes
        // the box before the highest digit and the eighth stays empty.
        QCOMPARE(line1, QStringList({"0", "5", "4", "3", "2", "1", "￥", ""}));
        // A line with no money leaves its boxes empty instead of showing zeros.
        QCOMPARE(line2, QStringList({"", "", "", "", "", "", "", ""}));
        QCOMPARE(ds.evaluate(QStringLiteral("c_product"), 1), QStringLiteral("示例商品甲"));
    }

    void dimensionsWithoutNeedlessDecimals()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_print_023")), 1);
        ds.setTransObject(rt::sqlca());
        QCOMPARE(ds.retrieve(Value(QStringLiteral("T900"))), 3);
        ds.setSort(QStringLiteral("productid A"));
        ds.sort();
        QCOMPARE(ds.evaluate(QStringLiteral("c_length"), 1), QStringLiteral("1200"));
        QCOMPARE(ds.evaluate(QStringLiteral("c_width"), 1), QStringLiteral("12.5"));
        QCOMPARE(ds.evaluate(QStringLiteral("c_heigth"), 1), QStringLiteral("3"));
        // The sections of the format are for positive, negative and zero values; the last is a
        // blank, so a zero area prints as nothing.
        QCOMPARE(ds.describe(QStringLiteral("s_area.format")), QStringLiteral("########0.0000;-########0.0000; "));
        // The areas add up to 0.045 + 0 + 0, and four fixed decimals make that 0.0450.
        QCOMPARE(ds.evaluate(QStringLiteral("string(s_area, '########0.0000')"), 1), QStringLiteral("0.0450"));
    }

    void statementOfPeriod()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_print_tmp")), 1);
        QCOMPARE(ds.columnCount(), 42);
        ds.setTransObject(rt::sqlca());
        const Value from(QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
        // The end of the period carries a time: the note's NDate is 09:00 that day, which an end
        // at midnight would leave out.
        const Value to(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
        // Empty customer and product arguments do not narrow the result, so all three lines come
        // back.
        QCOMPARE(ds.retrieve({from, to, Value(QString()), Value(QString())}), 3);
        // C0 is just the beginning of the customer's C01 and still finds the line.
        QCOMPARE(ds.retrieve({from, to, Value(QStringLiteral("C0")), Value(QStringLiteral("P02"))}), 1);
        // P02 has zero dimensions, so its specification text is shown.
        QCOMPARE(ds.evaluate(QStringLiteral("c_gg"), 1), QStringLiteral("规格二"));
        QCOMPARE(ds.retrieve({from, to, Value(QString()), Value(QStringLiteral("P01"))}), 1);
        // P01 has dimensions, which replace its text 规格一: height 3, width 12.5 and length 1200,
        // with two decimals each.
        QCOMPARE(ds.evaluate(QStringLiteral("c_gg"), 1), QStringLiteral("3.00×12.50×1200.00"));
    }

    void compositeHoldsTheFirstLayout()
    {
        rt::DataStore ds;
        QCOMPARE(ds.setDataObject(QStringLiteral("dw_mprint")), 1);
        QCOMPARE(ds.describe(QStringLiteral("dw_1.dataobject")), QStringLiteral("dw_print_001"));
    }

    // The layouts' window, opened by its name: its title and the
    // application's icon, and nothing in it.
    void windowOfTheLayouts()
    {
        // The count is taken before the window opens and compared after it closes, so a runtime
        // error raised in between fails the case even when the calls return normally.
        const int errors = rt::runtimeErrorCount();
        const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(QStringLiteral("w_bill_print"));
        QVERIFY(entry);
        QCOMPARE(entry->library, QStringLiteral("bizcore"));
        QCOMPARE(int(entry->kind), int(rt::ClassKind::Window));
        // QPointer turns null if the window object is destroyed, so it does not dangle after
        // close().
        QPointer<rt::Window> w = rt::open(QStringLiteral("w_bill_print")).as<rt::Window>();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("送货单打印"));
        const QImage icon = w->windowIcon().pixmap(32, 32).toImage();
        QVERIFY(!icon.isNull());
        // Both icons are rendered at the same size because QIcon has no comparison by content.
        QCOMPARE(icon, rt::stockPicture(QStringLiteral("AppIcon!")).pixmap(32, 32).toImage());
        QVERIFY(w->client()->findChildren<QWidget*>().isEmpty());
        QVERIFY(!w->menuWidget() || w->menuWidget()->findChildren<QAction*>().isEmpty());
        QCOMPARE(rt::close(w), 1);
        // Events still queued after close() are handled before the errors are counted.
        QApplication::processEvents();
        QCOMPARE(rt::runtimeErrorCount(), errors);
    }
};

// The window case needs a QApplication, which this macro creates. The moc file is included because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestPrintLayouts)
#include "test_print_layouts.moc"
