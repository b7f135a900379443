// Console access to a database through the runtime's transaction object, and
// creation of a program folder's database from db/.

#include "tools/client_hooks.h"
#include "tools/command.h"
#include "tools/dw_common.h"
#include "tools/installed_files.h"

#include "runtime/core/functionhook.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using tarvo::dw::connectionOf;
using tarvo::dw::serverOf;

QString cell(const rt::Value& v)
{
    // Tabs and line ends inside a value would break the columns.
    QString s = v.isNull() ? QString() : v.toString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

int reportStatus(const rt::Transaction& t)
{
    tarvo::dw::out(QStringLiteral("SQLCode=%1").arg(t.sqlCode()));
    if (t.sqlCode() == -1) {
        tarvo::dw::err(rt::maskPasswords(t.sqlErrText()));
        return 1;
    }
    return 0;
}

int cmdSql(const QStringList& args)
{
    QString db, statement;
    QList<rt::Value> params;
    bool haveStatement = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--db") && i + 1 < args.size()) {
            db = args.at(++i);
        } else if (a == QLatin1String("--arg") && i + 1 < args.size()) {
            params << rt::Value(args.at(++i));
        } else if (!haveStatement) {
            statement = a;
            haveStatement = true;
        } else {
            tarvo::dw::err(QStringLiteral("unexpected argument: %1").arg(a));
            return 2;
        }
    }
    if (db.isEmpty() || !haveStatement) {
        tarvo::dw::err(QStringLiteral("usage: tarvo-dw sql --db FILE|CONNECT \"<statement>\" [--arg V]..."));
        return 2;
    }

    rt::Transaction t;
    if (!tarvo::dw::connectDb(t, db)) {
        tarvo::dw::out(QStringLiteral("SQLCode=%1").arg(t.sqlCode()));
        return 1;
    }

    rt::Cursor c;
    t.executeOrQuery(statement, params, c);
    if (!c.isValid()) {
        if (t.sqlCode() == -1) {
            const int rc = reportStatus(t);
            t.rollback();
            return rc;
        }
        const int code = t.sqlCode();
        const qint64 rows = t.sqlNRows();
        if (t.commit() != 0)
            return reportStatus(t);
        tarvo::dw::out(QStringLiteral("SQLCode=%1").arg(code));
        tarvo::dw::out(QStringLiteral("SQLNRows=%1").arg(rows));
        return 0;
    }
    tarvo::dw::out(c.columnNames().join(QLatin1Char('\t')));
    const int n = c.columnCount();
    QStringList line;
    while (c.next()) {
        line.clear();
        for (int i = 1; i <= n; ++i)
            line << cell(c.value(i));
        tarvo::dw::out(line.join(QLatin1Char('\t')));
    }
    if (t.sqlCode() == -1)
        return reportStatus(t);
    // A query that also wrote (a function with side effects, RETURNING) keeps its work.
    t.commit();
    return 0;
}

const char kNewDbUsage[] =
    "newdb <program-folder> [--chain] [--demo] [--source <project dir>] | --server CONNECT [--chain] [--demo] "
    "[--source <project dir>] | --server CONNECT --from FILE [--source <project dir>] | --server CONNECT --shop CODE "
    "[--name NAME] [<shop's program folder>] [--source <project dir>]";

QString defaultSource() { return tarvo::dw::sourceFolder(); }

