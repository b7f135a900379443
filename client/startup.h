#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace rt {
class ReadAhead;
}

// The steps of the client's start-up, one function each so that the open
// event reads as the sequence it is and each rule can be tested alone.
namespace startup {

// The data source the start-up registers and connects through.
inline const QString kDataSource = QStringLiteral("brixsoftdb01");

// Reads the six [Server] settings of "System.ini" (the registry key gs_key
// when the file names no server) into gv_dbver, gv_lang, gv_systype,
// gv_isreadcard and gs_msgtitle (the edition's title when it stays empty),
// sets gs_path and gs_keytype, and returns the server value.
QString readSettings();
// The locale of Qt's own dialogs for the interface language lang: "1"
// simplified Chinese, "2" traditional, any other Qt's English ("").
QString qtLocale(const QString& lang);
// The product title of an edition.
QString productTitle(const QString& systype);
// The database file as the data source names it: "" and "localhost" (exactly
// so) the program folder's "\Database\Database.mdb", else the server value
// followed by "\Database.mdb".
QString databasePath(const QString& server, const QString& currentDirectory);
// A text converted to a 16-bit whole number; what is no such number gives 0.
qint16 toInteger(const QString& text);

// The start-up log line: date, time and "系统启动" without blanks.
QString logLine(const QDateTime& moment);
// Replaces "c:\TarvoLog.txt" with the line of now.
void writeLog();
// Registers the data source for the current user with the database path.
// With the [Server] setting "DbServer" ("host[:port]/database", a pair
// "a:port,b:port/database") the data source names that database server
// instead of the file, with the login, the TLS settings "DbSslMode" and "DbSslRootCert" and the statement time-out
// "DbTimeout" (seconds, 60 when not set).
void writeDataSource(const QString& dbPath);
QString databaseServer();
// The [Server] setting "DbReportsOnStandby" ("1"): the office of a chain
// on a pair reads its reports on the standby (brix::reportTransaction).
bool reportsOnStandby();
// "host[:port]/database" in parts (port 5432 when left out); false when
// malformed. A pair (or more) kept by a failover manager lists its servers,
// "a:5432,b:5432/database": host and port are then libpq's lists, "a,b" and
// "5432,5432", each server's port given.
bool parseDatabaseServer(const QString& text, QString* host, QString* port, QString* database);
// The registry key under which this user's login of a server's database is
// kept: gs_key + "\\Logins\\" + the database (gs_key itself for none).
QString loginKey(const QString& database);
// The database login: the [Server] setting "DbUser", else the one that
// `tarvo-dw newdb --server` kept for this user for the database "DbServer"
// names (older set-ups: under gs_key), else "admin".
QString databaseUser();
// The registry key under which this user's passwords of a server's
// database are kept, one value per login: gs_key + "\\Logins\\" +
// "host:port/database" (port 5432 when left out); for a pair every server
// in the order given, "a:5432,b:5432/database" (one port given is each
// host's, as libpq takes it).
QString passwordKey(const QString& host, const QString& port, const QString& database);
// The database password: for a server's database the setting "DbPwd" of
// [Server] as an administrator typed it once (it is then kept protected for
// this user under the server, the database and the login), else the one
// kept there (one kept the older ways is moved there), else none; for a
// file the typed one, the one kept for it, or the shipped file's password.
QString databasePassword();
// Keeps the login `tarvo-dw newdb --server` made for the current user: the
// login as the database's under loginKey(database), its password protected
// under passwordKey.
void rememberLogin(const QString& host, const QString& port, const QString& database, const QString& user,
                   const QString& password);
// Keeps a server login's password protected under passwordKey, for a
// DbUser whose password "System.ini" does not give.
void keepLogin(const QString& host, const QString& port, const QString& database, const QString& user,
               const QString& password);
// Sets up and connects sqlca through the data source; true when connected.
bool connectDatabase();
// What a failed connect shows: "database connect filt" and, on a second
// line, why sqlca could not connect (every password masked). The reason is
// added to the start-up log too.
QString connectFailure();

// The shop key of the [Server] setting "RegID" (0 = none, as gv_regid).
std::optional<qint32> configuredShop();
// The till of this client: the chain shop's where the login gave a shop
// key, the first edition's otherwise.
QString tillWindowClass();
// On a chain's server database the login belongs to one shop: a [Server]
// "RegID" of another shop must not start, nor a missing one or one that is
// no shop's code ("05" is the shop 5); the office's leaves it out (or 0).
// "" when they agree (or there is nothing to agree on), else the message
// naming what the file holds and the login's shop. A login of no shop (the
// owner, any other) is refused there too, named.
QString shopMismatch();

// The global datastores: gds_lang retrieved from t_sys_lang, gds_posset
// imported from "PosSet.txt"; the networked edition's caches made empty.
void loadLanguageTable();
void loadTillSettings();
void makeCaches();
// gv_reguser from the company-name option row (the one with the lowest
// SortID), gv_regid from the [Server] setting "RegID"; missing values leave
// them as they are.
void readCompany();
// On a chain's database, the shop's session of the networked windows (its
// caches of products, stores, salesmen and column settings), opened by the
// till library's "f_shop_session"; a failed read is said and the client
// goes on. False when it was not opened (not a chain's database, or the
// till library is missing) or a read failed.
bool openShopSession();
// Captions and show flags of the configurable product columns.
void readProductColumns();
// What readCompany, readProductColumns and armIdle read, as asked, in one
// round trip; with language, loadLanguageTable's table too.
void readSignInSettings(bool company, bool columns, bool idle = false, bool language = false);
// What a sign-in reads then (readSignInSettings with every part, and the
// shop session's caches on a chain's database), added to ahead: sent
// together, they cost the sign-in one round trip.
void signInReadsAhead(rt::ReadAhead& ahead, bool language);
// Option 33, the idle seconds before the re-login; arms the idle timer when
// above 0. Returns the seconds armed (0 when none).
int armIdle();
// The same of the option's value as read.
int armIdleFor(const QString& option);

} // namespace startup
