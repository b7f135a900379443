/*
 * Loads a stored repair order for processing and saves it back through the document store.
 * readProcessedOrder fills the head fields, the line grid and a copy of what was stored;
 * saveProcessedOrder first runs taken(), then hands the store a spec whose callbacks do the reads,
 * decisions and writes. The callbacks share members, so their order matters: moves() collects
 * stock changes, product codes and addresses to cost, heldAndCosts() turns the answers into m_held
 * and m_costs, and line() and stock() work from those. m_ahead decides whether the reads rest on
 * the loaded copy or on the lines found at the save.
 */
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

// Code "0" is what tidyRepairLines puts in the row of an otherwise empty order, so it counts as no
// product, like an empty code.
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
    // The columns follow the select in storedLinesRead: 2 to 5 are ProductID, Ys, Size and Ph, 7
    // is InPrice. The key has the order addressOf gives it, and the first matching line wins.
    for (int r = 1; r <= stored.rowCount(); ++r)
        if (text(stored.value(r, 2)).trimmed() == key.at(0) && text(stored.value(r, 3)).trimmed() == key.at(1)
            && text(stored.value(r, 4)).trimmed() == key.at(2) && text(stored.value(r, 5)).trimmed() == key.at(3))
            return stored.value(r, 7).toDecimal();
    return costs.value(key, Decimal(0));
}

} // namespace

// False when the order is not found or its lines cannot be read. In the second case the head
// fields are already overwritten, while the grid is still untouched.
bool readProcessedOrder(const QString& iid, ProcessedOrder& order, rt::DataStore& lines)
{
    const ShopDataService service;
    // Taken before the head and lines: a change landing in between then leaves an older stamp
    // beside newer data. Read last, the stamp could vouch for data older than itself.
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
    // The array counts from 0 and the columns from 1, so index 9 holds Rem10.
    for (int i = 0; i < 14; ++i)
        order.rems[static_cast<size_t>(i)] = s(QStringLiteral("Rem%1").arg(i + 1));
    order.returnFactory = s(QStringLiteral("ReturnFactory"));
    order.receFactory = s(QStringLiteral("ReceFactory"));
    const Rows stored = service.repairOrderLines(order.billNo);
    if (!stored.ok)
        return false;
    lines.reset();
    copyRows(stored, lines);
    // Only the address is kept, so the caller's grid must live as long as the order is used,
    // through its save.
    order.lines = &lines;
    order.loaded = loadedOrder(head, stored);
    return true;
}

ProcessedOrder::Loaded loadedOrder(const Rows& head, const Rows& lines)
{
    ProcessedOrder::Loaded l;
    // Left untrimmed, unlike the customer, because storedUnchanged compares it with the stored
    // text as it stands. A null becomes an empty text on both sides.
    l.store = text(head.first(QStringLiteral("Ck")));
    l.custId = text(head.first(QStringLiteral("CustID"))).trimmed();
    for (int r = 1; r <= lines.count(); ++r) {
        auto cell = [&](const char* c) { return text(lines.value(r, QString::fromLatin1(c))).trimmed(); };
        const Value amount = lines.value(r, QStringLiteral("Amount"));
        l.parts.append({text(lines.value(r, QStringLiteral("Ck"))),
                        cell("ProductID"),
                        cell("Ys"),
                        cell("Size"),
                        cell("Ph"),
                        amount.isNull() ? Decimal(0) : amount.toDecimal(),
                        {},
                        {}});
    }
    return l;
}

void tidyRepairLines(rt::DataStore& lines)
{
    // After a delete the next row moves up into r, so r advances only past a row that stays.
    for (int r = 1; r <= lines.rowCount();) {
        if (lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty())
            lines.deleteRow(r);
        else
            ++r;
    }
    // An order emptied this way still keeps one row, marked with product "0" so that it moves no
    // stock.
    if (lines.rowCount() == 0) {
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), QStringLiteral("0"));
        lines.setItem(r, QStringLiteral("productname"), QString());
    }
}

