// 货款对账单 of the chain's office where the office and shop 1 each keep a
// customer C001 with notes and payments of its own: shop 1's sheet finds
// shop 1's customer alone (no choice among namesakes) and sums shop 1's
// notes and payments alone.

#include "business/reports/w_rpt_dzd_hkdz.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/client/client_fixture.h"
#include "tests/support/modal_closer.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using bizcore::w_rpt_dzd_hkdz;

namespace {

// Opens the statement window as the chain's office over two customers that share the code C001,
// types that code, and compares the sheet with shop 1's figures. The fixture gives both owners the
// same note and payment numbers as well, so RegID alone tells their rows apart. The amounts differ
// (100 and 40 against 20 and 7), so a row taken from the wrong owner shows up in the sums.
const char* kNamesakes = R"SQL(
INSERT INTO T_Customer (RegID, CustID, CustName) VALUES ('', 'C001', '总部客户'), ('1', 'C001', '甲');
INSERT INTO T_Bill (RegID, BillNO, ShowNO, CustID, CustName, BillDate, SendDate, NDate, YsMoney, IsCancel) VALUES
  ('', '202603020001', '202603020001', 'C001', '总部客户', '2026-03-02 08:00:00', '2026-03-02 08:00:00',
   '2026-03-02 08:00:00', 100, 0),
  ('1', '202603020001', '202603020001', 'C001', '甲', '2026-03-02 09:00:00', '2026-03-02 09:00:00',
   '2026-03-02 09:00:00', 20, 0);
INSERT INTO T_BillOutPay (RegID, BillNO, CustID, NDate, PayMoney, PayFlag) VALUES
  ('', 'SK202603001', 'C001', '2026-03-04 09:00:00', 40, 0), ('1', 'SK202603001', 'C001', '2026-03-05 09:00:00', 7, 0);
)SQL";

// Joins six cells of a row with spaces. Numbers go through the short decimal form, so a money
// value reads "20" whatever its scale, and other values keep their own text.
QStringList sheetRows(rt::DataStore& ds)
{
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r) {
        QStringList row;
        for (const char* c : {"nyear", "nmonth", "hds", "fhje", "ndate", "fkje"}) {
            const rt::Value v = ds.getItem(r, QString::fromLatin1(c));
            row << (v.isNumber() ? v.toDecimal().toShortString() : v.toString());
        }
        out << row.join(u' ');
    }
    return out;
}

} // namespace

class TestOfficeReconciliationRows : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore());
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        QVERIFY(chain.make(kNamesakes));
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    void shopsCustomerAlone()
    {
        if (!chain.db->onServer())
            QSKIP("the office reads the shops' rows on the tests' database server only");
        QVERIFY(chain.as(0));
        tarvo::test::ScriptedDialogs dialogs;
        bool ran = false;
        QStringList pickers;
        // Set up before rt::open, because the checks have to run while the window is up, and the
        // callback ends by closing it. A QVERIFY that fails in here leaves only the lambda, so
        // `ran` is checked again outside to show that the window was reached.
        tarvo::test::inModal([&](QWidget* top) {
            auto* w = qobject_cast<w_rpt_dzd_hkdz*>(top);
            QVERIFY(w);
            ran = true;
            QVERIFY(w->ddlb_shop->isVisibleTo(w));
            QCOMPARE(w->ddlb_shop->text(), QStringLiteral("1 1店"));
            w->sle_cust->setFocus();
            QTest::keyClicks(w->sle_cust, QStringLiteral("C001"));
            // A choice among namesakes would be the office's customer beside
            // the shop's: closed unchosen, it shows.
            tarvo::test::closeNextModal(&pickers);
            QTest::keyClick(w->sle_cust, Qt::Key_Return);
            QCOMPARE(pickers, QStringList{});
            QCOMPARE(w->sle_cust->text(), QStringLiteral("甲"));
            // One note of 20 in March 2026 and one payment of 7 on 5 March. With the office's rows
            // mixed in, the sheet would also carry the note of 100 and the payment of 40 of 4
            // March.
            QCOMPARE(sheetRows(w->dw_dz->dataStore()), QStringList{"2026 3 1 20 2026-03-05 7"});
            rt::close(w);
        });
        rt::open(QStringLiteral("w_rpt_dzd_hkdz"));
        QVERIFY(ran);
        QCOMPARE(dialogs.messages().texts(), QStringList{});
    }
};

QTEST_MAIN(TestOfficeReconciliationRows)
#include "test_office_reconciliation_rows.moc"
