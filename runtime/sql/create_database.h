#pragma once

#include <QString>
#include <QStringList>

namespace rt {

// The scripts of a new database below a db/ folder: schema.sql, then
// seed/*.sql, then (with demo) demo/*.sql, each folder sorted by name.
// Missing files and folders are left out.
QStringList databaseScripts(const QString& dbFolder, bool demo);

// Runs the scripts in order into a new database file. The work goes to a
// temporary file beside it that is renamed into place only when every script
// ran, so a failure leaves nothing behind. An existing file is not replaced.
// On failure *error names the script, the line and the engine's text.
bool createDatabase(const QString& file, const QStringList& scriptFiles, QString* error = nullptr);

struct DataSource;

// The same on a database server: the source's Database is created (it must
// not exist yet; its name is letters, digits and "_"), given the functions of
// the system's SQL, and loaded in one transaction. A failure drops it again.
// The login needs the right to create databases.
bool createServerDatabase(const DataSource& server, const QStringList& scriptFiles, QString* error = nullptr);

} // namespace rt
