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

namespace {

// The first column of every row, in small letters; none when a step fails.
std::optional<QSet<QString>> namesOf(Statement& st)
{
    QSet<QString> names;
    for (;;) {
        switch (st.step()) {
        case Statement::Step::Row:
            names.insert(st.value(0).toString().toLower());
            continue;
        case Statement::Step::Done:
            return names;
        case Statement::Step::Error:
            return std::nullopt;
        }
    }
}

} // namespace

std::optional<QSet<QString>> indexNames(Engine& engine, bool server)
{
    // The server folds unquoted names to lower case; only the connection's
    // own schema counts, as only it is searched first.
    std::unique_ptr<Statement> st = engine.prepare(
        server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    if (!st)
        return std::nullopt;
    return namesOf(*st);
}

std::optional<QSet<QString>> tableNames(Engine& engine, bool server)
{
    std::unique_ptr<Statement> st = engine.prepare(
        server ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
    if (!st)
        return std::nullopt;
    return namesOf(*st);
}

std::optional<QSet<QString>> tablesWithColumn(Engine& engine, bool server, const QString& column)
{
    std::unique_ptr<Statement> st = engine.prepare(
        server ? QStringLiteral("SELECT table_name FROM information_schema.columns "
                                "WHERE table_schema = current_schema() AND column_name = lower(?)")
               : QStringLiteral("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                                "WHERE m.type = 'table' AND lower(c.name) = lower(?)"));
    if (!st || !st->bind({Value(column)}))
        return std::nullopt;
    return namesOf(*st);
}

bool functionExists(Engine& engine, bool server, const QString& name)
{
    if (!server || name.isEmpty())
        return false;
    // Procedures are left out: a query cannot call them.
    std::unique_ptr<Statement> st = engine.prepare(
        QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = lower(?) AND prokind = 'f' AND pg_function_is_visible(oid)"));
    return st && st->bind({Value(name)}) && st->step() == Statement::Step::Row;
}

bool isChainDatabase(Engine& engine, bool server)
{
    auto row = [&](const QString& sql) {
        std::unique_ptr<Statement> st = engine.prepare(sql);
        return st && st->step() == Statement::Step::Row;
    };
    return row(server ? QStringLiteral("SELECT 1 WHERE to_regclass('t_shoplogin') IS NOT NULL")
                      : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'T_ShopLogin' "
                                       "COLLATE NOCASE"))
        && row(QStringLiteral("SELECT 1 FROM T_ShopLogin WHERE 1 = 1 LIMIT 1"));
}

} // namespace rt::sqlengine
