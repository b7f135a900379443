#include "client/startup.h"

#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/core/clock.h"
#include "runtime/core/files.h"
#include "runtime/core/functionhook.h"
#include "runtime/core/paths.h"
#include "runtime/core/profile.h"
#include "runtime/core/registry.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/long_reads.h"
#include "runtime/sql/transaction.h"

#include <limits>

namespace startup {

namespace {

const QString kIni = QStringLiteral("System.ini");
const QString kServer = QStringLiteral("Server");
const QString kLogFile = QStringLiteral("c:\\TarvoLog.txt");
// Registered by the till library, which links above this one.
const QString kShopSession = QStringLiteral("f_shop_session");

QString ini(const QString& key, const QString& dflt) { return rt::profileString(kIni, kServer, key, dflt); }

// A registry value read into target only when the key holds it.
void fromRegistry(const QString& name, QString& target)
{
    QString value;
    if (rt::Registry::user().getString(gs_key, name, value))
        target = value;
}

rt::Value callByName(const QString& name, const QList<rt::Value>& args) { return rt::callGlobalFunction(name, args); }

// A fresh datastore in a global reference; what it held before goes.
rt::DataStore* renew(rt::DataStore*& global)
{
    delete global;
    global = new rt::DataStore;
    return global;
}

} // namespace

QString qtLocale(const QString& lang)
{
    if (lang == QLatin1String("1"))
        return QStringLiteral("zh_CN");
    if (lang == QLatin1String("2"))
        return QStringLiteral("zh_TW");
    return QString();
}

QString productTitle(const QString& systype)
{
    if (systype == QLatin1String("1"))
        return QStringLiteral("Kelmora送货单管理系统");
    if (systype == QLatin1String("2"))
        return QStringLiteral("Kelmora进销存管理系统");
    return QStringLiteral("Kelmora通用收据管理系统");
}

qint16 toInteger(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return 0;
    return qint16(n);
}

QString readSettings()
{
    QString server = ini(QStringLiteral("Server"), QString());
    gv_dbver = ini(QStringLiteral("DbVer"), QStringLiteral("1"));
    gv_lang = ini(QStringLiteral("Lang"), QStringLiteral("1"));
    gv_systype = ini(QStringLiteral("SysType"), QStringLiteral("1"));
    gv_isreadcard = toInteger(ini(QStringLiteral("ReadCard"), QStringLiteral("0")));
    gs_msgtitle = ini(QStringLiteral("Title"), QString());
    gs_path = rt::currentDirectory();
    gs_keytype = QStringLiteral("1");
    if (server.isEmpty()) {
        gs_keytype = QStringLiteral("2");
        QString readCard;
        fromRegistry(QStringLiteral("Server"), server);
        fromRegistry(QStringLiteral("DbVer"), gv_dbver);
        fromRegistry(QStringLiteral("Lang"), gv_lang);
        fromRegistry(QStringLiteral("SysType"), gv_systype);
        fromRegistry(QStringLiteral("ReadCard"), readCard);
        fromRegistry(QStringLiteral("Title"), gs_msgtitle);
        gv_isreadcard = toInteger(readCard);
        if (gv_systype.isEmpty())
            gv_systype = QStringLiteral("1");
    }
    if (gs_msgtitle.isEmpty())
        gs_msgtitle = productTitle(gv_systype);
    return server;
}

QString databasePath(const QString& server, const QString& currentDirectory)
{
    if (server.isEmpty() || server == QLatin1String("localhost"))
        return currentDirectory + QStringLiteral("\\Database\\Database.mdb");
    return server + QStringLiteral("\\Database.mdb");
}

namespace {

// The log's lines begin with the moment, date and time without a blank.
QString logStamp(const QDateTime& moment)
{
    return moment.date().toString(QStringLiteral("yyyy-MM-dd")) + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString logLine(const QDateTime& moment) { return logStamp(moment) + QStringLiteral("系统启动"); }

// The log's lines go through the runtime's line writer, which f_strtofile
// wraps: the library that registers f_strtofile loads only once the login
// has painted.
void writeLog()
{
    rt::fileDelete(rt::resolvePath(kLogFile));
    rt::appendLine(kLogFile, logLine(rt::now()));
}

QString databaseServer() { return ini(QStringLiteral("DbServer"), QString()).trimmed(); }

bool reportsOnStandby() { return ini(QStringLiteral("DbReportsOnStandby"), QString()).trimmed() == u"1"; }

QString loginKey(const QString& database)
{
    return database.isEmpty() ? gs_key : gs_key + QStringLiteral("\\Logins\\") + database;
}

namespace {

// Where this client keeps its login: under the database "DbServer" names.
QString keptLoginKey()
{
    QString host, port, database;
    return loginKey(parseDatabaseServer(databaseServer(), &host, &port, &database) ? database : QString());
}

// A value of the login kept for this client's database; set-ups before
// logins were kept by database kept one for all.
QString keptLogin(const QString& name)
{
    rt::Registry& reg = rt::Registry::user();
    QString value;
    if (reg.getString(keptLoginKey(), name, value) && !value.isEmpty())
        return value;
    return reg.getString(gs_key, name, value) ? value : QString();
}

// Passwords kept under their logins' names: a machine may keep several.
QString loginsKey() { return gs_key + QStringLiteral("\\Logins"); }

} // namespace

QString databaseUser()
{
    QString user = ini(QStringLiteral("DbUser"), QString()).trimmed();
    if (user.isEmpty())
        user = keptLogin(QStringLiteral("DbUser"));
    return user.trimmed().isEmpty() ? QStringLiteral("admin") : user.trimmed();
}

QString passwordKey(const QString& host, const QString& port, const QString& database)
{
    // A pair names each of its servers, in the order the setting lists them.
    const QStringList hosts = host.split(QLatin1Char(','));
    const QStringList ports = port.split(QLatin1Char(','));
    QStringList servers;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QString p = ports.size() == 1 ? ports.first() : ports.value(i);
        servers << hosts.at(i) + QLatin1Char(':') + (p.isEmpty() ? QStringLiteral("5432") : p);
    }
    return loginsKey() + QLatin1Char('\\') + servers.join(QLatin1Char(',')) + QLatin1Char('/') + database;
}

void rememberLogin(const QString& host, const QString& port, const QString& database, const QString& user,
                   const QString& password)
{
    rt::Registry& reg = rt::Registry::user();
    reg.setString(loginKey(database), QStringLiteral("DbUser"), user);
    // The database's password of before names no login: it goes.
    reg.deleteValue(loginKey(database), QStringLiteral("DbPwd"));
    keepLogin(host, port, database, user, password);
}

void keepLogin(const QString& host, const QString& port, const QString& database, const QString& user,
               const QString& password)
{
    rt::Registry::user().setString(passwordKey(host, port, database), user, rt::protectText(password));
}

bool parseDatabaseServer(const QString& text, QString* host, QString* port, QString* database)
{
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == text.size() - 1)
        return false;
    QStringList hosts, ports;
    for (const QString& server : text.left(slash).split(QLatin1Char(','))) {
        QString h = server.trimmed();
        QString p = QStringLiteral("5432");
        const int colon = h.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            h.mid(colon + 1).toUShort(&ok);
            if (ok) {
                p = h.mid(colon + 1);
                h = h.left(colon);
            }
        }
        if (h.isEmpty())
            return false;
        hosts << h;
        ports << p;
    }
    *host = hosts.join(QLatin1Char(','));
    *port = ports.join(QLatin1Char(','));
    *database = text.mid(slash + 1);
    return true;
}

