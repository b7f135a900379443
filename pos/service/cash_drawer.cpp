// The till's drawer: its cash in and out, the shift's figures and the
// handover, each a unit of the shop whose rows go with its commit.
#include "business/documents/number_service.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/format.h"
#include "runtime/sql/row_writer.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

// The sums and balances read here can come back null, for instance a sum over no rows, and null
// counts as zero so the arithmetic needs no special case.
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// Drops the milliseconds: 14:03:27.850 becomes 14:03:27. drawerReads asks for the movement's
// number with this moment and cashRowLater stores the same one as its date, so both must go
// through here to agree.
QDateTime wholeSeconds(const QDateTime& t)
{
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second()));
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

// The drawer movement a daily entry wrote: what follows "FROM
// T_BillOutPay", with its values.
rt::Transaction::Query heldMovement(const brix::ShopScope& shop, qint64 entry)
{
    // The condition stands twice in the text, once in the inner SELECT and once for T_BillOutPay,
    // so the shop's value is bound twice after the entry's key. PayFlag 1 and 2 are the deposits
    // and withdrawals; a handover's flag 3 row is never matched.
    QList<Value> params{entry};
    shop.bind(params);
    shop.bind(params);
    return {QStringLiteral(" WHERE BillNO = (SELECT CashBillNO FROM T_DailyBook WHERE IID = ?%1) AND PayFlag IN (1, "
                           "2)%1")
                .arg(shop.andCond()),
            params};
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

// The parts are compared and not a total, so a deposit of 50 and a withdrawal of 50 made in the
// meantime still show as a difference. The previous handover's date and balance take part too,
// which catches a shift closed from elsewhere. The ok flag and the error are not compared.
bool ShiftFigures::sameAs(const ShiftFigures& o) const
{
    return preDate == o.preDate && preMoney == o.preMoney && drawer.deposits == o.drawer.deposits
        && drawer.withdrawals == o.drawer.withdrawals && drawer.cash == o.drawer.cash
        && drawer.topUps == o.drawer.topUps;
}

// The totals count only when exactly one row came back. If the read itself succeeded with another
// number of rows, ok is false and error stays empty, so callers must test ok and not the text.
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

// Reads outside any unit, for showing; closeShiftOnce reads the same figures again under its lock
// and compares them. A failed read of the last handover makes the whole result not ok, even when
// the drawer was read. With no handover yet, preDate and preMoney keep their defaults.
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

void ShopDataService::shiftFiguresAhead(rt::ReadAhead& ahead, const QString& userId, const QString& cashier)
{
    for (const rt::Transaction::Query& q : {lastHandoverQuery(userId), drawerTotalsQuery(cashier)})
        ahead.add(q.sql, q.params);
}

// Only queues reads and reservations; the answers exist after the caller's send(). Each part is
// asked for by its argument: figures for the drawer's totals, entry above 0 for the movement a
// daily entry holds, and a valid moment for the number and key of a new row. Whoever calls
// cashRowLater afterwards must have passed a valid moment here.
ShopDataService::DrawerReads ShopDataService::drawerReads(brix::ShopUnit& u, bool figures, const QDateTime& at,
                                                          qint64 entry)
{
    DrawerReads r;
    if (figures) {
        r.last = u.read(lastHandoverQuery(gs_userid));
        r.drawer = u.read(drawerTotalsQuery(gs_username));
    }
    r.entry = entry;
    if (entry > 0) {
        const rt::Transaction::Query held = heldMovement(u.shop(), entry);
        // shiftFiguresOf and drawerForEntry read these four columns by position, 1 to 4, so their
        // order must not change without changing both.
        r.held = u.read({QStringLiteral("SELECT COALESCE(IsEndDay, 0), PayFlag, COALESCE(Xj, 0), RcdMan FROM "
                                        "T_BillOutPay")
                             + held.sql,
                         held.params});
    }
    if (at.isValid()) {
        r.codes = u.clockCodes(QStringLiteral("T_BillOutPay"), QStringLiteral("BillNO"), wholeSeconds(at));
        u.keys(QStringLiteral("T_BillOutPay"));
        u.writes({QStringLiteral("T_BillOutPay")});
    }
    return r;
}

// The in-unit counterpart of shiftFigures: it takes its values by column position from the answers
// of drawerReads, so it may run only after send() and needs that call to have had figures set.
// Anything but four totals leaves the drawer not ok.
ShiftFigures ShopDataService::shiftFiguresOf(const brix::ShopUnit& u, const DrawerReads& r)
{
    ShiftFigures f;
    const QList<Value> last = u.first(r.last);
    const QList<Value> totals = u.first(r.drawer);
    f.drawer.ok = totals.size() == 4;
    if (!last.isEmpty()) {
        f.preDate = last.value(0).toDateTime();
        f.preMoney = dec(last.value(1));
    }
    f.drawer.deposits = dec(totals.value(0));
    f.drawer.withdrawals = dec(totals.value(1));
    f.drawer.cash = dec(totals.value(2));
    f.drawer.topUps = dec(totals.value(3));
    // The movement the unit takes away counts no more.
    const rt::RowSet& held = u.answer(r.held);
    // Movements already handed over, or made by another cashier, are not in these totals and are
    // skipped. Xj is signed: a held deposit of 50 turns deposits of 200 into 150, and a held
    // withdrawal is stored as -30, so adding it turns withdrawals of 100 into 70.
    for (int i = 1; i <= held.rowCount(); ++i) {
        if (held.value(i, 1).toLong() != 0 || held.value(i, 4).toString() != gs_username)
            continue;
        if (held.value(i, 2).toLong() == 1)
            f.drawer.deposits -= dec(held.value(i, 3));
        else
            f.drawer.withdrawals += dec(held.value(i, 3));
    }
    return f;
}

// Queues one T_BillOutPay row under the number and key drawerReads reserved, and gives false if
// either is not there. The amount arrives already signed, negative when cash leaves the drawer,
// and goes into both PayMoney and Xj. The flag is 1 for a deposit, 2 for a withdrawal and 3 for
// cash handed up.
bool ShopDataService::cashRowLater(brix::ShopUnit& u, const DrawerReads& r, const QDateTime& at, int flag,
                                   const QString& custName, const Decimal& amount, const QString& rem,
                                   const QString& account, QString* billNo)
{
    *billNo = u.clockCode(r.codes);
    const qint64 iid = u.key(QStringLiteral("T_BillOutPay"));
    if (billNo->isEmpty() || iid <= 0)
        return false;
    const QDateTime moment = wholeSeconds(at);
    const int month = int(gv_month);
    rt::RowWriter p(u.t(), QStringLiteral("T_BillOutPay"));
    p.set("IID", iid).set("BillNO", *billNo).set("NYear", int(gv_year)).set("NMonth", month);
    // Jd is the quarter, by integer division: month 8 gives 7 / 3 + 1 = 3. Year, month and quarter
    // come from the session's gv_year and gv_month, not from the moment written to NDate.
    p.set("Jd", (month - 1) / 3 + 1).set("NDate", moment).set("BillDate", moment).set("CustID", QString());
    p.set("CustName", custName).set("SalesmanName", QString()).set("PayTypeName", QString());
    p.set("RcdMan", gs_username).set("PayMoney", amount).set("Rem", rem).set("PayBillNO", *billNo);
    p.set("PayBillDate", moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))).set("Bank", QString());
    p.set("InvBillNO", QString()).set("InvMoney", Decimal(0)).set("Zh", account);
    for (const char* zero : {"Zje", "Ml", "Yfje", "Zl", "Hyk", "Yhq", "Qtzfje"})
        p.set(QString::fromLatin1(zero), Decimal(0));
    p.set("Xj", amount).set("Qtzffs", QString()).set("PayFlag", flag);
    return u.insertLater(p);
}

