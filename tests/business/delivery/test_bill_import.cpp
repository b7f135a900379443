// The delivery-note spreadsheet import: workbooks written by gnumeric's
// ssconvert, the shipped rule file, one note per run of rows of a customer,
// all in one unit.

#include "business/delivery/bill_import.h"
#include "business/delivery/w_bill_edit.h"

#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/delivery/delivery_fixture.h"
#include "tests/support/spreadsheet.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using deliverytest::rows;
using deliverytest::run;

namespace {

const char* kRules = "Model/出库单导入规则.txt";

// custid, custname, tel, address, linkman, productname, gg, unit, amount,
// price, billmoney, rem: customers A, A, B, A, then an empty row.
const QByteArray kSheet = "编码,名称,电话,地址,联系人,产品,规格,单位,数量,单价,金额,备注\n"
                          "1001,示例五金店,,,,  钢管 ,Φ20,根,3,12.5,37.5,第一行\n"
                          "1001,示例五金店,,,,角钢,,根,1,30,30,\n"
                          "1002,示例建材,0000-0000009,,,角钢,,根,2,30,60,\n"
                          "1001,示例五金店,,,,钢管,,根,1,12.5,12.5,\n"
                          ",,,,,,,,,,,\n"
                          "1002,不再读,,,,钢管,,根,1,1,1,\n";

QString workbook(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    return tarvo::test::ssconvertWorkbook(dir, csv, name);
}

// Counts, when a message box shows, the notes another connection sees
// stored, then answers as the scripted dialogs do.
class CountingDialogs : public rt::DialogService {
public:
    CountingDialogs(rt::DialogService* inner, const QString& database) : m_inner(inner)
    {
        m_other.connect(tarvo::test::databaseParm(database));
    }
    int messageBox(const rt::MessageBoxRequest& r) override
    {
        QList<rt::Value> row;
        m_other.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill"), {}, row);
        seen << row.value(0).toString();
        m_other.commit();
        return m_inner->messageBox(r);
    }
    int fileOpen(const rt::FileDialogRequest& r, QString& p, QString& n) override { return m_inner->fileOpen(r, p, n); }
    int fileSave(const rt::FileDialogRequest& r, QString& p, QString& n) override { return m_inner->fileSave(r, p, n); }
    int printerSetup() override { return m_inner->printerSetup(); }
    QStringList seen;

private:
    rt::DialogService* m_inner;
    rt::Transaction m_other;
};

} // namespace

class TestBillImport : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;
    w_bill_edit* w = nullptr;
    QTemporaryDir dir;

    void shipRules(const QByteArray& text = {})
    {
        QByteArray rules = text;
        if (rules.isNull()) {
            QFile shipped(tarvo::test::sourcePath(QStringLiteral("program/") + QString::fromUtf8(kRules)));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            rules = shipped.readAll();
        }
        QVERIFY(fx.folder->writeFile(QString::fromUtf8(kRules), rules));
    }

