#pragma once

// Shared by the report tests (sales, salesman, balance and statement
// reports): notes stored through the editor's save and sales through the
// till's, a generated month of them, and the ledger the tests add up
// themselves from plain reads of T_Bill and T_BillDetail.

#include "business/delivery/bill_store.h"
#include "business/till/till_line.h"
#include "business/till/till_sale.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>

namespace reporttest {

using rt::Decimal;

inline Decimal dec(const char* s) { return *Decimal::parse(QString::fromLatin1(s)); }

struct Line {
    QString pid, name;
    Decimal amount, price, inPrice, zl; // zl: the unit weight
};

// The editor's detail grid of lines: money = amount × price, cost = amount ×
// cost price (cents), profit their difference, total weight amount × zl.
inline std::unique_ptr<rt::DataStore> lineGrid(const QList<Line>& ls)
{
    auto ds = std::make_unique<rt::DataStore>();
    if (ds->setDataObject(QStringLiteral("dw_bill_det")) != 1)
        qFatal("no dw_bill_det");
    for (const Line& l : ls) {
        const int r = ds->insertRow(0);
        const Decimal money = (l.amount * l.price).round(2);
        const Decimal cost = (l.amount * l.inPrice).round(2);
        ds->setItem(r, QStringLiteral("productid"), l.pid);
        ds->setItem(r, QStringLiteral("productname"), l.name);
        ds->setItem(r, QStringLiteral("amount"), rt::Value(l.amount));
        ds->setItem(r, QStringLiteral("price"), rt::Value(l.price));
        ds->setItem(r, QStringLiteral("billmoney"), rt::Value(money));
        ds->setItem(r, QStringLiteral("inprice"), rt::Value(l.inPrice));
        ds->setItem(r, QStringLiteral("inmoney"), rt::Value(cost));
        ds->setItem(r, QStringLiteral("lr"), rt::Value(money - cost));
        ds->setItem(r, QStringLiteral("zl"), rt::Value(l.zl));
        ds->setItem(r, QStringLiteral("zzl"), rt::Value((l.amount * l.zl).round(6)));
    }
    return ds;
}

struct Note {
    QDate date;
    QString custId, custName, salesman = QStringLiteral("张三");
    QList<Line> lines;
    QString orderNo = {}, linkMan = {}, tel = {}, rem1 = {};
    Decimal paid = Decimal(0);
};

// Saves a new note through the editor's save; its number, "" on failure.
inline QString saveNote(const Note& n, const QDateTime& now)
{
    auto grid = lineGrid(n.lines);
    Decimal total;
    for (int r = 1; r <= grid->rowCount(); ++r)
        total += grid->getItem(r, QStringLiteral("billmoney")).toDecimal();
    bizcore::delivery::BillHead h = deliverytest::head(n.custId, n.custName, total, n.paid);
    h.date = n.date;
    h.salesman = n.salesman;
    h.orderNo = n.orderNo;
    h.linkMan = n.linkMan;
    h.tel = n.tel;
    h.rems[0] = n.rem1;
    const auto r = bizcore::delivery::saveBill(h, *grid, {}, now);
    if (!r.ok)
        qWarning().noquote() << "saveBill:" << r.message;
    return r.ok ? r.billNo : QString();
}

// A till sale of walk-in or member `cust` on `day` through the till's save,
// paid in cash but for `credit` (the way "欠款"); cardNo the member's code.
inline QString saveTillSale(const QString& custName, const QList<Line>& ls, const QDateTime& now,
                            const QString& cardNo = {}, const Decimal& credit = Decimal(0))
{
    namespace till = bizcore::till;
    rt::DataStore g;
    g.setDataObject(QStringLiteral("dw_pos_det"));
    for (const Line& l : ls) {
        const int r = g.insertRow(0);
        g.setItem(r, "productid", l.pid);
        g.setItem(r, "productname", l.name);
        g.setItem(r, "amount", l.amount);
        g.setItem(r, "price", l.price);
        g.setItem(r, "storeprice", l.price);
        g.setItem(r, "inprice", l.inPrice);
        bizcore::TillLine::applyRow(g, r);
    }
    const QString total = g.getItem(1, "s_zhje").toDecimal().toString();
    till::PaymentFields f;
    f.zje = total;
    f.tax = QStringLiteral("0");
    f.taxRate = QStringLiteral("0");
    f.zl = QStringLiteral("0.00");
    f.xj = (*Decimal::parse(total) - credit).toString();
    if (!credit.isZero()) {
        f.qt = credit.toString();
        f.qtWay = QStringLiteral("欠款");
    }
    const till::Payment p = till::checkPayment(f, Decimal(0), int(ls.size()), now.date());
    till::Sale s;
    s.ck = QStringLiteral("总仓");
    s.yyy = QStringLiteral("营业甲");
    s.custname = custName;
    s.cardno = cardNo;
    s.zje = *Decimal::parse(total);
    const till::SaveResult r = till::saveSale(s, g, p, now);
    if (!r.ok)
        qWarning().noquote() << "saveSale:" << r.message;
    return r.ok ? r.billNo : QString();
}

// Voids a note as the list's void does: head and lines.
inline bool voidNote(const QString& billNo)
{
    rt::Transaction& t = rt::sqlca();
    return t.execute(QStringLiteral("UPDATE T_Bill SET IsCancel = 1 WHERE BillNO = ?"), {billNo}) == 0
        && t.execute(QStringLiteral("UPDATE T_BillDetail SET IsCancel = 1 WHERE BillNO = ?"), {billNo}) != -1
        && t.commit() == 0;
}

// The generated month: about `notes` delivery notes of `month` over twelve
// customers (two of them namesakes, C1 and C10 sharing a prefix), eight
// products (two namesakes), several notes a day, returns (negative
// quantities), gifts (price 0), cent prices whose binary sums misround, a
// void every 17th note, and a till sale every 9th day. Deterministic.
struct Month {
    QStringList billNos, voided, tillSales;
};

inline Month generateMonth(const QDate& month, int notes = 240, unsigned seed = 46)
{
    static const QList<QPair<QString, QString>> customers{
        {"C1", "一号店"}, {"C10", "十号店"}, {"C2", "好邻居"},    {"C3", "好邻居"}, // namesakes
        {"C4", "万家福"}, {"C5", "O'Brien"}, {"C6", "50%折扣店"}, {"C7", "惠民"},
        {"C8", "乐购"},   {"C9", "新华"},    {"C11", "联华"},     {"C12", "华联"}};
    static const QList<Line> products{{"P1", "矿泉水", dec("1"), dec("0.1"), dec("0.07"), dec("0.55")},
                                      {"P10", "纯净水", dec("1"), dec("0.7"), dec("0.45"), dec("4.5")},
                                      {"P2", "绿茶", dec("1"), dec("3.35"), dec("1.9"), dec("0.5")},
                                      {"P3", "绿茶", dec("1"), dec("3.15"), dec("2.05"), dec("0.5")}, // namesake
                                      {"P4", "大米", dec("1"), dec("50.2"), dec("42"), dec("10")},
                                      {"P5", "花生油", dec("1"), dec("76.45"), dec("68.1"), dec("5")},
                                      {"P6", "抽纸", dec("1"), dec("14.33"), dec("8.5"), dec("0.3")},
                                      {"P7", "话梅", dec("1"), dec("6.6"), dec("3.8"), dec("0.1")}};
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Month out;
    const int days = month.daysInMonth();
    for (int i = 0; i < notes; ++i) {
        const QDate day = month.addDays(i * days / notes);
        const auto& c = customers[pick(customers.size())];
        Note n{day, c.first, c.second};
        n.salesman = QStringList{"张三", "李四", "王五"}[pick(3)];
        n.orderNo = QStringLiteral("杭州");
        n.linkMan = c.second;
        n.tel = QStringLiteral("1370000%1").arg(pick(10000), 4, 10, QLatin1Char('0'));
        n.rem1 = QStringLiteral("顺丰");
        const int count = 1 + pick(4);
        for (int k = 0; k < count; ++k) {
            Line l = products[pick(products.size())];
            l.amount = Decimal(1 + pick(30));
            if (pick(7) == 0)
                l.amount = l.amount + dec("0.5");
            if (pick(11) == 0)
                l.amount = Decimal(0) - l.amount; // a return
            if (pick(13) == 0)
                l.price = Decimal(0); // a gift
            n.lines << l;
        }
        const QString no = saveNote(n, QDateTime(day, QTime(9, 0).addSecs(i % 3600)));
        if (no.isEmpty())
            return out;
        out.billNos << no;
        if (i % 17 == 5) {
            if (!voidNote(no))
                return out;
            out.voided << no;
        }
    }
    for (int d = 1; d <= days; d += 9) {
        const QList<Line> ls{products[d % products.size()], products[(d + 3) % products.size()]};
        const QString no = saveTillSale(QString(), ls, QDateTime(month.addDays(d - 1), QTime(15, 30)));
        if (no.isEmpty())
            return out;
        out.tillSales << no;
    }
    return out;
}

// A line as the tests read it from the tables themselves.
struct LedgerLine {
    QString billNo;
    QDateTime sendDate;
    QString custName, carId, custId, productId, productName, salesman;
    bool voided = false;
    Decimal amount, zzl, inMoney, billMoney, lr;
};

struct Sums {
    Decimal amount, zzl, inMoney, billMoney, lr;
    int lines = 0;
    void add(const LedgerLine& l)
    {
        amount += l.amount;
        zzl += l.zzl;
        inMoney += l.inMoney;
        billMoney += l.billMoney;
        lr += l.lr;
        ++lines;
    }
    bool operator==(const Sums& o) const
    {
        return amount == o.amount && zzl == o.zzl && inMoney == o.inMoney && billMoney == o.billMoney && lr == o.lr;
    }
};

inline Decimal decOr0(const rt::Value& v) { return v.isNull() ? Decimal(0) : v.toDecimal(); }

// Heads and lines read apart and joined here: no sum or filter of the
// database takes part.
inline QList<LedgerLine> readLedger()
{
    rt::RowSet heads, lines;
    rt::Transaction& t = rt::sqlca();
    if (t.select(QStringLiteral("SELECT BillNO, SendDate, CustName, CarID, IsCancel, SalesmanName FROM T_Bill"), {}, heads) != 0
        || t.select(QStringLiteral("SELECT BillNO, CustID, ProductID, ProductName, Amount, Zzl, InMoney, BillMoney, "
                                   "Lr FROM T_BillDetail"),
                    {}, lines)
            != 0)
        qFatal("ledger: %s", qPrintable(t.sqlErrText()));
    struct Head {
        QDateTime sendDate;
        QString custName, carId;
        bool voided;
        QString salesman;
    };
    QHash<QString, Head> byNo;
    for (int r = 1; r <= heads.rowCount(); ++r)
        byNo.insert(heads.value(r, 1).toString().toLower(),
                    {heads.value(r, 2).toDateTime(), heads.value(r, 3).toString(),
                     heads.value(r, 4).isNull() ? QStringLiteral("<null>") : heads.value(r, 4).toString(),
                     !heads.value(r, 5).isNull() && heads.value(r, 5).toLong() != 0, heads.value(r, 6).toString()});
    QList<LedgerLine> out;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        const auto h = byNo.find(lines.value(r, 1).toString().toLower());
        if (h == byNo.end())
            continue;
        LedgerLine l;
        l.billNo = lines.value(r, 1).toString();
        l.sendDate = h->sendDate;
        l.custName = h->custName;
        l.carId = h->carId;
        l.voided = h->voided;
        l.salesman = h->salesman;
        l.custId = lines.value(r, 2).isNull() ? QStringLiteral("<null>") : lines.value(r, 2).toString();
        l.productId = lines.value(r, 3).isNull() ? QStringLiteral("<null>") : lines.value(r, 3).toString();
        l.productName = lines.value(r, 4).toString();
        l.amount = decOr0(lines.value(r, 5));
        l.zzl = decOr0(lines.value(r, 6));
        l.inMoney = decOr0(lines.value(r, 7));
        l.billMoney = decOr0(lines.value(r, 8));
        l.lr = decOr0(lines.value(r, 9));
        out << l;
    }
    return out;
}

// The counted lines of the period grouped by key (lines for which key gives
// a null QString are not counted).
inline QMap<QString, Sums> expected(const QList<LedgerLine>& ledger, const QDateTime& start, const QDateTime& end,
                                    const std::function<QString(const LedgerLine&)>& key)
{
    QMap<QString, Sums> out;
    for (const LedgerLine& l : ledger) {
        if (l.voided || !l.sendDate.isValid() || l.sendDate < start || l.sendDate > end)
            continue;
        const QString k = key(l);
        if (!k.isNull())
            out[k].add(l);
    }
    return out;
}

inline int quarterOf(const QDate& d) { return (d.month() - 1) / 3 + 1; }

} // namespace reporttest