// The demo firm's stock rows and partner totals are the program's own
// recalculation over its documents: bizcore's f_recalc_all, reached by name
// (the console links no client library; main() loads those built beside it);
// then its SMS templates.
bool recalculateDemo(const QString& file, QString* error)
{
    const rt::GlobalFunction* recalc = rt::findGlobalFunction(QStringLiteral("f_recalc_all"));
    if (!recalc) {
        *error = QStringLiteral("f_recalc_all is not registered: build bizcore beside tarvo-dw");
        return false;
    }
    rt::Transaction& t = rt::sqlca();
    if (t.connect(file) != 0) {
        *error = t.sqlErrText();
        return false;
    }
    bool ok = false;
    {
        rt::UnitOfWork unit(t);
        // Stock rows come from the documents alone, whatever a script left.
        t.execute(QStringLiteral("DELETE FROM T_Store"));
        ok = t.sqlCode() != -1 && (*recalc)({}).toBool();
        ok = unit.commit() && ok;
        if (!ok)
            *error = QStringLiteral("recalculating the demo failed: %1").arg(t.sqlErrText());
    }
    // The SMS templates, stored by the template editor's own save.
    using Fn = int (*)();
    auto templates = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_demo_templates"));
    if (ok && !(templates && templates())) {
        ok = false;
        *error = templates ? QStringLiteral("storing the demo SMS templates failed: %1").arg(t.sqlErrText())
                           : QStringLiteral("the frame library is not beside tarvo-dw");
    }
    t.disconnect();
    return ok;
}

// Every row of every table of the file into the new server database, in one
// unit of work: the shop's data moves with it.
bool copyRows(const QString& file, const QString& connect, QString* error)
{
    rt::Transaction from, to;
    if (from.connect(file) != 0 || to.connect(connect) != 0) {
        *error = from.isConnected() ? to.sqlErrText() : from.sqlErrText();
        return false;
    }
    rt::RowSet tables;
    if (to.select(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                                 "AND table_type = 'BASE TABLE' ORDER BY table_name"),
                  {}, tables)
        != 0) {
        *error = to.sqlErrText();
        return false;
    }
    rt::UnitOfWork unit(to);
    // Seed rows of the schema's load give way to the shop's own.
    for (int r = 1; r <= tables.rowCount(); ++r) {
        const QString table = tables.value(r, 1).toString();
        to.execute(QStringLiteral("DELETE FROM %1").arg(table));
        rt::Cursor rows = from.query(QStringLiteral("SELECT * FROM %1").arg(table));
        if (!rows.isValid())
            continue; // a table the file does not have
        const QStringList names = rows.columnNames();
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
        while (rows.next()) {
            QList<rt::Value> values;
            for (int c = 1; c <= names.size(); ++c)
                values << rows.value(c);
            if (to.execute(insert, values) != 0) {
                *error = QStringLiteral("%1: %2").arg(table, to.sqlErrText());
                return false;
            }
        }
        if (from.sqlCode() == -1) {
            *error = QStringLiteral("%1: %2").arg(table, from.sqlErrText());
            return false;
        }
    }
    // A key the server gives from a sequence (the log's RowKey) came with
    // its rows: the sequence goes on past them.
    rt::RowSet given;
    if (to.select(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                 "WHERE table_schema = 'public' AND is_identity = 'YES'"),
                  {}, given)
        != 0) {
        *error = to.sqlErrText();
        return false;
    }
    for (int r = 1; r <= given.rowCount(); ++r) {
        const QString table = given.value(r, 1).toString(), column = given.value(r, 2).toString();
        QList<rt::Value> row;
        if (to.selectInto(QStringLiteral("SELECT setval(pg_catalog.pg_get_serial_sequence('%1', '%2'), "
                                         "COALESCE(MAX(%2), 0) + 1, false) FROM %1")
                              .arg(table, column),
                          {}, row)
            != 0) {
            *error = QStringLiteral("%1: %2").arg(table, to.sqlErrText());
            return false;
        }
    }
    if (!unit.commit()) {
        *error = to.sqlErrText();
        return false;
    }
    return true;
}

// Keeps the new login of the database for the user running the console,
// where the start-up of the database's clients finds it; false when the
// client library is not beside it.
bool rememberLogin(const rt::DataSource& at, const rt::ServerLogin& login)
{
    using Fn = int (*)(const char*, const char*, const char*, const char*, const char*);
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_remember_login"));
    return fn
        && fn(at.host.toUtf8().constData(), at.port.toUtf8().constData(), at.database.toUtf8().constData(),
              login.user.toUtf8().constData(), login.password.toUtf8().constData());
}

