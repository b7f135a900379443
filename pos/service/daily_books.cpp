/*
 * Keeps a shop's book of daily income and expenses and its monthly salaries. An entry paid in cash
 * also has a movement in the cashier's drawer, tied to it by CashBillNO, and both change in one
 * unit so that neither stands without the other. Salaries are either read back as saved or begun
 * from commissions summed over the month's till sale lines. Saving either kind deletes the old
 * rows and inserts them anew in the same unit.
 */
#include "business/documents/number_service.h"
#include "business/till/till_line.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "pos/service/shop_data_service.h"
#include "runtime/sql/row_writer.h"

#include <QMap>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }
// Trimming matters for the commissions, which are matched by text: a stray blank on either side
// would keep a salesman's lines from being found.
QString text(const Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const char* const kEntryColumns = "IID, Kind, NDate, ItemName, Money, PayType, Ck, Handler, Rem, CashBillNO, RcdMan";

// Only kind 2 is an expense; any other value is taken as income, here and where saveDailyEntry
// picks the movement's flag.
QString kindName(int kind) { return kind == 2 ? QStringLiteral("日常支出") : QStringLiteral("日常收入"); }

} // namespace

Rows ShopDataService::dailyEntries(int kind, const QDateTime& from, const QDateTime& to) const
{
    // The single arg() call puts the columns in for %2 and leaves %1 standing, for readInShop to
    // fill with the shop's condition. Filling %2 alone would need a different text, as arg() with
    // one value replaces the lowest marker first.
    return readInShop(QStringLiteral("SELECT %2 FROM T_DailyBook WHERE Kind = ? AND NDate >= ? AND NDate <= ?%1 "
                                     "ORDER BY NDate, IID")
                          .arg(QStringLiteral("%1"), QString::fromLatin1(kEntryColumns)),
                      {kind, from, to});
}

Rows ShopDataService::dailyEntry(qint64 iid) const
{
    return readInShop(QStringLiteral("SELECT %2 FROM T_DailyBook WHERE IID = ?%1")
                          .arg(QStringLiteral("%1"), QString::fromLatin1(kEntryColumns)),
                      {iid});
}

// Writes a new entry when e.iid is 0 or less, otherwise replaces the stored one. The drawer's
// movement is settled before the entry's own row is touched, because it is found through that
// row's CashBillNO. iid is filled before the commit and means something only when true is
// returned; message may be null.
bool ShopDataService::saveDailyEntry(const DailyEntry& e, qint64* iid, QString* message) const
{
    const bool changed = e.iid > 0;
    const bool cash = isCashWay(e.payType) && !e.money.isZero();
    brix::ShopUnit unit(db());
    const bool done = unit.run([&](brix::ShopUnit& u) {
        u.failing(QStringLiteral("数据保存没有成功！"));
        const int old = changed ? u.read(QStringLiteral("SELECT IID FROM T_DailyBook WHERE IID = ?%1"), {e.iid}) : -1;
        // The entry's key is passed even if it is no longer paid in cash, so that the movement it
        // held is still found and removed. Totals are read for a cash expense only, the one case
        // limited by the drawer.
        const DrawerReads r = drawerReads(u, cash && e.kind == 2, cash ? e.now : QDateTime(), e.iid);
        if (!changed)
            u.keys(QStringLiteral("T_DailyBook"));
        u.writes({QStringLiteral("T_DailyBook")});
        if (!u.send())
            return false;
        if (changed && u.answer(old).rowCount() == 0)
            return u.refuse(QStringLiteral("该记录已被删除！"));
        // Becomes the movement's remark: kind 2 with item 水费 and remark 三月 gives "日常支出：水费 三月".
        const QString rem = kindName(e.kind) + QStringLiteral("：") + e.item
            + (e.rem.isEmpty() ? QString() : QStringLiteral(" ") + e.rem);
        QString billNo;
        if (!drawerForEntry(u, r, cash, e.kind == 2 ? 2 : 1, e.money, rem, e.now, &billNo))
            return false;
        // A changed entry is written again whole under its key: every
        // column is the editor's.
        const qint64 key = changed ? e.iid : u.key(QStringLiteral("T_DailyBook"));
        if (key <= 0
            || (changed
                && !u.later(QStringLiteral("DELETE FROM T_DailyBook WHERE IID = ?%1"), {key}, 1,
                            QStringLiteral("该记录已被删除！"))))
            return false;
        rt::RowWriter w(db(), QStringLiteral("T_DailyBook"));
        w.set("IID", key).set("Kind", e.kind).set("NDate", e.ndate).set("ItemName", e.item).set("Money", e.money);
        w.set("PayType", e.payType).set("Ck", e.store).set("Handler", e.handler).set("Rem", e.rem);
        // The new movement's number is stored for the next change or deletion to find it by; it is
        // empty when the entry moved no cash. RcdMan becomes whoever saves now.
        w.set("CashBillNO", billNo).set("RcdMan", gs_username).set("RcdDate", e.now);
        *iid = key;
        return u.insertLater(w);
    });
    if (!done && message)
        *message = unit.refused() ? unit.refusal() : failedWithReason(unit.failure());
    return done;
}