namespace {

// A withdrawal is judged on the drawer of this moment: another till of the
// same cashier may have taken cash out since the window opened.
bool withinDrawer(brix::ShopUnit& u, const ShopDataService::DrawerReads& r, const Decimal& amount)
{
    const ShiftFigures f = ShopDataService::shiftFiguresOf(u, r);
    // No refusal is set here, so settled() reports this as a failure and not as a refusal.
    if (!f.drawer.ok)
        return false;
    // Taking out the whole drawer is allowed: with 500.00 in it, 500.00 passes and 500.01 is
    // refused.
    if (amount > f.total())
        return u.refuse(overDrawer(QStringLiteral("出款金额不能大于钱柜总现金！"), f.total()));
    return true;
}

// The cashier's password typed, judged on its read in the unit's first
// trip: a wrong one refuses the unit. None typed: the window judged it.
bool passwordRight(brix::ShopUnit& u, int at, const std::optional<QString>& typed, CashOutcome& out)
{
    // Callers pass -1 as the read's position when no password was typed; leaving here first keeps
    // that position from being used.
    if (!typed)
        return true;
    const PasswordCheck check = ShopDataService::cashierPasswordIn(u, at, *typed);
    if (check == PasswordCheck::Wrong) {
        out.wrongPassword = true;
        return u.refuse(QStringLiteral("您输入的收银员密码不正确！"));
    }
    // A read that failed stops the unit without a refusal, so the cashier is told of a failure and
    // not of a wrong password.
    return check != PasswordCheck::Failed;
}

// Only an outcome still at Failed is given the unit's refusal or its failure and step. A kind the
// body chose itself, such as Changed, passes through untouched, as do the password mark and the
// new figures.
CashOutcome settled(const brix::ShopUnit& u, bool done, CashOutcome out)
{
    if (done) {
        out.kind = CashOutcome::Done;
        out.message.clear();
    } else if (out.kind == CashOutcome::Failed && u.refused()) {
        out.kind = CashOutcome::Refused;
        out.message = u.refusal();
    } else if (out.kind == CashOutcome::Failed) {
        out.message = ShopDataService::failedWithReason(u.failure());
        out.step = u.failureNumber();
    }
    return out;
}

} // namespace

