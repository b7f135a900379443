#include "business/delivery/bill_store.h"
#include "business/delivery/bill_save.h"

#include "business/delivery/arrears_chain.h"
#include "business/documents/document_store.h"
#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock_check.h"
#include "business/stock/stock_documents.h"
#include "client/globals.h"
#include "common/money_words.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QHash>

using rt::Decimal;
using rt::Value;

namespace bizcore::delivery {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }
QString txt(const Value& v) { return v.isNull() ? QString() : v.toString(); }

// One row of a query, or an empty list when there is none or it failed.
QList<Value> row(const QString& sql, const QList<Value>& params)
{
    QList<Value> r;
    if (db().selectInto(sql, params, r) != 0)
        r.clear();
    return r;
}

// Waybill columns that the waybill window fills after the save and the note
// does not write (number, fees, countries, ticks, contact and spare fields);
// a second save of the note writes them into its fresh waybill again.
const QStringList kWaybillKept = [] {
    QStringList c{QStringLiteral("BillType"),     QStringLiteral("BillNO"),    QStringLiteral("Weight"),
                  QStringLiteral("Volume"),       QStringLiteral("Send_Code"), QStringLiteral("IsSign"),
                  QStringLiteral("Sign_Time"),    QStringLiteral("IsPrint"),   QStringLiteral("rec_country"),
                  QStringLiteral("send_country"), QStringLiteral("return_no"), QStringLiteral("accno"),
                  QStringLiteral("fee"),          QStringLiteral("bjfee"),     QStringLiteral("bjmoney"),
                  QStringLiteral("urgent"),       QStringLiteral("bagging"),   QStringLiteral("otherfee"),
                  QStringLiteral("totalfee"),     QStringLiteral("rec_mail"),  QStringLiteral("rec_qq"),
                  QStringLiteral("rec_ww"),       QStringLiteral("rec_msn"),   QStringLiteral("rec_worker")};
    for (int i = 1; i <= 10; ++i)
        c << QStringLiteral("rem%1").arg(i, 2, 10, QChar(u'0')) << QStringLiteral("check%1").arg(i, 2, 10, QChar(u'0'));
    return c;
}();

// The customer's columns a waybill's receiver takes.
rt::Transaction::Query waybillCustomerRead(const QString& custId)
{
    return {
        QStringLiteral("SELECT CustName, Province, City, Town, PhoneNO, ZipCode, Tel FROM T_Customer WHERE CustID = ?"),
        {custId}};
}

const QStringList& lineColumns()
{
    // Made once: every save and delete of a note configures its store.
    static const QStringList columns = [] {
        QStringList c{"ProductID",   "ProductName", "ProductType", "GG",      "Unit",    "GoodsLength", "GoodsWidth",
                      "GoodsHeigth", "GoodsArea",   "Amount",      "Price",   "InPrice", "InMoney",     "BillMoney",
                      "Lr",          "Rem",         "Zk",          "ZkMoney", "Bz",      "Ys",          "Sl",
                      "Ph",          "Zl",          "Zzl",         "Js",      "Bzs"};
        for (int i = 1; i <= 20; ++i)
            c << QStringLiteral("Rem%1").arg(i);
        c << QStringLiteral("CD") << QStringLiteral("Scrq") << QStringLiteral("Bzq") << QStringLiteral("Dqsj");
        // The size of the stock row the line was picked from; a grid without it
        // leaves the line none.
        c << QStringLiteral("Size");
        return c;
    }();
    return columns;
}

} // namespace

QString money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

