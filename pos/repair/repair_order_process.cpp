#include "pos/repair/repair_order_process.h"

#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "pos/repair/repair_store.h"
#include "pos/service/shop_data_service.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QMap>
#include <QSet>

using bizcore::SaveContext;
using bizcore::StoreOutcome;
using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

// What the window has no field for stays as stored.
const QStringList kKept{"Jd",          "NDate",      "BillDate", "SendDate", "SalesmanID", "CarID",      "PayType",
                        "PayTypeName", "Rem10",      "Rem13",    "Rem15",    "YsMoney",    "Zk",         "ZkMoney",
                        "YfMoney",     "PayMoney",   "QkMoney",  "Sales",    "PreArrears", "SumArrears", "Ck",
                        "RcdMan",      "BillStatus", "IsCheck",  "IsSk",     "IsPrint",    "CheckMan",   "ScType"};

// A stock address and the quantity the lines hold there.
using StockKey = QStringList; // store, product, colour, size, batch

const Value kZeroMoney{Decimal(0)};

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }

bool movesStock(const QString& product) { return !product.isEmpty() && product != u"0"; }

StoreOutcome refused(const QString& message, const QString& focus = QStringLiteral("sle_cust"))
{
    StoreOutcome o;
    o.message = message;
    o.translate = true;
    o.focus = focus;
    o.step = QStringLiteral("check");
    return o;
}

// A line's cost where the user may not see it: the stored line's of the
// same address, else the stock row's, else the product's.
Decimal hiddenCost(const rt::RowSet& stored, const QString& store, const QStringList& key)
{
    for (int r = 1; r <= stored.rowCount(); ++r)
        if (text(stored.value(r, 2)).trimmed() == key.at(0) && text(stored.value(r, 3)).trimmed() == key.at(1)
            && text(stored.value(r, 4)).trimmed() == key.at(2) && text(stored.value(r, 5)).trimmed() == key.at(3))
            return stored.value(r, 7).toDecimal();
    return RepairStore::stockCost(store, key, brix::shopScope());
}

} // namespace

bool readProcessedOrder(const QString& iid, ProcessedOrder& order, rt::DataStore& lines)
{
    const ShopDataService service;
    const std::optional<qint64> stamp = bizcore::DocumentStore::storedStamp(QStringLiteral("T_Bill_Wx"), iid);
    const Rows head = service.repairOrder(iid);
    if (!head.found())
        return false;
    auto s = [&](const QString& c) { return text(head.first(c)); };
    order.iid = iid;
    order.stamp = stamp;
    order.billNo = s(QStringLiteral("BillNO"));
    order.showNo = s(QStringLiteral("ShowNO"));
    order.date = head.first(QStringLiteral("NDate")).toDateTime().date();
    order.custId = s(QStringLiteral("CustID"));
    order.custName = s(QStringLiteral("CustName"));
    order.address = s(QStringLiteral("Address"));
    order.linkMan = s(QStringLiteral("LinkMan"));
    order.tel = s(QStringLiteral("Tel"));
    order.salesman = s(QStringLiteral("SalesmanName"));
    order.orderNo = s(QStringLiteral("OrderNO"));
    order.rem = s(QStringLiteral("Rem"));
    order.config = s(QStringLiteral("Config"));
    for (int i = 0; i < 14; ++i)
        order.rems[static_cast<size_t>(i)] = s(QStringLiteral("Rem%1").arg(i + 1));
    order.returnFactory = s(QStringLiteral("ReturnFactory"));
    order.receFactory = s(QStringLiteral("ReceFactory"));
    const Rows stored = service.repairOrderLines(order.billNo);
    if (!stored.ok)
        return false;
    lines.reset();
    copyRows(stored, lines);
    order.lines = &lines;
    return true;
}

void tidyRepairLines(rt::DataStore& lines)
{
    for (int r = 1; r <= lines.rowCount();) {
        if (lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty())
            lines.deleteRow(r);
        else
            ++r;
    }
    if (lines.rowCount() == 0) {
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), QStringLiteral("0"));
        lines.setItem(r, QStringLiteral("productname"), QString());
    }
}