// Takes away the movement the entry held, then writes the new one if there is cash to move. An
// entry changed from cash to another way of paying, or to zero, thus loses its movement and gets
// an empty number. Runs after send(), on the answers of drawerReads.
bool ShopDataService::drawerForEntry(brix::ShopUnit& u, const DrawerReads& r, bool cash, int flag,
                                     const Decimal& amount, const QString& rem, const QDateTime& now, QString* billNo)
{
    billNo->clear();
    if (r.held >= 0) {
        const rt::RowSet& held = u.answer(r.held);
        for (int i = 1; i <= held.rowCount(); ++i)
            if (held.value(i, 1).toLong() != 0)
                return u.refuse(QStringLiteral("该笔现金已经交班，不能再修改或删除！"));
        // The movement is found through the entry's CashBillNO, so this delete must be queued
        // before the caller deletes or rewrites the T_DailyBook row; afterwards the link would be
        // gone and the old movement would stay in the drawer.
        const rt::Transaction::Query movement = heldMovement(u.shop(), r.entry);
        if (held.rowCount() > 0 && !u.later(QStringLiteral("DELETE FROM T_BillOutPay") + movement.sql, movement.params))
            return false;
    }
    if (!cash || amount.isZero())
        return true;
    const bool withdrawal = flag == 2;
    // The old movement no longer counts here: when a withdrawal of 80 is changed to 100, the 80 is
    // first taken off the withdrawals and the 100 is judged against what that leaves.
    if (withdrawal && !withinDrawer(u, r, amount))
        return false;
    return cashRowLater(u, r, now, withdrawal ? 2 : 1,
                        withdrawal ? QStringLiteral("中途出款") : QStringLiteral("中途入款"),
                        withdrawal ? -amount : amount, rem, QString(), billNo);
}

CashOutcome ShopDataService::recordCashMovement(const CashMovement& m) const
{
    const bool withdrawal = m.flag == 2;
    brix::ShopUnit unit(db());
    CashOutcome out = outcome(CashOutcome::Failed, QString());
    const bool done = unit.run([&](brix::ShopUnit& u) {
        u.failing(QStringLiteral("支付数据保存没有成功！"));
        // The totals are read for a withdrawal only, as a deposit has no limit to be checked
        // against. Together with the password they go out in the single send() below.
        const DrawerReads r = drawerReads(u, withdrawal, m.now);
        const int password = m.password ? askCashierPassword(u) : -1;
        if (!u.send())
            return false;
        if (!passwordRight(u, password, m.password, out))
            return false;
        if (withdrawal && !withinDrawer(u, r, m.amount))
            return false;
        return cashRowLater(u, r, m.now, withdrawal ? 2 : 1,
                            withdrawal ? QStringLiteral("中途出款") : QStringLiteral("中途入款"),
                            withdrawal ? -m.amount : m.amount, m.rem, QString(), &out.billNo);
    });
    return settled(unit, done, out);
}

bool ShopDataService::isCashWay(const QString& payType) { return payType.trimmed() == QStringLiteral("现金"); }