namespace {

// The names the answers are fetched by. A read and the decided() or answer() call that uses it
// must share the same one.
const QString kNumber = QStringLiteral("number"), kStoredLines = QStringLiteral("stored lines"),
              kHeld = QStringLiteral("held"), kStock = QStringLiteral("stock"), kCosts = QStringLiteral("costs");

// Ck, ProductID, Ys, Size, Ph, Amount, InPrice of the lines stored at the save.
rt::Transaction::Query storedLinesRead(SaveContext& c)
{
    // The shop condition stands twice in the statement, in the subselect and outside it, so its
    // values are bound twice. The key comes first because its placeholder does.
    QList<Value> p{c.doc.key};
    c.shop.bind(p);
    c.shop.bind(p);
    return rt::Transaction::Query{
        QStringLiteral("SELECT Ck, ProductID, Ys, Size, Ph, Amount, InPrice FROM T_BillWxDetail WHERE BillNO = "
                       "(SELECT BillNO FROM T_Bill_Wx WHERE IID = ?%1)%1")
            .arg(c.shop.andCond()),
        p};
}

// The stored lines as parts going back.
QList<StockChange> partsOf(const rt::RowSet& stored)
{
    // Quantities keep their stored sign: added to the stock moves, they give back what the order
    // had taken.
    QList<StockChange> parts;
    for (int r = 1; r <= stored.rowCount(); ++r)
        parts.append({text(stored.value(r, 1)),
                      text(stored.value(r, 2)).trimmed(),
                      text(stored.value(r, 3)).trimmed(),
                      text(stored.value(r, 4)).trimmed(),
                      text(stored.value(r, 5)).trimmed(),
                      stored.value(r, 6).toDecimal(),
                      {},
                      {}});
    return parts;
}

// The parts of a line set, summed per address, in one order.
QMap<QStringList, Decimal> tally(const QList<StockChange>& parts)
{
    // Splitting, line order and, except in the store, letter case do not count as a difference:
    // lines of 2 and 3 at one address equal a single line of 5. Prices are not compared. An
    // address whose quantities sum to zero still has an entry, so it differs from one that is
    // absent.
    QMap<QStringList, Decimal> sums;
    for (const StockChange& p : parts)
        sums[{p.store.trimmed(), p.productId.trimmed().toLower(), p.colour.trimmed().toLower(),
              p.size.trimmed().toLower(), p.batch.trimmed().toLower()}] += p.quantity;
    return sums;
}

} // namespace

// Reading ahead needs both the loaded copy and its stamp; with either one absent, the deciding
// reads wait for the stored lines.
ProcessedOrderSave::ProcessedOrderSave(const ProcessedOrder& in)
    : m_in(in), m_custId(in.custId.trimmed()), m_ahead(in.loaded.has_value() && in.stamp.has_value())
{
}

// Gives a refusal, or nothing when the save may go on. It changes the caller's grid and adds to
// m_total without clearing it, so it runs once per object, before head() writes that total.
std::optional<StoreOutcome> ProcessedOrderSave::taken()
{
    if (m_in.billNo.isEmpty())
        return refused(QStringLiteral("单号不能为空！"));
    if (m_in.custName.trimmed().isEmpty())
        return refused(QStringLiteral("客户名称不能为空！"));
    if (!m_in.lines)
        return refused(bizcore::noLinesText(), QString());

    // The lines as they will be stored: numbered, no batch null, and a
    // profit the grid left empty (a service typed in without a cost) 0.
    rt::DataStore& lines = *m_in.lines;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        lines.setItem(r, QStringLiteral("sortid"), r);
        if (lines.getItem(r, QStringLiteral("ph")).isNull())
            lines.setItem(r, QStringLiteral("ph"), QString());
        // Only an empty profit is filled; one the grid already holds stays.
        if (lines.getItem(r, QStringLiteral("lr")).isNull())
            lines.setItem(r, QStringLiteral("lr"), kZeroMoney);
    }
    for (int r = 1; r <= lines.rowCount(); ++r)
        m_total += lines.getItemDecimal(r, QStringLiteral("billmoney"));
    return std::nullopt;
}

// Product, colour, size and batch of a line, trimmed, in the order that hiddenCost, the stock
// moves and the cost read count on. The store is not part of it; storeOf supplies that.
QStringList ProcessedOrderSave::addressOf(int r) const
{
    const rt::DataStore& lines = *m_in.lines;
    return QStringList{lines.getItemString(r, QStringLiteral("productid")).trimmed(),
                       lines.getItemString(r, QStringLiteral("ys")).trimmed(),
                       lines.getItemString(r, QStringLiteral("size")).trimmed(),
                       lines.getItemString(r, QStringLiteral("ph")).trimmed()};
}

// The store the new lines draw from. When reading ahead, the loaded copy has to supply it, because
// the reads are put together before the stored row has been answered; storedUnchanged later
// confirms that the two agree.
QString ProcessedOrderSave::storeOf(const SaveContext& c) const
{
    return m_in.editor ? m_in.editor->ck : (m_ahead ? m_in.loaded->store : text(c.storedValue(QStringLiteral("Ck"))));
}

