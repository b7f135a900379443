#pragma once

// The least an exact rebuild needs, written bare with SQLite's own API on
// the connection a bench's raw rows are written through, so that it joins
// their transaction: each stock key's quantity is its latest kept balance
// not after the document's date plus the lines dated since (stock is recounted, never stepped), the row
// updated, made or, at zero, deleted; a partner's totals likewise from its
// latest kept totals. What a save adds over this is our code alone.

#include "runtime/sql/transaction.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace benchdb {

// What one document's save rebuilds: stock keys (store, product) of the
// store-level form, and a customer or supplier ("" for none); `dated`, the
// document's date as stored ("yyyy-MM-dd hh:mm:ss"): a kept balance after it
// does not count it, so each figure starts from the latest kept at or
// before it.
struct RebuildKeys {
    QList<std::pair<QString, QString>> stock;
    QString customer, supplier;
    QString dated;
};

class BareRebuild {
public:
    explicit BareRebuild(rt::Transaction& t) : m_db(static_cast<sqlite3*>(t.nativeHandle())) {}
    ~BareRebuild()
    {
        for (sqlite3_stmt* s : {m_quantity, m_update, m_insert, m_delete, m_customer, m_customerSet, m_supplier,
                                m_supplierSet})
            sqlite3_finalize(s);
    }
    BareRebuild(const BareRebuild&) = delete;
    BareRebuild& operator=(const BareRebuild&) = delete;