DocumentStoreSpec storeSpec()
{
    DocumentStoreSpec s;
    s.name = QStringLiteral("送货单");
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.numbers = NumberRule::delivery();
    s.kind = DocKind::Delivery;
    s.partner = PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    // Stock and the customer's totals rebuilt from the notes; a save
    // together plans the customer's with the lock (BillSave::spec).
    s.stockRule = DocumentStoreSpec::StockRule::Rebuilt;
    s.rebuilds = true;
    s.storedColumns = {"Ck", "NDate", "BillDate", "BillStatus", "IsCheck", "IsSk", "QkMoney"};
    // Columns the editor does not own, copied into the new row as stored.
    s.keptColumns = {"IsPrint",      "CheckMan", "IsCancel", "IsPos", "TaxRate", "Tax",
                     "CashTendered", "Change",   "Jf",       "JfHj",  "HykYe"};
    s.linkedByKey = {{QStringLiteral("T_Bill_Exp"), QStringLiteral("SendBillID")}};
    // The list's texts; the editor's delete takes the plain one (deleteBill).
    s.deleteHeadFailed = QStringLiteral("删除送货单失败！2");
    s.deleteLinesFailed = QStringLiteral("删除送货单失败！3");
    s.deleteLinkedFailed = QStringLiteral("删除快递单失败！");
    s.lineColumns = lineColumns();
    s.lineHeadColumns = {"NDate", "CustID", "CustName", "SalesmanID", "Ck"};
    s.emptyTextColumns = {"GG", "Ph"};
    s.trimmedColumns = {"CD", "Bzq"};
    s.generateCodes = true;
    s.requiredColumns = true;
    s.newProduct = writeLineProduct;
    s.checkStored = [](SaveContext& c) {
        if (f_getright(QStringLiteral("100202")) == 0)
            return c.refuse(QStringLiteral("您没有修改权限，请联系管理员授权！"), true);
        if (c.storedValue("IsPos").toLong() == 1)
            return c.refuse(QStringLiteral("前台收银单据不能进行修改操作！"), true);
        if (txt(c.storedValue("IsCheck")) == QStringLiteral("已审核"))
            return c.refuse(QStringLiteral("该单据已经审核，请反审核后再进行修改！"), true);
        if (c.storedValue("IsCancel").toLong() == 1)
            return c.refuse(QStringLiteral("该单据已经作废，不能进行修改操作！"), true);
        return true;
    };
    // A delete's reads go ahead of its unit (a list's with its question),
    // its writes with the commit, the head only as it was read.
    s.deleteTogether = true;
    s.beforeRemove = [](DeleteContext& c) {
        // The note's arrears leave the customer's later notes.
        const QString custId = txt(c.storedValue("CustID"));
        const QDateTime at = c.storedValue("NDate").toDateTime();
        if (custId.isEmpty() || !at.isValid())
            return true;
        const rt::Transaction::Query q = arrears::takeOutStatement(custId, at, dec(c.storedValue("QkMoney")));
        c.unit.failing(QStringLiteral("arrears"), 0, QStringLiteral("修正前欠货款没有成功！"));
        if (!c.unit.later(q.sql, q.params))
            return c.refuse(QStringLiteral("修正前欠货款没有成功！") + db().sqlErrText());
        return true;
    };
    return s;
}

DocumentStoreSpec BillSave::spec()
{
    DocumentStoreSpec s = storeSpec();
    // Its reads, its number, keys and partner, the stock of its lines and
    // the customer's kept totals in the trip that takes the lock, its writes
    // with the commit. Its stock is rebuilt from the notes (storeSpec), the
    // customer's totals from them too, planned with the lock.
    s.together = true;
    s.planPartner = true;
    s.storedLineSums = true;
    if (m_h.custId.trimmed().isEmpty()) {
        s.clockCodes = {{QStringLiteral("T_Customer"), QStringLiteral("CustID")}};
        s.alsoKeys << QStringLiteral("T_Customer");
    }
    // A waybill's key taken with the others where the server gives them:
    // its row then goes with the commit, its key known without reading it
    // back.
    if (db().onServer())
        s.alsoKeys << QStringLiteral("T_Bill_Exp");

    s.reads = [this](SaveContext& c) { return reads(c); };
    s.firstHead = [this](SaveContext& c) { return firstHead(c); };
    s.emptyFirst = true;
    s.checkHead = [this](SaveContext& c) { return optionsRead(c) && headChecked(c) && customerCode(c); };
    s.checkLines = [this](SaveContext& c) { return stockLeft(c); };
    s.prepareHead = [this](SaveContext& c) { return head(c); };
    s.newPartner = writeHeadCustomer;
    s.afterLines = [this](SaveContext& c) { return waybill(c); };
    s.logText = [this](const SaveContext& c) { return logText(c); };
    s.afterLog = [this](SaveContext& c) { return arrearsCarried(c) && ordersBilled(c); };
    return s;
}

