// The delivery-note list's own spreadsheet import, reached as the editor's
// menu sends "ue_Import" to the active window: workbooks written by
// gnumeric's ssconvert, every row checked first, the whole workbook one unit.
#include "business/menus/m_bill.h"
#include "runtime/ui/menu.h"
#include "tests/business/delivery/list_fixture.h"
#include "tests/support/spreadsheet.h"

#include <QTemporaryDir>
#include <QtTest>

using listtest::rows;
using listtest::run;
using rt::Decimal;

namespace {

const QByteArray kHeading = "日期,单号,客户名称,产品名称,规格,数量,单位,单价,金额\n";

// Notes A (two lines, a known customer and product, a new product) and B
// (a customer the list does not know), then an empty key: the row below it
// is never read.
const QByteArray kGood = kHeading
    + "2017-12-01,A,示例五金店,钢管,Φ20,3,根,12.5,37.5\n"
      "2017-12-01,A,示例五金店,新扁钢,,2,块,4,8\n"
      "2017-12-02,1002,新客户,钢管,,1.5,根,12,18\n"
      ",,,,,,,,\n"
      "2017-12-03,C,不再读,钢管,,1,根,1,1\n";

QString one(const QString& sql, const QList<rt::Value>& params = {}) { return rows(sql, params).value(0); }

QString dec(const QString& text) { return Decimal::parse(text) ? Decimal::parse(text)->toShortString() : text; }

} // namespace

class TestWBillListImport : public QObject {
    Q_OBJECT
    listtest::Fixture fx;
    QTemporaryDir dir;

    // Imports the workbook as a click on the editor menu's 导入 does with
    // the list active.
    void importBook(const QString& file)
    {
        fx.dialogs->answerFileOpen(file);
        m_bill menu;
        menu.click(QStringLiteral("m_导入"));
    }