void writeDataSource(const QString& dbPath)
{
    using V = rt::RegistryValue;
    rt::Registry& reg = rt::Registry::user();
    const QString key = rt::dataSourceKey(kDataSource);
    // One write per key, and none when the values are there already: the
    // start-up writes them every time, and each file write is a sync.
    QString host, port, database;
    if (!databaseServer().isEmpty()) {
        // One database server for every client of the shop. A setting that
        // names none leaves the source without a database: the connect
        // fails rather than open a file of this client's own.
        parseDatabaseServer(databaseServer(), &host, &port, &database);
        reg.setValues(
            key,
            {V::string(QStringLiteral("Driver"), QStringLiteral("PostgreSQL")),
             V::string(QStringLiteral("Server"), host), V::string(QStringLiteral("Port"), port),
             V::string(QStringLiteral("Database"), database), V::string(QStringLiteral("UID"), databaseUser()),
             V::string(QStringLiteral("PWD"), rt::protectText(databasePassword())),
             V::string(QStringLiteral("SslMode"), ini(QStringLiteral("DbSslMode"), QString()).trimmed()),
             V::string(QStringLiteral("SslRootCert"), ini(QStringLiteral("DbSslRootCert"), QString()).trimmed()),
             V::string(
                 QStringLiteral("Timeout"),
                 ini(QStringLiteral("DbTimeout"), QString::number(rt::DataSource::kDefaultStatementTimeout)).trimmed()),
             V::string(QStringLiteral("DBQ"), QString())});
        return;
    }
    reg.setValues(key,
                  {V::string(QStringLiteral("Driver"), QStringLiteral("C:\\WINDOWS\\\\system32\\odbcjt32.dll")),
                   V::string(QStringLiteral("DBQ"), dbPath), V::dword(QStringLiteral("DriverId"), 25),
                   V::string(QStringLiteral("FIL"), QStringLiteral("MS Access;")),
                   V::dword(QStringLiteral("SafeTransactions"), 0), V::string(QStringLiteral("UID"), QString())});
    reg.setValues(key + QStringLiteral("\\Engines\\Jet"),
                  {V::string(QStringLiteral("ImplicitCommitSync"), QString()),
                   V::dword(QStringLiteral("MaxBufferSize"), 2048), V::dword(QStringLiteral("PageTimeout"), 5),
                   V::dword(QStringLiteral("Threads"), 3),
                   V::string(QStringLiteral("UserCommitSync"), QStringLiteral("Yes"))});
}

