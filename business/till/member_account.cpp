#include "business/till/member_account.h"

#include "business/documents/lost_answer.h"
#include "business/documents/zk.h"
#include "business/stock/kept_balances.h"
#include "common/keys.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "runtime/core/clock.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <functional>
#include <optional>
#include <utility>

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
    return QStringLiteral("SELECT CustID, CustName, CustLevel, Zk, Jf, %1 FROM T_Customer WHERE ")
        .arg(balanceColumn(shop));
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

// The shop's scope for a change, the connection opened again first when
// the last call lost it: a scope read without one takes the database for
// no chain's (the balance column Ye, no shop's condition), and the change
// was refused or wrote the other column.
brix::ShopScope changeScope(qint32 shopKey, rt::Transaction& t)
{
    if (t.isConnected() && !t.nativeHandle()) {
        QList<rt::Value> row;
        t.selectInto(QStringLiteral("SELECT 1"), {}, row);
    }
    return brix::shopScope(shopKey, t);
}

// The member's amount (a null counts as 0) read with the unit's lock, and
// the key of its history row: the index of the read.
int readAmount(brix::ShopUnit& u, const QString& column, const QString& custId, const QString& history)
{
    const int at = u.read(
        QStringLiteral("SELECT COALESCE(%2, 0) FROM T_Customer WHERE CustID = ?%1").arg(QStringLiteral("%1"), column),
        {custId});
    u.keys(history);
    u.writes({history});
    return at;
}

// A change of a member's amount in one unit: step 1 the member's row
// changed by the statement (guarded to change it alone; %1 the shop's
// condition), step 2 its history row under the key the unit took. decide
// gives the statement's values from the amount read, or refuses.
MemberAccount::Result changeAmount(rt::Transaction& t, const brix::ShopScope& shop, const QString& column,
                                   const QString& custId, rt::RowWriter& record,
                                   const std::function<bool(MemberAccount::Result&)>& decide, const QString& sql,
                                   const std::function<QList<rt::Value>()>& params,
                                   const std::optional<std::pair<QString, QList<rt::Value>>>& stored = std::nullopt)
{
    MemberAccount::Result r;
    brix::ShopUnit unit(t, shop);
    const bool done = unit.run(
        [&](brix::ShopUnit& u) {
            r = MemberAccount::Result();
            u.failing(QString(), 1);
            const int at = readAmount(u, column, custId, record.table());
            // The history row an attempt whose answer was lost wrote, read
            // under the same lock: found, it is the answer.
            const int found = stored ? u.read(stored->first, stored->second) : -1;
            if (!u.send())
                return false;
            if (found >= 0) {
                if (const QList<rt::Value> was = u.first(found); !was.isEmpty()) {
                    r.repeated = true;
                    r.iid = was.value(0).toLong();
                    r.before = was.value(1).toDecimal();
                    r.after = was.value(2).toDecimal();
                    return true;
                }
            }
            const QList<rt::Value> row = u.first(at);
            if (row.isEmpty())
                return false;
            r.before = row.first().toDecimal();
            if (!decide(r))
                return false;
            if (!u.later(sql, params(), 1))
                return false;
            u.failing(QString(), 2);
            r.iid = u.key(record.table());
            record.set(QStringLiteral("IID"), r.iid);
            return r.iid > 0 && u.insertLater(record);
        },
        1);
    if (r.outcome == MemberAccount::Outcome::Refused)
        return r;
    if (!done) {
        r.outcome = MemberAccount::Outcome::Failed;
        r.step = unit.failureNumber() > 0 ? unit.failureNumber() : 1;
        r.error = unit.refused() ? unit.refusal() : t.sqlErrText();
        r.answerLost = unit.answerLost();
        return r;
    }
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
    const brix::ShopScope shop = changeScope(shopKey, t);
    rt::RowWriter record(t, QStringLiteral("T_Cust_Jf"));
    record.set("NDate", rt::now()).set("CustID", custId).set("CustName", custName).set("Jf", change);
    record.set("Rem", rem).set("RcdName", user);
    // The guard repeats the rule in the statement itself.
    return changeAmount(
        t, shop, QStringLiteral("Jf"), custId, record,
        [&](Result& r) {
            r.after = r.before + change;
            if (r.after >= rt::Decimal(0))
                return true;
            r.outcome = Outcome::Refused;
            return false;
        },
        QStringLiteral(
            "UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ? AND COALESCE(Jf, 0) + ? >= 0%1"),
        [&] {
            return QList<rt::Value>{change, custId, change};
        });
}