// ---------------------------------------------------------------- reads

namespace {

const QStringList kOptionIds{"47", "20", "12", "13", "14", "15", "16", "17", "18", "19", "39"};
// The store's stock of a note of many keys, read in parts of its own.
constexpr int kKeysAhead = 128;

} // namespace

void BillSave::collectNeeds()
{
    m_need = StockTest();
    const int ys = m_lines.columnNumber(QStringLiteral("ys")), size = m_lines.columnNumber(QStringLiteral("size"));
    for (int r = 1; r <= m_lines.rowCount(); ++r)
        m_need.add({m_h.ck, m_lines.getItemString(r, QStringLiteral("productid")).trimmed(),
                    txt(m_lines.getItem(r, QStringLiteral("ph"))), ys > 0 ? txt(m_lines.getItem(r, ys)) : QString(),
                    size > 0 ? txt(m_lines.getItem(r, size)) : QString()},
                   m_lines.getItemString(r, QStringLiteral("productname")),
                   m_lines.getItem(r, QStringLiteral("amount")), r);
}

// The stored copy's lines, found by its head's key, as the rebuild reads
// them with its sums (RecalcSet::storedReads' lineSums): for a save that
// did not read them with the others, one statement and one summing rule.
rt::Transaction::Query BillSave::storedNeedsRead(const brix::ShopScope& shop) const
{
    RecalcSet lines;
    lines.setShop(shop);
    return lines.storedReads(DocKind::Delivery, QStringLiteral("IID"), Value(m_h.iid), true, true).first();
}

// What the stored copy's lines took of the needs' products and batches,
// from the rows the rebuild reads of them (RecalcSet::StoredLine: by store
// too, and a batch as written): each product, batch, colour and size once,
// in the order read.
void BillSave::storedNeedsOf(const rt::RowSet& lines, StockTest& test) const
{
    using L = RecalcSet::StoredLine;
    if (lines.columnCount() < L::Name)
        return;
    QSet<QString> needed;
    for (const TestedKey& k : neededKeys())
        needed.insert(k.productId.toLower() + QChar(u'\x1f') + k.batch.toLower());
    struct Sum {
        StockKey key;
        QString name;
        rt::Decimal quantity;
    };
    QList<Sum> sums;
    QHash<QString, qsizetype> at;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const QString pid = txt(lines.value(r, L::Product)), ph = txt(lines.value(r, L::Batch));
        if (!needed.contains(pid.toLower() + QChar(u'\x1f') + ph.toLower()))
            continue;
        const QString ys = txt(lines.value(r, L::Colour)), sz = txt(lines.value(r, L::Size));
        const QString id = QStringList{pid, ph, ys, sz}.join(QChar(u'\x1f')).toLower();
        const auto it = at.constFind(id);
        if (it == at.cend()) {
            at.insert(id, sums.size());
            sums.append({{m_h.ck, pid, ph, ys, sz}, txt(lines.value(r, L::Name)), dec(lines.value(r, L::Quantity))});
        } else {
            sums[*it].quantity += dec(lines.value(r, L::Quantity));
        }
    }
    for (const Sum& s : std::as_const(sums))
        test.addStored(s.key, s.name, s.quantity);
}

