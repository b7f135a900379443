#pragma once

// Shared by the stock tests: a fresh database per test, scripted message
// boxes, and readers that print rows as "a|b|c" texts for comparison.

#include "client/globals.h"
#include "runtime/app/libraries.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>
#include <optional>

namespace stocktest {

// Registers bizcore's functions and layouts, as the host does.
inline bool loadBizcore()
{
    static const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (!load.loaded || !load.hasEntryPoint)
        qWarning().noquote() << "bizcore:" << load.error;
    return load.loaded && load.hasEntryPoint;
}

// "" for null; numbers in their shortest exact form.
inline QString cell(const rt::Value& v)
{
    if (v.isNull())
        return QStringLiteral("~");
    if (v.isNumber())
        return v.toDecimal().toShortString();
    return v.toString();
}

inline QStringList rows(rt::Transaction& t, const QString& sql, const QList<rt::Value>& params = {})
{
    rt::RowSet rs;
    if (t.select(sql, params, rs) != 0)
        return {QStringLiteral("error: ") + t.sqlErrText()};
    QStringList out;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        QStringList line;
        for (int c = 1; c <= rs.columnCount(); ++c)
            line << cell(rs.value(r, c));
        out << line.join(u'|');
    }
    return out;
}

inline QStringList rows(const QString& sql, const QList<rt::Value>& params = {})
{
    return rows(rt::sqlca(), sql, params);
}

// The rows as another client reads them: over a connection of its own
// (dbParm's), what is committed.
inline QStringList rowsApart(const QString& dbParm, const QString& sql)
{
    rt::Transaction t;
    if (t.connect(dbParm) != 0)
        return {QStringLiteral("no second connection: ") + t.sqlErrText()};
    return rows(t, sql);
}

// Kept stock balances that differ from the sum of their key's lines dated
// before them (a store-level one counts every batch): "store|product|batch|
// date|kept|lines" each.
inline QStringList keptBalancesWrong()
{
    auto sum = [](const char* table, const char* store, const char* extra = "") {
        return QStringLiteral("COALESCE((SELECT SUM(d.Amount) FROM %1 d WHERE d.ProductID = k.PID AND d.%2 = k.Ck "
                              "AND (k.Ph = '' OR d.Ph = k.Ph) AND (d.NDate < k.KeptDate OR d.NDate IS NULL)%3), 0)")
            .arg(QLatin1String(table), QLatin1String(store), QLatin1String(extra));
    };
    const QString sql = QStringLiteral("SELECT k.Ck, k.PID, k.Ph, k.KeptDate, k.Amount, ") + sum("T_BillInDetail", "Ck")
        + " - " + sum("T_BillDetail", "Ck", " AND COALESCE(d.IsCancel, 0) = 0") + " + " + sum("T_BillDbDetail", "Drck")
        + " - " + sum("T_BillDbDetail", "Ck") + " + " + sum("T_BillSyDetail", "Ck") + " + "
        + sum("T_BillPdDetail", "Ck") + QStringLiteral(" FROM T_StoreKept k");
    rt::RowSet rs;
    if (rt::sqlca().select(sql, {}, rs) != 0)
        return {QStringLiteral("error: ") + rt::sqlca().sqlErrText()};
    QStringList wrong;
    for (int r = 1; r <= rs.rowCount(); ++r) {
        if (rs.value(r, 5).toDecimal().round(6) == rs.value(r, 6).toDecimal().round(6))
            continue;
        QStringList line;
        for (int c = 1; c <= 6; ++c)
            line << cell(rs.value(r, c));
        wrong << line.join(u'|');
    }
    return wrong;
}

