#include "business/delivery/bill_store.h"

#include "business/delivery/arrears_chain.h"
#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "client/globals.h"
#include "common/money_words.h"
#include "common/options.h"
#include "common/pinyin.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QSet>

using rt::Decimal;
using rt::Value;

namespace bizcore::delivery {

namespace {

const QString kSaveFailed = QStringLiteral("数据保存没有成功%1！");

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

// The stored head the editor holds: what the reinsert keeps.
struct Stored {
    bool found = false;
    QString billNo, custId, ck;
    Value nDate, billDate, billStatus, isCheck, isSk;
    Decimal qkMoney;
    int isCancel = 0, isPos = 0;
    // Columns the editor does not own, copied into the new row as stored.
    QList<Value> kept;
};

const QStringList kKeptColumns{QStringLiteral("IsPrint"),      QStringLiteral("CheckMan"), QStringLiteral("IsCancel"),
                               QStringLiteral("IsPos"),        QStringLiteral("TaxRate"),  QStringLiteral("Tax"),
                               QStringLiteral("CashTendered"), QStringLiteral("Change"),   QStringLiteral("Jf"),
                               QStringLiteral("JfHj"),         QStringLiteral("HykYe")};

Stored readStored(qint64 iid)
{
    Stored s;
    const QList<Value> r =
        row(QStringLiteral("SELECT BillNO, CustID, Ck, NDate, BillDate, BillStatus, IsCheck, IsSk, "
                           "QkMoney, COALESCE(IsCancel, 0), COALESCE(IsPos, 0), ")
                + kKeptColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM T_Bill WHERE IID = ?"),
            {iid});
    if (r.isEmpty())
        return s;
    s.found = true;
    s.billNo = txt(r[0]);
    s.custId = txt(r[1]);
    s.ck = txt(r[2]);
    s.nDate = r[3];
    s.billDate = r[4];
    s.billStatus = r[5];
    s.isCheck = r[6];
    s.isSk = r[7];
    s.qkMoney = dec(r[8]);
    s.isCancel = int(r[9].toLong());
    s.isPos = int(r[10].toLong());
    s.kept = r.mid(11);
    return s;
}

// Waybill columns that the waybill window fills after the save; a second
// save of the note writes them into its fresh waybill again.
const QStringList kWaybillKept{QStringLiteral("BillType"),  QStringLiteral("BillNO"),    QStringLiteral("Weight"),
                               QStringLiteral("Volume"),    QStringLiteral("Send_Code"), QStringLiteral("IsSign"),
                               QStringLiteral("Sign_Time"), QStringLiteral("IsPrint")};

// Sum of the line quantities of one store, product and batch: what the note
// takes out of stock.
struct StockNeed {
    QString pid, ph, name;
    Decimal amount;
    bool hasAmount = false;
};

QString stockKey(const QString& pid, const QString& ph) { return pid.toLower() + QChar(0) + ph.toLower(); }

} // namespace

QString money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

SaveResult saveBill(const BillHead& h, rt::DataStore& lines, const QList<LineColumn>& columns, const QDateTime& now)
{
    SaveResult res;
    auto refuse = [&](const QString& msg, bool translate = false, const QString& focus = {}, int markRow = 0) {
        res.ok = false;
        res.message = msg;
        res.translate = translate;
        res.focus = focus;
        res.markRow = markRow;
        return res;
    };
    auto failed = [&](int step) { return refuse(kSaveFailed.arg(step) + db().sqlErrText()); };

    rt::UnitOfWork unit(db());
    if (unit.failed())
        return refuse(kSaveFailed.arg(1) + db().sqlErrText());

    // The stored copy, by the key the editor holds.
    Stored stored;
    if (!h.isNew) {
        stored = readStored(h.iid);
        if (stored.found) {
            if (f_getright(QStringLiteral("100202")) == 0)
                return refuse(QStringLiteral("您没有修改权限，请联系管理员授权！"), true);
            if (stored.isPos == 1)
                return refuse(QStringLiteral("前台收银单据不能进行修改操作！"), true);
            if (txt(stored.isCheck) == QStringLiteral("已审核"))
                return refuse(QStringLiteral("该单据已经审核，请反审核后再进行修改！"), true);
            if (stored.isCancel == 1)
                return refuse(QStringLiteral("该单据已经作废，不能进行修改操作！"), true);
        }
    }

    // Number: proposed afresh under the write lock, or the typed one checked.
    const NumberRule rule = NumberRule::delivery();
    QString billNo = h.billNo, showNo = h.showNo;
    if (h.isNew && !h.numberTyped) {
        const ProposedNumber p = NumberService::propose(rule, h.date);
        if (!p.ok)
            return failed(1);
        billNo = p.billNo;
        showNo = p.showNo;
    }
    if (h.numberTyped && NumberService::inUse(rule, billNo, stored.found ? h.iid : 0))
        return refuse(QStringLiteral("单号已经被使用，请重新输入单号！"), true);

    // Content checks.
    if (billNo.isEmpty())
        return refuse(QStringLiteral("单号不能为空！"), true, QStringLiteral("sle_cust"));
    if (h.custName.isEmpty())
        return refuse(QStringLiteral("客户名称不能为空！"), true, QStringLiteral("sle_cust"));
    QString custId = h.custId;
    if (custId.isEmpty()) {
        custId = NumberService::clockCode(QStringLiteral("T_Customer"), QStringLiteral("CustID"), now);
        if (custId.isEmpty())
            return failed(7);
    }
    const int n = lines.rowCount();
    if (n == 0)
        return refuse(QStringLiteral("产品数据不允许为空！"), true);

    // Stock: the note's lines summed per product and batch against the stock
    // of its store as it stands now, the stored copy's own lines added back.
    if (f_getoption(QStringLiteral("47")) == QStringLiteral("否")) {
        QHash<QString, StockNeed> need;
        QStringList order;
        for (int r = 1; r <= n; ++r) {
            const QString pid = lines.getItemString(r, QStringLiteral("productid")).trimmed();
            const QString ph = txt(lines.getItem(r, QStringLiteral("ph")));
            const Value amount = lines.getItem(r, QStringLiteral("amount"));
            const QString key = stockKey(pid, ph);
            if (!need.contains(key)) {
                need.insert(key, {pid, ph, lines.getItemString(r, QStringLiteral("productname")).trimmed()});
                order << key;
            }
            StockNeed& s = need[key];
            if (!amount.isNull()) {
                s.amount += amount.toDecimal();
                s.hasAmount = true;
            }
        }
        for (const QString& key : order) {
            const StockNeed& s = need[key];
            if (!s.hasAmount)
                continue;
            Decimal available;
            QList<Value> r =
                row(QStringLiteral("SELECT SUM(Amount) FROM T_Store WHERE Ck = ? AND PID = ? AND COALESCE(Ph, '') = ?"),
                    {h.ck, s.pid, s.ph});
            if (db().sqlCode() == -1)
                return failed(3);
            if (!r.isEmpty())
                available += dec(r.first());
            if (stored.found && stored.ck == h.ck) {
                r = row(
                    QStringLiteral(
                        "SELECT SUM(Amount) FROM T_BillDetail WHERE BillNO = ? AND ProductID = ? AND COALESCE(Ph, '') = ?"),
                    {stored.billNo, s.pid, s.ph});
                if (db().sqlCode() == -1)
                    return failed(3);
                if (!r.isEmpty())
                    available += dec(r.first());
            }
            if (available < s.amount)
                return refuse(QStringLiteral("【") + s.name + QStringLiteral("】当前库存为") + available.toShortString()
                              + QStringLiteral("，不足本单销售数量！"));
        }
    }

    // Product codes for lines without one, and the required columns.
    for (int r = 1; r <= n; ++r) {
        if (lines.getItemString(r, QStringLiteral("productid")).trimmed().isEmpty()) {
            const QString tail = r < 100 ? QString::number(r).rightJustified(2, u'0') : QString::number(r);
            const QString code =
                NumberService::clockCode(QStringLiteral("T_Product"), QStringLiteral("ProductID"), now, tail);
            if (code.isEmpty())
                return failed(6);
            lines.setItem(r, QStringLiteral("productid"), code);
        }
        for (const LineColumn& c : columns) {
            if (c.bt != QStringLiteral("1")
                || lines.describe(c.colName.trimmed() + QStringLiteral(".type")) != QStringLiteral("column"))
                continue;
            const Value v = lines.getItem(r, c.colName.trimmed());
            if (v.isNull())
                continue;
            const bool missing = c.colType.trimmed() == QStringLiteral("数字") ? v.toDecimal().isZero()
                                                                               : v.toString().trimmed().isEmpty();
            if (missing)
                return refuse(QStringLiteral("请输入") + c.cnName.trimmed() + QStringLiteral("后再进行保存！"), false,
                              {}, r);
        }
    }

    // Money, after the editor's totals.
    Decimal billMoney, billNum;
    for (int r = 1; r <= n; ++r) {
        billMoney += dec(lines.getItem(r, QStringLiteral("billmoney")));
        billNum += dec(lines.getItem(r, QStringLiteral("amount")));
    }
    const Decimal ysMoney = billMoney - h.zkMoney - h.yfMoney;

    // Dates and states: a stored note keeps its record date, document date
    // and states; the period columns follow the note's date.
    const QDateTime sendDate(h.date, QTime(0, 0));
    Value nDate, billDate, billStatus, isCheck, isSk;
    if (stored.found) {
        nDate = stored.nDate;
        billDate = stored.billDate;
        billStatus = stored.billStatus;
        isCheck = stored.isCheck;
        isSk = stored.isSk;
    } else {
        nDate = QDateTime(h.date, QTime(now.time().hour(), now.time().minute(), now.time().second()));
        billDate = sendDate;
        billStatus = QStringLiteral("未发货");
        isCheck = QStringLiteral("未审核");
        isSk = QStringLiteral("未收款");
    }
    const int month = h.date.month();
    const int jd = (month - 1) / 3 + 1;

    // Everything whose stock and totals the change touches, old and new.
    RecalcSet recalc;
    QList<Value> waybillKept;
    if (stored.found) {
        recalc.addStored(DocKind::Delivery, stored.billNo);
        waybillKept = row(QStringLiteral("SELECT ") + kWaybillKept.join(QStringLiteral(", "))
                              + QStringLiteral(" FROM T_Bill_Exp WHERE SendBillID = ? ORDER BY IID DESC LIMIT 1"),
                          {h.iid});
        if (db().execute(QStringLiteral("DELETE FROM T_Bill WHERE IID = ?"), {h.iid}) == -1)
            return failed(1);
        if (db().execute(QStringLiteral("DELETE FROM T_BillDetail WHERE BillNO = ?"), {stored.billNo}) == -1)
            return failed(2);
        if (db().execute(QStringLiteral("DELETE FROM T_Bill_Exp WHERE SendBillID = ?"), {h.iid}) == -1)
            return failed(2);
    }

    // The head.
    qint64 iid = h.isNew || h.iid <= 0 ? NumberService::nextKey(QStringLiteral("T_Bill")) : h.iid;
    if (iid <= 0)
        return failed(5);
    QList<Value> r = row(QStringLiteral("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = ?"), {custId});
    const Decimal sales = (r.isEmpty() ? Decimal(0) : dec(r.first())) + billMoney;

    QList<Value> head{iid,       billNo,    showNo,        h.date.year(), month,     jd,         nDate,
                      billDate,  sendDate,  custId,        h.custName,    h.address, h.salesman, h.salesman,
                      QString(), h.payType, h.payTypeName, h.linkMan,     h.orderNo, h.tel,      h.rem};
    for (const QString& s : h.rems)
        head << s;
    head << billNum << billMoney << ysMoney << h.zk << h.zkMoney << h.yfMoney << h.payMoney << h.qkMoney << sales
         << h.preArrears << h.sumArrears << h.ck << gs_username << billStatus << isCheck << isSk;
    QString cols =
        QStringLiteral("IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, CustName, "
                       "Address, SalesmanID, SalesmanName, CarID, PayType, PayTypeName, LinkMan, OrderNO, Tel, Rem");
    for (int i = 1; i <= 15; ++i)
        cols += QStringLiteral(", Rem%1").arg(i);
    cols += QStringLiteral(", BillNum, BillMoney, YsMoney, Zk, ZkMoney, YfMoney, PayMoney, QkMoney, Sales, PreArrears, "
                           "SumArrears, Ck, RcdMan, BillStatus, IsCheck, IsSk");
    if (stored.found) {
        cols += QStringLiteral(", ") + kKeptColumns.join(QStringLiteral(", "));
        head += stored.kept;
    }
    QString marks = QStringLiteral("?");
    for (int i = 1; i < head.size(); ++i)
        marks += QStringLiteral(", ?");
    if (db().execute(QStringLiteral("INSERT INTO T_Bill (%1) VALUES (%2)").arg(cols, marks), head) != 0)
        return failed(5);

    // The lines, each followed by the product check.
    static const QStringList kText1{"ProductID", "ProductName", "ProductType", "GG", "Unit"};
    static const QStringList kDec1{"GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea", "Amount",
                                   "Price",       "InPrice",    "InMoney",     "BillMoney", "Lr"};
    QString lineCols = QStringLiteral("IID, BillNO, NDate, CustID, CustName, SalesmanID, ") + kText1.join(u',') + u','
        + kDec1.join(u',') + QStringLiteral(", Rem, Zk, ZkMoney, Bz, Ys, Sl, Ph, Zl, Zzl, Js, Bzs, Ck");
    for (int i = 1; i <= 20; ++i)
        lineCols += QStringLiteral(", Rem%1").arg(i);
    lineCols += QStringLiteral(", CD, Scrq, Bzq, Dqsj");
    QString lineMarks = QStringLiteral("?");
    for (int i = 1; i < 57; ++i)
        lineMarks += QStringLiteral(", ?");
    const QString lineSql = QStringLiteral("INSERT INTO T_BillDetail (%1) VALUES (%2)").arg(lineCols, lineMarks);

    qint64 lineIid = NumberService::nextKey(QStringLiteral("T_BillDetail"));
    if (lineIid <= 0)
        return failed(5);
    QString allGoods;
    Value packs = Value(qint64(0));
    // The products the master data knows, read at once.
    QSet<QString> knownProducts;
    {
        QStringList codes;
        for (int i = 1; i <= n; ++i)
            codes << txt(lines.getItem(i, QStringLiteral("productid")));
        codes.removeDuplicates();
        for (qsizetype at = 0; at < codes.size(); at += 500) {
            const QStringList part = codes.mid(at, 500);
            QList<Value> params;
            for (const QString& c : part)
                params << c;
            QString marks = QStringLiteral("?");
            for (qsizetype k = 1; k < part.size(); ++k)
                marks += QStringLiteral(", ?");
            rt::RowSet known;
            if (db().select(QStringLiteral("SELECT ProductID FROM T_Product WHERE ProductID IN (%1)").arg(marks),
                            params, known)
                != 0)
                return failed(6);
            for (int k = 1; k <= known.rowCount(); ++k)
                knownProducts.insert(txt(known.value(k, 1)).toLower());
        }
    }
    qint64 productIid = 0;
    for (int i = 1; i <= n; ++i, ++lineIid) {
        auto item = [&](const char* c) { return lines.getItem(i, QString::fromLatin1(c)); };
        auto textOr = [&](const char* c) {
            const Value v = item(c);
            return v.isNull() ? Value(QString()) : v;
        };
        auto trimmed = [&](const char* c) {
            const Value v = item(c);
            return v.isNull() ? v : Value(v.toString().trimmed());
        };
        const Value productName = item("ProductName");
        const Value amount = item("Amount");
        allGoods += u' ' + txt(productName);
        // A line without quantity adds nothing to the package count.
        if (!amount.isNull() && !packs.isNull())
            packs = Value(packs.toLong() + amount.toDecimal().toInt64());
        QList<Value> v{lineIid,
                       billNo,
                       nDate,
                       custId,
                       h.custName,
                       h.salesman,
                       item("ProductID"),
                       productName,
                       item("ProductType"),
                       textOr("GG"),
                       item("Unit")};
        for (const QString& c : kDec1)
            v << lines.getItem(i, c);
        v << item("Rem") << item("Zk") << item("ZkMoney") << item("Bz") << item("Ys") << item("Sl") << textOr("Ph")
          << item("Zl") << item("Zzl") << item("Js") << item("Bzs") << h.ck;
        for (int k = 1; k <= 20; ++k)
            v << lines.getItem(i, QStringLiteral("Rem%1").arg(k));
        v << trimmed("CD") << item("Scrq") << trimmed("Bzq") << item("Dqsj");
        if (db().execute(lineSql, v) != 0)
            return failed(5);

        // A product the master data does not know yet.
        const QString pid = txt(item("ProductID"));
        if (knownProducts.contains(pid.toLower()))
            continue;
        knownProducts.insert(pid.toLower());
        productIid = productIid > 0 ? productIid + 1 : NumberService::nextKey(QStringLiteral("T_Product"));
        if (productIid <= 0)
            return failed(6);
        if (db().execute(QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, Zl, "
                                        "ProductType, InPrice, Price) VALUES (?, ?, ?, ?, ?, ?, ?, '', 0, ?)"),
                         {productIid, pid, productName, f_getpy(productName), textOr("GG"), item("Unit"), item("Zl"),
                          item("Price")})
            != 0)
            return failed(6);
    }
    // The lines of the store the note now leaves from.
    for (int i = 1; i <= n; ++i)
        recalc.addStock(h.ck, lines.getItem(i, QStringLiteral("productid")), lines.getItem(i, QStringLiteral("ph")));

