#pragma once

#include "runtime/sql/engine.h"

#include <QSet>
#include <QStringList>

#include <optional>

struct sqlite3;

// What a connect checks before it reports success: that the file is a
// database at all, and that the tables its user relies on are there. Both
// read only the header and the schema, never the rows, so a connect stays
// fast on a large file.
namespace rt::sqlengine {

// SQLite opens any file and finds out what it holds at the first statement;
// this runs that first read (header and schema). An empty text when the file
// is a database (an empty file is an empty one), else SQLite's code and
// reason ("file is not a database").
ErrorInfo checkSqliteFile(sqlite3* db);

// Each table answers a query that reads no row; the first that does not
// gives the engine's reason ("no such table: …"); when all do, an empty
// text. Names are plain identifiers; anything else is refused unsent.
ErrorInfo checkTables(Engine& engine, const QStringList& tables);

// The names of the indexes the database holds, in small letters, read from
// the engine's catalogue in one query; nullopt when it did not answer.
std::optional<QSet<QString>> indexNames(Engine& engine, bool server);

// The names of the tables and views the database holds, in small letters,
// from the engine's catalogue (on a server, of the connection's own schema);
// nullopt when it did not answer.
std::optional<QSet<QString>> tableNames(Engine& engine, bool server);

// The tables (in small letters) that have a column of the name, from the
// engine's catalogue in one query (on a server, of the connection's own
// schema); nullopt when it did not answer.
std::optional<QSet<QString>> tablesWithColumn(Engine& engine, bool server, const QString& column);

// Whether a server's database holds a function of the name that a query
// reaches unqualified (its schema on the search path; the name as a
// statement writes it unquoted, folded to small letters). A file has no
// stored routines: false, as when the catalogue does not answer.
bool functionExists(Engine& engine, bool server, const QString& name);

// Whether the database is a chain's: it has T_ShopLogin (asked of the
// catalogue, so that a first-edition database sees no failed statement) and
// the connection sees a row of it.
bool isChainDatabase(Engine& engine, bool server);

} // namespace rt::sqlengine