// Read with the save's first reads: the options, the customer's sales
// before this note, the stock of the lines' keys, and of a stored note its
// own lines' quantities of them, the customer's later notes (the arrears
// chain) and its waybill's filled columns; on a server the customer's row
// and the key a waybill would take too, so that none is read once the lock
// is held.
QList<SaveRead> BillSave::reads(SaveContext& c)
{
    // Ahead only where a trip is waited for: a file sums the lines and
    // reads their stock when option 47 asks.
    const bool ahead = db().onServer();
    if (ahead)
        collectNeeds();
    QList<SaveRead> reads;
    rt::Transaction::Query q;
    q.sql = optionsQuery(kOptionIds, q.params);
    reads.append({QStringLiteral("options"), q, 3});
    reads.append({QStringLiteral("sales"),
                  {QStringLiteral("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = CAST(? AS CITEXT) AND IID <> ?"),
                   {c.partnerId, c.doc.isNew ? qint64(0) : m_h.iid}},
                  3});
    if (ahead && m_need.size() > 0 && neededKeys().size() <= kKeysAhead)
        reads.append({QStringLiteral("stock"), stockRowsRead(neededKeys()), 3});
    if (ahead && !c.doc.isNew && !c.storedLinesAhead && m_need.size() > 0 && neededKeys().size() <= kKeysAhead)
        reads.append({QStringLiteral("stock"), storedNeedsRead(c.shop), 3, QStringLiteral("stored stock")});
    if (!c.doc.isNew && !m_h.custId.isEmpty())
        reads.append({QStringLiteral("arrears"), arrears::laterThanNote(m_h.custId, m_h.iid, c.shop), 9});
    if (!c.doc.isNew)
        reads.append({QStringLiteral("waybill"),
                      {QStringLiteral("SELECT ") + kWaybillKept.join(QStringLiteral(", "))
                           + QStringLiteral(" FROM T_Bill_Exp WHERE SendBillID = ? ORDER BY IID DESC LIMIT 1"),
                       {m_h.iid}},
                      8});
    if (db().onServer() && !m_h.custId.isEmpty())
        reads.append(
            {QStringLiteral("waybill"), waybillCustomerRead(m_h.custId), 8, QStringLiteral("waybill customer")});
    return reads;
}

// ---------------------------------------------------------------- checks

// Before the shop's lock: the number, the customer's name and a note
// without lines ask the server nothing, but the line limit comes before
// them; its option is read outside the lock where one of them refuses.
bool BillSave::firstHead(SaveContext& c)
{
    if (!c.numberMissing() && !m_h.custName.isEmpty() && c.lineCount > 0)
        return true;
    m_options = f_getoptions({QStringLiteral("39")});
    return headChecked(c);
}

// The line limit's option read with the first reads rather than a trip of
// its own before them.
bool BillSave::optionsRead(SaveContext& c)
{
    m_options = optionsFrom(kOptionIds, c.answer(QStringLiteral("options")));
    return true;
}

// The line limit (option 39), then the number and the customer's name.
bool BillSave::headChecked(SaveContext& c)
{
    bool limited = false;
    const int maxRows = option("39").trimmed().toInt(&limited);
    if (limited && maxRows > 0 && m_h.gridRows > maxRows)
        return c.refuse(QStringLiteral("送货单超出限制行数，请删除多余行数后再保存！"), true);
    return c.headNamed(m_h.custName, QStringLiteral("sle_cust"), true);
}

// A customer named without a code gets one from the clock.
bool BillSave::customerCode(SaveContext& c)
{
    if (c.partnerId.isEmpty()) {
        c.partnerId = c.clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"));
        if (c.partnerId.isEmpty())
            return c.fail(QStringLiteral("partner"), 7);
    }
    return true;
}

// Stock: the note's lines summed per stock row against that row in its
// store as it stands now, the stored copy's own lines added back.
bool BillSave::stockLeft(SaveContext& c)
{
    if (!stockTested(option("47")))
        return true;
    if (!db().onServer())
        collectNeeds();
    const bool sameStore = c.stored && txt(c.storedValue("Ck")) == m_h.ck;
    QHash<QString, StockRows> inStore;
    if (neededKeys().size() <= kKeysAhead && c.answered(QStringLiteral("stock")))
        addStockRows(c.answer(QStringLiteral("stock")), inStore);
    else if (!stockRows(neededKeys(), inStore))
        return c.fail(QStringLiteral("stock"), 3);
    StockTest test = m_need;
    if (sameStore && c.storedLinesAhead) {
        storedNeedsOf(c.storedLines, test);
    } else if (sameStore && c.answered(QStringLiteral("stored stock"))) {
        storedNeedsOf(c.answer(QStringLiteral("stored stock")), test);
    } else if (sameStore && m_need.size() > 0) {
        rt::RowSet lines;
        if (const rt::Transaction::Query q = storedNeedsRead(c.shop); db().select(q.sql, q.params, lines) != 0)
            return c.fail(QStringLiteral("stock"), 3);
        storedNeedsOf(lines, test);
    }
    const std::optional<QString> shortOf = test.byRow(inStore).refusal();
    return !shortOf || c.refuse(*shortOf);
}