    // A customer the master data does not know yet.
    r = row(QStringLiteral("SELECT COUNT(*) FROM T_Customer WHERE CustID = ?"), {custId});
    if (r.isEmpty())
        return failed(7);
    if (r.first().toLong() == 0) {
        const qint64 cust = NumberService::nextKey(QStringLiteral("T_Customer"));
        if (cust <= 0
            || db().execute(
                   QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Address, Tel, LinkMan, "
                                  "AccMoney) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                   {cust, custId, h.custName, f_getpy(h.custName), h.address, h.tel, h.linkMan})
                != 0)
            return failed(7);
    }

    // The courier waybill.
    if (f_getoption(QStringLiteral("20")) == QStringLiteral("是")) {
        const QString sendProvince = f_getoption(QStringLiteral("17"));
        const QString sendCity = f_getoption(QStringLiteral("18"));
        const QString sendName = f_getoption(QStringLiteral("15"));
        const QList<Value> c = row(QStringLiteral("SELECT CustName, Province, City, Town, PhoneNO, ZipCode FROM "
                                                  "T_Customer WHERE CustID = ?"),
                                   {custId});
        if (c.size() != 6)
            return refuse(QStringLiteral("快递单保存没有成功8！") + db().sqlErrText());
        auto join = [](const Value& a, const Value& b) {
            return a.isNull() || b.isNull() ? Value() : Value(a.toString() + b.toString());
        };
        QList<Value> w{iid,
                       QString(),
                       nDate,
                       gs_username,
                       QStringLiteral("0"),
                       sendProvince + sendCity,
                       join(c[1], c[2]),
                       custId,
                       h.linkMan,
                       c[0],
                       c[1],
                       c[2],
                       c[3],
                       h.address,
                       c[4],
                       h.tel,
                       c[5],
                       allGoods,
                       packs.isNull() ? Value() : Value(packs.toString()),
                       QString(),
                       QString(),
                       sendName,
                       gv_reguser,
                       sendProvince,
                       sendCity,
                       f_getoption(QStringLiteral("19")),
                       f_getoption(QStringLiteral("12")),
                       f_getoption(QStringLiteral("13")),
                       f_getoption(QStringLiteral("14")),
                       f_getoption(QStringLiteral("16")),
                       nDate.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                       QString(),
                       sendName,
                       QString(),
                       QString(),
                       money(billMoney),
                       f_chnmoney(billMoney),
                       h.rem};
        QString wcols =
            QStringLiteral("SendBillID, BillType, NDate, Maker, IsPrint, Start, Target, Rec_Code, Rec_Name, "
                           "Rec_Unit, Rec_Province, Rec_City, Rec_Town, Rec_Address, Rec_Phone, Rec_Tel, "
                           "Rec_ZipCode, Goods, Packs, Weight, Volume, Send_Name, Send_Unit, Send_Province, "
                           "Send_City, Send_Town, Send_Address, Send_Phone, Send_Tel, Send_ZipCode, "
                           "Send_Time, Send_Code, Send_Sign, IsSign, Sign_Time, AgenFee, AgenFeeCn, Rem");
        // What the waybill window filled into the note's earlier waybill.
        if (waybillKept.size() == kWaybillKept.size()) {
            const QStringList names = wcols.split(QStringLiteral(", "));
            for (int k = 0; k < kWaybillKept.size(); ++k) {
                const int at = int(names.indexOf(kWaybillKept[k]));
                if (waybillKept[k].isNull())
                    continue;
                if (at >= 0) {
                    w[at] = waybillKept[k];
                } else {
                    wcols += QStringLiteral(", ") + kWaybillKept[k];
                    w << waybillKept[k];
                }
            }
        }
        QString wm = QStringLiteral("?");
        for (int k = 1; k < w.size(); ++k)
            wm += QStringLiteral(", ?");
        if (db().execute(QStringLiteral("INSERT INTO T_Bill_Exp (%1) VALUES (%2)").arg(wcols, wm), w) != 0)
            return refuse(QStringLiteral("快递单保存没有成功8！") + db().sqlErrText());
        const QList<Value> e = row(QStringLiteral("SELECT MAX(IID) FROM T_Bill_Exp WHERE SendBillID = ?"), {iid});
        res.waybillIid = e.isEmpty() ? 0 : e.first().toLong();
        res.wroteWaybill = true;
    }

    // Stock and totals of everything old and new, the previous customer included.
    recalc.addCustomer(custId);
    if (!recalc.run())
        return refuse(kSaveFailed.arg(4) + recalc.failure());

    // The log.
    QString log;
    if (h.isNew) {
        log = QStringLiteral("新增送货单：") + billNo;
    } else {
        QString prod = h.prodText + QStringLiteral("修改后");
        for (int i = 1; i <= n; ++i)
            prod += u'|' + lines.getItemString(i, QStringLiteral("productid")) + QStringLiteral("--")
                + dec(lines.getItem(i, QStringLiteral("amount"))).toShortString();
        log = QStringLiteral("修改送货单：") + billNo + prod.left(240);
    }
    if (f_log(log) != 1)
        return refuse(QString()); // f_log has shown the database's text

    // The arrears chain of an edited note, and the previous customer's
    // chain without it when the note moved to another customer.
    if (stored.found) {
        if (!arrears::carryForward(custId, nDate.toDateTime(), h.sumArrears))
            return refuse(QStringLiteral("修正前欠货款没有成功9！") + db().sqlErrText());
        if (stored.custId.compare(custId, Qt::CaseInsensitive) != 0
            && !arrears::takeOut(stored.custId, stored.nDate.toDateTime(), stored.qkMoney))
            return refuse(QStringLiteral("修正前欠货款没有成功9！") + db().sqlErrText());
    }

    // The sales orders the note took its lines from.
    for (const QString& order : h.orderNos) {
        if (db().execute(QStringLiteral("UPDATE T_Bill_Dd SET BillStatus = '已开单', IsOK = 1 WHERE BillNO = ?"),
                         {order.trimmed()})
            == -1)
            return refuse(QStringLiteral("数据保存没有成功！") + db().sqlErrText());
    }

    if (!unit.commit())
        return refuse(kSaveFailed.arg(5) + db().sqlErrText());
    res.ok = true;
    res.iid = iid;
    res.billNo = billNo;
    res.showNo = showNo;
    res.custId = custId;
    res.nDate = nDate.toDateTime();
    res.sendDate = sendDate;
    return res;
}

DeleteResult deleteBill(qint64 iid)
{
    DeleteResult res;
    rt::UnitOfWork unit(db());
    const Stored s = readStored(iid);
    if (!s.found) {
        res.message = QStringLiteral("删除送货单失败！");
        return res;
    }
    res.billNo = s.billNo;
    // The note's arrears leave the customer's later notes.
    if (!arrears::takeOut(s.custId, s.nDate.toDateTime(), s.qkMoney)) {
        res.message = QStringLiteral("修正前欠货款没有成功！") + db().sqlErrText();
        return res;
    }
    RecalcSet recalc;
    recalc.addStored(DocKind::Delivery, s.billNo);
    if (db().execute(QStringLiteral("DELETE FROM T_Bill WHERE IID = ?"), {iid}) == -1
        || db().execute(QStringLiteral("DELETE FROM T_BillDetail WHERE BillNO = ?"), {s.billNo}) == -1
        || db().execute(QStringLiteral("DELETE FROM T_Bill_Exp WHERE SendBillID = ?"), {iid}) == -1) {
        res.message = QStringLiteral("删除送货单失败！");
        return res;
    }
    if (!recalc.run()) {
        res.message = QStringLiteral("删除送货单失败！");
        return res;
    }
    if (f_log(QStringLiteral("删除送货单：") + s.billNo) != 1)
        return res; // f_log has shown the database's text
    if (!unit.commit()) {
        res.message = QStringLiteral("删除送货单失败！");
        return res;
    }
    res.ok = true;
    return res;
}

} // namespace bizcore::delivery