namespace {

// The password of the login kept for this client's database in one of the
// ways before each was kept by server, database and login, moved to that
// place; "" when none is. One kept under the login's name alone is the
// login's; one kept for the database, or for every database, names no
// login and is taken for the login of the folder's System.ini (or, where
// it names none, the one kept beside it), as the client that kept it read
// it; moved, it is no other login's any more.
QString movedLogin(const QString& kept, const QString& user)
{
    rt::Registry& reg = rt::Registry::user();
    const std::pair<QString, QString> oldWays[] = {
        {loginsKey(), user}, {keptLoginKey(), QStringLiteral("DbPwd")}, {gs_key, QStringLiteral("DbPwd")}};
    for (const auto& [key, name] : oldWays) {
        QString stored;
        if (!reg.getString(key, name, stored) || stored.isEmpty())
            continue;
        if (reg.setString(kept, user, stored))
            reg.deleteValue(key, name);
        return stored;
    }
    return {};
}

} // namespace

QString databasePassword()
{
    // Typed once into the file, in clear and in full (blanks at its ends
    // are part of it): kept protected for this user, so that the line can
    // go again. Only the registry holds the protected form; a typed
    // password that looks like it is still a password.
    const QString typed = rt::profileStringAsTyped(kIni, kServer, QStringLiteral("DbPwd"), QString());
    QString host, port, database;
    if (!parseDatabaseServer(databaseServer(), &host, &port, &database)) {
        // A file's: the file's own, or what was typed for it.
        if (!typed.isEmpty()) {
            const QString sealed = rt::protectText(typed);
            if (!sealed.isEmpty())
                rt::Registry::user().setString(keptLoginKey(), QStringLiteral("DbPwd"), sealed);
            return typed;
        }
        if (const QString stored = keptLogin(QStringLiteral("DbPwd")); !stored.isEmpty())
            return rt::unprotectText(stored);
        return databaseServer().isEmpty() ? QStringLiteral("qzxtrpanel58") : QString();
    }
    // A server's: each login's under the server, the database and the
    // login, so that two program folders of one user (a shop's till and the
    // office on one machine) keep each their own.
    const QString user = databaseUser();
    const QString kept = passwordKey(host, port, database);
    rt::Registry& reg = rt::Registry::user();
    if (!typed.isEmpty()) {
        const QString sealed = rt::protectText(typed);
        if (!sealed.isEmpty())
            reg.setString(kept, user, sealed);
        return typed;
    }
    QString stored;
    if (!reg.getString(kept, user, stored) || stored.isEmpty())
        stored = movedLogin(kept, user);
    // Without one the server is asked with none (PGPASSWORD, ~/.pgpass);
    // the shipped file's password is never a server's.
    return stored.isEmpty() ? QString() : rt::unprotectText(stored);
}

