// The receivables and payables: each row right to the cent against the
// partner's current account over all time and the test's own sum of its
// documents and payments, on the demo and a generated month; the name box's
// search; balances of 0, NULL and below 0; name prefixes.

#include "business/accounts/account_ledger.h"
#include "business/reports/report_window.h"
#include "client/globals.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "tests/business/reports/sales_fixture.h"
#include "tests/client/client_fixture.h"

using namespace reporttest;
using bizcore::AccountLedger;
using bizcore::ReportWindow;

namespace {

// Casts the opened window to ReportWindow. The callers check the result with QVERIFY before they
// touch a control, since a test that went on with a null pointer would crash instead of failing.
ReportWindow* openReport(const QString& name) { return rt::open(name).as<ReportWindow>(); }

// Sets the text first and then hands key 13, the carriage return, straight to the box's handler,
// so no focus or key event is needed. The search test relies on this key to start the search; the
// listing test sets the text without it and refreshes instead.
void enter(rt::SingleLineEdit* box, const QString& text)
{
    box->setText(text);
    box->onKey(13, 0);
}

// One partner as the test knows it, held in a map under its code in lower case. The name may be
// empty, and the comparison with the report then leaves the partner out.
struct Partner {
    QString name;
    Decimal balance;
};

// Every customer's balance as the test adds it up from the tables: its
// opening receivable and its notes that are not voided (a till sale by its
// credit alone, a note by what is due less what was paid with it) less its
// receipts.
QMap<QString, Partner> customerBalances()
{
    // The row sets are read by position, counted from 1 in the order of the SELECT list: in notes,
    // 4 is QkMoney, 5 IsPos, 6 IsCancel and 7 BillNO. A column added in the middle of a list
    // shifts the positions used below.
    rt::RowSet notes, receipts, tills, customers;
    rt::Transaction& t = rt::sqlca();
    // The chain stops at the first statement that does not return 0, so the error text printed
    // belongs to that statement. qFatal ends the whole run, as no balance could be trusted without
    // all three tables.
    if (t.select(QStringLiteral("SELECT CustID, YsMoney, PayMoney, QkMoney, IsPos, IsCancel, BillNO FROM T_Bill"), {},
                 notes)
            != 0
        || t.select(QStringLiteral("SELECT CustID, PayMoney, PayFlag, BillNO FROM T_BillOutPay"), {}, receipts) != 0
        || t.select(QStringLiteral("SELECT CustID, CustName, Yszk FROM T_Customer"), {}, customers) != 0)
        qFatal("balances: %s", qPrintable(t.sqlErrText()));
    QMap<QString, Partner> out;
    // Codes are lowered here and at each lookup below, so a note written for k1 still finds
    // customer K1. The opening receivable is the starting balance; notes and receipts are then
    // added to it and taken from it.
    for (int r = 1; r <= customers.rowCount(); ++r)
        out[customers.value(r, 1).toString().toLower()] = {customers.value(r, 2).toString(),
                                                           decOr0(customers.value(r, 3))};
    // Filled while the notes are read and used by the loop over the receipts, so the notes must
    // come first.
    QSet<QString> tillNotes;
    for (int r = 1; r <= notes.rowCount(); ++r) {
        const bool till = !notes.value(r, 5).isNull() && notes.value(r, 5).toLong() == 1;
        // The number is kept before the void check below, so a receipt that belongs to a voided
        // till sale is passed over as well.
        if (till)
            tillNotes.insert(notes.value(r, 7).toString().toLower());
        // A NULL IsCancel counts as not voided; any value other than 0 drops the note.
        if (!notes.value(r, 6).isNull() && notes.value(r, 6).toLong() != 0)
            continue;
        // Looked up with find, not with the index operator, which would add a nameless partner for
        // a code that T_Customer lacks.
        const auto it = out.find(notes.value(r, 1).toString().toLower());
        if (it == out.end())
            continue;
        // A note of 100 with 30 paid adds 70. A till sale with a QkMoney of 10 adds 10, whatever
        // its YsMoney and PayMoney are.
        it->balance += till ? decOr0(notes.value(r, 4)) : decOr0(notes.value(r, 2)) - decOr0(notes.value(r, 3));
    }
    for (int r = 1; r <= receipts.rowCount(); ++r) {
        // A NULL flag is read as 0 and counts. Receipts flagged 1 to 3 are left out, and so are
        // those whose number is a till sale's; a flag of 0 or 4 lowers the balance.
        const qint64 flag = receipts.value(r, 3).isNull() ? 0 : receipts.value(r, 3).toLong();
        if ((flag >= 1 && flag <= 3) || tillNotes.contains(receipts.value(r, 4).toString().toLower()))
            continue;
        const auto it = out.find(receipts.value(r, 1).toString().toLower());
        if (it != out.end())
            it->balance -= decOr0(receipts.value(r, 2));
    }
    return out;
}

// Every supplier's: its purchases less discount less what was paid with
// them, less its payments.
QMap<QString, Partner> supplierBalances()
{
    // Built like the customers' sum but from fewer parts: no opening balance, no void mark and no
    // payment flag is read. A purchase of 100 with 5 discount and 20 paid adds 75.
    rt::RowSet bills, pays, suppliers;
    rt::Transaction& t = rt::sqlca();
    if (t.select(QStringLiteral("SELECT SuppID, BillMoney, YhMoney, PayMoney FROM T_BillIn"), {}, bills) != 0
        || t.select(QStringLiteral("SELECT SuppID, PayMoney FROM T_BillInPay"), {}, pays) != 0
        || t.select(QStringLiteral("SELECT SuppID, SuppName FROM T_Supplier"), {}, suppliers) != 0)
        qFatal("balances: %s", qPrintable(t.sqlErrText()));
    QMap<QString, Partner> out;
    // Indexing the map creates the entry, so a supplier without purchases or payments is in the
    // result too, with its starting balance untouched.
    for (int r = 1; r <= suppliers.rowCount(); ++r)
        out[suppliers.value(r, 1).toString().toLower()].name = suppliers.value(r, 2).toString();
    for (int r = 1; r <= bills.rowCount(); ++r)
        if (const auto it = out.find(bills.value(r, 1).toString().toLower()); it != out.end())
            it->balance += decOr0(bills.value(r, 2)) - decOr0(bills.value(r, 3)) - decOr0(bills.value(r, 4));
    for (int r = 1; r <= pays.rowCount(); ++r)
        if (const auto it = out.find(pays.value(r, 1).toString().toLower()); it != out.end())
            it->balance -= decOr0(pays.value(r, 2));
    return out;
}

// The report's rows (name and balance, sorted) against the partners with a
// balance other than 0; each partner's current account over all time closes
// on the same balance.
void checkBalances(const QString& window, AccountLedger::Side side, const QMap<QString, Partner>& partners)
{
    QStringList want;
    Decimal total;
    for (auto it = partners.begin(); it != partners.end(); ++it) {
        // A customer is put to the ledger even when its balance is 0, so documents that cancel out
        // are checked as well; a supplier is asked for when its balance is other than 0.
        if (side == AccountLedger::Side::Customer || !it->balance.isZero()) {
            AccountLedger::Query q;
            // Bounds far outside the dates of the data make the closing balance cover every
            // document, as the test's sums have no date limit either.
            q.start = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
            q.end = QDateTime(QDate(2999, 12, 31), QTime(23, 59, 59));
            q.partnerId = it.key();
            const AccountLedger::Totals t = AccountLedger::statement(side, q);
            // Compared as exact decimals, without rounding. A failed check returns from this
            // helper alone and marks the running test as failed; the caller goes on with its next
            // line.
            QVERIFY2(t.closing == it->balance,
                     qPrintable(it.key() + u' ' + t.closing.toString() + u' ' + it->balance.toString()));
        }
        // The report lists no partner without a name, so such a balance is left out of both the
        // expected rows and the total.
        if (!it->balance.isZero() && !it->name.isEmpty()) {
            want << it->name + u' ' + it->balance.round(2).toString();
            total += it->balance;
        }
    }
    ReportWindow* w = openReport(window);
    QVERIFY(w);
    rt::DataStore& ds = w->dw_rpt->dataStore();
    const QString nameColumn =
        side == AccountLedger::Side::Customer ? QStringLiteral("custname") : QStringLiteral("suppname");
    QStringList got;
    for (int r = 1; r <= ds.rowCount(); ++r)
        got << ds.getItemString(r, nameColumn) + u' ' + decOr0(ds.getItem(r, QStringLiteral("accmoney"))).toString();
    // The map runs by code and the report has an order of its own, so both lists are sorted: this
    // compares contents, while the listed test compares order.
    want.sort();
    got.sort();
    QCOMPARE(got, want);
    // Two empty lists would be equal, so the data must yield at least one row for the comparison
    // to mean something.
    QVERIFY(!got.isEmpty());
    // The report's own sum field is evaluated on the last row and set against the sum of the
    // balances, which catches a footer that disagrees with its rows.
    QCOMPARE(decOr0(ds.evaluateValue(QStringLiteral("s_accmoney"), std::max(1, ds.rowCount()))), total);
    rt::close(w);
}

// Joins name and balance in the report's own order, unsorted, so that a comparison covers the
// order too: "乙供 -0.01|甲供 7". A report without rows gives an empty text, which several rows of the
// listed test expect.
QString balances(ReportWindow* w)
{
    QStringList out;
    rt::DataStore& ds = w->dw_rpt->dataStore();
    for (int r = 1; r <= ds.rowCount(); ++r)
        out << ds.getItemString(r, 1) + u' ' + decOr0(ds.getItem(r, QStringLiteral("accmoney"))).toShortString();
    return out.join(u'|');
}

} // namespace

