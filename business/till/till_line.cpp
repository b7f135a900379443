/*
 * Works out the money, points and commission of a sale line, with nulls passed through the small
 * arithmetic helpers instead of being tested at each step. applyRow copies a grid row into a
 * TillLine, runs compute and writes the five results back. The steps in compute depend on their
 * order, as profit, points and commission build on the amounts before them.
 */
#include "business/till/till_line.h"

#include "runtime/dw/datastore.h"

namespace bizcore {

namespace {

// A null stays null: every result computed from it is empty.
rt::Value places(const rt::Value& v, int n) { return v.isNull() ? v : rt::Value(v.toDecimal().round(n)); }

rt::Value times(const rt::Value& a, const rt::Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    return rt::Value(a.toDecimal() * b.toDecimal());
}

rt::Value minus(const rt::Value& a, const rt::Value& b)
{
    if (a.isNull() || b.isNull())
        return {};
    return rt::Value(a.toDecimal() - b.toDecimal());
}

// A null mode becomes 0, which falls to the default branch of both switches.
int mode(const rt::Value& v) { return v.isNull() ? 0 : int(v.toDecimal().toInt64()); }

} // namespace

void TillLine::compute(Edition edition)
{
    const bool net = edition == Edition::Networked;
    // Rounding the inputs first changes the result: 100 pieces at 1.234 make 123.40 in the first
    // edition, but 123.00 in the networked one, which works with 1.23.
    const rt::Value qty = net ? places(amount, 2) : amount;
    const rt::Value cost = net ? places(inPrice, 2) : inPrice;
    const rt::Value sell = net ? places(price, 2) : price;
    const rt::Value list = net ? places(storePrice, 2) : storePrice;
    const rt::Value prate = net ? places(jfbl, 3) : jfbl;
    const rt::Value crate = net ? places(tcbl, 6) : tcbl;

    inMoney = places(times(qty, cost), 2);
    billMoney = places(times(qty, sell), 2);
    // Taken from the two rounded amounts, so the three stored figures agree to the cent.
    lr = minus(billMoney, inMoney);

    switch (mode(jffs)) {
    case 1: jf = times(billMoney, prate); break;
    case 2: jf = times(qty, prate); break;
    default: jf = rt::Value(rt::Decimal(0)); break;
    }
    if (net)
        jf = places(jf, 0);

    switch (mode(tcfs)) {
    case 1: tcMoney = times(billMoney, crate); break;
    case 2: tcMoney = times(qty, crate); break;
    case 3: tcMoney = times(lr, crate); break;
    // Sold at 12 against a store price of 10, 3 pieces give 6; the rate tcbl plays no part in this
    // mode.
    case 4: tcMoney = net ? times(minus(sell, list), qty) : rt::Value(rt::Decimal(0)); break;
    default: tcMoney = rt::Value(rt::Decimal(0)); break;
    }
    if (net)
        tcMoney = places(tcMoney, 6);
}

bool TillLine::applyRow(rt::DataStore& lines, int row, Edition edition)
{
    if (row < 1 || row > lines.rowCount())
        return false;
    const bool net = edition == Edition::Networked;
    TillLine l;
    l.amount = lines.getItem(row, QStringLiteral("amount"));
    l.inPrice = lines.getItem(row, QStringLiteral("inprice"));
    l.price = lines.getItem(row, QStringLiteral("price"));
    l.jffs = lines.getItem(row, QStringLiteral("jffs"));
    l.jfbl = lines.getItem(row, net ? QStringLiteral("dwjf") : QStringLiteral("jfbl"));
    l.tcfs = lines.getItem(row, QStringLiteral("tcfs"));
    l.tcbl = lines.getItem(row, QStringLiteral("tcbl"));
    // First-edition rows leave storePrice null, which affects no result there, because mode 4
    // gives 0 in that edition.
    if (net)
        l.storePrice = lines.getItem(row, QStringLiteral("storeprice"));
    l.compute(edition);
    lines.setItem(row, QStringLiteral("inmoney"), l.inMoney);
    lines.setItem(row, QStringLiteral("billmoney"), l.billMoney);
    lines.setItem(row, QStringLiteral("jf"), l.jf);
    lines.setItem(row, QStringLiteral("lr"), l.lr);
    lines.setItem(row, QStringLiteral("tcmoney"), l.tcMoney);
    return true;
}

} // namespace bizcore
