// A save whose unit runs a second time (a retry after a lost lock or a lost
// connection, the settling of a lost commit answer) stores what one run
// stores: each kind's save made once, then on a fresh database with its
// first attempt rolled back and run again, and on a server through a link
// that loses the commit's answer (the commit carried out, or never seen),
// every table's rows compared (head, lines, partner totals, stock, log),
// new and edited.

#include "business/accounts/payment_book.h"
#include "business/delivery/bill_store.h"
#include "business/documents/document_store.h"
#include "business/orders/order_store.h"
#include "business/orders/quotation_store.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/stock_documents.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "runtime/sql/transaction.h"
#include "tests/business/orders/quotation_fixture.h"
#include "tests/business/purchases/purchase_fixture.h"
#include "tests/business/stock/stock_documents_fixture.h"
#include "tests/support/database.h"
#include "tests/support/lossy_link.h"
#include "tests/support/stored_rows.h"

#include <QtTest>

#include <functional>

using bizcore::DocumentStore;
using bizcore::StockKind;
using rt::Decimal;
using rt::Value;
using stockdoctest::run;

namespace {

// Takes text so that test amounts stay exact decimals. The parse result is dereferenced unchecked,
// so t must be a valid number.
Decimal d(const char* t) { return *Decimal::parse(QString::fromLatin1(t)); }

// What a stored document is known by for its edit.
struct Saved {
    // False until a save reports success, so a default Saved never passes for a stored document.
    bool ok = false;
    QString message;
    // Stays 0 for a till sale, which has no edit that would need the key.
    qint64 iid = 0;
    QString billNo, showNo;
};

// The values fill Saved by position, so their order must follow its fields; billNo and showNo are
// both strings, and a swap would still compile. An outcome type lacking one of these members fails
// to compile here, and tillSale and receipt fill a Saved by hand instead.
template <class Outcome> Saved savedOf(const Outcome& o) { return {o.ok, o.message, o.iid, o.billNo, o.showNo}; }

// A kind's save: new (stored null) or over the stored document, its lines
// given as (product, quantity) at 10 each.
using SaveKind = std::function<Saved(const Saved* stored, const QList<std::pair<QString, QString>>& lines)>;

// Read from the database just before an edit rather than remembered from the first save, so the
// edit carries the stamp the row holds at that moment. The table has to be the head table that iid
// belongs to.
std::optional<qint64> stampOf(const QString& table, qint64 iid) { return DocumentStore::storedStamp(table, iid); }

// Unlike the other kinds here, the head is handed the total of the lines, so it is added up while
// they are built: quantities 3, 4 and 1 at 10 each make 80.
Saved deliveryNote(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    QList<deliverytest::Line> lines;
    Decimal money;
    for (const auto& [pid, amount] : ls) {
        // The product code serves as its name too, so a line needs no more than the pair the
        // caller gives.
        lines.append({pid, pid, amount, QStringLiteral("10")});
        money += *Decimal::parse(amount) * Decimal(10);
    }
    auto grid = deliverytest::lines(lines);
    bizcore::delivery::BillHead h = deliverytest::head(QStringLiteral("C1"), QStringLiteral("甲"), money, d("5"));
    // An edit differs from a new save just in these fields: the identity and stamp of the stored
    // document replace the defaults, while the rest of the head is built the same way.
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
        h.stamp = stampOf(QStringLiteral("T_Bill"), stored->iid);
    }
    return savedOf(bizcore::delivery::saveBill(h, *grid, {}, rt::now()));
}

Saved purchase(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    QList<purchasetest::Line> lines;
    for (const auto& [pid, amount] : ls)
        lines.append({pid, pid, amount, QStringLiteral("10")});
    auto grid = purchasetest::lines(lines);
    bizcore::purchase::PurchaseHead h = purchasetest::head(QStringLiteral("G1"), QStringLiteral("乙"), d("5"));
    // The stamp is looked up in T_BillIn, this kind's head table; the identity fields come from
    // what the first save answered.
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
        h.stamp = stampOf(QStringLiteral("T_BillIn"), stored->iid);
    }
    return savedOf(bizcore::purchase::savePurchase(h, *grid, {}, rt::now()));
}

