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
// Removes the rows of table whose column holds value, within the shop.
int removeRows(const brix::ShopScope& shop, const QString& table, const QString& column, const rt::Value& value);

} // namespace bizcore::storeparts
