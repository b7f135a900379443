#pragma once

// Sales for the shop data service's save: the till's lines and a checkout.

#include "pos/service/shop_data_service.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/pos/pos_fixture.h"

#include <QUuid>
#include <memory>

namespace postest {

inline rt::Decimal dec(const char* text) { return *rt::Decimal::parse(QString::fromLatin1(text)); }

struct Line {
    QString pid, name;
    rt::Decimal amount, price;
    QString ys, size;
    rt::Decimal jf;
    QString backIid;
};

// The till's lines, as its grid holds them (sums included), into g of
// the layout dw_pos_det.
inline void fillLines(rt::DataStore* g, const QList<Line>& lines)
{
    for (const Line& l : lines) {
        const int r = g->insertRow(0);
        g->setItem(r, "productid", l.pid);
        g->setItem(r, "productname", l.name);
        g->setItem(r, "amount", l.amount);
        g->setItem(r, "price", l.price);
        g->setItem(r, "storeprice", l.price);
        g->setItem(r, "inprice", rt::Decimal(6));
        g->setItem(r, "billmoney", l.amount * l.price);
        g->setItem(r, "ys", l.ys);
        g->setItem(r, "size", l.size);
        g->setItem(r, "jf", l.jf);
        if (!l.backIid.isEmpty())
            g->setItem(r, "backiid", l.backIid);
    }
}

inline std::unique_ptr<rt::DataStore> tillLines(const QList<Line>& lines)
{
    auto g = std::make_unique<rt::DataStore>();
    g->setDataObject(QStringLiteral("dw_pos_det"));
    fillLines(g.get(), lines);
    return g;
}

// A sale at noon of 1 December 2026 paid by cash (payxj) and what pay adds,
// with a checkout key of its own.
inline pos::Sale sale(rt::DataStore& lines, const rt::Decimal& total, const rt::Decimal& cash)
{
    pos::Sale s;
    s.saveKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.ck = QStringLiteral("门店");
    s.yyy = QStringLiteral("张");
    s.zje = total;
    s.pay.zje = total;
    s.pay.yfje = total;
    s.pay.payxj = cash;
    s.lines = &lines;
    s.now = QDateTime(QDate(2026, 12, 1), QTime(12, 0, 5));
    return s;
}

// The change settled: cash handed over above what the other ways leave.
inline void settle(pos::Sale& s)
{
    const pos::SalePayment& p = s.pay;
    const rt::Decimal paid = p.payxj + p.yhk + p.yhq + p.wx + p.zfb + p.hyk + p.qt;
    s.pay.zl = paid > p.yfje ? paid - p.yfje : rt::Decimal(0);
}

} // namespace postest