// What the console says of the server's other databases that every login
// may connect to (PostgreSQL grants PUBLIC CONNECT on a database by
// default): "" when there are none.
QString openToPublic(const rt::DataSource& server)
{
    rt::Transaction t;
    rt::RowSet rows;
    bool asked = t.connect(rt::dbParmOf(server)) == 0;
    // A database another client drops while the list is read fails the
    // question by its name: asked again, it is gone from the list.
    for (int attempt = 0; asked && attempt < 3; ++attempt) {
        asked = t.select(QStringLiteral("SELECT datname FROM pg_database WHERE datname <> ? AND datallowconn "
                                        "AND has_database_privilege('public', datname, 'CONNECT') ORDER BY datname"),
                         {rt::Value(server.database)}, rows)
            == 0;
        if (asked)
            break;
        asked = t.sqlErrText().contains(QLatin1String("does not exist"));
    }
    if (rows.columnCount() == 0)
        return QStringLiteral("Which other databases of the server every login may connect to could not be asked: %1")
            .arg(rt::maskPasswords(t.sqlErrText()));
    QStringList names;
    for (int r = 1; r <= rows.rowCount(); ++r)
        names << rows.value(r, 1).toString();
    if (names.isEmpty())
        return {};
    // The new login may enter those too and list the server's databases.
    return QStringLiteral("Every login may connect to these other databases of the server: %1. As the superuser, "
                          "run REVOKE CONNECT ON DATABASE <name> FROM PUBLIC for each (see docs/shared-database.md).")
        .arg(names.join(QStringLiteral(", ")));
}

// Keeps a login's password under the server, the database and the login for
// the user running the console, where the client's start-up finds the
// password of the DbUser it is given.
bool keepLogin(const rt::DataSource& at, const rt::ServerLogin& login)
{
    using Fn = int (*)(const char*, const char*, const char*, const char*, const char*);
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_keep_login"));
    return fn
        && fn(at.host.toUtf8().constData(), at.port.toUtf8().constData(), at.database.toUtf8().constData(),
              login.user.toUtf8().constData(), login.password.toUtf8().constData());
}

// database: the database whose clients take this login by default, if any.
void printLogin(const rt::ServerLogin& login, bool kept, const QString& database = {})
{
    tarvo::dw::out(QStringLiteral("login: %1").arg(login.user));
    tarvo::dw::out(QStringLiteral("password: %1").arg(login.password));
    if (!kept)
        tarvo::dw::out(QStringLiteral("The password is shown only this once: note it now."));
    else if (database.isEmpty())
        tarvo::dw::out(QStringLiteral("The password is shown only this once; it is kept protected for this user."));
    else
        tarvo::dw::out(QStringLiteral("The password is shown only this once; it is kept protected for this user as "
                                      "the login of the database \"%1\".")
                           .arg(database));
}

// The chain's demo sales, made by the till's own save in each shop as that
// shop's login (connect: what it connects with; the file on a file). The pos
// library provides them; without it the demo has none.
bool chainDemoSales(const QList<std::pair<QString, QString>>& shops, QString* error)
{
    using Fn = int (*)(const char* connect, const char* shop, char* error, int size);
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_chain_demo_sales"));
    if (!fn)
        return true;
    for (const auto& [connect, shop] : shops) {
        char buffer[2048] = {0};
        if (!fn(connect.toUtf8().constData(), shop.toUtf8().constData(), buffer, int(sizeof buffer))) {
            *error = QStringLiteral("the demo sales of shop %1 failed: %2").arg(shop, QString::fromUtf8(buffer));
            return false;
        }
        // A return and a serial exchange of that day, as the till makes them.
        if (auto returns = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_chain_demo_returns"));
            returns && !returns(connect.toUtf8().constData(), shop.toUtf8().constData(), buffer, int(sizeof buffer))) {
            *error = QStringLiteral("the demo returns of shop %1 failed: %2").arg(shop, QString::fromUtf8(buffer));
            return false;
        }
    }
    return true;
}

