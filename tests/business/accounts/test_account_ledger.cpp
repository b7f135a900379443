// The current accounts: which documents a statement lists, the balance
// after each row, the opening balance and the totals of the layouts.

#include "business/accounts/account_ledger.h"
#include "business/stock/stock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

using bizcore::AccountLedger;
using rt::Value;
using stocktest::rows;
using Side = AccountLedger::Side;

namespace {

// NOTE, PAY, IN and INPAY are only the heads of INSERT statements. A test appends the value
// tuples, and a semicolon where another statement follows.
const QString NOTE = "INSERT INTO T_Bill (IID, BillNO, ShowNO, NDate, CustID, CustName, BillMoney, ZkMoney, YsMoney, "
                     "PayMoney, QkMoney, IsCancel, IsPos) VALUES ";
// PayFlag is spelled out because it decides what is listed: the tests below expect receipts with 0
// to show and those with 1 or 3 to be left out.
const QString PAY = "INSERT INTO T_BillOutPay (IID, BillNO, NDate, CustID, CustName, PayMoney, PayFlag) VALUES ";
const QString IN = "INSERT INTO T_BillIn (IID, BillNO, ShowNO, NDate, SuppID, SuppName, BillMoney, YhMoney, YfMoney, "
                   "PayMoney, QkMoney) VALUES ";
const QString INPAY = "INSERT INTO T_BillInPay (IID, BillNO, NDate, SuppID, SuppName, PayMoney) VALUES ";

// The period runs from 1 March 00:00:00 to 31 March 23:59:59. An argument left out is an empty
// string, which means no filter by code or by name.
AccountLedger::Query march(const QString& code = {}, const QString& name = {})
{
    return {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), code, name};
}

// "kind:billno:shown bill/paid/balance" per row, blank for a missing amount.
QStringList listed(rt::DataStore& ds)
{
    // A null amount becomes an empty string while a zero becomes "0", so the expected rows can
    // tell a missing amount from one that is nothing.
    auto money = [&](int r, const char* c) {
        const Value v = ds.getItem(r, QString::fromLatin1(c));
        return v.isNull() ? QString() : v.toDecimal().toShortString();
    };
    QStringList out;
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << QStringLiteral("%1:%2 %3/%4/%5")
                   .arg(ds.getItemString(r, "billtype"), ds.getItemString(r, "billno"), money(r, "billmoney"),
                        money(r, "paymoney"), money(r, "qkmoney"));
    return out;
}

// Reads the named totals through row 1 and joins them with "|". An empty store has no row 1 to
// read, so each name then gives "-".
QString summary(rt::DataStore& ds, const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << (ds.rowCount() ? ds.getItem(1, n).toDecimal().toShortString() : QStringLiteral("-"));
    return out.join(u'|');
}

} // namespace

// One fixture object serves the whole class, but init() and cleanup() set it up and tear it down
// around each test function and each data row, so documents inserted for one case do not reach the
// next. bizcore is loaded once, before the first setup.
class TestAccountLedger : public QObject {
    Q_OBJECT

