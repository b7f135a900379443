#include "business/till/till_sale.h"

#include "business/documents/number_service.h"
#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QList>

using rt::Decimal;
using rt::Value;

namespace bizcore::till {

namespace {

const QString kWayCredit = QStringLiteral("欠款");

Decimal number(const QString& text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    return d ? *d : Decimal(0);
}

QString money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

// A product named in a message: "【name】".
QString marked(const QString& name) { return QStringLiteral("【") + name + QStringLiteral("】"); }

rt::Transaction& db() { return rt::sqlca(); }

QString text(const Value& v) { return v.isNull() ? QString() : v.toString(); }
Decimal dec(const Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

Value selectOne(const QString& sql, const QList<Value>& params, bool* ok = nullptr)
{
    QList<Value> row;
    const int rc = db().selectInto(sql, params, row);
    if (ok)
        *ok = rc == 0 || rc == 100;
    return rc == 0 ? row.value(0) : Value();
}

} // namespace

Decimal Payment::credit() const { return qtWay == kWayCredit ? qt : Decimal(0); }

Payment checkPayment(const PaymentFields& f, const Decimal& kye, int lineCount, const QDate& today)
{
    Payment p;
    p.year = today.year();
    p.month = today.month();
    p.zlText = f.zl;
    if (lineCount <= 0) {
        p.silent = true;
        return p;
    }
    p.zje = number(f.zje);
    p.yfje = number(f.zje) + number(f.tax);
    p.payxj = number(f.xj);
    p.yhk = number(f.yhk);
    p.yhq = number(f.yhq);
    p.wx = number(f.wx);
    p.zfb = number(f.zfb);
    p.hyk = number(f.hyk);
    p.qtWay = f.qtWay;
    p.qt = number(f.qt);
    p.taxRate = number(f.taxRate);
    p.tax = number(f.tax);
    p.cashTendered = p.payxj + p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    auto refuse = [&](const QString& m) {
        p.message = m;
        return p;
    };
    if (p.cashTendered < p.yfje)
        return refuse(QStringLiteral("支付金额小于应付金额，不能结账！"));
    if (p.cashTendered > p.yfje)
        p.zlText = money(p.cashTendered - p.yfje);
    p.zl = number(p.zlText);
    p.xj = p.payxj - p.zl;
    p.pay = p.xj + p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    p.kye = kye;
    if (p.kye < p.hyk)
        return refuse(QStringLiteral("会员卡余额不足！"));
    if (!p.qt.isZero() && p.qtWay.isEmpty())
        return refuse(QStringLiteral("请选择其他付款方式后再保存！"));
    // Change comes out of the cash only: the other ways together stay
    // within what is due (within what is refunded, for a sale of returns).
    const Decimal others = p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    if (p.yfje.sign() >= 0 ? others > p.yfje : others < p.yfje)
        return refuse(f_lang(QStringLiteral("非现金支付金额不能大于应付金额！")));
    if (p.taxRate.sign() < 0)
        return refuse(f_lang(QStringLiteral("税率不能小于0！")));
    p.jd = (p.month - 1) / 3 + 1;
    p.ok = true;
    return p;
}

namespace {

struct StockKey {
    QString pid, ph;
    QString name;     // of the first line, for the message
    Decimal quantity; // the lines of the key, summed
};

struct ReturnKey {
    qint64 backIid = 0;
    QString name;
    Decimal quantity; // positive: how much goes back
};

} // namespace

SaveResult saveSale(const Sale& sale, rt::DataStore& lines, const Payment& pay, const QDateTime& now)
{
    SaveResult res;
    auto refuse = [&](const QString& msg) {
        res.ok = false;
        res.message = msg;
        return res;
    };
    const QString kFailed5 = QStringLiteral("数据保存没有成功5！");
    const QString kFailed3 = QStringLiteral("数据保存没有成功3！");
    auto failed = [&](const QString& head) { return refuse(head + db().sqlErrText()); };

    const int n = lines.rowCount();
    if (!pay.ok || n == 0)
        return refuse(pay.message);

    // The lines: numbered, empty texts made "", quantities bounded.
    QList<StockKey> stock;
    QHash<QString, int> stockAt;
    QList<ReturnKey> returns;
    QHash<qint64, int> returnAt;
    for (int r = 1; r <= n; ++r) {
        lines.setItem(r, QStringLiteral("sortid"), r);
        for (const char* c : {"producttype", "ys", "size", "ph"})
            if (lines.getItem(r, QString::fromLatin1(c)).isNull())
                lines.setItem(r, QString::fromLatin1(c), QString());
        const QString pid = lines.getItemString(r, QStringLiteral("productid")).trimmed();
        const QString name = lines.getItemString(r, QStringLiteral("productname")).trimmed();
        const QString ph = lines.getItemString(r, QStringLiteral("ph"));
        const Decimal amount = dec(lines.getItem(r, QStringLiteral("amount")));
        const Value back = lines.getItem(r, QStringLiteral("backiid"));
        const bool isReturn = !back.isNull() && back.toLong() != 0;
        if (!isReturn && amount.sign() <= 0)
            return refuse(marked(name) + f_lang(QStringLiteral("销售数量必须大于0！")));
        if (isReturn) {
            if (amount.sign() >= 0)
                return refuse(marked(name) + f_lang(QStringLiteral("退货数量必须大于0！")));
            const qint64 key = back.toLong();
            if (!returnAt.contains(key)) {
                returnAt.insert(key, int(returns.size()));
                returns.append({key, name, Decimal(0)});
            }
            returns[returnAt.value(key)].quantity += -amount;
        }
        const QString k = pid.toLower() + QChar(0) + ph.toLower();
        if (!stockAt.contains(k)) {
            stockAt.insert(k, int(stock.size()));
            stock.append({pid, ph, name, Decimal(0)});
        }
        stock[stockAt.value(k)].quantity += amount;
    }

    rt::UnitOfWork unit(db());
    if (unit.failed())
        return failed(kFailed5);

    // Returns: the sold line must still be there, not voided, and hold what
    // goes back, this sale's other returns of it counted.
    for (const ReturnKey& rk : returns) {
        QList<Value> row;
        const int rc = db().selectInto(
            QStringLiteral("SELECT COALESCE(d.Amount, 0) - COALESCE(d.BackAmount, 0), COALESCE(d.IsCancel, 0), "
                           "COALESCE(b.IsCancel, 0) FROM T_BillDetail d LEFT JOIN T_Bill b ON b.BillNO = d.BillNO "
                           "WHERE d.IID = ?"),
            {rk.backIid}, row);
        if (rc == -1)
            return failed(kFailed5);
        if (rc == 100 || row.value(1).toLong() != 0 || row.value(2).toLong() != 0)
            return refuse(marked(rk.name) + f_lang(QStringLiteral("原销售记录已作废或不存在，不能退货！")));
        if (dec(row.value(0)) < rk.quantity)
            return refuse(QStringLiteral("退货数量不能大于销售数量！"));
    }

    // Stock, when option 47 asks for the test: per product and batch of the
    // sale's store, the lines summed, read now under the write lock.
    if (f_getcs(QStringLiteral("47")) == QStringLiteral("否")) {
        for (const StockKey& k : stock) {
            if (k.quantity.sign() <= 0)
                continue;
            bool ok = false;
            const Value v = selectOne(QStringLiteral("SELECT SUM(Amount) FROM T_Store WHERE Ck = ? AND PID = ? AND "
                                                     "COALESCE(Ph, '') = ?"),
                                      {sale.ck, k.pid, k.ph}, &ok);
            if (!ok)
                return failed(kFailed5);
            const Decimal onHand = dec(v);
            if (onHand < k.quantity)
                return refuse(QStringLiteral("【%1】当前库存为%2，不足本单销售数量！")
                                  .arg(k.name, onHand.normalized().toString()));
        }
    }

    // Number and head values.
    const NumberRule rule = NumberRule::tillSale();
    const NumberSettings settings = NumberSettings::read(rule);
    const ProposedNumber number = NumberService::propose(rule, settings, now.date());
    if (!number.ok)
        return failed(kFailed5);
    const QString billNo = number.billNo;
    const QString showNo = settings.prefix + billNo;
    const QDateTime day(now.date(), QTime(0, 0));
    const QDateTime billDate(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    QString custId = sale.cardno, custName = sale.custname;
    if (custId.isEmpty() && custName.isEmpty()) {
        custId = QStringLiteral("0");
        custName = QStringLiteral("零售");
    } else if (custId.isEmpty()) {
        custId = sale.tel.trimmed();
        if (custId.isEmpty())
            custId = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    }
    const Decimal credit = pay.credit();
    const Decimal zkMoney =
        dec(lines.getItem(1, QStringLiteral("s_zqje"))) - dec(lines.getItem(1, QStringLiteral("s_zhje")));
    const Decimal billMoney = sale.zje + pay.tax;
    const Decimal received = pay.pay - credit;
    bool ok = false;
    const Decimal sales =
        dec(selectOne(QStringLiteral("SELECT SUM(BillMoney) FROM T_Bill WHERE CustID = ?"), {custId}, &ok)) + billMoney;
    if (!ok)
        return failed(kFailed5);
    const Value billNum = lines.getItem(1, QStringLiteral("s_amount"));

    const qint64 iid = NumberService::nextKey(QStringLiteral("T_Bill"));
    if (iid <= 0)
        return failed(kFailed5);
    QList<Value> head{iid,       billNo,    showNo,    pay.year,  pay.month,    pay.jd,   day,
                      billDate,  day,       custId,    custName,  sale.address, sale.yyy, sale.yyy,
                      QString(), QString(), QString(), QString(), QString(),    sale.tel, sale.rem};
    for (int i = 0; i < 15; ++i)
        head << QString();
    head << Value(billNum.isNull() ? Decimal(0) : billNum.toDecimal()) << billMoney << Decimal(0) << Decimal(0)
         << zkMoney << pay.yfje << pay.taxRate << pay.tax << received << pay.cashTendered << pay.zl << credit << sales
         << Decimal(0) << Decimal(0) << sale.ck << gs_username << QStringLiteral("已发货") << QStringLiteral("未审核")
         << (credit.sign() > 0 ? QStringLiteral("未收款") : QStringLiteral("已收款"));
    QString headCols = QStringLiteral("IID, BillNO, ShowNO, NYear, NMonth, Jd, NDate, BillDate, SendDate, CustID, "
                                      "CustName, Address, SalesmanID, SalesmanName, CarID, PayType, PayTypeName, "
                                      "LinkMan, OrderNO, Tel, Rem");
    for (int i = 1; i <= 15; ++i)
        headCols += QStringLiteral(", Rem%1").arg(i);
    headCols += QStringLiteral(", BillNum, BillMoney, YsMoney, Zk, ZkMoney, YfMoney, TaxRate, Tax, PayMoney, "
                               "CashTendered, Change, QkMoney, Sales, PreArrears, SumArrears, Ck, RcdMan, BillStatus, "
                               "IsCheck, IsSk, IsPos");
    QString marks = QStringLiteral("?");
    for (int i = 1; i < head.size(); ++i)
        marks += QStringLiteral(", ?");
    if (db().execute(QStringLiteral("INSERT INTO T_Bill (%1) VALUES (%2, 1)").arg(headCols, marks), head) != 0)
        return failed(kFailed5);
    if (f_upload(QStringLiteral("t_bill"), QStringLiteral("insert"), iid) != 1)
        return failed(kFailed5);

    // The lines.
    static const QStringList kText1{"ProductID", "ProductName", "ProductType", "TypeCode", "GG", "Unit"};
    static const QStringList kNum1{"GoodsLength", "GoodsWidth", "GoodsHeigth", "GoodsArea", "Amount", "StorePrice",
                                   "Price",       "InPrice",    "InMoney",     "BillMoney", "Lr"};
    QString lineCols = QStringLiteral("IID, BillNO, NDate, CustID, CustName, SalesmanID, ") + kText1.join(u',') + u','
        + kNum1.join(u',') + QStringLiteral(", Rem, Zk, ZkMoney, Bz, Ys, Size, Sl, Ph, HH, TM, Zl, Zzl, Js, Bzs, Ck");
    for (int i = 1; i <= 20; ++i)
        lineCols += QStringLiteral(", Rem%1").arg(i);
    lineCols += QStringLiteral(", CD, Scrq, Bzq, Dqsj, Jffs, Jfbl, Jf, Tcfs, Tcbl, TcMoney, SortID, BackIID");
    QString lineMarks = QStringLiteral("?");
    for (int i = 1; i < 70; ++i)
        lineMarks += QStringLiteral(", ?");
    const QString lineSql = QStringLiteral("INSERT INTO T_BillDetail (%1) VALUES (%2)").arg(lineCols, lineMarks);
    qint64 lineIid = NumberService::nextKey(QStringLiteral("T_BillDetail"));
    if (lineIid <= 0)
        return failed(kFailed5);
    RecalcSet recalc;
    Decimal points;
    for (int r = 1; r <= n; ++r, ++lineIid) {
        auto get = [&](const char* c) { return lines.getItem(r, QString::fromLatin1(c)); };
        QList<Value> v{lineIid, billNo, day, custId, custName, sale.yyy};
        for (const QString& c : kText1) {
            Value x = lines.getItem(r, c);
            if (x.isNull())
                x = c == QLatin1String("ProductName") ? QStringLiteral(" ") : QString();
            v << x;
        }
        for (const QString& c : kNum1)
            v << lines.getItem(r, c);
        v << get("rem") << get("zk") << get("zkmoney") << get("bz") << get("ys") << get("size") << get("sl")
          << text(get("ph")) << get("hh") << get("tm") << get("zl") << get("zzl") << get("js") << get("bzs") << sale.ck;
        for (int i = 1; i <= 20; ++i)
            v << lines.getItem(r, QStringLiteral("rem%1").arg(i));
        const Value cd = get("cd"), bzq = get("bzq");
        v << (cd.isNull() ? cd : Value(cd.toString().trimmed())) << get("scrq")
          << (bzq.isNull() ? bzq : Value(bzq.toString().trimmed())) << get("dqsj") << get("jffs") << get("jfbl")
          << get("jf") << get("tcfs") << get("tcbl") << get("tcmoney") << get("sortid") << get("backiid");
        if (db().execute(lineSql, v) != 0)
            return failed(kFailed5);
        if (f_upload(QStringLiteral("t_billdetail"), QStringLiteral("insert"), lineIid) != 1)
            return failed(kFailed5);
        recalc.addStock(sale.ck, lines.getItemString(r, QStringLiteral("productid")).trimmed(), text(get("ph")));
        points += dec(get("jf"));
    }

    // What goes back raises the sold lines' returned quantity, guarded so
    // that a line returned meanwhile by another till cannot go over.
    for (const ReturnKey& rk : returns) {
        if (db().execute(
                QStringLiteral("UPDATE T_BillDetail SET BackAmount = COALESCE(BackAmount, 0) + ? WHERE IID = ? "
                               "AND COALESCE(Amount, 0) - COALESCE(BackAmount, 0) >= ?"),
                {rk.quantity, rk.backIid, rk.quantity})
            == -1)
            return failed(kFailed5);
        if (db().sqlNRows() != 1)
            return refuse(QStringLiteral("退货数量不能大于销售数量！"));
    }

    // The payment record.
    QString address = sale.address, tel = sale.tel;
    bool customerRow = false;
    {
        QList<Value> row;
        const int rc =
            db().selectInto(QStringLiteral("SELECT Address, Tel FROM T_Customer WHERE CustID = ?"), {custId}, row);
        if (rc == -1)
            return failed(kFailed3);
        if (rc == 0) {
            customerRow = true;
            address = text(row.value(0));
            tel = text(row.value(1));
        }
    }
    const qint64 payIid = NumberService::nextKey(QStringLiteral("T_BillOutPay"));
    if (payIid <= 0)
        return failed(kFailed3);
    const QList<Value> payRow{payIid,    billNo,   int(gv_year), int(gv_month),
                              pay.jd,    day,      billDate,     custId,
                              custName,  address,  sale.yyy,     QString(),
                              QString(), tel,      gs_username,  sale.zje - credit,
                              pay.xj,    pay.zl,   pay.yhk,      pay.hyk,
                              pay.yhq,   pay.wx,   pay.zfb,      pay.qtWay,
                              pay.qt,    sale.rem, billNo,       day.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    if (db().execute(
            QStringLiteral("INSERT INTO T_BillOutPay (IID, BillNO, NYear, NMonth, Jd, NDate, BillDate, CustID, "
                           "CustName, Address, SalesmanName, PayTypeName, LinkMan, Tel, RcdMan, PayMoney, Xj, "
                           "Zl, Yhk, Hyk, Yhq, Wxzf, Zfbzf, Qtzffs, Qtzfje, Rem, PayBillNO, PayBillDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            payRow)
        != 0)
        return failed(kFailed3);
    if (f_upload(QStringLiteral("t_billoutpay"), QStringLiteral("insert"), payIid) != 1)
        return failed(kFailed3);

    // The member: the card pays, the sale earns points; both relative, the
    // card guarded against a balance spent meanwhile.
    if (!sale.cardno.isEmpty()) {
        if (!pay.hyk.isZero()) {
            // A refund to the card needs no guard.
            const bool spend = pay.hyk.sign() > 0;
            if (db().execute(spend ? QStringLiteral("UPDATE T_Customer SET Ye = COALESCE(Ye, 0) - ? WHERE CustID = ? "
                                                    "AND COALESCE(Ye, 0) >= ?")
                                   : QStringLiteral("UPDATE T_Customer SET Ye = COALESCE(Ye, 0) - ? WHERE CustID = ?"),
                             spend ? QList<Value>{pay.hyk, custId, pay.hyk} : QList<Value>{pay.hyk, custId})
                == -1)
                return failed(kFailed3);
            if (db().sqlNRows() != 1)
                return refuse(QStringLiteral("会员卡余额不足！"));
        }
        // Points are kept in cents, as the customer's column holds them.
        points = points.round(2);
        if (!points.isZero()) {
            if (db().execute(QStringLiteral("UPDATE T_Customer SET Jf = COALESCE(Jf, 0) + ? WHERE CustID = ?"),
                             {points, custId})
                == -1)
                return failed(kFailed3);
            if (db().sqlNRows() == 1) {
                const qint64 jfIid = NumberService::nextKey(QStringLiteral("T_Cust_Jf"));
                if (jfIid <= 0
                    || db().execute(QStringLiteral("INSERT INTO T_Cust_Jf (IID, NDate, CustID, CustName, Jf, Rem, "
                                                   "RcdName) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                    {jfIid, billDate, custId, custName, points, QStringLiteral("消费"), gs_username})
                        != 0)
                    return failed(kFailed3);
            }
        }
    }

    // A walk-in sale ("0") has no customer row to rebuild.
    if (customerRow)
        recalc.addCustomer(custId);
    if (!recalc.run()) {
        const QString why = db().sqlErrText();
        return refuse((recalc.failure().startsWith(QLatin1String("f_store")) ? kFailed5 : kFailed3)
                      + (why.isEmpty() ? recalc.failure() : why));
    }
    if (!unit.commit())
        return failed(kFailed3);
    res.ok = true;
    res.iid = iid;
    res.billNo = billNo;
    res.showNo = showNo;
    res.custId = custId;
    return res;
}

} // namespace bizcore::till
