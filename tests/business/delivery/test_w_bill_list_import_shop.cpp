// A chain shop's import of delivery notes from a workbook, reached as the
// editor's menu sends "ue_Import" to the active list: the whole sheet one
// unit of the document store, on a server in two round trips inside the
// shop's lock whatever its number of notes.
#include "business/delivery/w_bill_list.h"
#include "business/menus/m_bill.h"
#include "client/startup.h"
#include "runtime/core/clock.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/spreadsheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using rt::Decimal;
using rt::Value;
using stocktest::rows;

namespace {

// Shop 1 knows the customer 示例五金店 and the products 钢管 and 角钢, 20
// of each bought into 产品库 this month.
const char* kShop = R"SQL(
INSERT INTO T_Product (RegID, IID, ProductID, ProductName, Unit, InPrice, Price) VALUES
  ('1', 1, 'P1', '钢管', '根', 8, 12.5), ('1', 3, 'P3', '角钢', '根', 4, 5);
INSERT INTO T_Customer (RegID, IID, CustID, CustName, Address, Tel, LinkMan) VALUES
  ('1', 1, '1001', '示例五金店', '示例路1号', '0000-0000000', '王');
INSERT INTO T_BillIn (RegID, IID, BillNO, NDate, Ck) VALUES ('1', 1, '2026030001', '2026-03-02 09:00:00', '产品库');
INSERT INTO T_BillInDetail (RegID, IID, BillNO, NDate, Ck, ProductID, ProductName, Ph, Amount) VALUES
  ('1', 1, '2026030001', '2026-03-02 09:00:00', '产品库', 'P1', '钢管', '', 20),
  ('1', 2, '2026030001', '2026-03-02 09:00:00', '产品库', 'P3', '角钢', '', 20);
INSERT INTO T_Store (RegID, IID, Ck, PID, PName, Ph, Amount) VALUES
  ('1', 1, '产品库', 'P1', '钢管', '', 20), ('1', 2, '产品库', 'P3', '角钢', '', 20);
UPDATE T_Sys_Option SET KeyData = 'XS' WHERE IID = '6';
UPDATE T_Sys_Option SET KeyData = '3' WHERE IID = '8';
UPDATE T_Sys_Option SET KeyData = '[年][月][日][流水号]' WHERE IID = '9';
)SQL";

// Three notes, the second of a customer the shop does not know, two lines
// of one product in the first, a product in all three.
const QByteArray kSheet = "日期,单号,客户名称,产品名称,规格,数量,单位,单价,金额\n"
                          "2026-03-01,A,示例五金店,钢管,,3,根,12.5,37.5\n"
                          "2026-03-01,A,示例五金店,角钢,,2,根,5,10\n"
                          "2026-03-01,A,示例五金店,钢管,,1,根,12.5,12.5\n"
                          "2026-03-02,B,新客户,钢管,,1,根,12,12\n"
                          "2026-03-03,C,示例五金店,角钢,,4,根,5,20\n";

// The other login, outside the shop's lock: the customer 新客户 added and
// the stock row of 钢管 held, its transaction open until told, then
// committed a moment later, while the import's first trip waits on the row.
int otherWriter(const QString& db)
{
    rt::Transaction t;
    if (t.connect(db) != 0)
        return 10;
    if (t.execute(QStringLiteral("INSERT INTO T_Customer (RegID, IID, CustID, CustName) VALUES ('1', 900001, 'K9', "
                                 "'新客户')"))
            != 0
        || t.execute(QStringLiteral("UPDATE T_Store SET Amount = Amount WHERE RegID = '1' AND Ck = '产品库' AND PID = "
                                    "'P1'"))
            != 0)
        return 11;
    std::printf("ready\n");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 12;
    QThread::msleep(800);
    return t.commit() == 0 ? 0 : 13;
}

// Each row's cells with their decimals in short form (a code keeps its zeros).
QStringList shortNumbers(const QStringList& rs)
{
    QStringList out;
    for (const QString& r : rs) {
        QStringList c = r.split(u'|');
        for (QString& cell : c)
            if (cell.contains(u'.') && Decimal::parse(cell))
                cell = Decimal::parse(cell)->toShortString();
        out << c.join(u'|');
    }
    return out;
}

} // namespace

class TestWBillListImportShop : public QObject {
    Q_OBJECT
    chaintest::Chain chain;
    QTemporaryDir dir;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
    rt::WindowRef list;

