/*
 * Plays a fixed two-day script of drawer movements, top-ups, points and one handover for a demo
 * shop. Each helper makes one service or account call and passes the outcome through step, which
 * turns a failure into an error text. The calls run under the user id "admin", which is put into
 * the global session for the script and taken out again afterwards.
 */
#include "pos/cash/demo_cash.h"

#include "business/till/member_account.h"
#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"

using rt::Decimal;

namespace pos {

namespace {

// Hands ok straight back so that calls can be chained; error is written only on a failure, and may
// be null.
bool step(bool ok, const QString& what, const QString& why, QString* error)
{
    if (!ok && error)
        *error = what + QStringLiteral(": ") + why;
    return ok;
}

bool movement(int flag, int amount, const char* rem, const QDateTime& at, QString* error)
{
    const CashOutcome o = ShopDataService().recordCashMovement({flag, Decimal(amount), QString::fromUtf8(rem), at});
    return step(o.kind == CashOutcome::Done, QStringLiteral("cash"), o.message, error);
}

bool topUp(const char* card, int cz, int zs, const QDateTime& at, QString* error)
{
    // Held until the function returns: topUp is given no time of its own, unlike a cash movement,
    // which carries its moment as a field.
    const rt::FixedClock clock(at);
    const QString id = QString::fromLatin1(card);
    const auto m = bizcore::MemberAccount::byCard(id, rt::sqlca());
    const auto r =
        bizcore::MemberAccount::topUp(rt::sqlca(), id, m.member.custName, Decimal(cz), Decimal(zs), {}, gs_username);
    return step(r.outcome == bizcore::MemberAccount::Outcome::Done, QStringLiteral("top-up"), r.error, error);
}

bool points(const char* card, int jf, const char* rem, const QDateTime& at, QString* error)
{
    const rt::FixedClock clock(at);
    const QString id = QString::fromLatin1(card);
    const auto m = bizcore::MemberAccount::byCard(id, rt::sqlca());
    const auto r = bizcore::MemberAccount::addPoints(rt::sqlca(), id, m.member.custName, Decimal(jf),
                                                     QString::fromUtf8(rem), gs_username);
    return step(r.outcome == bizcore::MemberAccount::Outcome::Done, QStringLiteral("points"), r.error, error);
}

bool handover(const QString& store, int keep, const QDateTime& at, QString* error)
{
    const ShopDataService service;
    Handover h;
    h.shown = service.shiftFigures(gs_userid, gs_username);
    if (!h.shown.drawer.ok)
        return step(false, QStringLiteral("handover"), h.shown.drawer.error, error);
    // keep is what remains in the drawer: a total of 1500 with keep 200 submits 1300.
    h.submit = h.shown.total() - Decimal(keep);
    h.account = QStringLiteral("现金账户");
    h.store = store;
    h.now = at;
    const CashOutcome o = service.closeShift(h);
    return step(o.kind == CashOutcome::Done, QStringLiteral("handover"), o.message, error);
}

} // namespace

bool makeDemoCash(const QString& shop, QString* error)
{
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT MIN(Ck) FROM T_Store WHERE RegID = ? AND Amount > 0"), {shop},
                               row)
        != 0)
        return step(false, QStringLiteral("store"), rt::sqlca().sqlErrText(), error);
    const QString store = row.value(0).toString();
    const QString user = gs_userid;
    // The helpers read this global, so it must change before the first call.
    gs_userid = QStringLiteral("admin");
    const QDate day(2026, 3, 2);
    auto at = [](const QDate& d, int h, int m) { return QDateTime(d, QTime(h, m)); };
    // The chain stops at the first failure, and steps already made are not undone here. Order
    // matters: the handover follows the first day's movements, and the last two steps come after
    // it.
    const bool ok = movement(1, 200, "备用零钱", at(day, 9, 0), error)
        && topUp("V0001", 300, 30, at(day, 11, 20), error) && points("V0002", 20, "生日赠送", at(day, 11, 40), error)
        && movement(2, 100, "购买办公用品", at(day, 15, 30), error) && handover(store, 200, at(day, 18, 0), error)
        && movement(1, 50, "备用零钱", at(day.addDays(1), 9, 0), error)
        && topUp("V0002", 100, 0, at(day.addDays(1), 10, 15), error);
    // Reached on success and failure alike; a return added above it would leave the session as
    // "admin".
    gs_userid = user;
    return ok;
}

} // namespace pos
