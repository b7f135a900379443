#pragma once

// The least a save's rules need beside its raw rows, written bare with
// SQLite's own API on the connection the raw rows are written through, so
// that it joins their transaction:
// - the exact rebuild: each stock key's quantity is its latest kept balance
//   not after the document's date plus the lines dated since (stock is
//   recounted, never stepped), the row updated, made or, at zero, deleted;
//   a partner's totals likewise from its latest kept totals;
// - the rules' other reads and rows (RuleWork): the new rows' keys, the
//   number's read, the partner's row where the save reads it, the
//   operation log's row.
// What a save adds over this is our code alone.

#include "bench/bench_same_rows.h"
#include "client/globals.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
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

// What a save's rules make it read and write beside its rows and the
// rebuild, each in the least form the rule allows.
struct RuleWork {
    // The new rows' keys: each table's largest plus one, one read per table
    // (a document's lines take the keys after their first).
    QStringList keyTables;
    // The number: one above the greatest serial of its period, every width
    // up to the rule's own counting (a shorter one is an earlier, shorter
    // setting's), one seek each on the table's serial index. Where options
    // make the numbering (prefix, suffix, width, the period's pattern, in
    // that order; "" for one the rule has not), they are read first, in one
    // statement, and the pattern picks the period of `numberDate`; else the
    // kind's letters and period are `numberHead` and the width `numberWidth`.
    QString numberTable; // "" for no number
    QStringList numberOptions;
    QDate numberDate;
    QString numberHead;
    int numberWidth = 4;
    // The partner's row: a statement of one row with ?1 the partner's code,
    // `partner`, or where it follows the round, `partnerOf()`.
    QString partnerSql;
    QString partner;
    std::function<QString()> partnerOf;
    // The operation log's row: its text before the number ("" for none),
    // under the clock's second, which the rows of that second share.
    QString log;
};

class BareRules {
public:
    explicit BareRules(rt::Transaction& t) : m_db(static_cast<sqlite3*>(t.nativeHandle())) {}
    ~BareRules()
    {
        for (sqlite3_stmt* s : {m_options, m_number, m_partner, m_log})
            sqlite3_finalize(s);
        for (sqlite3_stmt* s : m_keys)
            sqlite3_finalize(s);
    }
    BareRules(const BareRules&) = delete;
    BareRules& operator=(const BareRules&) = delete;

    // Inside the transaction the connection has open; "" when it went well.
    // The work is the same every round: its texts are made and its
    // statements prepared once.
    QString run(const RuleWork& w, const QString& number)
    {
        if (!m_db)
            return QStringLiteral("the connection is no SQLite one");
        if (!keyReads(w))
            return error(QStringLiteral("key"));
        if (!w.numberTable.isEmpty() && !numberRead(w))
            return error(QStringLiteral("number"));
        if (!w.partnerSql.isEmpty() && !partnerRead(w))
            return error(QStringLiteral("partner"));
        if (!w.log.isEmpty() && !logRow(w, number))
            return error(QStringLiteral("log"));
        return {};
    }

private:
    QString error(const QString& what) const
    {
        return QStringLiteral("bare %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    bool prepared(sqlite3_stmt*& s, const QByteArray& sql)
    {
        if (!s && sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr)
                != SQLITE_OK)
            return false;
        sqlite3_reset(s);
        return true;
    }
    static void bind(sqlite3_stmt* s, int i, const QByteArray& v)
    {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_STATIC);
    }

    static QByteArray periodOf(const char* pattern, const QDate& date)
    {
        if (!pattern)
            return {};
        const QByteArray p(pattern);
        if (p == "[年][月][日][流水号]")
            return date.toString(QStringLiteral("yyyyMMdd")).toUtf8();
        if (p == "[年][月][流水号]")
            return date.toString(QStringLiteral("yyyyMM")).toUtf8();
        if (p == "[年][流水号]")
            return date.toString(QStringLiteral("yyyy")).toUtf8();
        return {};
    }

