#include "business/accounts/account_ledger.h"

#include "business/stock/till_sales.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QStringList>

using rt::Decimal;
using rt::Value;

namespace bizcore {

namespace {

const QString kOpening = QStringLiteral("期初");

// The partner conditions, one per branch: a chosen code exactly, else the
// typed text inside the name. Each branch is one of the two, so that the
// engine can plan the code branch on the partner's index.
QString byCode(const QString& alias, const QString& codeCol, const QString& codeArg)
{
    return QStringLiteral(":%3 <> '' AND %1.%2 = :%3").arg(alias, codeCol, codeArg);
}

QString byName(const QString& alias, const QString& nameCol, const QString& codeArg, const QString& nameArg)
{
    return QStringLiteral(":%3 = '' AND %1.%2 LIKE '%' || :%4 || '%'").arg(alias, nameCol, codeArg, nameArg);
}

QString customerSql()
{
    const QString due = tillsale::due(QStringLiteral("b"));
    const QString paid = tillsale::paidOnNote(QStringLiteral("b"));
    const QString notCancelled = QStringLiteral("COALESCE(b.IsCancel, 0) = 0");
    const QString receipt = tillsale::isCustomerPayment(QStringLiteral("p"));
    const QString inPeriodB = QStringLiteral("b.NDate >= :ldt_Start AND b.NDate <= :ldt_End");
    const QString inPeriodP = QStringLiteral("p.NDate >= :ldt_Start AND p.NDate <= :ldt_End");
    const QStringList partnerB{byCode("b", "CustID", "ls_CustID"), byName("b", "CustName", "ls_CustID", "ls_Cust")};
    const QStringList partnerP{byCode("p", "CustID", "ls_CustID"), byName("p", "CustName", "ls_CustID", "ls_Cust")};

    QStringList branches;
    for (const QString& who : partnerB)
        branches << QStringLiteral("SELECT 0 AS CheckIT, b.IID AS iid, b.ShowNO AS billno, b.NYear AS nyear, "
                                   "b.NMonth AS nmonth, '销售' AS billtype, b.Jd AS jd, b.NDate AS ndate, "
                                   "b.BillDate AS billdate, b.CustID AS custid, b.CustName AS custname, "
                                   "b.Address AS address, b.SalesmanName AS salesmanname, b.PayTypeName AS "
                                   "paytypename, b.Tel AS tel, %1 AS billmoney, %2 AS paymoney, b.QkMoney AS "
                                   "qkmoney, b.RcdMan AS rcdman, b.Rem AS rem, 1 AS seq FROM T_Bill b WHERE %3 AND "
                                   "%4 AND %5")
                        .arg(due, paid, inPeriodB, notCancelled, who);
    for (const QString& who : partnerP)
        branches << QStringLiteral("SELECT 0, p.IID, p.BillNO, p.NYear, p.NMonth, '收款', p.Jd, p.NDate, "
                                   "p.BillDate, p.CustID, p.CustName, p.Address, p.SalesmanName, p.PayTypeName, "
                                   "p.Tel, 0, p.PayMoney, -p.PayMoney, p.SalesmanName, p.Rem, 1 FROM T_BillOutPay p "
                                   "WHERE %1 AND %2 AND %3")
                        .arg(inPeriodP, receipt, who);
    // The opening balance: 0 when nothing moved before the start. For a
    // chosen customer on file it is the balance
    // its totals hold less what moved since the start, so that the years
    // before the period are not read again; otherwise the movements before
    // the start. A chosen customer's row is always there and carries its
    // opening receivable, so that the last balance is what the customer
    // owes at the period's end; for typed name text the row is there when
    // something moved before the start; without either, also when some
    // customer holds an opening receivable.
    QStringList before, since, anyBefore;
    for (const QString& who : partnerB) {
        before << QStringLiteral("SELECT %1 - %2 AS m FROM T_Bill b WHERE b.NDate < :ldt_Start AND %3 AND %4")
                      .arg(due, paid, notCancelled, who);
        anyBefore << QStringLiteral("EXISTS (SELECT 1 FROM T_Bill b WHERE b.NDate < :ldt_Start AND %1 AND %2)")
                         .arg(notCancelled, who);
    }
    for (const QString& who : partnerP) {
        before << QStringLiteral("SELECT -COALESCE(p.PayMoney, 0) FROM T_BillOutPay p WHERE p.NDate < :ldt_Start AND "
                                 "%1 AND %2")
                      .arg(receipt, who);
        anyBefore << QStringLiteral("EXISTS (SELECT 1 FROM T_BillOutPay p WHERE p.NDate < :ldt_Start AND %1 AND %2)")
                         .arg(receipt, who);
    }
    since << QStringLiteral("SELECT %1 - %2 AS m FROM T_Bill b WHERE b.NDate >= :ldt_Start AND %3 AND %4")
                 .arg(due, paid, notCancelled, partnerB.first())
          << QStringLiteral("SELECT -COALESCE(p.PayMoney, 0) FROM T_BillOutPay p WHERE p.NDate >= :ldt_Start AND %1 "
                            "AND %2")
                 .arg(receipt, partnerP.first());
    // Best of all, the customer's totals kept at the start of a month before
    // the start plus what moved from then to the start: at most a month.
    const QString keptAt = QStringLiteral("(SELECT MAX(k.KeptDate) FROM T_PartnerKept k WHERE k.Side = 'C' AND "
                                          "k.Code = :ls_CustID AND :ls_CustID <> '' AND k.KeptDate <= :ldt_Start)");
    QStringList afterKept;
    afterKept << QStringLiteral("SELECT %1 - %2 AS m FROM T_Bill b WHERE b.NDate >= %5 AND b.NDate < :ldt_Start AND "
                                "%3 AND %4")
                     .arg(due, paid, notCancelled, partnerB.first(), keptAt)
              << QStringLiteral("SELECT -COALESCE(p.PayMoney, 0) FROM T_BillOutPay p WHERE p.NDate >= %3 AND "
                                "p.NDate < :ldt_Start AND %1 AND %2")
                     .arg(receipt, partnerP.first(), keptAt);
    const QString kept =
        QStringLiteral("(SELECT COALESCE(k.SellMoney, 0) - COALESCE(k.PayMoney, 0) - COALESCE(k.ReceiptMoney, 0) FROM "
                       "T_PartnerKept k WHERE k.Side = 'C' AND k.Code = :ls_CustID AND k.KeptDate = %1) + "
                       "(SELECT COALESCE(SUM(s.m), 0) FROM (%2) s)")
            .arg(keptAt, afterKept.join(QStringLiteral(" UNION ALL ")));
    const QString onFile =
        QStringLiteral("EXISTS (SELECT 1 FROM T_Customer c WHERE :ls_CustID <> '' AND c.CustID = :ls_CustID)");
    // Without a customer the statement is every customer's together, their
    // opening receivables with it, so that it ends at what all of them owe.
    const QString nobody = QStringLiteral(":ls_CustID = '' AND COALESCE(:ls_Cust, '') = ''");
    const QString opening =
        QStringLiteral("CASE WHEN NOT (%6) THEN 0 WHEN %4 IS NOT NULL THEN %5 WHEN %1 THEN (SELECT "
                       "COALESCE(MAX(c.AccMoney), 0) FROM "
                       "T_Customer c WHERE c.CustID = :ls_CustID) - (SELECT COALESCE(SUM(a.m), 0) FROM (%2) a) ELSE "
                       "(SELECT COALESCE(SUM(o.m), 0) FROM (%3) o) END + (SELECT COALESCE(MAX(c.Yszk), 0) FROM "
                       "T_Customer c WHERE :ls_CustID <> '' AND c.CustID = :ls_CustID) + (SELECT "
                       "COALESCE(SUM(c.Yszk), 0) FROM T_Customer c WHERE %7)")
            .arg(onFile, since.join(QStringLiteral(" UNION ALL ")), before.join(QStringLiteral(" UNION ALL ")), keptAt,
                 kept, anyBefore.join(QStringLiteral(" OR ")), nobody);
    branches << QStringLiteral("SELECT 0, NULL, NULL, NULL, NULL, '期初', NULL, :ldt_Start, NULL, :ls_CustID, NULL, "
                               "NULL, NULL, NULL, NULL, NULL, NULL, %1, NULL, NULL, 0 WHERE :ls_CustID <> '' OR %2 OR "
                               "EXISTS (SELECT 1 FROM T_Customer c WHERE %3 AND COALESCE(c.Yszk, 0) <> 0)")
                    .arg(opening, anyBefore.join(QStringLiteral(" OR ")), nobody);
    // Rows of one moment by their record order: the balance after each and
    // the row a command finds are the same at every read.
    return branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 21, 8, 2, 6");
}

QString supplierSql()
{
    const QString inPeriodB = QStringLiteral("b.NDate >= :ldt_Start AND b.NDate <= :ldt_End");
    const QString inPeriodP = QStringLiteral("p.NDate >= :ldt_Start AND p.NDate <= :ldt_End");
    const QStringList partnerB{byCode("b", "SuppID", "ls_SuppID"), byName("b", "SuppName", "ls_SuppID", "ls_Supp")};
    const QStringList partnerP{byCode("p", "SuppID", "ls_SuppID"), byName("p", "SuppName", "ls_SuppID", "ls_Supp")};
    QStringList branches;
    for (const QString& who : partnerB)
        branches << QStringLiteral("SELECT 0 AS CheckIT, b.IID AS iid, b.ShowNO AS billno, b.NYear AS nyear, "
                                   "b.NMonth AS nmonth, '进货' AS billtype, b.Jd AS jd, b.NDate AS ndate, "
                                   "b.BillDate AS billdate, b.SuppID AS suppid, b.SuppName AS suppname, "
                                   "b.Address AS address, b.SalesmanName AS salesmanname, b.PayTypeName AS "
                                   "paytypename, b.Tel AS tel, b.BillMoney AS billmoney, b.PayMoney AS paymoney, "
                                   "b.YhMoney AS yhmoney, b.QkMoney AS qkmoney, b.RcdMan AS rcdman, b.Rem AS rem, "
                                   "1 AS seq FROM T_BillIn b WHERE %1 AND %2")
                        .arg(inPeriodB, who);
    for (const QString& who : partnerP)
        branches << QStringLiteral(
                        "SELECT 0, p.IID, p.BillNO, p.NYear, p.NMonth, '付款', p.Jd, p.NDate, p.BillDate, "
                        "p.SuppID, p.SuppName, p.Address, p.SalesmanName, p.PayTypeName, p.Tel, 0, "
                        "p.PayMoney, 0, -p.PayMoney, p.SalesmanName, p.Rem, 1 FROM T_BillInPay p WHERE %1 AND %2")
                        .arg(inPeriodP, who);
    // The opening balance as the customer's: 0 when nothing moved before
    // the start, for a chosen supplier on file its AccMoney less what moved
    // since the start, otherwise the movements before the start; a chosen supplier's row always, typed name text's
    // when something moved before.
    const QString moved = QStringLiteral("COALESCE(b.BillMoney, 0) - COALESCE(b.YhMoney, 0) - COALESCE(b.PayMoney, 0)");
    QStringList before, anyBefore;
    for (const QString& who : partnerB) {
        before << QStringLiteral("SELECT %1 AS m FROM T_BillIn b WHERE b.NDate < :ldt_Start AND %2").arg(moved, who);
        anyBefore << QStringLiteral("EXISTS (SELECT 1 FROM T_BillIn b WHERE b.NDate < :ldt_Start AND %1)").arg(who);
    }
    for (const QString& who : partnerP) {
        before << QStringLiteral("SELECT -COALESCE(p.PayMoney, 0) FROM T_BillInPay p WHERE p.NDate < :ldt_Start AND %1")
                      .arg(who);
        anyBefore << QStringLiteral("EXISTS (SELECT 1 FROM T_BillInPay p WHERE p.NDate < :ldt_Start AND %1)").arg(who);
    }
    const QStringList since{
        QStringLiteral("SELECT %1 AS m FROM T_BillIn b WHERE b.NDate >= :ldt_Start AND %2")
            .arg(moved, partnerB.first()),
        QStringLiteral("SELECT -COALESCE(p.PayMoney, 0) FROM T_BillInPay p WHERE p.NDate >= :ldt_Start AND %1")
            .arg(partnerP.first())};
    const QString onFile =
        QStringLiteral("EXISTS (SELECT 1 FROM T_Supplier s WHERE :ls_SuppID <> '' AND s.SuppID = :ls_SuppID)");
    const QString opening =
        QStringLiteral("CASE WHEN NOT (%4) THEN 0 WHEN %1 THEN (SELECT COALESCE(MAX(s.AccMoney), 0) FROM T_Supplier s "
                       "WHERE s.SuppID = :ls_SuppID) - (SELECT COALESCE(SUM(a.m), 0) FROM (%2) a) ELSE (SELECT "
                       "COALESCE(SUM(o.m), 0) FROM (%3) o) END")
            .arg(onFile, since.join(QStringLiteral(" UNION ALL ")), before.join(QStringLiteral(" UNION ALL ")),
                 anyBefore.join(QStringLiteral(" OR ")));
    branches << QStringLiteral(
                    "SELECT 0, NULL, NULL, NULL, NULL, '期初', NULL, :ldt_Start, NULL, :ls_SuppID, NULL, "
                    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, %1, NULL, NULL, 0 WHERE :ls_SuppID <> '' OR %2")
                    .arg(opening, anyBefore.join(QStringLiteral(" OR ")));
    return branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 22, 8, 2, 6");
}

Decimal money(const rt::DataStore& ds, int row, int col)
{
    if (col < 1)
        return Decimal(0);
    const Value v = ds.getItem(row, col);
    return v.isNull() ? Decimal(0) : v.toDecimal();
}

} // namespace

QString AccountLedger::layout(Side side)
{
    return side == Side::Customer ? QStringLiteral("dw_bill_wlz") : QStringLiteral("dw_bill_in_wlz");
}

QString AccountLedger::movementsSql(Side side) { return side == Side::Customer ? customerSql() : supplierSql(); }

int AccountLedger::retrieve(rt::DataStore& ds, Side side, const Query& q, Totals* totals)
{
    if (!ds.hasLayout())
        ds.setDataObject(layout(side));
    ds.setTransObject(rt::sqlca());
    // A period that ends before it starts holds nothing, its opening row neither.
    if (q.end < q.start) {
        ds.reset();
        if (totals)
            *totals = Totals();
        return 0;
    }
    const int n = ds.retrieve(Value(q.start), Value(q.end), Value(q.nameText), Value(q.partnerId));
    const Totals t = runBalance(ds);
    if (totals)
        *totals = t;
    return n;
}

void AccountLedger::retrieveAhead(rt::DataStore& ds, Side side, const Query& q, rt::ReadAhead& ahead)
{
    if (!ds.hasLayout())
        ds.setDataObject(layout(side));
    ds.setTransObject(rt::sqlca());
    if (!(q.end < q.start))
        ds.readAhead(ahead, {Value(q.start), Value(q.end), Value(q.nameText), Value(q.partnerId)});
}

AccountLedger::Totals AccountLedger::runBalance(rt::DataStore& ds)
{
    const int type = ds.columnNumber(QStringLiteral("billtype"));
    const int bill = ds.columnNumber(QStringLiteral("billmoney"));
    const int pay = ds.columnNumber(QStringLiteral("paymoney"));
    const int yh = ds.columnNumber(QStringLiteral("yhmoney"));
    const int qk = ds.columnNumber(QStringLiteral("qkmoney"));
    Totals t;
    Decimal balance(0);
    const int rows = ds.rowCount();
    for (int r = 1; r <= rows; ++r) {
        if (ds.getItemString(r, type) == kOpening) {
            const Decimal opening = money(ds, r, qk);
            t.opening = t.opening + opening;
            balance = balance + opening;
            ds.setItem(r, qk, Value(balance));
            continue;
        }
        ++t.documents;
        const Decimal b = money(ds, r, bill), p = money(ds, r, pay), y = money(ds, r, yh);
        t.billMoney = t.billMoney + b;
        t.payMoney = t.payMoney + p;
        t.yhMoney = t.yhMoney + y;
        balance = balance + b - y - p;
        ds.setItem(r, qk, Value(balance));
    }
    t.closing = balance;
    return t;
}

AccountLedger::Totals AccountLedger::statement(Side side, const Query& q, int* rows)
{
    rt::DataStore ds;
    Totals t;
    const int n = retrieve(ds, side, q, &t);
    if (rows)
        *rows = n;
    return t;
}

} // namespace bizcore
