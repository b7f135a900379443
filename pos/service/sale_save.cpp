#include "business/documents/document_store.h"
#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/shop_scope.h"
#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

rt::Transaction& db() { return rt::sqlca(); }

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

const QString kWalkInId = QStringLiteral("0");
const QString kShort = QStringLiteral("退货数量不能大于销售数量！");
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

// Stock moves per address: store, product, colour, size, batch.
struct StockKey {
    QString pid, ys, size, ph;
    QString name; // of the key's first line, for the message
    Decimal quantity, cost, price;
};

struct ReturnKey {
    Value backIid;
    Decimal quantity; // what goes back, positive
};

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

QString addressKey(const QString& pid, const QString& ys, const QString& size, const QString& ph)
{
    return QStringList{pid.toLower(), ys, size, ph.toLower()}.join(QChar(0));
}

using Reads = QList<rt::Transaction::Query>;

QDateTime toTheSecond(const QDateTime& t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// The reads of the "yyyyMMddHHmmss" codes in the hour of seconds from `at`
// that the shop's sales or customers carry: one per table.
Reads clockCodeReads(const QDateTime& at, const brix::ShopScope& shop)
{
    const QString form = QStringLiteral("yyyyMMddHHmmss");
    Reads reads;
    for (const char* table : {"T_Bill", "T_Customer"})
        reads.append({QStringLiteral("SELECT CustID FROM %1 WHERE CustID >= ? AND CustID <= ?%2")
                          .arg(QString::fromLatin1(table), shop.andCond()),
                      shop.bound({at.toString(form), at.addSecs(3599).toString(form)})});
    return reads;
}

// The first second of that hour that none of the reads' answers carries.
std::optional<QString> freeInHour(const QDateTime& at, const QList<rt::RowSet>& answers)
{
    const QString form = QStringLiteral("yyyyMMddHHmmss");
    QSet<QString> taken;
    for (const rt::RowSet& rows : answers)
        for (int r = 1; r <= rows.rowCount(); ++r)
            taken.insert(text(rows.value(r, 1)));
    for (QDateTime t = at; t <= at.addSecs(3599); t = t.addSecs(1))
        if (!taken.contains(t.toString(form)))
            return t.toString(form);
    return std::nullopt;
}

// The first second from the hour at `at` on whose code no sale or customer
// of the shop carries as its customer, an hour a round trip; nothing when a
// read fails.
std::optional<QString> freeClockCode(QDateTime at, const brix::ShopScope& shop)
{
    for (;;) {
        QList<rt::RowSet> answers;
        if (db().selectMany(clockCodeReads(at, shop), answers) == -1)
            return std::nullopt;
        if (const std::optional<QString> free = freeInHour(at, answers))
            return free;
        at = at.addSecs(3600);
    }
}

// The customer's name as stored: a walk-in is "零售".
QString storedName(const Sale& sale)
{
    return sale.cardno.isEmpty() && sale.custname.isEmpty() ? QStringLiteral("零售") : sale.custname;
}

// The sale's points: every line's, a redemption's spent points among them.
Decimal salePoints(rt::DataStore& lines)
{
    Decimal points;
    for (int r = 1; r <= lines.rowCount(); ++r)
        points += dec(lines.getItem(r, QStringLiteral("jf")));
    return points;
}

QString shortText(const StockKey& k, const Decimal& onHand)
{
    return QStringLiteral("【%1】当前库存为%2，不足本单销售数量！").arg(k.name, onHand.normalized().toString());
}

// The first address the sale takes more from than it holds now, read afresh
// by the save's own read of them (row n: the n-th key's).
std::optional<QString> shortStock(const rt::Transaction::Query& read, const QList<const StockKey*>& keys)
{
    rt::RowSet now;
    if (read.sql.isEmpty() || db().select(read.sql, read.params, now) != 0)
        return std::nullopt;
    for (int i = 0; i < keys.size() && i < now.rowCount(); ++i)
        if (const Decimal onHand = dec(now.value(i + 1, 2));
            keys.at(i)->quantity.sign() > 0 && onHand < keys.at(i)->quantity)
            return shortText(*keys.at(i), onHand);
    return std::nullopt;
}

} // namespace