    bool keyReads(const RuleWork& w)
    {
        if (m_keys.isEmpty())
            for (const QString& table : w.keyTables) {
                sqlite3_stmt* st = nullptr;
                if (!prepared(st, "SELECT COALESCE(MAX(IID), 0) + 1 FROM " + table.toUtf8()))
                    return false;
                m_keys << st;
            }
        for (sqlite3_stmt* st : m_keys) {
            sqlite3_reset(st);
            if (sqlite3_step(st) != SQLITE_ROW)
                return false;
            m_key = sqlite3_column_int64(st, 0);
        }
        return true;
    }

    // Where options make the numbering, the head and width follow from
    // them every round (a user may change them); the seeks' statement is
    // made for the first round's.
    bool numberRead(const RuleWork& w)
    {
        if (m_numberOptions.isEmpty() && !w.numberOptions.isEmpty())
            for (const QString& o : w.numberOptions)
                m_numberOptions << o.toUtf8();
        QByteArray head = m_fixedHead;
        int width = w.numberWidth;
        if (!m_numberOptions.isEmpty()) {
            if (!prepared(m_options, "SELECT IID, KeyData FROM T_Sys_Option WHERE IID IN (?1, ?2, ?3, ?4)"))
                return false;
            for (int i = 0; i < 4; ++i)
                bind(m_options, i + 1, m_numberOptions.at(i));
            const char* pattern = nullptr;
            m_pattern.clear();
            width = 1;
            int rc;
            while ((rc = sqlite3_step(m_options)) == SQLITE_ROW) {
                const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(m_options, 0));
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(m_options, 1));
                if (!id || !value)
                    continue;
                if (m_numberOptions.at(2) == id)
                    width = std::clamp(std::atoi(value), 1, 10);
                else if (m_numberOptions.at(3) == id) {
                    m_pattern = value;
                    pattern = m_pattern.constData();
                }
            }
            if (rc != SQLITE_DONE)
                return false;
            if (m_periodPattern != m_pattern) {
                m_periodPattern = m_pattern;
                m_period = periodOf(pattern, w.numberDate);
            }
            head = m_period;
        } else if (m_fixedHead.isEmpty()) {
            head = m_fixedHead = w.numberHead.toUtf8();
        }
        if (!m_number || m_numberWidth != width || m_numberHeadSize != head.size()) {
            sqlite3_finalize(m_number);
            m_number = nullptr;
            QByteArray sql("SELECT ");
            for (int i = 1; i <= width; ++i)
                sql += (i > 1 ? ", (SELECT BillNO FROM " : "(SELECT BillNO FROM ") + w.numberTable.toUtf8()
                    + " WHERE length(BillNO) = " + QByteArray::number(head.size() + i)
                    + " AND BillNO >= ?1 AND BillNO <= ?2 ORDER BY BillNO DESC LIMIT 1)";
            m_numberWidth = width;
            m_numberHeadSize = int(head.size());
            if (!prepared(m_number, sql))
                return false;
        }
        sqlite3_reset(m_number);
        m_upper = head + QByteArray(18, '9');
        m_head = head;
        bind(m_number, 1, m_head);
        bind(m_number, 2, m_upper);
        if (sqlite3_step(m_number) != SQLITE_ROW)
            return false;
        // The greatest serial of digits only, one above it the number's.
        qint64 largest = 0;
        for (int i = 0; i < width; ++i) {
            const auto* top = reinterpret_cast<const char*>(sqlite3_column_text(m_number, i));
            if (!top)
                continue;
            qint64 serial = 0;
            bool digits = true;
            for (const char* c = top + head.size(); *c && digits; ++c) {
                digits = *c >= '0' && *c <= '9';
                serial = serial * 10 + (*c - '0');
            }
            if (digits)
                largest = std::max(largest, serial);
        }
        m_serial = largest + 1;
        return true;
    }

    bool partnerRead(const RuleWork& w)
    {
        if (w.partnerOf)
            m_partnerCode = w.partnerOf().toUtf8();
        else if (m_partnerCode.isEmpty())
            m_partnerCode = w.partner.toUtf8();
        if (!prepared(m_partner, w.partnerSql.toUtf8()))
            return false;
        bind(m_partner, 1, m_partnerCode);
        const int rc = sqlite3_step(m_partner);
        if (rc == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(m_partner); ++i)
                m_read += sqlite3_column_bytes(m_partner, i); // each column's text read
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    bool logRow(const RuleWork& w, const QString& number)
    {
        if (m_user.isEmpty() && !gs_username.isEmpty())
            m_user = gs_username.toUtf8();
        m_entry = (w.log + number).toUtf8();
        const QDateTime now = rt::now();
        const QDate d = now.date();
        const int second = now.time().msecsSinceStartOfDay() / 1000;
        if (!prepared(m_log, "INSERT INTO T_Sys_Log (IID, NDate, UserName, Log) VALUES (?1, ?2, ?3, ?4)"))
            return false;
        // The rows of one second share it: one insert, its row key the file's.
        char key[32], moment[32];
        std::snprintf(key, sizeof key, "%04d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(), second / 3600,
                      second / 60 % 60, second % 60);
        std::snprintf(moment, sizeof moment, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                      second / 3600, second / 60 % 60, second % 60);
        sqlite3_reset(m_log);
        sqlite3_bind_text(m_log, 1, key, 14, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_log, 2, moment, 19, SQLITE_TRANSIENT);
        bind(m_log, 3, m_user);
        bind(m_log, 4, m_entry);
        return sqlite3_step(m_log) == SQLITE_DONE;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_options = nullptr, *m_number = nullptr, *m_partner = nullptr, *m_log = nullptr;
    QList<sqlite3_stmt*> m_keys;
    qint64 m_key = 0; // what the keys' read gave (the raw rows keep their own keys)
    QList<QByteArray> m_numberOptions;
    QByteArray m_fixedHead, m_pattern, m_periodPattern, m_period, m_head, m_upper;
    int m_numberWidth = 0, m_numberHeadSize = -1;
    qint64 m_serial = 0; // what the number's read gave (the raw rows keep their own number)
    QByteArray m_partnerCode, m_user, m_entry;
    qint64 m_read = 0; // what the partner's read gave
};

// The bare side a save is held against in a pair of bench_ab.h.
enum class Bare {
    Rows,          // its rows raw ("…VsRaw")
    RebuildOnly,   // and the bare rebuild, without the rules' other work ("…VsRawRebuildOnly")
    Complete,      // and the bare rebuild and the rules' other work ("…VsRawAndRebuild")
};

inline std::string pairName(const std::string& save, Bare b)
{
    switch (b) {
    case Bare::Rows: return save + "VsRaw";
    case Bare::RebuildOnly: return save + "VsRawRebuildOnly";
    case Bare::Complete: return save + "VsRawAndRebuild";
    }
    return save;
}

// The `more` of saveAgainstRows for the bare side `b` (after the raw rows,
// in their transaction, with their number): nothing, the bare rebuild of
// what `keys` names for the round, or that and the bare `rules`; its undo,
// after the raw rows went, the same rebuild again.
inline RawWork bareAfter(rt::Transaction& t, Bare b, std::function<RebuildKeys()> keys, std::function<RuleWork()> rules,
                         QString* failure = nullptr)
{
    if (b == Bare::Rows)
        return {};
    auto rebuild = std::make_shared<std::unique_ptr<BareRebuild>>();
    auto other = std::make_shared<std::unique_ptr<BareRules>>();
    const bool complete = b == Bare::Complete;
    // The same every round: made once, not in the timed rounds.
    auto work = std::make_shared<RuleWork>(complete ? rules() : RuleWork());
    auto rebuilt = [&t, keys = std::move(keys), rebuild] {
        if (!*rebuild)
            *rebuild = std::make_unique<BareRebuild>(t);
        return (**rebuild).run(keys());
    };
    RawWork w;
    w.after = [&t, rebuilt, work, other, complete, failure](const QString& number) {
        QString why = rebuilt();
        if (why.isEmpty() && complete) {
            if (!*other)
                *other = std::make_unique<BareRules>(t);
            why = (**other).run(*work, number);
        }
        if (failure)
            *failure = why;
        return why.isEmpty();
    };
    w.undo = [rebuilt, failure] {
        const QString why = rebuilt();
        if (failure)
            *failure = why;
        return why.isEmpty();
    };
    return w;
}

} // namespace benchdb
