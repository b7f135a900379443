#pragma once

// The document store's own helpers, shared by its save and its delete.

#include "business/documents/document_store.h"
#include "common/shop_scope.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace bizcore::storeparts {

rt::Transaction& db();
QString text(const rt::Value& v);

// The head's change stamp (rt::columnAdditions).
inline const QString kStamp = QStringLiteral("EditStamp");

// Whether the table has the stamp: a database its connect could not
// upgrade is saved as before.
bool hasStamp(const QString& table);
// The read of the stored head by key, and the columns it names.
rt::Transaction::Query storedRead(const DocumentStoreSpec& s, const brix::ShopScope& shop, const rt::Value& key,
                                  bool stamped, bool locked, QStringList& cols);
void keepStored(const QStringList& cols, const QList<rt::Value>& row, QHash<QString, rt::Value>& out);
// The stored head's columns by key, in small letters; false when there is none.
bool readStored(const DocumentStoreSpec& s, const brix::ShopScope& shop, const rt::Value& key,
                QHash<QString, rt::Value>& out, bool stamped = false, bool locked = false);
QString keptName(const QString& name);
QString partnerTable(PartnerSide p);
brix::ShopScope shopOf(const DocumentStoreSpec& s);
rt::Transaction::Query partnerCountQuery(const DocumentStoreSpec& s, const brix::ShopScope& shop,
                                         const QString& partnerId);
rt::Transaction::Query knownProductsRead(const brix::ShopScope& shop, const QStringList& codes);
// Where the server takes keys by a statement: the keys of the products the
// codes name that the master data lacks, and of `more` products besides (the
// codes a save generates), taken only when there are any. Its row: how many,
// and the first key (null for none). False where keys are taken otherwise.
bool newProductKeysRead(const brix::ShopScope& shop, const QStringList& codes, int more, rt::Transaction::Query& q);
// …and the partner's key where the master data lacks the code: its row the
// key, null when it has the code.
bool newPartnerKeyRead(const DocumentStoreSpec& s, const brix::ShopScope& shop, const QString& partnerId,
                       rt::Transaction::Query& q);
// Removes the rows of table whose column holds value, within the shop.
int removeRows(const brix::ShopScope& shop, const QString& table, const QString& column, const rt::Value& value);

} // namespace bizcore::storeparts
