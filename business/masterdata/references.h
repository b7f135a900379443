#pragma once

#include <QString>

namespace bizcore {

// Whether master data is still in use, asked before it is deleted. A read
// that fails counts as in use: nothing is deleted on a guess.
// Stock held or owed: a row with an Amount other than 0.
bool productHasStock(const QString& productId);
bool productInDocuments(const QString& productId);
bool customerInDocuments(const QString& custId);
// Any product of the table with stock or document lines.
bool anyProductReferenced();
// A product's stock rows, which hold nothing once the checks above pass, and
// their kept balances: they go with the product in its unit of work, so that
// the code added again meets no stock row of the old one. The session's shop
// only. False when a statement failed.
bool deleteProductStockRows(const QString& productId);
// The same for every product of the table, before they all go.
bool deleteAllProductStockRows();
bool anyCustomerReferenced();
// Products filed under the category or one below it.
bool categoryHoldsProducts(const QString& code);

} // namespace bizcore
