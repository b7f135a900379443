// The chain till's sale as one unit of the shop (SaleUnit): its checks, its
// reads under the shop's lock, its rows, stock and member figures with the
// commit, and the settling of a commit whose answer was lost.
#include "business/documents/document_store.h"
#include "business/stock/stock_check.h"
#include "business/stock/stock_moves.h"
#include "business/till/till_sale.h"
#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "common/shop_unit.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QList>

#include <optional>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

const QString kWalkInId = QStringLiteral("0");
const QString kCardShort = QStringLiteral("会员卡余额不足！");
// The stock write's guard: the rows are not as read. The save says which
// product is short once the unit is rolled back.
const QString kStockChanged = rt::Transaction::rowsRefusedText();

// The sale's lines as the networked till's grid names them; what the grid
// lacks is left out, what comes from the head is written by the store.
QStringList lineColumns()
{
    QStringList c{"ProductID",  "ProductName", "ProductType", "TypeCode", "GG",        "Unit", "Amount",
                  "InPrice",    "InMoney",     "StorePrice",  "Price",    "BillMoney", "Lr",   "GoodsLength",
                  "GoodsWidth", "GoodsHeigth", "GoodsArea",   "Zk",       "ZkMoney",   "Bz",   "Ys",
                  "Size",       "Sl",          "Ph",          "Zl",       "Js",        "Bzs",  "Rem"};
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("Rem%1").arg(i);
    c << QStringList{"Zzl", "SortID", "Jf", "Jffs", "Tcfs", "Tcbl", "TcMoney", "BackIID"};
    return c;
}

// What a failed step of a save says: the network's message, with the
// reason, unless the shop's own rows held a key the save was given (its
// retry on free keys met one again), or the shop has no keys left on the
// chain's server (a retry cannot help; the office resets its counters):
// then that.
QString failedText(const QString& why)
{
    if (db().sqlDBCode() == rt::sqlengine::kCodeKeyTaken)
        return QStringLiteral("数据保存失败：分给这次保存的记录号已被本店自己的记录占用，请重试！") + why;
    if (db().sqlDBCode() == rt::sqlengine::kCodeKeysUsedUp)
        return QStringLiteral("数据保存失败：本门店的记录号已用完，请联系总部重置本门店的记录号！") + why;
    return ShopDataService::saveFailedText(why);
}

using Reads = QList<rt::Transaction::Query>;

// The names of a sale's reads.
const QString kSaveKeyRead = QStringLiteral("save key"), kStoreRead = QStringLiteral("store"),
              kMemberRead = QStringLiteral("member"), kPointsRead = QStringLiteral("points"),
              kStockRead = QStringLiteral("stock");
QString clockRead(int i) { return QStringLiteral("customer %1").arg(i); }
QString returnRead(int i) { return QStringLiteral("return %1").arg(i); }

QDateTime toTheSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// A code made from the clock names no sale's customer and no customer of
// the shop.
const brix::ClockColumns kClockCustomers{{QStringLiteral("T_Bill"), QStringLiteral("CustID")},
                                         {QStringLiteral("T_Customer"), QStringLiteral("CustID")}};

// The customer's name as stored: a walk-in is "零售".
QString storedName(const Sale& sale) { return bizcore::till::saleCustomer(sale.cardno, sale.custname, sale.tel).name; }

// The sale's points: every line's, a redemption's spent points among them.
Decimal salePoints(rt::DataStore& lines)
{
    Decimal points;
    for (int r = 1; r <= lines.rowCount(); ++r)
        points += dec(lines.getItem(r, QStringLiteral("jf")));
    return points;
}

// A sale a lost answer stored under the checkout's key.
struct StoredSale {
    qint64 iid = 0;
    QString billNo, showNo, custId;
    Decimal hykYe, jfHj;
    QDateTime billDate;
};

// A till sale's save as the steps of its unit, for the document store to
// run under the shop's lock in two round trips: what is checked before it
// (checkLines), what it reads with the store's reads (reads), what it
// decides on the answers (storeAndKey, customer, cardAndPoints,
// returnsLeft, stockLeft), what it writes with the commit (head, payment,
// postings, cardAndPointsWrites, returned, stockMoves), and what the till
// is told (outcome).
class SaleUnit {
public:
    SaleUnit(const ShopDataService& service, const Sale& sale)
        : m_service(service), m_sale(sale), m_lines(*sale.lines), m_pay(sale.pay), m_billDate(toTheSecond(sale.now))
    {
    }

    // The lines as a sale stores them, summed by address; false with the
    // refusal in out.
    bool checkLines();
    // Who the sale is to, and the store's spec of its save.
    bizcore::DocumentStoreSpec spec();
    bizcore::StoreOutcome save(const bizcore::DocumentStoreSpec& s);
    SaleOutcome outcome(const bizcore::StoreOutcome& o);

