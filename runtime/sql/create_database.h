#pragma once

#include <QString>
#include <QStringList>

namespace rt {

// The scripts of a new database below a db/ folder: schema.sql, then
// seed/*.sql, then (with demo) demo/*.sql, each folder sorted by name.
// A chain's database has chain/*.sql after the schema, and no demo here
// (createChainDemo adds it). Missing files and folders are left out.
QStringList databaseScripts(const QString& dbFolder, bool demo, bool chain = false);

// schema.sql as a chain's database has it: every table carries RegID
// VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT '' (added where it lacks one),
// a text primary key becomes (RegID, key), and every index leads with RegID,
// so that codes, numbers and login ids repeat per shop only.
QString chainSchema(const QString& schemaSql);
// The CREATE TABLE statements of sql as a chain's server database has them:
// a whole-number primary key K (INTEGER NOT NULL PRIMARY KEY) of a table
// with RegID becomes (RegID, K), as text keys are, so that a shop's key
// names none of another shop's rows: one that writes keys its counter has
// not given yet clashes with its own rows only. A key the database gives
// from a sequence (INTEGER PRIMARY KEY AUTOINCREMENT) becomes (RegID, K)
// alike, K still from the sequence. K and the other columns
// that hold keys (chainKeyColumns()) are 64-bit. A chain's file (one shop)
// keeps its one-column key, which SQLite assigns (64-bit already).
QString chainServerKeys(const QString& sql);
// The CREATE INDEX statements of sql with RegID as their first column, as a
// chain's indexes are (one that starts with it already is left as it is).
QString chainIndexes(const QString& sql);

// Runs the scripts in order into a new database file. The work goes to a
// temporary file beside it that is renamed into place only when every script
// ran, so a failure leaves nothing behind. An existing file is not replaced.
// On failure *error names the script, the line and the engine's text.
// chain: schema.sql is loaded as chainSchema() gives it (on a server also
// every script's tables as chainServerKeys() gives them).
bool createDatabase(const QString& file, const QStringList& scriptFiles, QString* error = nullptr, bool chain = false);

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
                          const ServerLogin* owner = nullptr, bool chain = false);

// Drops a database that createServerDatabase made, and its owner when one
// is named (for work after it that failed). server names the login that made it.
bool dropServerDatabase(const DataSource& server, const QString& ownerUser = {}, QString* error = nullptr);

// A random password for a new login: 24 letters and digits.
QString generatePassword();

// A chain's database on a server: every shop signs in with a login of its
// own, and the server, not the client, holds it to its own rows.
// Logins of a chain's database, named after it: the shops' group role, the
// office's login, and each shop's (the shop code: isShopCode()).
QString chainShopsRole(const QString& database);
QString chainOfficeLogin(const QString& database);
QString chainShopLogin(const QString& database, const QString& shop);

// Whether code is a shop's: a whole number from 1 to 999999999 as its
// decimal text (shopCodeOf() drops the leading zeros a user may type).
bool isShopCode(const QString& code);
// What a code that is no shop's is told ("The shop code "…" must be …").
QString notAShopCode(const QString& code);
// The rule itself, as the server's functions that check a code say it.
inline constexpr char kShopCodeRule[] =
    "a whole number from 1 to 999999999 (at most 9 digits after any leading zeros: 03 is the shop 3)";
// The shop code a typed text names: digits lose their leading zeros ("05" is
// the shop 5); any other text comes back as it is, for isShopCode to refuse.
QString shopCodeOf(const QString& typed);

// The tables every login reads the chain's rows of and no shop writes. The
// office writes the chain's rows of those in chainOfficeTables().
const QStringList& chainReferenceTables();
const QStringList& chainOfficeTables();

// After createServerDatabase(..., chain): makes the shops' group and the
// office's login (as server's login, the superuser; office.password is its
// new password) and the office's remedy (chainRemedyScript), then, as the
// database's owner, row-level security with its policies on every table,
// the grants of the group, and the shops' key counters with the key
// functions (chainKeyScript). A failure leaves the roles made so far.
bool secureChainDatabase(const DataSource& server, const ServerLogin& owner, const ServerLogin& office, QString* error);

class Transaction;

// A shop's rows in a chain's database t is connected to (as a login that
// row-level security does not hold): its row of T_ShopLogin naming login,
// its own "admin" user (the office's, with its roles, rights and stores),
// a copy of the chain's dictionary entries and of its print templates, in
// one unit of work. A shop
// whose row is there without a login (the demo's) is given login only. The
// shop's name is name, or chainShopName(shop) when name is empty.
bool addShopRows(Transaction& t, const QString& shop, const QString& login, QString* error, const QString& name = {});

// The chain's demo (db/chain/demo/*.sql) into the chain's database t is
// connected to, after the rows of the shops "1" and "2" where they are
// missing. One unit of work for the scripts.
bool createChainDemo(Transaction& t, const QString& dbFolder, QString* error);

// A new shop of an existing chain's database: as server's login (a member of
// the database's owner that may create roles) its login, member of the
// shops' group only, with idle-in-transaction and statement time-outs, and the shop's
// rows (addShopRows) written as the database's owner. A failure drops the
// login again. name: as addShopRows.
bool addChainShop(const DataSource& server, const QString& shop, const ServerLogin& login, QString* error,
                  const QString& name = {});

// A shop's name as its stores carry it ("3店" for the shop 3), and its
// stored name (T_ShopLogin.ShopName) unless it was given one.
QString chainShopName(const QString& shop);

// The stores of a new shop, as the chain demo's shops have them: its sales
// floor ("3店门市"), first in the dictionary's order, and its store room
// ("3店仓库"), in place of the office's store its dictionary came with.
// Written as the database's owner, server being a login that may be it.
bool addChainShopStores(const DataSource& server, const QString& shop, QString* error);

// Drops the shops' group, the office's login and the shops' logins of a
// chain's database that is dropped already.
bool dropChainRoles(const DataSource& server, QString* error);

// The time a shop's login may leave a transaction open before the server
// ends its session (and with it the shop's lock), and the time one of its
// statements may run (a client's own DbTimeout takes precedence).
constexpr int kShopIdleInTransactionSeconds = 60;
constexpr int kShopStatementSeconds = 60;

} // namespace rt
