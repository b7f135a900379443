#include "business/accounts/payment_book.h"

#include "business/stock/recalcset.h"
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
    return kind == PaymentEntry::Kind::Receipt ? NumberRule::receipt() : NumberRule::payment();
}

NumberSettings PaymentBook::numbering() { return NumberSettings::read(NumberRule::receipt()); }

int PaymentBook::quarter(int month) { return month < 1 ? 1 : std::min((month - 1) / 3 + 1, 4); }

QString PaymentBook::propose(PaymentEntry::Kind kind, const QDateTime& at)
{
    return NumberService::propose(rule(kind), numbering(), at.date()).billNo;
}

PaymentWritten PaymentBook::write(const PaymentEntry& e, RecalcSet& recalc)
{
    rt::Transaction& t = rt::sqlca();
    const bool receipt = e.kind == PaymentEntry::Kind::Receipt;
    const NumberRule r = rule(e.kind);
    PaymentWritten w;
    auto fail = [&] {
        w.ok = false;
        w.error = t.sqlErrText();
        return w;
    };

    w.iid = NumberService::nextKey(r.table);
    if (w.iid < 1)
        return fail();
    const ProposedNumber p = NumberService::propose(r, numbering(), e.at.date());
    if (!p.ok)
        return fail();
    const QString head = r.kindPrefix + NumberService::datePart(numbering().pattern, e.at.date());
    qint64 serial = p.billNo.mid(head.size()).toLongLong();
    w.billNo = p.billNo;
    for (int i = 0; NumberService::inUse(r, w.billNo); ++i) {
        if (i == kNumberTries || t.sqlCode() == -1)
            return fail();
        w.billNo = head + NumberService::serialText(++serial, numbering().length);
    }

    QList<Value> partner;
    const QString master = receipt ? QStringLiteral("SELECT CustName, Address, Tel FROM T_Customer WHERE CustID = ?")
                                   : QStringLiteral("SELECT SuppName, Address, Tel FROM T_Supplier WHERE SuppID = ?");
    if (t.selectInto(master, {e.partnerId}, partner) == -1)
        return fail();
    if (partner.size() != 3)
        partner = {Value(), Value(), Value()};

    const QDateTime billDate = e.billDate.isValid() ? e.billDate : e.at;
    const QString payType = e.payType.left(20).trimmed();
    const QList<Value> common{Value(w.iid),
                              Value(w.billNo),
                              Value(e.year),
                              Value(e.month),
                              Value(quarter(e.month)),
                              Value(e.at),
                              Value(billDate),
                              Value(e.partnerId),
                              Value(textOrEmpty(partner.at(0))),
                              Value(textOrEmpty(partner.at(1))),
                              Value(textOrEmpty(partner.at(2))),
                              Value(e.salesman),
                              Value(payType),
                              Value(QString()),
                              Value(e.recordedBy),
                              Value(e.amount),
                              Value(e.rem)};
    const QString partnerCols = receipt ? QStringLiteral("CustID, CustName") : QStringLiteral("SuppID, SuppName");
    QString sql = QStringLiteral("INSERT INTO %1 (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, %2, Address, Tel, "
                                 "SalesmanName, PayTypeName, LinkMan, RcdMan, PayMoney, Rem")
                      .arg(r.table, partnerCols);
    QList<Value> params = common;
    if (receipt) {
        sql += QStringLiteral(", PayBillNO, PayBillDate, Bank, InvBillNO, InvMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        params << Value(e.chequeNo) << e.chequeDate << Value(e.bank) << Value(e.invoiceNo) << Value(e.invoiceMoney);
    } else {
        sql += QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    if (t.execute(sql, params) != 0)
        return fail();
    if (receipt)
        recalc.addCustomer(Value(e.partnerId));
    else
        recalc.addSupplier(Value(e.partnerId));
    w.ok = true;
    return w;
}

} // namespace bizcore