bool connectDatabase()
{
    rt::setSecretReader([](const QString& stored) { return rt::unprotectText(stored); });
    rt::Transaction& t = rt::sqlca();
    t.setDbms(QStringLiteral("ODBC"));
    t.setAutoCommit(false);
    // What the start-up reads before anyone can log in: a database without
    // them is none of this system, and must end the start as a missing one.
    t.setRequiredTables({QStringLiteral("T_Sys_Lang"), QStringLiteral("T_User"), QStringLiteral("T_Sys_Option"),
                         QStringLiteral("T_Bill_Col")});
    t.setDbParm(rt::dbParmOf(
        QStringLiteral("DSN=%1;UID=%2;PWD=%3")
            .arg(kDataSource, rt::connectStringValue(databaseUser()), rt::connectStringValue(databasePassword()))));
    // A window's opening reads what it read last time in one trip; what it
    // learnt stays with the program folder for the next start.
    rt::OpeningReads::setFile(rt::programFolder() + QStringLiteral("/OpeningReads.json"));
    // A read learnt long comes by COPY from a later start's first read on.
    rt::LongReads::setFile(rt::programFolder() + QStringLiteral("/LongReads.json"));
    t.connect();
    return t.sqlCode() == 0;
}

QString connectFailure()
{
    const QString reason = rt::maskPasswords(rt::sqlca().sqlErrText()).trimmed();
    const QString text = QStringLiteral("database connect filt");
    if (reason.isEmpty())
        return text;
    QString line = reason;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    rt::appendLine(kLogFile, logStamp(rt::now()) + text + QStringLiteral(": ") + line);
    return text + QLatin1Char('\n') + reason;
}

void loadLanguageTable()
{
    rt::DataStore* ds = renew(gds_lang);
    ds->setDataObject(QStringLiteral("dw_Lang"));
    ds->setTransObject(rt::sqlca());
    ds->retrieve();
}

void loadTillSettings()
{
    rt::DataStore* ds = renew(gds_posset);
    ds->setDataObject(QStringLiteral("dw_Pos_Set"));
    ds->importFile(rt::resolvePath(QStringLiteral("PosSet.txt")));
}

void makeCaches()
{
    for (rt::DataStore** cache : {&gds_dict, &gds_ywy, &gds_size})
        if (!*cache)
            *cache = new rt::DataStore;
}

void readCompany() { readSignInSettings(true, false); }

QString tillWindowClass() { return gv_regid != 0 ? QStringLiteral("pos::w_bill_pos") : QStringLiteral("w_pos"); }

std::optional<qint32> configuredShop()
{
    bool ok = false;
    const qint32 n = ini(QStringLiteral("RegID"), QString()).trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}