namespace {

// The history row of a top-up's earlier attempts, by their keys.
std::optional<std::pair<QString, QList<rt::Value>>> storedRead(const MemberAccount::Again& again, const QString& custId,
                                                               const QDateTime& at, const rt::Decimal& topUp,
                                                               const rt::Decimal& bonus)
{
    if (again.keys.isEmpty())
        return std::nullopt;
    QList<rt::Value> params;
    QStringList marks;
    for (const qint64 key : again.keys) {
        params << key;
        marks << QStringLiteral("?");
    }
    params << custId << at << topUp << bonus;
    return std::pair{QStringLiteral("SELECT IID, PreMoney, YeMoney FROM T_Recharge WHERE IID IN (%2) AND CustID = ? "
                                    "AND NDate = ? AND CzMoney = ? AND ZsMoney = ?%1")
                         .arg(QStringLiteral("%1"), marks.join(QLatin1Char(','))),
                     params};
}

// One attempt of a top-up: with again's keys, its own first read finds what
// an attempt whose answer was lost stored.
MemberAccount::Result topUpOnce(rt::Transaction& t, const QString& custId, const QString& custName,
                                const rt::Decimal& topUp, const rt::Decimal& bonus, const QString& rem,
                                const QString& user, qint32 shopKey, const MemberAccount::Again& again)
{
    const brix::ShopScope shop = changeScope(shopKey, t);
    const QString balance = balanceColumn(shop);
    const rt::Decimal added = topUp + bonus;
    rt::RowWriter record(t, QStringLiteral("T_Recharge"));
    // Saved again, it writes the moment of the attempt it settles.
    const QDateTime now = rt::now();
    const QDateTime at = !again.keys.isEmpty() && again.at.isValid()
        ? again.at
        : QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    record.set("NDate", at).set("CustID", custId).set("CustName", custName);
    record.set("CzMoney", topUp).set("ZsMoney", bonus).set("Rem", rem);
    // A chain's top-up waits for the shift's handover (IsEndDay) under its cashier.
    if (shop.active)
        record.set("RcdMan", user).set("IsEndDay", 0);
    else
        record.set("RcdName", user);
    MemberAccount::Result out = changeAmount(
        t, shop, balance, custId, record,
        [&](MemberAccount::Result& r) {
            r.after = r.before + added;
            record.set("PreMoney", r.before).set("YeMoney", r.after);
            return true;
        },
        QStringLiteral("UPDATE T_Customer SET %2 = COALESCE(%2, 0) + ? WHERE CustID = ?%1")
            .arg(QStringLiteral("%1"), balance),
        [&] {
            return QList<rt::Value>{added, custId};
        },
        storedRead(again, custId, at, topUp, bonus));
    out.at = at;
    return out;
}

} // namespace

// A top-up whose commit answer was lost is settled by the keys its attempts
// took: saved again once a server takes the session, its first read under
// the shop's lock finds the row that commit stored, else it is stored once.
MemberAccount::Result MemberAccount::topUp(rt::Transaction& t, const QString& custId, const QString& custName,
                                           const rt::Decimal& topUp, const rt::Decimal& bonus, const QString& rem,
                                           const QString& user, qint32 shopKey, const Again& again)
{
    Again tried = again;
    auto attempt = [&] {
        Result r = topUpOnce(t, custId, custName, topUp, bonus, rem, user, shopKey, tried);
        if (r.answerLost) {
            tried.keys << r.iid;
            tried.at = r.at;
        }
        r.tried = tried;
        return r;
    };
    Result out = attempt();
    if (!out.answerLost) {
        // A 充值 again after one whose answer was not known: what it found
        // settles that one (the row it stored, or this attempt's).
        if (!again.keys.isEmpty() && out.outcome == Outcome::Done)
            out.lostAnswer = out.repeated ? LostAnswer::WasStored : LostAnswer::StoredNow;
        return out;
    }
    Settling settling;
    settling.again = [&] {
        using Made = Settling::Made;
        out = attempt();
        if (out.outcome == Outcome::Done)
            return out.repeated ? Made::WasStored : Made::Stored;
        if (out.answerLost)
            return Made::Lost;
        return t.nativeHandle() ? Made::Failed : Made::NoServer;
    };
    out.lostAnswer = settle(settling);
    // The driver's text of why stays out of what the cashier reads.
    if (out.lostAnswer == LostAnswer::NotKnown)
        out.error.clear();
    return out;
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
    const brix::ShopScope shop = changeScope(shopKey, t);
    const QStringList& tables = cardTables(shop.active);
    const bool kept = t.hasAddedTable(bizcore::detail::keptPartnerTable);
    Result r;
    brix::ShopUnit unit(t, shop);
    const bool done = unit.run(
        [&](brix::ShopUnit& u) {
            r = Result();
            // Counted inside the unit, so no other client takes the number
            // between the count and the move; a failed count blocks the change.
            u.failing(QString(), 0);
            const int taken = u.read(QStringLiteral("SELECT COUNT(*) FROM T_Customer WHERE CustID = ?%1"), {newId});
            if (!u.send())
                return false;
            if (u.first(taken).value(0).toLong() > 0) {
                r.outcome = Outcome::Refused;
                return false;
            }
            // A history table without rows of the member is no failure; the
            // member row itself must move.
            for (int i = 0; i < tables.size(); ++i) {
                u.failing(QString(), i + 1);
                if (!u.later(QStringLiteral("UPDATE ") + tables.at(i)
                                 + QStringLiteral(" SET CustID = ? WHERE CustID = ?%1"),
                             {newId, oldId}, i == 0 ? 1 : -1))
                    return false;
            }
            // The totals kept by month belong to the codes as they were:
            // both customers' go, and their next rebuild counts from nothing.
            u.failing(QString(), int(tables.size()));
            return !kept
                || u.later(QStringLiteral("DELETE FROM T_PartnerKept WHERE Side IN ('C', 'B') AND (Code = ? OR Code "
                                          "= ?)%1"),
                           {oldId, newId});
        },
        1);
    if (r.outcome == Outcome::Refused)
        return r;
    if (!done) {
        r.outcome = Outcome::Failed;
        r.step = unit.failureNumber();
        r.error = unit.refused() ? unit.refusal() : t.sqlErrText();
        return r;
    }
    r.outcome = Outcome::Done;
    return r;
}

} // namespace bizcore