Saved order(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    QList<ordertest::Line> lines;
    for (const auto& [pid, amount] : ls)
        lines.append({pid, pid, amount, QStringLiteral("10")});
    auto grid = ordertest::lines(lines);
    bizcore::orders::OrderHead h = ordertest::head(QStringLiteral("C1"), QStringLiteral("甲"));
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
        h.stamp = stampOf(QStringLiteral("T_Bill_Dd"), stored->iid);
    }
    return savedOf(bizcore::orders::saveOrder(h, *grid, {}, rt::now()));
}

Saved quotation(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    QList<quotetest::Line> lines;
    for (const auto& [pid, amount] : ls)
        lines.append({pid, pid, amount, QStringLiteral("10")});
    auto grid = quotetest::lines(lines);
    bizcore::quotations::QuotationHead h = quotetest::head(QStringLiteral("C1"), QStringLiteral("甲"));
    if (stored) {
        h.isNew = false;
        h.iid = stored->iid;
        h.billNo = stored->billNo;
        h.showNo = stored->showNo;
        h.stamp = stampOf(QStringLiteral("T_Bill_Bj"), stored->iid);
    }
    return savedOf(bizcore::quotations::saveQuotation(h, *grid, rt::now()));
}

// One builder serves transfer, loss and stocktaking: the kind picks the line layout and the head
// table, and second is what the fixture's transfer() takes as its last argument (a store, the text
// 报损, or nothing).
SaveKind stockDocument(const StockKind& kind, const QString& second)
{
    // The kind is held by reference and must outlive the returned function; second is copied.
    return [&kind, second](const Saved* stored, const QList<std::pair<QString, QString>>& ls) {
        QList<stockdoctest::Line> lines;
        for (const auto& [pid, amount] : ls)
            lines.append({pid, amount, {}, QStringLiteral("10"), QStringLiteral("20")});
        auto grid = stockdoctest::lines(lines, kind.lineLayout);
        bizcore::StockDocument doc = stockdoctest::transfer(*grid, stockdoctest::kFrom, second);
        if (stored) {
            doc.isNew = false;
            doc.iid = stored->iid;
            doc.billNo = stored->billNo;
            doc.showNo = stored->showNo;
            doc.stamp = stampOf(kind.headTable, stored->iid);
        }
        return savedOf(bizcore::saveStockDocument(kind, doc));
    };
}

// The till's sale of the lines at 10 each, paid in cash; an edit is none.
Saved tillSale(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    namespace till = bizcore::till;
    // Answering with a failure makes a wrongly added edited row stop with this message instead of
    // storing a second sale.
    if (stored)
        return {false, QStringLiteral("a sale is not edited")};
    rt::DataStore g;
    g.setDataObject(QStringLiteral("dw_pos_det"));
    for (const auto& [pid, amount] : ls) {
        const int r = g.insertRow(0);
        g.setItem(r, "productid", pid);
        g.setItem(r, "productname", pid);
        g.setItem(r, "amount", *Decimal::parse(amount));
        g.setItem(r, "price", Decimal(10));
        g.setItem(r, "storeprice", Decimal(10));
        g.setItem(r, "inprice", Decimal(1));
        // Points earned, which the member's row adds.
        g.setItem(r, "jffs", 1);
        g.setItem(r, "jfbl", Decimal(1));
        // Called after the row's own fields are set and before the total s_zhje is read from the
        // grid below.
        bizcore::TillLine::applyRow(g, r);
    }
    // Read from row 1, so at least one line is needed. The payment fields are text, and the same
    // text is parsed back for the sale, so both carry one amount. Cash equals the total, which
    // leaves 0.00 for zl.
    const QString total = g.getItem(1, "s_zhje").toDecimal().toString();
    till::PaymentFields f;
    f.zje = total;
    f.tax = QStringLiteral("0");
    f.taxRate = QStringLiteral("0");
    f.zl = QStringLiteral("0.00");
    f.xj = total;
    const till::Payment p = till::checkPayment(f, Decimal(0), int(ls.size()), rt::now().date());
    till::Sale s;
    s.ck = stockdoctest::kFrom;
    s.yyy = QStringLiteral("张三");
    s.cardno = QStringLiteral("C1");
    s.custname = QStringLiteral("甲");
    s.zje = *Decimal::parse(total);
    const till::SaveResult r = till::saveSale(s, g, p, rt::now());
    return {r.ok, r.message, 0, r.billNo, {}};
}