// The till's settings for a new shop's program folder: the chain demo's,
// whose receipt template is the chain's, titled with the shop's name, with
// no address or telephone (the shop writes its own). A file there stays.
bool layShopTillSettings(const QString& folder, const QString& dbDir, const QString& name, QString* target,
                         QString* error)
{
    *target = QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral("PosSet.txt")));
    if (QFileInfo::exists(*target))
        return true;
    QFile from(QDir(dbDir).filePath(QStringLiteral("chain/demo/PosSet.txt")));
    if (!from.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(QDir::cleanPath(from.fileName()), from.errorString());
        return false;
    }
    QStringList lines = QString::fromUtf8(from.readAll()).split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        if (key == QLatin1String("Title"))
            line = key + QLatin1Char('\t') + name;
        else if (key == QLatin1String("Rem1") || key == QLatin1String("Rem2"))
            line = key + QLatin1Char('\t');
    }
    QFile to(*target);
    if (!QDir().mkpath(folder) || !to.open(QIODevice::WriteOnly)
        || to.write(lines.join(QStringLiteral("\r\n")).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write %1").arg(*target);
        return false;
    }
    return true;
}

// A new shop of a chain's database on the server: its own login, printed
// once, its name (by default its stores' "3店"), its stores, and the till's
// settings for its program folder (by default a folder named after its login
// in the current one).
int newChainShop(const QString& connect, const QString& shop, QString name, QString folder, const QString& dbDir)
{
    QString error;
    rt::DataSource target;
    if (!serverOf(connect, &target))
        return 1;
    // "05" is the shop 5: its login and rows are named so.
    const QString code = rt::shopCodeOf(shop);
    const rt::ServerLogin login{rt::chainShopLogin(target.database, code), rt::generatePassword()};
    name = name.trimmed();
    if (name.isEmpty())
        name = rt::chainShopName(code);
    if (!QFileInfo::exists(QDir(dbDir).filePath(QStringLiteral("chain/demo/PosSet.txt")))) {
        tarvo::dw::err(QStringLiteral("no db/chain/demo/PosSet.txt below %1 (give the project folder with --source)")
                           .arg(QDir::cleanPath(QDir(dbDir).filePath(QStringLiteral("..")))));
        return 1;
    }
    if (!rt::addChainShop(target, code, login, &error, name) || !rt::addChainShopStores(target, code, &error)) {
        tarvo::dw::err(rt::maskPasswords(error));
        return 1;
    }
    tarvo::dw::out(QStringLiteral("%1 shop %2").arg(target.database, code));
    printLogin(login, keepLogin(target, login));
    if (folder.isEmpty())
        folder = login.user;
    QString settings;
    if (!layShopTillSettings(folder, dbDir, name, &settings, &error)) {
        tarvo::dw::err(error);
        return 1;
    }
    tarvo::dw::out(QStringLiteral("the till's settings for the shop's program folder: %1").arg(settings));
    // The new login may enter those too, as the chain's own logins may.
    if (const QString open = openToPublic(target); !open.isEmpty())
        tarvo::dw::out(open);
    return 0;
}