// QtTest calls init and cleanup around every test function and every data row, so each row starts
// from a fresh fixture and may insert fixed keys such as K1 without meeting those of the row
// before.
class TestBalanceReports : public QObject {
    Q_OBJECT
    deliverytest::Fixture fx;

private Q_SLOTS:
    // Runs once before the tests; if a library does not load, QtTest runs none of them.
    void initTestCase() { QVERIFY(clienttest::loadClientLibraries() && stocktest::loadBizcore()); }
    void init() { QVERIFY(fx.setUp()); }
    void cleanup()
    {
        // The session is reset while the fixture still stands, then the fixture is taken down.
        // This runs after a failed test too.
        clienttest::resetSession(nullptr);
        fx.tearDown();
    }

    // A generated month saved through the editor's and the till's saves,
    // with payments on some notes and a void: the totals every save keeps.
    void generatedMonthToTheCent()
    {
        // The count is checked first: with fewer notes than asked for, both sides could still
        // agree and the month would prove less than it seems to.
        const Month m = generateMonth(QDate(2026, 4, 1), 240);
        QCOMPARE(m.billNos.size(), 240);
        checkBalances(QStringLiteral("w_rpt_yszk"), AccountLedger::Side::Customer, customerBalances());
    }

    void demoToTheCent()
    {
        // init has already set up a fixture, so it is taken down before another is set up. The
        // qualified call runs the setUp of the base class stocktest::Fixture with true; cleanup
        // then takes that one down.
        fx.tearDown();
        QVERIFY(fx.stocktest::Fixture::setUp(true));
        checkBalances(QStringLiteral("w_rpt_yszk"), AccountLedger::Side::Customer, customerBalances());
        checkBalances(QStringLiteral("w_rpt_yfzk"), AccountLedger::Side::Supplier, supplierBalances());
    }