// Must match where moves() was issued: from reads() its answers are among the first ones, from
// storedReads() among those of the later trip.
const rt::RowSet& ProcessedOrderSave::decided(const SaveContext& c, const QString& name) const
{
    return m_ahead ? c.answer(name) : c.storedAnswer(name);
}

// Its rules, each a step of the store's save: with the lock the stored
// copy, its lines and whether a new number is taken, and where the desk
// loaded the order with its stamp what they decide too (the products held,
// the stock rows, the costs, the customer's kept totals), else in a trip
// after them; then every write with the commit.
bizcore::DocumentStoreSpec ProcessedOrderSave::spec()
{
    // The callbacks below capture this object, so it must outlive the save that runs the spec.
    bizcore::DocumentStoreSpec s = RepairStore::spec();
    s.generateCodes = true;
    s.together = true;
    // Without a customer code the save makes one; customerCode() asks for it by this same table
    // and column.
    if (m_custId.isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
        s.alsoKeys << QStringLiteral("T_Customer");
    }
    s.keptColumns = kKept;
    // The editor has fields for these six columns, so they are written rather than kept, and the
    // three it lacks are kept instead. head() makes the same split, so a column moved here has to
    // move there too.
    if (m_in.editor) {
        for (const char* c : {"Ck", "PayType", "PayTypeName", "SendDate", "Rem10", "Rem13"})
            s.keptColumns.removeAll(QString::fromLatin1(c));
        s.keptColumns << QStringLiteral("Config") << QStringLiteral("ReturnFactory") << QStringLiteral("ReceFactory");
    }
    s.storedColumns = {QStringLiteral("ShowNO"), QStringLiteral("IsCheck"), QStringLiteral("CustID"),
                       QStringLiteral("Ck")};
    s.lineColumns << QStringLiteral("InMoney");
    s.lineHeadColumns = {"NDate", "Ck", "CustName"};
    s.emptyMessage.clear();
    // The parts move by address (stock); the order counts in no customer's
    // totals, its payments do (RepairStore::spec): both customers' planned
    // with the lock where the desk's copy names the stored one.
    s.stockRule = bizcore::DocumentStoreSpec::StockRule::ByAddress;
    s.planPartner = true;

    s.reads = [this](SaveContext& c) { return reads(c); };
    s.storedReads = [this](SaveContext& c) { return storedReads(c); };
    s.checkStored = [this](SaveContext& c) { return storedUnchanged(c); };
    s.checkHead = [this](SaveContext& c) { return numberFree(c) && customerCode(c); };
    s.prepareHead = [this](SaveContext& c) { return head(c); };
    s.checkLines = [this](SaveContext& c) { return heldAndCosts(c); };
    s.fillLine = [this](SaveContext& c, int row, rt::RowWriter& l) { return line(c, row, l); };
    s.stock = [this](SaveContext& c) { return stock(c); };
    s.afterLines = [this](SaveContext& c) { return payments(c); };
    return s;
}

// ---------------------------------------------------------------- reads

QList<bizcore::SaveRead> ProcessedOrderSave::moves(SaveContext& c, const QList<StockChange>& back)
{
    // Each attempt's own: a unit run again must not move them twice.
    m_stock = bizcore::StockMoves();
    // These two are filled by appending, so codes and addresses left from an earlier attempt would
    // otherwise be read again.
    m_codes.clear();
    m_costed.clear();
    const QString ck = storeOf(c);
    // Stored parts go back with a plus and current lines go out with a minus, so only the
    // difference counts: 3 stored and 5 now come to +3 and -5, two fewer on stock. Each part
    // returns to its own store, while the new lines draw from ck.
    for (StockChange part : back)
        if (movesStock(part.productId)) {
            m_codes << part.productId;
            m_stock.add(part);
        }
    for (int r = 1; r <= c.lineCount; ++r) {
        const QStringList key = addressOf(r);
        // Asked for even when the line moves no stock, since line() tells services from products
        // by which codes are held.
        m_codes << key.at(0);
        if (movesStock(key.at(0)))
            m_stock.add({ck,
                         key.at(0),
                         key.at(1),
                         key.at(2),
                         key.at(3),
                         Decimal() - m_in.lines->getItemDecimal(r, QStringLiteral("amount")),
                         {},
                         {}});
        // Listed once per address, however many lines share it, and only when the costs are hidden
        // from the user.
        if (m_in.costHidden && !m_costed.contains(key))
            m_costed << key;
    }
    const int step = c.spec.steps.lines;
    QList<bizcore::SaveRead> reads;
    reads.append({QStringLiteral("lines"), RepairStore::heldProductsRead(m_codes, c.shop), step, kHeld});
    if (const std::optional<rt::Transaction::Query> q = m_stock.read(c.shop))
        reads.append({QStringLiteral("stock"), *q, step, kStock});
    // With nothing to cost there is no answer under kCosts; heldAndCosts() tests the same list
    // before it asks for one.
    if (!m_costed.isEmpty())
        reads.append({QStringLiteral("lines"), RepairStore::costsRead(ck, m_costed, c.shop), step, kCosts});
    return reads;
}

