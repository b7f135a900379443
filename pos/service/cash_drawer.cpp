#include "business/documents/number_service.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/format.h"
#include "runtime/sql/row_writer.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

QDateTime wholeSeconds(const QDateTime& t)
{
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second()));
}

// A cash row of the drawer: a movement or a hand-in. The amount is signed as
// the drawer sees it; the number is the clock's, moved on to the next free
// second of the shop.
bool writeCashRow(const QDateTime& at, int flag, const QString& custName, const Decimal& amount, const QString& rem,
                  const QString& account, QString* billNo)
{
    *billNo = bizcore::NumberService::clockCode(QStringLiteral("T_BillOutPay"), QStringLiteral("BillNO"), at);
    const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_BillOutPay"));
    if (billNo->isEmpty() || iid <= 0)
        return false;
    const int month = int(gv_month);
    rt::RowWriter p(db(), QStringLiteral("T_BillOutPay"));
    p.set("IID", iid).set("BillNO", *billNo).set("NYear", int(gv_year)).set("NMonth", month);
    p.set("Jd", (month - 1) / 3 + 1).set("NDate", at).set("BillDate", at).set("CustID", QString());
    p.set("CustName", custName).set("SalesmanName", QString()).set("PayTypeName", QString());
    p.set("RcdMan", gs_username).set("PayMoney", amount).set("Rem", rem).set("PayBillNO", *billNo);
    p.set("PayBillDate", at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))).set("Bank", QString());
    p.set("InvBillNO", QString()).set("InvMoney", Decimal(0)).set("Zh", account);
    for (const char* zero : {"Zje", "Ml", "Yfje", "Zl", "Hyk", "Yhq", "Qtzfje"})
        p.set(QString::fromLatin1(zero), Decimal(0));
    p.set("Xj", amount).set("Qtzffs", QString()).set("PayFlag", flag);
    brix::shopScope().write(p);
    return p.insert() == 0;
}

// The rows of a statement within the shop (%1 the shop's condition; its
// value bound after params).
Rows shopRows(const QString& sql, const QList<Value>& params)
{
    const brix::ShopScope shop = brix::shopScope();
    Rows r;
    r.ok = db().select(sql.arg(shop.andCond()), shop.bound(params), r.rows) == 0;
    if (!r.ok)
        r.error = db().sqlErrText();
    return r;
}

CashOutcome outcome(CashOutcome::Kind kind, const QString& message, int step = 0)
{
    CashOutcome o;
    o.kind = kind;
    o.message = message;
    o.step = step;
    return o;
}

} // namespace

QString overDrawer(const QString& refusal, const Decimal& total)
{
    return refusal + QStringLiteral("钱柜总现金：") + rt::format(Value(total), QStringLiteral("########0.00"));
}

bool ShiftFigures::sameAs(const ShiftFigures& o) const
{
    return preDate == o.preDate && preMoney == o.preMoney && drawer.deposits == o.drawer.deposits
        && drawer.withdrawals == o.drawer.withdrawals && drawer.cash == o.drawer.cash
        && drawer.topUps == o.drawer.topUps;
}

Drawer ShopDataService::drawer(const QString& cashier) const
{
    const Rows r = drawerTotals(cashier);
    Drawer d;
    d.ok = r.ok && r.count() == 1;
    d.error = r.ok ? QString() : r.error;
    if (d.ok) {
        d.deposits = dec(r.first(QStringLiteral("Deposits")));
        d.withdrawals = dec(r.first(QStringLiteral("Withdrawals")));
        d.cash = dec(r.first(QStringLiteral("Cash")));
        d.topUps = dec(r.first(QStringLiteral("TopUps")));
    }
    return d;
}

ShiftFigures ShopDataService::shiftFigures(const QString& userId, const QString& cashier) const
{
    ShiftFigures f;
    const Rows last = lastHandover(userId);
    f.drawer = drawer(cashier);
    if (!last.ok) {
        f.drawer.ok = false;
        f.drawer.error = last.error;
        return f;
    }
    if (last.found()) {
        f.preDate = last.first(QStringLiteral("NDate")).toDateTime();
        f.preMoney = dec(last.first(QStringLiteral("Balance")));
    }
    return f;
}

