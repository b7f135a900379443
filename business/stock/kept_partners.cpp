// The partner ledgers' kept totals: a customer's and a supplier's sums
// over their notes and payments, the plan read ahead of a change and its
// writes, and the rebuild at the commit. Their kept rows go through the
// machinery every ledger shares (kept_balances.cpp).

#include "business/stock/kept_balances.h"
#include "business/stock/kept_balances_p.h"

#include "business/stock/till_sales.h"
#include "business/stock/writer_p.h"

#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

using namespace kept;

namespace {

// How a partner's movements are summed: by year and month, in one row (of
// null year and month), or as the sums (r1, r2, …) read with the latest
// kept totals.
// Plan: by month, each row led by 1 and ended by a null (the latest kept
// row's is led by 0 and ended by its date).
// Arms: the movements themselves, unsummed.
enum class PartnerSums { ByMonth, OneRow, Recent, Plan, Arms };

// Where a partner's movements start: all of them (0), from a bound date
// (1), from its latest kept totals' date (2), or (3) from that date, or
// from the first when none is kept, up to a bound month's start.
QString partnerFrom(const char* alias, int since)
{
    if (since == 0)
        return {};
    if (since == 3)
        return QStringLiteral(" AND (%1NDate >= (SELECT d FROM ld) OR NOT EXISTS (SELECT 1 FROM ld)) AND "
                              "(%1NDate < ? OR %1NDate IS NULL)")
            .arg(QLatin1String(alias));
    return QStringLiteral(" AND %1NDate >= %2")
        .arg(QLatin1String(alias), since == 1 ? QStringLiteral("?") : kLatestKept);
}

QString partnerSumsOf(const QString& arms, int n, PartnerSums form)
{
    static const char* const figures[] = {"n", "s", "p", "r", "f"};
    QStringList sums;
    for (int i = 0; i < n; ++i)
        sums << QStringLiteral("SUM(%1)").arg(QLatin1String(figures[i]))
                + (form == PartnerSums::Recent ? QStringLiteral(" AS r%1").arg(i + 1) : QString());
    const QString joined = sums.join(QStringLiteral(", "));
    switch (form) {
    case PartnerSums::ByMonth:
        return QStringLiteral("SELECT y, m, ") + joined + QStringLiteral(" FROM (") + arms
            + QStringLiteral(") x GROUP BY y, m");
    case PartnerSums::OneRow:
        // No grouping: an aggregate of one row needs no sort.
        return QStringLiteral("SELECT NULL, NULL, ") + joined + QStringLiteral(" FROM (") + arms
            + QStringLiteral(") x");
    case PartnerSums::Recent: return joined + QStringLiteral(" FROM (") + arms + QStringLiteral(") x");
    case PartnerSums::Plan:
        return QStringLiteral("SELECT 1, y, m, ") + joined + QStringLiteral(", NULL FROM (") + arms
            + QStringLiteral(") x GROUP BY y, m");
    case PartnerSums::Arms: return arms;
    }
    return {};
}

// The texts of a partner's sums, made once by build(since, shop, form):
// within a shop or not, all or from a bound date, in one row or by month,
// and the recent sums.
struct PartnerForms {
    QString forms[2][2][2];
    QString recent[2];
    const QString& of(int shop, bool since, bool byMonth) const { return forms[shop][since ? 1 : 0][byMonth ? 1 : 0]; }
};

template <class Build> PartnerForms partnerForms(const Build& build)
{
    PartnerForms f;
    for (int shop = 0; shop < 2; ++shop) {
        for (int since = 0; since < 2; ++since)
            for (int month = 0; month < 2; ++month)
                f.forms[shop][since][month] =
                    build(since, shop == 1, month ? PartnerSums::ByMonth : PartnerSums::OneRow);
        f.recent[shop] = build(2, shop == 1, PartnerSums::Recent);
    }
    return f;
}

// A customer's kept totals: within a shop its RegID is part of every kept
// row's key and every movement's condition.
const KeptShape& customerShape(bool shop)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable,
                         key,
                         {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                          QStringLiteral("ReceiptMoney"), QStringLiteral("FpMoney")},
                         {0, 2, 2, 2, 2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    return shapes[shop ? 1 : 0];
}

// A customer's movements, unsummed; since as partnerFrom's. Not by month
// (from the current month's start): one sum, no month worked out for every
// line. set: of every customer of a table k(n, code) bound before them, each
// movement led by its customer's n (c), in place of one bound code.
QString customerArms(int since, bool shop, bool months, bool set = false)
{
    auto ym = [months](const char* alias) {
        return months ? QStringLiteral("year(%1NDate), month(%1NDate)").arg(QLatin1String(alias))
                      : QStringLiteral("NULL, NULL");
    };
    auto in = [shop](const char* alias) {
        return shop ? QStringLiteral(" AND %1RegID = CAST(? AS CITEXT)").arg(QLatin1String(alias)) : QString();
    };
    const QString lead = set ? QStringLiteral("k.n AS c, ") : QString();
    const QString led = set ? QStringLiteral("k.n, ") : QString();
    const QString from = set ? QStringLiteral("k CROSS JOIN ") : QString();
    const QString code = set ? QStringLiteral("k.code") : QStringLiteral("?");
    return QStringLiteral("SELECT ") + lead + (months ? QStringLiteral("year(b.NDate)") : QStringLiteral("NULL"))
        + QStringLiteral(" AS y, ") + (months ? QStringLiteral("month(b.NDate)") : QStringLiteral("NULL"))
        + QStringLiteral(" AS m, 1 AS n, ") + tillsale::due(QStringLiteral("b")) + QStringLiteral(" AS s, ")
        + tillsale::paidOnNote(QStringLiteral("b")) + QStringLiteral(" AS p, 0 AS r, 0 AS f FROM ") + from
        + QStringLiteral("T_Bill b WHERE b.CustID = ") + code + in("b.")
        + QStringLiteral(" AND COALESCE(b.IsCancel, 0) = 0") + partnerFrom("b.", since)
        + QStringLiteral(" UNION ALL SELECT ") + led + ym("p.") + QStringLiteral(", 0, 0, 0, p.PayMoney, 0 FROM ")
        + from + QStringLiteral("T_BillOutPay p WHERE p.CustID = ") + code + in("p.") + QStringLiteral(" AND ")
        + tillsale::isReceipt(QStringLiteral("p")) + partnerFrom("p.", since) + QStringLiteral(" UNION ALL SELECT ")
        + led + ym("") + QStringLiteral(", 0, 0, 0, 0, PayMoney FROM ") + from
        + QStringLiteral("T_BillOutFp WHERE CustID = ") + code + in("") + partnerFrom("", since);
}

QString customerSums(int since, bool shop, PartnerSums form)
{
    const bool months = form == PartnerSums::ByMonth || form == PartnerSums::Plan;
    return partnerSumsOf(customerArms(since, shop, months), 5, form);
}

// The parameters of a partner's arms: per arm the code, the shop, and the
// date when one is bound.
QList<Value> armParams(int arms, const brix::ShopScope& shop, const Value& code, const QDateTime& since)
{
    QList<Value> params;
    for (int i = 0; i < arms; ++i) {
        params.append(code);
        shop.bind(params);
        if (since.isValid())
            params.append(since);
    }
    return params;
}

QList<Value> customerArmParams(const brix::ShopScope& shop, const Value& custid, const QDateTime& since)
{
    return armParams(3, shop, custid, since);
}

// A supplier's kept totals, within a shop as a customer's.
const KeptShape& supplierShape(bool shop)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable,
                         key,
                         {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                          QStringLiteral("ReceiptMoney")},
                         {0, 2, 2, 2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    return shapes[shop ? 1 : 0];
}

QString supplierSums(int since, bool shop, PartnerSums form)
{
    const bool months = form == PartnerSums::ByMonth || form == PartnerSums::Plan;
    const QString from = partnerFrom("", since);
    const QString in = shop ? QStringLiteral(" AND RegID = CAST(? AS CITEXT)") : QString();
    const QString ym = months ? QStringLiteral("year(NDate), month(NDate)") : QStringLiteral("NULL, NULL");
    const QString arms = QStringLiteral("SELECT %3 AS y, %4 AS m, 1 AS n, YfMoney AS s, PayMoney AS p, "
                                        "0 AS r FROM T_BillIn WHERE SuppID = ?%2%1 "
                                        "UNION ALL SELECT %5, 0, 0, 0, PayMoney FROM T_BillInPay "
                                        "WHERE SuppID = ?%2%1")
                             .arg(from, in, months ? QStringLiteral("year(NDate)") : QStringLiteral("NULL"),
                                  months ? QStringLiteral("month(NDate)") : QStringLiteral("NULL"), ym);
    return partnerSumsOf(arms, 4, form);
}

} // namespace