    // Which partners a refresh lists: balances of 0 and NULL are not owed, a
    // balance below 0 is, an opening receivable is owed with the rest; the
    // name box is the name's beginning as typed,
    // blanks included.
    void listed_data()
    {
        // Against the rows inserted in listed: 张空 has NULL in both amounts, 张抵 comes to 2 - 2 = 0
        // and the nameless K6 is not shown despite its 4. 张零 has 0 and an opening 5, so it is
        // listed with 5.
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("rows");
        // The order expected is by name, not by code: 张零 is K4 and stands before 李张, K3, just as
        // 乙供 (G2) stands before 甲供 (G1).
        QTest::newRow("customers, all") << false << ""
                                        << "张三 12.5|张三丰 -3|张零 5|李张 1";
        QTest::newRow("customers, a prefix") << false << "张三"
                                             << "张三 12.5|张三丰 -3";
        QTest::newRow("customers, blanks typed are part of it") << false << " 张三"
                                                                << "";
        QTest::newRow("customers, a blank after it") << false << "张三 "
                                                     << "";
        QTest::newRow("customers, contained is not a prefix") << false << "三"
                                                              << "";
        // The quote is taken as part of the name's beginning, and no name begins so: the list must
        // be empty, not widened to every customer.
        QTest::newRow("customers, a quote") << false << "' OR '1'='1"
                                            << "";
        QTest::newRow("suppliers, all") << true << ""
                                        << "乙供 -0.01|甲供 7";
        QTest::newRow("suppliers, a prefix") << true << "乙"
                                             << "乙供 -0.01";
    }
    void listed()
    {
        QFETCH(bool, suppliers);
        QFETCH(QString, box);
        QFETCH(QString, rows);
        QVERIFY(
            stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, AccMoney, Yszk, SellNum, SellMoney) VALUES "
                           "(1, 'K1', '张三', 12.5, NULL, 2, 30), (2, 'K2', '张三丰', -3, 0, 1, 5), "
                           "(3, 'K3', '李张', 1, NULL, 1, 1), (4, 'K4', '张零', 0, 5, 1, 9), "
                           "(5, 'K5', '张空', NULL, NULL, 0, 0), (6, 'K6', NULL, 4, NULL, 0, 0), "
                           "(7, 'K7', '张抵', 2, -2, 0, 0);"
                           "INSERT INTO T_Supplier (IID, SuppID, SuppName, AccMoney) VALUES (1, 'G1', '甲供', 7), "
                           "(2, 'G2', '乙供', -0.01), (3, 'G3', '丙供', 0)"));
        // Set before the window opens, so that the name is there whenever the report fills in its
        // user line.
        gs_username = QStringLiteral("管理员");
        ReportWindow* w = openReport(suppliers ? QStringLiteral("w_rpt_yfzk") : QStringLiteral("w_rpt_yszk"));
        QVERIFY(w);
        // Balances have no period and no product, so those boxes stay hidden. isVisibleTo asks
        // whether a control would show along with its window, which holds even if the window
        // itself is not on the screen.
        QVERIFY(!w->dp_start->isVisibleTo(w) && !w->sle_prod->isVisibleTo(w));
        // No key follows, so the search does not run and the text reaches the refresh just as
        // typed, blanks included.
        w->sle_cust->setText(box);
        w->ue_refresh();
        QCOMPARE(balances(w), rows);
        // 制表 names the user, as in the other reports.
        QCOMPARE(w->dw_rpt->dataStore().describe(QStringLiteral("t_user.text")), QStringLiteral("管理员"));
        QCOMPARE(w->title(), suppliers ? QStringLiteral("应付账款") : QStringLiteral("应收账款"));
    }

    // The name box: none, one, several × picked, cancelled, a code the
    // loaded list lacks; the pinyin code in either case; no refresh.
    void search_data()
    {
        // An empty picked means that the picker opens and is cancelled, which leaves the typed
        // text in the box. K9 is in no table, so picking it leaves the text as well.
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked"); // "-": the picker must not open
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("message");
        QTest::newRow("customer none: the message, emptied") << false << "无此人"
                                                             << "-"
                                                             << "" << true;
        QTest::newRow("customer one by code") << false << "K3"
                                              << "-"
                                              << "李张" << false;
        QTest::newRow("customer one by pinyin") << false << "zsf"
                                                << "-"
                                                << "张三丰" << false;
        QTest::newRow("customer pinyin in capitals") << false << "ZSF"
                                                     << "-"
                                                     << "张三丰" << false;
        // 张三 is the whole name of K1 but also begins 张三丰, K2; an exact name does not win by
        // itself, and the picker is asked.
        QTest::newRow("customer several, picked") << false << "张三"
                                                  << "K2"
                                                  << "张三丰" << false;
        QTest::newRow("customer several, cancelled") << false << "张三"
                                                     << ""
                                                     << "张三" << false;
        QTest::newRow("customer several, not loaded") << false << "张三"
                                                      << "K9"
                                                      << "张三" << false;
        QTest::newRow("customer a quote") << false << "' OR '1'='1"
                                          << "-"
                                          << "" << true;
        QTest::newRow("supplier none: the customer's message") << true << "无此人"
                                                               << "-"
                                                               << "" << true;
        // 供 stands at the end of both names, so the search finds text inside a name, whereas the
        // refresh matches a name's beginning.
        QTest::newRow("supplier several, picked") << true << "供"
                                                  << "G2"
                                                  << "乙供" << false;
        // The underscore stands for any one character, so G_ finds G1 and G2 and the picker opens.
        QTest::newRow("supplier wildcard") << true << "G_"
                                           << "G1"
                                           << "甲供" << false;
    }
    void search()
    {
        QFETCH(bool, suppliers);
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, box);
        QFETCH(bool, message);
        QVERIFY(stocktest::run("INSERT INTO T_Customer (IID, CustID, CustName, Spell, AccMoney) VALUES "
                               "(1, 'K1', '张三', 'zs', 12.5), (2, 'K2', '张三丰', 'zsf', -3), (3, 'K3', '李张', "
                               "'lz', 1);"
                               "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell, AccMoney) VALUES "
                               "(1, 'G1', '甲供', 'jg', 7), (2, 'G2', '乙供', 'yg', 2)"));
        ReportWindow* w = openReport(suppliers ? QStringLiteral("w_rpt_yfzk") : QStringLiteral("w_rpt_yszk"));
        QVERIFY(w);
        // Taken before anything is typed, to show at the end that the search left the rows alone.
        const QString before = balances(w);
        bool asked = false;
        // Stands in for the picker: it notes that it was asked and answers with the row's code, so
        // no dialog has to be worked.
        w->custSearch->choose = [&](const QString&) {
            asked = true;
            return picked;
        };
        // Emptied so that the comparison below sees just the messages of this search.
        fx.dialogs->messages().clear();
        enter(w->sle_cust, typed);
        // Holds both ways: with "-" the picker must stay closed, with any other value, the empty
        // one included, it must have been asked.
        QCOMPARE(asked, picked != QLatin1String("-"));
        QCOMPARE(w->sle_cust->text(), box);
        QCOMPARE(fx.dialogs->messages().texts(),
                 message ? QStringList{QStringLiteral("系统中没有该客户的资料！")} : QStringList{});
        // The search fills the box only: the rows wait for the refresh.
        QCOMPARE(balances(w), before);
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included at the end, after
// the class it describes.
QTEST_MAIN(TestBalanceReports)
#include "test_balance_reports.moc"