    stocktest::Fixture m_fx;

private slots:
    void initTestCase() { QVERIFY(stocktest::loadBizcore()); }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void customer_data()
    {
        QTest::addColumn<QString>("docs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("totals"); // s_qcye|s_billmoney|s_paymoney|s_qkmoney

        // N0 lies before March and becomes the opening 40. S1 counts after its discount, 100 - 20
        // = 80, giving 120; S2 adds 100 and takes off the 30 paid with it, giving 190; the receipt
        // of 50 leaves 140. The totals agree: 40 + 180 - 80 = 140.
        QTest::newRow("opening balance, discount, paid on the note, receipt")
            << NOTE
                + "(1, 'N0', 'N0', '2026-02-10 09:00:00', 'C1', '甲', 40, 0, 40, 0, 40, 0, 0),"
                  "(2, 'N1', 'S1', '2026-03-02 09:00:00', 'C1', '甲', 100, 20, 80, 0, 80, 0, 0),"
                  "(3, 'N2', 'S2', '2026-03-03 09:00:00', 'C1', '甲', 100, 0, 100, 30, 70, 0, 0);"
                + PAY + "(1, 'SK2026030001', '2026-03-04 09:00:00', 'C1', '甲', 50, NULL)"
            << QStringList{"期初: //40", "销售:S1 80/0/120", "销售:S2 100/30/190", "收款:SK2026030001 0/50/140"}
            << "40|180|80|140";
        // A till sale enters with QkMoney, the part left on credit: 0 for T1, which was paid in
        // full, and 30 for T2. The receipt of 100 carries T1's number and is not listed; counting
        // it would push the balance to -100.
        QTest::newRow("till sales count their credit only")
            << NOTE
                + "(1, 'T1', 'T1', '2026-03-02 09:00:00', 'C1', '甲', 100, 0, 0, 100, 0, 0, 1),"
                  "(2, 'T2', 'T2', '2026-03-03 09:00:00', 'C1', '甲', 30, 0, 0, 0, 30, 0, 1);"
                + PAY + "(1, 'T1', '2026-03-02 09:00:00', 'C1', '甲', 100, NULL)"
            << QStringList{"期初: //0", "销售:T1 0/0/0", "销售:T2 30/0/30"} << "0|30|0|30";
        // The note has IsCancel 1 and drops out. Of the three receipts only the one with PayFlag 0
        // stays, and with no note to set it against the balance goes below zero, to -10.
        QTest::newRow("voided notes and cash rows left out")
            << NOTE + "(1, 'N1', 'S1', '2026-03-02 09:00:00', 'C1', '甲', 100, 0, 100, 0, 100, 1, 0);" + PAY
                + "(1, 'SK1', '2026-03-03 09:00:00', 'C1', '甲', 10, 0),"
                  "(2, '20260303', '2026-03-03 10:00:00', 'C1', '甲', 5, 1),"
                  "(3, '20260304', '2026-03-04 10:00:00', 'C1', '甲', 5, 3)"
            << QStringList{"期初: //0", "收款:SK1 0/10/-10"} << "0|0|10|-10";
        // The nulls of a note come out as 0, but the null PayMoney of a receipt stays null and
        // prints blank between the slashes. Either way the running balance goes on: 0, 20, 20.
        QTest::newRow("a missing amount shows blank and counts 0")
            << NOTE
                + "(1, 'N1', 'S1', '2026-03-02 09:00:00', 'C1', '甲', NULL, NULL, NULL, NULL, NULL, 0, 0),"
                  "(2, 'N2', 'S2', '2026-03-03 09:00:00', 'C1', '甲', 20, 0, 20, 0, 20, 0, 0);"
                + PAY + "(1, 'SK1', '2026-03-04 09:00:00', 'C1', '甲', NULL, NULL)"
            << QStringList{"期初: //0", "销售:S1 0/0/0", "销售:S2 20/0/20", "收款:SK1 0//20"} << "0|20|0|20";
        // S3 at the first moment of March and S1 at its last second are inside; S2, one second
        // later, is outside. S3 was inserted last yet is listed first, so the order follows NDate
        // and not the IID.
        QTest::newRow("both ends of the period are whole days")
            << NOTE
                + "(1, 'N1', 'S1', '2026-03-31 23:59:59', 'C1', '甲', 10, 0, 10, 0, 10, 0, 0),"
                  "(2, 'N2', 'S2', '2026-04-01 00:00:00', 'C1', '甲', 20, 0, 20, 0, 20, 0, 0),"
                  "(3, 'N3', 'S3', '2026-03-01 00:00:00', 'C1', '甲', 5, 0, 5, 0, 5, 0, 0)"
            << QStringList{"期初: //0", "销售:S3 5/0/5", "销售:S1 10/0/15"} << "0|15|0|15";
    }
    void customer()
    {
        QFETCH(QString, docs);
        QFETCH(QStringList, expected);
        QFETCH(QString, totals);
        QVERIFY(stocktest::run(docs));
        rt::DataStore ds;
        AccountLedger::Totals t;
        // The returned count includes the opening row, which is why it is compared with the full
        // length of the expected list.
        QCOMPARE(AccountLedger::retrieve(ds, Side::Customer, march("C1"), &t), int(expected.size()));
        QCOMPARE(listed(ds), expected);
        QCOMPARE(summary(ds, {"s_qcye", "s_billmoney", "s_paymoney", "s_qkmoney"}), totals);
        // The totals handed back in t and the ones the layout shows are two results of one
        // retrieve, and both must give the same four figures.
        QCOMPARE(QStringList({t.opening.toShortString(), t.billMoney.toShortString(), t.payMoney.toShortString(),
                              t.closing.toShortString()})
                     .join(u'|'),
                 totals);
        // The name filter lists the same here, its opening row only where
        // something moved before.
        QStringList byName = expected;
        if (byName.first() == u"期初: //0")
            byName.removeFirst();
        // The same store is used again, so this also shows that a retrieve replaces the rows of
        // the one before instead of adding to them.
        QCOMPARE(AccountLedger::retrieve(ds, Side::Customer, march({}, "甲")), int(byName.size()));
        QCOMPARE(listed(ds), byName);
    }

    void supplier()
    {
        // A purchase shows its full 1000, unlike a customer's note, which shows the amount after
        // discount; the 50 taken off goes into the balance only: 70 + 1000 - 50 - 200 = 820, then
        // 820 - 300 = 520. The purchase of February is inserted last and still only feeds the
        // opening 70. The layout's 450 is 1000 - 500 - 50, without that 70.
        QVERIFY(stocktest::run(IN + "(1, 'J1', 'JH1', '2026-03-02 09:00:00', 'G1', '华东', 1000, 50, 950, 200, 750);"
                               + INPAY + "(1, 'FK2026030001', '2026-03-05 09:00:00', 'G1', '华东', 300);" + IN
                               + "(2, 'J0', 'JH0', '2026-02-02 09:00:00', 'G1', '华东', 70, 0, 70, 0, 70)"));
        rt::DataStore ds;
        QCOMPARE(AccountLedger::retrieve(ds, Side::Supplier, march("G1")), 3);
        QCOMPARE(listed(ds), (QStringList{"期初: //70", "进货:JH1 1000/200/820", "付款:FK2026030001 0/300/520"}));
        // The totals row sums the period; the opening stands in its own row.
        QCOMPARE(summary(ds, {"s_billmoney", "s_paymoney", "s_yhmoney", "s_qkmoney"}), "1000|500|50|450");
    }

    // A chosen code is matched exactly; typed text by containment, its
    // quotes inert and its % and _ wildcards.
    void partnerFilter_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("code C1 is not C10") << "C1"
                                            << "" << QStringList{"", "S1"}; // its opening row first
        QTest::newRow("name contained") << ""
                                        << "华" << QStringList{"S1", "S2", "S4"};
        // S5 is missing from the list because its customer name is NULL, and NULL matches no text,
        // not even an empty one.
        QTest::newRow("empty text: every named customer") << ""
                                                          << "" << QStringList{"S1", "S2", "S3", "S4"};
        QTest::newRow("a quote is a character") << ""
                                                << "O'B" << QStringList{"S3"};
        // Joined to the query unescaped, this text would close the string and make the condition
        // true for all rows. Taken as characters it is found in no name, so the list is empty.
        QTest::newRow("quotes change no query") << ""
                                                << "' OR '1'='1" << QStringList{};
        QTest::newRow("% is a wildcard") << ""
                                         << "新%市" << QStringList{"S2"};
        // The underscore stands for exactly one character, here 超 in 新华超市, while the percent sign
        // above stands for a run of characters, here 华超.
        QTest::newRow("_ is a wildcard") << ""
                                         << "新华_市" << QStringList{"S2"};
        // The code takes precedence over the text: 华 alone would list S1, S2 and S4, but C9 has no
        // documents, so only the opening row with its empty number is left.
        QTest::newRow("an unknown code") << "C9"
                                         << "华" << QStringList{""};
    }
    void partnerFilter()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QStringList, numbers);
        // The rows are made to catch loose matching. C10 begins with C1, and the name in N4
        // contains "C1", so a code compared by prefix or against the name would list too much. The
        // doubled quote in N3 is how SQL writes the single one in O'Brien.
        QVERIFY(stocktest::run(NOTE
                               + "(1, 'N1', 'S1', '2026-03-02 09:00:00', 'C1', '华联', 1, 0, 1, 0, 1, 0, 0),"
                                 "(2, 'N2', 'S2', '2026-03-03 09:00:00', 'C10', '新华超市', 1, 0, 1, 0, 1, 0, 0),"
                                 "(3, 'N3', 'S3', '2026-03-04 09:00:00', 'C2', 'O''Brien', 1, 0, 1, 0, 1, 0, 0),"
                                 "(4, 'N4', 'S4', '2026-03-05 09:00:00', 'C3', '华C1', 1, 0, 1, 0, 1, 0, 0),"
                                 "(5, 'N5', 'S5', '2026-03-06 09:00:00', 'C4', NULL, 1, 0, 1, 0, 1, 0, 0)"));
        rt::DataStore ds;
        AccountLedger::retrieve(ds, Side::Customer, march(code, name));
        QStringList got;
        for (int r = 1; r <= ds.rowCount(); ++r)
            got << ds.getItemString(r, "billno");
        QCOMPARE(got, numbers);
    }

    // Rows of one moment come in one order at every read, also after one of
    // them was written again (a server then keeps it elsewhere): the
    // balance after each row, and the row a command finds at a position,
    // stay as they were.
    void rowsOfOneMomentKeepTheirOrder()
    {
        // All four documents share one moment and the notes go in as 3, 1, 2, so neither the date
        // nor the order of insertion gives the expected order. The receipt comes first and then
        // the notes from 1 to 3: 0 - 5 = -5, then 5, 25 and 55.
        QVERIFY(stocktest::run(NOTE
                               + "(3, 'N3', 'S3', '2026-03-02 00:00:00', 'C1', '甲', 30, 0, 30, 0, 30, 0, 0),"
                                 "(1, 'N1', 'S1', '2026-03-02 00:00:00', 'C1', '甲', 10, 0, 10, 0, 10, 0, 0),"
                                 "(2, 'N2', 'S2', '2026-03-02 00:00:00', 'C1', '甲', 20, 0, 20, 0, 20, 0, 0);"
                               + PAY + "(1, 'P1', '2026-03-02 00:00:00', 'C1', '甲', 5, 0);"));
        rt::DataStore ds;
        AccountLedger::retrieve(ds, Side::Customer, march("C1"));
        const QStringList first = listed(ds);
        QCOMPARE(first,
                 QStringList({"期初: //0", "收款:P1 0/5/-5", "销售:S1 10/0/5", "销售:S2 20/0/25", "销售:S3 30/0/55"}));
        // Rem enters neither an amount nor a date, so a difference after the update could only
        // come from the order in which the database returns the rows. The notes are rewritten in
        // yet another order, and the statement is compared after each one.
        for (const char* note : {"1", "3", "2"}) {
            QVERIFY(stocktest::run(QStringLiteral("UPDATE T_Bill SET Rem = 'x' WHERE IID = %1;").arg(note)));
            AccountLedger::retrieve(ds, Side::Customer, march("C1"));
            QCOMPARE(listed(ds), first);
        }
    }

    // The layouts carry the ledger's query, so that they list the same alone.
    void layoutsHoldTheLedgerQuery()
    {
        // The comparison is exact, down to the blanks, so a change to movementsSql has to be
        // carried into the layout of that side as well.
        for (const Side side : {Side::Customer, Side::Supplier}) {
            rt::DataStore ds;
            QCOMPARE(ds.setDataObject(AccountLedger::layout(side)), 1);
            const QString want = AccountLedger::movementsSql(side);
            // QVERIFY reports only that its condition failed, so the expected query is printed in
            // full first.
            if (ds.getSQLSelect() != want)
                qInfo().noquote() << "expected query of" << AccountLedger::layout(side) << ":" << want;
            QVERIFY(ds.getSQLSelect() == want);
        }
    }

    // The opening balance from the totals of a customer on file is the one
    // the documents before the period give.
    void openingFromTotalsAgreesWithTheDocuments()
    {
        // init() has already set up the fixture without the demo partners. It has to be torn down
        // before it is set up again with them.
        m_fx.tearDown();
        QVERIFY(m_fx.setUp(true));
        const QStringList customers = rows("SELECT CustID, CustName FROM T_Customer ORDER BY CustID");
        int withOpening = 0;
        // Without kept totals, then from them.
        for (const bool kept : {false, true}) {
        // The second pass is worth something only if there are kept totals it can start from. The
        // count makes sure of that: with no rows dated 1 March or earlier it would merely repeat
        // the first pass.
        if (kept) {
            for (const QString& c : customers)
                QVERIFY(f_custacc(c.section(u'|', 0, 0)));
            QCOMPARE(rt::sqlca().commit(), 0);
            QVERIFY(rows("SELECT COUNT(*) FROM T_PartnerKept WHERE KeptDate <= '2026-03-01 00:00:00'").first().toInt()
                    > 5);
        }
        for (const QString& c : customers) {
            for (const QDate start : {QDate(2026, 2, 1), QDate(2026, 2, 20), QDate(2026, 3, 1)}) {
                // A QDateTime made from a valid date and an invalid QTime() stands at midnight, so
                // the period ends as 31 December begins.
                AccountLedger::Query byCode{QDateTime(start, QTime(0, 0)), QDateTime(QDate(2026, 12, 31), QTime()),
                                            c.section(u'|', 0, 0), QString()};
                // The second query differs only in how it finds the customer. Names are matched by
                // containment, so the comparison holds only while no customer's name is contained
                // in that of another who has documents.
                AccountLedger::Query byName = byCode;
                byName.partnerId.clear();
                byName.nameText = c.section(u'|', 1, 1);
                int n1 = 0, n2 = 0;
                const AccountLedger::Totals a = AccountLedger::statement(Side::Customer, byCode, &n1);
                const AccountLedger::Totals b = AccountLedger::statement(Side::Customer, byName, &n2);
                // The code's opening row is always there and carries the
                // opening receivable.
                const rt::Decimal yszk =
                    rt::Decimal::parse(
                        rows("SELECT COALESCE(Yszk, 0) FROM T_Customer WHERE CustID = ?", {c.section(u'|', 0, 0)})
                            .value(0))
                        .value_or(rt::Decimal(0));
                // The statement by code may have one row more, its opening row, which the one by
                // name shows only where something moved before the start.
                QVERIFY(n1 == n2 || n1 == n2 + 1);
                QCOMPARE(a.documents, b.documents);
                // The statement by name leaves Yszk out, so its opening and its closing both fall
                // short of the other's by exactly that amount, while the number of documents is
                // the same.
                QCOMPARE(a.opening.toShortString(), (b.opening + yszk).toShortString());
                QCOMPARE(a.closing.toShortString(), (b.closing + yszk).toShortString());
                withOpening += a.opening.isZero() ? 0 : 1;
            }
        }
        }
        // Comparisons of zero with zero would pass without proving anything, so more than six of
        // the statements must have had a real opening balance.
        QVERIFY(withOpening > 6);
    }

    // For a chosen partner every period opens with the balance before it,
    // the customer's opening receivable included, and a period reaching
    // today closes at what the partner owes: AccMoney (+ Yszk).
    void filteredPeriodOpensAtTheBalanceBefore_data()
    {
        QTest::addColumn<int>("side"); // Side
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("expected");
        // The opening is the receivable of 500 plus the February note of 40; S2 then adds 100 - 4
        // = 96 and gives 636.
        QTest::newRow("customer, the period of the last note")
            << int(Side::Customer) << "2026-03-01" << QStringList{"期初: //540", "销售:S2 96/0/636"};
        QTest::newRow("customer, nothing before") << int(Side::Customer) << "2026-01-01"
                                                  << QStringList{"期初: //500", "销售:S1 40/0/540", "销售:S2 96/0/636"};
        // A period without documents still lists the opening row, which then holds the whole
        // balance: 500 + 40 + 96 = 636.
        QTest::newRow("customer, nothing in the period")
            << int(Side::Customer) << "2026-04-01" << QStringList{"期初: //636"};
        // The purchase of November counts as 3100 - 100 = 3000. In December 600 is added and the
        // 84 paid with it taken off, which gives 3516.
        QTest::newRow("supplier, December")
            << int(Side::Supplier) << "2026-12-01" << QStringList{"期初: //3000", "进货:JH2 600/84/3516"};
        QTest::newRow("supplier, nothing in the period")
            << int(Side::Supplier) << "2026-12-20" << QStringList{"期初: //3516"};
    }
    void filteredPeriodOpensAtTheBalanceBefore()
    {
        QFETCH(int, side);
        QFETCH(QString, start);
        QFETCH(QStringList, expected);
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, Yszk) VALUES (1, 'C1', '甲', 500);"
                               "INSERT INTO T_Supplier (IID, SuppID, SuppName) VALUES (1, 'G1', '华东');"
                               + NOTE
                               + "(1, 'N1', 'S1', '2026-02-10 09:00:00', 'C1', '甲', 40, 0, 40, 0, 40, 0, 0),"
                                 "(2, 'N2', 'S2', '2026-03-10 09:00:00', 'C1', '甲', 100, 4, 96, 0, 96, 0, 0);"
                               + IN
                               + "(1, 'J1', 'JH1', '2026-11-02 09:00:00', 'G1', '华东', 3100, 100, 3000, 0, 3000),"
                                 "(2, 'J2', 'JH2', '2026-12-05 09:00:00', 'G1', '华东', 600, 0, 600, 84, 516)"));
        // The inserts above set no AccMoney. After these two calls the stored totals must match
        // the documents, 40 + 96 + 500 = 636 and 3000 + 516 = 3516, because the statements are
        // held against the same figures.
        QVERIFY(f_custacc(QStringLiteral("C1")) && f_suppacc(QStringLiteral("G1")));
        QCOMPARE(rt::sqlca().commit(), 0);
        QCOMPARE(rows("SELECT AccMoney + Yszk FROM T_Customer"), QStringList{"636"});
        QCOMPARE(rows("SELECT AccMoney FROM T_Supplier"), QStringList{"3516"});
        const AccountLedger::Query q{QDateTime(QDate::fromString(start, Qt::ISODate), QTime(0, 0)),
                                     QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                                     side == int(Side::Customer) ? QStringLiteral("C1") : QStringLiteral("G1"),
                                     {}};
        rt::DataStore ds;
        AccountLedger::retrieve(ds, Side(side), q);
        QCOMPARE(listed(ds), expected);
    }

    // Without a customer the statement is every customer's together: it
    // opens with all their opening receivables and, reaching today, closes
    // at what all of them owe by SQL.
    void everyCustomerOpensWithTheirReceivables_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("beforeSql"); // what moved before the start
        QTest::addColumn<QStringList>("expected");
        // The receivables are 500 + 120, with the NULL of C3 counting as 0, so the statement opens
        // at 620. The notes follow by date and not by customer: 660, 690, 786, and the receipt of
        // 10 leaves 776.
        QTest::newRow("nothing before") << "2026-01-01"
                                        << "SELECT 0"
                                        << QStringList{"期初: //620", "销售:S1 40/0/660", "销售:S3 30/0/690",
                                                       "销售:S2 96/0/786", "收款:P1 0/10/776"};
        // The two February notes, 40 + 30, move into the opening: 620 + 70 = 690. The query for
        // what moved before needs no receipts, since the only one is dated 20 March.
        QTest::newRow("the last month") << "2026-03-01"
                                        << "SELECT SUM(YsMoney - PayMoney) FROM T_Bill WHERE NDate < '2026-03-01'"
                                        << QStringList{"期初: //690", "销售:S2 96/0/786", "收款:P1 0/10/776"};
        // Everything lies before the start, so notes of 166 less the receipt of 10 make 156, and
        // with the receivables of 620 the opening is 776.
        QTest::newRow("nothing in the period")
            << "2026-04-01"
            << "SELECT (SELECT SUM(YsMoney - PayMoney) FROM T_Bill) - (SELECT SUM(PayMoney) FROM T_BillOutPay)"
            << QStringList{"期初: //776"};
    }
    void everyCustomerOpensWithTheirReceivables()
    {
        QFETCH(QString, start);
        QFETCH(QString, beforeSql);
        QFETCH(QStringList, expected);
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, Yszk) VALUES (1, 'C1', '甲', 500), "
                               "(2, 'C2', '乙', 120), (3, 'C3', '丙', NULL);"
                               + NOTE
                               + "(1, 'N1', 'S1', '2026-02-10 09:00:00', 'C1', '甲', 40, 0, 40, 0, 40, 0, 0),"
                                 "(2, 'N2', 'S2', '2026-03-10 09:00:00', 'C2', '乙', 100, 4, 96, 0, 96, 0, 0),"
                                 "(3, 'N3', 'S3', '2026-02-20 09:00:00', 'C3', '丙', 30, 0, 30, 0, 30, 0, 0);"
                               + PAY + "(1, 'P1', '2026-03-20 09:00:00', 'C2', '乙', 10, 0)"));
        // The closing check below reads AccMoney, which the inserts left unset, so it has to be
        // worked out for all three customers and committed first.
        for (const char* c : {"C1", "C2", "C3"})
            QVERIFY(f_custacc(QString::fromLatin1(c)));
        QCOMPARE(rt::sqlca().commit(), 0);
        const AccountLedger::Query q{QDateTime(QDate::fromString(start, Qt::ISODate), QTime(0, 0)),
                                     QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                                     {},
                                     {}};
        rt::DataStore ds;
        AccountLedger::Totals t;
        AccountLedger::retrieve(ds, Side::Customer, q, &t);
        QCOMPARE(listed(ds), expected);
        // The expected opening is summed by SQL straight from the tables and not taken from the
        // ledger, so a mistake there cannot appear on both sides of the comparison.
        const rt::Decimal yszk =
            rt::Decimal::parse(rows("SELECT SUM(COALESCE(Yszk, 0)) FROM T_Customer").value(0)).value_or(rt::Decimal(0));
        const rt::Decimal before = rt::Decimal::parse(rows(beforeSql).value(0)).value_or(rt::Decimal(0));
        QCOMPARE(t.opening.toShortString(), (before + yszk).toShortString());
        QCOMPARE(t.closing.toShortString(),
                 rt::Decimal::parse(rows("SELECT SUM(AccMoney) + SUM(COALESCE(Yszk, 0)) FROM T_Customer").value(0))
                     ->toShortString());
    }

    void endBeforeStartListsNothing()
    {
        QVERIFY(stocktest::run(NOTE + "(1, 'N1', 'S1', '2026-03-02 09:00:00', 'C1', '甲', 1, 0, 1, 0, 1, 0, 0)"));
        AccountLedger::Query q = march("C1");
        // Swapped, the period runs from 31 March back to 1 March. A chosen code otherwise brings
        // its opening row, but here not even that is listed.
        std::swap(q.start, q.end);
        // The count starts at -1 so that a 0 afterwards proves the statement wrote it.
        int n = -1;
        const AccountLedger::Totals t = AccountLedger::statement(Side::Customer, q, &n);
        QCOMPARE(n, 0);
        QCOMPARE(t.documents, 0);
    }

    // From its first document on, each demo partner's statement closes at
    // the balance its totals hold.
    void demoStatementsCloseAtTheirBalance()
    {
        m_fx.tearDown();
        QVERIFY(m_fx.setUp(true));
        // The period is wide enough to hold all the demo documents, so nothing can have moved
        // before it and the opening is the receivable alone.
        const AccountLedger::Query all{
            QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2100, 1, 1), QTime(0, 0)), {}, {}};
        // Both queries return the same three columns: the partner's code, the balance the
        // statement must close at, and the one it must open with. A supplier has no Yszk, so its
        // opening is a plain 0.
        for (const auto& [side, sql] : {std::pair{Side::Customer,
                                                  "SELECT CustID, AccMoney + COALESCE(Yszk, 0), COALESCE(Yszk, 0) FROM "
                                                  "T_Customer"},
                                        std::pair{Side::Supplier, "SELECT SuppID, AccMoney, 0 FROM T_Supplier"}}) {
            const QStringList partners = rows(sql);
            // With no partners the loop would run zero times and the test would pass without
            // checking a balance.
            QVERIFY(!partners.isEmpty());
            for (const QString& p : partners) {
                AccountLedger::Query q = all;
                q.partnerId = p.section(u'|', 0, 0);
                const AccountLedger::Totals t = AccountLedger::statement(side, q);
                QCOMPARE(t.opening.toShortString(), p.section(u'|', 2, 2));
                QVERIFY2(t.closing.toShortString() == p.section(u'|', 1, 1),
                         qPrintable(p + " closes at " + t.closing.toShortString()));
            }
        }
    }
};

QTEST_MAIN(TestAccountLedger)
#include "test_account_ledger.moc"