bool keptCustomerTotals(rt::Transaction& t, const Value& custid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    static const PartnerForms forms = partnerForms(customerSums);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    const QList<Value> key = shop.bound({QStringLiteral("C"), custid});
    const Recent recent{forms.recent[within], customerArmParams(shop, custid, {})};
    // The notes' money kept for the till's Sales counts the same notes: what
    // voids this key's kept rows voids those too. They are written at month
    // starts up to the current one only, so a change dated in the current
    // month leaves them (and costs no statement).
    QList<QList<Value>> clearAlso;
    if (!changedFrom.isValid() || changedFrom < monthStart(rt::now()))
        clearAlso.append(shop.bound({QStringLiteral("B"), custid}));
    return keptFigures(
        t, customerShape(shop.active), key, clearAlso, changedFrom,
        [&](const QDateTime& since, bool byMonth) {
            return std::pair{forms.of(within, since.isValid(), byMonth), customerArmParams(shop, custid, since)};
        },
        totals, {}, {}, nullptr, recent);
}

CustomerPlan plannedCustomerRead(rt::Transaction& t, const Value& custid)
{
    CustomerPlan plan;
    if (!t.hasAddedTable(keptPartnerTable))
        return plan;
    const brix::ShopScope shop = brix::shopScope(t);
    // The latest kept row (led by 0), then the months since it before this
    // month's start (led by 1): neither changes with what the change writes.
    static const QString texts[2] = {latestKeptCte(customerShape(false))
                                         + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, "
                                                          "ReceiptMoney, FpMoney, d FROM ld UNION ALL ")
                                         + customerSums(3, false, PartnerSums::Plan),
                                     latestKeptCte(customerShape(true))
                                         + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, "
                                                          "ReceiptMoney, FpMoney, d FROM ld UNION ALL ")
                                         + customerSums(3, true, PartnerSums::Plan)};
    plan.code = custid;
    plan.month = monthStart(rt::now()).date();
    plan.sql = texts[shop.active ? 1 : 0];
    plan.params = shop.bound({QStringLiteral("C"), custid});
    plan.params += customerArmParams(shop, custid, QDateTime(plan.month, QTime(0, 0)));
    return plan;
}