    SaleOutcome out;

private:
    bool refuse(const QString& step, const QString& message)
    {
        out.ok = false;
        out.step = step;
        out.message = message;
        return false;
    }
    QList<Value> bound(QList<Value> p) const
    {
        m_shop.bind(p);
        return p;
    }
    bool earnsPoints() const { return ((m_member && m_known) || m_named) && !m_points.isZero(); }

    // ---- reads
    QList<bizcore::SaveRead> reads(bizcore::SaveContext& c);
    void readSaveKey(QList<bizcore::SaveRead>& reads);
    void readStock(QList<bizcore::SaveRead>& reads);
    // ---- decisions
    bool storeAndKey(bizcore::SaveContext& c);
    bool customer(bizcore::SaveContext& c);
    bool cardAndPoints(bizcore::SaveContext& c);
    bool returnsLeft(bizcore::SaveContext& c);
    bool stockLeft(bizcore::SaveContext& c);
    // ---- writes
    bool head(bizcore::SaveContext& c);
    bool payment(bizcore::SaveContext& c);
    bool postings(bizcore::SaveContext& c);
    bool cardAndPointsWrites(bizcore::SaveContext& c);
    bool returned(bizcore::SaveContext& c);
    bool stockMoves(bizcore::SaveContext& c);
    // The first address short, read afresh after a guarded move was refused.
    std::optional<QString> stockNow() const;

    const ShopDataService& m_service;
    const Sale& m_sale;
    rt::DataStore& m_lines;
    const SalePayment& m_pay;
    const QDateTime m_billDate;
    // The unit's own, once its connection is open (one lost by the last
    // save is opened again by it): set by the reads.
    brix::ShopScope m_shop = brix::shopScope();

    bizcore::StockMoves m_moves; // by address
    bizcore::till::SaleReturns m_returns;
    Decimal m_points;
    QList<AccountPosting> m_postings;

    // The customer: a walk-in is "0" "零售"; a name without a card is known
    // by the telephone or, without one, by the moment. Only a card names a
    // member: a customer known by name alone has no card balance, but earns
    // the sale's points under the code it is known by.
    QString m_custId, m_custName;
    bool m_clockMade = false, m_member = false, m_named = false;

    // What the reads found.
    std::optional<StoredSale> m_stored;
    std::optional<QString> m_option47;
    bool m_stockTested = false; // option 47 asks for the stock test, and the sale moves stock
    // The read of the moved addresses' stock, where any moves.
    std::optional<rt::Transaction::Query> m_stockQuery;
    Decimal m_balance, m_pointsBefore;
    QHash<QString, Value> m_soldBy; // a sold line's key: its salesman
    bool m_known = false;
    int m_memberRows = 0; // the rows of the card's code, each of which the payment must find enough on
};

bool SaleUnit::checkLines()
{
    if (m_lines.rowCount() == 0)
        return refuse(QStringLiteral("check"), bizcore::noLinesText());
    for (int r = 1; r <= m_lines.rowCount(); ++r) {
        m_lines.setItem(r, QStringLiteral("sortid"), r);
        for (const char* c : {"producttype", "ys", "size", "ph"})
            if (m_lines.getItem(r, QString::fromLatin1(c)).isNull())
                m_lines.setItem(r, QString::fromLatin1(c), QString());
        const Decimal amount = dec(m_lines.getItem(r, QStringLiteral("amount")));
        m_points += dec(m_lines.getItem(r, QStringLiteral("jf")));
        const QString back = m_lines.getItemString(r, QStringLiteral("backiid")).trimmed();
        // No line of nothing is stored: a sold line takes more than 0, a
        // return line gives back more than 0.
        const QString productName = m_lines.getItemString(r, QStringLiteral("productname")).trimmed();
        if (const std::optional<QString> wrong =
                bizcore::till::lineRefusal(productName, !back.isEmpty(), amount, bizcore::till::Words::AsWritten))
            return refuse(QStringLiteral("check"), *wrong);
        if (!back.isEmpty())
            m_returns.add(Value(back), productName, Decimal(0) - amount);
    }
    m_moves = ShopDataService::saleMoves(m_lines, m_sale.ck);
    return true;
}

