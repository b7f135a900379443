// The till's returns and exchanges: the sold lines a return may take, a
// sale's payments, and the exchange of a line's serial in a unit of the shop.
#include "business/documents/number_service.h"
#include "business/stock/stock_moves.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

// The returns grid's columns; Amount is what is left of the line, and
// BillMoney the money of what is left (its share of the line's amount, so
// that a discount stays with the pieces).
const char* const kLineColumns =
    "SELECT IID, Ck, ProductID, ProductName, ProductType, GG, Unit, Ph, Ys, Size, InPrice, StorePrice, Price, Zk, "
    "ZkMoney, COALESCE(Amount, 0) - COALESCE(BackAmount, 0) AS Amount, "
    "CASE WHEN COALESCE(BackAmount, 0) = 0 THEN BillMoney "
    "ELSE ROUND(BillMoney * (Amount - BackAmount) * 1.0 / Amount, 2) END AS BillMoney, BillNO, NDate "
    "FROM T_BillDetail ";

Rows rowsOf(const QString& sql, const QList<Value>& params)
{
    Rows r;
    r.ok = db().select(sql, params, r.rows) == 0;
    if (!r.ok) {
        r.error = db().sqlErrText();
        r.rows.clear();
    }
    return r;
}

// sql's %1 takes the shop's condition, bound after params.
Rows shopRead(const QString& sql, QList<Value> params)
{
    const brix::ShopScope shop = brix::shopScope();
    shop.bind(params);
    return rowsOf(sql.arg(shop.andCond()), params);
}

// Exchange numbers: "HH", the year and month, four digits, within the shop.
bizcore::NumberRule exchangeRule()
{
    bizcore::NumberRule r;
    r.kind = QStringLiteral("exchange");
    r.table = QStringLiteral("T_Bill_Hh");
    r.column = QStringLiteral("BillNO");
    r.kindPrefix = QStringLiteral("HH");
    r.fixedLength = 4;
    r.fixedPattern = QStringLiteral("[年][月][流水号]");
    return r;
}

