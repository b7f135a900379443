/*
 * Writes a fixed day of four sales for one shop, with cash, repair and editor-order data added for
 * shop 1. The exported C function connects rt::sqlca() and calls makeDemoSales, which sets the
 * session globals, runs sellDay and puts the globals back. sellDay prices each item from
 * T_Product, gathers the lines in a DataStore, hands them with the payment to
 * ShopDataService::saveSale and prints the receipt of the bill number it gets back. The first
 * error ends the run and travels up as text.
 */
#include "pos/service/demo_sales.h"
#include "pos/repair/demo_desk.h"
#include "pos/repair/demo_repairs.h"

#include "business/till/till_line.h"
#include "client/globals.h"
#include "pos/cash/demo_cash.h"
#include "pos/checkout/demo_receipt.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QUuid>

#include <cstring>
#include <memory>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// pid and ph are read as Latin-1 but ys and size as UTF-8, so Chinese text belongs only in the
// latter two.
struct Item {
    const char* pid;
    const char* ys;
    const char* size;
    const char* ph;
    int amount;
};

struct DemoSale {
    QTime at;
    const char* card; // "" walk-in
    QList<Item> items;
    const char* way; // how the rest is paid: "现金", "会员卡", "微信", "欠款"
    int cash;        // cash handed over with "欠款"; the change of "现金" is up to the next ten
};

// A shop's sales of its first trading day, through the till's save.
bool sellDay(const QString& reg, QString* error)
{
    // This global and the year and month set below stay changed on every return; makeDemoSales
    // restores them.
    gv_regid = reg.toInt();
    const ShopDataService service;
    QList<Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT MIN(Ck) FROM T_Store WHERE RegID = ? AND Amount > 0"), {reg}, row)
        != 0) {
        *error = rt::sqlca().sqlErrText();
        return false;
    }
    const QString store = row.value(0).toString();
    const Rows salesmen = service.salesmen();
    const QString yyy = salesmen.first(QStringLiteral("Name")).toString();
    const QDate day(2026, 3, 2);
    const QList<DemoSale> sales{
        {QTime(9, 35), "", {{"1001", "白", "M", "", 2}, {"1003", "", "", "", 1}}, "现金", 0},
        {QTime(10, 12), "V0001", {{"1002", "白", "40", "", 1}}, "会员卡", 0},
        {QTime(14, 48), "", {{"1004", "", "", "SN26030001", 1}}, "微信", 0},
        {QTime(16, 5), "V0002", {{"1001", "黑", "L", "", 1}}, "欠款", 30},
    };
    for (const DemoSale& d : sales) {
        rt::DataStore lines;
        lines.setDataObject(QStringLiteral("dw_pos_det"));
        Decimal total;
        for (const Item& it : d.items) {
            QList<Value> p;
            if (rt::sqlca().selectInto(
                    QStringLiteral("SELECT ProductName, GG, Unit, Price, InPrice, Tcfs, Tcbl FROM T_Product WHERE RegID = ? "
                                   "AND ProductID = ?"),
                    {reg, QString::fromLatin1(it.pid)}, p)
                != 0) {
                *error = QStringLiteral("%1: %2").arg(QLatin1String(it.pid), rt::sqlca().sqlErrText());
                return false;
            }
            const int r = lines.insertRow(0);
            const Decimal price = p.value(3).toDecimal(), amount(it.amount);
            lines.setItem(r, "productid", QString::fromLatin1(it.pid));
            lines.setItem(r, "productname", p.value(0));
            lines.setItem(r, "gg", p.value(1));
            lines.setItem(r, "unit", p.value(2));
            lines.setItem(r, "amount", amount);
            lines.setItem(r, "price", price);
            lines.setItem(r, "storeprice", price);
            lines.setItem(r, "inprice", p.value(4));
            // With 2 pieces at 50 that cost 30 each, inmoney is 60, billmoney 100 and lr 40.
            lines.setItem(r, "inmoney", amount * p.value(4).toDecimal());
            lines.setItem(r, "billmoney", amount * price);
            lines.setItem(r, "lr", amount * (price - p.value(4).toDecimal()));
            lines.setItem(r, "ys", QString::fromUtf8(it.ys));
            lines.setItem(r, "size", QString::fromUtf8(it.size));
            lines.setItem(r, "ph", QString::fromLatin1(it.ph));
            // The seller's commission, as the till works it out of the product's mode.
            bizcore::TillLine c;
            c.amount = amount;
            c.inPrice = p.value(4);
            c.price = c.storePrice = price;
            c.tcfs = p.value(5);
            c.tcbl = p.value(6);
            // compute needs the amount, prices and commission mode set above; tcMoney is read only
            // after it.
            c.compute(bizcore::TillLine::Edition::Networked);
            lines.setItem(r, "tcfs", p.value(5));
            lines.setItem(r, "tcbl", p.value(6));
            lines.setItem(r, "tcmoney", c.tcMoney);
            total += amount * price;
        }
        Sale s;
        s.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.ck = store;
        s.yyy = yyy;
        s.zje = total;
        s.pay.zje = s.pay.yfje = total;
        // The sale holds only a pointer, so lines must outlive saveSale; both last for one pass of
        // the loop.
        s.lines = &lines;
        s.now = QDateTime(day, d.at);
        const QString way = QString::fromUtf8(d.way);
        if (*d.card) {
            const Rows m = service.memberByCard(QString::fromLatin1(d.card));
            s.cardno = QString::fromLatin1(d.card);
            s.custname = m.first(QStringLiteral("CustName")).toString();
            s.tel = m.first(QStringLiteral("Tel")).toString();
        }
        if (way == QStringLiteral("现金")) {
            // A total of 37 gives 40 handed over and 3 change; an exact 40 goes up to 50 with 10
            // change.
            s.pay.payxj = Decimal((total.toInt64() / 10 + 1) * 10);
            s.pay.zl = s.pay.payxj - total;
        } else if (way == QStringLiteral("会员卡")) {
            s.pay.hyk = total;
        } else if (way == QStringLiteral("微信")) {
            s.pay.wx = total;
        } else {
            // With 30 in cash on a total of 120, payxj is 30 and qt 90, and qtWay takes the way's
            // own text. Any way not matched above ends here.
            s.pay.payxj = Decimal(d.cash);
            s.pay.qt = total - Decimal(d.cash);
            s.pay.qtWay = way;
        }
        gv_year = qint16(day.year());
        gv_month = qint16(day.month());
        const SaleOutcome o = service.saveSale(s);
        if (!o.ok) {
            *error = QStringLiteral("%1 %2: %3").arg(reg, o.step, o.message);
            return false;
        }
        // The sale is already saved when its receipt fails, yet the remaining sales are skipped.
        if (!printDemoReceipt(o.billNo, error))
            return false;
    }
    return true;
}

} // namespace