// Deletes the entry together with its drawer movement. If that movement was already handed over,
// drawerForEntry refuses and the entry stays as well.
bool ShopDataService::deleteDailyEntry(qint64 iid, QString* message) const
{
    brix::ShopUnit unit(db());
    const bool done = unit.run([&](brix::ShopUnit& u) {
        u.failing(QStringLiteral("数据删除没有成功！"));
        const int old = u.read(QStringLiteral("SELECT IID FROM T_DailyBook WHERE IID = ?%1"), {iid});
        const DrawerReads r = drawerReads(u, false, QDateTime(), iid);
        if (!u.send())
            return false;
        // An entry that is already gone counts as deleted, unlike in saveDailyEntry, where it is
        // refused.
        if (u.answer(old).rowCount() == 0)
            return true;
        QString none;
        // With cash false only the held movement is removed and the other arguments are not used.
        // It must come before the entry's delete, since its condition reads the entry's row.
        return drawerForEntry(u, r, false, 0, Decimal(0), QString(), QDateTime(), &none)
            && u.later(QStringLiteral("DELETE FROM T_DailyBook WHERE IID = ?%1"), {iid});
    });
    if (!done && message)
        *message = unit.refused() ? unit.refusal() : failedWithReason(unit.failure());
    return done;
}

namespace {

// The month's till sale lines with their salesman and commission.
rt::Transaction::Query monthSoldQuery(int year, int month)
{
    const QDate first(year, month, 1);
    // The last day is found from the next month's first: February 2024 runs from 02-01 00:00:00 to
    // 02-29 23:59:59.
    const QDateTime from(first, QTime(0, 0)), to(first.addMonths(1).addDays(-1), QTime(23, 59, 59));
    // The till's sales of the shop, not voided; the line's salesman is the
    // sale's, a return's the one of the line it takes back, who earned what
    // it gives back. The conditions on a sale's and a line's flags are CASEs,
    // which the planner counts as one row in two: as equalities, without
    // statistics, they made the month's lines one row, and each of them a
    // lookup of its sale, where the shop's sales read once and hashed serve
    // the month.
    const brix::ShopScope shop = brix::shopScope();
    const QString sameShop = shop.active ? QStringLiteral(" AND b.RegID = d.RegID") : QString();
    const QString soldShop = shop.active ? QStringLiteral(" AND o.RegID = d.RegID") : QString();
    // The shop's value comes last because %1 stands at the end of the text, after both dates.
    QList<Value> soldParams{from, to};
    shop.bind(soldParams);
    return {QStringLiteral(
                "SELECT COALESCE(o.SalesmanID, d.SalesmanID) AS SalesmanID, d.Amount, d.Price, d.StorePrice, "
                "d.InPrice, d.Tcfs, d.Tcbl, d.TcMoney FROM T_BillDetail d JOIN T_Bill b ON b.BillNO = d.BillNO%2 "
                "LEFT JOIN T_BillDetail o ON o.IID = d.BackIID%3 "
                "WHERE CASE WHEN b.IsPos = 1 AND COALESCE(b.IsCancel, 0) = 0 THEN 1 = 1 ELSE 1 = 0 END "
                "AND CASE WHEN COALESCE(d.IsCancel, 0) = 0 THEN 1 = 1 ELSE 1 = 0 END "
                "AND d.NDate >= ? AND d.NDate <= ?%1")
                .arg(shop.andCond(QStringLiteral("d")), sameShop, soldShop),
            soldParams};
}

const QString kSavedSalaries = QStringLiteral("SELECT SalesmanID, SalesmanName, BasePay, Deduction, Commission, Rem "
                                              "FROM T_Salary WHERE NYear = ? AND NMonth = ?%1 ORDER BY SalesmanID");

} // namespace

