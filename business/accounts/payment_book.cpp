/*
 * Writes receipts, supplier payments and invoices as rows of their kind's table. There are two
 * ways in: write() inserts within the caller's transaction and leaves recalculation and commit to
 * the caller, while save() describes the same row to DocumentStore, which runs the whole unit.
 * Both fill the columns through fill() and raise a customer's invoiced total through
 * raiseInvoiced(), so a change to either helper affects both ways.
 */
#include "business/accounts/payment_book.h"

#include "business/stock/recalcset.h"
#include "common/shop_scope.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QList>

using rt::Value;

namespace bizcore {

namespace {

// The serial cannot outgrow this many tries in one save: each try is a row
// that holds the number already.
constexpr int kNumberTries = 1000;

QString textOrEmpty(const Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

NumberRule PaymentBook::rule(PaymentEntry::Kind kind)
{
    switch (kind) {
    case PaymentEntry::Kind::Receipt: return NumberRule::receipt();
    case PaymentEntry::Kind::SupplierPayment: return NumberRule::payment();
    case PaymentEntry::Kind::Invoice: return NumberRule::invoice();
    }
    return NumberRule::receipt();
}

// The settings are read under the receipt's rule whatever the kind, so propose() forms a supplier
// payment's number with the same settings as a receipt's.
NumberSettings PaymentBook::numbering() { return NumberSettings::read(NumberRule::receipt()); }

// Integer division does the grouping: month 5 gives 4 / 3 + 1 = 2. Months out of range are
// clamped, so 0 gives 1, and 13, which would give 5, gives 4.
int PaymentBook::quarter(int month) { return month < 1 ? 1 : std::min((month - 1) / 3 + 1, 4); }

QString PaymentBook::propose(PaymentEntry::Kind kind, const QDateTime& at)
{
    // An invoice carries the number typed from paper, so there is nothing to propose.
    if (kind == PaymentEntry::Kind::Invoice)
        return {};
    return NumberService::propose(rule(kind), numbering(), at.date()).billNo;
}

namespace {

// The row's columns beside key and number: the partner's name (as the
// window read it, else from its master row), a receipt's address and
// telephone from the master row. The partner's code too unless the caller
// sets it. False when the master row could not be read.
bool fill(const PaymentEntry& e, rt::RowWriter& w, bool withCode = true)
{
    rt::Transaction& t = rt::sqlca();
    // The shop scope is written into the new row and also limits the master row read. andCond()
    // and bound() belong together: one extends the statement, the other supplies the values for
    // it.
    const brix::ShopScope shop = brix::shopScope(t);
    shop.write(w);
    if (e.kind == PaymentEntry::Kind::Invoice) {
        // The invoice names its customer; where it was sent is not its matter.
        QList<Value> name;
        // A name given by the caller saves the read. Only a database error (-1) stops the save; an
        // unknown customer leaves the list empty and is stored with an empty name.
        if (e.partnerName)
            name = {Value(*e.partnerName)};
        else if (t.selectInto(QStringLiteral("SELECT CustName FROM T_Customer WHERE CustID = ?") + shop.andCond(),
                              shop.bound({e.partnerId}), name)
                 == -1)
            return false;
        const QDateTime billDate = e.billDate.isValid() ? e.billDate : e.at;
        w.set("NYear", e.year).set("NMonth", e.month).set("Jd", PaymentBook::quarter(e.month));
        w.set("NDate", e.at).set("BillDate", billDate);
        if (withCode)
            w.set("CustID", e.partnerId);
        w.set("CustName", name.isEmpty() ? QString() : textOrEmpty(name.first()));
        w.set("Address", QString()).set("SalesmanName", e.salesman).set("LinkMan", QString()).set("Tel", QString());
        w.set("RcdMan", e.recordedBy).set("PayMoney", e.amount).set("Rem", e.rem);
        for (const auto& [column, value] : e.columns)
            w.set(column, value);
        return true;
    }
    const bool receipt = e.kind == PaymentEntry::Kind::Receipt;
    // A supplier payment records no address or telephone: with its
    // supplier's name given it reads nothing.
    QList<Value> partner;
    // The caller's partnerRow must hold name, address and telephone in that order, as the master
    // statement selects them. The read is skipped when this row is given, and also for a supplier
    // payment whose name is known.
    if (e.partnerRow) {
        for (const QString& v : *e.partnerRow)
            partner << v;
    } else if (receipt || !e.partnerName) {
        const QString master = receipt
            ? QStringLiteral("SELECT CustName, Address, Tel FROM T_Customer WHERE CustID = ?")
            : QStringLiteral("SELECT SuppName, Address, Tel FROM T_Supplier WHERE SuppID = ?");
        if (t.selectInto(master + shop.andCond(), shop.bound({e.partnerId}), partner) == -1)
            return false;
    }
    // An unknown partner, or a caller's row of another length, becomes three nulls. The indexes
    // below then stay valid and the columns are stored as empty text.
    if (partner.size() != 3)
        partner = {Value(), Value(), Value()};
    const QDateTime billDate = e.billDate.isValid() ? e.billDate : e.at;
    w.set("NYear", e.year).set("NMonth", e.month).set("Jd", PaymentBook::quarter(e.month));
    w.set("NDate", e.at).set("BillDate", billDate);
    if (withCode)
        w.set(receipt ? "CustID" : "SuppID", e.partnerId);
    // An explicit partnerName wins over the name in the partner row, even when the master row was
    // read for the address and telephone.
    w.set(receipt ? "CustName" : "SuppName", e.partnerName ? *e.partnerName : textOrEmpty(partner[0]));
    // A supplier payment records no address or telephone of its own.
    w.set("Address", receipt ? textOrEmpty(partner[1]) : QString());
    w.set("Tel", receipt ? textOrEmpty(partner[2]) : QString());
    // Cut first, then trimmed: one leading space followed by 20 letters is stored as 19 letters.
    w.set("SalesmanName", e.salesman).set("PayTypeName", e.payType.left(20).trimmed()).set("LinkMan", QString());
    w.set("RcdMan", e.recordedBy).set("PayMoney", e.amount).set("Rem", e.rem);
    if (receipt) {
        w.set("PayBillNO", e.chequeNo).set("PayBillDate", e.chequeDate).set("Bank", e.bank);
        w.set("InvBillNO", e.invoiceNo).set("InvMoney", e.invoiceMoney);
    }
    for (const auto& [column, value] : e.columns)
        w.set(column, value);
    return true;
}

// The customer's invoiced total grows by the amount; false, with the
// not-found status, when no customer row has the key.
bool raiseInvoiced(const PaymentEntry& e)
{
    const brix::ShopScope shop = brix::shopScope();
    // COALESCE keeps a null total from swallowing the amount: null plus 250 stores 250. The
    // addition happens in the database, so no total read earlier can overwrite a newer one.
    return rt::sqlca().execute(
               QStringLiteral("UPDATE T_Customer SET FpMoney = COALESCE(FpMoney, 0) + ? WHERE CustID = ?") + shop.andCond(),
               shop.bound({Value(e.amount), Value(e.partnerId)}))
        == 0;
}

} // namespace

// Nothing is rolled back here. When a step fails, the statements already executed stay in the
// caller's transaction: an invoice row, for instance, is inserted before its customer's total is
// raised. The caller must therefore abandon the unit when ok is false.
PaymentWritten PaymentBook::write(const PaymentEntry& e, RecalcSet& recalc)
{
    rt::Transaction& t = rt::sqlca();
    const NumberRule r = rule(e.kind);
    PaymentWritten w;
    // The error text is taken from the transaction at the moment of the call, so fail() has to run
    // before another statement replaces it.
    auto fail = [&] {
        w.ok = false;
        w.error = t.sqlErrText();
        return w;
    };
    const bool invoice = e.kind == PaymentEntry::Kind::Invoice;
    // Invoices and receipts with a given number skip the numbering below, and their number is not
    // checked against stored rows.
    if (invoice || (e.kind == PaymentEntry::Kind::Receipt && !e.billNo.isEmpty())) {
        w.iid = e.iid > 0 ? e.iid : NumberService::nextKey(r.table);
        w.billNo = e.billNo;
        rt::RowWriter row(t, r.table);
        row.setLater(e.laterStep);
        row.set("IID", w.iid).set("BillNO", w.billNo);
        // The order matters, as the chain stops at the first failure: a valid key, the columns,
        // the insert, and last the invoiced total, which is thus not raised for a row that failed
        // to insert.
        if (w.iid < 1 || !fill(e, row) || row.insert() != 0 || (invoice && !raiseInvoiced(e)))
            return fail();
        if (invoice)
            recalc.addCustomer(Value(e.partnerId));
        else
            recalc.addCustomer(Value(e.partnerId), Value(e.at));
        w.ok = true;
        return w;
    }

    w.iid = NumberService::nextKey(r.table);
    if (w.iid < 1)
        return fail();
    const ProposedNumber p = NumberService::propose(r, e.at.date());
    if (!p.ok)
        return fail();
    // The serial is what follows the prefix and date part. With the head SK202403, the number
    // SK2024030012 gives 12, and the next try is SK2024030013.
    const QString head = r.kindPrefix + NumberService::datePart(numbering().pattern, e.at.date());
    qint64 serial = p.billNo.mid(head.size()).toLongLong();
    w.billNo = p.billNo;
    // The proposed number is tested before any replacement is made. The loop gives up when the
    // number is still taken after 1000 replacements, or at once when the transaction reports a
    // database error.
    for (int i = 0; NumberService::inUse(r, w.billNo); ++i) {
        if (i == kNumberTries || t.sqlCode() == -1)
            return fail();
        w.billNo = head + NumberService::serialText(++serial, numbering().length);
    }
    rt::RowWriter row(t, r.table);
    row.set("IID", w.iid).set("BillNO", w.billNo);
    if (!fill(e, row) || row.insert() != 0)
        return fail();
    // Invoices have returned above, so anything but a receipt is a supplier payment here.
    if (e.kind == PaymentEntry::Kind::Receipt)
        recalc.addCustomer(Value(e.partnerId), Value(e.at));
    else
        recalc.addSupplier(Value(e.partnerId), Value(e.at));
    w.ok = true;
    return w;
}

DocumentStoreSpec PaymentBook::spec(const PaymentEntry& e)
{
    // True for invoices as well: here it means the customer's side, and it selects the partner
    // column and partner side below.
    const bool receipt = e.kind != PaymentEntry::Kind::SupplierPayment;
    DocumentStoreSpec s;
    s.name = QStringLiteral("付款单");
    s.numbers = rule(e.kind);
    s.headTable = s.numbers.table;
    s.shownColumn.clear();
    s.kind = e.kind == PaymentEntry::Kind::Invoice ? DocKind::Invoice
        : receipt                                   ? DocKind::Receipt
                                                    : DocKind::SupplierPayment;
    s.partner = receipt ? PartnerSide::Customer : PartnerSide::Supplier;
    s.partnerColumn = receipt ? QStringLiteral("CustID") : QStringLiteral("SuppID");
    // Money only: no stock; the rules rebuild the partner's totals after
    // every payment.
    s.stockRule = DocumentStoreSpec::StockRule::None;
    s.partnerAlwaysRebuilt = true;
    // These figures tell the user which stage failed; the hooks below pass matching ones to
    // c.fail(), 3 for the row and 4 for the customer's total.
    s.steps.start = s.steps.number = s.steps.head = s.steps.partner = s.steps.commit = 3;
    s.steps.recalc = s.steps.log = 4;
    // The store writes the partner's code.
    s.prepareHead = [&e](SaveContext& c) { return fill(e, c.head, false) || c.fail(QStringLiteral("head"), 3); };
    // Adds the invoiced total as a hook of the same unit, so that a missing customer row fails the
    // save instead of leaving an invoice without its total.
    if (e.kind == PaymentEntry::Kind::Invoice)
        s.afterLines = [&e](SaveContext& c) { return raiseInvoiced(e) || c.fail(QStringLiteral("partner"), 4); };
    return s;
}

StoredDocument PaymentBook::document(const PaymentEntry& e)
{
    StoredDocument doc;
    doc.billNo = e.billNo;
    doc.date = e.at.date();
    // The entry's own moment stands in for the current time, so the document's date and time agree
    // with the NDate that fill() writes.
    doc.now = e.at;
    doc.partnerId = e.partnerId;
    return doc;
}

// The hooks refer to e, which is fine here because the store finishes within this statement, while
// the caller's entry still exists.
StoreOutcome PaymentBook::save(const PaymentEntry& e) { return DocumentStore(spec(e)).save(document(e)); }

} // namespace bizcore