namespace {

// A partner's kept figures at the month's start read by its totals'
// update, as k's a0, a1, …, where the server wrote them (a change dated
// before the month). Parameters: the key, the month's start.
QString keptAtMonthCte(const KeptShape& shape)
{
    QStringList cols;
    for (qsizetype i = 0; i < shape.figureColumns.size(); ++i)
        cols << QStringLiteral("%1 AS a%2").arg(shape.figureColumns.at(i)).arg(i);
    return QStringLiteral("WITH k AS (SELECT %1 FROM %2 WHERE %3 AND KeptDate = ?) ")
        .arg(cols.join(QStringLiteral(", ")), shape.table, keyCond(shape));
}

// The totals' update of a partner: its kept figures (SellNum, SellMoney,
// what was paid, SellMoney less it, FpMoney) bound, or (recounted) read
// from the month's start the statements before kept; then this month's
// movements, the change's own among them, each rounded to its column as
// the sums read are.
QString partnerUpdateText(const QString& table, const QString& codeColumn, const QString& arms, const KeptShape& shape,
                          bool within, bool recounted)
{
    const bool fp = shape.figureColumns.size() > 4;
    const QStringList bound{QStringLiteral("CAST(? AS INTEGER)"), QStringLiteral("CAST(? AS DECIMAL(18,2))"),
                            QStringLiteral("CAST(? AS DECIMAL(18,2))"), QStringLiteral("CAST(? AS DECIMAL(18,2))"),
                            QStringLiteral("CAST(? AS DECIMAL(18,2))")};
    const QStringList read{
        QStringLiteral("CAST(COALESCE((SELECT a0 FROM k), 0) AS INTEGER)"),
        QStringLiteral("COALESCE((SELECT a1 FROM k), 0)"), QStringLiteral("COALESCE((SELECT a2 + a3 FROM k), 0)"),
        QStringLiteral("COALESCE((SELECT a1 - a2 - a3 FROM k), 0)"), QStringLiteral("COALESCE((SELECT a4 FROM k), 0)")};
    const QStringList& f = recounted ? read : bound;
    return QStringLiteral("UPDATE %1 SET (SellNum, SellMoney, PayMoney, AccMoney%2) = (%3SELECT %4 + COALESCE(SUM(n), "
                          "0), ROUND(%5 + COALESCE(SUM(s), 0), 2), ROUND(%6 + COALESCE(SUM(p), 0) + COALESCE(SUM(r), "
                          "0), 2), ROUND(%7 + COALESCE(SUM(s), 0) - COALESCE(SUM(p), 0) - COALESCE(SUM(r), 0), 2)")
               .arg(table, fp ? QStringLiteral(", FpMoney") : QString(), recounted ? keptAtMonthCte(shape) : QString(),
                    f.at(0), f.at(1), f.at(2), f.at(3))
        + (fp ? QStringLiteral(", ROUND(%1 + COALESCE(SUM(f), 0), 2)").arg(f.at(4)) : QString())
        + QStringLiteral(" FROM (") + arms + QStringLiteral(") x) WHERE %1 = ?").arg(codeColumn)
        + (within ? brix::ShopScope{true, {}}.andCond() : QString());
}

// A partner's kept figures at the month's start written by the server from
// the latest kept row left (none: from nothing) and the movements since
// (sums: the plan's movements summed as r1, r2, …, from its latest kept
// date up to the month's start). Parameters: the key (the latest row's), the key and
// the month's start, then the sums'.
QString recountPartnerKeptSql(const KeptShape& shape, const QString& sums)
{
    QStringList figures;
    for (qsizetype i = 0; i < shape.figureColumns.size(); ++i)
        figures << QStringLiteral("ROUND(COALESCE((SELECT %1 FROM ld), 0) + COALESCE(x.r%2, 0), %3)")
                       .arg(shape.figureColumns.at(i))
                       .arg(i + 1)
                       .arg(shape.scales.at(i));
    return QStringLiteral("INSERT INTO %1 (%2, KeptDate, %3) ")
               .arg(shape.table, shape.keyColumns.join(QStringLiteral(", ")),
                    shape.figureColumns.join(QStringLiteral(", ")))
        + latestKeptCte(shape)
        + QStringLiteral("SELECT %1, ?, %2 FROM (").arg(keyMarks(shape), figures.join(QStringLiteral(", ")))
        + QStringLiteral("SELECT ") + sums + QStringLiteral(") x");
}

// A partner's plan written: the kept figures of the months passed, then
// the totals' update (update, its parameters after the kept figures: none
// when recounted); shape and side the partner's. A change dated before the
// month (or without a date) voids the kept rows after it, the sides'
// beside the partner's too (also), and the server keeps the month's start
// again (recount, its parameters after the key's).
Planned partnerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                       const QDateTime& changedFrom, int laterStep, const KeptShape& shape, const QString& side,
                       bool voided, const QStringList& also, const std::pair<QString, QList<Value>>& recount,
                       const std::function<std::pair<QString, QList<Value>>(const QList<Decimal>*)>& update,
                       bool atCommit = false)
{
    const QDate month = monthStart(rt::now()).date();
    if (!atCommit && (plan.sql.isEmpty() || plan.month != month))
        return Planned::NotHeld;
    const brix::ShopScope shop = brix::shopScope(t);
    auto run = [&](const QString& sql, const QList<Value>& params) {
        return (laterStep > 0 ? t.executeLater(sql, params, laterStep) : t.execute(sql, params)) != -1;
    };
    const QList<Value> key = shop.bound({side, plan.code});
    // Voided: the kept rows after the change went before the plan was read.
    const bool before = !changedFrom.isValid() || changedFrom.date() < month;
    if (atCommit || (!voided && before)) {
        const QDateTime start(month, QTime(0, 0));
        // A change of the month at the commit keeps the month's start again
        // too (a row kept ahead of the clock goes with it); the sides beside
        // the partner's stand on the months before it, which it leaves.
        const QDateTime after = before ? changedFrom : start.addSecs(-1);
        const QString where = QStringLiteral("DELETE FROM ") + shape.table + QStringLiteral(" WHERE ") + keyCond(shape)
            + (after.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString());
        for (const QString& sideOf : before ? QStringList{side} + also : QStringList{side}) {
            QList<Value> p = shop.bound({sideOf, plan.code});
            if (after.isValid())
                p << after;
            if (!run(where, p))
                return Planned::Failed;
        }
        QList<Value> params = key;
        params += key;
        params << start;
        params += recount.second;
        if (!run(recount.first, params))
            return Planned::Failed;
        auto [sql, updateParams] = update(nullptr);
        QList<Value> all = key;
        all << start;
        all += updateParams;
        return run(sql, all) ? Planned::Done : Planned::Failed;
    }
    const int n = int(shape.figureColumns.size());
    QDateTime base;
    QList<Decimal> sums(n, Decimal(0));
    for (int r = 1; r <= answer.rowCount(); ++r) {
        if (answer.value(r, 1).toLong() != 0)
            continue;
        base = keptDate(answer.value(r, 4 + n));
        for (int i = 0; i < n; ++i)
            sums[i] = exactSum(answer.value(r, 4 + i), shape.scales.at(i));
    }
    // A kept row after the month's start would be voided by the change.
    if (base.isValid() && base.date() > month)
        return Planned::NotHeld;
    QMap<QDate, QList<Decimal>> months;
    for (int r = 1; r <= answer.rowCount(); ++r)
        if (answer.value(r, 1).toLong() != 0)
            addMonthRow(shape, answer, r, 2, sums, months);
    // Every month read is before this one: the totals are the month start's
    // kept figures, written unless they stand there already.
    QList<Decimal> kept = sums;
    QList<std::pair<QDate, QList<Decimal>>> writes;
    planKept(month, base, months, kept, writes);
    if (!writeKept(t, shape, key, writes, laterStep))
        return Planned::Failed;
    const auto [sql, params] = update(&kept);
    return run(sql, params) ? Planned::Done : Planned::Failed;
}

} // namespace