// One attempt at the handover in one unit: read, judge, write, then mark the counted rows. The
// number given to failing() before each group of writes becomes the outcome's step, 1 to 4,
// telling which part did not succeed. The caller gets the new row's key in written before the
// commit, so it can look for that row if the answer is lost.
CashOutcome ShopDataService::closeShiftOnce(const Handover& h, qint64& written, bool& answerLost) const
{
    answerLost = false;
    const QDateTime at = wholeSeconds(h.now);
    CashOutcome out;
    brix::ShopUnit unit(db());
    const bool done = unit.run([&](brix::ShopUnit& u) {
        out = outcome(CashOutcome::Failed, QString());
        u.failing(QStringLiteral("支付数据保存没有成功1！"), 1);
        // The figures of this moment, under the lock: a sale, movement or
        // top-up that arrived since the window opened is shown, not closed
        // uncounted.
        const bool submits = !h.submit.isZero();
        // With nothing handed up no movement is written, so an invalid moment is passed and no
        // number or key is taken for one.
        const DrawerReads r = drawerReads(u, true, submits ? at : QDateTime());
        if (submits)
            u.keys(QStringLiteral("T_AccountBook"));
        u.keys(QStringLiteral("T_UserAccount"));
        u.writes({QStringLiteral("T_AccountBook"), QStringLiteral("T_UserAccount")});
        const int password = h.password ? askCashierPassword(u) : -1;
        if (!u.send())
            return false;
        if (!passwordRight(u, password, h.password, out))
            return false;
        const ShiftFigures now = shiftFiguresOf(u, r);
        if (!now.drawer.ok)
            return false;
        // The cashier agreed to the figures shown, so any difference ends the unit before a write
        // and hands back the present figures in out.now.
        if (!now.sameAs(h.shown)) {
            out = outcome(CashOutcome::Changed, QString());
            out.now = now;
            return false;
        }
        const Decimal total = now.total();
        if (h.submit > total)
            return u.refuse(overDrawer(QStringLiteral("上交现金不能大于钱柜总现金！"), total));
        // The cash leaves the drawer as a flag 3 row and enters the account as income under the
        // same number. With a total of 850 and 800 handed up, Xj is -800, the account gets 800 and
        // Balance is 50, which the next shift starts from as its previous money.
        if (submits) {
            if (!cashRowLater(u, r, at, 3, QStringLiteral("上交现金"), -h.submit, h.rem, h.account, &out.billNo))
                return false;
            const QString rem = h.rem.isEmpty() ? gs_username + QStringLiteral("上交营业款") : h.rem;
            if (!postAccountLater(u,
                                  {at, h.store, h.account, QStringLiteral("收入"), QStringLiteral("收银交班"),
                                   out.billNo, QString(), gs_username, QStringLiteral("现金"), h.submit, rem,
                                   gs_username}))
                return false;
        }

        u.failing(QStringLiteral("支付数据保存没有成功2！"), 2);
        rt::RowWriter w(db(), QStringLiteral("T_UserAccount"));
        written = u.key(QStringLiteral("T_UserAccount"));
        w.set("IID", written).set("UserID", gs_userid).set("UserName", gs_username);
        w.set("NDate", at).set("Zh", h.account).set("PreMoney", now.preMoney).set("InMoney", now.drawer.deposits);
        w.set("OutMoney", now.drawer.withdrawals).set("Cash", now.drawer.cash).set("TotalMoney", total);
        w.set("SubmitMoney", h.submit).set("Balance", total - h.submit);
        if (!u.insertLater(w))
            return false;

        // Exactly the rows counted: the lock kept every other writer out since.
        const struct {
            const char* table;
            const char* text;
        } marks[] = {{"T_BillOutPay", "收款数据日结没有成功3！"}, {"T_Recharge", "会员日结没有成功4！"}};
        int step = 3;
        for (const auto& [table, text] : marks) {
            u.failing(QString::fromUtf8(text), step++);
            // Both values go into one arg() call, so %2 becomes the table and %1 is replaced by
            // itself, left for the shop's condition. The flag 3 row queued above carries the same
            // RcdMan and no IsEndDay, so the first of these updates closes it along with the
            // shift.
            if (!u.later(QStringLiteral("UPDATE %2 SET IsEndDay = 1, EndDayTime = ? WHERE RcdMan = ? "
                                        "AND COALESCE(IsEndDay, 0) = 0%1")
                             .arg(QStringLiteral("%1"), QString::fromLatin1(table)),
                         {at, gs_username}))
                return false;
        }
        return true;
    });
    answerLost = unit.answerLost();
    return settled(unit, done, out);
}

