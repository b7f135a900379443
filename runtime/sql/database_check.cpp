#include "runtime/sql/database_check.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace rt::sqlengine {

ErrorInfo checkSqliteFile(sqlite3* db)
{
    if (!db)
        return {SQLITE_MISUSE, QStringLiteral("Not connected to a database")};
    // Reading the schema table makes SQLite read and check the header first.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return {};
    return {sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))};
}

ErrorInfo checkTables(Engine& engine, const QStringList& tables)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString& table : tables) {
        if (!plain.match(table).hasMatch())
            return {0, QStringLiteral("Not a table name: \"%1\"").arg(table)};
        std::unique_ptr<Statement> st = engine.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(table));
        if (!st)
            return engine.error();
        if (st->step() == Statement::Step::Error)
            return st->error();
    }
    return {};
}

int hasIndex(Engine& engine, bool server, const QString& name)
{
    // The server folds unquoted names to lower case; only the connection's
    // own schema counts, as only it is searched first.
    std::unique_ptr<Statement> st = engine.prepare(
        server ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = lower(?)")
               : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"));
    if (!st || !st->bind({Value(name)}))
        return -1;
    switch (st->step()) {
    case Statement::Step::Row:
        return 1;
    case Statement::Step::Done:
        return 0;
    case Statement::Step::Error:
        break;
    }
    return -1;
}

} // namespace rt::sqlengine