bizcore::DocumentStoreSpec SaleUnit::spec()
{
    const bizcore::till::SaleCustomer buyer = bizcore::till::saleCustomer(m_sale.cardno, m_sale.custname, m_sale.tel);
    m_custId = buyer.id;
    m_custName = buyer.name;
    m_clockMade = buyer.clockCode;
    m_member = !m_sale.cardno.isEmpty();
    m_named = !m_member && m_custId != kWalkInId;
    // Takings by card, WeChat and Alipay into the accounts the till names.
    const struct {
        const char* setting;
        Decimal amount;
        const char* way;
    } ways[] = {{"Sk", m_pay.yhk, "刷卡"}, {"Wx", m_pay.wx, "微信"}, {"Zfb", m_pay.zfb, "支付宝"}};
    for (const auto& k : ways) {
        const QString acc = bizcore::f_poskey(QString::fromLatin1(k.setting));
        if (!acc.isEmpty() && !k.amount.isZero())
            m_postings.append({m_billDate, m_sale.ck, acc, QStringLiteral("收入"), QStringLiteral("销售"), QString(),
                               QString(), m_custName, QString::fromUtf8(k.way), k.amount, m_sale.rem, gs_username});
    }

    bizcore::DocumentStoreSpec s;
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.numbers = bizcore::NumberRule::tillSale();
    s.kind = bizcore::DocKind::Delivery;
    // The payment row's key with the others, and the points row's and a
    // posting's where it has them.
    s.alsoKeys = QStringList{QStringLiteral("T_BillOutPay")};
    if ((m_member || m_named) && !m_points.isZero())
        s.alsoKeys << QStringLiteral("T_Cust_Jf");
    if (!m_postings.isEmpty())
        s.alsoKeys << QStringLiteral("T_AccountBook");
    s.together = true;
    // A member's or a named customer's totals go with the commit.
    s.planPartner = m_member || (m_named && !m_clockMade);
    s.partner = bizcore::PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    s.lineColumns = lineColumns();
    s.lineHeadColumns = {"NDate", "CustID", "CustName", "SalesmanID", "Ck"};
    s.emptyTextColumns = {"ProductID", "ProductType", "TypeCode", "GG", "Unit", "Ys", "Size", "Ph"};
    s.logText = [](const bizcore::SaveContext&) { return QString(); };
    // The cashier reads the reason alone, the step (or the stock call that
    // failed) being the outcome's (SaleOutcome::step); data held by another
    // session is said alone.
    s.recalcFailed = [](const bizcore::SaveContext&, const bizcore::RecalcSet&) {
        return ShopDataService::saveFailedText(db().sqlErrText());
    };
    s.failure = [](const QString&, const QString& why) { return failedText(why); };
    s.reads = [this](bizcore::SaveContext& c) { return reads(c); };
    s.checkHead = [this](bizcore::SaveContext& c) { return storeAndKey(c) && (m_stored || customer(c)); };
    s.checkLines = [this](bizcore::SaveContext& c) { return cardAndPoints(c) && returnsLeft(c) && stockLeft(c); };
    s.prepareHead = [this](bizcore::SaveContext& c) { return head(c); };
    // Found once: a name is looked for among all the grid's columns.
    const int backColumn = m_lines.columnNumber(QStringLiteral("backiid"));
    s.fillLine = [this, backColumn](bizcore::SaveContext&, int r, rt::RowWriter& line) {
        const QString back = backColumn > 0 ? m_lines.getItemString(r, backColumn).trimmed() : QString();
        if (!back.isEmpty())
            line.set("SalesmanID", m_soldBy.value(back));
        return true;
    };
    // Everything the save writes goes with its commit (the unit's later),
    // each write naming its step; the guards are the rows a write must
    // change.
    s.afterLines = [this](bizcore::SaveContext& c) {
        return payment(c) && postings(c) && cardAndPointsWrites(c) && returned(c);
    };
    s.stockRule = bizcore::DocumentStoreSpec::StockRule::ByAddress;
    s.stock = [this](bizcore::SaveContext& c) { return stockMoves(c); };
    // A lost commit answer is settled by the checkout's save key
    // (ShopDataService::saveSale), which the cashier is told of.
    s.settlesLostAnswer = false;
    return s;
}

// ---------------------------------------------------------------- reads