// Kept partner totals that differ from the sums of the partner's documents
// and payments dated before them: "side|code|date|figure|kept|sum" each.
inline QStringList keptTotalsWrong()
{
    const QString before = QStringLiteral(" AND (%1NDate < k.KeptDate OR %1NDate IS NULL)");
    auto sum = [&](const QString& what, const QString& from, const QString& alias) {
        return QStringLiteral("COALESCE((SELECT %1 FROM %2 %3), 0)").arg(what, from, before.arg(alias).mid(5));
    };
    const QString note = QStringLiteral("T_Bill b WHERE b.CustID = k.Code AND COALESCE(b.IsCancel, 0) = 0 AND");
    const QString sql =
        QStringLiteral("SELECT k.Side, k.Code, k.KeptDate, "
                       "COALESCE(k.SellNum, 0), CASE WHEN k.Side = 'C' THEN %1 WHEN k.Side = 'B' THEN 0 ELSE %5 END, "
                       "k.SellMoney, CASE WHEN k.Side = 'C' THEN %2 WHEN k.Side = 'B' THEN %10 ELSE %6 END, "
                       "k.PayMoney, CASE WHEN k.Side = 'C' THEN %3 WHEN k.Side = 'B' THEN 0 ELSE %7 END, "
                       "k.ReceiptMoney, CASE WHEN k.Side = 'C' THEN %4 WHEN k.Side = 'B' THEN 0 ELSE %8 END, "
                       "COALESCE(k.FpMoney, 0), CASE WHEN k.Side = 'C' THEN %9 ELSE 0 END FROM T_PartnerKept k")
            .arg(sum("COUNT(*)", note, "b."),
                 sum("SUM(CASE WHEN b.IsPos = 1 THEN COALESCE(b.QkMoney, 0) ELSE COALESCE(b.YsMoney, 0) END)", note, "b."),
                 sum("SUM(CASE WHEN b.IsPos = 1 THEN 0 ELSE COALESCE(b.PayMoney, 0) END)", note, "b."),
                 sum("SUM(p.PayMoney)",
                     "T_BillOutPay p WHERE p.CustID = k.Code AND NOT EXISTS (SELECT 1 FROM T_Bill tb WHERE tb.BillNO = "
                     "p.BillNO AND tb.IsPos = 1) AND",
                     "p."),
                 sum("COUNT(*)", "T_BillIn i WHERE i.SuppID = k.Code AND", "i."),
                 sum("SUM(i.YfMoney)", "T_BillIn i WHERE i.SuppID = k.Code AND", "i."),
                 sum("SUM(i.PayMoney)", "T_BillIn i WHERE i.SuppID = k.Code AND", "i."),
                 sum("SUM(q.PayMoney)", "T_BillInPay q WHERE q.SuppID = k.Code AND", "q."))
            .arg(sum("SUM(f.PayMoney)", "T_BillOutFp f WHERE f.CustID = k.Code AND", "f."),
                 // The notes' money the till's Sales adds to: every note, a cancelled one too.
                 sum("SUM(b.BillMoney)", "T_Bill b WHERE b.CustID = k.Code AND", "b."));
    rt::RowSet rs;
    if (rt::sqlca().select(sql, {}, rs) != 0)
        return {QStringLiteral("error: ") + rt::sqlca().sqlErrText()};
    static const char* figures[] = {"SellNum", "SellMoney", "PayMoney", "ReceiptMoney", "FpMoney"};
    QStringList wrong;
    for (int r = 1; r <= rs.rowCount(); ++r)
        for (int f = 0; f < 5; ++f) {
            const rt::Value kept = rs.value(r, 4 + 2 * f), sum = rs.value(r, 5 + 2 * f);
            if (kept.toDecimal().round(2) != sum.toDecimal().round(2))
                wrong << QStringList{cell(rs.value(r, 1)), cell(rs.value(r, 2)), cell(rs.value(r, 3)),
                                     QLatin1String(figures[f]), cell(kept), cell(sum)}
                             .join(u'|');
        }
    return wrong;
}

// Statements separated by ";", committed.
inline bool run(const QString& script)
{
    if (script.isEmpty())
        return true;
    if (rt::sqlca().executeScript(script) != 0) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

// Product 1002 (鞋, its own colour and size 白 39) and its stock rows by
// colour and size in a store, written as they stand: 白39, 白40 and 白41
// holding amounts ("36,4,9": the product 49), any rows of it there before
// replaced.
inline bool shoeRows(const QString& store, const QString& amounts = QStringLiteral("36,4,9"))
{
    const QStringList a = amounts.split(u',');
    QString script = QStringLiteral("DELETE FROM T_Store WHERE PID = '1002';");
    if (rows(QStringLiteral("SELECT COUNT(*) FROM T_Product WHERE ProductID = '1002'")).value(0) == u"0")
        script += QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, Unit, Ys, Size, InPrice, "
                                 "Price) VALUES (91002, '1002', '鞋', 'X', '双', '白', '39', 50, 80);");
    for (int i = 0; i < 3; ++i)
        script += QStringLiteral("INSERT INTO T_Store (IID, Ck, PID, PName, Ph, Ys, Size, Amount) VALUES (%1, '%2', "
                                 "'1002', '鞋', '', '白', '%3', %4);")
                      .arg(9001 + i)
                      .arg(store)
                      .arg(39 + i)
                      .arg(a.value(i));
    return run(script);
}

// Per test: a program folder, a database of schema and seed, scripted boxes.
class Fixture {
public:
    bool setUp(bool demo = false)
    {
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        return tarvo::test::freshDatabase(dbPath(), demo);
    }
    void tearDown()
    {
        rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
    }
    QString dbPath() const { return folder->filePath(QStringLiteral("Database/Database.mdb")); }

    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

} // namespace stocktest
