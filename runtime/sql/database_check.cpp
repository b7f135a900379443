#include "runtime/sql/database_check.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/schema_additions.h"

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
    SchemaProbe probe(engine, false);
    QList<int> checks;
    for (const QString& table : tables)
        checks << probe.table(table);
    probe.run();
    for (int check : std::as_const(checks)) {
        if (ErrorInfo e = probe.tableError(check); !e.text.isEmpty())
            return e;
    }
    return {};
}

std::optional<QSet<QString>> indexNames(Engine& engine, bool server)
{
    SchemaProbe probe(engine, server);
    const int i = probe.indexNames();
    probe.run();
    return probe.names(i);
}

std::optional<QSet<QString>> tableNames(Engine& engine, bool server)
{
    SchemaProbe probe(engine, server);
    const int i = probe.tableNames();
    probe.run();
    return probe.names(i);
}

std::optional<QSet<QString>> tablesWithColumn(Engine& engine, bool server, const QString& column)
{
    SchemaProbe probe(engine, server);
    const int i = probe.tablesWithColumn(column);
    probe.run();
    return probe.names(i);
}

bool functionExists(Engine& engine, bool server, const QString& name)
{
    if (!server || name.isEmpty())
        return false;
    // Procedures are left out: a query cannot call them.
    std::unique_ptr<Statement> st = engine.prepare(QStringLiteral(
        "SELECT 1 FROM pg_proc WHERE proname = lower(?) AND prokind = 'f' AND pg_function_is_visible(oid)"));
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

SchemaProbe::SchemaProbe(Engine& engine, bool server) : m_engine(engine), m_server(server) {}

SchemaProbe::~SchemaProbe() = default;

int SchemaProbe::add(const QString& sql, const QList<Value>& params, const QString& refused)
{
    Probe p;
    p.refused = refused;
    if (refused.isEmpty()) {
        p.st = m_engine.prepare(sql);
        if (!p.st || !p.st->bind(params)) {
            p.error = p.st ? p.st->error() : m_engine.error();
            if (p.error.text.isEmpty())
                p.error.text = QStringLiteral("The catalogue did not answer");
            p.st.reset();
        }
    }
    m_probes.push_back(std::move(p));
    return int(m_probes.size()) - 1;
}

int SchemaProbe::table(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name goes into the text: anything but a plain one is refused unsent.
    if (!plain.match(name).hasMatch())
        return add(QString(), {}, QStringLiteral("Not a table name: \"%1\"").arg(name));
    return add(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(name));
}

int SchemaProbe::tableNames()
{
    return add(m_server ? QStringLiteral(
                   "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()")
                        : QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
}

int SchemaProbe::indexNames()
{
    // The server folds unquoted names to lower case; only the connection's
    // own schema counts, as only it is searched first.
    return add(m_server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
}

int SchemaProbe::tablesWithColumn(const QString& column)
{
    return add(m_server ? QStringLiteral("SELECT table_name FROM information_schema.columns "
                                         "WHERE table_schema = current_schema() AND column_name = lower(?)")
                        : QStringLiteral("SELECT m.name FROM sqlite_master m JOIN pragma_table_info(m.name) c "
                                         "WHERE m.type = 'table' AND lower(c.name) = lower(?)"),
               {Value(column)});
}

void SchemaProbe::run()
{
    std::vector<Statement*> together;
    for (Probe& p : m_probes) {
        if (p.st && !p.done)
            together.push_back(p.st.get());
    }
    m_engine.runTogether(together);
    for (Probe& p : m_probes) {
        if (!p.st || p.done)
            continue;
        p.done = true;
        for (;;) {
            const Statement::Step s = p.st->step();
            if (s == Statement::Step::Row) {
                p.names.insert(p.st->value(0).toString().toLower());
                continue;
            }
            if (s == Statement::Step::Error)
                p.error = p.st->error();
            break;
        }
        p.st.reset();
    }
}

ErrorInfo SchemaProbe::tableError(int probe) const
{
    const Probe& p = m_probes.at(size_t(probe));
    if (!p.refused.isEmpty())
        return {0, p.refused};
    return p.error;
}

std::optional<QSet<QString>> SchemaProbe::names(int probe) const
{
    const Probe& p = m_probes.at(size_t(probe));
    if (!p.refused.isEmpty() || !p.error.text.isEmpty())
        return std::nullopt;
    return p.names;
}

namespace {

// The columns of a file's table, in small letters.
QStringList fileColumns(Engine& engine, const QString& table)
{
    QStringList out;
    std::unique_ptr<Statement> st = engine.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    if (st && st->bind({Value(table)}))
        while (st->step() == Statement::Step::Row)
            out << st->value(0).toString().toLower();
    return out;
}

// A file's table built anew in its present form, under the write lock, its
// rows kept in their order; the old table is left as it was when any step
// fails (a read-only file, another client's lock).
void rebuildFileTable(Engine& engine, bool chain, const TableRebuild& r)
{
    if (!engine.beginWrite())
        return;
    const QStringList had = fileColumns(engine, r.table);
    // Another client's connect may have rebuilt it meanwhile.
    if (had.isEmpty() || had.contains(r.key.toLower())) {
        engine.rollback();
        return;
    }
    const QString rebuilt = QStringLiteral("rt_rebuilt_") + r.table;
    QString create = chain ? chainSchema(r.create) : r.create;
    create.replace(QStringLiteral("CREATE TABLE %1 (").arg(r.table), QStringLiteral("CREATE TABLE %1 (").arg(rebuilt));
    QStringList copied;
    if (engine.executeScript(create))
        for (const QString& c : fileColumns(engine, rebuilt))
            if (had.contains(c))
                copied << c;
    QStringList script{QStringLiteral("INSERT INTO %1 (%3) SELECT %3 FROM %2 ORDER BY %4")
                           .arg(rebuilt, r.table, copied.join(QStringLiteral(", ")), r.order),
                       QStringLiteral("DROP TABLE %1").arg(r.table),
                       QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, r.table)};
    for (const QString& index : r.indexes)
        script << (chain ? chainIndexes(index) : index);
    if (!copied.isEmpty() && engine.executeScript(script.join(QStringLiteral(";\n")) + QLatin1Char(';'))
        && engine.commit())
        return;
    engine.rollback();
}

} // namespace

void applyAdditions(Engine& engine, bool server, bool chain, QSet<QString>& addedTables, const QStringList& required,
                    ErrorInfo* missing, bool made)
{
    SchemaProbe probe(engine, server);
    QList<int> requiredChecks;
    for (const QString& table : required)
        requiredChecks << probe.table(table);
    QHash<QString, int> checks; // by table, in small letters
    auto check = [&](const QString& table) {
        const QString key = table.toLower();
        if (!checks.contains(key))
            checks.insert(key, probe.table(table));
        return checks.value(key);
    };
    for (const SchemaAddition& a : schemaAdditions()) {
        if (!addedTables.contains(a.table.toLower()))
            check(a.table);
    }
    // Columns, each asked of the catalogue. A chain's server gains them
    // from its upgrade: its shops' logins do not own its tables.
    const bool columns = !(server && chain) && !columnAdditions().isEmpty();
    QHash<QString, int> having; // by column, in small letters
    int tables = -1;
    if (columns) {
        for (const ColumnAddition& a : columnAdditions()) {
            if (!having.contains(a.column.toLower()))
                having.insert(a.column.toLower(), probe.tablesWithColumn(a.column));
        }
        tables = probe.tableNames();
    }
    // Tables to rebuild: a chain's server's at its upgrade.
    const bool rebuilds = !made && !(server && chain) && !tableRebuilds().isEmpty();
    QHash<QString, int> keyed; // by key, in small letters
    if (rebuilds) {
        for (const TableRebuild& r : tableRebuilds())
            if (!keyed.contains(r.key.toLower()))
                keyed.insert(r.key.toLower(), probe.tablesWithColumn(r.key));
        if (tables < 0)
            tables = probe.tableNames();
    }
    // Asked of the catalogue first: a CREATE INDEX IF NOT EXISTS would take
    // the server's lock on the table at every connect.
    const int indexes = indexAdditions().isEmpty() ? -1 : probe.indexNames();
    for (const IndexAddition& a : indexAdditions())
        check(a.table);
    probe.run();
    for (int c : std::as_const(requiredChecks)) {
        if (const ErrorInfo e = probe.tableError(c); !e.text.isEmpty()) {
            if (missing)
                *missing = e;
            return;
        }
    }
    // A table rebuilt has its indexes of now; those added since go with the
    // additions below.
    QSet<QString> rebuilt; // in small letters
    if (rebuilds) {
        const std::optional<QSet<QString>> names = probe.names(tables);
        for (const TableRebuild& r : tableRebuilds()) {
            const std::optional<QSet<QString>> has = probe.names(keyed.value(r.key.toLower()));
            if (!names || !has || !names->contains(r.table.toLower()) || has->contains(r.table.toLower()))
                continue;
            if (server && rebuilt.isEmpty())
                engine.executeScript(tableRebuildScript()); // each one that lacks its key
            else if (!server)
                rebuildFileTable(engine, chain, r);
            rebuilt.insert(r.table.toLower());
        }
    }
    bool created = false;
    for (const SchemaAddition& a : schemaAdditions()) {
        if (addedTables.contains(a.table.toLower()))
            continue;
        if (probe.tableError(check(a.table)).text.isEmpty()) {
            addedTables.insert(a.table.toLower());
            continue;
        }
        if (made)
            continue;
        // Another client connecting at the same moment may create it first:
        // what counts is that it is there afterwards.
        engine.executeScript(a.statements.join(QStringLiteral(";\n")) + QLatin1Char(';'));
        created = true;
        if (checkTables(engine, {a.table}).text.isEmpty())
            addedTables.insert(a.table.toLower());
    }
    // What was read before a table was made may not hold for it: read again.
    if (created) {
        applyAdditions(engine, server, chain, addedTables, {}, nullptr, true);
        return;
    }
    if (columns) {
        const std::optional<QSet<QString>> names = probe.names(tables);
        for (const ColumnAddition& a : columnAdditions()) {
            const std::optional<QSet<QString>> has = probe.names(having.value(a.column.toLower()));
            if (!has || has->contains(a.table.toLower()) || (a.chainOnly && !chain))
                continue;
            // Another client connecting at the same moment may add it first.
            if (names && names->contains(a.table.toLower()))
                engine.executeScript(
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(a.table, a.column, a.definition));
        }
    }
    if (indexes < 0)
        return;
    const std::optional<QSet<QString>> present = probe.names(indexes);
    if (!present)
        return;
    for (const IndexAddition& a : indexAdditions()) {
        if ((!present->contains(a.name.toLower()) || rebuilt.contains(a.table.toLower()))
            && probe.tableError(check(a.table)).text.isEmpty())
            engine.executeScript((chain ? chainIndexes(a.statement) : a.statement) + QLatin1Char(';'));
    }
}

} // namespace rt::sqlengine