    // Inside the transaction the connection has open; "" when it went well.
    QString run(const RebuildKeys& keys)
    {
        if (!m_db)
            return QStringLiteral("the connection is no SQLite one");
        const QByteArray dated = keys.dated.toUtf8();
        for (const auto& [ck, pid] : keys.stock)
            if (!stock(ck, pid, dated))
                return error();
        if (!keys.customer.isEmpty()
            && !partner(m_customer, customerSql(), m_customerSet, customerSetSql(), keys.customer, dated))
            return error();
        if (!keys.supplier.isEmpty()
            && !partner(m_supplier, supplierSql(), m_supplierSet, supplierSetSql(), keys.supplier, dated))
            return error();
        return {};
    }

private:
    QString error() const { return QStringLiteral("bare rebuild: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    bool prepared(sqlite3_stmt*& s, const char* sql)
    {
        if (!s && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            return false;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return true;
    }
    static void bind(sqlite3_stmt* s, int i, const QByteArray& v) { sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }
    static bool done(sqlite3_stmt* s) { return sqlite3_step(s) == SQLITE_DONE; }

    // ?1 product, ?2 store, ?3 the date: the key's latest kept balance and every line
    // since it, over the tables that move stock (a transfer moves its target
    // store up and its source down; a cancelled delivery line moves nothing).
    static const char* quantitySql()
    {
        return "WITH k AS (SELECT KeptDate AS d, Amount AS a FROM T_StoreKept WHERE PID = ?1 AND Ck = ?2 AND Ph = '' "
               "AND KeptDate <= ?3 ORDER BY KeptDate DESC LIMIT 1), s AS (SELECT COALESCE((SELECT d FROM k), '') AS d) "
               "SELECT COALESCE((SELECT a FROM k), 0) + COALESCE((SELECT SUM(a) FROM ("
               "SELECT Amount AS a FROM T_BillInDetail WHERE ProductID = ?1 AND Ck = ?2 AND NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT -Amount FROM T_BillDetail WHERE ProductID = ?1 AND Ck = ?2 AND NDate >= (SELECT d FROM s) "
               "AND COALESCE(IsCancel, 0) = 0 "
               "UNION ALL SELECT Amount FROM T_BillDbDetail WHERE ProductID = ?1 AND Drck = ?2 AND NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT -Amount FROM T_BillDbDetail WHERE ProductID = ?1 AND Ck = ?2 AND NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT Amount FROM T_BillSyDetail WHERE ProductID = ?1 AND Ck = ?2 AND NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT Amount FROM T_BillPdDetail WHERE ProductID = ?1 AND Ck = ?2 AND NDate >= (SELECT d FROM s)"
               ")), 0)";
    }

    bool stock(const QString& ck, const QString& pid, const QByteArray& dated)
    {
        const QByteArray c = ck.toUtf8(), p = pid.toUtf8();
        if (!prepared(m_quantity, quantitySql()))
            return false;
        bind(m_quantity, 1, p);
        bind(m_quantity, 2, c);
        bind(m_quantity, 3, dated);
        if (sqlite3_step(m_quantity) != SQLITE_ROW)
            return false;
        const double quantity = sqlite3_column_double(m_quantity, 0);
        sqlite3_reset(m_quantity);
        if (quantity == 0) {
            if (!prepared(m_delete, "DELETE FROM T_Store WHERE Ck = ?1 AND PID = ?2 AND Ph = ''"))
                return false;
            bind(m_delete, 1, c);
            bind(m_delete, 2, p);
            return done(m_delete);
        }
        if (!prepared(m_update, "UPDATE T_Store SET Amount = ?3 WHERE Ck = ?1 AND PID = ?2 AND Ph = ''"))
            return false;
        bind(m_update, 1, c);
        bind(m_update, 2, p);
        sqlite3_bind_double(m_update, 3, quantity);
        if (!done(m_update))
            return false;
        if (sqlite3_changes(m_db) > 0)
            return true;
        if (!prepared(m_insert, "INSERT INTO T_Store (IID, Ck, PID, Ph, Amount) SELECT COALESCE(MAX(IID), 0) + 1, "
                                "?1, ?2, '', ?3 FROM T_Store"))
            return false;
        bind(m_insert, 1, c);
        bind(m_insert, 2, p);
        sqlite3_bind_double(m_insert, 3, quantity);
        return done(m_insert);
    }

    // ?1 the customer, ?2 the date: notes (a till sale's due is its credit, neither of its
    // payments counts), receipts (not a till sale's own payment), invoices.
    static const char* customerSql()
    {
        return "WITH k AS (SELECT KeptDate AS d, SellNum AS n, SellMoney AS s, PayMoney AS p, ReceiptMoney AS r, "
               "FpMoney AS f FROM T_PartnerKept WHERE Side = 'C' AND Code = ?1 AND KeptDate <= ?2 ORDER BY KeptDate DESC LIMIT 1), "
               "s AS (SELECT COALESCE((SELECT d FROM k), '') AS d), x AS ("
               "SELECT 1 AS n, CASE WHEN b.IsPos = 1 THEN COALESCE(b.QkMoney, 0) ELSE COALESCE(b.YsMoney, 0) END AS s, "
               "CASE WHEN b.IsPos = 1 THEN 0 ELSE COALESCE(b.PayMoney, 0) END AS p, 0 AS r, 0 AS f FROM T_Bill b "
               "WHERE b.CustID = ?1 AND COALESCE(b.IsCancel, 0) = 0 AND b.NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT 0, 0, 0, p.PayMoney, 0 FROM T_BillOutPay p WHERE p.CustID = ?1 "
               "AND p.NDate >= (SELECT d FROM s) AND NOT EXISTS (SELECT 1 FROM T_Bill tb WHERE tb.BillNO = p.BillNO "
               "AND tb.IsPos = 1 AND COALESCE(tb.RegID, '') = COALESCE(p.RegID, '')) "
               "UNION ALL SELECT 0, 0, 0, 0, PayMoney FROM T_BillOutFp WHERE CustID = ?1 AND NDate >= (SELECT d FROM s)) "
               "SELECT COALESCE((SELECT n FROM k), 0) + COALESCE(SUM(n), 0), "
               "COALESCE((SELECT s FROM k), 0) + COALESCE(SUM(s), 0), "
               "COALESCE((SELECT p FROM k), 0) + COALESCE((SELECT r FROM k), 0) + COALESCE(SUM(p), 0) + COALESCE(SUM(r), 0), "
               "COALESCE((SELECT f FROM k), 0) + COALESCE(SUM(f), 0) FROM x";
    }
    static const char* customerSetSql()
    {
        return "UPDATE T_Customer SET SellNum = ?2, SellMoney = ?3, PayMoney = ?4, AccMoney = ?3 - ?4, FpMoney = ?5 "
               "WHERE CustID = ?1";
    }
    // ?1 the supplier, ?2 the date: purchases and payments.
    static const char* supplierSql()
    {
        return "WITH k AS (SELECT KeptDate AS d, SellNum AS n, SellMoney AS s, PayMoney AS p, ReceiptMoney AS r "
               "FROM T_PartnerKept WHERE Side = 'S' AND Code = ?1 AND KeptDate <= ?2 ORDER BY KeptDate DESC LIMIT 1), "
               "s AS (SELECT COALESCE((SELECT d FROM k), '') AS d), x AS ("
               "SELECT 1 AS n, YfMoney AS s, PayMoney AS p, 0 AS r FROM T_BillIn WHERE SuppID = ?1 "
               "AND NDate >= (SELECT d FROM s) "
               "UNION ALL SELECT 0, 0, 0, PayMoney FROM T_BillInPay WHERE SuppID = ?1 AND NDate >= (SELECT d FROM s)) "
               "SELECT COALESCE((SELECT n FROM k), 0) + COALESCE(SUM(n), 0), "
               "COALESCE((SELECT s FROM k), 0) + COALESCE(SUM(s), 0), "
               "COALESCE((SELECT p FROM k), 0) + COALESCE((SELECT r FROM k), 0) + COALESCE(SUM(p), 0) + COALESCE(SUM(r), 0), "
               "0 FROM x";
    }
    static const char* supplierSetSql()
    {
        return "UPDATE T_Supplier SET SellNum = ?2, SellMoney = ?3, PayMoney = ?4, AccMoney = ?3 - ?4 WHERE SuppID = ?1";
    }

    bool partner(sqlite3_stmt*& read, const char* readSql, sqlite3_stmt*& write, const char* writeSql,
                 const QString& code, const QByteArray& dated)
    {
        const QByteArray c = code.toUtf8();
        if (!prepared(read, readSql))
            return false;
        bind(read, 1, c);
        bind(read, 2, dated);
        if (sqlite3_step(read) != SQLITE_ROW)
            return false;
        const sqlite3_int64 n = sqlite3_column_int64(read, 0);
        const double s = sqlite3_column_double(read, 1), p = sqlite3_column_double(read, 2),
                     f = sqlite3_column_double(read, 3);
        sqlite3_reset(read);
        if (!prepared(write, writeSql))
            return false;
        bind(write, 1, c);
        sqlite3_bind_int64(write, 2, n);
        sqlite3_bind_double(write, 3, s);
        sqlite3_bind_double(write, 4, p);
        if (sqlite3_bind_parameter_count(write) >= 5)
            sqlite3_bind_double(write, 5, f);
        return done(write);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_quantity = nullptr, *m_update = nullptr, *m_insert = nullptr, *m_delete = nullptr;
    sqlite3_stmt *m_customer = nullptr, *m_customerSet = nullptr, *m_supplier = nullptr, *m_supplierSet = nullptr;
};

// The `more` of saveAgainstRows that rebuilds, bare, what `keys` names for
// the round (called after the raw rows, in their transaction).
inline std::function<bool(const QString&)> bareRebuildAfter(rt::Transaction& t, std::function<RebuildKeys()> keys,
                                                            QString* failure = nullptr)
{
    auto bare = std::make_shared<std::unique_ptr<BareRebuild>>();
    return [&t, keys = std::move(keys), bare, failure](const QString&) {
        if (!*bare)
            *bare = std::make_unique<BareRebuild>(t);
        const QString why = (**bare).run(keys());
        if (failure)
            *failure = why;
        return why.isEmpty();
    };
}

} // namespace benchdb
