#pragma once

// Shared by the quotation tests: the order tests' database and login, and
// quotation builders over the editor's line layout.

#include "business/orders/quotation_store.h"
#include "tests/business/orders/order_fixture.h"

namespace quotetest {

using ordertest::rows;
using ordertest::run;

struct Line {
    QString pid, name;
    QString amount, price; // "" leaves the cell empty
};

// The editor's lines, BillMoney = Price × Amount to cents.
inline std::unique_ptr<rt::DataStore> lines(const QList<Line>& ls)
{
    auto ds = std::make_unique<rt::DataStore>();
    if (ds->setDataObject(QStringLiteral("dw_bill_bj_det")) != 1)
        qFatal("no dw_bill_bj_det");
    for (const Line& l : ls) {
        const int r = ds->insertRow(0);
        if (!l.pid.isNull())
            ds->setItem(r, QStringLiteral("productid"), l.pid);
        if (!l.name.isNull())
            ds->setItem(r, QStringLiteral("productname"), l.name);
        if (!l.amount.isEmpty())
            ds->setItem(r, QStringLiteral("amount"), rt::Value(*rt::Decimal::parse(l.amount)));
        if (!l.price.isEmpty())
            ds->setItem(r, QStringLiteral("price"), rt::Value(*rt::Decimal::parse(l.price)));
        if (!l.amount.isEmpty() && !l.price.isEmpty())
            ds->setItem(r, QStringLiteral("billmoney"),
                        rt::Value((*rt::Decimal::parse(l.amount) * *rt::Decimal::parse(l.price)).round(2)));
    }
    return ds;
}

inline bizcore::quotations::QuotationHead head(const QString& cust, const QString& name)
{
    bizcore::quotations::QuotationHead h;
    h.sendDate = QDate(2026, 3, 25);
    h.custId = cust;
    h.custName = name;
    h.salesman = QStringLiteral("张三");
    h.rem = QStringLiteral("含税");
    return h;
}

class Fixture : public ordertest::Fixture {
public:
    // Saves and returns the result; the clock moves on a minute.
    bizcore::quotations::QuotationSaved save(const bizcore::quotations::QuotationHead& h, rt::DataStore& ls)
    {
        const auto r = bizcore::quotations::saveQuotation(h, ls, rt::now());
        rt::advanceClock(60);
        return r;
    }
};

} // namespace quotetest