// Every read of the save goes with the store's (the number's, the keys, the
// partner) in one round trip under the shop's lock, each naming its step: a
// refusal still stores nothing, and a member sale, a return and a sale of
// 30 addresses wait for their reads once.
QList<bizcore::SaveRead> SaleUnit::reads(bizcore::SaveContext& c)
{
    m_shop = c.shop;
    QList<bizcore::SaveRead> reads;
    auto read = [&](const QString& step, const rt::Transaction::Query& q, const QString& name) {
        reads.append({step, q, 0, name});
    };
    readSaveKey(reads);
    // A store the user is not given is refused, as every call refuses it.
    read(QStringLiteral("store"), ShopDataService::storeAllowedRead(m_sale.ck), kStoreRead);
    // A code made from the clock names no one else: two such sales in one
    // second go to two customers.
    if (m_clockMade) {
        const QList<rt::Transaction::Query> clock = brix::clockCodeReads(m_shop, kClockCustomers, m_billDate);
        for (int i = 0; i < clock.size(); ++i)
            read(QStringLiteral("customer"), clock.at(i), clockRead(i));
    }
    // Member: balance and points as they are now.
    if (m_member) {
        read(QStringLiteral("member"),
             {QStringLiteral("SELECT COALESCE(CardMoney, 0), COALESCE(Jf, 0) FROM T_Customer WHERE CustID = ?%1")
                  .arg(m_shop.andCond()),
              bound({m_custId})},
             kMemberRead);
    } else if (m_named) {
        // The points the code holds: its customer's, else what its points
        // rows add up to (a name without a card has no account).
        read(QStringLiteral("member"),
             {QStringLiteral("SELECT COALESCE(Jf, 0) FROM T_Customer WHERE CustID = ?%1").arg(m_shop.andCond()),
              bound({m_custId})},
             kMemberRead);
        read(QStringLiteral("member"),
             {QStringLiteral("SELECT COALESCE(SUM(Jf), 0) FROM T_Cust_Jf WHERE CustID = ?%1").arg(m_shop.andCond()),
              bound({m_custId})},
             kPointsRead);
    }
    for (int i = 0; i < m_returns.all().size(); ++i)
        read(QStringLiteral("returns"), bizcore::till::SaleReturns::soldLineRead(m_returns.all().at(i), m_shop),
             returnRead(i));
    readStock(reads);
    return reads;
}

// A save whose answer was lost stored its sale under the checkout's key:
// that sale is the answer, and nothing is stored again. Looked up under the
// shop's lock, so that a unit still committing on a broken connection is
// waited for rather than missed. Option 47 (whether a sale may take stock
// below zero) is read with it, and the change stamp of the till's receipt
// template, so that the receipt prints from the till's copy while the row
// is unchanged.
void SaleUnit::readSaveKey(QList<bizcore::SaveRead>& reads)
{
    if (m_sale.saveKey.isEmpty()) {
        reads.append(
            {QStringLiteral("option"),
             {QStringLiteral("SELECT KeyData AS option47 FROM T_Sys_Option WHERE IID = ?"), {QStringLiteral("47")}},
             0,
             kSaveKeyRead});
        return;
    }
    const bool stamp = m_sale.receiptTemplate > 0;
    QList<Value> params{QStringLiteral("47"), QStringLiteral("42")};
    if (stamp) {
        params << m_sale.receiptTemplate;
        m_shop.bind(params);
    }
    params << m_sale.saveKey;
    m_shop.bind(params);
    reads.append(
        {QStringLiteral("save key"),
         {QStringLiteral("SELECT (SELECT KeyData FROM T_Sys_Option WHERE IID = ?) AS option47, (SELECT KeyData "
                         "FROM T_Sys_Option WHERE IID = ?) AS option42, %1b.IID AS iid, b.BillNO AS billno, b.ShowNO "
                         "AS showno, b.CustID AS custid, b.HykYe AS hykye, b.JfHj AS jfhj, b.BillDate AS billdate "
                         "FROM (SELECT 1 AS one) o LEFT JOIN T_Bill b ON b.SaveKey = ?%2")
              .arg(stamp ? QStringLiteral("(SELECT EditStamp FROM T_Bill_Style WHERE IID = ?%1) AS receiptstamp, ")
                               .arg(m_shop.andCond())
                         : QString(),
                   m_shop.andCond(QStringLiteral("b"))),
          params},
         0,
         kSaveKeyRead});
}

// One statement for every address, whatever the count of lines.
void SaleUnit::readStock(QList<bizcore::SaveRead>& reads)
{
    m_stockQuery = m_moves.read(m_shop);
    if (m_stockQuery)
        reads.append({QStringLiteral("stock"), *m_stockQuery, 0, kStockRead});
}

// ---------------------------------------------------------------- decisions

