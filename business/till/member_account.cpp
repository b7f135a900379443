#include "business/till/member_account.h"

#include "business/documents/zk.h"
#include "business/stock/kept_balances.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

namespace bizcore {

namespace {

// A chain's member card keeps its balance in CardMoney; the first
// edition's, in Ye.
QString balanceColumn(const brix::ShopScope& shop)
{
    return shop.active ? QStringLiteral("CardMoney") : QStringLiteral("Ye");
}

QString selectMember(const brix::ShopScope& shop)
{
    return QStringLiteral("SELECT CustID, CustName, CustLevel, Zk, Jf, %1 FROM T_Customer WHERE ").arg(balanceColumn(shop));
}

Member memberOf(const QList<rt::Value>& row)
{
    Member m;
    m.custId = row.at(0).toString();
    m.custName = row.at(1).isNull() ? QString() : row.at(1).toString();
    m.custLevel = row.at(2).isNull() ? QString() : row.at(2).toString();
    m.zkStored = row.at(3);
    m.jfStored = row.at(4);
    m.yeStored = row.at(5);
    m.zk = zk::asFactor(m.zkStored);
    m.jf = m.jfStored.isNull() ? rt::Decimal() : m.jfStored.toDecimal();
    m.ye = m.yeStored.isNull() ? rt::Decimal() : m.yeStored.toDecimal();
    return m;
}

// One level of the lookup: the member whose column equals value. The
// single-row select keeps its prepared statement between lookups; a second
// matching row is its own failure (no database code, the first row read),
// told apart from a failing query.
MemberAccount::Lookup lookupBy(rt::Transaction& t, const brix::ShopScope& shop, const QString& column,
                               const QString& value)
{
    MemberAccount::Lookup out;
    QList<rt::Value> row;
    // A row without a card number is no member.
    const int rc = t.selectInto(selectMember(shop) + column + QStringLiteral(" = ? AND COALESCE(CustID, '') <> ''")
                                    + shop.andCond(),
                                shop.bound({value}), row);
    if (rc == 0) {
        out.found = MemberAccount::Found::Yes;
        out.member = memberOf(row);
    } else if (rc < 0 && row.size() == 6 && t.sqlDBCode() == 0) {
        out.found = MemberAccount::Found::Ambiguous;
    } else if (rc < 0) {
        out.found = MemberAccount::Found::Error;
        out.error = t.sqlErrText();
    }
    return out;
}

MemberAccount::Result failed(rt::Transaction& t, int step)
{
    MemberAccount::Result r;
    r.outcome = MemberAccount::Outcome::Failed;
    r.step = step;
    r.error = t.sqlErrText();
    return r;
}

// The next key of a history table, read inside the unit.
bool nextIid(rt::Transaction& t, const QString& table, qint64& iid)
{
    iid = brix::nextKey(t, table);
    return iid > 0;
}

// A decimal read inside the unit; a null counts as 0. False when the member
// is not there or the read failed.
bool readAmount(rt::Transaction& t, const brix::ShopScope& shop, const QString& column, const QString& custId,
                rt::Decimal& out)
{
    QList<rt::Value> row;
    if (t.selectInto(QStringLiteral("SELECT COALESCE(") + column
                         + QStringLiteral(", 0) FROM T_Customer WHERE CustID = ?") + shop.andCond(),
                     shop.bound({custId}), row)
        != 0)
        return false;
    out = row.first().toDecimal();
    return true;
}

// Step 2 of a change: its history row under the next key, then the commit.
MemberAccount::Result recordAndCommit(rt::Transaction& t, const brix::ShopScope& shop, rt::UnitOfWork& unit,
                                      MemberAccount::Result r, rt::RowWriter& record)
{
    if (!nextIid(t, record.table(), r.iid))
        return failed(t, 2);
    record.set(QStringLiteral("IID"), r.iid);
    shop.write(record);
    if (record.insert() != 0 || !unit.commit())
        return failed(t, 2);
    r.outcome = MemberAccount::Outcome::Done;
    return r;
}

} // namespace

// Card number, then mobile, then name. The usual answer, one member matching
// at any level or none, comes from one statement over the three columns;
// two rows (a namesake, or a value matching two members at different
// levels) go level by level.
MemberAccount::Lookup MemberAccount::find(const QString& value, rt::Transaction& t, qint32 shopKey)
{
    // One level at a time, each on its own index: a single statement over
    // the three columns reads every member of the shop.
    const brix::ShopScope shop = brix::shopScope(shopKey, t);
    for (const char* column : {"CustID", "Tel", "CustName"}) {
        Lookup l = lookupBy(t, shop, QString::fromLatin1(column), value);
        if (l.found != Found::No)
            return l;
    }
    return {};
}

MemberAccount::Lookup MemberAccount::byCard(const QString& custId, rt::Transaction& t, qint32 shopKey)
{
    return lookupBy(t, brix::shopScope(shopKey, t), QStringLiteral("CustID"), custId);
}

MemberAccount::Result MemberAccount::addPoints(rt::Transaction& t, const QString& custId, const QString& custName,
                                               const rt::Decimal& change, const QString& rem, const QString& user,
                                               qint32 shopKey)
{
    rt::UnitOfWork unit(t);
    const brix::ShopScope shop = brix::shopScope(shopKey, t);
    Result r;
    if (!readAmount(t, shop, QStringLiteral("Jf"), custId, r.before))
        return failed(t, 1);
    r.after = r.before + change;
    if (r.after < rt::Decimal(0)) {
        r.outcome = Outcome::Refused;
        return r;
    }
    // The guard repeats the rule in the statement itself.
    if (t.execute(QStringLiteral("UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ? AND "
                                 "COALESCE(Jf, 0) + ? >= 0")
                      + shop.andCond(),
                  shop.bound({change, custId, change}))
            != 0
        || t.sqlNRows() != 1)
        return failed(t, 1);
    rt::RowWriter record(t, QStringLiteral("T_Cust_Jf"));
    record.set("NDate", rt::now()).set("CustID", custId).set("CustName", custName).set("Jf", change);
    record.set("Rem", rem).set("RcdName", user);
    return recordAndCommit(t, shop, unit, r, record);
}

MemberAccount::Result MemberAccount::topUp(rt::Transaction& t, const QString& custId, const QString& custName,
                                           const rt::Decimal& topUp, const rt::Decimal& bonus, const QString& rem,
                                           const QString& user, qint32 shopKey)
{
    rt::UnitOfWork unit(t);
    const brix::ShopScope shop = brix::shopScope(shopKey, t);
    const QString balance = balanceColumn(shop);
    Result r;
    const rt::Decimal added = topUp + bonus;
    if (!readAmount(t, shop, balance, custId, r.before))
        return failed(t, 1);
    r.after = r.before + added;
    if (t.execute(QStringLiteral("UPDATE T_Customer SET %1 = COALESCE(%1, 0) + ? WHERE CustID = ?%2")
                      .arg(balance, shop.andCond()),
                  shop.bound({added, custId}))
            != 0
        || t.sqlNRows() != 1)
        return failed(t, 1);
    rt::RowWriter record(t, QStringLiteral("T_Recharge"));
    record.set("NDate", rt::now()).set("CustID", custId).set("CustName", custName).set("PreMoney", r.before);
    record.set("CzMoney", topUp).set("ZsMoney", bonus).set("YeMoney", r.after).set("Rem", rem);
    // A chain's top-up waits for the shift's handover (IsEndDay) under its cashier.
    if (shop.active)
        record.set("RcdMan", user).set("IsEndDay", 0);
    else
        record.set("RcdName", user);
    return recordAndCommit(t, shop, unit, r, record);
}

const QStringList& MemberAccount::cardTables(bool chain)
{
    // New tables go last: the failure texts number the steps in this order.
    static const QStringList tables{
        QStringLiteral("T_Customer"),     QStringLiteral("T_Bill"),         QStringLiteral("T_BillDetail"),
        QStringLiteral("T_BillOutPay"),   QStringLiteral("T_Recharge"),     QStringLiteral("T_Cust_Jf"),
        QStringLiteral("T_Bill_Dd"),      QStringLiteral("T_BillDdDetail"), QStringLiteral("T_Bill_Bj"),
        QStringLiteral("T_BillBjDetail"), QStringLiteral("T_BillOutFp"),    QStringLiteral("T_Bill_Wx"),
        QStringLiteral("T_BillWxDetail"), QStringLiteral("t_bill_sc"),      QStringLiteral("t_billscdetail")};
    static const QStringList chainTables = tables + QStringList{QStringLiteral("T_AccountBook")};
    return chain ? chainTables : tables;
}

MemberAccount::Result MemberAccount::changeCard(rt::Transaction& t, const QString& oldId, const QString& newId,
                                                qint32 shopKey)
{
    rt::UnitOfWork unit(t);
    const brix::ShopScope shop = brix::shopScope(shopKey, t);
    Result r;
    // Counted inside the unit, so no other client takes the number between
    // the count and the move; a failed count blocks the change.
    QList<rt::Value> row;
    if (t.selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Customer WHERE CustID = ?") + shop.andCond(),
                     shop.bound({newId}), row)
        != 0)
        return failed(t, 0);
    if (row.first().toLong() > 0) {
        r.outcome = Outcome::Refused;
        return r;
    }
    const QStringList& tables = cardTables(shop.active);
    for (int i = 0; i < tables.size(); ++i) {
        const int rc =
            t.execute(QStringLiteral("UPDATE ") + tables.at(i) + QStringLiteral(" SET CustID = ? WHERE CustID = ?")
                          + shop.andCond(),
                      shop.bound({newId, oldId}));
        // A history table without rows of the member is no failure; the
        // member row itself must move.
        if (rc < 0 || (i == 0 && t.sqlNRows() != 1))
            return failed(t, i + 1);
    }
    // The totals kept by month belong to the codes as they were: both
    // customers' go, and their next rebuild counts from nothing.
    if (t.hasAddedTable(bizcore::detail::keptPartnerTable)
        && t.execute(QStringLiteral("DELETE FROM T_PartnerKept WHERE Side IN ('C', 'B') AND (Code = ? OR Code = ?)")
                         + shop.andCond(),
                     shop.bound({oldId, newId}))
            < 0)
        return failed(t, tables.size());
    if (!unit.commit())
        return failed(t, tables.size());
    r.outcome = Outcome::Done;
    return r;
}

} // namespace bizcore