// ---------------------------------------------------------------- writes

bool BillSave::head(SaveContext& c)
{
    // Each attempt sums afresh: a unit run again (a retry, the settling
    // of a lost answer) must not add to the attempt before it.
    Work& w = m_work;
    w = Work();
    const BillHead& h = m_h;
    const int n = c.lineCount;
    Decimal billNum;
    // The columns found once, not by name on every line.
    const int moneyColumn = m_lines.columnNumber(QStringLiteral("billmoney"));
    const int amountColumn = m_lines.columnNumber(QStringLiteral("amount"));
    const int nameColumn = m_lines.columnNumber(QStringLiteral("productname"));
    auto item = [&](int r, int column, const char* name) {
        return column > 0 ? m_lines.getItem(r, column) : m_lines.getItem(r, QString::fromLatin1(name));
    };
    for (int r = 1; r <= n; ++r) {
        w.billMoney += dec(item(r, moneyColumn, "billmoney"));
        const Value amount = item(r, amountColumn, "amount");
        billNum += dec(amount);
        w.allGoods += u' ';
        w.allGoods += txt(item(r, nameColumn, "productname"));
        // A line without quantity adds nothing to the package count.
        if (!amount.isNull() && !w.packs.isNull())
            w.packs = Value(w.packs.toLong() + amount.toDecimal().toInt64());
    }
    const Decimal ysMoney = w.billMoney - h.zkMoney - h.yfMoney;
    // A stored note keeps its record date, document date and states; the
    // period columns follow the note's date.
    w.sendDate = QDateTime(h.date, QTime(0, 0));
    Value billDate, billStatus, isCheck, isSk;
    if (c.stored) {
        w.nDate = c.storedValue("NDate");
        billDate = c.storedValue("BillDate");
        billStatus = c.storedValue("BillStatus");
        isCheck = c.storedValue("IsCheck");
        isSk = c.storedValue("IsSk");
    } else {
        w.nDate = QDateTime(h.date, QTime(m_now.time().hour(), m_now.time().minute(), m_now.time().second()));
        billDate = w.sendDate;
        billStatus = QStringLiteral("未发货");
        isCheck = QStringLiteral("未审核");
        isSk = QStringLiteral("未收款");
    }
    // The customer's sales before this note, the stored copy left out
    // (read with the save's first reads; a code the save makes has none).
    const rt::RowSet& before = c.answer(QStringLiteral("sales"));
    const Decimal sales =
        (c.madeCode(QStringLiteral("T_Customer"), c.partnerId) || before.rowCount() < 1 ? Decimal(0)
                                                                                        : dec(before.value(1, 1)))
        + w.billMoney;
    const int month = h.date.month();
    rt::RowWriter& hd = c.head;
    hd.set("NYear", h.date.year()).set("NMonth", month).set("Jd", (month - 1) / 3 + 1);
    hd.set("NDate", w.nDate).set("BillDate", billDate).set("SendDate", w.sendDate);
    hd.set("CustName", h.custName).set("Address", h.address);
    hd.set("SalesmanID", h.salesman).set("SalesmanName", h.salesman).set("CarID", QString());
    hd.set("PayType", h.payType).set("PayTypeName", h.payTypeName).set("LinkMan", h.linkMan);
    hd.set("OrderNO", h.orderNo).set("Tel", h.tel).set("Rem", h.rem);
    for (int i = 0; i < 15; ++i)
        hd.set(QStringLiteral("Rem%1").arg(i + 1), h.rems[i]);
    hd.set("BillNum", billNum).set("BillMoney", w.billMoney).set("YsMoney", ysMoney).set("Zk", h.zk);
    hd.set("ZkMoney", h.zkMoney).set("YfMoney", h.yfMoney).set("PayMoney", h.payMoney).set("QkMoney", h.qkMoney);
    hd.set("Sales", sales).set("PreArrears", h.preArrears).set("SumArrears", h.sumArrears);
    hd.set("Ck", h.ck).set("RcdMan", gs_username).set("BillStatus", billStatus).set("IsCheck", isCheck);
    hd.set("IsSk", isSk);
    return true;
}

