/*
 * Prepares purchases and saves them for the tests. lines() builds the line store and head() a
 * fixed heading, and Fixture::save() hands both to savePurchase. Fixture::setUp() has to succeed
 * first, as it opens the database and sets the working period to December 2017, the month of the
 * heading's date.
 */
#pragma once

// Shared by the purchase tests: the delivery tests' database and clock, the
// working period of the clock, and purchase lines on the editor's layout.

#include "business/purchases/purchase_store.h"
#include "tests/business/delivery/delivery_fixture.h"

#include <memory>

namespace purchasetest {

using stocktest::rows;
using stocktest::run;

struct Line {
    QString pid, name;
    QString amount, price;
    // Left null, it keeps the ph column unset, as null pid and name do theirs.
    QString ph = {};
};

// The editor's lines (layout dw_bill_in_det), money = amount × price.
inline std::unique_ptr<rt::DataStore> lines(const QList<Line>& ls)
{
    auto ds = std::make_unique<rt::DataStore>();
    if (ds->setDataObject(QStringLiteral("dw_bill_in_det")) != 1)
        qFatal("no dw_bill_in_det");
    for (const Line& l : ls) {
        const int r = ds->insertRow(0);
        if (!l.pid.isNull())
            ds->setItem(r, QStringLiteral("productid"), l.pid);
        if (!l.name.isNull())
            ds->setItem(r, QStringLiteral("productname"), l.name);
        // Both texts must be valid decimals, since the parse results are dereferenced unchecked.
        const rt::Decimal a = *rt::Decimal::parse(l.amount), p = *rt::Decimal::parse(l.price);
        ds->setItem(r, QStringLiteral("amount"), rt::Value(a));
        ds->setItem(r, QStringLiteral("price"), rt::Value(p));
        ds->setItem(r, QStringLiteral("inprice"), rt::Value(p));
        // Rounded to two places: 2 × 1.234 = 2.468 gives 2.47.
        ds->setItem(r, QStringLiteral("billmoney"), rt::Value((a * p).round(2)));
        ds->setItem(r, QStringLiteral("inmoney"), rt::Value((a * p).round(2)));
        if (!l.ph.isNull())
            ds->setItem(r, QStringLiteral("ph"), l.ph);
    }
    return ds;
}

inline bizcore::purchase::PurchaseHead head(const QString& supp, const QString& name,
                                            const rt::Decimal& paid = rt::Decimal(0))
{
    bizcore::purchase::PurchaseHead h;
    h.date = QDate(2017, 12, 5);
    h.suppId = supp;
    h.suppName = name;
    h.salesman = QStringLiteral("张三");
    h.ck = QStringLiteral("产品库");
    h.payType = QStringLiteral("00020001");
    h.payTypeName = QStringLiteral("现金");
    h.payMoney = paid;
    return h;
}

class Fixture : public deliverytest::Fixture {
public:
    // The period is set after the base setup, so these values are the ones that stay.
    bool setUp()
    {
        if (!deliverytest::Fixture::setUp())
            return false;
        gv_year = 2017;
        gv_month = 12;
        return true;
    }
    bizcore::StoreOutcome save(const bizcore::purchase::PurchaseHead& h, rt::DataStore& ls,
                               const QList<bizcore::LineColumn>& cols = {})
    {
        const auto r = bizcore::purchase::savePurchase(h, ls, cols, rt::now());
        // Moves the clock on after every save, failed ones too, so that successive purchases get
        // different times.
        rt::advanceClock(60);
        return r;
    }
};

} // namespace purchasetest