QString shopMismatch()
{
    const std::optional<QString> login = rt::sqlca().loginShop();
    if (!login) {
        // A chain's server database is worked in as a shop or the office
        // only: its owner sets it up, and any other login would see rows
        // of no shop or of every shop.
        QList<rt::Value> row;
        if (!databaseServer().isEmpty()
            && rt::sqlca().selectInto(QStringLiteral("SELECT 1 WHERE to_regclass('t_shoplogin') IS NOT NULL"), {}, row)
                == 0
            && !row.isEmpty())
            return QStringLiteral("数据库登录 %1 不是门店或总部的登录：程序不能启动。").arg(databaseUser());
        return {};
    }
    // The office's rows are the shop key 0's: its clients leave RegID out.
    const QString own = login->isEmpty() ? QStringLiteral("0") : *login;
    const QString typed = ini(QStringLiteral("RegID"), QString()).trimmed();
    const QString code = rt::shopCodeOf(typed);
    if (code == own || (own == QLatin1String("0") && code.isEmpty()))
        return {};
    // What the file holds, as it holds it.
    const QString setting = typed.isEmpty() ? QStringLiteral("System.ini [Server] 没有 RegID")
        : rt::isShopCode(code) || code == QLatin1String("0")
        ? QStringLiteral("System.ini [Server] RegID=%1").arg(typed)
        : QStringLiteral("System.ini [Server] RegID=%1 不是门店代码（正整数）").arg(typed);
    const QString whose = login->isEmpty() ? QStringLiteral("总部") : QStringLiteral("门店 %1").arg(own);
    return QStringLiteral("%1，数据库登录 %2 属于%3：程序不能启动。").arg(setting, databaseUser(), whose);
}

bool openShopSession()
{
    if (!rt::sqlca().isChainDatabase())
        return false;
    if (!rt::ClassRegistry::global().findFunction(kShopSession))
        return false;
    const QString why = callByName(kShopSession, {}).toString();
    if (why.isEmpty())
        return true;
    rt::messageBox(gs_msgtitle, QStringLiteral("门店资料读取没有成功！\n") + why, rt::Icon::Exclamation,
                   rt::Buttons::Ok);
    return false;
}

void readProductColumns() { readSignInSettings(false, true); }