// The courier waybill.
bool BillSave::waybill(SaveContext& c)
{
    if (option("20") != QStringLiteral("是"))
        return true;
    Work& w = m_work;
    const BillHead& h = m_h;
    WaybillOf note;
    note.billIid = c.iid;
    note.nDate = w.nDate;
    note.custId = c.partnerId;
    note.custName = h.custName;
    note.linkMan = h.linkMan;
    note.address = h.address;
    note.tel = h.tel;
    note.rem = h.rem;
    note.goods = w.allGoods;
    note.packs = w.packs;
    note.billMoney = w.billMoney;
    // Its earlier waybill's filled columns, its customer and its key read
    // with the first reads.
    if (c.answer(QStringLiteral("waybill")).rowCount() == 1)
        note.kept = c.answer(QStringLiteral("waybill")).row(1);
    if (c.partnerAdded && db().onServer()) {
        // A customer the save adds holds what the note gives it.
        note.customer = QList<Value>{h.custName, Value(), Value(), Value(), Value(), Value(), h.tel};
    } else if (c.answered(QStringLiteral("waybill customer"))
               && c.partnerId.compare(h.custId, Qt::CaseInsensitive) == 0) {
        const rt::RowSet& cu = c.answer(QStringLiteral("waybill customer"));
        note.customer = cu.rowCount() == 1 ? cu.row(1) : QList<Value>();
    }
    if (c.takenKeys.contains(QStringLiteral("T_Bill_Exp")))
        note.iid = c.newKey(QStringLiteral("T_Bill_Exp"));
    note.unit = &c.unit;
    QString error;
    c.unit.failing(QStringLiteral("waybill"), 8, QStringLiteral("快递单保存没有成功8！"));
    w.waybillIid = writeWaybill(note, m_options, &error);
    if (w.waybillIid < 0)
        return c.refuse(QStringLiteral("快递单保存没有成功8！") + error);
    w.wroteWaybill = true;
    return true;
}

QString BillSave::logText(const SaveContext& c) const
{
    if (m_h.isNew)
        return QStringLiteral("新增送货单：") + c.billNo;
    return QStringLiteral("修改送货单：") + c.billNo + changeRecord(m_h.prodText, m_lines, c.lineCount, 240);
}

// The arrears chain of an edited note, and the previous customer's chain
// without it when the note moved to another customer.
bool BillSave::arrearsCarried(SaveContext& c)
{
    if (!c.stored)
        return true;
    const QString was = txt(c.storedValue("CustID"));
    c.unit.failing(QStringLiteral("arrears"), 9, QStringLiteral("修正前欠货款没有成功9！"));
    // The customer's later notes as read with the first reads: a code the
    // save made has none.
    if (c.partnerId.compare(m_h.custId, Qt::CaseInsensitive) == 0)
        for (const rt::Transaction::Query& q :
             arrears::carriedForward(c.answer(QStringLiteral("arrears")), m_h.sumArrears))
            if (!c.unit.later(q.sql, q.params))
                return false;
    const QDateTime wasAt = c.storedValue("NDate").toDateTime();
    if (was.compare(c.partnerId, Qt::CaseInsensitive) != 0 && !was.isEmpty() && wasAt.isValid()) {
        const rt::Transaction::Query q = arrears::takenOut(was, wasAt, dec(c.storedValue("QkMoney")));
        if (!c.unit.later(q.sql, q.params))
            return false;
    }
    return true;
}

// The sales orders the note took its lines from.
bool BillSave::ordersBilled(SaveContext& c)
{
    c.unit.failing(QStringLiteral("orders"), 0, QStringLiteral("数据保存没有成功！"));
    for (const QString& order : m_h.orderNos)
        if (!c.unit.later(QStringLiteral("UPDATE T_Bill_Dd SET BillStatus = CAST(? AS TEXT), IsOK = 1 WHERE "
                                         "BillNO = CAST(? AS CITEXT)"),
                          {QStringLiteral("已开单"), order.trimmed()}))
            return false;
    return true;
}

