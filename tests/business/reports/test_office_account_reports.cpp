// The chain's office's in/out summary, statements and balances over three
// shops whose note numbers, customer, supplier and product codes repeat from
// shop to shop: sums over the chosen shops with each line counted once, the
// partners' rows each with its shop (never summed by code), the choice named
// on the title line; a shop's own report as before.

#include "business/reports/report_window.h"
#include "business/reports/statement_report.h"
#include "business/reports/w_rpt_dzd_hkdz.h"
#include "business/templates/template_store.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/pagination.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/window.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/program_folder.h"
#include "tests/support/shop_column.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>

using bizcore::ReportWindow;
using bizcore::StatementReport;
using bizcore::w_rpt_dzd_hkdz;

namespace {

// Shop 3 has no login of its own: the office reports on it all the same.
// Every shop's first note is 202603020001 for its customer C001, every
// shop's first purchase 202603010001 from its supplier S001.
const char* kThreeShops = R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('3', '', '东门店');
INSERT INTO T_Customer (RegID, CustID, CustName, AccMoney, Yszk) VALUES
  ('1', 'C001', '甲', 20, 0), ('2', 'C001', '乙', 65, 0), ('2', 'C002', '丁', 0, 0), ('3', 'C001', '丙', 50, 5);
INSERT INTO T_Supplier (RegID, SuppID, SuppName, AccMoney) VALUES ('1', 'S001', '供甲', 60), ('2', 'S001', '供乙', 28);
INSERT INTO T_Bill (RegID, BillNO, ShowNO, CustID, CustName, BillDate, SendDate, NDate, YsMoney, IsCancel) VALUES
  ('1', '202603020001', '202603020001', 'C001', '甲', '2026-03-02 09:00:00', '2026-03-02 09:00:00', '2026-03-02 09:00:00', 20, 0),
  ('2', '202603020001', '202603020001', 'C001', '乙', '2026-03-02 10:00:00', '2026-03-02 10:00:00', '2026-03-02 10:00:00', 50, 0),
  ('2', '202603030001', '202603030001', 'C001', '乙', '2026-03-03 10:00:00', '2026-03-03 10:00:00', '2026-03-03 10:00:00', 15, 0),
  ('3', '202603020001', '202603020001', 'C001', '丙', '2026-03-02 11:00:00', '2026-03-02 11:00:00', '2026-03-02 11:00:00', 50, 0);
INSERT INTO T_BillDetail (RegID, BillNO, ProductID, ProductName, Amount, BillMoney) VALUES
  ('1', '202603020001', 'P1', '鞋', 2, 20),
  ('2', '202603020001', 'P1', '鞋', 3, 45), ('2', '202603020001', 'P2', '袜', 1, 5),
  ('2', '202603030001', 'P1', '鞋', 1, 15),
  ('3', '202603020001', 'P1', '鞋', 5, 50);
INSERT INTO T_BillOutPay (RegID, BillNO, CustID, NDate, PayMoney, PayFlag) VALUES
  ('1', 'SK202603001', 'C001', '2026-03-05 09:00:00', 7, 0), ('2', 'SK202603001', 'C001', '2026-03-05 10:00:00', 30, 0);
INSERT INTO T_BillIn (RegID, BillNO, ShowNO, SuppID, SuppName, BillDate, SendDate) VALUES
  ('1', '202603010001', '202603010001', 'S001', '供甲', '2026-03-01 09:00:00', '2026-03-01 09:00:00'),
  ('2', '202603010001', '202603010001', 'S001', '供乙', '2026-03-01 10:00:00', '2026-03-01 10:00:00');
INSERT INTO T_BillInDetail (RegID, BillNO, ProductID, ProductName, Amount, BillMoney) VALUES
  ('1', '202603010001', 'P1', '鞋', 10, 60), ('2', '202603010001', 'P1', '鞋', 4, 24), ('2', '202603010001', 'P2', '袜', 2, 4);
)SQL";

// Each row's cells, a number by its shortest text.
QStringList cells(rt::DataStore& ds, const QStringList& columns, bool sorted = false)
{
    // Rows count from 1. Numbers go through toShortString, so the expected texts hold 45 however
    // many places the column stores. Sorting is by text, which puts "10" before "2"; the tests
    // about the order of the shops therefore leave it off.
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        QStringList row;
        for (const QString& c : columns) {
            const rt::Value v = ds.getItem(r, c);
            row << (v.isNumber() ? v.toDecimal().toShortString() : v.toString());
        }
        out << row.join(u' ');
    }
    if (sorted)
        out.sort();
    return out;
}