namespace {

const QString kShopSessionAhead = QStringLiteral("f_shop_session_ahead");

struct SignInColumn {
    const char* flag;
    const char* name;
    qint16* shown;
    QString* caption;
};

const SignInColumn* signInColumns(int* n)
{
    static const SignInColumn all[] = {{"1", "Ck", nullptr, &gv_ckname},
                                       {"2", "GG", &gv_showgg, nullptr},
                                       {"2", "Ys", &gv_showys, nullptr},
                                       {"2", "Size", &gv_showsize, &gv_sizename},
                                       {"2", "Ph", &gv_showph, &gv_phname}};
    *n = int(std::size(all));
    return all;
}

// What readSignInSettings reads, in its order; *lang the language table's
// grid where its read is among them.
QList<rt::Transaction::Query> signInQueries(bool company, bool columns, bool idle, bool language, rt::DataStore** lang)
{
    static const QString companySql = QStringLiteral("SELECT KeyData FROM T_Sys_Option ORDER BY SortID, IID LIMIT 1");
    static const QString columnSql =
        QStringLiteral("SELECT ColLen, CnName FROM T_Bill_Col WHERE TableFlag = ? AND ColName = ? LIMIT 1");
    QList<rt::Transaction::Query> queries;
    if (company)
        queries.append({companySql, {}});
    if (columns) {
        int n = 0;
        const SignInColumn* all = signInColumns(&n);
        for (int i = 0; i < n; ++i)
            queries.append(
                {columnSql,
                 {rt::Value(QString::fromLatin1(all[i].flag)), rt::Value(QString::fromLatin1(all[i].name))}});
    }
    // The option as f_getcs reads it.
    if (idle)
        queries.append(
            {QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = ?"), {rt::Value(QStringLiteral("33"))}});
    *lang = nullptr;
    if (language) {
        rt::DataStore* grid = renew(gds_lang);
        grid->setDataObject(QStringLiteral("dw_Lang"));
        grid->setTransObject(rt::sqlca());
        queries.append(rt::Transaction::Query{});
        if (grid->retrieveQuery({}, &queries.last().sql, &queries.last().params))
            *lang = grid;
        else
            queries.removeLast();
    }
    return queries;
}

} // namespace

void signInReadsAhead(rt::ReadAhead& ahead, bool language)
{
    rt::DataStore* lang = nullptr;
    for (const rt::Transaction::Query& q : signInQueries(true, true, true, language, &lang))
        ahead.add(q.sql, q.params);
    if (!rt::sqlca().isChainDatabase() || !rt::ClassRegistry::global().findFunction(kShopSessionAhead))
        return;
    // The shop the session's reads are held to, as the company's read sets it.
    if (const std::optional<qint32> shop = configuredShop())
        gv_regid = *shop;
    callByName(kShopSessionAhead, {});
}

void readSignInSettings(bool company, bool columns, bool idle, bool language)
{
    rt::DataStore* lang = nullptr;
    const QList<rt::Transaction::Query> queries = signInQueries(company, columns, idle, language, &lang);
    int count = 0;
    const SignInColumn* all = signInColumns(&count);
    // Together in one round trip (or read ahead with the shop session's);
    // should one fail, each is read alone, so that it fails alone.
    rt::Transaction& t = rt::sqlca();
    QList<rt::RowSet> rows;
    if (t.selectMany(queries, rows) != 0) {
        rows.clear();
        for (const rt::Transaction::Query& q : std::as_const(queries)) {
            rt::RowSet one;
            t.select(q.sql, q.params, one);
            rows.append(t.sqlCode() == 0 ? one : rt::RowSet());
        }
        if (lang) {
            // The table's own retrieve, with its own failure.
            rows.removeLast();
            lang->retrieve();
            lang = nullptr;
        }
    }
    if (lang)
        lang->retrieveFrom(rows.takeLast());
    int at = 0;
    if (company) {
        const rt::RowSet& r = rows.at(at++);
        if (r.rowCount() == 1 && !r.value(1, 1).isNull() && !r.value(1, 1).toString().isEmpty())
            gv_reguser = r.value(1, 1).toString();
        if (const std::optional<qint32> shop = configuredShop())
            gv_regid = *shop;
    }
    // A missing row hides its column: a flag that followed the length read
    // for the column before it would show a column nobody configured.
    for (int i = 0; i < count && columns; ++i) {
        const SignInColumn& c = all[i];
        const rt::RowSet& r = rows.at(at++);
        const bool found = r.rowCount() == 1 && r.columnCount() == 2;
        if (c.shown)
            *c.shown = found && !r.value(1, 1).isNull() && r.value(1, 1).toLong() != 0 ? 1 : 0;
        if (c.caption && found)
            *c.caption = r.value(1, 2).isNull() ? QString() : r.value(1, 2).toString();
    }
    if (idle) {
        const rt::RowSet& r = rows.at(at++);
        armIdleFor(r.rowCount() == 1 && !r.value(1, 1).isNull() ? r.value(1, 1).toString() : QString());
    }
}

int armIdle()
{
    return armIdleFor(callByName(QStringLiteral("f_getcs"), {rt::Value(QStringLiteral("33"))}).toString());
}

int armIdleFor(const QString& option)
{
    bool ok = false;
    const qint32 seconds = option.trimmed().toInt(&ok);
    if (!ok || seconds <= 0)
        return 0;
    // The timer takes a 16-bit count; a longer time is the longest one, not a
    // wrapped short one.
    const int armed = std::min<qint32>(seconds, std::numeric_limits<qint16>::max());
    rt::idle(armed);
    return armed;
}

} // namespace startup