    QStringList all(const char* sql) { return shortNumbers(rows(*chain.owner, QString::fromUtf8(sql))); }

    // What the import may write: notes, lines, customers, products, stock.
    QStringList stored()
    {
        return all("SELECT 'note', Rem1, BillNO, CustID, CustName, Address, Tel, LinkMan, Ck, BillNum, BillMoney "
                   "FROM T_Bill WHERE RegID = '1' ORDER BY IID")
            + all("SELECT 'line', d.BillNO, d.CustID, d.ProductID, d.ProductName, d.Amount, d.Price, d.BillMoney, "
                  "d.InPrice, d.InMoney, d.Ck FROM T_BillDetail d WHERE d.RegID = '1' ORDER BY d.IID")
            + all("SELECT 'customer', CustID, CustName FROM T_Customer WHERE RegID = '1' ORDER BY IID")
            + all("SELECT 'product', ProductID, ProductName FROM T_Product WHERE RegID = '1' ORDER BY IID")
            + all("SELECT 'stock', Ck, PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY Ck, PID");
    }

    // Imports the workbook as the editor menu's 导入 does with the list
    // active; the units that held the shop's lock meanwhile.
    std::vector<rt::sqlengine::LockedUnit> importBook(const QString& file)
    {
        dialogs->answerFileOpen(file);
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        m_bill menu;
        menu.click(QStringLiteral("m_导入"));
        return rt::sqlengine::takeLockedUnits();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(stocktest::loadBizcore());
        rt::setFixedClock(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
        rt::setMenuRelayTarget([] { return gv_window; });
    }
    void init()
    {
        QVERIFY(chain.make(kShop));
        QVERIFY(chain.as(1));
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        gv_year = 2026;
        gv_month = 3;
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        list = rt::open(QStringLiteral("w_bill_list"));
        QVERIFY(list.as<w_bill_list>());
        QApplication::processEvents();
        list.as<w_bill_list>()->activate();
    }
    void cleanup()
    {
        if (list.isValid())
            rt::close(list.as<w_bill_list>());
        QApplication::processEvents();
        dialogs.reset();
        rt::sqlca().disconnect();
        gv_regid = 0;
    }

    // The sheet's three notes, one with a customer it makes, in two round
    // trips inside the shop's lock from a fresh process; the notes stored
    // are the sheet's, the stock and each customer's totals what the notes
    // give; and the same sheet again is refused whole by its first row,
    // within the same two trips.
    void notesInTwoTripsInsideTheLock()
    {
        const QString file = tarvo::test::ssconvertWorkbook(dir, kSheet, QStringLiteral("notes.xlsx"));
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        std::vector<rt::sqlengine::LockedUnit> units = importBook(file);
        QCOMPARE(dialogs->messages().texts(), QStringList{"数据导入成功"});
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }
        const QStringList once = stored();
        QCOMPARE(once,
                 (QStringList{
                     "note|A|20260314001|1001|示例五金店|示例路1号|0000-0000000|王|产品库|6|60",
                     "note|B|20260314002|00002|新客户||||产品库|1|12",
                     "note|C|20260314003|1001|示例五金店|示例路1号|0000-0000000|王|产品库|4|20",
                     "line|20260314001|1001|P1|钢管|3|12.5|37.5|8|24|产品库",
                     "line|20260314001|1001|P3|角钢|2|5|10|4|8|产品库",
                     "line|20260314001|1001|P1|钢管|1|12.5|12.5|8|8|产品库",
                     "line|20260314002|00002|P1|钢管|1|12|12|8|8|产品库",
                     "line|20260314003|1001|P3|角钢|4|5|20|4|16|产品库",
                     "customer|1001|示例五金店",
                     "customer|00002|新客户",
                     "product|P1|钢管",
                     "product|P3|角钢",
                     "stock|产品库|P1|15",
                     "stock|产品库|P3|14",
                 }));
        // The stock is what the lines give, bought and taken out.
        QCOMPARE(all("SELECT Ck, PID, Amount FROM T_Store WHERE RegID = '1' ORDER BY Ck, PID"),
                 all("SELECT Ck, ProductID, SUM(a) FROM (SELECT Ck, ProductID, Amount AS a FROM T_BillInDetail WHERE "
                     "RegID = '1' UNION ALL SELECT Ck, ProductID, -Amount FROM T_BillDetail WHERE RegID = '1') m "
                     "GROUP BY Ck, ProductID ORDER BY Ck, ProductID"));
        // Each customer's totals are its notes'.
        const char* totals = "SELECT CustID, COALESCE(SellNum, 0), COALESCE(SellMoney, 0), COALESCE(AccMoney, 0) "
                             "FROM T_Customer WHERE RegID = '1' ORDER BY CustID";
        QCOMPARE(all(totals),
                 all("SELECT c.CustID, COUNT(b.IID), COALESCE(SUM(b.YsMoney), 0), COALESCE(SUM(b.YsMoney), 0) - "
                     "COALESCE(SUM(b.PayMoney), 0) FROM T_Customer c LEFT JOIN T_Bill b ON b.CustID = c.CustID AND "
                     "b.RegID = c.RegID WHERE c.RegID = '1' GROUP BY c.CustID ORDER BY c.CustID"));
        QCOMPARE(all(totals).value(0).section(u'|', 0, 1), QStringLiteral("00002|1"));

        const QStringList totalsOnce = all(totals);
        units = importBook(file);
        QCOMPARE(dialogs->messages().texts(),
                 (QStringList{"数据导入成功", "数据导入失败！表格行：2\n单据已经导入：A"}));
        QCOMPARE(stored(), once);
        QCOMPARE(all(totals), totalsOnce);
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2, qPrintable(QString::number(units.front().trips)));
        }
    }

    // A customer of the sheet's that another login adds while the import
    // waits for the lock: the names are read again in the trip that takes
    // it, and the import starts again with that customer instead of making
    // a second one of the name under the code it chose before.
    void customerAddedMeanwhile()
    {
        if (!chain.db->onServer())
            QSKIP("a file's write lock keeps every other writer out");
        const QString file = tarvo::test::ssconvertWorkbook(dir, kSheet, QStringLiteral("meanwhile.xlsx"));
        if (file.isEmpty())
            QSKIP("gnumeric's ssconvert is not installed");
        QProcess* p = tarvo::test::startChild(this, QStringLiteral("TARVO_IMPORT"),
                                              {QStringLiteral("writer"), chain.db->ownerParm(), {}});
        QVERIFY2(p->waitForReadyRead(60000) && p->readLine().startsWith("ready"),
                 p->readAllStandardError().constData());
        p->write("go\n");
        p->waitForBytesWritten(1000);
        QElapsedTimer waited;
        waited.start();
        const std::vector<rt::sqlengine::LockedUnit> units = importBook(file);
        QVERIFY2(waited.elapsed() >= 500, qPrintable(QStringLiteral("the import did not meet the other login")));
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(dialogs->messages().texts(), QStringList{"数据导入成功"});
        // The first attempt found the customer and stored nothing; the
        // second, within its two trips, stored the notes.
        QCOMPARE(int(units.size()), 2);
        QVERIFY2(units.back().trips <= 2, qPrintable(QString::number(units.back().trips)));
        QCOMPARE(all("SELECT CustID, CustName FROM T_Customer WHERE RegID = '1' ORDER BY IID"),
                 (QStringList{"1001|示例五金店", "K9|新客户"}));
        QCOMPARE(all("SELECT Rem1, CustID, CustName FROM T_Bill WHERE RegID = '1' ORDER BY IID"),
                 (QStringList{"A|1001|示例五金店", "B|K9|新客户", "C|1001|示例五金店"}));
        QCOMPARE(all("SELECT DISTINCT d.CustID FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO AND b.RegID = "
                     "d.RegID WHERE b.Rem1 = 'B'"),
                 QStringList{"K9"});
        QCOMPARE(all("SELECT COALESCE(SellNum, 0), COALESCE(SellMoney, 0) FROM T_Customer WHERE CustID = 'K9'"),
                 all("SELECT COUNT(*), COALESCE(SUM(YsMoney), 0) FROM T_Bill WHERE RegID = '1' AND CustID = 'K9'"));
        QCOMPARE(all("SELECT Amount FROM T_Store WHERE RegID = '1' AND Ck = '产品库' AND PID = 'P1'"),
                 QStringList{"15"});
    }
};

int main(int argc, char** argv)
{
    if (const std::optional<tarvo::test::ChildCall> c = tarvo::test::childCall(QStringLiteral("TARVO_IMPORT"))) {
        QCoreApplication app(argc, argv);
        return otherWriter(c->db);
    }
    QApplication app(argc, argv);
    TestWBillListImportShop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_w_bill_list_import_shop.moc"
