#include "business/stock/kept_balances.h"

#include "business/stock/till_sales.h"
#include "business/stock/writer_p.h"

#include "runtime/core/clock.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QMap>

#include <functional>

using rt::Decimal;
using rt::Value;

namespace bizcore::detail {

const QStringList& keptStockSchema()
{
    static const QStringList statements{
        QStringLiteral("CREATE TABLE T_StoreKept (\n"
                       "  Ck       VARCHAR(255),\n"
                       "  PID      VARCHAR(50) COLLATE NOCASE,\n"
                       "  Ph       VARCHAR(255) COLLATE NOCASE,\n"
                       "  KeptDate DATETIME,\n"
                       "  Amount   DECIMAL(18,6)\n"
                       ")"),
        QStringLiteral("CREATE UNIQUE INDEX ux_storekept_key ON T_StoreKept (PID, Ck, Ph, KeptDate)"),
        QStringLiteral("CREATE INDEX ix_billdetail_product_date ON T_BillDetail (ProductID, Ck, NDate, Ph, IsCancel, "
                       "Amount)"),
        QStringLiteral("CREATE INDEX ix_billindetail_product_date ON T_BillInDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billdbdetail_product_date ON T_BillDbDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billdbdetail_product_to_date ON T_BillDbDetail (ProductID, Drck, NDate, Ph, "
                       "Amount)"),
        QStringLiteral("CREATE INDEX ix_billsydetail_product_date ON T_BillSyDetail (ProductID, Ck, NDate, Ph, Amount)"),
        QStringLiteral("CREATE INDEX ix_billpddetail_product_date ON T_BillPdDetail (ProductID, Ck, NDate, Ph, Amount)"),
    };
    return statements;
}

const QStringList& keptPartnerSchema()
{
    static const QStringList statements{
        QStringLiteral("CREATE TABLE T_PartnerKept (\n"
                       "  Side         VARCHAR(1),\n"
                       "  Code         VARCHAR(50) COLLATE NOCASE,\n"
                       "  KeptDate     DATETIME,\n"
                       "  SellNum      INTEGER,\n"
                       "  SellMoney    DECIMAL(18,2),\n"
                       "  PayMoney     DECIMAL(18,2),\n"
                       "  ReceiptMoney DECIMAL(18,2),\n"
                       "  FpMoney      DECIMAL(18,2)\n"
                       ")"),
        QStringLiteral("CREATE UNIQUE INDEX ux_partnerkept_key ON T_PartnerKept (Code, Side, KeptDate)"),
    };
    return statements;
}

namespace {

// Older databases gain the tables at their next connect.
const bool registered = [] {
    rt::registerSchemaAddition({keptStockTable, keptStockSchema()});
    rt::registerSchemaAddition({keptPartnerTable, keptPartnerSchema()});
    return true;
}();

// The key's movements by month of their date: year, month, quantity. The
// store-level form counts the lines of every batch; cancelled delivery lines
// count in neither. With `since`, only lines dated from it on.
// Parameters per arm: product, store, (batch), (since).
const QString& movementsSql(bool batchForm, bool since)
{
    auto build = [](bool batch, bool from) {
        QStringList arms;
        auto arm = [&](const char* table, const char* storeColumn, const char* sign, const char* extra = "") {
            arms << QStringLiteral("SELECT year(NDate) AS y, month(NDate) AS m, %1Amount AS a FROM %2 "
                                   "WHERE ProductID = ? AND %3 = ?%4%5%6")
                        .arg(QLatin1String(sign), QLatin1String(table), QLatin1String(storeColumn),
                             batch ? QStringLiteral(" AND Ph = ?") : QString(),
                             from ? QStringLiteral(" AND NDate >= ?") : QString(), QLatin1String(extra));
        };
        arm("T_BillInDetail", "Ck", "");
        arm("T_BillDetail", "Ck", "-", " AND COALESCE(IsCancel, 0) = 0");
        arm("T_BillDbDetail", "DrCk", "");
        arm("T_BillDbDetail", "Ck", "-");
        arm("T_BillSyDetail", "Ck", "");
        arm("T_BillPdDetail", "Ck", "");
        return QStringLiteral("SELECT y, m, SUM(a) FROM (") + arms.join(QStringLiteral(" UNION ALL "))
            + QStringLiteral(") x GROUP BY y, m");
    };
    static const QString forms[2][2] = {{build(false, false), build(false, true)},
                                        {build(true, false), build(true, true)}};
    return forms[batchForm ? 1 : 0][since ? 1 : 0];
}

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

QDateTime monthStart(const QDateTime& moment)
{
    const QDate d = moment.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

namespace {

// What a kept table holds: the key's columns, the figures' columns and the
// decimal places each figure keeps.
struct KeptShape {
    QString table;
    QStringList keyColumns;
    QStringList figureColumns;
    QList<int> scales;
};

// The rebuild shared by every kept table. movements(since) gives the query
// of the key's movements by year and month (then one sum per figure) and
// its parameters, from `since` on or (invalid) all of them. clearAlso: keys
// whose kept rows count the same movements and go with the key's.
bool keptFigures(rt::Transaction& t, const KeptShape& shape, const QList<Value>& key,
                 const QList<QList<Value>>& clearAlso, const QDateTime& changedFrom,
                 const std::function<std::pair<QString, QList<Value>>(const QDateTime& since)>& movements,
                 QList<Decimal>& totals)
{
    const int n = int(shape.figureColumns.size());
    const bool kept = t.hasAddedTable(shape.table);
    QStringList cond;
    for (const QString& c : shape.keyColumns)
        cond << c + QStringLiteral(" = ?");
    const QString ofKey = QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "));

    QDateTime base;
    QList<Decimal> sums(n, Decimal(0));
    if (kept) {
        // What the changed movements take away: the kept rows after their date.
        const QString after = changedFrom.isValid() ? QStringLiteral(" AND KeptDate > ?") : QString();
        for (QList<Value> p : QList<QList<Value>>{key} + clearAlso) {
            if (changedFrom.isValid())
                p.append(changedFrom);
            if (t.execute(QStringLiteral("DELETE FROM ") + shape.table + ofKey + after, p) == -1)
                return false;
        }
        QList<Value> latest;
        const int found = t.selectInto(QStringLiteral("SELECT KeptDate, ") + shape.figureColumns.join(QStringLiteral(", "))
                                           + QStringLiteral(" FROM ") + shape.table + ofKey
                                           + QStringLiteral(" AND KeptDate = (SELECT MAX(KeptDate) FROM ") + shape.table
                                           + ofKey + QStringLiteral(")"),
                                       key + key, latest);
        if (found == -1)
            return false;
        if (found == 0 && latest.size() == n + 1) {
            base = latest.at(0).toDateTime();
            for (int i = 0; i < n; ++i)
                sums[i] = exactSum(latest.at(i + 1), shape.scales.at(i));
        }
    }

    const auto [sql, params] = movements(base);
    rt::RowSet rows;
    if (t.select(sql, params, rows) != 0)
        return false;
    // Months in order; movements without a date stand before every month.
    QMap<QDate, QList<Decimal>> months;
    for (int r = 1; r <= rows.rowCount(); ++r) {
        const bool undated = rows.value(r, 1).isNull() || rows.value(r, 2).isNull();
        QList<Decimal>& into = undated ? sums
                                       : months[QDate(int(rows.value(r, 1).toLong()), int(rows.value(r, 2).toLong()), 1)];
        if (into.isEmpty())
            into = QList<Decimal>(n, Decimal(0));
        for (int i = 0; i < n; ++i)
            into[i] += exactSum(rows.value(r, 3 + i), shape.scales.at(i));
    }

    totals = sums;
    if (!kept) {
        for (const QList<Decimal>& m : months)
            for (int i = 0; i < n; ++i)
                totals[i] += m.at(i);
        return true;
    }
    // A row at the start of every month after one with movements, up to the
    // current month's start, and one at that start: where later rebuilds
    // begin.
    const QDate current = monthStart(rt::now()).date();
    QList<std::pair<QDate, QList<Decimal>>> writes;
    QList<Decimal> before = totals;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        for (int i = 0; i < n; ++i)
            totals[i] += it.value().at(i);
        const QDate next = it.key().addMonths(1);
        if (it.key() < current)
            before = totals;
        if (next <= current && (!base.isValid() || next > base.date()))
            writes.append({next, totals});
    }
    if ((!base.isValid() || base.date() < current) && (writes.isEmpty() || writes.last().first != current))
        writes.append({current, before});
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, KeptDate, %3) VALUES (%4)")
                               .arg(shape.table, shape.keyColumns.join(QStringLiteral(", ")),
                                    shape.figureColumns.join(QStringLiteral(", ")),
                                    QStringList(shape.keyColumns.size() + 1 + n, QStringLiteral("?"))
                                        .join(QStringLiteral(", ")));
    for (const auto& [date, figures] : writes) {
        QList<Value> p = key;
        p.append(QDateTime(date, QTime(0, 0)));
        for (const Decimal& d : figures)
            p.append(d);
        if (t.execute(insert, p) != 0)
            return false;
    }
    return true;
}

} // namespace

bool keptStockQuantity(rt::Transaction& t, const Value& ck, const Value& pid, const QString& ph,
                       const QDateTime& changedFrom, Decimal& quantity)
{
    static const KeptShape shape{keptStockTable, {QStringLiteral("PID"), QStringLiteral("Ck"), QStringLiteral("Ph")},
                                 {QStringLiteral("Amount")}, {6}};
    const bool batchForm = !ph.isEmpty();
    const QList<Value> key{pid, ck, ph};
    // The store-level key counts this batch's lines too.
    QList<QList<Value>> clearAlso;
    if (batchForm)
        clearAlso.append({pid, ck, QString()});
    QList<Decimal> totals;
    const bool ok = keptFigures(t, shape, key, clearAlso, changedFrom,
                                [&](const QDateTime& since) {
                                    QList<Value> arm{pid, ck};
                                    if (batchForm)
                                        arm.append(ph);
                                    if (since.isValid())
                                        arm.append(since);
                                    QList<Value> params;
                                    for (int i = 0; i < 6; ++i)
                                        params += arm;
                                    return std::pair{movementsSql(batchForm, since.isValid()), params};
                                },
                                totals);
    if (ok)
        quantity = totals.value(0);
    return ok;
}

bool keptCustomerTotals(rt::Transaction& t, const Value& custid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    static const KeptShape shape{keptPartnerTable,
                                 {QStringLiteral("Side"), QStringLiteral("Code")},
                                 {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                                  QStringLiteral("ReceiptMoney"), QStringLiteral("FpMoney")},
                                 {0, 2, 2, 2, 2}};
    auto build = [](bool since) {
        auto from = [since](const char* alias) {
            return since ? QStringLiteral(" AND %1NDate >= ?").arg(QLatin1String(alias)) : QString();
        };
        return QStringLiteral(
                   "SELECT y, m, SUM(n), SUM(s), SUM(p), SUM(r), SUM(f) FROM ("
                   "SELECT year(b.NDate) AS y, month(b.NDate) AS m, 1 AS n, %1 AS s, %2 AS p, 0 AS r, 0 AS f "
                   "FROM T_Bill b WHERE b.CustID = ? AND COALESCE(b.IsCancel, 0) = 0%4 "
                   "UNION ALL SELECT year(p.NDate), month(p.NDate), 0, 0, 0, p.PayMoney, 0 FROM T_BillOutPay p "
                   "WHERE p.CustID = ? AND %3%5 "
                   "UNION ALL SELECT year(NDate), month(NDate), 0, 0, 0, 0, PayMoney FROM T_BillOutFp "
                   "WHERE CustID = ?%6) x GROUP BY y, m")
            .arg(tillsale::due(QStringLiteral("b")), tillsale::paidOnNote(QStringLiteral("b")),
                 tillsale::isReceipt(QStringLiteral("p")), from("b."), from("p."), from(""));
    };
    static const QString forms[2] = {build(false), build(true)};
    return keptFigures(t, shape, {QStringLiteral("C"), custid}, {}, changedFrom,
                       [&](const QDateTime& since) {
                           QList<Value> params;
                           for (int i = 0; i < 3; ++i) {
                               params.append(custid);
                               if (since.isValid())
                                   params.append(since);
                           }
                           return std::pair{forms[since.isValid() ? 1 : 0], params};
                       },
                       totals);
}

bool keptSupplierTotals(rt::Transaction& t, const Value& suppid, const QDateTime& changedFrom, QList<Decimal>& totals)
{
    static const KeptShape shape{keptPartnerTable,
                                 {QStringLiteral("Side"), QStringLiteral("Code")},
                                 {QStringLiteral("SellNum"), QStringLiteral("SellMoney"), QStringLiteral("PayMoney"),
                                  QStringLiteral("ReceiptMoney")},
                                 {0, 2, 2, 2}};
    auto build = [](bool since) {
        const QString from = since ? QStringLiteral(" AND NDate >= ?") : QString();
        return QStringLiteral("SELECT y, m, SUM(n), SUM(s), SUM(p), SUM(r) FROM ("
                              "SELECT year(NDate) AS y, month(NDate) AS m, 1 AS n, YfMoney AS s, PayMoney AS p, "
                              "0 AS r FROM T_BillIn WHERE SuppID = ?%1 "
                              "UNION ALL SELECT year(NDate), month(NDate), 0, 0, 0, PayMoney FROM T_BillInPay "
                              "WHERE SuppID = ?%1) x GROUP BY y, m")
            .arg(from);
    };
    static const QString forms[2] = {build(false), build(true)};
    return keptFigures(t, shape, {QStringLiteral("S"), suppid}, {}, changedFrom,
                       [&](const QDateTime& since) {
                           QList<Value> params;
                           for (int i = 0; i < 2; ++i) {
                               params.append(suppid);
                               if (since.isValid())
                                   params.append(since);
                           }
                           return std::pair{forms[since.isValid() ? 1 : 0], params};
                       },
                       totals);
}

} // namespace bizcore::detail