// ---------------------------------------------------------------- the save

StoredDocument BillSave::document(const QList<LineColumn>& columns) const
{
    StoredDocument doc;
    doc.isNew = m_h.isNew;
    doc.numberTyped = m_h.numberTyped;
    doc.iid = m_h.iid;
    doc.stamp = m_h.stamp;
    doc.billNo = m_h.billNo;
    doc.showNo = m_h.showNo;
    doc.date = m_h.date;
    doc.now = m_now;
    doc.partnerId = m_h.custId;
    doc.partnerName = m_h.custName;
    doc.lines = &m_lines;
    doc.columns = columns;
    doc.stockStores = {m_h.ck};
    return doc;
}

SaveResult BillSave::result(const StoreOutcome& o) const
{
    SaveResult res;
    res.ok = o.ok;
    res.message = o.message;
    res.translate = o.translate;
    res.focus = o.focus;
    res.markRow = o.markRow;
    if (!o.ok)
        return res;
    res.iid = o.iid;
    res.billNo = o.billNo;
    res.showNo = o.showNo;
    res.numberTaken = o.numberTaken;
    res.custId = o.partnerId;
    res.nDate = m_work.nDate.toDateTime();
    res.sendDate = m_work.sendDate;
    res.waybillIid = m_work.waybillIid;
    res.wroteWaybill = m_work.wroteWaybill;
    return res;
}

SaveResult saveBill(const BillHead& h, rt::DataStore& lines, const QList<LineColumn>& columns, const QDateTime& now)
{
    BillSave unit(h, lines, now);
    const DocumentStoreSpec s = unit.spec();
    return unit.result(DocumentStore(s).save(unit.document(columns)));
}