SaleOutcome ShopDataService::saveSale(const Sale& sale) const
{
    SaleOutcome out;
    auto refuse = [&](const QString& step, const QString& message) {
        out.ok = false;
        out.step = step;
        out.message = message;
        return out;
    };
    if (!sale.lines || sale.lines->rowCount() == 0)
        return refuse(QStringLiteral("check"), QStringLiteral("产品数据不允许为空！"));
    // Another session's lock is waited for once, from the first read on.
    const rt::LockBudget budget(db());
    // Every read of the save is part of it: one that fails (a server that
    // stopped answering) fails the save with the network's message, and
    // nothing after it waits on the server again.

    // The unit's own, once its connection is open (one lost by the last
    // save is opened again by it): set by the reads.
    brix::ShopScope shop = brix::shopScope();
    auto bound = [&](QList<Value> p) {
        shop.bind(p);
        return p;
    };

    rt::DataStore& lines = *sale.lines;
    const int n = lines.rowCount();
    QList<StockKey> stock;
    QHash<QString, int> stockAt;
    QList<ReturnKey> returns;
    Decimal points;
    for (int r = 1; r <= n; ++r) {
        lines.setItem(r, QStringLiteral("sortid"), r);
        for (const char* c : {"producttype", "ys", "size", "ph"})
            if (lines.getItem(r, QString::fromLatin1(c)).isNull())
                lines.setItem(r, QString::fromLatin1(c), QString());
        const QString pid = lines.getItemString(r, QStringLiteral("productid")).trimmed();
        const QString ys = lines.getItemString(r, QStringLiteral("ys"));
        const QString size = lines.getItemString(r, QStringLiteral("size"));
        const QString ph = lines.getItemString(r, QStringLiteral("ph"));
        const Decimal amount = dec(lines.getItem(r, QStringLiteral("amount")));
        points += dec(lines.getItem(r, QStringLiteral("jf")));
        const QString back = lines.getItemString(r, QStringLiteral("backiid")).trimmed();
        // No line of nothing is stored: a sold line takes more than 0, a
        // return line gives back more than 0.
        const QString name =
            QStringLiteral("【%1】").arg(lines.getItemString(r, QStringLiteral("productname")).trimmed());
        if (back.isEmpty() && amount.sign() <= 0)
            return refuse(QStringLiteral("check"), name + QStringLiteral("销售数量必须大于0！"));
        if (!back.isEmpty() && amount.sign() >= 0)
            return refuse(QStringLiteral("check"), name + QStringLiteral("退货数量必须大于0！"));
        if (!back.isEmpty())
            returns.append({back, -amount});
        const QString k = addressKey(pid, ys, size, ph);
        if (!stockAt.contains(k)) {
            stockAt.insert(k, int(stock.size()));
            stock.append({pid, ys, size, ph, lines.getItemString(r, QStringLiteral("productname")).trimmed(),
                          Decimal(0), dec(lines.getItem(r, QStringLiteral("inprice"))),
                          dec(lines.getItem(r, QStringLiteral("price")))});
        }
        stock[stockAt.value(k)].quantity += amount;
    }

    // The customer: a walk-in is "0" "零售"; a name without a card is known
    // by the telephone or, without one, by the moment.
    QString custId = sale.cardno, custName = sale.custname;
    bool clockMade = false;
    if (custId.isEmpty() && custName.isEmpty()) {
        custId = kWalkInId;
        custName = QStringLiteral("零售");
    } else if (custId.isEmpty()) {
        custId = sale.tel.trimmed();
        clockMade = custId.isEmpty();
    }
    // Only a card names a member: a customer known by name alone has no
    // card balance, but earns the sale's points under the code it is known by.
    const bool member = !sale.cardno.isEmpty();
    const bool named = !member && custId != kWalkInId;
    const QDateTime billDate = toTheSecond(sale.now);
    const SalePayment& pay = sale.pay;

    bizcore::DocumentStoreSpec s;
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.numbers = bizcore::NumberRule::tillSale();
    s.kind = bizcore::DocKind::Delivery;
    s.alsoKeys = QStringList{QStringLiteral("T_BillOutPay")};
    s.together = true;
    // A member's or a named customer's totals go with the commit.
    s.planPartner = member || (named && !clockMade);
    // The points row's key with the others.
    if ((member || named) && !points.isZero())
        s.alsoKeys << QStringLiteral("T_Cust_Jf");
    s.partner = bizcore::PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    s.lineColumns = lineColumns();
    s.lineHeadColumns = {"NDate", "CustID", "CustName", "SalesmanID", "Ck"};
    s.emptyTextColumns = {"ProductID", "ProductType", "TypeCode", "GG", "Unit", "Ys", "Size", "Ph"};
    s.logText = [](const bizcore::SaveContext&) { return QString(); };
    s.recalcFailed = [](const bizcore::SaveContext&, const bizcore::RecalcSet& r) {
        return saveFailedText(QStringLiteral("[recalculation] ") + r.failure() + db().sqlErrText());
    };
    // The store adds the reason to a failed step's text; data held by
    // another session is said alone.
    QString held;
    s.failMessage = [&held](const bizcore::SaveContext&, const QString& step, int) {
        held = heldText();
        return failedText(QStringLiteral("[%1] ").arg(step));
    };

    // Every read of the save goes with the store's (the number's, the keys,
    // the partner) in one round trip under the shop's lock, each naming its
    // step: a refusal still stores nothing, and a member sale, a return and
    // a sale of 30 addresses wait for their reads once.
    //
    // A save whose answer was lost stored its sale under the checkout's key:
    // that sale is the answer, and nothing is stored again. Looked up under
    // the shop's lock, so that a unit still committing on a broken
    // connection is waited for rather than missed. Option 47 (whether a
    // sale may take stock below zero) is read with it, and the change stamp
    // of the till's receipt template, so that the receipt prints from the
    // till's copy while the row is unchanged.
    QList<Value> stored;
    std::optional<QString> option47;
    const bool stamp = sale.receiptTemplate > 0;
    int storeAt = -1, clockAt = -1, memberAt = -1, pointsAt = -1, returnsAt = -1;
    // The addresses moved, the lines summed, and the read of their stock:
    // row n is the n-th address's quantity, count of rows, lowest IID and
    // that row's quantity.
    QList<const StockKey*> stockKeys;
    int stockRead = -1;
    rt::Transaction::Query stockQuery;
    s.reads = [&](bizcore::SaveContext& c) {
        shop = c.shop;
        QList<bizcore::SaveRead> reads;
        auto read = [&](const QString& step, const QString& sql, const QList<Value>& params) {
            reads.append({step, {sql, params}});
            return int(reads.size()) - 1;
        };
        if (sale.saveKey.isEmpty()) {
            read(QStringLiteral("option"), QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?"),
                 {QStringLiteral("47")});
        } else {
            QList<Value> params{QStringLiteral("47"), QStringLiteral("42")};
            if (stamp) {
                params << sale.receiptTemplate;
                shop.bind(params);
            }
            params << sale.saveKey;
            shop.bind(params);
            read(QStringLiteral("save key"),
                 QStringLiteral("SELECT (SELECT KeyData FROM T_Sys_Option WHERE IID = ?), (SELECT KeyData FROM "
                                "T_Sys_Option WHERE IID = ?), %1b.IID, b.BillNO, b.ShowNO, "
                                "b.CustID, b.HykYe, b.JfHj, b.BillDate FROM (SELECT 1 AS one) o LEFT JOIN T_Bill b "
                                "ON b.SaveKey = ?%2")
                     .arg(stamp ? QStringLiteral("(SELECT EditStamp FROM T_Bill_Style WHERE IID = ?%1), ")
                                      .arg(shop.andCond())
                                : QString(),
                          shop.andCond(QStringLiteral("b"))),
                 params);
        }
        // A store the user is not given is refused, as every call refuses it.
        const rt::Transaction::Query store = storeAllowedRead(sale.ck);
        storeAt = read(QStringLiteral("store"), store.sql, store.params);
        // A code made from the clock names no one else: two such sales in
        // one second go to two customers.
        if (clockMade) {
            clockAt = int(reads.size());
            for (const rt::Transaction::Query& q : clockCodeReads(billDate, shop))
                read(QStringLiteral("customer"), q.sql, q.params);
        }
        // Member: balance and points as they are now.
        if (member)
            memberAt = read(QStringLiteral("member"),
                            QStringLiteral("SELECT COALESCE(CardMoney, 0), COALESCE(Jf, 0) FROM T_Customer "
                                           "WHERE CustID = ?%1")
                                .arg(shop.andCond()),
                            bound({custId}));
        else if (named) {
            // The points the code holds: its customer's, else what its
            // points rows add up to (a name without a card has no account).
            memberAt =
                read(QStringLiteral("member"),
                     QStringLiteral("SELECT COALESCE(Jf, 0) FROM T_Customer WHERE CustID = ?%1").arg(shop.andCond()),
                     bound({custId}));
            pointsAt = read(
                QStringLiteral("member"),
                QStringLiteral("SELECT COALESCE(SUM(Jf), 0) FROM T_Cust_Jf WHERE CustID = ?%1").arg(shop.andCond()),
                bound({custId}));
        }
        returnsAt = int(reads.size());
        for (const ReturnKey& rk : returns)
            read(QStringLiteral("returns"),
                 QStringLiteral("SELECT COALESCE(Amount, 0) - COALESCE(BackAmount, 0), SalesmanID FROM T_BillDetail "
                                "WHERE IID = ?%1")
                     .arg(shop.andCond()),
                 bound({rk.backIid}));
        // A missing colour, size or batch is the empty one, as adjustStock
        // takes it: a product's own row, stored without them, is found. One
        // statement for every address, whatever the count of lines.
        stockKeys.clear();
        stockRead = -1;
        QStringList marks;
        QList<Value> params;
        for (const StockKey& k : stock)
            if (!k.quantity.isZero()) {
                stockKeys << &k;
                marks << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS CITEXT), CAST(? AS CITEXT), "
                                        "CAST(? AS CITEXT), CAST(? AS CITEXT), CAST(? AS CITEXT))");
                params << Value(qint64(stockKeys.size())) << k.pid << k.ys << k.size << k.ph << QString();
            }
        if (!stockKeys.isEmpty()) {
            params << sale.ck;
            shop.bind(params);
            // With what the lowest row holds: the least it may hold after
            // the move is what the address's other rows leave short.
            shop.bind(params);
            stockQuery = {QStringLiteral("SELECT a.n, a.total, a.cnt, a.low, l.Amount FROM (SELECT k.column1 AS n, "
                                         "SUM(s.Amount) AS total, COUNT(s.IID) AS cnt, MIN(s.IID) AS low FROM (VALUES "
                                         "%1) k LEFT JOIN T_Store s ON s.PID = k.column2 AND COALESCE(s.Ys, k.column6) "
                                         "= k.column3 AND COALESCE(s.Size, k.column6) = k.column4 AND COALESCE(s.Ph, "
                                         "k.column6) = k.column5 AND s.Ck = ?%2 GROUP BY k.column1) a LEFT JOIN "
                                         "T_Store l ON l.IID = a.low%3 ORDER BY a.n")
                              .arg(marks.join(QStringLiteral(", ")), shop.andCond(QStringLiteral("s")),
                                   shop.andCond(QStringLiteral("l"))),
                          params};
            stockRead = read(QStringLiteral("stock"), stockQuery.sql, stockQuery.params);
        }
        return reads;
    };

    s.checkHead = [&](bizcore::SaveContext& c) {
        if (QString why; !storeAllowedBy(sale.ck, c.answers.at(storeAt).row(1), &why)) {
            c.out.step = QStringLiteral("store");
            return c.refuse(why);
        }
        const QList<Value> row = c.answers.value(0).rowCount() == 1 ? c.answers.at(0).row(1) : QList<Value>();
        option47 = text(row.value(0));
        if (sale.saveKey.isEmpty())
            return true;
        // Option 42 rides along for the receipt: whether it is previewed.
        out.receiptPreview = text(row.value(1));
        QList<Value> found = row.mid(2);
        if (stamp)
            out.receiptStamp = found.takeFirst();
        if (!found.value(0).isNull())
            stored = found;
        return stored.isEmpty();
    };

    Decimal balance, pointsBefore;
    QHash<QString, Value> soldBy; // a sold line's key: its salesman
    bool known = false;
    int memberRows = 0; // the rows of the card's code, each of which the payment must find enough on
    s.checkLines = [&](bizcore::SaveContext& c) {
        const QList<rt::RowSet>& answers = c.answers;
        auto first = [&](int at, int column) {
            return answers.at(at).rowCount() > 0 ? answers.at(at).value(1, column) : Value();
        };
        if (clockMade) {
            std::optional<QString> free = freeInHour(billDate, answers.mid(clockAt, 2));
            if (!free)
                free = freeClockCode(billDate.addSecs(3600), shop);
            if (!free)
                return c.fail(QStringLiteral("customer"), 0);
            custId = *free;
            c.partnerId = custId;
        }
        if (member) {
            memberRows = answers.at(memberAt).rowCount();
            known = memberRows > 0;
            balance = known ? dec(first(memberAt, 1)) : Decimal(0);
            pointsBefore = known ? dec(first(memberAt, 2)) : Decimal(0);
        } else if (named) {
            pointsBefore = dec(answers.at(memberAt).rowCount() > 0 ? first(memberAt, 1) : first(pointsAt, 1));
        }
        if (pay.hyk.sign() > 0 && (!member || balance < pay.hyk))
            return c.refuse(kCardShort);
        // A return takes back no more than is left of the sold line, and is
        // the sold line's salesman's, whoever stands at the till.
        for (int i = 0; i < returns.size(); ++i) {
            const int at = returnsAt + i;
            if (answers.at(at).rowCount() == 0 || dec(first(at, 1)) < returns.at(i).quantity)
                return c.refuse(kShort);
            soldBy.insert(returns.at(i).backIid.toString(), first(at, 2));
        }
        // Option 47 "否": a sale takes no stock below zero.
        if (*option47 != QStringLiteral("否"))
            return true;
        for (int i = 0; i < stockKeys.size(); ++i) {
            const StockKey* k = stockKeys.at(i);
            const Decimal onHand = dec(answers.at(stockRead).value(i + 1, 2));
            if (k->quantity.sign() > 0 && onHand < k->quantity)
                return c.refuse(shortText(*k, onHand));
        }
        return true;
    };

    // The figures the receipt prints with the rest of the head.
    out.billDate = billDate;
    s.prepareHead = [&](bizcore::SaveContext& c) {
        out.custId = custId;
        out.billNo = c.billNo;
        // A walk-in's points belong to no one: its total stays 0.
        out.jfHj = (member && known) || named ? pointsBefore + points : Decimal(0);
        out.hykYe = member && known ? balance - pay.hyk : Decimal(0);
        for (const auto& [column, value] : saleHead(sale, out))
            c.head.set(column, value);
        return true;
    };

    // Found once: a name is looked for among all the grid's columns.
    const int backColumn = lines.columnNumber(QStringLiteral("backiid"));
    s.fillLine = [&](bizcore::SaveContext&, int r, rt::RowWriter& line) {
        const QString back = backColumn > 0 ? lines.getItemString(r, backColumn).trimmed() : QString();
        if (!back.isEmpty())
            line.set("SalesmanID", soldBy.value(back));
        return true;
    };

    // Everything the save writes goes with its commit (SaveContext::later),
    // each write naming its step; the guards are the rows a write must
    // change.
    s.afterLines = [&](bizcore::SaveContext& c) {
        // The payment row: what was received in each way; a credit stays out of PayMoney.
        const qint64 payIid = c.newKey(QStringLiteral("T_BillOutPay"));
        if (payIid <= 0)
            return c.fail(QStringLiteral("payment"), 0);
        rt::RowWriter p(db(), QStringLiteral("T_BillOutPay"));
        p.set("IID", payIid);
        for (const auto& [column, value] : salePaymentRow(sale, out))
            p.set(column, value);
        shop.write(p);
        p.setLater(c.laterStep(QStringLiteral("payment"), 0));
        if (p.insert() != 0)
            return c.fail(QStringLiteral("payment"), 0);

        // Takings by card, WeChat and Alipay into the accounts the till names.
        const struct {
            const char* setting;
            Decimal amount;
            const char* way;
        } postings[] = {{"Sk", pay.yhk, "刷卡"}, {"Wx", pay.wx, "微信"}, {"Zfb", pay.zfb, "支付宝"}};
        for (const auto& k : postings) {
            const QString acc = bizcore::f_poskey(QString::fromLatin1(k.setting));
            if (acc.isEmpty() || k.amount.isZero())
                continue;
            AccountPosting a{billDate, sale.ck,    acc,      QStringLiteral("收入"),   QStringLiteral("销售"),
                             c.billNo, custId,     custName, QString::fromUtf8(k.way), k.amount,
                             sale.rem, gs_username};
            if (!postAccount(a))
                return c.fail(QStringLiteral("account"), 0);
        }

        // The member's card and points, relative to the balance read in this
        // unit and guarded, so that another till's payment meanwhile counts.
        if (member && known) {
            const bool spends = pay.hyk.sign() > 0;
            QList<Value> v{pay.hyk, points, custId};
            shop.bind(v);
            if (spends)
                v << pay.hyk;
            if (!c.later(QStringLiteral("UPDATE T_Customer SET CardMoney = COALESCE(CardMoney, 0) - ?, "
                                        "Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?%1%2")
                             .arg(shop.andCond(),
                                  spends ? QStringLiteral(" AND COALESCE(CardMoney, 0) >= ?") : QString()),
                         v, QStringLiteral("member"), 0, spends ? memberRows : -1, spends ? kCardShort : QString()))
                return false;
        } else if (named) {
            QList<Value> v{points, custId};
            shop.bind(v);
            if (!c.later(QStringLiteral("UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?%1")
                             .arg(shop.andCond()),
                         v, QStringLiteral("member")))
                return false;
        }
        if (((member && known) || named) && !points.isZero()) {
            const qint64 jfIid = c.newKey(QStringLiteral("T_Cust_Jf"));
            rt::RowWriter jf(db(), QStringLiteral("T_Cust_Jf"));
            jf.set("IID", jfIid).set("NDate", billDate).set("CustID", custId).set("CustName", custName);
            jf.set("Jf", points);
            jf.set("Rem", QStringLiteral("消费")).set("RcdName", gs_username);
            shop.write(jf);
            jf.setLater(c.laterStep(QStringLiteral("points"), 0));
            if (jfIid <= 0)
                return c.fail(QStringLiteral("points"), 0);
            if (jf.insert() != 0)
                return c.fail(QStringLiteral("points"), 0);
        }

        // Returned quantities, guarded: a line returned meanwhile by another
        // till cannot go over what was sold.
        for (const ReturnKey& rk : returns) {
            QList<Value> v{rk.quantity, rk.backIid};
            shop.bind(v);
            v << rk.quantity;
            if (!c.later(QStringLiteral("UPDATE T_BillDetail SET BackAmount = COALESCE(BackAmount, 0) + ? WHERE "
                                        "IID = ?%1 AND COALESCE(Amount, 0) - COALESCE(BackAmount, 0) >= ?")
                             .arg(shop.andCond()),
                         v, QStringLiteral("returns"), 0, 1, kShort))
                return false;
        }
        return true;
    };

    // Stock moves by address, the sale's lines summed: each address's row
    // (the lowest IID, as adjustStock finds it, read under the shop's lock)
    // moved for all of them in one statement, whatever the count of lines,
    // guarded to change exactly those rows; an address without a row gets
    // one from adjustStock. Where option 47 checks stock, a row a sale takes
    // from is also guarded to hold no less than the address's other rows
    // leave short, as read: a login outside the shop's lock (the office, a
    // tool) that took stock meanwhile makes the save a refusal. Returns add
    // and are never refused.
    s.stock = [&](bizcore::SaveContext& c) {
        QList<const StockKey*> made;
        QStringList marks;
        QList<Value> params, keys;
        const bool checks = option47 && *option47 == QStringLiteral("否");
        for (int i = 0; i < stockKeys.size(); ++i) {
            const rt::RowSet& r = c.answers.at(stockRead);
            if (r.value(i + 1, 3).toLong() == 0) {
                made << stockKeys.at(i);
                continue;
            }
            const bool checked = checks && stockKeys.at(i)->quantity.sign() > 0;
            marks << QStringLiteral("(CAST(? AS BIGINT), CAST(? AS DECIMAL(18,6)), CAST(? AS INTEGER), "
                                    "CAST(? AS DECIMAL(18,6)))");
            params << r.value(i + 1, 4) << Value(-stockKeys.at(i)->quantity) << Value(checked ? 1 : 0)
                   << Value(dec(r.value(i + 1, 5)) - dec(r.value(i + 1, 2)));
            keys << r.value(i + 1, 4);
        }
        if (!marks.isEmpty()) {
            params << keys;
            shop.bind(params);
            // VALUES names its columns column1 … on both engines: the row's
            // key, its change, whether it is checked, the least it may hold
            // after it.
            if (!c.later(QStringLiteral("UPDATE T_Store SET Amount = COALESCE(T_Store.Amount, 0) + k.column2 FROM "
                                        "(VALUES %1) k WHERE T_Store.IID IN (%2)%3 AND k.column1 = T_Store.IID AND "
                                        "(k.column3 = 0 OR COALESCE(T_Store.Amount, 0) + k.column2 >= k.column4)")
                             .arg(marks.join(QStringLiteral(", ")),
                                  QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                                  shop.andCond(QStringLiteral("T_Store"))),
                         params, QStringLiteral("stock"), 0, int(marks.size()), kStockChanged))
                return false;
        }
        // An address without a row yet (rare): made.
        for (const StockKey* k : made) {
            QString why;
            if (!adjustStock({sale.ck, k->pid, k->ys, k->size, k->ph, -k->quantity, k->cost, k->price}, &why)) {
                c.out.step = QStringLiteral("stock");
                return c.refuse(saveFailedText(QStringLiteral("[stock] ") + why));
            }
        }
        return true;
    };

    bizcore::StoredDocument doc;
    doc.date = sale.now.date();
    doc.now = sale.now;
    doc.partnerId = custId;
    doc.partnerName = custName;
    doc.lines = &lines;
    const bizcore::StoreOutcome o = bizcore::DocumentStore(s).save(doc);
    if (!stored.isEmpty()) {
        out.ok = out.repeated = true;
        out.iid = stored.value(0).toLong();
        out.billNo = text(stored.value(1));
        out.showNo = text(stored.value(2));
        out.custId = text(stored.value(3));
        out.hykYe = dec(stored.value(4));
        out.jfHj = dec(stored.value(5));
        out.billDate = stored.value(6).toDateTime();
        return out;
    }
    if (!o.ok && (o.step == QLatin1String("commit") || o.step == QLatin1String("start")))
        return refuse(o.step, failedText(QStringLiteral("[%1] ").arg(o.step) + db().sqlErrText()));
    if (!o.ok && !held.isEmpty())
        return refuse(o.step, held);
    if (!o.ok && o.step == QLatin1String("stock") && o.message == kStockChanged)
        return refuse(o.step, shortStock(stockQuery, stockKeys).value_or(kStockChanged));
    if (!o.ok)
        return refuse(o.step, o.message.isEmpty() ? saveFailedText(QString()) : o.message);
    out.ok = true;
    out.iid = o.iid;
    out.billNo = o.billNo;
    out.showNo = o.showNo;
    out.custId = custId;
    return out;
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