// The store is the user's; the sale a lost answer stored is the answer.
bool SaleUnit::storeAndKey(bizcore::SaveContext& c)
{
    m_stored.reset();
    if (QString why; !ShopDataService::storeAllowedBy(m_sale.ck, c.answer(kStoreRead).row(1), &why)) {
        c.out.step = QStringLiteral("store");
        return c.refuse(why);
    }
    const rt::RowSet& saveKey = c.answer(kSaveKeyRead);
    auto item = [&](const char* name) {
        const int column = saveKey.column(QLatin1String(name));
        return saveKey.rowCount() == 1 && column > 0 ? saveKey.value(1, column) : Value();
    };
    m_option47 = text(item("option47"));
    if (m_sale.saveKey.isEmpty())
        return true;
    // Option 42 rides along for the receipt: whether it is previewed.
    out.receiptPreview = text(item("option42"));
    if (m_sale.receiptTemplate > 0)
        out.receiptStamp = item("receiptstamp");
    // Found, the unit files nothing: its commit ends it with the store's ok.
    if (!item("iid").isNull()) {
        m_stored =
            StoredSale{item("iid").toLong(), text(item("billno")), text(item("showno")),         text(item("custid")),
                       dec(item("hykye")),   dec(item("jfhj")),    item("billdate").toDateTime()};
        c.nothingToFile = true;
    }
    return true;
}

// A customer known by the moment: the first second no one holds.
bool SaleUnit::customer(bizcore::SaveContext& c)
{
    if (!m_clockMade)
        return true;
    QList<rt::RowSet> held;
    for (int i = 0; i < kClockCustomers.size(); ++i)
        held << c.answer(clockRead(i));
    std::optional<QString> free = brix::freeClockCode(m_billDate, held);
    if (!free)
        if (const QString later = brix::laterClockCode(db(), m_shop, kClockCustomers, m_billDate); !later.isEmpty())
            free = later;
    if (!free)
        return c.fail(QStringLiteral("customer"), 0);
    m_custId = *free;
    c.partnerId = m_custId;
    return true;
}

// The card's balance and the points as they are now; a card pays no more
// than it holds.
bool SaleUnit::cardAndPoints(bizcore::SaveContext& c)
{
    auto first = [&](const QString& read, int column) {
        return c.answer(read).rowCount() > 0 ? c.answer(read).value(1, column) : Value();
    };
    if (m_member) {
        m_memberRows = c.answer(kMemberRead).rowCount();
        m_known = m_memberRows > 0;
        m_balance = m_known ? dec(first(kMemberRead, 1)) : Decimal(0);
        m_pointsBefore = m_known ? dec(first(kMemberRead, 2)) : Decimal(0);
    } else if (m_named) {
        m_pointsBefore = dec(c.answer(kMemberRead).rowCount() > 0 ? first(kMemberRead, 1) : first(kPointsRead, 1));
    }
    if (m_pay.hyk.sign() > 0 && (!m_member || m_balance < m_pay.hyk))
        return c.refuse(kCardShort);
    return true;
}

// A return takes back a sold line that is there, not voided, and no more
// than is left of it, as the first edition's till does; it is the sold
// line's salesman's, whoever stands at the till.
bool SaleUnit::returnsLeft(bizcore::SaveContext& c)
{
    using bizcore::till::SaleReturns;
    for (int i = 0; i < m_returns.all().size(); ++i) {
        const SaleReturns::Return& r = m_returns.all().at(i);
        const QList<Value> sold = c.answer(returnRead(i)).row(1);
        if (const std::optional<QString> refused = SaleReturns::refusal(r, sold, bizcore::till::Words::AsWritten))
            return c.refuse(*refused);
        m_soldBy.insert(r.backIid.toString(), sold.value(2));
    }
    return true;
}

// Option 47 "否": a sale takes no stock below zero, tested as before the
// payment window opened, on the stock as it is under the lock; the stock's
// write is guarded by what is decided here.
bool SaleUnit::stockLeft(bizcore::SaveContext& c)
{
    m_stockTested = m_option47 && bizcore::stockTested(*m_option47) && m_stockQuery;
    if (!m_stockTested)
        return true;
    const std::optional<QString> shortOf =
        bizcore::movedStockTest(m_lines, m_sale.ck, m_moves, c.answer(kStockRead)).refusal();
    return !shortOf || c.refuse(*shortOf);
}

// ---------------------------------------------------------------- writes

// The figures the receipt prints with the rest of the head.
bool SaleUnit::head(bizcore::SaveContext& c)
{
    out.custId = m_custId;
    out.billNo = c.billNo;
    // A walk-in's points belong to no one: its total stays 0.
    out.jfHj = (m_member && m_known) || m_named ? m_pointsBefore + m_points : Decimal(0);
    out.hykYe = m_member && m_known ? m_balance - m_pay.hyk : Decimal(0);
    for (const auto& [column, value] : ShopDataService::saleHead(m_sale, out))
        c.head.set(column, value);
    return true;
}

