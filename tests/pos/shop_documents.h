#pragma once

// An order and a quotation of the logged-in shop's first customer for one of
// the chain demo's products (1003), each stored by the program's own save,
// for the lists' commands.

#include "business/orders/order_store.h"
#include "business/orders/quotation_store.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QList>
#include <QString>

namespace postest {

// The customer's code and name, and the product's code, name and price; false with *why.
inline bool shopCustomerAndProduct(QList<rt::Value>* customer, QList<rt::Value>* product, QString* why)
{
    rt::Transaction& t = rt::sqlca();
    // Within the shop: a file holds every shop's rows side by side.
    const brix::ShopScope shop = brix::shopScope();
    if (t.selectInto(QStringLiteral("SELECT CustID, CustName FROM T_Customer WHERE ") + shop.cond()
                         + QStringLiteral(" ORDER BY CustID LIMIT 1"),
                     shop.bound({}), *customer)
            != 0
        || t.selectInto(QStringLiteral("SELECT ProductID, ProductName, Price FROM T_Product WHERE ProductID = ?")
                            + shop.andCond(),
                        shop.bound({rt::Value(QStringLiteral("1003"))}), *product)
            != 0
        || customer->size() != 2 || product->size() != 3) {
        *why = QStringLiteral("the demo's customer or product: ") + t.sqlErrText();
        return false;
    }
    return true;
}

// One line of the product, one piece at its price, in the editor's layout.
inline void addProductLine(rt::DataStore& lines, const QList<rt::Value>& product)
{
    const int r = lines.insertRow(0);
    lines.setItem(r, QStringLiteral("productid"), product.at(0));
    lines.setItem(r, QStringLiteral("productname"), product.at(1));
    lines.setItem(r, QStringLiteral("amount"), rt::Value(rt::Decimal(1)));
    lines.setItem(r, QStringLiteral("price"), product.at(2));
    lines.setItem(r, QStringLiteral("billmoney"), product.at(2));
}

inline bool storeShopOrder(QString* why)
{
    QList<rt::Value> customer, product;
    if (!shopCustomerAndProduct(&customer, &product, why))
        return false;
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_bill_dd_det"));
    addProductLine(lines, product);
    bizcore::orders::OrderHead h;
    h.sendDate = rt::now().date();
    h.custId = customer.at(0).toString();
    h.custName = customer.at(1).toString();
    h.ck = QStringLiteral("一店门市");
    const bizcore::orders::OrderSaved saved = bizcore::orders::saveOrder(h, lines, {}, rt::now());
    if (!saved.ok)
        *why = QStringLiteral("the order: ") + saved.message;
    return saved.ok;
}

inline bool storeShopQuotation(QString* why)
{
    QList<rt::Value> customer, product;
    if (!shopCustomerAndProduct(&customer, &product, why))
        return false;
    rt::DataStore lines;
    lines.setDataObject(QStringLiteral("dw_bill_bj_det"));
    addProductLine(lines, product);
    bizcore::quotations::QuotationHead h;
    h.sendDate = rt::now().date();
    h.custId = customer.at(0).toString();
    h.custName = customer.at(1).toString();
    const bizcore::quotations::QuotationSaved saved = bizcore::quotations::saveQuotation(h, lines, rt::now());
    if (!saved.ok)
        *why = QStringLiteral("the quotation: ") + saved.message;
    return saved.ok;
}

} // namespace postest