SaleOutcome ShopDataService::deleteSale(const QString& billNo) const
{
    SaleOutcome out;
    out.billNo = billNo;
    const rt::LockBudget budget(db());
    const brix::ShopScope shop = brix::shopScope();
    QList<Value> head;
    const int rc = db().selectInto(
        QStringLiteral("SELECT IID, CustID, COALESCE(Jf, 0), Ck, CustName FROM T_Bill WHERE BillNO = ?%1")
            .arg(shop.andCond()),
        shop.bound({billNo}), head);
    if (rc != 0) {
        out.step = QStringLiteral("stored");
        out.message = rc == 100 ? QStringLiteral("单据不存在！") : saveFailedText(db().sqlErrText());
        return out;
    }
    const qint64 iid = head.value(0).toLong();
    const QString custId = text(head.value(1));
    const Decimal points = dec(head.value(2));
    const QString ck = text(head.value(3));
    const QString custName = text(head.value(4));
    QString failedStep;

    bizcore::DocumentStoreSpec s;
    s.headTable = QStringLiteral("T_Bill");
    s.lineTable = QStringLiteral("T_BillDetail");
    s.numbers = bizcore::NumberRule::tillSale();
    s.partner = bizcore::PartnerSide::Customer;
    s.partnerColumn = QStringLiteral("CustID");
    s.partnerNameColumn = QStringLiteral("CustName");
    s.deleteLogText = [](const bizcore::DeleteContext&) { return QString(); };
    // Everything the sale moved goes back before head and lines go.
    s.checkDelete = [&](bizcore::DeleteContext& c) {
        auto failed = [&](const QString& step) {
            failedStep = step;
            return c.refuse(failedText(QStringLiteral("[%1] ").arg(step) + db().sqlErrText()));
        };
        rt::RowSet lines;
        if (db().select(QStringLiteral("SELECT ProductID, COALESCE(Ys, ?), COALESCE(Size, ?), COALESCE(Ph, ?), "
                                       "COALESCE(Amount, 0), InPrice, Price, BackIID FROM T_BillDetail "
                                       "WHERE BillNO = ?%1 ORDER BY SortID, IID")
                            .arg(shop.andCond()),
                        shop.bound({QString(), QString(), QString(), billNo}), lines)
            != 0)
            return failed(QStringLiteral("lines"));
        QList<StockKey> stock;
        QHash<QString, int> stockAt;
        for (int r = 1; r <= lines.rowCount(); ++r) {
            const QString pid = text(lines.value(r, 1)), ys = text(lines.value(r, 2));
            const QString size = text(lines.value(r, 3)), ph = text(lines.value(r, 4));
            const Decimal amount = dec(lines.value(r, 5));
            const QString k = addressKey(pid, ys, size, ph);
            if (!stockAt.contains(k)) {
                stockAt.insert(k, int(stock.size()));
                stock.append(
                    {pid, ys, size, ph, QString(), Decimal(0), dec(lines.value(r, 6)), dec(lines.value(r, 7))});
            }
            stock[stockAt.value(k)].quantity += amount;
            const QString back = text(lines.value(r, 8)).trimmed();
            if (back.isEmpty())
                continue;
            if (db().execute(QStringLiteral("UPDATE T_BillDetail SET BackAmount = COALESCE(BackAmount, 0) - ? "
                                            "WHERE IID = ?%1")
                                 .arg(shop.andCond()),
                             shop.bound({-amount, back}))
                == -1)
                return failed(QStringLiteral("returns"));
        }
        for (const StockKey& k : stock) {
            QString why;
            if (!k.quantity.isZero()
                && !adjustStock({ck, k.pid, k.ys, k.size, k.ph, k.quantity, k.cost, k.price}, &why))
                return failed(QStringLiteral("stock"));
        }
        // The card gets back what it paid; the points go again.
        QList<Value> paid;
        if (db().selectInto(QStringLiteral("SELECT COALESCE(SUM(Hyk), 0) FROM T_BillOutPay "
                                           "WHERE BillNO = ? AND COALESCE(PayFlag, 0) = 0%1")
                                .arg(shop.andCond()),
                            shop.bound({billNo}), paid)
            == -1)
            return failed(QStringLiteral("payment"));
        if (custId != kWalkInId) {
            QList<Value> v{dec(paid.value(0)), points, custId};
            shop.bind(v);
            const int urc = db().execute(QStringLiteral("UPDATE T_Customer SET CardMoney = COALESCE(CardMoney, 0) + ?, "
                                                        "Jf = COALESCE(Jf, 0) - ? WHERE CustID = ?%1")
                                             .arg(shop.andCond()),
                                         v);
            if (urc == -1)
                return failed(QStringLiteral("member"));
            if (urc == 0 && !points.isZero()) {
                const qint64 jfIid = bizcore::NumberService::nextKey(QStringLiteral("T_Cust_Jf"));
                rt::RowWriter jf(db(), QStringLiteral("T_Cust_Jf"));
                jf.set("IID", jfIid).set("NDate", rt::now()).set("CustID", custId).set("CustName", custName);
                jf.set("Jf", -points);
                jf.set("Rem", QStringLiteral("删除") + billNo).set("RcdName", gs_username);
                shop.write(jf);
                if (jfIid <= 0 || jf.insert() != 0)
                    return failed(QStringLiteral("points"));
            }
        }
        if (db().execute(QStringLiteral("DELETE FROM T_BillOutPay WHERE BillNO = ? AND COALESCE(PayFlag, 0) = 0%1")
                             .arg(shop.andCond()),
                         shop.bound({billNo}))
            == -1)
            return failed(QStringLiteral("payment"));
        if (db().execute(
                QStringLiteral("DELETE FROM T_AccountBook WHERE BillNO = ? AND DataFrom = ?%1").arg(shop.andCond()),
                shop.bound({billNo, QStringLiteral("销售")}))
            == -1)
            return failed(QStringLiteral("account"));
        return true;
    };
    // The stock went back above, address by address.
    s.stock = [](bizcore::SaveContext&) { return true; };
    const bizcore::StoreOutcome o = bizcore::DocumentStore(s).remove(iid);
    if (!o.ok) {
        out.step = failedStep.isEmpty() ? QStringLiteral("delete") : failedStep;
        out.message = failedStep.isEmpty() ? failedText(db().sqlErrText()) : o.message;
        return out;
    }
    out.ok = true;
    out.iid = iid;
    out.custId = custId;
    return out;
}

} // namespace pos
