/*
 * Moves the cost of free gifts onto the bill's main line, the one with the largest billmoney, and
 * works out that line's cost, profit and commission again. The first pass finds the main line and
 * whether there is a gift; the second clears the gift lines and sums their cost.
 */
#include "pos/checkout/gift_cost.h"

#include "pos/till/till_grid.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

using rt::Decimal;

namespace pos {

namespace {

Decimal dec(rt::DataStore& d, int row, const char* column)
{
    const rt::Value v = d.getItem(row, QString::fromLatin1(column));
    return v.isNull() ? Decimal(0) : v.toDecimal();
}

bool isGift(rt::DataStore& d, int row)
{
    return d.getItemString(row, QStringLiteral("productname")).contains(QStringLiteral("赠送"));
}

} // namespace

void chargeGiftsToMainLine(rt::DataStore& lines)
{
    const int n = lines.rowCount();
    int main = 0, gift = 0;
    Decimal top;
    for (int r = 1; r <= n; ++r) {
        const Decimal amount = dec(lines, r, "billmoney");
        // The comparison is strict, so of lines with equal amounts the first stays the main line.
        if (main == 0 || amount > top) {
            main = r;
            top = amount;
        }
        if (gift == 0 && isGift(lines, r))
            gift = r;
    }
    if (gift == 0 || main == 0 || top.sign() <= 0)
        return;

    const Decimal quantity = dec(lines, main, "amount");
    Decimal cost = dec(lines, main, "inprice") * quantity;
    const Decimal listValue = dec(lines, main, "storeprice") * quantity;
    const Decimal billMoney = dec(lines, main, "billmoney");
    const rt::Value mode = lines.getItem(main, QStringLiteral("tcfs"));
    const Decimal rate = dec(lines, main, "tcbl");

    Decimal gifts;
    for (int r = 1; r <= n; ++r) {
        // A line named as a gift but sold at a price keeps its own cost and commission.
        if (!isGift(lines, r) || !dec(lines, r, "price").isZero())
            continue;
        gifts += dec(lines, r, "inprice") * dec(lines, r, "amount");
        for (const char* c : {"inmoney", "lr", "tcmoney"})
            lines.setItem(r, QString::fromLatin1(c), Decimal(0));
        // Points spent on a gift stay spent.
        if (!isRedemption(lines, r))
            lines.setItem(r, QStringLiteral("jf"), Decimal(0));
    }
    cost += gifts;
    // With 1 piece at billmoney 100, inprice 60 and gifts costing 10, cost is 70 and profit 30.
    // Mode 3 at rate 0.1 gives 3; mode 4 with storeprice 80 gives 100 - 80 - 10 = 10.
    const Decimal profit = billMoney - cost;
    Decimal commission;
    switch (mode.isNull() ? 0 : int(mode.toLong())) {
    case 1: commission = billMoney * rate; break;
    case 2: commission = quantity * rate; break;
    case 3: commission = profit * rate; break;
    case 4: commission = billMoney - listValue - gifts; break;
    default: break;
    }
    lines.setItem(main, QStringLiteral("inmoney"), cost);
    lines.setItem(main, QStringLiteral("lr"), profit);
    lines.setItem(main, QStringLiteral("tcmoney"), commission);
}

} // namespace pos
