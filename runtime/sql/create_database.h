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

// The shop's own login on a database server.
struct ServerLogin {
    QString user;
    QString password;
};

// The same on a database server: the source's Database is created (it must
// not exist yet; its name is letters, digits and "_"), given the functions of
// the system's SQL, and loaded in one transaction. A failure drops it again.
// The login needs the right to create databases.
//
// With owner, the login is made first (it must not exist yet; no superuser,
// no right to create databases or logins) and owns the database, which no
// other login but a superuser may connect to; the schema is loaded as that
// login, so that it owns every table. A failure drops the login too. The
// server keeps the password as a SCRAM verifier, so the clear text is not
// in any statement. Making logins needs that right as well.
bool createServerDatabase(const DataSource& server, const QStringList& scriptFiles, QString* error = nullptr,
                          const ServerLogin* owner = nullptr);

// Drops a database that createServerDatabase made, and its owner when one
// is named (for work after it that failed). server names the login that made it.
bool dropServerDatabase(const DataSource& server, const QString& ownerUser = {}, QString* error = nullptr);

// A random password for a new login: 24 letters and digits.
QString generatePassword();

} // namespace rt
