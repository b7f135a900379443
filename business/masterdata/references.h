#pragma once

#include <QString>

namespace bizcore {

// Whether master data is still in use, asked before it is deleted. A read
// that fails counts as in use: nothing is deleted on a guess.
bool productHasStock(const QString& productId);
bool productInDocuments(const QString& productId);
bool customerInDocuments(const QString& custId);
// Any product of the table with stock or document lines.
bool anyProductReferenced();
bool anyCustomerReferenced();
// Products filed under the category or one below it.
bool categoryHoldsProducts(const QString& code);

} // namespace bizcore