namespace {

Planned customerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                        const QDateTime& changedFrom, int laterStep, bool voided, bool atCommit)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    static const QString update[2][2] = {
        {partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, false, PartnerSums::Arms), customerShape(false), false, false),
         partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, false, PartnerSums::Arms), customerShape(false), false, true)},
        {partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, true, PartnerSums::Arms), customerShape(true), true, false),
         partnerUpdateText(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                           customerSums(1, true, PartnerSums::Arms), customerShape(true), true, true)}};
    static const QString recount[2] = {
        recountPartnerKeptSql(customerShape(false), customerSums(3, false, PartnerSums::Recent)),
        recountPartnerKeptSql(customerShape(true), customerSums(3, true, PartnerSums::Recent))};
    // The notes' money kept for the till's Sales counts the same notes.
    return partnerPlanned(
        t, plan, answer, changedFrom, laterStep, customerShape(shop.active), QStringLiteral("C"), voided,
        {QStringLiteral("B")},
        {recount[within], customerArmParams(shop, plan.code, QDateTime(plan.month, QTime(0, 0)))},
        [&](const QList<Decimal>* kept) {
            QList<Value> params;
            if (kept) {
                const Decimal paid = kept->at(2) + kept->at(3);
                params = {Value(kept->at(0)).toLong(), kept->at(1), paid, kept->at(1) - paid, kept->at(4)};
            }
            params += customerArmParams(shop, plan.code, QDateTime(plan.month, QTime(0, 0)));
            params += shop.bound({plan.code});
            return std::pair{update[within][kept ? 0 : 1], params};
        },
        atCommit);
}

} // namespace

