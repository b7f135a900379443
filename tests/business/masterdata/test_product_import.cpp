/*
 * Drives the product import through its real window with spreadsheets made from comma-separated
 * text, then checks the messages, the stored rows and the list. Each test makes its own database,
 * has the fixture build the sheet, opens w_product and queues the path for the file dialog before
 * it triggers ue_Import, because the event is what asks for the file. Rows may be skipped by rule,
 * but a refused insert or a text that is no number leaves none of the run's rows behind. Where the
 * sheet cannot be made, the test is skipped.
 */
#include "business/masterdata/w_product.h"
#include "client/globals.h"
#include "common/pinyin.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/support/database.h"
#include "tests/support/scripted_dialogs.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using clienttest::Installation;

namespace {

using mdtest::rows;
using mdtest::sheet;

// Heading row, then: a full row, a blank name, a row with its own search
// code, a code twice in the file, one already in the table, an unknown
// category, the row without a code that ends the run, a row never read.
const QByteArray kSheet =
    "编码,名称,类别,规格,颜色,助记码,单位,重量,进价,零售价,价2,价3,价4,价5,厂商,包装数,备注,r1,r2,r3,r4,r5,r6\n"
    "P01,矿泉水, 测试饮料 ,550ML,白,,瓶,0.5,1.2,2,1.8,1.7,1.6,1.5,某厂,12.5,备注,a,b,c,d,e,f\n"
    "P02,  ,测试饮料,,,,,,,,,,,,,,,,,,,,\n"
    "P03,纸巾,测试日用,10抽,,zj,包,,,3,,,,,,2,,,,,,,\n"
    "p01,重复在文件,,,,,,,,,,,,,,,,,,,,,\n"
    "P99,重复在表,,,,,,,,,,,,,,,,,,,,,\n"
    "P04,水杯,没有的类别,,,,个,,,,,,,,,-2.5,,,,,,,\n"
    ",无码,,,,,,,,,,,,,,,,,,,,,\n"
    "P05,不再读,,,,,,,,,,,,,,,,,,,,,\n";

} // namespace

class TestProductImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(mdtest::loadLibraries()); }
    // Qt Test calls this after each test function and each data row, also after one that stopped
    // at a failed check, so session state and gv_window do not leak into the next.
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_window.clear();
    }

    void import_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "in.xls";
        QTest::newRow("xlsx") << "in.xlsx";
    }
    void import()
    {
        QFETCH(QString, file);
        Installation db;
        QVERIFY(db.ok);
        // Key 7 fixes where numbering starts. The rows read take 8 to 13, so P01 gets 8, P03 gets
        // 10 and P04 gets 13, while the skipped rows use up 9, 11 and 12.
        QVERIFY(db.exec("INSERT INTO T_Product (IID, ProductID, ProductName) VALUES (7, 'P99', '旧')"));
        // No entry is named 没有的类别, so P04 is stored with an empty TypeCode. In the expected text
        // that is nothing between two bars, while ~ stands for null.
        QVERIFY(db.exec("INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
                        "('00019901', '0001', '商品类别', '9901', '测试饮料'), "
                        "('00019902', '0001', '商品类别', '9902', '测试饮料'), "
                        "('00019903', '0001', '商品类别', '9903', '测试日用')"));
        QTemporaryDir dir;
        const QString path = sheet(dir, kSheet, file);
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_product").as<w_product>();
        QVERIFY(w);
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        // P01, P03 and P04 come in. The four skipped are P02, p01 (which repeats P01 in another
        // letter case), P99 and the row without a code, which is counted although it also ends the
        // run. P05 is in neither number.
        QCOMPARE(dialogs.messages().texts(),
                 QStringList{"数据导入成功：导入 3 条，跳过 4 条（编码或名称为空、编码重复）；第 8 行没有编码，"
                             "导入在此停止，以下各行没有导入"});
        // Keys count every row read; categories by trimmed name, first wins;
        // the package count rounds half away from zero.
        QCOMPARE(rows("SELECT IID, ProductID, ProductName, ProductType, TypeCode, Spell, GG, Ys, Unit, Zl, InPrice, "
                      "Price, Price2, Price5, Manufacturer, Bzs, Rem, Rem1, Rem6 FROM T_Product ORDER BY IID"),
                 QStringLiteral("7|P99|旧|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~|~ "
                                "8|P01|矿泉水| 测试饮料 |9901|")
                     + f_getpy(rt::Value("矿泉水"))
                     + "|550ML|白|瓶|0.5|1.2|2|1.8|1.5|某厂|13|备注|a|f "
                       "10|P03|纸巾|测试日用|9903|zj|10抽|~|包|~|~|3|~|~|~|2|~|~|~ "
                       "13|P04|水杯|没有的类别||"
                     + f_getpy(rt::Value("水杯")) + "|~|~|个|~|~|~|~|~|~|-3|~|~|~");
        // The list shows what came in.
        QCOMPARE(w->dw_list->rowCount(), 4);

        // A refused row undoes the run and the list is not reloaded.
        QVERIFY(db.exec("DELETE FROM T_Product WHERE IID > 7"));
        // P04 is the last of the three rows to be imported, so P01 and P03 stand before it in the
        // sheet and must vanish with it.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_refuse",
                                           "BEFORE INSERT ON T_Product WHEN NEW.ProductID = 'P04'", "refused"));
        // Committing the trigger first keeps it out of what the failed import rolls back.
        QCOMPARE(rt::sqlca().commit(), 0);
        // texts() would otherwise still hold the message of the first run.
        dialogs.messages().clear();
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据导入失败！refused"});
        QCOMPARE(rows("SELECT IID FROM T_Product"), QStringLiteral("7"));
        QCOMPARE(w->dw_list->rowCount(), 4);
    }

    // A price that is no number refuses the whole sheet, its row and column
    // named; an empty price stays missing.
    void textThatIsNoNumberRefused()
    {
        Installation db;
        QVERIFY(db.ok);
        QTemporaryDir dir;
        // The first product is valid, so a count of 0 shows that a good row ahead of the bad one
        // is not kept. The heading is row 1, which makes P02 row 3, and 进价 is the ninth column, I.
        const QString path = sheet(dir,
                                   "编码,名称,类别,规格,颜色,助记码,单位,重量,进价\n"
                                   "P01,矿泉水,,,,,瓶,,\n"
                                   "P02,纸巾,,,,,包,,abc\n",
                                   "in.xls");
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_product").as<w_product>();
        QVERIFY(w);
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据导入失败！表格行：3\n表格列不是数字：I（进价） abc"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Product"), QStringLiteral("0"));
    }

    void emptySheetImportsNothing()
    {
        Installation db;
        QVERIFY(db.ok);
        QTemporaryDir dir;
        // The only row below the heading has no code, so the run ends at once. The message is then
        // the plain one, without counts or a row number.
        const QString path = sheet(dir, "编码,名称\n,\n", "in.xls");
        if (path.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_product").as<w_product>();
        QVERIFY(w);
        dialogs.answerFileOpen(path);
        w->triggerEvent("ue_Import");
        QCOMPARE(dialogs.messages().texts(), QStringList{"数据导入成功"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Product"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestProductImport)
#include "test_product_import.moc"