private slots:
    void init()
    {
        QVERIFY(fx.setUp());
        gs_path = fx.folder->path();
        gv_year = 2017;
        gv_month = 12;
        QVERIFY(run("INSERT INTO T_Product (IID, ProductID, ProductName, Unit, Price) VALUES "
                    "(1, 'P1', '钢管', '根', 12.5), (2, 'P2', '角钢', '根', 30), (3, 'P3', '钢管', '根', 1);"
                    "INSERT INTO T_Customer (IID, CustID, CustName, Address, Tel, LinkMan) VALUES "
                    "(1, '1001', '示例五金店', '示例路1号', '0000-0000000', '王'),"
                    "(2, '1002', '示例建材', '示例路2号', '0000-0000001', '李')"));
        w = rt::open(QStringLiteral("w_bill_edit")).as<w_bill_edit>();
        QVERIFY(w);
    }
    void cleanup()
    {
        if (w) {
            if (w->isLive())
                w->markUnchanged(); // what a test typed is not asked about
            rt::close(w);
        }
        w = nullptr;
        QApplication::processEvents();
        fx.tearDown();
    }

    void runsOfOneCustomer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void runsOfOneCustomer()
    {
        QFETCH(QString, kind);
        const QString file = workbook(dir, kSheet, "notes." + kind);
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        shipRules();
        fx.dialogs->answerFileOpen(file);
        CountingDialogs counting(fx.dialogs.get(), fx.dbPath());
        rt::setDialogService(&counting);
        w->triggerEvent(QStringLiteral("ue_Import"));
        rt::setDialogService(fx.dialogs.get());
        // The success message comes when the notes are stored for everyone.
        QCOMPARE(counting.seen, QStringList{"3"});
        QCOMPARE(fx.dialogs->fileDialogs().size(), 1);
        QCOMPARE(fx.dialogs->fileDialogs().first().title, QStringLiteral("请选择文件"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"数据导入成功！"});
        // A, A, B, A: three notes; the sheet's phone comes before the
        // customer rules in the shipped file, so a known customer's record wins.
        QCOMPARE(rows("SELECT CustID, CustName, Tel, Address FROM T_Bill ORDER BY IID"),
                 (QStringList{"1001|示例五金店|0000-0000000|示例路1号", "1002|示例建材|0000-0000001|示例路2号",
                              "1001|示例五金店|0000-0000000|示例路1号"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill b JOIN T_BillDetail d ON d.BillNO = b.BillNO "
                      "GROUP BY b.IID ORDER BY b.IID"),
                 (QStringList{"2", "1", "1"}));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"4"});
        // The product code by name (the first of two namesakes), the text as
        // the sheet has it, numbers as numbers.
        QCOMPARE(rows("SELECT ProductID, ProductName, GG, Amount, Price, Rem FROM T_BillDetail ORDER BY IID").first(),
                 QStringLiteral("P1|  钢管 |Φ20|3|12.5|第一行"));
        QCOMPARE(w->ii_isimport, 0);
        QVERIFY(w->dw_bill->rowCount() >= 3);
    }

    void refusedNoteLeavesNothing()
    {
        const QString file = workbook(dir, kSheet, "refused.xlsx");
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        shipRules();
        // The second note (customer B, sheet row 4) is refused by the database.
        QVERIFY(tarvo::test::refuseChanges(rt::sqlca(), "t_refuse", "BEFORE INSERT ON T_BillDetail WHEN NEW.Amount = 2",
                                           "refused"));
        QCOMPARE(rt::sqlca().commit(), 0);
        const QStringList customers = rows("SELECT CustID, SellMoney, AccMoney FROM T_Customer ORDER BY IID");
        fx.dialogs->answerFileOpen(file);
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        const QString said = fx.dialogs->messages().texts().first();
        QVERIFY2(said.startsWith(QStringLiteral("数据导入失败！表格行：4")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("数据保存没有成功")), qPrintable(said));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
        QCOMPARE(rows("SELECT CustID, SellMoney, AccMoney FROM T_Customer ORDER BY IID"), customers);
        QCOMPARE(w->dw_bill->rowCount(), 0);
    }

    // A number column holding text that is no number refuses the workbook
    // before any note is saved; an empty one is no figure.
    void textThatIsNoNumberRefused()
    {
        const QString file = workbook(dir,
                                      "编码,名称,电话,地址,联系人,产品,规格,单位,数量,单价,金额,备注\n"
                                      "1001,示例五金店,,,,钢管,,根,3,,37.5,\n"
                                      "1002,示例建材,,,,角钢,,根,2,三十,60,\n",
                                      "text.xlsx");
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        shipRules();
        fx.dialogs->answerFileOpen(file);
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts(),
                 QStringList{"数据导入失败！表格行：3\n表格列不是数字：J（单价） 三十"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
        QCOMPARE(rows("SELECT COUNT(*) FROM T_BillDetail"), QStringList{"0"});
    }

    void unusableInput_data()
    {
        QTest::addColumn<QByteArray>("rules"); // null: no rule file
        QTest::addColumn<QByteArray>("book");  // null: a workbook of kSheet
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("asked"); // the file dialog was shown
        QTest::newRow("no rule file") << QByteArray() << QByteArray() << "导入规则文件无法读取：" << false;
        QTest::newRow("no rules") << QByteArray("a\tb\t2\r\n") << QByteArray() << "导入规则文件中没有规则：" << false;
        QTest::newRow("no first row") << QByteArray("a\tb\t\r\nproductname\tstr\t6\r\n") << QByteArray()
                                      << "导入规则没有指定起始行：" << false;
        // A rule that names nothing usable refuses the whole import, naming
        // the rule's line in the file as it is written there.
        QTest::newRow("rule without a column") << QByteArray("a\tb\t2\r\nproductname\tstr\t6\r\namount\tnum\tx\r\n")
                                               << QByteArray() << "导入规则没有指定表格列：amount num x（规则文件行：3）"
                                               << false;
        QTest::newRow("rule without a name")
            << QByteArray("a\tb\t2\r\nproductname\tstr\t6\r\namount\tnum\t2\r\n\tstr\t5\r\n") << QByteArray()
            << "导入规则没有指定表格列：str 5（规则文件行：4）" << false;
        QTest::newRow("no such line column") << QByteArray("a\tb\t2\r\nproductname\tstr\t6\r\nColour\tstr\t7\r\n")
                                             << QByteArray() << "导入规则的列不在送货单明细中：Colour（规则文件行：3）"
                                             << false;
        QTest::newRow("not a workbook") << QByteArray("a\tb\t2\r\nproductname\tstr\t6\r\n") << QByteArray("no workbook")
                                        << "表格文件无法读取：" << true;
    }
    void unusableInput()
    {
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, book);
        QFETCH(QString, said);
        QFETCH(bool, asked);
        if (!rules.isNull())
            shipRules(rules);
        QString file = dir.filePath("bad.xls");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(book.isNull() ? QByteArray("x") : book);
        f.close();
        fx.dialogs->answerFileOpen(file);
        w->dw_det->setItem(1, QStringLiteral("productname"), QStringLiteral("手写"));
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts().size(), 1);
        QVERIFY2(fx.dialogs->messages().texts().first().startsWith(said),
                 qPrintable(fx.dialogs->messages().texts().first()));
        QCOMPARE(fx.dialogs->fileDialogs().size(), asked ? 1 : 0);
        QCOMPARE(w->dw_det->getItemString(1, QStringLiteral("productname")), QStringLiteral("手写"));
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"0"});
    }

    // Rule names in any case and with blanks; a type other than "str",
    // "Str" too, stores a number.
    void ruleNamesAndTypes()
    {
        const QString file = workbook(dir, "产品,数量,客户\n角钢,2,示例建材\n角钢,3,示例建材\n,,\n", "rules.xlsx");
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        shipRules("start\t\t2\r\n ProductName \tstr\t1\r\nAMOUNT\tStr\t2\r\nCustName\tstr\t3\r\n");
        fx.dialogs->answerFileOpen(file);
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList{"数据导入成功！"});
        QCOMPARE(rows("SELECT CustID, CustName FROM T_Bill"), QStringList{"1002|示例建材"});
        QCOMPARE(rows("SELECT ProductID, Amount FROM T_BillDetail ORDER BY IID"), (QStringList{"P2|2", "P2|3"}));

        // Without a customer rule no note ends: nothing is saved or said, the
        // lines stay in the editor.
        fx.dialogs->clear();
        shipRules("start\t\t2\r\nproductname\tstr\t1\r\namount\tnum\t2\r\n");
        fx.dialogs->answerFileOpen(file);
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(rows("SELECT COUNT(*) FROM T_Bill"), QStringList{"1"});
        QCOMPARE(w->dw_det->rowCount(), 2);
        QCOMPARE(w->dw_det->getItemString(2, QStringLiteral("productid")), QStringLiteral("P2"));
    }

    void cancelledFileDialog()
    {
        shipRules();
        fx.dialogs->answerFileOpen(QString());
        w->triggerEvent(QStringLiteral("ue_Import"));
        QCOMPARE(fx.dialogs->messages().texts(), QStringList());
        QCOMPARE(w->dw_det->rowCount(), 20);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestBillImport t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_bill_import.moc"