Planned rebuildCustomerPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep, bool voided)
{
    return customerPlanned(t, plan, answer, changedFrom, laterStep, voided, false);
}

Planned rebuildCustomerAtCommit(rt::Transaction& t, const Value& custid, const QDateTime& changedFrom, int laterStep)
{
    if (!t.hasAddedTable(keptPartnerTable))
        return Planned::NotHeld;
    const CustomerPlan plan{custid, monthStart(rt::now()).date(), {}, {}};
    return customerPlanned(t, plan, rt::RowSet(), changedFrom, laterStep, false, true);
}

CustomerPlan plannedSupplierRead(rt::Transaction& t, const Value& suppid)
{
    CustomerPlan plan;
    if (!t.hasAddedTable(keptPartnerTable))
        return plan;
    const brix::ShopScope shop = brix::shopScope(t);
    // As a customer's: the latest kept row, then the months since it.
    static const QString texts[2] = {
        latestKeptCte(supplierShape(false))
            + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, ReceiptMoney, d FROM ld UNION ALL ")
            + supplierSums(3, false, PartnerSums::Plan),
        latestKeptCte(supplierShape(true))
            + QStringLiteral("SELECT 0, NULL, NULL, SellNum, SellMoney, PayMoney, ReceiptMoney, d FROM ld UNION ALL ")
            + supplierSums(3, true, PartnerSums::Plan)};
    plan.code = suppid;
    plan.month = monthStart(rt::now()).date();
    plan.sql = texts[shop.active ? 1 : 0];
    plan.params = shop.bound({QStringLiteral("S"), suppid});
    plan.params += armParams(2, shop, suppid, QDateTime(plan.month, QTime(0, 0)));
    return plan;
}