qint64 writeWaybill(const WaybillOf& n, const QHash<QString, QString>& options, QString* error)
{
    auto option = [&](const char* id) { return options.value(QLatin1String(id)); };
    const QString sendProvince = option("17");
    const QString sendCity = option("18");
    const QString sendName = option("15");
    QList<Value> cu;
    if (n.customer) {
        cu = *n.customer;
    } else {
        const rt::Transaction::Query q = waybillCustomerRead(n.custId);
        cu = row(q.sql, q.params);
    }
    if (cu.size() != 7) {
        if (!n.customerOptional || (!n.customer && db().sqlCode() == -1)) {
            *error = db().sqlErrText();
            return -1;
        }
        cu = {Value(n.custName), QString(), QString(), QString(), QString(), QString(), QString()};
    }
    auto join = [](const Value& a, const Value& b) {
        return a.isNull() || b.isNull() ? Value() : Value(a.toString() + b.toString());
    };
    rt::RowWriter wb(db(), QStringLiteral("T_Bill_Exp"));
    wb.set("SendBillID", n.billIid).set("BillType", QString()).set("NDate", n.nDate).set("Maker", gs_username);
    wb.set("IsPrint", QStringLiteral("0")).set("Start", sendProvince + sendCity).set("Target", join(cu[1], cu[2]));
    wb.set("Rec_Code", n.custId).set("Rec_Name", n.linkMan).set("Rec_Unit", cu[0]);
    wb.set("Rec_Province", cu[1]).set("Rec_City", cu[2]).set("Rec_Town", cu[3]).set("Rec_Address", n.address);
    // A copied note's waybill names the customer's own telephone; the
    // editor's the note's.
    wb.set("Rec_Phone", cu[4]).set("Rec_Tel", n.copied ? cu[6] : Value(n.tel));
    wb.set("Rec_ZipCode", cu[5]).set("Goods", n.goods);
    wb.set("Packs", n.packs.isNull() ? Value() : Value(n.packs.toString()));
    wb.set("Weight", QString()).set("Volume", QString()).set("Send_Name", sendName).set("Send_Unit", gv_reguser);
    wb.set("Send_Province", sendProvince).set("Send_City", sendCity);
    wb.set("Send_Town", option("19")).set("Send_Address", option("12"));
    wb.set("Send_Phone", option("13")).set("Send_Tel", option("14"));
    wb.set("Send_ZipCode", option("16"));
    wb.set("Send_Time", n.nDate.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    wb.set("Send_Code", QString()).set("Send_Sign", sendName).set("IsSign", QString()).set("Sign_Time", QString());
    // The cash to collect is the editor's: a copy's waybill carries none.
    if (!n.copied)
        wb.set("AgenFee", money(n.billMoney)).set("AgenFeeCn", f_chnmoney(n.billMoney));
    wb.set("Rem", n.rem);
    brix::shopScope(db()).write(wb);
    // What the waybill window filled into the note's earlier waybill.
    if (n.kept.size() == kWaybillKept.size())
        for (int k = 0; k < kWaybillKept.size(); ++k)
            if (!n.kept[k].isNull())
                wb.set(kWaybillKept[k], n.kept[k]);
    // With its key taken ahead, the row goes with the unit's commit.
    if (n.iid > 0) {
        wb.set("IID", n.iid);
        if (n.unit)
            wb.setLater(n.unit->queued());
    }
    if (wb.insert() != 0) {
        *error = db().sqlErrText();
        return -1;
    }
    if (n.iid > 0)
        return n.iid;
    const QList<Value> e = row(QStringLiteral("SELECT MAX(IID) FROM T_Bill_Exp WHERE SendBillID = ?"), {n.billIid});
    return e.isEmpty() ? 0 : e.first().toLong();
}

DocumentStoreSpec deleteSpec(DeletedFrom from)
{
    DocumentStoreSpec s = storeSpec();
    if (from == DeletedFrom::List) {
        // The list journals what it deletes, and a note gone meanwhile is
        // no failure of it.
        s.journalDeletes = true;
        s.deleteGoneDone = true;
    }
    if (from == DeletedFrom::Editor) {
        // A note gone meanwhile leaves the editor nothing to delete.
        s.deleteGoneDone = true;
        // Each step then fails with the store's own "删除送货单失败！".
        s.deleteHeadFailed.clear();
        s.deleteLinesFailed.clear();
        s.deleteLinkedFailed.clear();
    }
    return s;
}

DocumentStoreSpec copySpec()
{
    DocumentStoreSpec s = storeSpec();
    // The copy is written as its source stands: no product codes made, no
    // required columns, no products or customers added, and no stock test
    // (option 47), as the copy never had one.
    s.together = true;
    s.planPartner = true;
    s.generateCodes = false;
    s.requiredColumns = false;
    s.newProduct = nullptr;
    s.emptyTextColumns = {QStringLiteral("GG")};
    // Each line goes out of the store its source line took it from.
    s.lineHeadColumns.removeAll(QStringLiteral("Ck"));
    return s;
}

DocumentStoreSpec importSpec()
{
    DocumentStoreSpec s = storeSpec();
    s.together = true;
    s.planPartner = true;
    // The customers the import makes are written by it: each note's
    // customer has its totals rebuilt, none asked whether it is there.
    s.partnerAlwaysRebuilt = true;
    s.newPartner = nullptr;
    s.newProduct = nullptr;
    s.generateCodes = false;
    s.requiredColumns = false;
    s.lineColumns = QStringList{"ProductID", "ProductName", "GG", "Unit", "Amount", "Price", "BillMoney"};
    s.lineHeadColumns = QStringList{"NDate", "CustID", "SalesmanID", "Ck"};
    s.emptyTextColumns = {QStringLiteral("GG")};
    s.trimmedColumns.clear();
    return s;
}

void deleteAhead(brix::ShopUnit& unit, rt::ReadAhead& ahead, qint64 iid, DeletedFrom from)
{
    DocumentStore(deleteSpec(from)).removeAhead(unit, ahead, Value(iid));
}

DeleteResult deleteBill(qint64 iid, DeletedFrom from)
{
    const StoreOutcome o = DocumentStore(deleteSpec(from)).remove(iid);
    DeleteResult res;
    res.ok = o.ok;
    res.message = o.message;
    res.billNo = o.billNo;
    return res;
}

} // namespace bizcore::delivery