// The payment row: what was received in each way; a credit stays out of PayMoney.
bool SaleUnit::payment(bizcore::SaveContext& c)
{
    const qint64 payIid = c.newKey(QStringLiteral("T_BillOutPay"));
    if (payIid <= 0)
        return c.fail(QStringLiteral("payment"), 0);
    rt::RowWriter p(db(), QStringLiteral("T_BillOutPay"));
    p.set("IID", payIid);
    for (const auto& [column, value] : ShopDataService::salePaymentRow(m_sale, out))
        p.set(column, value);
    m_shop.write(p);
    c.unit.failing(QStringLiteral("payment"));
    p.setLater(c.unit.queued());
    return p.insert() == 0 || c.fail(QStringLiteral("payment"), 0);
}

// Takings by card, WeChat and Alipay, as the handover's hand-in is posted.
bool SaleUnit::postings(bizcore::SaveContext& c)
{
    for (AccountPosting a : m_postings) {
        a.billNo = c.billNo;
        a.custId = m_custId;
        rt::RowWriter w(db(), QStringLiteral("T_AccountBook"));
        w.set("IID", c.newKey(QStringLiteral("T_AccountBook")));
        ShopDataService::accountRow(w, a);
        m_shop.write(w);
        c.unit.failing(QStringLiteral("account"));
        w.setLater(c.unit.queued());
        if (w.value(QStringLiteral("IID")).toLong() <= 0 || w.insert() != 0)
            return c.fail(QStringLiteral("account"), 0);
    }
    return true;
}

// The member's card and points, relative to the balance read in this unit
// and guarded, so that another till's payment meanwhile counts; the points
// row of who earns them.
bool SaleUnit::cardAndPointsWrites(bizcore::SaveContext& c)
{
    if (m_member && m_known) {
        const bool spends = m_pay.hyk.sign() > 0;
        QList<Value> v = bound({m_pay.hyk, m_points, m_custId});
        if (spends)
            v << m_pay.hyk;
        c.unit.failing(QStringLiteral("member"));
        if (!c.unit.later(
                QStringLiteral("UPDATE T_Customer SET CardMoney = COALESCE(CardMoney, 0) - ?, "
                               "Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?%1%2")
                    .arg(m_shop.andCond(), spends ? QStringLiteral(" AND COALESCE(CardMoney, 0) >= ?") : QString()),
                v, spends ? m_memberRows : -1, spends ? kCardShort : QString()))
            return false;
    } else if (m_named) {
        c.unit.failing(QStringLiteral("member"));
        if (!c.unit.later(QStringLiteral("UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?%1")
                              .arg(m_shop.andCond()),
                          bound({m_points, m_custId})))
            return false;
    }
    if (!earnsPoints())
        return true;
    const qint64 jfIid = c.newKey(QStringLiteral("T_Cust_Jf"));
    rt::RowWriter jf(db(), QStringLiteral("T_Cust_Jf"));
    jf.set("IID", jfIid).set("NDate", m_billDate).set("CustID", m_custId).set("CustName", m_custName);
    jf.set("Jf", m_points);
    jf.set("Rem", QStringLiteral("消费")).set("RcdName", gs_username);
    m_shop.write(jf);
    c.unit.failing(QStringLiteral("points"));
    jf.setLater(c.unit.queued());
    return (jfIid > 0 && jf.insert() == 0) || c.fail(QStringLiteral("points"), 0);
}

// Returned quantities, guarded: a line returned meanwhile by another till
// cannot go over what was sold.
bool SaleUnit::returned(bizcore::SaveContext& c)
{
    using bizcore::till::SaleReturns;
    c.unit.failing(QStringLiteral("returns"));
    for (const SaleReturns::Return& r : m_returns.all()) {
        const rt::Transaction::Query write = SaleReturns::returnedWrite(r, m_shop);
        if (!c.unit.later(write.sql, write.params, 1, SaleReturns::overText()))
            return false;
    }
    return true;
}

// Stock moves by address, the sale's lines summed: each address's row (the
// lowest IID, read under the shop's lock) moved for all of them in one
// statement, whatever the count of lines, guarded to change exactly those
// rows; an address without a row gets one with the commit. Where option 47
// checks stock, a row a sale takes from is also
// guarded to hold no less than the address's other rows leave short, as
// read: a login outside the shop's lock (the office, a tool) that took stock
// meanwhile makes the save a refusal. Returns add and are never refused.
bool SaleUnit::stockMoves(bizcore::SaveContext& c)
{
    if (!m_stockQuery)
        return true;
    // A sale is dated now: the kept balances before it stand.
    return m_moves.write(
        c.unit, m_moves.rowsIn(c.answer(kStockRead)),
        {.step = QStringLiteral("stock"),
         .refusal = kStockChanged,
         // The product short, read afresh once the unit is rolled back.
         .refusalNow = [this] { return stockNow().value_or(QString()); },
         .noneBelowZero = m_stockTested,
         .voidKept = false,
         .madeFailure =
             [](const QString& why) { return ShopDataService::saveFailedText(QStringLiteral("[stock] ") + why); }},
        c.refusing());
}