// A receipt of the customer's; an edit is none.
Saved receipt(const Saved* stored, const QList<std::pair<QString, QString>>& ls)
{
    if (stored)
        return {false, QStringLiteral("a receipt is not edited")};
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::Receipt;
    e.partnerId = QStringLiteral("C1");
    e.at = rt::now();
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = QStringLiteral("张三");
    e.payType = QStringLiteral("现金");
    // Just the first line counts: for quantities 3, 4 and 1 the receipt is 3 * 10 = 30. An empty
    // list would leave nothing to parse.
    e.amount = *Decimal::parse(ls.value(0).second) * Decimal(10);
    e.recordedBy = gs_username;
    const auto r = bizcore::PaymentBook::save(e);
    return {r.ok, r.message, r.iid, r.billNo, {}};
}

} // namespace

// Each data row calls after() twice, first undisturbed and then with the disturbance under test,
// and compares the two sets of rows. Each call builds a database of its own through prepare(), so
// neither run sees what the other stored. fx is set while a run is under way; one left behind by a
// run that stopped early is replaced by the next prepare().
class TestSaveAgain : public QObject {
    Q_OBJECT
    std::unique_ptr<stockdoctest::Fixture> fx;

    // The fixture's database with a customer, a supplier and stock of each
    // product in the first store.
    bool prepare()
    {
        fx = std::make_unique<stockdoctest::Fixture>();
        // Runs in this order and stops at the first failure: the inserts need the tables that
        // setUp makes. The customer's sums start at 0, so what they hold later comes from the
        // saves. 50 of each product covers the largest save, 4 of P1 and 4 of P2.
        return fx->setUp()
            && run("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Zk, AccMoney, SellMoney, PayMoney) VALUES "
                   "(1, 'C1', '甲', 'J', 0, 0, 0, 0);"
                   "INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell) VALUES (1, 'G1', '乙', 'Y')")
            && fx->stockIn(stockdoctest::kFrom, QStringLiteral("P1"), QStringLiteral("50"))
            && fx->stockIn(stockdoctest::kFrom, QStringLiteral("P2"), QStringLiteral("50"));
    }

    // Once is the reference the others are compared with. Twice repeats the unit within the
    // process, while the last two need a server's connection that LossyLink can stand in.
    enum class Run { Once, Twice, AnswerLost, CommitLost };

