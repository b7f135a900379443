#pragma once

#include <QString>
#include <QStringList>

// A chain's database on a server beyond its making (create_database.h): the
// shops' keys, the office's remedy against a shop that holds the others up,
// and the upgrade of a chain's database made before either.
namespace rt {

struct DataSource;

// The columns that hold a key besides IID (a returned line's, a waybill's
// note, a journal entry's row, a menu's and a right's module): on a chain's
// server they are 64-bit, as the keys are.
const QStringList& chainKeyColumns();

// The role that owns the office's remedy: it cannot log in and holds only
// what the remedy needs (ending sessions, granting the shops' group).
QString chainKeeperRole(const QString& database);

// Run as the server's superuser in the chain's database: a condition of a
// query that is not leak-proof waits until row-level security has passed a
// row, so a code compared without regard to case could never use its index
// and every lookup would read all of the shop's rows. The comparisons of
// citext do nothing but compare; the length of a text, by which a number's
// serial is sought, fails on no text either.
QString chainLeakproofScript();

// Run as the database's owner: each shop's key counters (one row per shop
// and table, started above the shop's highest key when the shop first
// takes keys of the table) and the functions over them: rt_next_key (the
// caller's shop's keys), rt_row_key (the trigger's, for the row's shop) and
// rt_pass_keys (a shop's counters moved past its highest keys).
QString chainKeyScript(const QString& database);

// Run as the server's superuser in the chain's database: the keeper role
// and the office's two functions, rt_keep_shop_out and rt_let_shop_in; and
// no login of the database makes large objects.
QString chainRemedyScript(const QString& database);

// What upgradeChainDatabase did, a line each, and what it could not do as
// the login it was run as.
struct ChainUpgrade {
    QStringList done;
    QStringList left; // parts that need the server's superuser
};

// Brings a chain's database made before up to the present one, as its owner
// or the server's superuser (server's login): the key columns widened to 64
// bits (each table rewritten under an exclusive lock, in one transaction
// that waits for the tables' other users), counters per shop and table
// started above both the shop's highest key and the old chain-wide sequence
// (which goes), the key functions, the columns added since (columnAdditions). As the superuser also the remedy and each
// shop login's statement time-out. Running it again changes nothing more.
// False with *error when nothing was changed.
bool upgradeChainDatabase(const DataSource& server, ChainUpgrade* out, QString* error);

// As the chain's office (server's login): keeps the shop out (its login
// leaves the shops' group, which alone may connect, and its sessions in the
// database end: *ended counts them), or lets it in again (*changed: it was
// out). shop is a shop's code. False with *error.
bool keepShopOut(const DataSource& server, const QString& shop, int* ended, QString* error);
bool letShopIn(const DataSource& server, const QString& shop, bool* changed, QString* error);

} // namespace rt
