/*
 * Prepares what bizcore::delivery::saveBill takes, a head and a grid of lines, and saves it at a
 * controlled time. The head doesn't add up the lines, so a test passes a total that fits them.
 * Fixture::setUp() must have succeeded before a note is saved, and save() moves the clock on, so
 * successive notes get different times.
 */
#pragma once

// Shared by the delivery-note tests: a fresh database with the demo-free
// seed, an administrator logged in, a fixed clock, and note builders.

#include "business/delivery/bill_store.h"
#include "client/globals.h"
#include "client/startup.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "tests/business/stock/stock_fixture.h"

#include <memory>

namespace deliverytest {

using stocktest::rows;
using stocktest::run;

// True only when both the update and the commit succeed.
inline bool setOption(const QString& id, const QString& value)
{
    return rt::sqlca().execute(QStringLiteral("UPDATE T_Sys_Option SET KeyData = ? WHERE IID = ?"), {value, id}) == 0
        && rt::sqlca().commit() == 0;
}

// A null pid or ph leaves its column unset, while an empty string is written. Amount and price
// must be valid numbers, since lines() dereferences the parsed values.
struct Line {
    QString pid, name;
    QString amount, price;
    QString ph = {};
};

// The editor's detail grid with the given lines (money = amount × price).
inline std::unique_ptr<rt::DataStore> lines(const QList<Line>& ls)
{
    // The caller owns the grid and keeps it alive while saving.
    auto ds = std::make_unique<rt::DataStore>();
    if (ds->setDataObject(QStringLiteral("dw_bill_det")) != 1)
        qFatal("no dw_bill_det");
    for (const Line& l : ls) {
        const int r = ds->insertRow(0);
        if (!l.pid.isNull())
            ds->setItem(r, QStringLiteral("productid"), l.pid);
        ds->setItem(r, QStringLiteral("productname"), l.name);
        ds->setItem(r, QStringLiteral("amount"), rt::Value(*rt::Decimal::parse(l.amount)));
        ds->setItem(r, QStringLiteral("price"), rt::Value(*rt::Decimal::parse(l.price)));
        // Rounded to two decimals for each line: 2.5 × 1.333 = 3.3325 becomes 3.33.
        ds->setItem(r, QStringLiteral("billmoney"),
                    rt::Value((*rt::Decimal::parse(l.amount) * *rt::Decimal::parse(l.price)).round(2)));
        if (!l.ph.isNull())
            ds->setItem(r, QStringLiteral("ph"), l.ph);
    }
    return ds;
}

// A new note of a customer with the money block as the editor's totals
// leave it.
inline bizcore::delivery::BillHead head(const QString& cust, const QString& name, const rt::Decimal& billMoney,
                                        const rt::Decimal& paid = rt::Decimal(0),
                                        const rt::Decimal& pre = rt::Decimal(0))
{
    bizcore::delivery::BillHead h;
    h.isNew = true;
    h.date = QDate(2017, 12, 8);
    h.custId = cust;
    h.custName = name;
    h.ck = QStringLiteral("产品库");
    h.salesman = QStringLiteral("张三");
    h.payType = QStringLiteral("00020001");
    h.payTypeName = QStringLiteral("现金");
    h.payMoney = paid;
    // With a bill of 100, 30 paid and 50 owed before, this note leaves 70 and the new balance is
    // 120.
    h.qkMoney = billMoney - paid;
    h.preArrears = pre;
    h.sumArrears = pre + h.qkMoney;
    return h;
}

class Fixture : public stocktest::Fixture {
public:
    bool setUp(bool demo = false)
    {
        // The library is loaded first, and nothing below runs if either step fails.
        if (!stocktest::loadBizcore() || !stocktest::Fixture::setUp(demo))
            return false;
        startup::loadLanguageTable();
        startup::makeCaches();
        gv_lang = QStringLiteral("1");
        gs_userid = QStringLiteral("admin");
        gs_username = QStringLiteral("管理员");
        clock = std::make_unique<rt::FixedClock>(QDateTime(QDate(2017, 12, 8), QTime(10, 0, 0)));
        return true;
    }
    void tearDown()
    {
        // The fixed clock goes before the base fixture is taken down, the reverse of setUp().
        clock.reset();
        stocktest::Fixture::tearDown();
    }
    // Saves and returns the result; the clock moves on a minute.
    bizcore::delivery::SaveResult save(const bizcore::delivery::BillHead& h, rt::DataStore& ls,
                                       const QList<bizcore::delivery::LineColumn>& cols = {})
    {
        // The time is taken before the clock advances, so the note carries the old minute.
        const auto r = bizcore::delivery::saveBill(h, ls, cols, rt::now());
        rt::advanceClock(60);
        return r;
    }
    std::unique_ptr<rt::FixedClock> clock;
};

} // namespace deliverytest