std::optional<QString> SaleUnit::stockNow() const
{
    rt::RowSet now;
    if (!m_stockQuery || db().select(m_stockQuery->sql, m_stockQuery->params, now) != 0)
        return std::nullopt;
    return bizcore::movedStockTest(m_lines, m_sale.ck, m_moves, now).refusal();
}

// ---------------------------------------------------------------- the save

bizcore::StoreOutcome SaleUnit::save(const bizcore::DocumentStoreSpec& s)
{
    bizcore::StoredDocument doc;
    doc.date = m_sale.now.date();
    doc.now = m_sale.now;
    doc.partnerId = m_custId;
    doc.partnerName = m_custName;
    doc.lines = &m_lines;
    // The figures the receipt prints.
    out.billDate = m_billDate;
    return bizcore::DocumentStore(s).save(doc);
}

SaleOutcome SaleUnit::outcome(const bizcore::StoreOutcome& o)
{
    // The store told the outcome: refused or failed, in the words of the
    // step that said it.
    if (!o.ok) {
        refuse(o.step, o.message.isEmpty() ? ShopDataService::saveFailedText(QString()) : o.message);
        out.answerLost = o.answerLost;
        return out;
    }
    out.ok = true;
    // Stored before, by a commit whose answer was lost: that sale is the answer.
    if (m_stored) {
        out.repeated = true;
        out.iid = m_stored->iid;
        out.billNo = m_stored->billNo;
        out.showNo = m_stored->showNo;
        out.custId = m_stored->custId;
        out.hykYe = m_stored->hykYe;
        out.jfHj = m_stored->jfHj;
        out.billDate = m_stored->billDate;
        return out;
    }
    out.iid = o.iid;
    out.billNo = o.billNo;
    out.showNo = o.showNo;
    out.custId = m_custId;
    return out;
}

SaleOutcome saveOnce(const ShopDataService& service, const Sale& sale)
{
    SaleUnit unit(service, sale);
    if (!unit.checkLines())
        return unit.out;
    // Another session's lock is waited for once, from the first read on.
    // Every read of the save is part of it: one that fails (a server that
    // stopped answering) fails the save with the network's message, and
    // nothing after it waits on the server again.
    const rt::LockBudget budget(db());
    const bizcore::DocumentStoreSpec spec = unit.spec();
    return unit.outcome(unit.save(spec));
}

} // namespace

void ShopDataService::lookAtSaleSpec(const Sale& sale,
                                     const std::function<void(const bizcore::DocumentStoreSpec&)>& look) const
{
    SaleUnit unit(*this, sale);
    unit.checkLines();
    look(unit.spec());
}

// A lost commit answer is settled here, not by the cashier: once a server
// takes the session again, the same save asks by the checkout's key under
// the shop's lock and answers the sale it finds, or stores it once.
SaleOutcome ShopDataService::saveSale(const Sale& sale) const
{
    if (!sale.lines) {
        SaleOutcome out;
        out.step = QStringLiteral("check");
        out.message = bizcore::noLinesText();
        return out;
    }
    SaleOutcome out = saveOnce(*this, sale);
    if (!out.answerLost || sale.saveKey.isEmpty())
        return out;
    QString why = db().sqlErrText();
    bizcore::Settling settling;
    settling.again = [&] {
        using Made = bizcore::Settling::Made;
        out = saveOnce(*this, sale);
        if (out.ok)
            return out.repeated ? Made::WasStored : Made::Stored;
        if (out.answerLost) {
            why = db().sqlErrText();
            return Made::Lost;
        }
        // A server answered: its refusal is the outcome (nothing stored).
        return db().nativeHandle() ? Made::Failed : Made::NoServer;
    };
    out.lostAnswer = bizcore::settle(settling);
    out.lostWhy = QStringLiteral("[commit] ") + why;
    if (out.lostAnswer == bizcore::LostAnswer::NotKnown) {
        out.ok = false;
        out.message = bizcore::lostAnswerText(bizcore::LostUnit::Sale, out.lostAnswer);
    }
    return out;
}

bizcore::StockMoves ShopDataService::saleMoves(const rt::DataStore& lines, const QString& store)
{
    bizcore::StockMoves moves;
    for (int r = 1; r <= lines.rowCount(); ++r)
        moves.add({store, lines.getItemString(r, QStringLiteral("productid")).trimmed(),
                   lines.getItemString(r, QStringLiteral("ys")), lines.getItemString(r, QStringLiteral("size")),
                   lines.getItemString(r, QStringLiteral("ph")),
                   Decimal(0) - dec(lines.getItem(r, QStringLiteral("amount"))),
                   dec(lines.getItem(r, QStringLiteral("inprice"))), dec(lines.getItem(r, QStringLiteral("price")))});
    return moves;
}