// The box counts its entries from 1, so the place in the returned list is one less than the choice
// number the tests use.
QStringList items(rt::DropDownListBox* box)
{
    QStringList out;
    for (int i = 1; i <= box->totalItems(); ++i)
        out << box->text(i);
    return out;
}

// The choice taken by the keys, as a user takes it: a choice refreshes.
void choose(rt::DropDownListBox* box, int choice)
{
    // The keys go to the box once it has the focus. Up is pressed until the first entry is
    // reached, then Down one time fewer than the choice: choice 4 takes three. If the box already
    // stands on 1 and 1 is wanted, no key is sent and nothing is refreshed, which is why several
    // tests refresh before they choose.
    box->setFocus();
    while (box->selectedIndex() > 1)
        QTest::keyClick(box, Qt::Key_Up);
    for (int i = 1; i < choice; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // Tells a list that is too short from a wrong report. On a failure this returns from the
    // helper alone, and the calling test goes on although it is marked as failed.
    QCOMPARE(box->selectedIndex(), choice);
}

// Sets March 2026 on windows that show a period and leaves the dates of the others alone. A window
// that did not open comes back as null for the caller to check. The tests refresh afterwards where
// they need rows for these dates.
ReportWindow* openMarch(const char* name)
{
    ReportWindow* w = rt::open(QString::fromLatin1(name)).as<ReportWindow>();
    if (w && w->spec().periodShown) {
        w->dp_start->setValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        w->dp_end->setValue(QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
    }
    return w;
}

// The order of the columns is the order of the figures in the expected rows: "P1 鞋 14 84 11 130"
// reads 14 in for 84 and 11 out for 130.
const QStringList kSummary{"productid", "productname", "inamount", "inmoney", "outamount", "outmoney"};
// The shop comes first, since note number and product repeat between shops and a row would not
// show whose it is without it.
const QStringList kStatement{"regid", "showno", "productname", "amount", "billmoney"};

} // namespace

// The chain is made once and shared by the tests, unlike a fixture set up per test. A test that
// adds rows or changes a template has to put the data back, or the sums expected by the tests
// after it no longer hold.
class TestOfficeAccountReports : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    bool office()
    {
        // A file holds all shops' rows together, so the office's tests need the server. They skip
        // when this returns false, and the check comes before the session is switched to the
        // office, as(0).
        if (!chain.db->onServer())
            return false;
        return chain.as(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        // The language table is a global that may be there already; it is created and given its
        // data object just when it is missing. A return value of 1 means that the data object was
        // set.
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        // Last, after the libraries and the language table are in place. If it fails, QtTest runs
        // none of the tests.
        QVERIFY(chain.make(kThreeShops));
    }
    void cleanup()
    {
        // gv_regid is set back separately from the session, so that the shop chosen by one test's
        // login does not carry over into the next test.
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // One sum per product over the chosen shops, each line with its own note
    // and each purchase with its own lines.
    void inOutSummary_data()
    {
        // Over all shops, P1 comes in 10 + 4 = 14 for 60 + 24 = 84 and goes out 2 + 3 + 1 + 5 = 11
        // for 20 + 45 + 15 + 50 = 130. Three shops have a note 202603020001, so lines joined by
        // the number alone would count several times and raise these sums.
        QTest::addColumn<int>("choice"); // in the box, 1 = 全部门店
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("shop");
        QTest::newRow("every shop") << 1 << QStringList{"P1 鞋 14 84 11 130", "P2 袜 2 4 1 5"} << "全部门店";
        // Shop 2 is the third entry, as 全部门店 takes the first place.
        QTest::newRow("shop 2") << 3 << QStringList{"P1 鞋 4 24 4 60", "P2 袜 2 4 1 5"} << "2 2店";
        // Shop 3 has sales but no purchases: P1 still gets its row, with 0 for what came in, and
        // P2, which it does not trade, gets none.
        QTest::newRow("shop 3") << 4 << QStringList{"P1 鞋 0 0 5 50"} << "3 东门店";
    }
    void inOutSummary()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(int, choice);
        QFETCH(QStringList, rows);
        QFETCH(QString, shop);
        ReportWindow* w = openMarch("w_rpt_crhzb");
        QVERIFY(w);
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        // Shop 3 is offered although its login name is empty.
        QCOMPARE(items(w->ddlb_shop), (QStringList{"全部门店", "1 1店", "2 2店", "3 东门店"}));
        // Needed for the first data row: choice 1 is where the box may already stand, and then no
        // key and no refresh would follow the new dates.
        w->ue_refresh();
        choose(w->ddlb_shop, choice);
        // Sorted, so this test says nothing about the order of the products.
        QCOMPARE(cells(w->dw_rpt->dataStore(), kSummary, true), rows);
        QCOMPARE(bizcore::report::layoutText(w->dw_rpt->dataStore(), QStringLiteral("t_title2")),
                 QStringLiteral("日期：2026-03-01 至 2026-03-31 门店：") + shop);
        rt::close(w);
    }

    // Every shop's partner a row of its own with its shop, though their
    // codes are alike; the title line names the choice.
    void balances_data()
    {
        // 丙 owes 50 and an opening 5, which makes 55, and the total is 20 + 65 + 55 = 140. 丁 of
        // shop 2 has a balance of 0 and is missing. Shop 3 has no supplier, so the payables for
        // every shop have two rows.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("receivables, every shop")
            << "w_rpt_yszk" << 1 << QStringList{"1 甲 20", "2 乙 65", "3 丙 55"} << "140";
        QTest::newRow("receivables, shop 3") << "w_rpt_yszk" << 4 << QStringList{"3 丙 55"} << "55";
        QTest::newRow("payables, every shop") << "w_rpt_yfzk" << 1 << QStringList{"1 供甲 60", "2 供乙 28"} << "88";
        QTest::newRow("payables, shop 2") << "w_rpt_yfzk" << 3 << QStringList{"2 供乙 28"} << "28";
    }
    void balances()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(QString, window);
        QFETCH(int, choice);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        ReportWindow* w = openMarch(window.toLatin1().constData());
        QVERIFY(w);
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        // No refresh comes before this. For choice 1, where no key may be sent, the rows checked
        // can be those that the window filled in when it opened.
        choose(w->ddlb_shop, choice);
        rt::DataStore& ds = w->dw_rpt->dataStore();
        const QString name = window == u"w_rpt_yszk" ? QStringLiteral("custname") : QStringLiteral("suppname");
        // Unsorted, so the shops' order is checked along with the figures. Partners of one code
        // merged into one row would show here as a missing row.
        QCOMPARE(cells(ds, {QStringLiteral("regid"), name, QStringLiteral("accmoney")}), rows);
        // The total is worked out by the data store over all its rows, not added up by the test,
        // so it covers rows that the comparison above would show as extra.
        QCOMPARE(ds.evaluateValue(QStringLiteral("sum(accmoney for all)"), 1).toDecimal().toShortString(), total);
        // The cell and its heading are separate objects and both must be shown. A shop's own login
        // gets the same report with the column hidden, as shopsOwnReports checks.
        QCOMPARE(ds.describe(QStringLiteral("regid.visible")), QStringLiteral("1"));
        QCOMPARE(ds.describe(QStringLiteral("regid_t.visible")), QStringLiteral("1"));
        QCOMPARE(bizcore::report::layoutText(ds, QStringLiteral("t_title2")),
                 QStringLiteral("门店：") + w->ddlb_shop->text());
        // Each row names its shop as the box does, whole.
        QStringList named;
        // Takes the shop from the row's first word and looks it up one place further in the box,
        // past 全部门店: "3 丙 55" gives entry 4, "3 东门店". This holds while the shops are numbered from
        // 1 without a gap.
        for (const QString& row : rows)
            named << w->ddlb_shop->text(row.section(u' ', 0, 0).toInt() + 1);
        QCOMPARE(tarvo::test::shopsDrawn(ds), named);
        rt::close(w);
    }

    // The product box ends before the shop caption's first stroke, also
    // where the boxes stand further right (销售报表(送货车号)).
    void shopCaptionClearOfTheProductBox_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("in/out summary") << "w_rpt_crhzb";
        QTest::newRow("by car") << "w_rpt_car";
    }
    void shopCaptionClearOfTheProductBox()
    {
        if (!office())
            QSKIP("the shop choice needs the tests' database server");
        QFETCH(QString, window);
        ReportWindow* w = openMarch(window.toLatin1().constData());
        QVERIFY(w);
        QVERIFY(w->st_shop->isVisibleTo(w) && w->sle_prod->isVisibleTo(w));
        // The two geometries are each relative to the parent, so they can be compared just when
        // the parent is the same.
        QCOMPARE(w->st_shop->parentWidget(), w->sle_prod->parentWidget());
        const QRect label = w->st_shop->geometry();
        // Where the text of a right-aligned caption begins: the label's right side less its margin
        // and the width of the text. A label at 400, 100 wide, with no margin and 60 of text,
        // starts its first stroke at 440.
        const int stroke = label.x() + label.width() - w->st_shop->margin()
            - QFontMetrics(w->st_shop->font()).horizontalAdvance(w->st_shop->text());
        // right() is the last pixel inside the box, so the caption is clear of it from the next
        // pixel on, hence the strict comparison below. Both numbers are taken before the window is
        // closed.
        const int box = w->sle_prod->geometry().right();
        rt::close(w);
        QVERIFY2(stroke > box,
                 qPrintable(QStringLiteral("the caption starts at %1, the box ends at %2").arg(stroke).arg(box)));
    }

    // 应收账款 and 应付账款 list the shops in their codes' order as numbers,
    // shop 10 after shop 3 (never between 1 and 2), as their own statements
    // order them.
    void balancesInShopOrder_data()
    {
        // The partner column holds the SQL that gives shop 10 its partner. For the payables it
        // adds one to shop 3 as well, since the shared data has no supplier there and 10 after 3
        // could not be shown without it.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("receivables")
            << "w_rpt_yszk"
            << "INSERT INTO T_Customer (RegID, CustID, CustName, AccMoney, Yszk) VALUES ('10', 'C001', '戊', 8, 0)"
            << QStringList{"1 甲", "2 乙", "3 丙", "10 戊"};
        QTest::newRow("payables") << "w_rpt_yfzk"
                                  << "INSERT INTO T_Supplier (RegID, SuppID, SuppName, AccMoney) VALUES ('10', "
                                     "'S001', '供戊', 8), ('3', 'S001', '供丙', 5)"
                                  << QStringList{"1 供甲", "2 供乙", "3 供丙", "10 供戊"};
    }
    void balancesInShopOrder()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(QString, window);
        QFETCH(QString, partner);
        QFETCH(QStringList, rows);
        // Runs a script through the chain's owner and commits it, so that the report's session can
        // see the rows. True means that both steps returned 0.
        auto run = [this](const QString& sql) {
            return chain.owner->executeScript(sql) == 0 && chain.owner->commit() == 0;
        };
        // The first statement ends in a semicolon, so the data row's INSERT can be joined on to
        // make one script.
        QVERIFY(run(QStringLiteral("INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('10', '', '十号店');")
                    + partner));
        // Runs at the end of the test even if a check returns early, and removes what was added
        // from the shared chain. Suppliers of shop 3 can go altogether, as this test's row is the
        // one it has.
        const auto drop = qScopeGuard([&] {
            run(QStringLiteral("DELETE FROM T_Customer WHERE RegID = '10'; DELETE FROM T_Supplier WHERE RegID IN "
                               "('3', '10'); DELETE FROM T_ShopLogin WHERE RegID = '10'"));
        });
        // Opened after the insert, so that the shop box can list shop 10.
        ReportWindow* w = openMarch(window.toLatin1().constData());
        QVERIFY(w);
        QCOMPARE(items(w->ddlb_shop), (QStringList{"全部门店", "1 1店", "2 2店", "3 东门店", "10 十号店"}));
        w->ue_refresh();
        const QString name = window == u"w_rpt_yszk" ? QStringLiteral("custname") : QStringLiteral("suppname");
        // Left unsorted on purpose: as text, 10 would fall between 1 and 2.
        QCOMPARE(cells(w->dw_rpt->dataStore(), {QStringLiteral("regid"), name}), rows);
        rt::close(w);
    }

    // 客户对账单 for 全部门店: the notes of one moment and number in their
    // shops' codes' order as numbers (shop 10 after shop 3), as the shop box
    // lists them, each note's lines together, whatever their keys.
    void statementInShopOrder()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        // The same steps as in balancesInShopOrder: script and commit must both return 0.
        auto run = [this](const QString& sql) {
            return chain.owner->executeScript(sql) == 0 && chain.owner->commit() == 0;
        };
        // Three notes share one number and one moment, so the shop alone decides their order. The
        // lines' keys run 10, 2, 1, 10: ordered by key, shop 10 would come first and its note
        // would be split in two.
        QVERIFY(run(QStringLiteral(R"SQL(
INSERT INTO T_ShopLogin (RegID, LoginName, ShopName) VALUES ('10', '', '十号店');
INSERT INTO T_Bill (RegID, BillNO, ShowNO, CustID, CustName, BillDate, SendDate, NDate, YsMoney, IsCancel) VALUES
  ('1', '202603040001', '202603040001', 'C001', '甲', '2026-03-04 09:00:00', '2026-03-04 09:00:00', '2026-03-04 09:00:00', 3, 0),
  ('2', '202603040001', '202603040001', 'C001', '乙', '2026-03-04 09:00:00', '2026-03-04 09:00:00', '2026-03-04 09:00:00', 2, 0),
  ('10', '202603040001', '202603040001', 'C001', '戊', '2026-03-04 09:00:00', '2026-03-04 09:00:00', '2026-03-04 09:00:00', 5, 0);
INSERT INTO T_BillDetail (IID, RegID, BillNO, ProductID, ProductName, Amount, BillMoney) VALUES
  (9001, '10', '202603040001', 'P1', '鞋', 1, 1), (9002, '2', '202603040001', 'P1', '鞋', 2, 2),
  (9003, '1', '202603040001', 'P1', '鞋', 3, 3), (9004, '10', '202603040001', 'P2', '袜', 1, 4);
)SQL")));
        // Deleting by number clears all three shops' rows at once; 202603040001 is used in this
        // test alone. Lines go before their notes, and the shop goes last.
        const auto drop = qScopeGuard([&] {
            run(QStringLiteral("DELETE FROM T_BillDetail WHERE BillNO = '202603040001'; DELETE FROM T_Bill WHERE "
                               "BillNO = '202603040001'; DELETE FROM T_ShopLogin WHERE RegID = '10'"));
        });
        // The cast gives null both for a window that did not open and for one of another type, so
        // the check below covers both.
        auto* w = qobject_cast<StatementReport*>(openMarch("w_rpt_dzd"));
        QVERIFY(w);
        w->ddplb_sk->setText(QStringLiteral("全部"));
        // Narrows the statement to the number the three notes share, which leaves the notes of the
        // shared data out of the expected rows.
        w->sle_bill->setText(QStringLiteral("202603040001"));
        w->ue_refresh();
        // The box has not been touched, so the statement opens on every shop by default.
        QCOMPARE(w->chosenShop(), brix::kEveryShop);
        // Unsorted. Shop 10's two lines stand together at the end, 1 + 4 making up its note of 5.
        QCOMPARE(cells(w->dw_rpt->dataStore(),
                       {QStringLiteral("regid"), QStringLiteral("productname"), QStringLiteral("billmoney")}),
                 (QStringList{"1 鞋 3", "2 鞋 2", "10 鞋 1", "10 袜 4"}));
        rt::close(w);
    }

    // The statements: every line once, with its shop, from the shops chosen.
    void statements_data()
    {
        // The rows are compared sorted by text, so 袜 stands before 鞋 within a note. The note
        // number 202603020001 is found in all three shops; a line joined to another shop's note
        // would appear as a further row.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("title");
        QTest::newRow("customers, every shop")
            << "w_rpt_dzd" << 1
            << QStringList{"1 202603020001 鞋 2 20", "2 202603020001 袜 1 5", "2 202603020001 鞋 3 45",
                           "2 202603030001 鞋 1 15", "3 202603020001 鞋 5 50"}
            << "日期：2026-03-01 至 2026-03-31 客户：全部 门店：全部门店";
        QTest::newRow("customers, shop 2")
            << "w_rpt_dzd" << 3
            << QStringList{"2 202603020001 袜 1 5", "2 202603020001 鞋 3 45", "2 202603030001 鞋 1 15"}
            << "日期：2026-03-01 至 2026-03-31 客户：全部 门店：2 2店";
        QTest::newRow("suppliers, every shop")
            << "w_rpt_in_dzd" << 1
            << QStringList{"1 202603010001 鞋 10 60", "2 202603010001 袜 2 4", "2 202603010001 鞋 4 24"}
            << "日期：2026-03-01 至 2026-03-31 供应商：全部 门店：全部门店";
        QTest::newRow("suppliers, shop 1") << "w_rpt_in_dzd" << 2 << QStringList{"1 202603010001 鞋 10 60"}
                                           << "日期：2026-03-01 至 2026-03-31 供应商：全部 门店：1 1店";
    }
    void statements()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        QFETCH(QString, window);
        QFETCH(int, choice);
        QFETCH(QStringList, rows);
        QFETCH(QString, title);
        auto* w = qobject_cast<StatementReport*>(openMarch(window.toLatin1().constData()));
        QVERIFY(w);
        w->ddplb_sk->setText(QStringLiteral("全部"));
        QVERIFY(w->ddlb_shop->isVisibleTo(w));
        // Fills the statement for the dates just set, because choosing entry 1 may send no key and
        // then refreshes nothing.
        w->ue_refresh();
        choose(w->ddlb_shop, choice);
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QCOMPARE(cells(ds, kStatement, true), rows);
        QCOMPARE(ds.describe(QStringLiteral("regid.visible")), QStringLiteral("1"));
        // The shop column inside the heading's rule, its cell in the row as
        // the other one-line cells, every cell within the page; its name whole.
        auto at = [&ds](const QString& property) { return ds.describe(property).remove(u'"').toInt(); };
        // The right end of the line under the headings serves as the edge that the checks below
        // measure against.
        const int rule = at(QStringLiteral("l_head.x2"));
        // Text that is not a number turns into 0, and a missing line would make the comparisons
        // with it worthless, so the value must be above 0.
        QVERIFY(rule > 0);
        // The shop heading has to end exactly on the rule, neither short of it nor beyond.
        QCOMPARE(at(QStringLiteral("regid_t.x")) + at(QStringLiteral("regid_t.width")), rule);
        QCOMPARE(at(QStringLiteral("regid.y")), at(QStringLiteral("billdate.y")));
        QCOMPARE(at(QStringLiteral("regid.height")), at(QStringLiteral("billdate.height")));
        QVERIFY(at(QStringLiteral("regid.x")) >= at(QStringLiteral("regid_t.x")));
        // Goes through all objects of the layout by name. Hidden ones take no room, and lines are
        // passed over because they have an x2 instead of a width. The name of the object that goes
        // too far is printed.
        for (const QString& o : ds.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts))
            if (ds.describe(o + QStringLiteral(".visible")) != u"0"
                && ds.describe(o + QStringLiteral(".type")) != u"line")
                QVERIFY2(at(o + QStringLiteral(".x")) + at(o + QStringLiteral(".width")) <= rule, qPrintable(o));
        // A page one A4 sheet wide: the shop column beyond the rule took
        // every page a second sheet, the last one empty after the 合计.
        QVERIFY(ds.layout());
        // Measured with the print geometry of this layout, so it covers the paper and margins as
        // well as the columns.
        QCOMPARE(rt::pagesAcross(*ds.layout(), rt::printGeometry(*ds.layout())), 1);
        for (const QString& heading :
             {QStringLiteral("custname_t"), QStringLiteral("suppname_t"), QStringLiteral("productname_t"),
              QStringLiteral("amount_t"), QStringLiteral("billmoney_t")}) {
            // Each heading still over its cell.
            const QString cell = heading.chopped(2);
            // The list covers both statements, so a name that is no column in the layout at hand
            // is passed over.
            if (ds.describe(cell + QStringLiteral(".type")) != u"column")
                continue;
            // The cell must lie within its heading on both sides, so moving one without the other
            // to make room for the shop column fails here.
            QVERIFY2(at(cell + QStringLiteral(".x")) >= at(heading + QStringLiteral(".x"))
                         && at(cell + QStringLiteral(".x")) + at(cell + QStringLiteral(".width"))
                             <= at(heading + QStringLiteral(".x")) + at(heading + QStringLiteral(".width")),
                     qPrintable(cell));
        }
        QCOMPARE(bizcore::report::layoutText(ds, QStringLiteral("t_title2")), title);
        // The office's own reads on the connection are the chain's again.
        QList<rt::Value> row;
        // The report reads across the shops, but that reach must end with it: an ordinary count on
        // the same connection finds 0 lines although the shops have theirs. The 0 compared on this
        // line is the statement's return code; the count follows on the next.
        QCOMPARE(rt::sqlca().selectInto("SELECT count(*) FROM T_BillDetail", {}, row), 0);
        QCOMPARE(row.value(0).toLong(), 0);
        rt::close(w);
    }

    // A template designed from the built-in statement of before, its lines
    // joined to their notes by the number alone: on the chain each line
    // still counts once, with its shop.
    void designedTemplateOfBefore()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        // Read from the source tree, so the test starts from the layout as it stands today.
        QFile f(tarvo::test::sourcePath(QStringLiteral("business/templates/layouts/dw_rpt_dzd.dwo")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString builtIn = QString::fromUtf8(f.readAll());
        QString before = builtIn;
        // remove changes the text in place and returns it. The condition is 50 characters long, so
        // the sizes show that it was there exactly once; if the layout is worded differently, the
        // test stops here instead of passing on an unchanged template.
        QCOMPARE(before.remove(QStringLiteral(" AND COALESCE(A.RegID, '') = COALESCE(B.RegID, '')")).size(),
                 builtIn.size() - 50);
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("对账单"), before));
        auto* w = qobject_cast<StatementReport*>(openMarch("w_rpt_dzd"));
        QVERIFY(w);
        w->ddplb_sk->setText(QStringLiteral("全部"));
        w->ue_refresh();
        // The same five rows as the built-in statement gives for every shop: matching the shop
        // cannot be left to the template's own SQL.
        QCOMPARE(cells(w->dw_rpt->dataStore(), kStatement, true),
                 (QStringList{"1 202603020001 鞋 2 20", "2 202603020001 袜 1 5", "2 202603020001 鞋 3 45",
                              "2 202603030001 鞋 1 15", "3 202603020001 鞋 5 50"}));
        rt::close(w);
        // The template is stored in the shared chain, so the built-in layout is put back for the
        // tests that open this statement later.
        QVERIFY(bizcore::TemplateStore().replaceLayoutByName(QStringLiteral("对账单"), builtIn));
    }

    // The payment reconciliation of the office's statement: one shop's
    // customer (no 全部门店), found among that shop's customers; its months
    // and payments that shop's alone.
    void reconciliation()
    {
        if (!office())
            QSKIP("the shops' rows apart need the tests' database server");
        // Opened without the March dates, as the statement serves here just to start the
        // reconciliation.
        auto* statement = rt::open(QStringLiteral("w_rpt_dzd")).as<StatementReport>();
        QVERIFY(statement);
        bool ran = false;
        // The event triggered below does not return while the modal window is open. The timer goes
        // on ticking in that window's event loop, which lets the test work the window from inside.
        auto* timer = new QTimer;
        timer->setInterval(20);
        // Shared, so that the count lasts from tick to tick; the handler holds its captures as
        // constants and could not count in a plain copy.
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [&ran, timer, tries] {
            auto* w = qobject_cast<w_rpt_dzd_hkdz*>(QApplication::activeModalWidget());
            if (!w) {
                // Gives up after the set number of ticks. ran then stays false, and the check at
                // the end fails.
                if (++*tries > tarvo::test::modalWaitTicks)
                    timer->deleteLater();
                return;
            }
            // The timer has done its work once the window is found, and is dropped so that the
            // checks run one time.
            timer->deleteLater();
            ran = true;
            // A failed check returns from this inner function alone, so the close below is still
            // reached. Without it the modal window would stay open and triggerEvent would not come
            // back.
            [&] {
                QVERIFY(w->ddlb_shop->isVisibleTo(w));
                QCOMPARE(items(w->ddlb_shop), (QStringList{"1 1店", "2 2店", "3 东门店"}));
                // With no entry for all shops, the choice and the shop's number are the same here:
                // 2 is shop 2, where the reports' own box needs 3.
                choose(w->ddlb_shop, 2);
                w->sle_cust->setFocus();
                QTest::keyClicks(w->sle_cust, QStringLiteral("C001"));
                QTest::keyClick(w->sle_cust, Qt::Key_Return);
                // All three shops have a C001, so the name is what tells them apart: 乙 belongs to
                // shop 2.
                QCOMPARE(w->sle_cust->text(), QStringLiteral("乙"));
                rt::DataStore& sheet = w->dw_dz->dataStore();
                // Shop 2 has two notes in March, 50 + 15 = 65, and the one payment of 30 on the
                // 5th. Rows of the other shops would raise the count or the sum.
                QCOMPARE(cells(sheet,
                               {QStringLiteral("nyear"), QStringLiteral("nmonth"), QStringLiteral("hds"),
                                QStringLiteral("fhje"), QStringLiteral("ndate"), QStringLiteral("fkje")}),
                         QStringList{"2026 3 2 65 2026-03-05 30"});
                QCOMPARE(bizcore::report::layoutText(sheet, QStringLiteral("t_cust")),
                         QStringLiteral("客户：乙  门店：2 2店"));
                // Another shop: the customer taken was the other shop's.
                choose(w->ddlb_shop, 1);
                QCOMPARE(w->sle_cust->text(), QString());
                // The sheet is emptied along with the name, so it cannot show the figures of one
                // shop under another.
                QCOMPARE(sheet.rowCount(), 0);
                w->sle_cust->setFocus();
                QTest::keyClicks(w->sle_cust, QStringLiteral("C001"));
                QTest::keyClick(w->sle_cust, Qt::Key_Return);
                QCOMPARE(w->sle_cust->text(), QStringLiteral("甲"));
                // Shop 1's own figures for the same code: one note of 20 and a payment of 7.
                QCOMPARE(cells(sheet, {QStringLiteral("hds"), QStringLiteral("fhje"), QStringLiteral("fkje")}),
                         QStringList{"1 20 7"});
            }();
            rt::close(w);
        });
        // Started before the event is triggered, since the next line does not return until the
        // modal window is closed.
        timer->start();
        statement->triggerEvent("ue_check");
        // Without this, a window that never opened would let the test pass with none of its checks
        // made.
        QVERIFY(ran);
        rt::close(statement);
    }

    // A shop's login reads its own rows, with no choice of shops and no
    // shop column; a file opens whole, each line still with its own note.
    void shopsOwnReports()
    {
        // Not behind office(), so this test runs on a file as well as on the server.
        QVERIFY(chain.as(2));
        // Decides which figures to expect: the server gives the login its own shop's rows, a file
        // gives those of all three.
        const bool server = chain.db->onServer();
        ReportWindow* w = openMarch("w_rpt_crhzb");
        QVERIFY(w);
        w->ue_refresh();
        QVERIFY(!w->ddlb_shop->isVisibleTo(w));
        // P2 is the same both ways, as shop 2 alone trades it. P1 has shop 2's 4 in and 3 + 1 = 4
        // out on the server, and the sums of every shop on a file.
        QCOMPARE(cells(w->dw_rpt->dataStore(), kSummary, true),
                 server ? (QStringList{"P1 鞋 4 24 4 60", "P2 袜 2 4 1 5"})
                        : (QStringList{"P1 鞋 14 84 11 130", "P2 袜 2 4 1 5"}));
        // The line ends after the dates; the part naming the shop belongs to the office's choice.
        QCOMPARE(bizcore::report::layoutText(w->dw_rpt->dataStore(), QStringLiteral("t_title2")),
                 QStringLiteral("日期：2026-03-01 至 2026-03-31"));
        rt::close(w);

        w = openMarch("w_rpt_yszk");
        QVERIFY(w);
        QVERIFY(!w->ddlb_shop->isVisibleTo(w));
        rt::DataStore& ds = w->dw_rpt->dataStore();
        QCOMPARE(ds.describe(QStringLiteral("regid.visible")), QStringLiteral("0"));
        // On a file the three customers come unmerged although they share the code C001. 丁, with
        // its balance of 0, is missing in both cases.
        QCOMPARE(cells(ds, {QStringLiteral("custname"), QStringLiteral("accmoney")}),
                 server ? QStringList{"乙 65"} : (QStringList{"甲 20", "乙 65", "丙 55"}));
        // With neither a period nor a choice of shops, nothing is left for this line to say.
        QCOMPARE(bizcore::report::layoutText(ds, QStringLiteral("t_title2")), QString());
        rt::close(w);

        // The shops' copies of the templates are the chain set-up's, on the
        // server.
        if (!server)
            return;
        auto* s = qobject_cast<StatementReport*>(openMarch("w_rpt_dzd"));
        QVERIFY(s);
        s->ddplb_sk->setText(QStringLiteral("全部"));
        s->ue_refresh();
        QVERIFY(!s->ddlb_shop->isVisibleTo(s));
        QCOMPARE(s->dw_rpt->dataStore().describe(QStringLiteral("regid.visible")), QStringLiteral("0"));
        // Shop 2's three lines, the same as the office gets when it chooses that shop. The shop
        // can still be read from its column although the column is hidden.
        QCOMPARE(cells(s->dw_rpt->dataStore(), kStatement, true),
                 (QStringList{"2 202603020001 袜 1 5", "2 202603020001 鞋 3 45", "2 202603030001 鞋 1 15"}));
        QCOMPARE(bizcore::report::layoutText(s->dw_rpt->dataStore(), QStringLiteral("t_title2")),
                 QStringLiteral("日期：2026-03-01 至 2026-03-31 客户：全部"));
        rt::close(s);
    }
};

QTEST_MAIN(TestOfficeAccountReports)
#include "test_office_account_reports.moc"
