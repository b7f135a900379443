#pragma once

#include "runtime/core/value.h"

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

// A column the code added to tables that older databases already hold. A
// connect adds each one its file or first-edition server lacks; a chain's
// server, whose shops do not own its tables, gains them from its upgrade
// (upgradeChainDatabase). Code that writes such a column asks the table's
// columns first (Transaction::tableColumns): where the connect could not add
// it, the code works as it did before.
struct ColumnAddition {
    QString table;          // a plain name
    QString column;         // a plain name
    QString definition;     // its type and default; portable SQL
    bool chainOnly = false; // a chain's database alone has it (db/chain)
};

// The change stamp of the heads of documents that several clients edit:
// a save over a stored document raises it, and one whose editor loaded an
// older stamp is refused (bizcore::DocumentStore). The stock rows' member
// price, T_Store.Price2, that the product editor writes. A chain's loss
// lines' size, T_BillSyDetail.Size, as its other stock lines keep theirs.
const QList<ColumnAddition>& columnAdditions();

// The statements that add the columns a server's database lacks (ADD COLUMN
// IF NOT EXISTS, tables it lacks left out), for its owner to run.
QString columnAdditionScript();

// A table whose key changed after databases were already in use, in a way
// no added column gives: its rows, keyed before by a column of theirs, are
// kept apart by a key the database gives (`key`, INTEGER PRIMARY KEY
// AUTOINCREMENT in `create`), and the old key stays a plain column. A table
// that lacks `key` is rebuilt with its rows, given keys in `order`: a file's
// at its connect (anew from `create`, chainSchema's form in a chain's file),
// a first edition server's at its connect and a chain's server through its
// upgrade in place (tableRebuildScript), its grants and policies kept; a
// chain's shops' logins do not own its tables, so their connect leaves it.
struct TableRebuild {
    QString table;       // a plain name
    QString key;         // a plain name
    QString order;       // columns of the old rows, portable SQL
    QString create;      // CREATE TABLE as db/schema.sql holds it, ending "\n);"
    QStringList indexes; // its CREATE INDEX statements
};
const QList<TableRebuild>& tableRebuilds();

// The server's statement that rebuilds each table of tableRebuilds() that
// lacks its key in place, each only then: the old key's constraint goes,
// `key` comes filled in order as an identity column, the primary key (on a
// table with RegID (RegID, key), as a chain's server has its keys).
QString tableRebuildScript();

// A seeded column setting (T_Bill_Col) whose value the code changed after
// databases were made from the seed: a row that still holds the value it
// was shipped with takes the new one, a value a user set stays as set. A
// database catches up where its settings are read (bizcore's column
// settings), a chain's server through its upgrade.
struct ShippedSetting {
    QString tableFlag;
    QString colName;
    QString column; // ColLen or ShowFormat
    Value shipped;  // as databases were seeded before
    Value now;      // as db/seed holds it
};
const QList<ShippedSetting>& shippedSettingChanges();

// Whether a setting read (its flag and name as stored) holds a value
// shipped before and changed since.
bool isFormerShippedSetting(const QString& tableFlag, const QString& colName, const QString& column,
                            const Value& value);

// The statements that give each setting still as shipped its new value;
// chainRows: only the chain's own rows (RegID ''). Portable SQL.
QString shippedSettingScript(bool chainRows);

} // namespace rt
