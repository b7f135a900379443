#pragma once

// Shared by the stock-document tests: stores 产品库, 二号库 and 三号库, three
// products, stock booked by purchase lines, and transfer lines and heads as
// the editor hands them to the store.

#include "business/stock/recalcset.h"
#include "business/stock/stock.h"
#include "business/stock/stock_documents.h"
#include "common/shop_unit.h"
#include "tests/business/delivery/delivery_fixture.h"

namespace stockdoctest {

using stocktest::rows;
using stocktest::run;

inline const QString kFrom = QStringLiteral("产品库");
inline const QString kTo = QStringLiteral("二号库");
inline const QString kThird = QStringLiteral("三号库");

struct Line {
    QString pid;
    QString amount; // "" none
    QString ph = {};
    QString price = QStringLiteral("2");
    QString book = {}; // a stocktaking's book quantity; the count is book + amount
};

// The editor's grid with these lines, named as the product list names them.
inline std::unique_ptr<rt::DataStore> lines(const QList<Line>& ls,
                                            const QString& layout = QStringLiteral("dw_bill_db_det"))
{
    auto ds = std::make_unique<rt::DataStore>();
    if (ds->setDataObject(layout) != 1)
        qFatal("no %s", qPrintable(layout));
    for (const Line& l : ls) {
        const int r = ds->insertRow(0);
        ds->setItem(r, QStringLiteral("productid"), l.pid);
        const QList<rt::Value> name = [&] {
            QList<rt::Value> out;
            rt::sqlca().selectInto(QStringLiteral("SELECT ProductName FROM T_Product WHERE ProductID = ?"), {l.pid},
                                   out);
            return out;
        }();
        ds->setItem(r, QStringLiteral("productname"), name.isEmpty() ? rt::Value(l.pid) : name.first());
        if (!l.amount.isEmpty())
            ds->setItem(r, QStringLiteral("amount"), rt::Value(*rt::Decimal::parse(l.amount)));
        ds->setItem(r, QStringLiteral("price"), rt::Value(*rt::Decimal::parse(l.price)));
        ds->setItem(r, QStringLiteral("inprice"), rt::Value(rt::Decimal(1)));
        if (!l.amount.isEmpty()) {
            const rt::Decimal a = *rt::Decimal::parse(l.amount);
            ds->setItem(r, QStringLiteral("billmoney"), rt::Value((a * *rt::Decimal::parse(l.price)).round(2)));
            ds->setItem(r, QStringLiteral("inmoney"), rt::Value(a));
        }
        if (!l.ph.isNull())
            ds->setItem(r, QStringLiteral("ph"), l.ph);
        if (!l.book.isEmpty() && ds->describe(QStringLiteral("accamount.type")) == QLatin1String("column")) {
            const rt::Decimal book = *rt::Decimal::parse(l.book);
            ds->setItem(r, QStringLiteral("accamount"), rt::Value(book));
            ds->setItem(r, QStringLiteral("pdamount"),
                        rt::Value(book + (l.amount.isEmpty() ? rt::Decimal(0) : *rt::Decimal::parse(l.amount))));
        }
    }
    return ds;
}

inline bizcore::StockDocument transfer(rt::DataStore& ls, const QString& from = kFrom, const QString& to = kTo)
{
    bizcore::StockDocument d;
    d.ck = from;
    d.second = to;
    d.salesman = QStringLiteral("张三");
    d.rem = QStringLiteral(" 补货 ");
    d.sendDate = rt::now().date();
    d.year = gv_year;
    d.month = gv_month;
    d.now = rt::now();
    d.lines = &ls;
    return d;
}

class Fixture : public deliverytest::Fixture {
public:
    bool setUp()
    {
        if (!deliverytest::Fixture::setUp())
            return false;
        gv_year = 2017;
        gv_month = 12;
        return run(
            "INSERT INTO T_Sys_Dict (IID, DictType, DictName, Code, Name) VALUES "
            "('00060002', '0006', '仓库', '00060002', '二号库'), ('00060003', '0006', '仓库', '00060003', "
            "'三号库');"
            "INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, Price, Bzs) VALUES "
            "(1, 'P1', '钢管', 'GG', 'Φ20', '根', 8, 12.5, 10), (2, 'P2', '角钢', 'JG', '40x40', '根', 20, 30, 5),"
            "(3, 'P3', '角钢二号', 'JGEH', '50x50', '根', 25, 36, 1)");
    }
    // Books amount of a product (and batch) into a store by a purchase line.
    bool stockIn(const QString& store, const QString& pid, const QString& amount, const QString& ph = {})
    {
        ++m_purchase;
        return run(QStringLiteral("INSERT INTO T_BillInDetail (IID, BillNO, ProductID, ProductName, Amount, Ph, Ck) "
                                  "VALUES (%1, 'IN%1', '%2', '%2', %3, '%4', '%5')")
                       .arg(m_purchase)
                       .arg(pid, amount, ph, store))
            && f_store(store, pid, ph) && rt::sqlca().commit() == 0;
    }
    // The stock rows that hold something (a rebuilt key may keep a row at 0).
    QStringList stock()
    {
        return rows("SELECT Ck, PID, Ph, Amount FROM T_Store WHERE Amount <> 0 ORDER BY Ck, PID, Ph");
    }

private:
    int m_purchase = 0;
};

// The stock test of deleting these documents together, decided as a
// list's delete unit decides it (after its removes, nothing removed here):
// "" when it passes, else what refuses it.
inline QString deleteRefusal(const bizcore::StockKind& kind, const QStringList& billNos)
{
    QString why;
    brix::ShopUnit unit;
    if (unit.run([&](brix::ShopUnit& u) {
            return bizcore::testStockDelete(kind, billNos, bizcore::UnitWrites::of(u), &why);
        }))
        return {};
    return unit.refused() ? unit.refusal() : why;
}

} // namespace stockdoctest