// A handover whose commit answer was lost is settled by the key its row
// was written under.
CashOutcome ShopDataService::closeShift(const Handover& h) const
{
    // The handover row's key of the last attempt, and whether its commit's
    // answer was lost.
    qint64 written = 0;
    bool answerLost = false;
    auto once = [&] { return closeShiftOnce(h, written, answerLost); };
    auto lost = [&](const CashOutcome& o) { return o.kind == CashOutcome::Failed && answerLost; };
    CashOutcome out = once();
    if (!lost(out))
        return out;
    // Kept apart from out and written, which a repeated attempt overwrites: the lookup must use
    // the key of the attempt whose answer was lost.
    CashOutcome wasLost = out;
    qint64 lostKey = written;
    bizcore::Settling settling;
    // Its handover row, by the key that attempt wrote it under.
    settling.stored = [&] {
        using Found = bizcore::Settling::Found;
        QList<rt::Value> row;
        brix::ShopUnit unit(db());
        const bool asked = unit.run([&](brix::ShopUnit& u) {
            const int was = u.read(QStringLiteral("SELECT IID FROM T_UserAccount WHERE IID = ?%1"), {lostKey});
            if (!u.send())
                return false;
            row = u.first(was);
            return true;
        });
        // A lookup that could not be made is not taken as a missing row, since repeating a
        // handover that was in fact stored would close the shift twice.
        return !asked ? Found::NoServer : row.isEmpty() ? Found::NotStored : Found::Stored;
    };
    settling.again = [&] {
        using Made = bizcore::Settling::Made;
        out = once();
        if (out.kind == CashOutcome::Done)
            return Made::Stored;
        // The repeat's answer was lost as well, so from here on its key and its movement number
        // are the ones to look for.
        if (lost(out)) {
            wasLost = out;
            lostKey = written;
            return Made::Lost;
        }
        // A failure counts as no server only when the connection's handle is gone. A refusal or
        // changed figures end the settling as Failed, and out keeps that attempt's own reason for
        // the caller.
        return out.kind == CashOutcome::Failed && !db().nativeHandle() ? Made::NoServer : Made::Failed;
    };
    const bizcore::LostAnswer answer = bizcore::settle(settling);
    // The row was found by its key, so the lost attempt did succeed. Its outcome is restored,
    // because it holds the movement number that was really written, and turned into Done. A repeat
    // that answered Done itself already has the right outcome and is left alone.
    if (answer == bizcore::LostAnswer::WasStored
        || (answer == bizcore::LostAnswer::StoredNow && out.kind != CashOutcome::Done)) {
        out = wasLost;
        out.kind = CashOutcome::Done;
        out.message.clear();
    } else if (answer == bizcore::LostAnswer::NotKnown) {
        out = wasLost;
        out.message = bizcore::lostAnswerText(bizcore::LostUnit::Handover, answer);
    }
    out.lostAnswer = answer;
    return out;
}

// MIN without grouping gives one row even when no movement is open, with NDate null; a caller has
// to test the value and not the number of rows.
Rows ShopDataService::oldestOpenMovement(const QString& cashier, int flag) const
{
    return shopRows(QStringLiteral("SELECT MIN(NDate) AS NDate FROM T_BillOutPay WHERE RcdMan = ? AND PayFlag = ? "
                                   "AND COALESCE(IsEndDay, 0) = 0%1"),
                    {cashier, flag});
}

namespace {
// The placeholder stands before %1, so its value is bound ahead of the shop's. IID settles the
// order between users of equal SortID.
const QString kCashiers = QStringLiteral("SELECT UserName FROM T_User WHERE LENGTH(COALESCE(UserName, ?)) > 0%1 "
                                         "ORDER BY COALESCE(SortID, 0), IID");
} // namespace

Rows ShopDataService::cashiers() const { return chosenRead(kCashiers, {QString()}); }

void ShopDataService::cashiersAhead(rt::ReadAhead& ahead) const
{
    // Only the session's own shop, with m_shop at 0, is read ahead; for another choice cashiers()
    // makes its read when called.
    if (m_shop != 0)
        return;
    const brix::ShopScope shop = chosenScope();
    ahead.add(kCashiers.arg(shop.andCond()), shop.bound({QString()}));
}

// Both ends of the period are included, and top-ups of the same moment are ordered by IID, newest
// first.
Rows ShopDataService::cashierTopUps(const QDateTime& from, const QDateTime& to, const QString& cashier) const
{
    return shopRows(QStringLiteral("SELECT NDate, CustID, CustName, PreMoney, CzMoney, ZsMoney, YeMoney, RcdMan, Rem "
                                   "FROM T_Recharge WHERE RcdMan = ? AND NDate >= ? AND NDate <= ?%1 "
                                   "ORDER BY NDate DESC, IID DESC"),
                    {cashier, from, to});
}

} // namespace pos
