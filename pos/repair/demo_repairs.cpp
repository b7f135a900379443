/*
 * Fills the repair desk of shop 1 in two passes. The first books seven intakes through RepairStore
 * and moves each one on to the progress state its table row asks for, collecting the order keys as
 * it goes. The second uses those keys to reopen two of the orders, replaces their lines with a
 * part and a labour charge, and saves them through saveProcessedOrder. Both passes run under a
 * borrowed gv_regid, which is put back at the end or by the shared failure path.
 */
#include "pos/repair/demo_repairs.h"

#include "client/globals.h"
#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/w_bill_wx_status.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

#include <QDate>

namespace pos {

bool makeDemoRepairs(QString* error)
{
    const QDate day(2026, 3, 2);
    const qint32 before = gv_regid;
    gv_regid = 1;
    struct Booking {
        const char *custId, *custName, *tel, *model, *fault;
        int state; // index into the progress states
        const char* advance;
    };
    // The demo shop's two members bring their phones in.
    const Booking bookings[] = {
        {"V0001", "张丽", "13800000211", "智能手机 A1", "不开机", 0, "0"},
        {"V0002", "刘强", "13800000212", "智能手机 B2", "屏幕损坏", 1, "50"},
        {"V0001", "张丽", "13800000211", "智能手机 A1", "进水", 2, "0"},
        {"V0002", "刘强", "13800000212", "平板电脑 C3", "充不进电", 3, "0"},
        {"V0001", "张丽", "13800000211", "智能手机 B2", "无信号", 4, "0"},
        {"V0002", "刘强", "13800000212", "智能手机 A1", "屏幕损坏", 5, "0"},
        {"V0001", "张丽", "13800000211", "平板电脑 C3", "不开机", 6, "0"},
    };
    const RepairStore store;
    QStringList keys;
    // The common way out on failure: it reports the step, restores the caller's shop number and
    // yields the false to return. Leaving the function without it would keep gv_regid at 1.
    auto fail = [&](const QString& step, const QString& why) {
        if (error)
            *error = step + QStringLiteral(": ") + why;
        gv_regid = before;
        return false;
    };
    int n = 0;
    for (const Booking& b : bookings) {
        ++n;
        RepairIntake in;
        in.sendDate = day;
        in.now = QDateTime(day, QTime(9, 0).addSecs(600 * n));
        in.custId = QString::fromUtf8(b.custId);
        in.custName = QString::fromUtf8(b.custName);
        in.linkMan = in.custName;
        in.tel = QString::fromUtf8(b.tel);
        in.ck = QStringLiteral("一店门市");
        in.rem1 = QString::fromUtf8(b.model);
        in.rem3 = QString::fromUtf8(b.fault);
        in.rem2 = QStringLiteral("客户送修");
        in.recordedBy = QStringLiteral("admin");
        const rt::Decimal advance = *rt::Decimal::parse(QString::fromLatin1(b.advance));
        // A zero advance leaves both the advance and the payment unset; only the second booking,
        // with 50, gets a cash payment of the same amount.
        if (advance.sign() > 0) {
            in.advance = advance;
            in.payment = RepairPayment{advance, QStringLiteral("现金"), {}};
        }
        const bizcore::StoreOutcome o = store.saveIntake(in);
        if (!o.ok)
            return fail(QStringLiteral("intake %1").arg(n), o.message);
        // Keys are kept in booking order, since the second pass finds its orders by position.
        keys << o.key;
        const QString state = RepairProgress::states().at(b.state);
        QString why;
        // Handing the phone back goes through pickUp, not setProgress. The state is told by its
        // text, so this literal must match the entry in RepairProgress::states(). State 0 takes
        // neither branch and stays as the intake left it.
        if (state == QStringLiteral("已领机")) {
            if (store.pickUp(o.key, day.addDays(1), &why) != RepairStore::PickUp::Done)
                return fail(QStringLiteral("pick-up %1").arg(n), why);
        } else if (b.state > 0 && !store.setProgress(o.key, RepairProgress::text(day.addDays(1), state), &why)) {
            return fail(QStringLiteral("progress %1").arg(n), why);
        }
    }
    // Two orders worked on at the desk: a part from the store's stock and
    // the labour, saved as the processing window saves them.
    struct Part {
        const char *pid, *name, *unit, *amount, *price;
    };
    const struct {
        int order;
        Part part, labour;
    } worked[] = {
        {2, {"1003", "保温杯", "个", "1", "59"}, {"", "屏幕更换人工费", "次", "1", "80"}},
        {5, {"1003", "保温杯", "个", "1", "59"}, {"", "天线检修人工费", "次", "1", "30"}},
    };
    for (const auto& w : worked) {
        ProcessedOrder order;
        rt::DataStore lines;
        // The layout comes first because the read is handed this store. Order numbers count from 1
        // and the key list from 0, so order 2 is keys.at(1).
        if (lines.setDataObject(QStringLiteral("dw_bill_wx_det")) != 1
            || !readProcessedOrder(keys.at(w.order - 1), order, lines))
            return fail(QStringLiteral("parts %1").arg(w.order), QStringLiteral("dw_bill_wx_det"));
        // Drops whatever lines the read brought in, so that the order ends up with exactly the two
        // added below.
        lines.reset();
        for (const Part& p : {w.part, w.labour}) {
            const int r = lines.insertRow(0);
            const rt::Decimal amount = *rt::Decimal::parse(QString::fromLatin1(p.amount));
            const rt::Decimal price = *rt::Decimal::parse(QString::fromLatin1(p.price));
            lines.setItem(r, QStringLiteral("productid"), QString::fromUtf8(p.pid));
            lines.setItem(r, QStringLiteral("productname"), QString::fromUtf8(p.name));
            lines.setItem(r, QStringLiteral("unit"), QString::fromUtf8(p.unit));
            lines.setItem(r, QStringLiteral("amount"), rt::Value(amount));
            lines.setItem(r, QStringLiteral("price"), rt::Value(price));
            // The line's money is worked out here: 1 x 59 for the part, 1 x 80 for the labour of
            // order 2.
            lines.setItem(r, QStringLiteral("billmoney"), rt::Value(amount * price));
        }
        // The day after the intake, at 15:02 for order 2 and 15:05 for order 5.
        order.now = QDateTime(day.addDays(1), QTime(15, 0).addSecs(60 * w.order));
        order.costHidden = true; // the cost from the stock row, as for a desk without the cost right
        const bizcore::StoreOutcome o = saveProcessedOrder(order);
        if (!o.ok)
            return fail(QStringLiteral("parts %1").arg(w.order), o.message);
    }
    gv_regid = before;
    return true;
}

} // namespace pos
