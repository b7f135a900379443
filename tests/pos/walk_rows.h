#pragma once

// The documents a shop's lists hold as its staff meet them, added to the
// chain's demo for the desk walk and bench_shop_roads: for last month and
// this month, a purchase, a transfer, a loss and a delivery note of shop 1
// and of the chain's office, each stored by the program's own save as that
// login, so that a list's 查看, 修改, 打印 and 删除 act on a document of its
// own kind. Only the demo's own names: its stores, salesman, member and
// products, and the chain's firm as the supplier (a shop receives its goods
// from its chain; the demo names no supplier of the office's). The office
// keeps no goods or partners in the demo: it is given shop 1's product,
// member and salesman as its own rows, and shop 1's sales floor as the store
// it sends goods to, before its documents are stored.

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
#include <QList>
#include <QString>

#include <utility>

namespace postest {

namespace walkrows {

// The office's own copies of what shop 1's documents name: the product, the
// first member, the first salesman, and shop 1's sales floor among its
// stores (the store its transfers go to).
inline bool giveOfficeMasters(ChainDemo& demo, const QString& product, QString* why)
{
    const QList<std::pair<const char*, QList<rt::Value>>> copies{
        {"INSERT INTO T_Product (RegID, ProductID, ProductName, GG, Unit, TypeCode, ProductType, TM, InPrice, Price, "
         "Price2, Tcfs, Tcbl) SELECT '', ProductID, ProductName, GG, Unit, TypeCode, ProductType, TM, InPrice, "
         "Price, Price2, Tcfs, Tcbl FROM T_Product WHERE RegID = '1' AND ProductID = ?",
         {rt::Value(product)}},
        {"INSERT INTO T_Customer (RegID, CustID, CustName, Spell, Tel, CustLevel, Jf, CardMoney, SellNum, SellMoney, "
         "PayMoney, ZkMoney, AccMoney, FpMoney) SELECT '', CustID, CustName, Spell, Tel, CustLevel, 0, 0, 0, 0, 0, "
         "0, 0, 0 FROM T_Customer WHERE RegID = '1' AND CustID = (SELECT MIN(CustID) FROM T_Customer WHERE RegID = "
         "'1')",
         {}},
        {"INSERT INTO T_SaleMan (RegID, Code, Name, Spell, Tel, Ck) SELECT '', Code, Name, Spell, Tel, '产品库' FROM "
         "T_SaleMan WHERE RegID = '1' AND Code = (SELECT MIN(Code) FROM T_SaleMan WHERE RegID = '1')",
         {}},
        {"INSERT INTO T_Sys_Dict (RegID, IID, DictType, DictName, Code, Name, Spell) SELECT '', IID, DictType, "
         "DictName, Code, Name, Spell FROM T_Sys_Dict WHERE RegID = '1' AND DictType = '0006' AND Name = '一店门市'",
         {}},
    };
    for (const auto& [sql, params] : copies)
        if (demo.owner.execute(QString::fromUtf8(sql), params) < 0) {
            *why = QStringLiteral("the office's copy of shop 1's rows: ") + demo.owner.sqlErrText();
            demo.owner.rollback();
            return false;
        }
    if (demo.owner.commit() != 0) {
        *why = demo.owner.sqlErrText();
        return false;
    }
    return true;
}

// One login's documents ("" : the office's): bought into the first store,
// sent to the second, lost from the first and delivered from it, each month.
inline bool storeDocuments(ChainDemo& demo, const QString& shop, const QString& product, const QString& floor,
                           const QString& second, int bought, QString* why)
{
    // shop is "1" or "": a key of the demo's, not a user's text.
    auto owner = [&demo, &shop](const QString& sql, const QList<rt::Value>& params) {
        QList<rt::Value> row;
        const QString text = sql.contains(QLatin1String("%1")) ? sql.arg(shop) : sql;
        return demo.owner.selectInto(text, params, row) == 0 ? row : QList<rt::Value>();
    };
    const QList<rt::Value> p =
        owner(QStringLiteral(
                  "SELECT ProductName, GG, Unit, InPrice, Price FROM T_Product WHERE RegID = '%1' AND ProductID = ?"),
              {rt::Value(product)});
    const QString firm = owner(QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE RegID = '' AND IID = '1'"), {})
                             .value(0)
                             .toString();
    const QString salesman =
        owner(QStringLiteral("SELECT Name FROM T_SaleMan WHERE RegID = '%1' ORDER BY Code LIMIT 1"), {})
            .value(0)
            .toString();
    const QList<rt::Value> member =
        owner(QStringLiteral("SELECT CustID, CustName FROM T_Customer WHERE RegID = '%1' ORDER BY CustID LIMIT 1"), {});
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
    if (t.connect(shop.isEmpty() ? demo.chain.officeParm() : demo.chain.shopParm(shop)) != 0) {
        *why = t.sqlErrText();
        return false;
    }
    const qint32 regid = gv_regid;
    const QString userid = gs_userid, username = gs_username;
    const qint16 year = gv_year, month = gv_month;
    gv_regid = shop.toInt();
    gs_userid = gs_username = QStringLiteral("admin");
    // One line of the product, as the editor's grid of that layout holds it.
    auto line = [&](rt::DataStore& lines, const QString& layout, const rt::Decimal& amount, const rt::Decimal& price) {
        lines.setDataObject(layout);
        const int r = lines.insertRow(0);
        lines.setItem(r, QStringLiteral("productid"), product);
        lines.setItem(r, QStringLiteral("productname"), p.at(0));
        lines.setItem(r, QStringLiteral("gg"), p.at(1));
        lines.setItem(r, QStringLiteral("unit"), p.at(2));
        lines.setItem(r, QStringLiteral("amount"), rt::Value(amount));
        lines.setItem(r, QStringLiteral("price"), rt::Value(price));
        lines.setItem(r, QStringLiteral("billmoney"), rt::Value(amount * price));
    };
    bool ok = true;
    // The supplier the first purchase made, which the second names as its
    // clerk picks it: two of one name would leave no name to type.
    QString supplier;
    for (const QDateTime& at :
         {QDateTime(QDate(2026, 2, 16), QTime(10, 0)), QDateTime(QDate(2026, 3, 2), QTime(11, 0))}) {
        if (!ok)
            break;
        const rt::FixedClock clock(at);
        gv_year = qint16(at.date().year());
        gv_month = qint16(at.date().month());
        const rt::Decimal inPrice = p.at(3).toDecimal(), price = p.at(4).toDecimal();
        auto failed = [&](const QString& what, const QString& message) {
            *why = QStringLiteral("%1 of %2 (shop '%3'): %4").arg(what, at.toString(Qt::ISODate), shop, message);
            ok = false;
        };
        {
            rt::DataStore lines;
            line(lines, QStringLiteral("dw_bill_in_det"), rt::Decimal(bought), inPrice);
            bizcore::purchase::PurchaseHead h;
            h.date = at.date();
            h.suppId = supplier;
            h.suppName = firm;
            h.salesman = salesman;
            h.ck = floor;
            if (const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(h, lines, {}, at); !o.ok) {
                failed(QStringLiteral("the purchase"), o.message);
                continue;
            } else {
                supplier = o.partnerId;
            }
        }
        for (const bizcore::StockKind* kind : {&bizcore::StockKind::transfer(), &bizcore::StockKind::loss()}) {
            rt::DataStore lines;
            line(lines, kind->lineLayout, rt::Decimal(1), inPrice);
            bizcore::StockDocument d;
            d.ck = floor;
            d.second = kind == &bizcore::StockKind::transfer() ? second : QStringLiteral("报损");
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
        line(lines, QStringLiteral("dw_bill_det"), rt::Decimal(1), price);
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
    return ok;
}

} // namespace walkrows

inline bool addDemoDocuments(ChainDemo& demo, QString* why)
{
    const QString product = QStringLiteral("1003");
    // Shop 1 buys one more of what its floor holds; the office, whose store
    // holds nothing before, enough for what it sends, loses and delivers and
    // for a new document's line to take from.
    const bool ok = walkrows::storeDocuments(demo, QStringLiteral("1"), product, QStringLiteral("一店门市"),
                                             QStringLiteral("一店仓库"), 1, why)
        && walkrows::giveOfficeMasters(demo, product, why)
        && walkrows::storeDocuments(demo, QString(), product, QStringLiteral("产品库"), QStringLiteral("一店门市"), 10,
                                    why);
    // A client's process proposes its numbers afresh.
    bizcore::NumberService::forgetProposals();
    return ok;
}

} // namespace postest