    // What the database holds after the kind's save (over a stored one where
    // edit), run as how says.
    QMap<QString, QStringList> after(const SaveKind& save, bool edit, Run how, QString* failed)
    {
        // On a failure the text goes to failed and the map comes back empty. The caller has to
        // look at failed before comparing, since two empty maps would show no difference.
        if (!prepare()) {
            *failed = QStringLiteral("no fixture");
            return {};
        }
        Saved stored;
        if (edit) {
            // Made before the repeat or the link is set up, so that the edit alone is disturbed.
            stored = save(nullptr, {{QStringLiteral("P1"), QStringLiteral("2")}});
            // Moves the clock on so that the edit is stamped later than the first save.
            rt::advanceClock(60);
            if (!stored.ok) {
                *failed = QStringLiteral("first save: ") + stored.message;
                return {};
            }
        }
        // Held in an optional because it acts for as long as it exists: it has to span the save
        // below and end before the rows are read.
        std::optional<rt::RepeatUnitsForTests> repeat;
        if (how == Run::Twice)
            repeat.emplace(rt::sqlca());
        // Declared outside the branch because the connection made through it is still used for the
        // save and for reading the rows.
        tarvo::test::LossyLink link;
        if (how == Run::AnswerLost || how == Run::CommitLost) {
            const QString viaLink = link.through(tarvo::test::databaseParm(fx->dbPath()));
            // The global connection is replaced by one to the same database through the link;
            // connect answers 0 on success.
            rt::sqlca().disconnect();
            if (viaLink.isEmpty() || rt::sqlca().connect(viaLink) != 0) {
                *failed = QStringLiteral("no link");
                return {};
            }
            // Armed after connecting, right before the save, so the next commit is the save's.
            // True lets the commit be carried out and loses its answer; false loses the commit
            // itself.
            link.loseNextCommitAnswer(how == Run::AnswerLost);
        }
        // P1 stands on two lines, so the save has to handle a repeated product: 3 + 1 = 4 of P1
        // beside 4 of P2. In an edit these three lines replace the single line of 2.
        const Saved s = save(edit ? &stored : nullptr,
                             {{QStringLiteral("P1"), QStringLiteral("3")},
                              {QStringLiteral("P2"), QStringLiteral("4")},
                              {QStringLiteral("P1"), QStringLiteral("1")}});
        // A failed save is reported first. The other checks make sure the disturbance took place,
        // as otherwise two undisturbed runs would be compared and the test would pass without
        // testing anything.
        if (!s.ok)
            *failed = QStringLiteral("save: ") + s.message;
        else if (repeat && repeat->repeated() == 0)
            *failed = QStringLiteral("no unit ran twice");
        else if ((how == Run::AnswerLost || how == Run::CommitLost) && !link.lost())
            *failed = QStringLiteral("no answer lost");
        // Ends the repeating before the rows are read.
        repeat.reset();
        // The keys a server's sequences give are not returned by a rolled
        // back attempt: compared by everything else.
        const auto rows = tarvo::test::storedRows(
            rt::sqlca(),
            {QStringLiteral("IID"), QStringLiteral("SendBillID"), QStringLiteral("BillIID"), QStringLiteral("RowKey")});
        // The rows are already copied out, as the fixture's database is gone after this.
        fx->tearDown();
        fx.reset();
        return rows;
    }

private slots:
    void everyKindStoresOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("how");
        // The position in this list is the kind stored in each row and indexes the list in
        // everyKindStoresOnce(), so both must keep the same order.
        const char* names[] = {"delivery note", "purchase",    "order",     "quotation", "transfer",
                               "loss",          "stocktaking", "till sale", "receipt"};
        const struct {
            Run how;
            const char* name;
        } runs[] = {
            {Run::Twice, "run twice"}, {Run::AnswerLost, "commit's answer lost"}, {Run::CommitLost, "commit lost"}};
        for (const auto& r : runs)
            for (int k = 0; k < int(std::size(names)); ++k) {
                QTest::addRow("%s, new, %s", names[k], r.name) << k << false << int(r.how);
                // Kinds 7 and 8, till sale and receipt, refuse an edit. That leaves 9 new and 7
                // edited rows for each of the three runs, 48 in all.
                if (k < 7)
                    QTest::addRow("%s, edited, %s", names[k], r.name) << k << true << int(r.how);
            }
    }
    void everyKindStoresOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, edit);
        QFETCH(int, how);
        if (Run(how) != Run::Twice && !tarvo::test::onServer())
            QSKIP("a server's connection (TARVO_TEST_PG)");
        // Same order as names in the data function, since kind indexes both.
        const QList<SaveKind> kinds{deliveryNote,
                                    purchase,
                                    order,
                                    quotation,
                                    stockDocument(StockKind::transfer(), stockdoctest::kTo),
                                    stockDocument(StockKind::loss(), QStringLiteral("报损")),
                                    stockDocument(StockKind::stocktaking(), {}),
                                    tillSale,
                                    receipt};
        QString failed;
        // The reference is made anew for each row and has to succeed before the disturbed run
        // starts.
        const auto once = after(kinds.at(kind), edit, Run::Once, &failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const auto twice = after(kinds.at(kind), edit, Run(how), &failed);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QStringList differ = tarvo::test::storedDifferences(once, twice);
        // Shows at most six differences, enough to tell which tables disagree without flooding the
        // report.
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 6).join(u'\n')));
    }
};

// Supplies main(). The moc file is included below because the Q_OBJECT class is declared in this
// source file, not in a header.
QTEST_MAIN(TestSaveAgain)
#include "test_save_again.moc"