QList<bizcore::SaveRead> ProcessedOrderSave::reads(SaveContext& c)
{
    // The count leaves out the order's own row, so only another order of the shop with that number
    // makes it positive.
    QList<bizcore::SaveRead> reads{
        {QStringLiteral("number"),
         {QStringLiteral("SELECT COUNT(*) FROM T_Bill_Wx WHERE BillNO = ? AND IID <> ?") + c.shop.andCond(),
          c.shop.bound({c.billNo, c.doc.key})},
         c.spec.steps.number,
         kNumber},
        {QStringLiteral("stored"), storedLinesRead(c), c.spec.steps.stored, kStoredLines}};
    // The loaded parts stand in for the stored lines, whose answer is not there yet.
    if (m_ahead)
        reads += moves(c, m_in.loaded->parts);
    return reads;
}

QList<bizcore::SaveRead> ProcessedOrderSave::storedReads(SaveContext& c)
{
    // The stored lines have been answered by now, so the parts going back come from them and not
    // from the desk.
    return m_ahead ? QList<bizcore::SaveRead>{} : moves(c, partsOf(c.answer(kStoredLines)));
}

// ---------------------------------------------------------------- decisions

bool ProcessedOrderSave::storedUnchanged(SaveContext& c)
{
    if (c.storedValue(QStringLiteral("IsCheck")).toString() == QStringLiteral("已审核"))
        return c.refuse(QStringLiteral("该单据已经审核，请反审核后再进行修改！"), true);
    // The desk's copy decided the reads: the stored one must be it.
    if (m_ahead
        && ((!m_in.editor && text(c.storedValue(QStringLiteral("Ck"))) != m_in.loaded->store)
            || tally(partsOf(c.answer(kStoredLines))) != tally(m_in.loaded->parts))) {
        // The store is compared only without an editor, because with one storeOf() never uses the
        // loaded store. The old parts carry their own stores, which the tally compares in either
        // case.
        c.out.step = QStringLiteral("stamp");
        return c.refuse(bizcore::DocumentStore::changedText(), true);
    }
    return true;
}

bool ProcessedOrderSave::numberFree(SaveContext& c)
{
    // Comes before the number test, which needs the stored number. checkHead also stops here
    // before customerCode() would make a code for an order that is gone.
    if (!c.stored)
        return c.refuse(QStringLiteral("该单据已经不存在，不能保存！"), true);
    // A new number is the order's own once no other order holds it.
    if (c.billNo != c.storedBillNo && c.answer(kNumber).value(1, 1).toLong() > 0)
        return c.refuse(c.spec.numberInUse, true);
    return true;
}

bool ProcessedOrderSave::customerCode(SaveContext& c)
{
    // A code the desk supplied is kept. The new one goes into c.partnerId, where line() and
    // payments() pick it up.
    if (c.partnerId.isEmpty())
        c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
    return !c.partnerId.isEmpty() || c.fail(QStringLiteral("partner"), 0);
}

bool ProcessedOrderSave::heldAndCosts(SaveContext& c)
{
    // Must be set before the lines are written: line() treats a product absent from this set as a
    // service, and stock() hands the set to the stock write.
    m_held = RepairStore::heldFrom(decided(c, kHeld));
    if (m_costed.isEmpty())
        return true;
    m_costs = RepairStore::costsFrom(m_costed, decided(c, kCosts));
    return true;
}

// ---------------------------------------------------------------- writes