CashOutcome ShopDataService::recordCashMovement(const CashMovement& m) const
{
    const bool withdrawal = m.flag == 2;
    const QDateTime at = wholeSeconds(m.now);
    CashOutcome out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功！"));
    const bool done = rt::UnitOfWork::run(db(), [&] {
        out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功！"));
        if (withdrawal) {
            // Judged on the drawer of this moment: another till of the same
            // cashier may have taken cash out since the window opened.
            const ShiftFigures f = shiftFigures(gs_userid, gs_username);
            if (!f.drawer.ok)
                return false;
            if (m.amount > f.total()) {
                out = outcome(CashOutcome::Refused,
                              overDrawer(QStringLiteral("出款金额不能大于钱柜总现金！"), f.total()));
                return false;
            }
        }
        return writeCashRow(at, withdrawal ? 2 : 1,
                            withdrawal ? QStringLiteral("中途出款") : QStringLiteral("中途入款"),
                            withdrawal ? -m.amount : m.amount, m.rem, QString(), &out.billNo);
    });
    if (done) {
        out.kind = CashOutcome::Done;
        out.message.clear();
    } else if (out.kind == CashOutcome::Failed) {
        out.message = failedWithReason(out.message);
    }
    return out;
}

bool ShopDataService::isCashWay(const QString& payType) { return payType.trimmed() == QStringLiteral("现金"); }

// A daily entry paid in cash moves the drawer exactly as a mid-shift deposit
// or withdrawal does, so that the movement list, the drawer and the handover
// count it with no rule of their own.
CashOutcome ShopDataService::moveDrawerForEntry(const QString& heldBillNo, bool cash, int flag, const Decimal& amount,
                                                const QString& rem, const QDateTime& now) const
{
    const brix::ShopScope shop = brix::shopScope();
    CashOutcome out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功！"));
    const bool done = rt::UnitOfWork::run(db(), [&] {
        out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功！"));
        out.billNo.clear();
        if (!heldBillNo.isEmpty()) {
            const QString which = QStringLiteral(" WHERE BillNO = ? AND PayFlag IN (1, 2)%1").arg(shop.andCond());
            rt::RowSet held;
            if (db().select(QStringLiteral("SELECT COALESCE(IsEndDay, 0) AS IsEndDay FROM T_BillOutPay") + which,
                            shop.bound({heldBillNo}), held)
                == -1)
                return false;
            if (held.rowCount() > 0 && held.value(1, 1).toLong() != 0) {
                out = outcome(CashOutcome::Refused, QStringLiteral("该笔现金已经交班，不能再修改或删除！"));
                return false;
            }
            if (db().execute(QStringLiteral("DELETE FROM T_BillOutPay") + which, shop.bound({heldBillNo})) == -1)
                return false;
        }
        if (!cash || amount.isZero())
            return true;
        const bool withdrawal = flag == 2;
        if (withdrawal) {
            const ShiftFigures f = shiftFigures(gs_userid, gs_username);
            if (!f.drawer.ok)
                return false;
            if (amount > f.total()) {
                out = outcome(CashOutcome::Refused,
                              overDrawer(QStringLiteral("出款金额不能大于钱柜总现金！"), f.total()));
                return false;
            }
        }
        return writeCashRow(wholeSeconds(now), withdrawal ? 2 : 1,
                            withdrawal ? QStringLiteral("中途出款") : QStringLiteral("中途入款"),
                            withdrawal ? -amount : amount, rem, QString(), &out.billNo);
    });
    if (done) {
        out.kind = CashOutcome::Done;
        out.message.clear();
    } else if (out.kind == CashOutcome::Failed) {
        out.message = failedWithReason(out.message);
    }
    return out;
}

