#pragma once

#include <QString>
#include <QStringList>

namespace rt {
class Transaction;
}

namespace tarvo::test {

// A database file built from the project's db/ scripts (schema and seed, and
// with demo the demo firm), with rt::sqlca() connected to it. An existing
// file at that path is replaced; sqlca() is disconnected first. The scripts
// run once per process; later calls copy that result. False (with a warning
// naming the failure) when the scripts fail or the connect does.
//
// With TARVO_TEST_PG set (a libpq connection string to a server, as
// scripts/start-postgres prints it) the database is made on that server
// instead, one per file path, and file only names it: connect other
// transactions with databaseParm(file).
bool freshDatabase(const QString& file, bool demo = false);

// rt::createDatabase for a test's own scripts, on the server with
// TARVO_TEST_PG set (connect with databaseParm(file) then); chain: a
// chain's database (rt::databaseScripts(db, demo, true)).
bool createDatabase(const QString& file, const QStringList& scripts, QString* error = nullptr, bool chain = false);

// The same of one script's text, written beside the file first.
bool createDatabaseOfText(const QString& file, const QByteArray& script, QString* error = nullptr);

// What a transaction connects with to the database made for file: the file
// itself, or the server's connect string.
QString databaseParm(const QString& file);

// The connect string of a database of that name on the tests' server
// (TARVO_TEST_PG); the caller creates and drops it.
QString serverConnectString(const QString& database);

// Whether the tests run against a database server.
bool onServer();

// A trigger that fails the statements it fires on with message, in the
// connected engine's words: when is its head as SQLite writes it, "BEFORE
// INSERT ON T_Store [WHEN NEW.PID = 'BAD']". True when it was made; t's
// status tells otherwise.
bool refuseChanges(rt::Transaction& t, const QString& name, const QString& when, const QString& message);

// The tables of t's database that have a column of that name, in small
// letters and in order, from the connected engine's catalogue.
QStringList tablesWithColumn(rt::Transaction& t, const QString& column);

} // namespace tarvo::test