bool ShopDataService::monthCommissions(int year, int month, QList<SalaryLine>* lines, QString* error) const
{
    const rt::Transaction::Query soldRead = monthSoldQuery(year, month);
    // The staff and the month's lines read together.
    Rows staff, sold;
    readTogether({salesmenQuery(), soldRead}, {&staff, &sold});
    if (!sold.ok) {
        *error = sold.error;
        return false;
    }
    // Keyed by the till lines' SalesmanID, which is matched below with the staff's Name and not
    // with their Code. In T_Salary the column of the same name holds the code.
    QMap<QString, Decimal> byName;
    for (int r = 1; r <= sold.count(); ++r) {
        Value commission = sold.value(r, QStringLiteral("TcMoney"));
        // A commission stored on the line is used as it is, zero included; only a null one is
        // worked out from the line's price, cost and commission terms.
        if (commission.isNull()) {
            bizcore::TillLine l;
            l.amount = sold.value(r, QStringLiteral("Amount"));
            l.price = sold.value(r, QStringLiteral("Price"));
            l.storePrice = sold.value(r, QStringLiteral("StorePrice"));
            l.inPrice = sold.value(r, QStringLiteral("InPrice"));
            l.tcfs = sold.value(r, QStringLiteral("Tcfs"));
            l.tcbl = sold.value(r, QStringLiteral("Tcbl"));
            l.compute(bizcore::TillLine::Edition::Networked);
            commission = l.tcMoney;
        }
        byName[text(sold.value(r, QStringLiteral("SalesmanID")))] += dec(commission);
    }
    // Cleared only after the sales were read, so a failed read leaves the caller's list as it was.
    // Each salesman of the staff list gets a line, with or without sales.
    lines->clear();
    for (int r = 1; r <= staff.count(); ++r) {
        SalaryLine l;
        l.code = text(staff.value(r, QStringLiteral("Code")));
        l.name = text(staff.value(r, QStringLiteral("Name")));
        // Rounded once, after summing: three lines of 0.004 make 0.012 and so 0.01, where rounding
        // each would give 0.
        l.commission = byName.value(l.name).round(2);
        *lines << l;
    }
    return true;
}

// A month never saved gives true with an empty list, so callers tell it from a failure by the
// return value. NetPay is not read back, as a line works it out itself through netPay().
bool ShopDataService::savedSalaries(int year, int month, QList<SalaryLine>* lines, QString* error) const
{
    const Rows r = readInShop(kSavedSalaries, {year, month});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    lines->clear();
    for (int i = 1; i <= r.count(); ++i) {
        SalaryLine l;
        l.code = text(r.value(i, QStringLiteral("SalesmanID")));
        l.name = text(r.value(i, QStringLiteral("SalesmanName")));
        l.basePay = dec(r.value(i, QStringLiteral("BasePay")));
        l.deduction = dec(r.value(i, QStringLiteral("Deduction")));
        l.commission = dec(r.value(i, QStringLiteral("Commission")));
        l.rem = r.value(i, QStringLiteral("Rem")).isNull() ? QString() : r.value(i, QStringLiteral("Rem")).toString();
        *lines << l;
    }
    return true;
}

void ShopDataService::monthSalariesAhead(rt::ReadAhead& ahead, int year, int month)
{
    // The saved lines, and what a month without them is worked out from.
    const brix::ShopScope shop = brix::shopScope();
    ahead.add(kSavedSalaries.arg(shop.andCond()), shop.bound({year, month}));
    for (const rt::Transaction::Query& q : {salesmenQuery(), monthSoldQuery(year, month)})
        ahead.add(q.sql, q.params);
}

// Replaces the month as a whole: salesmen missing from lines lose their saved row, and an empty
// list clears the month. The delete and the inserts share one unit, so a failure keeps the former
// rows.
bool ShopDataService::saveSalaries(int year, int month, const QList<SalaryLine>& lines, const QDateTime& now,
                                   QString* error) const
{
    brix::ShopUnit unit(db());
    const bool done = unit.run([&](brix::ShopUnit& u) {
        // One key is reserved for each line, matching the one key() call per row in the loop
        // below.
        u.keys(QStringLiteral("T_Salary"), int(lines.size()));
        u.writes({QStringLiteral("T_Salary")});
        if (!u.send()
            || !u.later(QStringLiteral("DELETE FROM T_Salary WHERE NYear = ? AND NMonth = ?%1"), {year, month}))
            return false;
        rt::RowWriter w(db(), QStringLiteral("T_Salary"));
        for (const SalaryLine& l : lines) {
            // The writer is reused for each row, so it is emptied first to start without the
            // previous salesman's values.
            w.clear();
            w.set("IID", u.key(QStringLiteral("T_Salary"))).set("NYear", year).set("NMonth", month);
            w.set("SalesmanID", l.code).set("SalesmanName", l.name).set("BasePay", l.basePay);
            w.set("Deduction", l.deduction).set("Commission", l.commission).set("NetPay", l.netPay()).set("Rem", l.rem);
            w.set("RcdMan", gs_username).set("SaveDate", now);
            if (!u.insertLater(w))
                return false;
        }
        return true;
    });
    if (!done)
        *error = failedWithReason(QString());
    return done;
}

} // namespace pos
