// The chain demo's return and exchange, made as the till makes them: the
// returns dialog's search finds the sold line, the return goes back through
// the till's save with the line's key, the exchange through the dialog's.

#include "client/globals.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QUuid>

#include <cstring>

namespace pos {

namespace {

bool returnsDay(const QString& reg, QString* error)
{
    gv_regid = reg.toInt();
    const ShopDataService service;
    // The walk-in's cup of the first day comes back at closing time.
    const Rows cup = service.soldLines(QStringLiteral("1003"));
    if (!cup.found()) {
        *error = QStringLiteral("%1: no sold 1003 %2").arg(reg, cup.error);
        return false;
    }
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_pos_det"));
    const int r = lines.insertRow(0);
    const rt::Decimal price = cup.first(QStringLiteral("Price")).toDecimal();
    for (const char* c : {"ProductID", "ProductName", "GG", "Unit", "Ys", "Size", "Ph", "InPrice", "StorePrice"})
        lines.setItem(r, QString::fromLatin1(c).toLower(), cup.first(QString::fromLatin1(c)));
    lines.setItem(r, "amount", rt::Decimal(-1));
    lines.setItem(r, "price", price);
    lines.setItem(r, "billmoney", rt::Decimal(0) - price);
    lines.setItem(r, "backiid", cup.first(QStringLiteral("IID")));
    Sale s;
    s.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.ck = cup.first(QStringLiteral("Ck")).toString();
    s.yyy = service.salesmen().first(QStringLiteral("Name")).toString();
    s.zje = s.pay.zje = s.pay.yfje = s.pay.payxj = rt::Decimal(0) - price;
    s.lines = &lines;
    s.now = QDateTime(QDate(2026, 3, 2), QTime(17, 20));
    gv_year = 2026;
    gv_month = 3;
    const SaleOutcome back = service.saveSale(s);
    if (!back.ok) {
        *error = QStringLiteral("%1 return: %2").arg(reg, back.message);
        return false;
    }
    // The earphones sold by WeChat are swapped for the next serial in the store.
    const Rows phones = service.soldLines(QStringLiteral("SN26030001"));
    if (!phones.found()) {
        *error = QStringLiteral("%1: no sold SN26030001 %2").arg(reg, phones.error);
        return false;
    }
    const rt::FixedClock at(QDateTime(QDate(2026, 3, 2), QTime(17, 40)));
    const ExchangeOutcome swap =
        service.exchangeSerial(phones.first(QStringLiteral("IID")).toDecimal().toInt64(), QStringLiteral("SN26030002"));
    if (!swap.ok) {
        *error = QStringLiteral("%1 exchange: %2").arg(reg, swap.message);
        return false;
    }
    return true;
}

} // namespace

} // namespace pos

// The console's entry point after the demo sales (tarvo-dw newdb --chain
// --demo): one shop's return and exchange as that shop connects. 1 done; 0
// failed, the reason written into error (UTF-8, cut to size).
extern "C" __attribute__((visibility("default"))) int
tarvo_console_chain_demo_returns(const char* connect, const char* shop, char* error, int size)
{
    const qint32 key = gv_regid;
    const QString user = gs_username;
    const qint16 year = gv_year, month = gv_month;
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected())
        t.disconnect();
    QString why;
    bool ok = t.connect(QString::fromUtf8(connect)) == 0;
    if (!ok)
        why = t.sqlErrText();
    gs_username = QStringLiteral("admin");
    ok = ok && pos::returnsDay(QString::fromUtf8(shop), &why);
    t.disconnect();
    gv_regid = key;
    gs_username = user;
    gv_year = year;
    gv_month = month;
    if (!ok && size > 0) {
        const QByteArray text = why.toUtf8();
        const int n = std::min<int>(int(text.size()), size - 1);
        std::memcpy(error, text.constData(), size_t(n));
        error[n] = 0;
    }
    return ok ? 1 : 0;
}