bool makeDemoSales(const QString& shop, QString* error)
{
    // There is no return between here and the restore below, so the caller's session values come
    // back on failure too.
    const qint32 key = gv_regid;
    const QString user = gs_username;
    const qint16 year = gv_year, month = gv_month;
    gs_username = QStringLiteral("admin");
    QString why;
    const bool ok = sellDay(shop, &why) && (shop != QLatin1String("1") || makeDemoCash(shop, &why));
    gv_regid = key;
    gs_username = user;
    gv_year = year;
    gv_month = month;
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace pos

// The console's entry point (tarvo-dw newdb --chain --demo): one shop's demo
// sales as that shop connects (its login's connect text, or the file). 1
// done; 0 failed, the reason written into error (UTF-8, cut to size).
extern "C" __attribute__((visibility("default"))) int
tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size)
{
    // Copies at most size - 1 bytes and closes them with a zero: with size 8, a longer text keeps
    // 7 bytes. A size of 0 leaves error untouched. The 0 returned serves as the entry point's own
    // failure result.
    auto fail = [&](const QString& why) {
        if (size > 0) {
            const QByteArray text = why.toUtf8();
            const int n = std::min<int>(int(text.size()), size - 1);
            std::memcpy(error, text.constData(), size_t(n));
            error[n] = 0;
        }
        return 0;
    };
    rt::Transaction& t = rt::sqlca();
    // A connection still open may belong to another login, so it is closed before the new connect
    // text is used.
    if (t.isConnected())
        t.disconnect();
    if (t.connect(QString::fromUtf8(connect)) != 0)
        return fail(t.sqlErrText());
    QString why;
    // Repairs and editor orders follow only after the sales succeeded; a shop other than 1 passes
    // both tests without running them.
    const bool ok = pos::makeDemoSales(QString::fromUtf8(shop), &why)
        && (QString::fromUtf8(shop) != QLatin1String("1") || pos::makeDemoRepairs(&why))
        && (QString::fromUtf8(shop) != QLatin1String("1") || pos::makeDemoEditorOrders(&why));
    // why already holds its own copy of the error text, so disconnecting first loses nothing.
    t.disconnect();
    return ok ? 1 : fail(why);
}
