#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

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

// A shop's keys: a call of rt_next_key takes kChainKeysPerCall at most, and
// no key reaches the ceiling (a row written with one is refused; the
// counters' arithmetic passes over such rows), so that no counter overflows.
constexpr qint64 kChainKeyCeiling = qint64(1) << 62;
constexpr int kChainKeysPerCall = 1 << 20;
// The server's SQLSTATE of a call refused because its shop's counter has no
// keys left below the ceiling (sqlDBCode() kCodeKeysUsedUp).
constexpr char kChainKeysUsedUpState[] = "RTK01";

// Run as the database's owner: each shop's key counters (one row per shop
// and table, started above the shop's highest key when the shop first
// takes keys of the table) and the functions over them: rt_next_key (the
// caller's shop's keys), rt_row_key (the trigger's, for the row's shop) and
// rt_pass_keys (a shop's counters moved past its highest keys), and the
// owner's rt_reset_keys (a kept-out shop's counters set back).
QString chainKeyScript(const QString& database);

// Run as the database's owner: what a shop's login learns of other shops'
// rows through the planner narrowed to the chain's table sizes. Every index
// of a table with RegID leads with it (a scan bounded by the shop's own
// condition counts no other shop's row), and no column of a shop's table
// (chainShopTableCondition()), RegID included, nor any expression of an
// index on one, keeps value statistics: an estimate is the same whether a
// value is among other shops' rows or not. What was gathered before goes
// too (the column's type set again, the index made again).
QString chainPrivacyScript();
// A shop's table as a condition on a pg_class row named table: one whose
// rows the shops' row policy gives each shop's login (its own only), the
// shop logins' own table among them; not the chain's reference tables.
QString chainShopTableCondition(const QString& table);

// Run as the database's owner: the office's report reads see the shops'
// rows. A policy for SELECT only, to the office's login alone (a shop's
// statements keep their one condition and their plans), passes the rows of
// the shops rt_report_shops() names: none unless the session's own row of
// the logins is the office's ('') and its report read set
// kChainReportShopSetting ('*' every shop, or one shop's code) for the
// read's length. Every write, FOR UPDATE and FOR SHARE stays held to the office's
// own rows by rt_shop_rows. The office also reads every shop's row of the
// logins (their codes and names).
constexpr char kChainReportShopSetting[] = "rt.report_shop";
QString chainOfficeReportScript(const QString& database);

// Run as the server's superuser in the chain's database: the keeper role
// and the office's two functions, rt_keep_shop_out and rt_let_shop_in; and
// no login of the database makes large objects.
QString chainRemedyScript(const QString& database);

// Run as the server's superuser in the chain's database: no login but its
// owner and the keeper reads what the server tells of other sessions'
// work. Taken from PUBLIC (a revoke there holds for this database only):
// the functions of any schema that chainHiddenFunctionCondition() names
// (statistics and activity, locks, sizes, the log's position, other
// sessions' transactions; an extension's, such as pg_stat_statements, too),
// every view built on one of them (pg_stat_activity, pg_locks,
// pg_stat_user_tables, ...), and the columns of catalog tables
// whose names match kChainCountColumns (pg_class.reltuples, relpages, ...).
// Given back: pg_stat_activity to the keeper and the owner (the remedy,
// rt_reset_keys), pg_class and pg_database whole to the owner (its pg_dump), and
// pg_advisory_xact_lock to the office and the owner; a shop reads its own
// sessions by rt_own_sessions().
QString chainActivityScript(const QString& database);
// The condition on a pg_proc row named proc of a hidden function.
QString chainHiddenFunctionCondition(const QString& proc);
constexpr char kChainCountColumns[] = "(pages|tuples|allvisible|frozenxid|minmxid)$";

// Run as the server's superuser in the chain's database: no login but the
// superuser reads the server's transaction count, its log position or its
// control file, which move with every shop's saves. Taken from PUBLIC, by
// signature, with every view built on one of them: the functions of any
// schema chainCounterFunctionCondition() names, each not immutable that
// returns a transaction id (xid, xid8: pg_current_xact_id), a log position
// (pg_lsn: pg_logical_emit_message, which also writes to the log) or a
// snapshot, or that takes a transaction id (age(xid), mxid_age(xid); not
// age(timestamp)); the txid_ functions that are not immutable
// (txid_current, txid_current_if_assigned, ...); every pg_control_
// function (pg_control_checkpoint, pg_control_system, ...).
QString chainCountersScript();
QString chainCounterFunctionCondition(const QString& proc);

// Run as the server's superuser in the chain's database, after the remedy:
// no login but the superuser and the keeper signals a session by
// kChainSignalFunctions, whose refusals also told every login which
// process ids were sessions and whose (another login's, a superuser's).
// The keeper is granted pg_terminate_backend first, for the keep-out's
// rt_end_shop_sessions. The client cancels nothing by these functions.
constexpr char kChainSignalFunctions[] = "'pg_cancel_backend', 'pg_terminate_backend'";
QString chainSignalsScript(const QString& database);

// What upgradeChainDatabase did, a line each, and what it could not do as
// the login it was run as.
struct ChainUpgrade {
    QStringList done;     // the steps that changed something
    QStringList already;  // the steps that found their part as it is to be
    QStringList there;    // the superuser's parts as an earlier run left them (the owner's run)
    QStringList left;     // parts that need the server's superuser
    bool changed = false; // false: the database was up to date
};

// Brings a chain's database made before up to the present one, as its owner
// or the server's superuser (server's login): the key columns widened to 64
// bits (each table rewritten under an exclusive lock, in one transaction
// that waits for the tables' other users), counters per shop and table
// started above both the shop's highest key and the old chain-wide sequence
// (which goes), the key functions, the columns added since (columnAdditions),
// the office's report policy (chainOfficeReportScript).
// As the superuser also the remedy and each shop login's statement
// time-out. Each step is looked at before and after on its own: done when
// it changed what it makes, already there when not. Running it again
// changes nothing more. False with *error when nothing was changed.
bool upgradeChainDatabase(const DataSource& server, ChainUpgrade* out, QString* error);

// As the chain's office (server's login): keeps the shop out (its login
// leaves the shops' group, which alone may connect; once that is committed
// its sessions in the database end, until two looks half a second apart
// find none: *ended counts them), or lets it in again (*changed: it was
// out). shop is a shop's code. False with *error, also when a session of
// the shop is still there after kKeepOutWaitSeconds.
constexpr int kKeepOutWaitSeconds = 15;
bool keepShopOut(const DataSource& server, const QString& shop, int* ended, QString* error);
bool letShopIn(const DataSource& server, const QString& shop, bool* changed, QString* error);

// As the database's owner (server's login): a kept-out shop without
// sessions gets its key counters set back to just past its highest keys
// below the ceiling; *moved counts the counters changed. A counter that
// stays used up (the shop's own row holds the last key below the ceiling)
// comes in *usedUp as that row, "<table> IID <key>". False with *error.
bool resetShopKeys(const DataSource& server, const QString& shop, int* moved, QStringList* usedUp, QString* error);

} // namespace rt
