#pragma once

// The documents a shop's lists hold as its staff meet them, added to the
// chain's demo for the desk walk and bench_shop_roads: for last month and
// this month, a purchase, a transfer, a loss and a delivery note of shop 1,
// each stored by the program's own save as the shop's login, so that a
// list's 查看, 修改, 打印 and 删除 act on a document of its own kind. Only
// the demo's own names: its stores, salesman, member and products, and the
// chain's firm as the shop's supplier (a shop receives its goods from its
// chain).

#include "business/delivery/bill_store.h"
#include "business/documents/number_service.h"
#include "business/purchases/purchase_store.h"
#include "business/stock/stock_documents.h"
#include "client/globals.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "tests/pos/chain_demo.h"

#include <QDateTime>
#include <QString>

namespace postest {

inline bool addDemoDocuments(ChainDemo& demo, QString* why)
{
    const QString product = QStringLiteral("1003");
    const QString floor = QStringLiteral("一店门市"), back = QStringLiteral("一店仓库");
    auto owner = [&demo](const QString& sql, const QList<rt::Value>& params) {
        QList<rt::Value> row;
        return demo.owner.selectInto(sql, params, row) == 0 ? row : QList<rt::Value>();
    };
    const QList<rt::Value> p =
        owner(QStringLiteral(
                  "SELECT ProductName, GG, Unit, InPrice, Price FROM T_Product WHERE RegID = '1' AND ProductID = ?"),
              {rt::Value(product)});
    const QString firm = owner(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE RegID = '' AND IID = '1'"), {})
                             .value(0)
                             .toString();
    const QString salesman =
        owner(QStringLiteral("SELECT Name FROM T_SaleMan WHERE RegID = '1' ORDER BY Code LIMIT 1"), {})
            .value(0)
            .toString();
    const QList<rt::Value> member =
        owner(QStringLiteral("SELECT CustID, CustName FROM T_Customer WHERE RegID = '1' ORDER BY CustID LIMIT 1"), {});
    demo.owner.rollback();
    if (p.size() != 5 || firm.isEmpty() || salesman.isEmpty() || member.size() != 2) {
        *why = QStringLiteral("the demo lacks its product, firm, salesman or member (%1 %2 %3 %4): %5")
                   .arg(p.size())
                   .arg(firm, salesman)
                   .arg(member.size())
                   .arg(demo.owner.sqlErrText());
        return false;
    }
    rt::Transaction& t = rt::sqlca();
    if (t.isConnected())
        t.disconnect();
    if (t.connect(demo.chain.shopParm(QStringLiteral("1"))) != 0) {
        *why = t.sqlErrText();
        return false;
    }
    const qint32 regid = gv_regid;
    const QString userid = gs_userid, username = gs_username;
    const qint16 year = gv_year, month = gv_month;
    gv_regid = 1;
    gs_userid = gs_username = QStringLiteral("admin");
    // One line of the product, as the editor's grid of that layout holds it.
    auto line = [&](rt::DataStore& lines, const QString& layout, const rt::Decimal& price) {
        lines.setDataObject(layout);
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), product);
        lines.setItem(r, QStringLiteral("productname"), p.at(0));
        lines.setItem(r, QStringLiteral("gg"), p.at(1));
        lines.setItem(r, QStringLiteral("unit"), p.at(2));
        lines.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(1)));
        lines.setItem(r, QStringLiteral("price"), rt::Value(price));
        lines.setItem(r, QStringLiteral("billmoney"), rt::Value(price));
    };
    bool ok = true;
    for (const QDateTime& at :
         {QDateTime(QDate(2026, 2, 16), QTime(10, 0)), QDateTime(QDate(2026, 3, 2), QTime(11, 0))}) {
        if (!ok)
            break;
        const rt::FixedClock clock(at);
        gv_year = qint16(at.date().year());
        gv_month = qint16(at.date().month());
        const rt::Decimal inPrice = p.at(3).toDecimal(), price = p.at(4).toDecimal();
        auto failed = [&](const QString& what, const QString& message) {
            *why = QStringLiteral("%1 of %2: %3").arg(what, at.toString(Qt::ISODate), message);
            ok = false;
        };
        {
            rt::DataStore lines;
            line(lines, QStringLiteral("dw_bill_in_det"), inPrice);
            bizcore::purchase::PurchaseHead h;
            h.date = at.date();
            h.suppName = firm;
            h.salesman = salesman;
            h.ck = floor;
            if (const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(h, lines, {}, at); !o.ok) {
                failed(QStringLiteral("the purchase"), o.message);
                continue;
            }
        }
        for (const bizcore::StockKind* kind : {&bizcore::StockKind::transfer(), &bizcore::StockKind::loss()}) {
            rt::DataStore lines;
            line(lines, kind->lineLayout, inPrice);
            bizcore::StockDocument d;
            d.ck = floor;
            d.second = kind == &bizcore::StockKind::transfer() ? back : QStringLiteral("报损");
            d.salesman = salesman;
            d.sendDate = at.date();
            d.year = at.date().year();
            d.month = at.date().month();
            d.now = at;
            d.lines = &lines;
            if (const bizcore::StoreOutcome o = bizcore::saveStockDocument(*kind, d); !o.ok) {
                failed(kind->name, o.message);
                break;
            }
        }
        if (!ok)
            continue;
        rt::DataStore lines;
        line(lines, QStringLiteral("dw_bill_det"), price);
        bizcore::delivery::BillHead h;
        h.date = at.date();
        h.custId = member.at(0).toString();
        h.custName = member.at(1).toString();
        h.salesman = salesman;
        h.ck = floor;
        h.yfMoney = h.qkMoney = h.sumArrears = price;
        if (const bizcore::delivery::SaveResult s = bizcore::delivery::saveBill(h, lines, {}, at); !s.ok)
            failed(QStringLiteral("the delivery note"), s.message);
    }
    t.disconnect();
    gv_regid = regid;
    gs_userid = userid;
    gs_username = username;
    gv_year = year;
    gv_month = month;
    // A client's process proposes its numbers afresh.
    bizcore::NumberService::forgetProposals();
    return ok;
}

} // namespace postest