CashOutcome ShopDataService::closeShift(const Handover& h) const
{
    const QDateTime at = wholeSeconds(h.now);
    CashOutcome out;
    const brix::ShopScope shop = brix::shopScope();
    const bool done = rt::UnitOfWork::run(db(), [&] {
        out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功1！"), 1);
        // The figures of this moment, under the lock: a sale, movement or
        // top-up that arrived since the window opened is shown, not closed
        // uncounted.
        const ShiftFigures now = shiftFigures(gs_userid, gs_username);
        if (!now.drawer.ok)
            return false;
        if (!now.sameAs(h.shown)) {
            out = outcome(CashOutcome::Changed, QString());
            out.now = now;
            return false;
        }
        const Decimal total = now.total();
        if (h.submit > total) {
            out = outcome(CashOutcome::Refused, overDrawer(QStringLiteral("上交现金不能大于钱柜总现金！"), total));
            return false;
        }
        if (!h.submit.isZero()) {
            if (!writeCashRow(at, 3, QStringLiteral("上交现金"), -h.submit, h.rem, h.account, &out.billNo))
                return false;
            const QString rem = h.rem.isEmpty() ? gs_username + QStringLiteral("上交营业款") : h.rem;
            AccountPosting a{at,         h.store,    h.account,   QStringLiteral("收入"), QStringLiteral("收银交班"),
                             out.billNo, QString(),  gs_username, QStringLiteral("现金"), h.submit,
                             rem,        gs_username};
            if (!postAccount(a))
                return false;
        }

        out = outcome(CashOutcome::Failed, QStringLiteral("支付数据保存没有成功2！"), 2);
        const qint64 iid = bizcore::NumberService::nextKey(QStringLiteral("T_UserAccount"));
        if (iid <= 0)
            return false;
        rt::RowWriter u(db(), QStringLiteral("T_UserAccount"));
        u.set("IID", iid).set("UserID", gs_userid).set("UserName", gs_username).set("NDate", at);
        u.set("Zh", h.account).set("PreMoney", now.preMoney).set("InMoney", now.drawer.deposits);
        u.set("OutMoney", now.drawer.withdrawals).set("Cash", now.drawer.cash).set("TotalMoney", total);
        u.set("SubmitMoney", h.submit).set("Balance", total - h.submit);
        shop.write(u);
        if (u.insert() != 0)
            return false;

        // Exactly the rows counted: the lock kept every other writer out since.
        const struct {
            const char* table;
            const char* text;
        } marks[] = {{"T_BillOutPay", "收款数据日结没有成功3！"}, {"T_Recharge", "会员日结没有成功4！"}};
        int step = 3;
        for (const auto& m : marks) {
            out = outcome(CashOutcome::Failed, QString::fromUtf8(m.text), step++);
            if (db().execute(QStringLiteral("UPDATE %1 SET IsEndDay = 1, EndDayTime = ? WHERE RcdMan = ? "
                                            "AND COALESCE(IsEndDay, 0) = 0%2")
                                 .arg(QString::fromLatin1(m.table), shop.andCond()),
                             shop.bound({at, gs_username}))
                == -1)
                return false;
        }
        return true;
    });
    if (done) {
        out.kind = CashOutcome::Done;
        out.message.clear();
    } else if (out.kind == CashOutcome::Failed) {
        out.message = failedWithReason(out.message);
    }
    return out;
}

Rows ShopDataService::oldestOpenMovement(const QString& cashier, int flag) const
{
    return shopRows(QStringLiteral("SELECT MIN(NDate) AS NDate FROM T_BillOutPay WHERE RcdMan = ? AND PayFlag = ? "
                                   "AND COALESCE(IsEndDay, 0) = 0%1"),
                    {cashier, flag});
}

Rows ShopDataService::cashiers() const
{
    return chosenRead(QStringLiteral("SELECT UserName FROM T_User WHERE LENGTH(COALESCE(UserName, ?)) > 0%1 "
                                     "ORDER BY COALESCE(SortID, 0), IID"),
                      {QString()});
}

Rows ShopDataService::cashierTopUps(const QDateTime& from, const QDateTime& to, const QString& cashier) const
{
    return shopRows(QStringLiteral("SELECT NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, RcdMan, Rem "
                                   "FROM T_Recharge WHERE RcdMan = ? AND NDate >= ? AND NDate <= ?%1 "
                                   "ORDER BY NDate DESC, IID DESC"),
                    {cashier, from, to});
}

} // namespace pos
