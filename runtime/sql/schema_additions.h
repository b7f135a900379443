#pragma once

#include <QString>
#include <QStringList>

// Tables the code added after databases were already in use. A connect
// creates each one its database lacks (with its indexes), so an older
// database gains it at its first connect and a new one has it from
// db/schema.sql, which holds the same statements.
//
// Code that relies on such a table asks Transaction::hasAddedTable first:
// a connect that could not create it (a read-only file) leaves it absent,
// and the code then works as it did before the table existed.
namespace rt {

struct SchemaAddition {
    QString table;          // a plain name
    QStringList statements; // CREATE TABLE first, then its indexes; portable SQL
};

// Registered once, at library load; later connects create it.
void registerSchemaAddition(const SchemaAddition& addition);
const QList<SchemaAddition>& schemaAdditions();

// An index the code added to a table that older databases already hold. A
// connect creates it where the table is there and the index is not; only
// speed depends on it, so a connect that cannot create it (a read-only
// file, a table another client holds locked) goes on without it and the
// next connect tries again.
struct IndexAddition {
    QString name;      // a plain name, as the statement gives it
    QString table;     // a plain name
    QString statement; // CREATE INDEX name ON table (...); portable SQL
};

// Registered once, at library load; later connects create it.
void registerIndexAddition(const IndexAddition& addition);
const QList<IndexAddition>& indexAdditions();

} // namespace rt