namespace {

Planned supplierPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                        const QDateTime& changedFrom, int laterStep, bool voided, bool atCommit)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    static const QString update[2][2] = {
        {partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, false, PartnerSums::Arms), supplierShape(false), false, false),
         partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, false, PartnerSums::Arms), supplierShape(false), false, true)},
        {partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, true, PartnerSums::Arms), supplierShape(true), true, false),
         partnerUpdateText(QStringLiteral("T_Supplier"), QStringLiteral("SuppID"),
                           supplierSums(1, true, PartnerSums::Arms), supplierShape(true), true, true)}};
    static const QString recount[2] = {
        recountPartnerKeptSql(supplierShape(false), supplierSums(3, false, PartnerSums::Recent)),
        recountPartnerKeptSql(supplierShape(true), supplierSums(3, true, PartnerSums::Recent))};
    return partnerPlanned(
        t, plan, answer, changedFrom, laterStep, supplierShape(shop.active), QStringLiteral("S"), voided, {},
        {recount[within], armParams(2, shop, plan.code, QDateTime(plan.month, QTime(0, 0)))},
        [&](const QList<Decimal>* kept) {
            QList<Value> params;
            if (kept) {
                const Decimal paid = kept->at(2) + kept->at(3);
                params = {Value(kept->at(0)).toLong(), kept->at(1), paid, kept->at(1) - paid};
            }
            params += armParams(2, shop, plan.code, QDateTime(plan.month, QTime(0, 0)));
            params += shop.bound({plan.code});
            return std::pair{update[within][kept ? 0 : 1], params};
        },
        atCommit);
}

} // namespace

Planned rebuildSupplierPlanned(rt::Transaction& t, const CustomerPlan& plan, const rt::RowSet& answer,
                               const QDateTime& changedFrom, int laterStep, bool voided)
{
    return supplierPlanned(t, plan, answer, changedFrom, laterStep, voided, false);
}

Planned rebuildSupplierAtCommit(rt::Transaction& t, const Value& suppid, const QDateTime& changedFrom, int laterStep)
{
    if (!t.hasAddedTable(keptPartnerTable))
        return Planned::NotHeld;
    const CustomerPlan plan{suppid, monthStart(rt::now()).date(), {}, {}};
    return supplierPlanned(t, plan, rt::RowSet(), changedFrom, laterStep, false, true);
}

