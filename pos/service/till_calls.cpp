// The shop data calls of the networked till.

#include "client/globals.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"

using rt::Value;

namespace pos {

namespace {

// A missing colour, size or batch is the empty text.
const Value kNone{QStringLiteral("")};

// A read within the shop: the shop's condition stands where %1 is.
Rows shopRead(const QString& sql, QList<Value> params)
{
    const brix::ShopScope shop = brix::shopScope();
    shop.bind(params);
    Rows r;
    r.ok = rt::sqlca().select(sql.arg(shop.andCond()), params, r.rows) == 0;
    if (!r.ok) {
        r.error = rt::sqlca().sqlErrText();
        r.rows.clear();
    }
    return r;
}

const QString kSerialStock =
    QStringLiteral("SELECT PID, Ph, Ys, Size FROM T_Store WHERE Ck = ? AND Ph LIKE ?%1 ORDER BY IID");
const QString kProductStock = QStringLiteral("SELECT PID, Ph, Ys, Size, Amount, InPrice, Price FROM T_Store WHERE "
                                             "Ck = ? AND PID = ?%1 ORDER BY IID");
// The blank batch cast to text in the text itself: the server is not asked
// its type first.
const QString kShopStock = QStringLiteral("SELECT IID, Ck, PID, PName, Spell, GG, Ys, Size, Unit, ProductType, "
                                          "COALESCE(Ph, CAST(? AS CITEXT)) AS Ph, InPrice, Price, PrePrice, Amount, "
                                          "0 AS Dd_Amount, 0 AS MinNum, 0 AS MaxNum FROM T_Store WHERE Ck IS NOT NULL "
                                          "AND ProductType IS NOT NULL AND PID IS NOT NULL%1 ORDER BY IID");
// Every column: the change stamp too where the row has one.
const QString kTemplateByName = QStringLiteral("SELECT * FROM T_Bill_Style WHERE ReportDw = ?%1 ORDER BY IID");

// Reads within the shop that do not depend on each other, in one round
// trip: the shop's condition stands where %1 is.
void readShopTogether(const QList<std::pair<QString, QList<Value>>>& reads, const QList<Rows*>& into)
{
    const brix::ShopScope shop = brix::shopScope();
    QList<rt::Transaction::Query> queries;
    for (const auto& [sql, params] : reads)
        queries.append({sql.arg(shop.andCond()), shop.bound(params)});
    ShopDataService::readTogether(queries, into);
}

} // namespace

Rows ShopDataService::shopStock() const { return shopRead(kShopStock, {kNone}); }

void ShopDataService::shopStockAhead(rt::ReadAhead& ahead)
{
    const brix::ShopScope shop = brix::shopScope();
    ahead.add(kShopStock.arg(shop.andCond()), shop.bound({kNone}));
}

Rows ShopDataService::templateByName(const QString& reportDw) const { return shopRead(kTemplateByName, {reportDw}); }

void ShopDataService::templateByNameAhead(rt::ReadAhead& ahead, const QString& reportDw)
{
    const brix::ShopScope shop = brix::shopScope();
    ahead.add(kTemplateByName.arg(shop.andCond()), shop.bound({reportDw}));
}

void ShopDataService::tillOpening(const QString& reportDw, Rows* stock, Rows* chosen) const
{
    if (reportDw.isEmpty()) {
        *stock = shopStock();
        *chosen = Rows{true, {}, {}};
        return;
    }
    // The lengths of T_Bill's columns, which the till's boxes take, ride
    // along the first time on the connection.
    const brix::ShopScope shop = brix::shopScope();
    QList<rt::Transaction::Query> queries{{kShopStock.arg(shop.andCond()), shop.bound({kNone})},
                                          {kTemplateByName.arg(shop.andCond()), shop.bound({reportDw})}};
    const QList<std::pair<QString, rt::Transaction::Query>> columns =
        rt::sqlca().columnReads({QStringLiteral("T_Bill")});
    QList<Rows> kept(columns.size());
    QList<Rows*> into{stock, chosen};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        queries.append(columns.at(i).second);
        into.append(&kept[i]);
    }
    ShopDataService::readTogether(queries, into);
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (kept.at(i).ok)
            rt::sqlca().keepColumns(columns.at(i).first, kept.at(i).rows);
}

Rows ShopDataService::serialStock(const QString& store, const QString& code) const
{
    return shopRead(kSerialStock, {store.trimmed(), QStringLiteral("%") + code});
}

void ShopDataService::scanStock(const QString& store, const QString& code, const QString& productId, Rows* serial,
                                Rows* product) const
{
    if (productId.isEmpty()) {
        *serial = serialStock(store, code);
        *product = Rows{true, {}, {}};
        return;
    }
    readShopTogether(
        {{kSerialStock, {store.trimmed(), QStringLiteral("%") + code}}, {kProductStock, {store.trimmed(), productId}}},
        {serial, product});
}

Rows ShopDataService::lineStock(const QString& store, const QString& productId, const QString& colour,
                                const QString& size, const QString& batch, bool anyBatch) const
{
    QList<Value> params{store.trimmed(), productId, kNone, colour, kNone, size};
    QString ph;
    if (!batch.isEmpty() || !anyBatch) {
        ph = QStringLiteral(" AND COALESCE(Ph, CAST(? AS CITEXT)) = CAST(? AS CITEXT)");
        params << kNone << batch;
    }
    // The colour, size and batch cast to the columns' type: the missing one is a blank,
    // which then asks the server no type at a process's first scan.
    return shopRead(QStringLiteral("SELECT Amount, InPrice, Price FROM T_Store WHERE Ck = ? AND PID = ? AND "
                                   "COALESCE(Ys, CAST(? AS CITEXT)) = CAST(? AS CITEXT) AND COALESCE(Size, CAST(? AS "
                                   "CITEXT)) = CAST(? AS CITEXT)")
                        + ph + QStringLiteral("%1 ORDER BY IID"),
                    params);
}

Rows ShopDataService::productStock(const QString& store, const QString& productId) const
{
    return shopRead(kProductStock, {store.trimmed(), productId});
}

void ShopDataService::checkoutReads(const QStringList& optionIds, const bizcore::StockMoves& moves, Rows* options,
                                    Rows* stock) const
{
    rt::Transaction::Query o;
    o.sql = optionsQuery(optionIds, o.params);
    if (const std::optional<rt::Transaction::Query> s = moves.read(brix::shopScope())) {
        ShopDataService::readTogether({o, *s}, {options, stock});
        return;
    }
    ShopDataService::readTogether({o}, {options});
    stock->ok = options->ok;
    stock->error = options->error;
    stock->rows = rt::RowSet();
}

Rows ShopDataService::soldLine(qint64 iid) const
{
    return shopRead(
        QStringLiteral("SELECT IID, Ck, ProductID, ProductName, ProductType, TypeCode, GG, Unit, Ph, Ys, "
                       "Size, InPrice, StorePrice, Price, Zk, ZkMoney, Amount, BillMoney, Tcfs, Tcbl, TcMoney, "
                       "BillNO, NDate "
                       "FROM T_BillDetail WHERE IID = ?%1"),
        {iid});
}

Rows ShopDataService::cardBalance(const QString& card) const
{
    return shopRead(QStringLiteral("SELECT COALESCE(CardMoney, 0) AS CardMoney FROM T_Customer WHERE CustID = ?%1"),
                    {card});
}

} // namespace pos