// The shop's database on the server, owned by a login of its own (named as
// the database) with a new password, printed once. A failure of anything
// after the schema (the demo, the copy of a file's rows) drops the database
// and the login again, so that the next try starts clean.
int newServerDatabase(const QString& connect, const QString& dbDir, bool demo, const QString& copyFrom, bool chain)
{
    QString error;
    rt::DataSource target;
    if (!serverOf(connect, &target))
        return 1;
    const rt::ServerLogin login{target.database, rt::generatePassword()};
    if (!rt::createServerDatabase(target, rt::databaseScripts(dbDir, demo, chain), &error, &login, chain)) {
        tarvo::dw::err(rt::maskPasswords(error));
        return 1;
    }
    rt::DataSource own = target;
    own.user = login.user;
    own.password = login.password;
    const QString ownConnect = rt::dbParmOf(own);
    QString failure;
    bool filled = true;
    if (!chain)
        filled = demo ? recalculateDemo(ownConnect, &failure)
                      : copyFrom.isEmpty() || copyRows(QFileInfo(copyFrom).absoluteFilePath(), ownConnect, &failure);
    // A chain's: the office signs in with a login of its own; the owner is
    // for set-up only. The demo's shops get theirs before their rows come.
    const rt::ServerLogin office{rt::chainOfficeLogin(target.database), rt::generatePassword()};
    QList<rt::ServerLogin> shops;
    if (chain) {
        filled = rt::secureChainDatabase(target, login, office, &failure);
        for (const QString& shop : demo ? QStringList{QStringLiteral("1"), QStringLiteral("2")} : QStringList()) {
            shops << rt::ServerLogin{rt::chainShopLogin(target.database, shop), rt::generatePassword()};
            filled = filled && rt::addChainShop(target, shop, shops.last(), &failure);
        }
        if (filled && demo) {
            rt::Transaction t;
            filled = t.connect(ownConnect) == 0 ? rt::createChainDemo(t, dbDir, &failure)
                                                : (failure = t.sqlErrText(), false);
            t.disconnect();
            QList<std::pair<QString, QString>> sales;
            for (const rt::ServerLogin& shop : shops) {
                rt::DataSource as = target;
                as.user = shop.user;
                as.password = shop.password;
                sales.append({rt::dbParmOf(as), shop.user.section(QStringLiteral("_shop"), -1)});
            }
            filled = filled && chainDemoSales(sales, &failure);
        }
    }
    if (!filled) {
        if (failure.isEmpty())
            failure = QStringLiteral("filling the database failed");
        QString dropError;
        if (rt::dropServerDatabase(target, login.user, &dropError)
            && (!chain || rt::dropChainRoles(target, &dropError)))
            failure += QStringLiteral(" (the database %1 and its login are dropped again)").arg(target.database);
        else
            failure += QStringLiteral(" (the database %1 could not be dropped: %2)").arg(target.database, dropError);
        tarvo::dw::err(rt::maskPasswords(failure));
        return 1;
    }
    tarvo::dw::out(target.database);
    if (!chain) {
        printLogin(login, rememberLogin(target, login), target.database);
    } else {
        printLogin(login, keepLogin(target, login));
        const bool officeKept = rememberLogin(target, office);
        printLogin(office, officeKept, officeKept ? target.database : QString());
        for (const rt::ServerLogin& shop : shops)
            printLogin(shop, keepLogin(target, shop));
    }
    if (const QString open = openToPublic(target); !open.isEmpty())
        tarvo::dw::out(open);
    return 0;
}

// The till's settings of a new program folder, so that a sale prints its
// receipt on the shipped template (the demo firm's own with --demo, the
// networked till's in a chain's demo); a folder's own file stays.
bool layTillSettings(const QString& folder, const QString& dbDir, bool demo, bool chain, QString* error)
{
    const QString target = QDir(folder).absoluteFilePath(QStringLiteral("PosSet.txt"));
    if (QFileInfo::exists(target))
        return true;
    const QString from = QDir(dbDir).filePath(!demo       ? QStringLiteral("seed/PosSet.txt")
                                                  : chain ? QStringLiteral("chain/demo/PosSet.txt")
                                                          : QStringLiteral("demo/PosSet.txt"));
    if (!QFileInfo::exists(from) || QFile::copy(from, target))
        return true;
    *error = QStringLiteral("cannot write %1").arg(QDir::cleanPath(target));
    return false;
}

// The chain demo's held sale of the networked till, in its folder of the
// program folder; files already there stay.
bool layHeldSales(const QString& folder, const QString& dbDir, QString* error)
{
    const QDir from(QDir(dbDir).filePath(QStringLiteral("chain/demo/BillFilePos")));
    const QDir to(QDir(folder).absoluteFilePath(QStringLiteral("BillFilePos")));
    for (const QString& name : from.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        if (QFileInfo::exists(to.filePath(name)))
            continue;
        if (!QDir().mkpath(to.path()) || !QFile::copy(from.filePath(name), to.filePath(name))) {
            *error = QStringLiteral("cannot write %1").arg(QDir::cleanPath(to.filePath(name)));
            return false;
        }
    }
    return true;
}

