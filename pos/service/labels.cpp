/*
 * Builds the list of products from which labels are chosen, one row for each variant or one for a
 * product without variants. labelProducts reads products, variants and summed stock through
 * shopRows, indexes the last two by product code in memory, and then fills the list product by
 * product. No further query runs per row, so the work stays at one round trip however many
 * products there are.
 */
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QHash>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

// The statements' rows, read together in one round trip.
bool shopRows(const QStringList& sqls, const QList<rt::RowSet*>& out, QString* error)
{
    const brix::ShopScope shop = brix::shopScope();
    QList<rt::Transaction::Query> queries;
    // Each statement carries its own copy of the shop's values, as each has its own %1.
    for (const QString& sql : sqls)
        queries.append({sql.arg(shop.cond()), shop.bound({})});
    QList<rt::RowSet> answers;
    // The caller's row sets are touched only when every statement has its answer; out must be in
    // the order of sqls.
    if (db().selectMany(queries, answers) == 0 && answers.size() == out.size()) {
        for (qsizetype i = 0; i < out.size(); ++i)
            *out[i] = std::move(answers[i]);
        return true;
    }
    if (error)
        *error = db().sqlErrText();
    return false;
}

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

bool ShopDataService::labelProducts(rt::DataStore& list, QString* error) const
{
    rt::RowSet products, variants, stock;
    if (!shopRows({QStringLiteral("SELECT ProductID, ProductName, ProductType, TypeCode, GG, Ys, TM, Size, Unit, "
                                  "Price, Price2, Rem1, Rem2, Rem3, Rem4, Rem5, Rem6, Rem7, Rem8, Rem9, Rem10, "
                                  "Manufacturer, Spell FROM T_Product WHERE %1 ORDER BY ProductID"),
                   QStringLiteral("SELECT ProductID, Ys, Size, TM FROM T_Product_Size WHERE %1 "
                                  "ORDER BY ProductID, SortID"),
                   QStringLiteral("SELECT PID, GG, Ys, Size, SUM(Amount) FROM T_Store WHERE %1 "
                                  "GROUP BY PID, GG, Ys, Size")},
                  {&products, &variants, &stock}, error))
        return false;
    // Variants and stock by product code, as stored (codes compare without regard to case).
    QMultiHash<QString, int> variantsOf, stockOf;
    // QMultiHash returns the values of a key with the last inserted first, so the rows go in
    // backwards to come out in SortID order: rows 6, 5, 4 inserted are read back as 4, 5, 6.
    for (int r = variants.rowCount(); r >= 1; --r)
        variantsOf.insert(text(variants.value(r, 1)).trimmed().toLower(), r);
    for (int r = 1; r <= stock.rowCount(); ++r)
        stockOf.insert(text(stock.value(r, 1)).trimmed().toLower(), r);
    // The stock of a row's address.
    auto held = [&](const QString& code, const QString& gg, const QString& ys, const QString& size) {
        Decimal kc;
        // Entries with an equal key stand next to each other in the hash, so the walk ends at the
        // first other key.
        for (auto it = stockOf.constFind(code.toLower()); it != stockOf.constEnd() && it.key() == code.toLower();
             ++it) {
            const int r = it.value();
            // An empty want matches any stock. With 3 pieces in white M and 2 in white L, a row
            // for white without a size shows 5, while a row for white M shows 3.
            auto same = [&](int column, const QString& want) {
                return want.isEmpty() || text(stock.value(r, column)).trimmed() == want;
            };
            if (!same(2, gg) || !same(3, ys) || !same(4, size))
                continue;
            if (!stock.value(r, 5).isNull())
                kc += stock.value(r, 5).toDecimal();
        }
        return kc;
    };
    // The list's date column carries no date of its own.
    const QDateTime noDate(QDate(1900, 1, 1), QTime(0, 0));
    // The list is cleared only after the reads succeeded, so a failed read leaves the caller's old
    // rows in place.
    list.reset();
    for (int p = 1; p <= products.rowCount(); ++p) {
        const QString code = text(products.value(p, 1)).trimmed();
        QString tm = text(products.value(p, 7)).trimmed();
        if (tm.isEmpty())
            tm = code;
        auto add = [&](const QString& ys, const QString& size, const QString& barcode) {
            const int r = list.insertRow(0);
            list.setItem(r, "productid", code);
            // The numbers are 1-based positions in the product SELECT above; a column added or
            // moved there shifts them, and those of the price and rem lines below.
            for (const auto& [column, at] : {std::pair{"productname", 2},
                                             {"producttype", 3},
                                             {"typecode", 4},
                                             {"gg", 5},
                                             {"unit", 9},
                                             {"manufacturer", 22},
                                             {"spell", 23}})
                list.setItem(r, QString::fromLatin1(column), products.value(p, at));
            list.setItem(r, "price", products.value(p, 10));
            list.setItem(r, "price2", products.value(p, 11));
            // rem1 comes from column 12 and rem10 from column 21.
            for (int i = 1; i <= 10; ++i)
                list.setItem(r, QStringLiteral("rem%1").arg(i), text(products.value(p, 11 + i)));
            list.setItem(r, "ys", ys);
            list.setItem(r, "size", size);
            list.setItem(r, "tm", barcode);
            list.setItem(r, "amount", 0);
            // Colour and size are trimmed for the comparison only; the row keeps them as stored.
            list.setItem(r, "kc", held(code, text(products.value(p, 5)).trimmed(), ys.trimmed(), size.trimmed()));
            list.setItem(r, "ndate", noDate);
        };
        const QList<int> own = variantsOf.values(code.toLower());
        if (own.isEmpty())
            add(text(products.value(p, 6)), text(products.value(p, 8)), tm);
        // A variant brings its own barcode; the fallback to the product code serves only products
        // without variants.
        for (int v : own)
            add(text(variants.value(v, 2)), text(variants.value(v, 3)), text(variants.value(v, 4)));
    }
    // Clears the change marks, so the rows just filled do not count as edits.
    list.resetUpdate();
    return true;
}

} // namespace pos