    QStringList stored()
    {
        return rows("SELECT COUNT(*) FROM T_Bill") + rows("SELECT COUNT(*) FROM T_BillDetail")
            + rows("SELECT COUNT(*) FROM T_Customer") + rows("SELECT COUNT(*) FROM T_Product");
    }

private slots:
    void initTestCase()
    {
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(fx.setUp());
        QVERIFY(deliverytest::setOption("6", "XS"));
        QVERIFY(deliverytest::setOption("8", "3"));
        QVERIFY(deliverytest::setOption("9", "[年][月][日][流水号]"));
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, InPrice, Price) VALUES "
                    "(1, 'P1', '钢管', '根', 8, 12.5);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, LinkMan) VALUES "
                    "(1, '1001', '示例五金店', '示例路1号', '0000-0000000', '王')"));
        w_bill_list* w = fx.openList();
        QVERIFY(w);
        w->activate();
    }
    void cleanup() { fx.tearDown(); }

    // The notes stored are the workbook's rows: one note per run of a key,
    // the customer and product looked up by name or made, the totals of
    // the rows, the working period, today's numbers, the first store; the
    // stock and the customers' totals follow.
    void goodRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void goodRows()
    {
        QFETCH(QString, kind);
        const QString file = tarvo::test::ssconvertWorkbook(dir, kGood, "notes." + kind);
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        gv_month = 11;
        importBook(file);
        QCOMPARE(fx.dialogs->fileDialogs().size(), 1);
        QCOMPARE(fx.dialogs->fileDialogs().first().title, QStringLiteral("选择文件"));
        QCOMPARE(fx.messages(), QStringList{"数据导入成功"});

        QStringList heads;
        for (const QString& r :
             rows("SELECT Rem1, BillNO, ShowNO, NYear, NMonth, Jd, BillDate, SendDate, CustID, "
                  "CustName, Address, Tel, LinkMan, Ck, BillNum, BillMoney FROM T_Bill ORDER BY IID")) {
            QStringList c = r.split(u'|');
            c[6] = c[6].left(16);
            c[7] = c[7].left(16);
            c[14] = dec(c[14]);
            c[15] = dec(c[15]);
            heads << c.join(u'|');
        }
        QCOMPARE(heads,
                 (QStringList{"A|20171208001|XS20171208001|2017|11|4|2017-12-01 00:00|2017-12-01 00:00|1001|"
                              "示例五金店|示例路1号|0000-0000000|王|产品库|5|45.5",
                              "1002|20171208002|XS20171208002|2017|11|4|2017-12-02 00:00|2017-12-02 00:00|00002|"
                              "新客户||||产品库|1.5|18"}));
        QStringList details;
        for (
            const QString& r : rows(
                "SELECT b.Rem1, d.CustID, d.ProductID, d.ProductName, d.GG, d.Amount, d.Unit, d.Price, d.BillMoney, "
                "d.InPrice, d.InMoney, d.Ck FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO ORDER BY d.IID")) {
            QStringList c = r.split(u'|');
            for (int k : {5, 7, 8, 9, 10})
                c[k] = dec(c[k]);
            details << c.join(u'|');
        }
        QCOMPARE(
            details,
            (QStringList{"A|1001|P1|钢管|Φ20|3|根|12.5|37.5|8|24|产品库", "A|1001|00002|新扁钢||2|块|4|8|0|0|产品库",
                         "1002|00002|P1|钢管||1.5|根|12|18|8|12|产品库"}));
        // Made on the way: the customer with its search code, the product
        // with the sheet's unit and price and no 规格.
        QCOMPARE(rows("SELECT IID, CustID, CustName, Address, Tel FROM T_Customer WHERE IID = 2"),
                 QStringList{"2|00002|新客户||"});
        QCOMPARE(rows("SELECT IID, ProductID, ProductName, GG, Unit, Price FROM T_Product WHERE IID = 2").join(u'#'),
                 QStringLiteral("2|00002|新扁钢|~|块|4"));
        QVERIFY(!one("SELECT Spell FROM T_Customer WHERE IID = 2").isEmpty());
        // The goods left the store.
        QCOMPARE(dec(one("SELECT SUM(Amount) FROM T_Store WHERE PID = 'P1' AND Ck = '产品库'")),
                 QStringLiteral("-4.5"));
    }

    // A row that cannot be used is named and nothing of the workbook stays:
    // not its earlier notes, nor the customers and products made for them.
    void refusedRows_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing column") << kHeading
                + "2017-12-01,A,示例五金店,钢管,,3,根,12.5,37.5\n"
                  "2017-12-01,A,示例五金店,钢管,,,根,12.5,37.5\n"
                                        << "数据导入失败！表格行：3\n表格列没有数据：F（数量）";
        QTest::newRow("bad number") << kHeading + "2017-12-01,A,示例五金店,钢管,,3,根,十二,37.5\n"
                                    << "数据导入失败！表格行：2\n表格列不是数字：H（单价） 十二";
        QTest::newRow("bad date") << kHeading + "某日,A,示例五金店,钢管,,3,根,12.5,37.5\n"
                                  << "数据导入失败！表格行：2\n表格列不是日期：A（日期） 某日";
        QTest::newRow("second note with one bad line") << kHeading
                + "2017-12-01,A,新客户甲,新产品甲,,3,根,12.5,37.5\n"
                  "2017-12-01,B,新客户乙,新产品乙,,1,根,1,1\n"
                  "2017-12-01,B,新客户乙,,,1,根,1,1\n"
                                                       << "数据导入失败！表格行：4\n表格列没有数据：D（产品名称）";
        QTest::newRow("a key met again later") << kHeading
                + "2017-12-01,A,新客户甲,钢管,,3,根,12.5,37.5\n"
                  "2017-12-01,B,新客户甲,钢管,,1,根,1,1\n"
                  "2017-12-01,A,新客户甲,钢管,,1,根,1,1\n"
                                               << "数据导入失败！表格行：4\n单据已经导入：A";
    }
    void refusedRows()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, message);
        const QString file = tarvo::test::ssconvertWorkbook(dir, sheet, QStringLiteral("refused.xls"));
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        const QStringList before = stored();
        importBook(file);
        QCOMPARE(fx.messages(), QStringList{message});
        QCOMPARE(stored(), before);
        QCOMPARE(one("SELECT COUNT(*) FROM T_Store"), QStringLiteral("0"));
    }

    // A workbook imported twice: the second time its first note's key is
    // refused by its row, and nothing more is stored.
    void importedTwice()
    {
        const QString file = tarvo::test::ssconvertWorkbook(dir, kGood, QStringLiteral("twice.xlsx"));
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        importBook(file);
        QCOMPARE(fx.messages(), QStringList{"数据导入成功"});
        const QStringList once = stored();
        const QString stock = one("SELECT SUM(Amount) FROM T_Store");
        importBook(file);
        QCOMPARE(fx.messages(), (QStringList{"数据导入成功", "数据导入失败！表格行：2\n单据已经导入：A"}));
        QCOMPARE(stored(), once);
        QCOMPARE(one("SELECT SUM(Amount) FROM T_Store"), stock);
    }

    // A cancelled file dialog imports nothing and says nothing; a file
    // that is no workbook is named.
    void noWorkbook()
    {
        m_bill menu;
        menu.click(QStringLiteral("m_导入"));
        QCOMPARE(fx.messages(), QStringList());
        QFile junk(dir.filePath(QStringLiteral("junk.xls")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a workbook");
        junk.close();
        importBook(junk.fileName());
        QCOMPARE(fx.messages().size(), 1);
        QVERIFY2(fx.messages().first().startsWith(QStringLiteral("表格文件无法读取：")),
                 qPrintable(fx.messages().first()));
        QCOMPARE(one("SELECT COUNT(*) FROM T_Bill"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestWBillListImport)
#include "test_w_bill_list_import.moc"
