// The customer list's hidden recount (its maintenance code typed, then a
// click on the label) in a chain's shop: every shown customer's totals
// rebuilt from its notes, returns, till sales, receipts and invoices, its
// opening receivable left, its kept monthly figures written as its own
// rebuild writes them, the other shop's and the hidden customers' left. On
// a server the recount is one unit of the shop, at most 2 round trips
// inside the shop's lock however many customers it rebuilds.

#include "business/masterdata/w_cust.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "client/globals.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/engine.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/documents/chain_fixture.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QtTest>

using rt::Value;
using stocktest::rows;

namespace {

// Shop 1's customers C1 (notes of three months, a return, a cancelled
// note, receipts, an invoice, an opening receivable), c2 (a till sale on
// credit with its own payment, an older note, a receipt; its documents
// write its code in capitals), C3 (nothing but kept figures of an earlier
// count), D4 and C5; every total stale. Shop 2 holds a C1 of its own.
const char* kCustomers = R"SQL(
INSERT INTO T_Customer (RegID, CustID, CustName, Yszk, SellNum, SellMoney, PayMoney, AccMoney, FpMoney) VALUES
  ('1', 'C1', '甲', 500, 9, 9, 9, 999, 9),
  ('1', 'c2', '乙', NULL, 9, 9, 9, 999, 9),
  ('1', 'C3', '丙', 12.5, 9, 9, 9, 999, 9),
  ('1', 'D4', '丁', NULL, 9, 9, 9, 999, 9),
  ('1', 'C5', '戊', NULL, 9, 9, 9, 999, 9),
  ('2', 'C1', '二号店甲', NULL, 7, 7, 7, 777, 7);
INSERT INTO T_Bill (RegID, BillNO, NDate, CustID, YsMoney, PayMoney, QkMoney, IsCancel, IsPos) VALUES
  ('1', 'N1', '2026-02-10 09:00:00', 'C1', 100, 30, NULL, 0, 0),
  ('1', 'N2', '2026-03-05 09:00:00', 'C1', 250.5, 0, NULL, 0, 0),
  ('1', 'N3', '2026-03-20 09:00:00', 'C1', -40, -40, NULL, 0, 0),
  ('1', 'N4', '2026-04-02 09:00:00', 'C1', 80, 80, NULL, 0, 0),
  ('1', 'N5', '2026-03-06 09:00:00', 'C1', 999, 0, NULL, 1, 0),
  ('1', 'P1', '2026-04-03 09:00:00', 'C2', 0, 50, 15, 0, 1),
  ('1', 'N6', '2026-01-15 09:00:00', 'C2', 60, 0, NULL, 0, 0),
  ('1', 'N7', '2026-03-01 09:00:00', 'D4', 10, 0, NULL, 0, 0),
  ('2', 'N1', '2026-03-05 09:00:00', 'C1', 700, 0, NULL, 0, 0);
INSERT INTO T_BillOutPay (RegID, BillNO, NDate, CustID, PayMoney) VALUES
  ('1', 'SK1', '2026-03-25 09:00:00', 'C1', 50),
  ('1', 'SK2', '2026-04-05 09:00:00', 'C1', 20.25),
  ('1', 'P1', '2026-04-03 09:00:00', 'C2', 50),
  ('1', 'SK3', '2026-02-01 09:00:00', 'c2', 5);
INSERT INTO T_BillOutFp (RegID, BillNO, NDate, CustID, PayMoney) VALUES
  ('1', 'FP1', '2026-03-28 09:00:00', 'C1', 200);
INSERT INTO T_PartnerKept (RegID, Side, Code, KeptDate, SellNum, SellMoney, PayMoney, ReceiptMoney, FpMoney) VALUES
  ('1', 'C', 'C1', '2026-01-01 00:00:00', 5, 5, 5, 5, 5),
  ('1', 'B', 'C1', '2026-03-01 00:00:00', NULL, 1, NULL, NULL, NULL),
  ('1', 'C', 'C3', '2026-03-01 00:00:00', 3, 3, 3, 3, 3),
  ('2', 'C', 'C1', '2026-04-01 00:00:00', 1, 700, 0, 0, 0);
)SQL";

const QDateTime kNow(QDate(2026, 4, 14), QTime(10, 0));

// Hand-summed from the rows above: code, count, sales, paid, owed,
// invoiced, opening receivable.
const QStringList kShownTotals{"C1|4|390.5|140.25|250.25|200|500", "c2|2|75|5|70|0|~", "C3|0|0|0|0|0|12.5",
                               "C5|0|0|0|0|0|~"};
const QString kStale = QStringLiteral("9|9|9|999|9");

} // namespace

class TestCustomerRecount : public QObject {
    Q_OBJECT
    chaintest::Chain chain;