namespace {

// The customers of a set as a table k(n, code) of bound values, n counting
// from 1; the codes compare without regard to case, as the columns they
// meet.
QString customerKeys(int count)
{
    QStringList rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("(%1, CAST(? AS CITEXT))").arg(i);
    return QStringLiteral("WITH k(n, code) AS NOT MATERIALIZED (VALUES ") + rows.join(QStringLiteral(", "))
        + QStringLiteral(") ");
}

// A set's statements, by the number of its customers (padded to 1, 2, 4,
// …: a few texts the connection keeps prepared) and whether within a shop.
enum class CustomerSet { Lock, Sums, Void, Totals };

QString customerSetSql(CustomerSet form, int count, bool shop)
{
    thread_local QHash<int, QString> texts;
    return keptText(texts, (count * 4 + int(form)) * 2 + (shop ? 1 : 0), [&] {
        const QString within = shop ? QStringLiteral(" AND RegID = CAST(? AS CITEXT)") : QString();
        switch (form) {
        case CustomerSet::Lock:
            return customerKeys(count)
                + QStringLiteral("SELECT IID FROM T_Customer WHERE CustID IN (SELECT code FROM k)") + within
                + QStringLiteral(" ORDER BY IID FOR UPDATE");
        case CustomerSet::Sums:
            return customerKeys(count)
                + QStringLiteral("SELECT x.c, x.y, x.m, SUM(x.n), SUM(x.s), SUM(x.p), SUM(x.r), SUM(x.f) FROM (")
                + customerArms(0, shop, true, true) + QStringLiteral(") x GROUP BY x.c, x.y, x.m");
        case CustomerSet::Void:
            return QStringLiteral("DELETE FROM T_PartnerKept WHERE Side IN ('C', 'B') AND Code IN (")
                + QStringList(count, QStringLiteral("CAST(? AS CITEXT)")).join(QStringLiteral(", "))
                + QStringLiteral(")") + within;
        case CustomerSet::Totals: {
            // Typed: a server takes a bare value of a table of values as text.
            QStringList rows(count,
                             QStringLiteral("(CAST(? AS CITEXT), CAST(? AS INTEGER), CAST(? AS DECIMAL(18,2)), "
                                            "CAST(? AS DECIMAL(18,2)), CAST(? AS DECIMAL(18,2)), "
                                            "CAST(? AS DECIMAL(18,2)))"));
            QStringList sets;
            for (const auto& [column, figure] :
                 {std::pair{"SellNum", "n"}, std::pair{"SellMoney", "s"}, std::pair{"PayMoney", "p"},
                  std::pair{"AccMoney", "a"}, std::pair{"FpMoney", "f"}})
                sets << QStringLiteral("%1 = (SELECT v.%2 FROM v WHERE v.code = T_Customer.CustID)")
                            .arg(QLatin1String(column), QLatin1String(figure));
            return QStringLiteral("WITH v(code, n, s, p, a, f) AS (VALUES ") + rows.join(QStringLiteral(", "))
                + QStringLiteral(") UPDATE T_Customer SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE CustID IN (SELECT code FROM v)") + within;
        }
        }
        return QString();
    });
}

int paddedCount(qsizetype n)
{
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

} // namespace

bool rebuildCustomers(rt::Transaction& t, const QList<Value>& codes, int laterStep)
{
    const brix::ShopScope shop = brix::shopScope(t);
    const KeptShape& shape = customerShape(shop.active);
    // Codes equal but for case are one customer, as the columns compare them.
    QList<Value> list;
    QSet<QString> seen;
    for (const Value& c : codes) {
        const QString key = text(c).toLower();
        if (!seen.contains(key)) {
            seen.insert(key);
            list.append(Value(text(c)));
        }
    }
    if (list.isEmpty())
        return true;
    struct Chunk {
        int at, count, size;
    };
    QList<Chunk> chunks;
    for (int at = 0; at < list.size(); at += kSetChunk) {
        const int count = int(std::min<qsizetype>(kSetChunk, list.size() - at));
        chunks.append({at, count, paddedCount(count)});
    }
    // A chunk's codes, padded with nulls, which match no row.
    auto codesOf = [&](const Chunk& chunk) {
        QList<Value> params = list.mid(chunk.at, chunk.count);
        params.resize(chunk.size);
        return params;
    };

    // On a server the customers' rows locked first: the sums after them
    // count what another writer of theirs committed. Then every customer's
    // movements by month, all in the trip that takes the lock.
    QList<rt::Transaction::Query> reads;
    if (t.onServer())
        for (const Chunk& chunk : std::as_const(chunks))
            reads.append({customerSetSql(CustomerSet::Lock, chunk.size, shop.active), shop.bound(codesOf(chunk))});
    const qsizetype sumsAt = reads.size();
    for (const Chunk& chunk : std::as_const(chunks)) {
        QList<Value> params = codesOf(chunk);
        for (int arm = 0; arm < 3; ++arm)
            shop.bind(params);
        reads.append({customerSetSql(CustomerSet::Sums, chunk.size, shop.active), params});
    }
    QList<rt::RowSet> answers;
    if (t.selectMany(reads, answers) == -1 || answers.size() != reads.size())
        return false;

    // Each customer's figures from nothing, and the kept rows of its months,
    // as its own rebuild plans them.
    const int n = int(shape.figureColumns.size());
    QList<QList<Decimal>> sums(list.size(), QList<Decimal>(n, Decimal(0)));
    QList<QMap<QDate, QList<Decimal>>> months(list.size());
    for (qsizetype p = 0; p < chunks.size(); ++p) {
        const rt::RowSet& rows = answers.at(sumsAt + p);
        for (int r = 1; r <= rows.rowCount(); ++r) {
            const int i = int(rows.value(r, 1).toLong()) - 1;
            if (i < 0 || i >= chunks.at(p).count)
                continue;
            addMonthRow(shape, rows, r, 2, sums[chunks.at(p).at + i], months[chunks.at(p).at + i]);
        }
    }
    const QDate today = rt::today();
    const QDate current(today.year(), today.month(), 1);
    QList<QList<Decimal>> totals(list.size());
    QStringList marks;
    QList<Value> keptParams;
    auto run = [&](const QString& sql, const QList<Value>& params) {
        return (laterStep > 0 ? t.executeLater(sql, params, laterStep) : t.execute(sql, params)) != -1;
    };
    // Every customer's kept rows go (the notes' money kept for the till's
    // Sales with them), those of its months are written again.
    for (const Chunk& chunk : std::as_const(chunks))
        if (!run(customerSetSql(CustomerSet::Void, chunk.size, shop.active), shop.bound(codesOf(chunk))))
            return false;
    const QString keptInsert = QStringLiteral("INSERT INTO %1 (%2, KeptDate, %3) VALUES ")
                                   .arg(shape.table, shape.keyColumns.join(QStringLiteral(", ")),
                                        shape.figureColumns.join(QStringLiteral(", ")));
    const QString keptMark = QStringLiteral("('C', CAST(? AS CITEXT)%1, ?, ?, ?, ?, ?, ?)")
                                 .arg(shop.active ? QStringLiteral(", CAST(? AS CITEXT)") : QString());
    for (qsizetype i = 0; i < list.size(); ++i) {
        totals[i] = sums.at(i);
        QList<std::pair<QDate, QList<Decimal>>> writes;
        planKept(current, QDateTime(), months.at(i), totals[i], writes);
        for (const auto& [date, figures] : writes) {
            marks << keptMark;
            keptParams << list.at(i);
            shop.bind(keptParams);
            keptParams << QDateTime(date, QTime(0, 0));
            for (const Decimal& d : figures)
                keptParams << d;
            if (marks.size() == 500) {
                if (!run(keptInsert + marks.join(QStringLiteral(", ")), keptParams))
                    return false;
                marks.clear();
                keptParams.clear();
            }
        }
    }
    if (!marks.isEmpty() && !run(keptInsert + marks.join(QStringLiteral(", ")), keptParams))
        return false;
    // The totals, as f_custacc writes them.
    for (const Chunk& chunk : std::as_const(chunks)) {
        QList<Value> params;
        for (int j = 0; j < chunk.size; ++j) {
            if (j >= chunk.count) {
                params << Value() << Value() << Value() << Value() << Value() << Value();
                continue;
            }
            const QList<Decimal>& f = totals.at(chunk.at + j);
            const Decimal paid = f.at(2) + f.at(3);
            params << list.at(chunk.at + j) << Value(f.at(0)).toLong() << f.at(1) << paid << f.at(1) - paid << f.at(4);
        }
        shop.bind(params);
        if (!run(customerSetSql(CustomerSet::Totals, chunk.size, shop.active), params))
            return false;
    }
    return true;
}

bool keptNoteMoney(rt::Transaction& t, const Value& custid, Decimal& money)
{
    auto shapeOf = [](bool shop) {
        QStringList key{QStringLiteral("Side"), QStringLiteral("Code")};
        if (shop)
            key << QStringLiteral("RegID");
        return KeptShape{keptPartnerTable, key, {QStringLiteral("SellMoney")}, {2}};
    };
    static const KeptShape shapes[2] = {shapeOf(false), shapeOf(true)};
    // Every note of the code counts, a cancelled one too.
    auto build = [](int since, bool shop, PartnerSums form) {
        const bool months = form == PartnerSums::ByMonth;
        const QString arms =
            QStringLiteral("SELECT %1 AS y, %2 AS m, BillMoney AS n FROM T_Bill WHERE CustID = ?%3%4")
                .arg(months ? QStringLiteral("year(NDate)") : QStringLiteral("NULL"),
                     months ? QStringLiteral("month(NDate)") : QStringLiteral("NULL"),
                     shop ? QStringLiteral(" AND RegID = CAST(? AS CITEXT)") : QString(), partnerFrom("", since));
        return partnerSumsOf(arms, 1, form);
    };
    static const PartnerForms forms = partnerForms(build);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    Recent recent{forms.recent[within], shop.bound({custid})};
    // A read, no change: nothing kept is voided.
    static const QDateTime unchanged(QDate(9999, 12, 31), QTime(0, 0));
    QList<Decimal> totals;
    const bool ok = keptFigures(
        t, shapes[within], shop.bound({QStringLiteral("B"), custid}), {}, unchanged,
        [&](const QDateTime& since, bool byMonth) {
            QList<Value> params = shop.bound({custid});
            if (since.isValid())
                params.append(since);
            return std::pair{forms.of(within, since.isValid(), byMonth), params};
        },
        totals, {}, {}, nullptr, recent);
    if (ok)
        money = totals.value(0);
    return ok;
}

bool keptSupplierTotals(rt::Transaction& t, const Value& suppid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    // Within a shop, as for customers.
    const auto& shapes = supplierShape;
    const auto build = supplierSums;
    static const PartnerForms forms = partnerForms(build);
    const brix::ShopScope shop = brix::shopScope(t);
    const int within = shop.active ? 1 : 0;
    const QList<Value> key = shop.bound({QStringLiteral("S"), suppid});
    const Recent recent{forms.recent[within], armParams(2, shop, suppid, {})};
    return keptFigures(
        t, shapes(shop.active), key, {}, changedFrom,
        [&](const QDateTime& since, bool byMonth) {
            return std::pair{forms.of(within, since.isValid(), byMonth), armParams(2, shop, suppid, since)};
        },
        totals, {}, {}, nullptr, recent);
}

} // namespace bizcore::detail
