/*
 * Folds rows already read into the rows a report shows, in memory and without a query. One fold
 * turns sale lines into a product by day table, after sharesADayColumn can tell whether a period
 * gives two dates the same column; the other joins delivery and purchase sums by product. Both
 * match codes without regard to case and count null figures as 0.
 */
#include "business/reports/report_folds.h"

#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

#include <QHash>
#include <QMap>
#include <array>
#include <vector>

namespace bizcore::report {

namespace {

using rt::Decimal;

// A null amount adds nothing instead of disturbing the sum it goes into.
Decimal dec(const rt::Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// Columns of dw_rpt_spxs.
constexpr int kProductId = 1, kName = 2, kGg = 3, kUnit = 4, kPrice = 5, kFirstDay = 6, kTotalNum = 37,
              kTotalMoney = 38;

} // namespace

// Columns stand for the day of the month alone. 2026-01-15 to 2026-02-14 uses 31 different days
// and gives false; 2026-02-10 to 2026-03-10 has the 10th twice and gives true.
bool sharesADayColumn(const QDate& start, const QDate& end)
{
    if (start > end)
        return false;
    // 31 days apart means 32 dates for 31 columns, so one must repeat. This also keeps the loop
    // below to 31 steps at most.
    if (start.daysTo(end) >= 31)
        return true;
    QList<int> seen;
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        if (seen.contains(d.day()))
            return true;
        seen << d.day();
    }
    return false;
}

// Needs out to be empty: the closing loop writes to rows 1 to products.size(), so products[r - 1]
// has to be row r.
void foldDayTable(const rt::DataStore& lines, rt::DataStore& out)
{
    const int count = lines.rowCount();
    if (count == 0) {
        // An empty period still shows its day columns, at 0.
        const int r = out.insertRow(0);
        // Days fill columns 6 to 36, right before the total quantity in 37.
        for (int c = 0; c < 31; ++c)
            out.setItem(r, kFirstDay + c, rt::Value(Decimal(0)));
        return;
    }
    const int cDay = lines.columnNumber(QStringLiteral("nday"));
    const int cId = lines.columnNumber(QStringLiteral("productid"));
    const int cName = lines.columnNumber(QStringLiteral("productname"));
    const int cGg = lines.columnNumber(QStringLiteral("gg"));
    const int cUnit = lines.columnNumber(QStringLiteral("unit"));
    const int cAmount = lines.columnNumber(QStringLiteral("amount"));
    const int cMoney = lines.columnNumber(QStringLiteral("billmoney"));
    const int cShop = lines.columnNumber(QStringLiteral("regid"));
    struct Product {
        std::array<Decimal, 31> days{};
        Decimal quantity, money;
    };
    QHash<QString, int> rowOf;
    // A code is its shop's product, named by its first line there; shops'
    // products of one code are one row where they have that name too.
    QHash<QString, QString> nameIn; // shop and code -> its name
    std::vector<Product> products;
    for (int l = 1; l <= count; ++l) {
        const QString id = lines.getItemString(l, cId);
        // Without a regid column the shop is empty, and lines are told apart by code and name.
        const QString shop = cShop >= 1 ? lines.getItemString(l, cShop) : QString();
        const QString code = id.toLower();
        // The line break keeps the parts apart: shop "1" with code "23" and shop "12" with code
        // "3" would otherwise share a key.
        auto named = nameIn.find(shop + u'\n' + code);
        if (named == nameIn.end())
            named = nameIn.insert(shop + u'\n' + code, lines.getItemString(l, cName));
        // Shops 1 and 2 both selling A1 as "Tea" share a row; if shop 2 calls it "Salt", there are
        // two. A product renamed within a shop stays in the row of its first name.
        const QString key = code + u'\n' + *named;
        auto it = rowOf.find(key);
        if (it == rowOf.end()) {
            const int r = out.insertRow(0);
            // The descriptive columns come from the line that opens the row; later lines add
            // figures only.
            out.setItem(r, kProductId, rt::Value(id));
            out.setItem(r, kName, lines.getItem(l, cName));
            out.setItem(r, kGg, lines.getItem(l, cGg));
            out.setItem(r, kUnit, lines.getItem(l, cUnit));
            it = rowOf.insert(key, r);
            products.emplace_back();
        }
        Product& p = products[size_t(*it - 1)];
        const int day = int(lines.getItem(l, cDay).toLong());
        const Decimal amount = dec(lines.getItem(l, cAmount));
        // A day outside 1 to 31 gets no column, yet its amount still counts in the totals.
        if (day >= 1 && day <= 31)
            p.days[size_t(day - 1)] += amount;
        p.quantity += amount;
        p.money += dec(lines.getItem(l, cMoney));
    }
    for (int r = 1; r <= int(products.size()); ++r) {
        const Product& p = products[size_t(r - 1)];
        for (int c = 0; c < 31; ++c)
            out.setItem(r, kFirstDay + c, rt::Value(p.days[size_t(c)]));
        out.setItem(r, kTotalNum, rt::Value(p.quantity));
        out.setItem(r, kTotalMoney, rt::Value(p.money));
        // Guards the division when sales and returns cancel out. Otherwise the price is the
        // average: 10.00 for 3 pieces gives 3.33.
        const bool none = p.quantity.isZero() || p.money.isZero();
        out.setItem(r, kPrice, rt::Value(none ? Decimal(0) : (p.money / p.quantity).round(2)));
    }
}

void mergeInOut(const rt::DataStore& deliveries, const rt::DataStore& purchases, const rt::DataStore& products,
                rt::DataStore& out)
{
    struct Figures {
        QString id;
        Decimal inAmount, inMoney, outAmount, outMoney;
    };
    // Sorted by the lower-cased code as text, which is the order of the rows in out: "10" comes
    // before "2".
    QMap<QString, Figures> rows;
    for (int r = 1; r <= deliveries.rowCount(); ++r) {
        const QString id = deliveries.getItemString(r, 1);
        Figures& f = rows[id.toLower()];
        f.id = id;
        f.outAmount += dec(deliveries.getItem(r, 2));
        f.outMoney += dec(deliveries.getItem(r, 3));
    }
    // A product never on a delivery line has no row, whatever it received.
    for (int r = 1; r <= purchases.rowCount(); ++r) {
        // Looks up with find, since rows[...] would create an entry and so a row for a product
        // that was not delivered.
        const auto known = rows.find(purchases.getItemString(r, 1).toLower());
        if (known == rows.end())
            continue;
        Figures& f = *known;
        f.inAmount += dec(purchases.getItem(r, 2));
        f.inMoney += dec(purchases.getItem(r, 3));
    }
    QHash<QString, int> named;
    // insert replaces an earlier entry, so going backwards leaves the lowest row in place for a
    // repeated code.
    for (int r = products.rowCount(); r >= 1; --r) // the first of a code wins
        named.insert(products.getItemString(r, 1).toLower(), r);
    for (const Figures& f : std::as_const(rows)) {
        const int r = out.insertRow(0);
        out.setItem(r, 1, rt::Value(f.id));
        // A code missing from the products keeps its figures; columns 2 and 3 are just not filled.
        if (const auto p = named.constFind(f.id.toLower()); p != named.constEnd()) {
            out.setItem(r, 2, rt::Value(products.getItemString(*p, 2).trimmed()));
            out.setItem(r, 3, rt::Value(products.getItemString(*p, 3).trimmed()));
        }
        out.setItem(r, 4, rt::Value(f.inAmount));
        out.setItem(r, 5, rt::Value(f.inMoney));
        out.setItem(r, 6, rt::Value(f.outAmount));
        out.setItem(r, 7, rt::Value(f.outMoney));
    }
}

} // namespace bizcore::report