    QStringList totals(const char* shop)
    {
        return rows(*chain.owner,
                    "SELECT CustID, SellNum, SellMoney, PayMoney, AccMoney, FpMoney, Yszk FROM T_Customer WHERE "
                    "RegID = ? ORDER BY CustID",
                    {QString::fromLatin1(shop)});
    }
    QStringList kept()
    {
        return rows(*chain.owner,
                    "SELECT RegID, Side, Code, KeptDate, SellNum, SellMoney, PayMoney, ReceiptMoney, FpMoney FROM "
                    "T_PartnerKept ORDER BY RegID, Code, Side, KeptDate");
    }
    // Shop 1's list, searched for find (none: every customer shown), then
    // the code typed and the label clicked; the units it ran.
    std::vector<rt::sqlengine::LockedUnit> recountFromTheList(const QString& find, QStringList& messages)
    {
        tarvo::test::ScriptedDialogs dialogs;
        auto* w = rt::open("w_cust").as<w_cust>();
        if (!w)
            return {};
        if (!find.isEmpty()) {
            w->sle_find->setText(find);
            w->sle_find->onKey(13, 0);
        }
        w->sle_find->setText(QStringLiteral("71430"));
        rt::sqlengine::forgetPostgresTypes();
        rt::sqlengine::takeLockedUnits();
        w->st_1->onClicked();
        std::vector<rt::sqlengine::LockedUnit> units = rt::sqlengine::takeLockedUnits();
        messages = dialogs.messages().texts();
        rt::close(w);
        return units;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mdtest::loadLibraries());
        if (!gds_lang) {
            gds_lang = new rt::DataStore;
            QCOMPARE(gds_lang->setDataObject(QStringLiteral("dw_Lang")), 1);
        }
        rt::setFixedClock(kNow);
    }
    void cleanup()
    {
        clienttest::resetSession(nullptr);
        gv_regid = 0;
    }

    // The shown customers (those the search left) are rebuilt, in one
    // unit of the shop; nothing is said.
    void shownCustomersInOneUnit()
    {
        QVERIFY(chain.make(kCustomers));
        QVERIFY(chain.as(1));
        QStringList messages;
        const std::vector<rt::sqlengine::LockedUnit> units = recountFromTheList(QStringLiteral("C"), messages);
        QCOMPARE(messages, QStringList());
        if (chain.db->onServer()) {
            // Each customer took a unit of its own, 8 trips inside the lock.
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2,
                     qPrintable(QStringLiteral("%1 round trips inside the shop's lock (%2)")
                                    .arg(units.front().trips)
                                    .arg(units.front().first)));
        }
        // The search compares codes as typed: c2 is not shown.
        QCOMPARE(totals("1"),
                 (QStringList{kShownTotals.at(0), "c2|" + kStale + "|~", kShownTotals.at(2), kShownTotals.at(3),
                              "D4|" + kStale + "|~"}));
        QCOMPARE(totals("2"), QStringList{"C1|7|7|7|777|7|~"});
        // The kept figures at each month's start since the first movement,
        // up to this month's; the earlier count's go, the notes' money kept
        // for the till with them; shop 2's stay.
        QCOMPARE(kept(),
                 (QStringList{"1|C|C1|2026-03-01 00:00:00|1|100|30|0|0",
                              "1|C|C1|2026-04-01 00:00:00|3|310.5|-10|50|200", "1|C|C3|2026-04-01 00:00:00|0|0|0|0|0",
                              "1|C|C5|2026-04-01 00:00:00|0|0|0|0|0", "2|C|C1|2026-04-01 00:00:00|1|700|0|0|0"}));
    }

    // Every customer shown: the stored figures and kept rows are those
    // f_custacc gives each customer on its own, so a save's or a till's
    // rebuild after the recount goes on from the same kept figures.
    void sameAsEachOnItsOwn()
    {
        QVERIFY(chain.make(kCustomers));
        QVERIFY(chain.as(1));
        for (const char* code : {"C1", "c2", "C3", "C5", "D4"})
            QVERIFY2(f_custacc(QString::fromLatin1(code)), qPrintable(rt::sqlca().sqlErrText()));
        const QStringList alone = totals("1"), keptAlone = kept();
        QCOMPARE(alone.mid(0, 4), kShownTotals);

        QVERIFY(chain.make(kCustomers));
        QVERIFY(chain.as(1));
        QStringList messages;
        const std::vector<rt::sqlengine::LockedUnit> units = recountFromTheList(QString(), messages);
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2, qPrintable(QString::number(units.front().trips)));
        }
        QCOMPARE(totals("1"), alone);
        QCOMPARE(kept(), keptAlone);

        // A receipt of this month, then its customer rebuilt as a save
        // rebuilds it: from the kept figures the recount wrote.
        QVERIFY(chain.owner->execute("INSERT INTO T_BillOutPay (RegID, BillNO, NDate, CustID, PayMoney) VALUES "
                                     "('1', 'SK4', '2026-04-10 09:00:00', 'C1', 0.75)")
                    == 0
                && chain.owner->commit() == 0);
        bizcore::RecalcSet after;
        after.addCustomer(QStringLiteral("C1"), Value(QDateTime(QDate(2026, 4, 10), QTime(9, 0))));
        QVERIFY2(after.run(), qPrintable(after.failure()));
        QCOMPARE(totals("1").first(), QStringLiteral("C1|4|390.5|141|249.5|200|500"));
    }

    // More customers than one statement binds: the set's statements by
    // parts, each customer's figures its own, still one unit of 2 trips.
    void manyCustomers()
    {
        QString sql = QStringLiteral("INSERT INTO T_Customer (RegID, CustID, CustName, AccMoney) VALUES ");
        QString notes = QStringLiteral("INSERT INTO T_Bill (RegID, BillNO, NDate, CustID, YsMoney, PayMoney) VALUES ");
        for (int i = 1; i <= 450; ++i) {
            const QString sep = i > 1 ? QStringLiteral(", ") : QString();
            sql += sep + QStringLiteral("('1', 'M%1', '客户', 999)").arg(i);
            notes += sep
                + QStringLiteral("('1', 'B%1', '2026-02-%2 09:00:00', 'M%1', %1.5, %3)")
                      .arg(i)
                      .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                      .arg(i % 7);
        }
        QVERIFY(chain.make(qPrintable(sql + u';' + notes + u';')));
        QVERIFY(chain.as(1));
        QStringList messages;
        const std::vector<rt::sqlengine::LockedUnit> units = recountFromTheList(QString(), messages);
        if (chain.db->onServer()) {
            QCOMPARE(int(units.size()), 1);
            QVERIFY2(units.front().trips <= 2, qPrintable(QString::number(units.front().trips)));
        }
        // Against the notes summed by the database, customer by customer.
        QCOMPARE(rows(*chain.owner,
                      "SELECT COUNT(*) FROM T_Customer c WHERE c.RegID = '1' AND (c.SellNum <> 1 OR c.SellMoney <> "
                      "(SELECT b.YsMoney FROM T_Bill b WHERE b.RegID = '1' AND b.CustID = c.CustID) OR c.AccMoney "
                      "<> (SELECT b.YsMoney - b.PayMoney FROM T_Bill b WHERE b.RegID = '1' AND b.CustID = "
                      "c.CustID))"),
                 QStringList{"0"});
        QCOMPARE(rows(*chain.owner,
                      "SELECT COUNT(*), SUM(k.SellMoney) FROM T_PartnerKept k WHERE k.RegID = '1' AND k.Side = 'C'"),
                 QStringList{"900|203400"});
    }

    // A customer whose totals the database refuses: the others are still
    // rebuilt, each as f_custacc alone, and the refused one keeps what it had.
    void oneRefusedLeavesTheOthers()
    {
        QVERIFY(chain.make(kCustomers));
        rt::Transaction& owner = *chain.owner;
        const QStringList refuse = chain.db->onServer()
            ? QStringList{"CREATE FUNCTION refuse_c3() RETURNS trigger LANGUAGE plpgsql AS "
                          "'BEGIN RAISE EXCEPTION ''refused''; END'",
                          "CREATE TRIGGER refuse_c3 BEFORE UPDATE ON T_Customer FOR EACH ROW WHEN "
                          "(NEW.CustID = 'C3') EXECUTE FUNCTION refuse_c3()"}
            : QStringList{"CREATE TRIGGER refuse_c3 BEFORE UPDATE ON T_Customer WHEN NEW.CustID = 'C3' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"};
        for (const QString& sql : refuse)
            QVERIFY2(owner.execute(sql) == 0, qPrintable(owner.sqlErrText()));
        QVERIFY(owner.commit() == 0);
        QVERIFY(chain.as(1));
        QStringList messages;
        recountFromTheList(QString(), messages);
        QCOMPARE(messages, QStringList());
        QCOMPARE(totals("1"),
                 (QStringList{kShownTotals.at(0), kShownTotals.at(1), "C3|" + kStale + "|12.5", kShownTotals.at(3),
                              "D4|1|10|0|10|0|~"}));
        QCOMPARE(rows(owner, "SELECT Code, KeptDate FROM T_PartnerKept WHERE RegID = '1' AND Code = 'C3'"),
                 QStringList{"C3|2026-03-01 00:00:00"});
    }
};

QTEST_MAIN(TestCustomerRecount)
#include "test_customer_recount.moc"