bool ProcessedOrderSave::head(SaveContext& c)
{
    const ProcessedOrder& in = m_in;
    c.head.set("NYear", in.date.year()).set("NMonth", in.date.month());
    c.head.set("CustName", in.custName.trimmed()).set("Address", in.address).set("LinkMan", in.linkMan);
    c.head.set("Tel", in.tel).set("SalesManname", in.salesman).set("OrderNO", in.orderNo);
    // The total is the one taken() summed from the lines' billmoney, not a figure the desk passes
    // in.
    c.head.set("BillMoney", Value(m_total)).set("BillNum", 1).set("Rem", in.rem);
    // Indexes 9 and 12 are Rem10 and Rem13, which stay as stored unless the editor supplies them,
    // in step with the kept columns in spec().
    for (int i = 0; i < 14; ++i)
        if (in.editor || (i != 9 && i != 12))
            c.head.set(QStringLiteral("Rem%1").arg(i + 1), in.rems[static_cast<size_t>(i)]);
    if (in.editor) {
        c.head.set("Ck", in.editor->ck).set("SendDate", QDateTime(in.editor->sendDate, QTime(0, 0)));
        // One text carries both values: the pay type is its last 10 characters and the name its
        // first 20, each trimmed. The text has to be laid out to those widths.
        c.head.set("PayType", in.editor->payWay.right(10).trimmed());
        c.head.set("PayTypeName", in.editor->payWay.left(20).trimmed());
    } else {
        c.head.set("Config", in.config).set("ReturnFactory", in.returnFactory).set("ReceFactory", in.receFactory);
    }
    return true;
}

bool ProcessedOrderSave::line(SaveContext& c, int row, rt::RowWriter& line)
{
    const rt::DataStore& lines = *m_in.lines;
    line.set("CustID", c.partnerId).set("SalesmanID", m_in.salesman).set("RcdMan", m_in.linkMan);
    // A service line gets its profit from its billmoney and leaves here, so no hidden cost is
    // looked up for it.
    if (!m_held.contains(lines.getItemString(row, QStringLiteral("productid")).trimmed().toLower())) {
        RepairStore::writeServiceProfit(line, lines.getItemDecimal(row, QStringLiteral("billmoney")), true);
        return true;
    }
    // The grid cannot supply a cost the user may not see, so cost, cost money and profit are
    // worked out again here. With quantity 3, cost 12.50 and billmoney 50, InMoney is 37.50 and Lr
    // is 12.50.
    if (m_in.costHidden) {
        const Decimal cost = hiddenCost(c.answer(kStoredLines), m_costs, addressOf(row));
        const Decimal inMoney = (lines.getItemDecimal(row, QStringLiteral("amount")) * cost).round(2);
        line.set("InPrice", Value(cost)).set("InMoney", Value(inMoney));
        line.set("Lr", Value(lines.getItemDecimal(row, QStringLiteral("billmoney")) - inMoney));
    }
    return true;
}

// A line of no product on file (a service, a code the save made) is no stock.
bool ProcessedOrderSave::stock(SaveContext& c)
{
    // An order with nothing to move succeeds without touching stock.
    return m_stock.isEmpty()
        || m_stock.write(
            c.unit, m_stock.rowsIn(decided(c, kStock)),
            {.step = QStringLiteral("stock"), .refusal = QStringLiteral("调整库存失败！"), .products = &m_held},
            c.refusing());
}

bool ProcessedOrderSave::payments(SaveContext& c)
{
    // The payments are the order's under its shown number.
    const QString before = RepairStore::paymentKey(text(c.storedValue(QStringLiteral("ShowNO"))));
    // Payments are tied to the order by a key made from its shown number, so when that number
    // changes they must be moved to the new key or they would stay under the old one.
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
    // The customer may have been changed on the desk, so the one stored before is rebuilt along
    // with the one now written.
    c.recalc.addCustomer(c.storedValue(QStringLiteral("CustID")), since);
    c.recalc.addCustomer(Value(c.partnerId), since);
    return true;
}

// ---------------------------------------------------------------- the save

bizcore::StoredDocument ProcessedOrderSave::document() const
{
    const ProcessedOrder& in = m_in;
    bizcore::StoredDocument doc;
    // This path only updates: the order must already exist, and numberFree() refuses when its row
    // is gone.
    doc.isNew = false;
    doc.key = in.iid;
    doc.stamp = in.stamp;
    // The stored customer's totals planned with the lock too, where the
    // desk's copy names another.
    if (m_ahead)
        doc.storedPartner = in.loaded->custId;
    doc.date = in.date;
    doc.now = in.now;
    doc.billNo = in.billNo;
    doc.showNo = in.showNo;
    // May be empty here; customerCode() then fills it during the save.
    doc.partnerId = in.custId.trimmed();
    doc.partnerName = in.custName.trimmed();
    doc.lines = in.lines;
    return doc;
}

StoreOutcome saveProcessedOrder(const ProcessedOrder& in)
{
    // Stays in scope until save() returns, since the spec's callbacks work on its members. taken()
    // goes first because it numbers the lines and sums the total that the callbacks write.
    ProcessedOrderSave unit(in);
    if (const std::optional<StoreOutcome> refusal = unit.taken())
        return *refusal;
    const bizcore::DocumentStoreSpec s = unit.spec();
    return bizcore::DocumentStore(s).save(unit.document());
}

} // namespace pos
