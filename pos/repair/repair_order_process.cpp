#include "pos/repair/repair_order_process.h"

#include "business/documents/number_service.h"
#include "business/stock/stock_moves.h"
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
// same address, else the stock row's, else the product's (costs: as read
// for every line at once, by address).
Decimal hiddenCost(const rt::RowSet& stored, const QHash<QStringList, Decimal>& costs, const QStringList& key)
{
    for (int r = 1; r <= stored.rowCount(); ++r)
        if (text(stored.value(r, 2)).trimmed() == key.at(0) && text(stored.value(r, 3)).trimmed() == key.at(1)
            && text(stored.value(r, 4)).trimmed() == key.at(2) && text(stored.value(r, 5)).trimmed() == key.at(3))
            return stored.value(r, 7).toDecimal();
    return costs.value(key, Decimal(0));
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
    order.loaded = loadedOrder(head, stored);
    return true;
}

ProcessedOrder::Loaded loadedOrder(const Rows& head, const Rows& lines)
{
    ProcessedOrder::Loaded l;
    l.store = text(head.first(QStringLiteral("Ck")));
    l.custId = text(head.first(QStringLiteral("CustID"))).trimmed();
    for (int r = 1; r <= lines.count(); ++r) {
        auto cell = [&](const char* c) { return text(lines.value(r, QString::fromLatin1(c))).trimmed(); };
        const Value amount = lines.value(r, QStringLiteral("Amount"));
        l.parts.append({text(lines.value(r, QStringLiteral("Ck"))), cell("ProductID"), cell("Ys"), cell("Size"),
                        cell("Ph"), amount.isNull() ? Decimal(0) : amount.toDecimal(), {}, {}});
    }
    return l;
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
        return refused(bizcore::noLinesText(), QString());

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

    const QString custId = in.custId.trimmed();
    // The lines' addresses as saved: product, colour, size, batch.
    auto addressOf = [&](int r) {
        return QStringList{lines.getItemString(r, QStringLiteral("productid")).trimmed(),
                           lines.getItemString(r, QStringLiteral("ys")).trimmed(),
                           lines.getItemString(r, QStringLiteral("size")).trimmed(),
                           lines.getItemString(r, QStringLiteral("ph")).trimmed()};
    };

    // Its rules, each a step of the store's save: with the lock the stored
    // copy, its lines and whether a new number is taken, and where the desk
    // loaded the order with its stamp what they decide too (the products
    // held, the stock rows, the costs, the customer's kept totals), else in
    // a trip after them; then every write with the commit.
    bizcore::DocumentStoreSpec s = RepairStore::spec();
    s.generateCodes = true;
    s.together = true;
    if (custId.isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
        s.alsoKeys << QStringLiteral("T_Customer");
    }
    s.keptColumns = kKept;
    if (in.editor) {
        for (const char* c : {"Ck", "PayType", "PayTypeName", "SendDate", "Rem10", "Rem13"})
            s.keptColumns.removeAll(QString::fromLatin1(c));
        s.keptColumns << QStringLiteral("Config") << QStringLiteral("ReturnFactory") << QStringLiteral("ReceFactory");
    }
    // The copy the desk loaded is the stored one while its stamp holds.
    const bool ahead = in.loaded.has_value() && in.stamp.has_value();
    // The store the saved parts leave: the editor's, else the stored one.
    auto storeOf = [&](SaveContext& c) {
        return in.editor ? in.editor->ck
                         : (ahead ? in.loaded->store : text(c.storedValue(QStringLiteral("Ck"))));
    };
    s.storedColumns = {QStringLiteral("ShowNO"), QStringLiteral("IsCheck"), QStringLiteral("CustID"),
                       QStringLiteral("Ck")};
    s.lineColumns << QStringLiteral("InMoney");
    s.lineHeadColumns = {"NDate", "Ck", "CustName"};
    s.emptyMessage.clear();
    // Both customers' totals planned with the lock where the desk's copy
    // names the stored one.
    s.planPartner = true;

    const QString kNumber = QStringLiteral("number"), kStoredLines = QStringLiteral("stored lines"),
                  kHeld = QStringLiteral("held"), kStock = QStringLiteral("stock"), kCosts = QStringLiteral("costs");
    // Ck, ProductID, Ys, Size, Ph, Amount, InPrice of the lines stored at the save.
    auto storedLinesRead = [](SaveContext& c) {
        QList<Value> p{c.doc.key};
        c.shop.bind(p);
        c.shop.bind(p);
        return rt::Transaction::Query{
            QStringLiteral("SELECT Ck, ProductID, Ys, Size, Ph, Amount, InPrice FROM T_BillWxDetail WHERE BillNO = "
                           "(SELECT BillNO FROM T_Bill_Wx WHERE IID = ?%1)%1")
                .arg(c.shop.andCond()),
            p};
    };
    // The stored lines' parts go back where they left, the saved ones leave
    // the order's store: one change per address, nothing for a net 0.
    bizcore::StockMoves stock;
    QStringList codes;
    QList<QStringList> costed;
    auto moves = [&](SaveContext& c, const QList<StockChange>& back) {
        // Each attempt's own: a unit run again must not move them twice.
        stock = bizcore::StockMoves();
        codes.clear();
        costed.clear();
        const QString ck = storeOf(c);
        for (StockChange part : back)
            if (movesStock(part.productId)) {
                codes << part.productId;
                stock.add(part);
            }
        for (int r = 1; r <= c.lineCount; ++r) {
            const QStringList key = addressOf(r);
            codes << key.at(0);
            if (movesStock(key.at(0)))
                stock.add({ck,
                           key.at(0),
                           key.at(1),
                           key.at(2),
                           key.at(3),
                           Decimal() - lines.getItemDecimal(r, QStringLiteral("amount")),
                           {},
                           {}});
            if (in.costHidden && !costed.contains(key))
                costed << key;
        }
        QList<bizcore::SaveRead> reads;
        reads.append({QStringLiteral("lines"), RepairStore::heldProductsRead(codes, c.shop), s.steps.lines, kHeld});
        if (const std::optional<rt::Transaction::Query> q = stock.read(c.shop))
            reads.append({QStringLiteral("stock"), *q, s.steps.lines, kStock});
        if (!costed.isEmpty())
            reads.append({QStringLiteral("lines"), RepairStore::costsRead(ck, costed, c.shop), s.steps.lines, kCosts});
        return reads;
    };
    // The stored lines as parts going back.
    auto partsOf = [](const rt::RowSet& stored) {
        QList<StockChange> parts;
        for (int r = 1; r <= stored.rowCount(); ++r)
            parts.append({text(stored.value(r, 1)), text(stored.value(r, 2)).trimmed(),
                          text(stored.value(r, 3)).trimmed(), text(stored.value(r, 4)).trimmed(),
                          text(stored.value(r, 5)).trimmed(), stored.value(r, 6).toDecimal(), {}, {}});
        return parts;
    };
    s.reads = [&](SaveContext& c) {
        QList<bizcore::SaveRead> reads{
            {QStringLiteral("number"),
             {QStringLiteral("SELECT COUNT(*) FROM T_Bill_Wx WHERE BillNO = ? AND IID <> ?") + c.shop.andCond(),
              c.shop.bound({c.billNo, c.doc.key})},
             s.steps.number,
             kNumber},
            {QStringLiteral("stored"), storedLinesRead(c), s.steps.stored, kStoredLines}};
        if (ahead)
            reads += moves(c, in.loaded->parts);
        return reads;
    };
    s.storedReads = [&](SaveContext& c) {
        return ahead ? QList<bizcore::SaveRead>{} : moves(c, partsOf(c.answer(kStoredLines)));
    };
    // What the decisions read: with the lock, or in the trip after it.
    auto decided = [&](SaveContext& c, const QString& name) -> const rt::RowSet& {
        return ahead ? c.answer(name) : c.storedAnswer(name);
    };
    // The parts of a line set, summed per address, in one order.
    auto tally = [](const QList<StockChange>& parts) {
        QMap<QStringList, Decimal> sums;
        for (const StockChange& p : parts)
            sums[{p.store.trimmed(), p.productId.trimmed().toLower(), p.colour.trimmed().toLower(),
                  p.size.trimmed().toLower(), p.batch.trimmed().toLower()}] += p.quantity;
        return sums;
    };
    s.checkStored = [&](SaveContext& c) {
        if (c.storedValue(QStringLiteral("IsCheck")).toString() == QStringLiteral("已审核"))
            return c.refuse(QStringLiteral("该单据已经审核，请反审核后再进行修改！"), true);
        // The desk's copy decided the reads: the stored one must be it.
        if (ahead
            && ((!in.editor && text(c.storedValue(QStringLiteral("Ck"))) != in.loaded->store)
                || tally(partsOf(c.answer(kStoredLines))) != tally(in.loaded->parts))) {
            c.out.step = QStringLiteral("stamp");
            return c.refuse(bizcore::DocumentStore::changedText(), true);
        }
        return true;
    };
    s.checkHead = [&](SaveContext& c) {
        if (!c.stored)
            return c.refuse(QStringLiteral("该单据已经不存在，不能保存！"), true);
        // A new number is the order's own once no other order holds it.
        if (c.billNo != c.storedBillNo && c.answer(kNumber).value(1, 1).toLong() > 0)
            return c.refuse(s.numberInUse, true);
        if (c.partnerId.isEmpty())
            c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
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
    QSet<QString> held; // the products the shop holds (lower case)
    QHash<QStringList, Decimal> costs;
    s.checkLines = [&](SaveContext& c) {
        held = RepairStore::heldFrom(decided(c, kHeld));
        if (costed.isEmpty())
            return true;
        costs = RepairStore::costsFrom(costed, decided(c, kCosts));
        return true;
    };
    s.fillLine = [&](SaveContext& c, int row, rt::RowWriter& line) {
        line.set("CustID", c.partnerId).set("SalesmanID", in.salesman).set("RcdMan", in.linkMan);
        if (!held.contains(lines.getItemString(row, QStringLiteral("productid")).trimmed().toLower())) {
            RepairStore::writeServiceProfit(line, lines.getItemDecimal(row, QStringLiteral("billmoney")), true);
            return true;
        }
        if (in.costHidden) {
            const Decimal cost = hiddenCost(c.answer(kStoredLines), costs, addressOf(row));
            const Decimal inMoney = (lines.getItemDecimal(row, QStringLiteral("amount")) * cost).round(2);
            line.set("InPrice", Value(cost)).set("InMoney", Value(inMoney));
            line.set("Lr", Value(lines.getItemDecimal(row, QStringLiteral("billmoney")) - inMoney));
        }
        return true;
    };
    // A line of no product on file (a service, a code the save made) is no stock.
    s.stockRule = bizcore::DocumentStoreSpec::StockRule::ByAddress;
    s.stock = [&](SaveContext& c) {
        return stock.isEmpty()
            || stock.write(
                c.unit, stock.rowsIn(decided(c, kStock)),
                {.step = QStringLiteral("stock"), .refusal = QStringLiteral("调整库存失败！"), .products = &held},
                c.refusing());
    };
    s.afterLines = [&](SaveContext& c) {
        // The payments are the order's under its shown number.
        const QString before = RepairStore::paymentKey(text(c.storedValue(QStringLiteral("ShowNO"))));
        const QString after = RepairStore::paymentKey(c.showNo);
        c.unit.failing(QStringLiteral("payment"));
        if (before != after
            && !c.unit.later(QStringLiteral("UPDATE T_BillOutPay SET BillNO = CAST(? AS TEXT) WHERE BillNO = CAST(? "
                                            "AS TEXT)")
                                 + c.shop.andCond(),
                             c.shop.bound({after, before})))
            return false;
        // Both customers' totals: the order's rows count in neither and its
        // payments keep their customer and date, so nothing of theirs moved
        // before the save's own month and they are rebuilt from there.
        const Value since(c.doc.now);
        c.recalc.addCustomer(c.storedValue(QStringLiteral("CustID")), since);
        c.recalc.addCustomer(Value(c.partnerId), since);
        return true;
    };

    bizcore::StoredDocument doc;
    doc.isNew = false;
    doc.key = in.iid;
    doc.stamp = in.stamp;
    // The stored customer's totals planned with the lock too, where the
    // desk's copy names another.
    if (ahead)
        doc.storedPartner = in.loaded->custId;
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
