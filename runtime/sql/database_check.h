#pragma once

#include "runtime/sql/engine.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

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

// What a connect asks of the schema, asked together: on a server in one
// round trip, each still its own query (a table's check still tests the
// login's privilege on it and names it when it is missing). Add the
// queries, run(), then read each by the number its adding gave.
class SchemaProbe {
public:
    SchemaProbe(Engine& engine, bool server);
    ~SchemaProbe();
    SchemaProbe(const SchemaProbe&) = delete;
    SchemaProbe& operator=(const SchemaProbe&) = delete;

    // A query of the table that reads no row; a name that is no plain
    // identifier is refused unsent.
    int table(const QString& name);
    // The catalogue's names (in small letters) of the tables and views, of
    // the indexes, of the tables that have a column of the name; on a
    // server of the connection's own schema.
    int tableNames();
    int indexNames();
    int tablesWithColumn(const QString& column);
    // Runs what was added since the last run.
    void run();

    // The table's check: empty text when it answered, else the reason
    // ("no such table: …").
    ErrorInfo tableError(int probe) const;
    // The names read; nullopt when the query did not answer.
    std::optional<QSet<QString>> names(int probe) const;

private:
    struct Probe {
        std::unique_ptr<Statement> st;
        QString refused;
        ErrorInfo error;
        QSet<QString> names;
        bool done = false;
    };
    int add(const QString& sql, const QList<Value>& params = {}, const QString& refused = QString());
    Engine& m_engine;
    bool m_server;
    std::vector<Probe> m_probes;
};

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