QString text(const Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
Decimal number(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// A statement and its values.
struct Statement {
    QString sql;
    QList<Value> params;
};

// Fills a grid whose columns stand in the statement's order straight from
// the engine's rows.
bool retrieveInto(rt::DataStore& grid, const Statement& st, QString* error, rt::Transaction& t = db())
{
    grid.setTransObject(t);
    const bool ok = grid.setSQLSelect(st.sql, st.params) == 1 && grid.retrieve() >= 0;
    if (!ok) {
        if (error)
            *error = t.sqlErrText();
        grid.reset();
    }
    grid.setTransObject(db());
    return ok;
}

Statement paymentStatement(const PaymentFilter& f, const brix::ShopScope& shop)
{
    QString sql = QStringLiteral("SELECT BillNO, BillDate, Zje, Ml, Yfje, Xj, Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzffs, "
                                 "Qtzfje, SalesmanName, RcdMan, Rem, CustID, CustName, RegID FROM T_BillOutPay "
                                 "WHERE BillDate >= ? AND BillDate <= ? AND PayFlag = 0");
    QList<Value> params{f.from, f.to};
    auto equal = [&](const char* column, const QString& value) {
        if (value.isEmpty())
            return;
        sql += QStringLiteral(" AND %1 = ?").arg(QString::fromLatin1(column));
        params << value;
    };
    equal("CustID", f.card.trimmed());
    equal("RcdMan", f.cashier.trimmed());
    equal("SalesmanName", f.salesman.trimmed());
    const QString closing = f.closing.trimmed();
    if (closing == QStringLiteral("未结账"))
        sql += QStringLiteral(" AND COALESCE(IsEndDay, 0) = 0");
    else if (closing == QStringLiteral("已结账"))
        sql += QStringLiteral(" AND IsEndDay = 1");
    else if (!closing.isEmpty()) {
        sql += QStringLiteral(" AND EndDayTime = ?");
        params << QDateTime::fromString(closing, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (f.store != QStringLiteral("全部")) {
        sql += QStringLiteral(" AND COALESCE(Ck, ?) = ?");
        params << QStringLiteral("") << (f.store.isEmpty() ? QStringLiteral("") : f.store);
    }
    shop.bind(params);
    // Every shop's payments stay apart, each with its shop: their numbers
    // repeat from shop to shop. The shops in their codes' order as numbers
    // (2 before 10), as the shop box lists them.
    return {sql + shop.andCond() + QStringLiteral(" ORDER BY BillDate, length(RegID), RegID, IID"), params};
}

Statement trailStatement(const QString& typed, bool purchasePrices)
{
    const brix::ShopScope shop = brix::shopScope();
    const QString like = u'%' + typed;
    const QString none = QStringLiteral("");
    // The fixed texts of each arm are bound as well: no value in the text.
    const QString text8 = QStringLiteral("CAST(? AS VARCHAR(8))"), text50 = QStringLiteral("CAST(? AS VARCHAR(50))");
    const QString tail = QStringLiteral(" WHERE Ph LIKE ?") + shop.andCond();
    const QString sql =
        QStringLiteral("SELECT NDate, Ck, CASE WHEN Amount > 0 THEN %1 ELSE %1 END AS WorkType, BillNO, ProductName, "
                       "GG, Ys, Size, Ph, Amount, SuppName AS CustName, 1 AS SortID, %3 AS Price, Rem "
                       "FROM T_BillInDetail%4 UNION ALL "
                       "SELECT NDate, Ck, %1 AS WorkType, BillNO, ProductName, GG, Ys, Size, Ph, Amount, "
                       "%2 AS CustName, 2 AS SortID, Price, Rem FROM T_BillPdDetail%4 UNION ALL "
                       "SELECT NDate, Ck, %1 AS WorkType, BillNO, ProductName, GG, Ys, Size, Ph, Amount, "
                       "Drck AS CustName, 3 AS SortID, Price, Rem FROM T_BillDbDetail%4 UNION ALL "
                       "SELECT NDate, Ck, %1 AS WorkType, BillNO, ProductName, GG, Ys, Size, Ph, Amount, "
                       "CustName, 4 AS SortID, Price, Rem FROM T_BillDetail%4 UNION ALL "
                       "SELECT NDate, Ck, %1 AS WorkType, BillNO, Rem1 AS ProductName, %2 AS GG, %2 AS Ys, "
                       "%2 AS Size, OrderNO AS Ph, 1 AS Amount, CustName, 5 AS SortID, 0 AS Price, Rem "
                       "FROM T_Bill_Wx WHERE OrderNO LIKE ?%5 ORDER BY SortID, NDate, BillNO")
            .arg(text8, text50, purchasePrices ? QStringLiteral("InPrice") : QStringLiteral("0"), tail, shop.andCond());
    QList<Value> params{QStringLiteral("产品入库"), QStringLiteral("退货管理"), like};
    shop.bind(params);
    params << QStringLiteral("库存修改") << none << like;
    shop.bind(params);
    params << QStringLiteral("仓库调拔") << like;
    shop.bind(params);
    params << QStringLiteral("商品销售") << like;
    shop.bind(params);
    params << QStringLiteral("商品维修") << none << none << none << like;
    shop.bind(params);
    return {sql, params};
}

} // namespace

bool ShopDataService::payments(const PaymentFilter& f, rt::DataStore& grid, QString* error) const
{
    const brix::ShopScope shop = chosenScope();
    // On the office's report connection: the standby's where there is one.
    return brix::readReport(
        m_shop, [&](rt::Transaction& t) { return retrieveInto(grid, paymentStatement(f, shop), error, t); });
}

Rows ShopDataService::soldLines(const QString& text) const
{
    return shopRead(QString::fromUtf8(kLineColumns)
                        + QStringLiteral("WHERE (ProductID = ? OR ProductName LIKE ? OR Ph LIKE ?) "
                                         "AND Amount > 0 AND COALESCE(IsCancel, 0) = 0%1 ORDER BY IID"),
                    {text, u'%' + text + u'%', text + u'%'});
}

Rows ShopDataService::soldLinesOfSale(const QString& billNo) const
{
    return shopRead(QString::fromUtf8(kLineColumns)
                        + QStringLiteral("WHERE BillNO = ? AND Amount > 0 AND COALESCE(IsCancel, 0) = 0%1 "
                                         "ORDER BY SortID, IID"),
                    {billNo});
}

ExchangeOutcome ShopDataService::exchangeSerial(qint64 lineIid, const QString& newSerial) const
{
    const QString serial = newSerial.trimmed();
    ExchangeOutcome out;
    QString missing;
    brix::ShopUnit unit(db());
    const bool committed = unit.run([&](brix::ShopUnit& u) {
        const brix::ShopScope& shop = u.shop();
        missing.clear();
        u.failing(QStringLiteral("换货没有成功！"));
        // The line and the serial's stock as they are now, under the lock:
        // another till may have taken either since the grid was filled.
        // With each its address's stock rows, which the exchange moves.
        const rt::Transaction::Query back = bizcore::StockMoves::rowsColumns(QStringLiteral("d"), QStringLiteral("Ck"),
                                                                             QStringLiteral("ProductID"), shop);
        const int lineAt = u.read(
            {QStringLiteral("SELECT d.Ck, d.BillNO, d.ProductID, d.ProductName, d.GG, d.Ph, d.Ys, d.Size, d.InPrice, "
                            "d.Price, COALESCE(d.Amount, 0) - COALESCE(d.BackAmount, 0), %1 FROM T_BillDetail d "
                            "WHERE d.IID = ? AND COALESCE(d.IsCancel, 0) = 0%2")
                 .arg(back.sql, shop.andCond(QStringLiteral("d"))),
             shop.bound(QList<Value>(back.params) << lineIid)});
        // No serial typed is no serial in stock, though stock without one is.
        int itemAt = -1;
        if (!serial.isEmpty()) {
            const rt::Transaction::Query given = bizcore::StockMoves::rowsColumns(
                QStringLiteral("s"), QStringLiteral("Ck"), QStringLiteral("PID"), shop);
            QList<Value> p = given.params;
            p << lineIid;
            shop.bind(p);
            p << serial;
            shop.bind(p);
            itemAt = u.read({QStringLiteral("SELECT s.PID, s.PName, s.Gg, s.Ph, s.Ys, s.Size, %1 FROM T_Store s WHERE "
                                            "s.Ck = (SELECT Ck FROM T_BillDetail WHERE IID = ?%2) AND s.Ph = ? AND "
                                            "s.Amount > 0%3 ORDER BY s.IID LIMIT 1")
                                 .arg(given.sql, shop.andCond(), shop.andCond(QStringLiteral("s"))),
                             p});
        }
        const QDateTime now = rt::now();
        QList<std::pair<QString, int>> proposal;
        for (const bizcore::NumberService::Read& r :
             bizcore::NumberService::proposalReads(exchangeRule(), now.date(), shop))
            proposal.append({r.name, u.read(r.query)});
        u.keys(QStringLiteral("T_Bill_Hh"));
        u.writes({QStringLiteral("T_Bill_Hh")});
        if (!u.send())
            return false;

        const QList<Value> line = u.first(lineAt);
        if (line.isEmpty()) {
            missing = QStringLiteral("销售记录不存在或已作废。");
            return false;
        }
        const QString ck = text(line.value(0));
        const Decimal left = number(line.value(10));
        if (left.sign() <= 0)
            return u.refuse(QStringLiteral("该商品已经全部退货，不能换货！"));
        const QList<Value> item = u.first(itemAt);
        if (item.isEmpty())
            return u.refuse(QStringLiteral("仓库【%1】中没有【%2】这个串号，请重新选择！").arg(ck, serial));
        bizcore::NumberService::Answers proposed;
        for (const auto& [name, at] : proposal)
            proposed.insert(name, u.answer(at));
        const bizcore::ProposedNumber no =
            bizcore::NumberService::proposeFrom(exchangeRule(), now.date(), shop, proposed);
        const qint64 iid = u.key(QStringLiteral("T_Bill_Hh"));
        if (!no.ok || iid <= 0)
            return false;
        out.billNo = no.billNo;
        const QString pid = text(line.value(2)), ys = text(line.value(6)), size = text(line.value(7)),
                      ph = text(line.value(5));
        const QString newPid = text(item.value(0)), newYs = text(item.value(4)), newSize = text(item.value(5)),
                      newPh = text(item.value(3));
        rt::RowWriter hh(db(), QStringLiteral("T_Bill_Hh"));
        hh.set("IID", iid)
            .set("BillNO", no.billNo)
            .set("NDate", QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
        hh.set("SellBillNO", text(line.value(1))).set("ProductID", pid).set("ProductName", text(line.value(3)));
        hh.set("Gg", text(line.value(4))).set("Ph", ph).set("Ys", ys).set("Size", size);
        hh.set("New_ProductID", newPid).set("New_ProductName", text(item.value(1))).set("New_Gg", text(item.value(2)));
        hh.set("New_Ph", newPh).set("New_Ys", newYs).set("New_Size", newSize).set("RcdName", gs_username);
        if (!u.insertLater(hh))
            return false;
        // The line now names the item handed out; quantity and money stay.
        // The texts cast: a blank colour or size asks the server no type.
        const QString t = QStringLiteral("CAST(? AS VARCHAR(255))");
        if (!u.later(QStringLiteral("UPDATE T_BillDetail SET ProductID = %2, ProductName = %2, GG = %2, Ph = %2, "
                                    "Ys = %2, Size = %2 WHERE IID = ?%1")
                         .arg(QStringLiteral("%1"), t),
                     {newPid, text(item.value(1)), text(item.value(2)), newPh, newYs, newSize, lineIid}, 1))
            return false;
        // The item back into its address, the one handed out from its own,
        // by the stock rule's moves: relative, guarded to change exactly the
        // rows read. The line keeps its sale's date, often before the kept
        // figures of both items' stock: those go, so that their next
        // recount counts from the lines, as the repair desk's saves leave
        // theirs.
        const Decimal cost = number(line.value(8)), price = number(line.value(9));
        const StockChange returned{ck, pid, ys, size, ph, left, cost, price};
        const StockChange handed{ck, newPid, newYs, newSize, newPh, Decimal(0) - left, cost, price};
        bizcore::StockMoves moves;
        moves.add(returned);
        moves.add(handed);
        const QList<bizcore::StockMoves::Rows> rows = moves.rowsOf(
            {{returned, bizcore::StockMoves::rowsAt(line, 11)}, {handed, bizcore::StockMoves::rowsAt(item, 6)}});
        return moves.write(u, rows, {.step = QStringLiteral("换货没有成功！"), .madeFailure = [](const QString& why) {
                                         return QStringLiteral("换货没有成功！") + why;
                                     }});
    });
    if (committed) {
        out.ok = true;
        return out;
    }
    out.billNo.clear();
    out.refused = unit.refused();
    const QString held = heldText();
    out.message = out.refused ? unit.refusal()
        : !held.isEmpty()     ? held
                          : QStringLiteral("换货没有成功！") + (missing.isEmpty() ? db().sqlErrText() : missing);
    return out;
}

Rows ShopDataService::paymentLines(const QString& billNo) const
{
    return chosenRead(
        QStringLiteral("SELECT ProductID, ProductName, ProductType, GG, Ph, Ys, Size, Price, Zk, ZkMoney, "
                       "Amount, BillMoney, Rem FROM T_BillDetail WHERE BillNO = ?%1 ORDER BY SortID, IID"),
        {billNo});
}

Rows ShopDataService::dayReport(const QString& cashier, const QDateTime& from, const QDateTime& to) const
{
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> params{cashier, from, to};
    shop.bind(params);
    params << cashier << from << to;
    shop.bind(params);
    // A sum of nothing stays empty, shown blank; the layout's total counts it as 0.
    return rowsOf(QStringLiteral("SELECT SUM(Yfje) AS Yfje, SUM(Xj) AS Xj, SUM(Hyk) AS Hyk, SUM(Yhq) AS Yhq, "
                                 "SUM(Qtzfje) AS Qtzfje, "
                                 "(SELECT SUM(CzMoney) FROM T_Recharge WHERE RcdMan = ? "
                                 "AND IsEndDay = 1 AND EndDayTime >= ? AND EndDayTime <= ?%1) AS Hycz "
                                 "FROM T_BillOutPay WHERE RcdMan = ? AND PayFlag = 0 AND IsEndDay = 1 "
                                 "AND EndDayTime >= ? AND EndDayTime <= ?%1")
                      .arg(shop.andCond()),
                  params);
}

bool ShopDataService::serialTrail(const QString& typed, bool purchasePrices, rt::DataStore& grid, QString* error) const
{
    return retrieveInto(grid, trailStatement(typed, purchasePrices), error);
}

} // namespace pos
