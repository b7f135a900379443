#include "pos/repair/demo_repairs.h"

#include "client/globals.h"
#include "pos/repair/repair_store.h"
#include "pos/repair/w_bill_wx_status.h"
#include "runtime/core/decimal.h"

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
        if (advance.sign() > 0) {
            in.advance = advance;
            in.payment = RepairPayment{advance, QStringLiteral("现金"), {}};
        }
        const bizcore::StoreOutcome o = store.saveIntake(in);
        if (!o.ok)
            return fail(QStringLiteral("intake %1").arg(n), o.message);
        const QString state = RepairProgress::states().at(b.state);
        QString why;
        if (state == QLatin1String("已领机")) {
            if (store.pickUp(o.key, day.addDays(1), &why) != RepairStore::PickUp::Done)
                return fail(QStringLiteral("pick-up %1").arg(n), why);
        } else if (b.state > 0 && !store.setProgress(o.key, RepairProgress::text(day.addDays(1), state), &why)) {
            return fail(QStringLiteral("progress %1").arg(n), why);
        }
    }
    gv_regid = before;
    return true;
}

} // namespace pos