ColumnValues ShopDataService::saleHead(const Sale& sale, const SaleOutcome& saved)
{
    rt::DataStore& lines = *sale.lines;
    const SalePayment& pay = sale.pay;
    const QDate date = saved.billDate.date();
    const QDateTime day(date, QTime(0, 0));
    const Value billNum = lines.getItem(1, QStringLiteral("s_amount"));
    const Decimal zkMoney =
        dec(lines.getItem(1, QStringLiteral("s_zqje"))) - dec(lines.getItem(1, QStringLiteral("s_zhje")));
    const Decimal credit = pay.credit();
    ColumnValues h{{"NYear", date.year()},
                   {"NMonth", date.month()},
                   {"Jd", (date.month() - 1) / 3 + 1},
                   {"NDate", day},
                   {"SendDate", day},
                   {"BillDate", saved.billDate},
                   {"CustName", storedName(sale)},
                   {"Address", sale.address},
                   {"SalesmanID", sale.yyy},
                   {"SalesmanName", sale.yyy},
                   {"CarID", saved.custId}};
    for (const char* col : {"PayType", "PayTypeName", "LinkMan", "OrderNO"})
        h.append({QString::fromLatin1(col), QString()});
    h += ColumnValues{{"Tel", sale.tel}, {"Rem", sale.rem}};
    for (int i = 1; i <= 15; ++i)
        h.append({QStringLiteral("Rem%1").arg(i), QString()});
    h += ColumnValues{{"BillNum", billNum.isNull() ? Decimal(0) : billNum.toDecimal()},
                      {"BillMoney", sale.zje},
                      {"Zk", Decimal(0)},
                      {"ZkMoney", zkMoney},
                      {"YfMoney", pay.yfje},
                      {"YsMoney", Decimal(0)}};
    // What is owed is owed: never counted as received.
    h += ColumnValues{
        {"PayMoney", pay.received() - credit}, {"QkMoney", credit}, {"PreArrears", Decimal(0)}, {"SumArrears", credit}};
    h += ColumnValues{{"BillStatus", QStringLiteral("未发货")},
                      {"IsPrint", QStringLiteral("未打印")},
                      {"IsSk", QStringLiteral("未收款")},
                      {"IsCheck", QStringLiteral("未审核")}};
    h += ColumnValues{{"RcdMan", gs_username},
                      {"Ck", sale.ck},
                      {"IsPos", 1},
                      {"Jf", salePoints(lines)},
                      {"JfHj", saved.jfHj},
                      {"HykYe", saved.hykYe},
                      {"SaveKey", sale.saveKey.isEmpty() ? Value() : Value(sale.saveKey)}};
    return h;
}

ColumnValues ShopDataService::salePaymentRow(const Sale& sale, const SaleOutcome& saved)
{
    const SalePayment& pay = sale.pay;
    const QDate date = saved.billDate.date();
    const QDateTime day(date, QTime(0, 0));
    return {{"Ck", sale.ck},
            {"BillNO", saved.billNo},
            {"NYear", int(gv_year)},
            {"NMonth", int(gv_month)},
            {"Jd", (date.month() - 1) / 3 + 1},
            {"NDate", day},
            {"BillDate", saved.billDate},
            {"CustID", saved.custId},
            {"CustName", storedName(sale)},
            {"SalesmanName", sale.yyy},
            {"PayTypeName", QString()},
            {"RcdMan", gs_username},
            // A credit stays out of what was received.
            {"PayMoney", pay.received() - pay.credit()},
            {"Rem", QString()},
            {"PayBillNO", saved.billNo},
            {"PayBillDate", day.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
            {"Bank", QString()},
            {"InvBillNO", QString()},
            {"InvMoney", Decimal(0)},
            {"Zh", QString()},
            {"Zje", pay.zje},
            {"Ml", pay.ml},
            {"Yfje", pay.yfje},
            {"Xj", pay.xj()},
            {"PayXj", pay.payxj},
            {"Zl", pay.zl},
            {"Yhk", pay.yhk},
            {"Hyk", pay.hyk},
            {"Yhq", pay.yhq},
            {"Wxzf", pay.wx},
            {"Zfbzf", pay.zfb},
            {"Qtzffs", pay.qtWay},
            {"Qtzfje", pay.qt},
            {"PayFlag", 0}};
}

} // namespace pos