int cmdNewDb(const QStringList& args)
{
    QString folder, server, copyFrom, shop, shopName, source = defaultSource();
    bool demo = false, chain = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--demo")) {
            demo = true;
        } else if (a == QLatin1String("--chain")) {
            chain = true;
        } else if (a == QLatin1String("--source") && i + 1 < args.size()) {
            source = args.at(++i);
        } else if (a == QLatin1String("--server") && i + 1 < args.size()) {
            server = args.at(++i);
        } else if (a == QLatin1String("--shop") && i + 1 < args.size()) {
            shop = args.at(++i);
        } else if (a == QLatin1String("--name") && i + 1 < args.size()) {
            shopName = args.at(++i);
        } else if (a == QLatin1String("--from") && i + 1 < args.size()) {
            copyFrom = args.at(++i);
        } else if (folder.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            folder = a;
        } else {
            tarvo::dw::err(QStringLiteral("unexpected argument: %1").arg(a));
            return 2;
        }
    }
    const QString dbDir = QDir(source).absoluteFilePath(QStringLiteral("db"));
    if (!shop.isEmpty()) {
        if (server.isEmpty() || demo || chain || !copyFrom.isEmpty()) {
            tarvo::dw::err(QStringLiteral("usage: %1").arg(QLatin1String(kNewDbUsage)));
            return 2;
        }
        return newChainShop(connectionOf(server), shop, shopName, folder, dbDir);
    }
    if (!shopName.isEmpty()) {
        tarvo::dw::err(QStringLiteral("usage: %1").arg(QLatin1String(kNewDbUsage)));
        return 2;
    }
    if (folder.isEmpty() == server.isEmpty() || (!copyFrom.isEmpty() && (server.isEmpty() || demo || chain))) {
        tarvo::dw::err(QStringLiteral("usage: %1").arg(QLatin1String(kNewDbUsage)));
        return 2;
    }
    if (!QFileInfo(QDir(dbDir).filePath(QStringLiteral("schema.sql"))).isFile()) {
        tarvo::dw::err(QStringLiteral("no db/schema.sql below %1 (give the project folder with --source)")
                           .arg(QDir::cleanPath(source)));
        return 1;
    }
    QString error;
    if (!server.isEmpty())
        return newServerDatabase(connectionOf(server), dbDir, demo, copyFrom, chain);
    const QString file = QDir(folder).absoluteFilePath(QStringLiteral("Database/Database.mdb"));
    if (!rt::createDatabase(file, rt::databaseScripts(dbDir, demo, chain), &error, chain)) {
        tarvo::dw::err(error);
        return 1;
    }
    if (demo && chain) {
        rt::Transaction t;
        const bool made = t.connect(file) == 0 && rt::createChainDemo(t, dbDir, &error);
        if (error.isEmpty() && !made)
            error = t.sqlErrText();
        t.disconnect();
        if (!made || !chainDemoSales({{file, QStringLiteral("1")}, {file, QStringLiteral("2")}}, &error)) {
            QFile::remove(file);
            tarvo::dw::err(error);
            return 1;
        }
    }
    if (demo && !chain && !recalculateDemo(file, &error)) {
        QFile::remove(file);
        tarvo::dw::err(error);
        return 1;
    }
    if (!layTillSettings(folder, dbDir, demo, chain, &error)
        || (demo && chain && !layHeldSales(folder, dbDir, &error))) {
        tarvo::dw::err(error);
        return 1;
    }
    tarvo::dw::out(QDir::cleanPath(file));
    return 0;
}

} // namespace

TARVO_DW_COMMAND("sql", "sql --db FILE|CONNECT \"<statement>\" [--arg V]...", cmdSql);
TARVO_DW_COMMAND("newdb", kNewDbUsage, cmdNewDb);
