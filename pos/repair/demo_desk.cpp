/*
 * Builds two repair orders from a fixed table and hands each to saveRepairOrder, working in shop 1
 * under a borrowed gv_regid. For each table row it fills a fresh line store with a single part,
 * takes the line's money from repairLineMoney, then puts the order head together and saves both. A
 * missing line layout or a refused save ends the run at that order, and the error text carries the
 * order's number.
 */
#include "pos/repair/demo_desk.h"

#include "client/globals.h"
#include "pos/repair/repair_order_rules.h"
#include "pos/repair/repair_order_save.h"
#include "runtime/dw/datastore.h"

#include <QDate>

using rt::Decimal;
using rt::Value;

namespace pos {

bool makeDemoEditorOrders(QString* error)
{
    const QDate day(2026, 3, 2);
    // The shop number is global state, so the caller's value is kept here and put back on each of
    // the three ways out. A new early return has to restore it too, or the rest of the program
    // would go on in shop 1.
    const qint32 before = gv_regid;
    gv_regid = 1;
    struct Order {
        const char *custId, *custName, *tel, *serial, *model, *fault, *way;
        const char *productId, *productName, *unit, *ph;
        const char *amount, *inPrice, *price;
    };
    // A part with serial numbers goes out by its serial, one the demo's
    // sales leave in stock: a line without it would take the stock of an
    // address that holds none.
    const Order orders[] = {
        {"V0001", "张丽", "13800000211", "SN26030001", "智能手机 A1", "耳机无声", "现金", "1004", "蓝牙耳机", "副",
         "SN26030003", "1", "150", "299"},
        {"V0002", "刘强", "13800000212", "SN26030002", "智能手机 B2", "外壳破损", "欠款", "1003", "保温杯", "个", "",
         "2", "30", "59"},
    };
    int n = 0;
    for (const Order& o : orders) {
        ++n;
        rt::DataStore lines;
        if (lines.setDataObject(QStringLiteral("dw_bill_wx_det")) != 1) {
            if (error)
                *error = QStringLiteral("editor order %1: no layout dw_bill_wx_det").arg(n);
            gv_regid = before;
            return false;
        }
        // The parsed results are dereferenced directly, so amount, inPrice and price must be plain
        // numbers in the table above; none of them may be left empty the way ph is.
        const Decimal amount = *Decimal::parse(QString::fromLatin1(o.amount));
        const Decimal inPrice = *Decimal::parse(QString::fromLatin1(o.inPrice));
        const Decimal price = *Decimal::parse(QString::fromLatin1(o.price));
        const LineMoney money = repairLineMoney(amount, inPrice, price);
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), QString::fromLatin1(o.productId));
        lines.setItem(r, QStringLiteral("productname"), QString::fromUtf8(o.productName));
        lines.setItem(r, QStringLiteral("unit"), QString::fromUtf8(o.unit));
        lines.setItem(r, QStringLiteral("ys"), QString());
        lines.setItem(r, QStringLiteral("size"), QString());
        lines.setItem(r, QStringLiteral("ph"), QString::fromLatin1(o.ph));
        lines.setItem(r, QStringLiteral("amount"), Value(amount));
        lines.setItem(r, QStringLiteral("inprice"), Value(inPrice));
        lines.setItem(r, QStringLiteral("price"), Value(price));
        lines.setItem(r, QStringLiteral("inmoney"), Value(money.inMoney));
        lines.setItem(r, QStringLiteral("billmoney"), Value(money.billMoney));
        lines.setItem(r, QStringLiteral("lr"), Value(money.lr));
        lines.setItem(r, QStringLiteral("sortid"), Value(qint64(r)));

        RepairOrder in;
        in.date = day;
        // Orders are ten minutes apart: 600 seconds after 11:00 gives 11:10 for the first, 1200
        // seconds gives 11:20 for the second.
        in.now = QDateTime(day, QTime(11, 0).addSecs(600 * n));
        in.custId = QString::fromUtf8(o.custId);
        in.custName = QString::fromUtf8(o.custName);
        in.linkMan = in.custName;
        in.tel = QString::fromUtf8(o.tel);
        in.ck = QStringLiteral("一店门市");
        in.orderNo = QString::fromLatin1(o.serial);
        in.rems[0] = QString::fromUtf8(o.model);
        in.rems[2] = QString::fromUtf8(o.fault);
        in.rem = QStringLiteral("配件更换");
        in.salesman = QStringLiteral("陈小燕");
        in.payWay = QString::fromUtf8(o.way);
        in.recordedBy = QStringLiteral("admin");
        // The order holds only a pointer, so the line store has to live until saveRepairOrder
        // returns.
        in.lines = &lines;
        const bizcore::StoreOutcome out = saveRepairOrder(in);
        if (!out.ok) {
            if (error)
                *error = QStringLiteral("editor order %1: %2").arg(n).arg(out.message);
            gv_regid = before;
            return false;
        }
    }
    gv_regid = before;
    return true;
}

} // namespace pos