StoreOutcome saveProcessedOrder(const ProcessedOrder& in)
{
    if (in.billNo.isEmpty())
        return refused(QStringLiteral("单号不能为空！"));
    if (in.custName.trimmed().isEmpty())
        return refused(QStringLiteral("客户名称不能为空！"));
    if (!in.lines)
        return refused(QStringLiteral("产品数据不允许为空！"), QString());

    // The lines as they will be stored: numbered, no batch null, and a
    // profit the grid left empty (a service typed in without a cost) 0.
    rt::DataStore& lines = *in.lines;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        lines.setItem(r, QStringLiteral("sortid"), r);
        if (lines.getItem(r, QStringLiteral("ph")).isNull())
            lines.setItem(r, QStringLiteral("ph"), QString());
        if (lines.getItem(r, QStringLiteral("lr")).isNull())
            lines.setItem(r, QStringLiteral("lr"), kZeroMoney);
    }
    Decimal total;
    for (int r = 1; r <= lines.rowCount(); ++r)
        total += lines.getItemDecimal(r, QStringLiteral("billmoney"));

    bizcore::DocumentStoreSpec s = RepairStore::spec();
    s.generateCodes = true;
    s.keptColumns = kKept;
    if (in.editor) {
        for (const char* c : {"Ck", "PayType", "PayTypeName", "SendDate", "Rem10", "Rem13"})
            s.keptColumns.removeAll(QString::fromLatin1(c));
        s.keptColumns << QStringLiteral("Config") << QStringLiteral("ReturnFactory") << QStringLiteral("ReceFactory");
    }
    // The store the saved parts leave: the editor's, else the stored one.
    auto storeOf = [&](SaveContext& c) {
        return in.editor ? in.editor->ck : text(c.storedValue(QStringLiteral("Ck")));
    };
    s.storedColumns = {QStringLiteral("ShowNO"), QStringLiteral("IsCheck"), QStringLiteral("CustID")};
    s.lineColumns << QStringLiteral("InMoney");
    s.lineHeadColumns = {"NDate", "Ck", "CustName"};
    s.emptyMessage.clear();

    rt::RowSet stored; // Ck, ProductID, Ys, Size, Ph, Amount, InPrice of the lines stored at the save
    s.checkStored = [&](SaveContext& c) {
        if (c.storedValue(QStringLiteral("IsCheck")).toString() == QStringLiteral("已审核"))
            return c.refuse(QStringLiteral("该单据已经审核，请反审核后再进行修改！"), true);
        // The stock moves back from the lines stored now.
        if (db().select(QStringLiteral("SELECT Ck, ProductID, Ys, Size, Ph, Amount, InPrice FROM T_BillWxDetail "
                                       "WHERE BillNO = ?")
                            + c.shop.andCond(),
                        c.shop.bound({c.storedBillNo}), stored)
            == -1)
            return c.fail(QStringLiteral("stored"), s.steps.stored);
        return true;
    };
    s.checkHead = [&](SaveContext& c) {
        if (!c.stored)
            return c.refuse(QStringLiteral("该单据已经不存在，不能保存！"), true);
        // A new number is the order's own once no other order holds it.
        if (c.billNo != c.storedBillNo) {
            QList<Value> n;
            if (db().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Wx WHERE BillNO = ? AND IID <> ?")
                                    + c.shop.andCond(),
                                c.shop.bound({c.billNo, c.doc.key}), n)
                    != 0
                || n.isEmpty())
                return c.fail(QStringLiteral("number"), s.steps.number);
            if (n.first().toLong() > 0)
                return c.refuse(s.numberInUse, true);
        }
        if (c.partnerId.isEmpty())
            c.partnerId = bizcore::NumberService::clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"),
                                                            in.now, {}, c.shop);
        return !c.partnerId.isEmpty() || c.fail(QStringLiteral("partner"), 0);
    };
    s.prepareHead = [&](SaveContext& c) {
        c.head.set("NYear", in.date.year()).set("NMonth", in.date.month());
        c.head.set("CustName", in.custName.trimmed()).set("Address", in.address).set("LinkMan", in.linkMan);
        c.head.set("Tel", in.tel).set("SalesManname", in.salesman).set("OrderNO", in.orderNo);
        c.head.set("BillMoney", Value(total)).set("BillNum", 1).set("Rem", in.rem);
        for (int i = 0; i < 14; ++i)
            if (in.editor || (i != 9 && i != 12))
                c.head.set(QStringLiteral("Rem%1").arg(i + 1), in.rems[static_cast<size_t>(i)]);
        if (in.editor) {
            c.head.set("Ck", in.editor->ck).set("SendDate", QDateTime(in.editor->sendDate, QTime(0, 0)));
            c.head.set("PayType", in.editor->payWay.right(10).trimmed());
            c.head.set("PayTypeName", in.editor->payWay.left(20).trimmed());
        } else {
            c.head.set("Config", in.config).set("ReturnFactory", in.returnFactory).set("ReceFactory", in.receFactory);
        }
        return true;
    };
    QSet<QString> held; // the lines' products the shop holds (lower case)
    s.checkLines = [&](SaveContext& c) {
        QStringList codes;
        for (int r = 1; r <= c.lineCount; ++r)
            codes << c.lines.getItemString(r, QStringLiteral("productid")).trimmed();
        return RepairStore::heldProducts(codes, c.shop, held) || c.fail(QStringLiteral("lines"), s.steps.lines);
    };
    s.fillLine = [&](SaveContext& c, int row, rt::RowWriter& line) {
        line.set("CustID", c.partnerId).set("SalesmanID", in.salesman).set("RcdMan", in.linkMan);
        if (!held.contains(lines.getItemString(row, QStringLiteral("productid")).trimmed().toLower())) {
            RepairStore::writeServiceProfit(line, lines.getItemDecimal(row, QStringLiteral("billmoney")), true);
            return true;
        }
        if (in.costHidden) {
            const QStringList key{lines.getItemString(row, QStringLiteral("productid")).trimmed(),
                                  lines.getItemString(row, QStringLiteral("ys")).trimmed(),
                                  lines.getItemString(row, QStringLiteral("size")).trimmed(),
                                  lines.getItemString(row, QStringLiteral("ph")).trimmed()};
            const Decimal cost = hiddenCost(stored, storeOf(c), key);
            const Decimal inMoney = (lines.getItemDecimal(row, QStringLiteral("amount")) * cost).round(2);
            line.set("InPrice", Value(cost)).set("InMoney", Value(inMoney));
            line.set("Lr", Value(lines.getItemDecimal(row, QStringLiteral("billmoney")) - inMoney));
        }
        return true;
    };
    // The stored lines' parts go back where they left, the saved ones leave
    // the order's store: one change per address, nothing for a net 0.
    s.stock = [&](SaveContext& c) {
        const QString ck = storeOf(c);
        QMap<StockKey, Decimal> change;
        for (int r = 1; r <= stored.rowCount(); ++r) {
            const QString product = text(stored.value(r, 2)).trimmed();
            if (movesStock(product))
                change[{text(stored.value(r, 1)), product, text(stored.value(r, 3)).trimmed(),
                        text(stored.value(r, 4)).trimmed(), text(stored.value(r, 5)).trimmed()}] +=
                    stored.value(r, 6).toDecimal();
        }
        for (int r = 1; r <= c.lineCount; ++r) {
            const QString product = c.lines.getItemString(r, QStringLiteral("productid")).trimmed();
            if (movesStock(product))
                change[{ck, product, c.lines.getItemString(r, QStringLiteral("ys")).trimmed(),
                        c.lines.getItemString(r, QStringLiteral("size")).trimmed(),
                        c.lines.getItemString(r, QStringLiteral("ph")).trimmed()}] -=
                    c.lines.getItemDecimal(r, QStringLiteral("amount"));
        }
        // A line of no product on file (a service, a code the save made)
        // is no stock.
        QStringList codes;
        for (auto it = change.cbegin(); it != change.cend(); ++it)
            codes << it.key().at(1);
        QSet<QString> products;
        if (!RepairStore::heldProducts(codes, c.shop, products))
            return c.fail(QStringLiteral("stock"), s.steps.lines);
        const ShopDataService service;
        for (auto it = change.cbegin(); it != change.cend(); ++it) {
            if (it.value().isZero() || !products.contains(it.key().at(1).toLower()))
                continue;
            StockChange sc;
            sc.store = it.key().at(0);
            sc.productId = it.key().at(1);
            sc.colour = it.key().at(2);
            sc.size = it.key().at(3);
            sc.batch = it.key().at(4);
            sc.quantity = it.value();
            QString error;
            if (!service.adjustStock(sc, &error))
                return c.refuse(QStringLiteral("调整库存失败！") + error);
        }
        return true;
    };
    s.afterLines = [&](SaveContext& c) {
        // The payments are the order's under its shown number.
        const QString before = RepairStore::paymentKey(text(c.storedValue(QStringLiteral("ShowNO"))));
        const QString after = RepairStore::paymentKey(c.showNo);
        if (before != after
            && db().execute(QStringLiteral("UPDATE T_BillOutPay SET BillNO = ? WHERE BillNO = ?") + c.shop.andCond(),
                            c.shop.bound({after, before}))
                == -1)
            return c.refuse(QStringLiteral("数据保存失败！") + db().sqlErrText());
        bizcore::RecalcSet totals;
        totals.setShop(c.shop);
        totals.addCustomer(c.storedValue(QStringLiteral("CustID")));
        totals.addCustomer(Value(c.partnerId));
        if (!totals.run())
            return c.refuse(QStringLiteral("数据保存失败！") + totals.failure());
        return true;
    };

    bizcore::StoredDocument doc;
    doc.isNew = false;
    doc.key = in.iid;
    doc.stamp = in.stamp;
    doc.date = in.date;
    doc.now = in.now;
    doc.billNo = in.billNo;
    doc.showNo = in.showNo;
    doc.partnerId = in.custId.trimmed();
    doc.partnerName = in.custName.trimmed();
    doc.lines = &lines;
    return bizcore::DocumentStore(s).save(doc);
}

} // namespace pos
