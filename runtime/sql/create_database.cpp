/*
 * Builds the program's databases from its SQL scripts, as an SQLite file or on a PostgreSQL
 * server, and sets up a chain, where several shops share the same tables and RegID tells whose a
 * row is. The schema script is written for a single shop; for a chain its text is rewritten before
 * it runs, so that keys and indexes begin with RegID. On the server the calls have an order:
 * createServerDatabase makes the owner, the database and the tables, secureChainDatabase adds the
 * roles and row policies, and addChainShop then gives a shop its login and first rows. An empty
 * RegID stands for the chain's own rows, which the office works on and new shops are copied from.
 * To take a chain away, dropServerDatabase goes before dropChainRoles.
 */
#include "runtime/sql/create_database.h"

#include "runtime/sql/chain_server.h"

#include "runtime/sql/data_source.h"
#include "runtime/sql/engine.h"
#include "runtime/sql/pg_support.h"
#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace rt {

// The order of the list is the order of running: the schema, then the chain's scripts, the seed
// and the demo, since rows can go in only once their tables exist. Within a folder the file names
// decide, so a script that builds on another must sort after it. A missing schema.sql or folder
// adds nothing and is no error.
QStringList databaseScripts(const QString& dbFolder, bool demo, bool chain)
{
    QStringList out;
    const QDir dir(dbFolder);
    if (QFileInfo(dir.filePath(QStringLiteral("schema.sql"))).isFile())
        out << dir.filePath(QStringLiteral("schema.sql"));
    QStringList folders;
    if (chain)
        folders << QStringLiteral("chain");
    folders << QStringLiteral("seed");
    // A chain's demo needs its shops first: createChainDemo.
    if (demo && !chain)
        folders << QStringLiteral("demo");
    for (const QString& f : folders) {
        const QDir sub(dir.filePath(f));
        const QStringList names = sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& n : names)
            out << sub.filePath(n);
    }
    return out;
}

namespace {

// Runs the script files in order; the failure's text, or "".
QString runScripts(sqlengine::Engine& engine, const QStringList& scriptFiles, bool chain, bool server)
{
    for (const QString& script : scriptFiles) {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(script, f.errorString());
        QByteArray bytes = f.readAll();
        // A byte order mark is dropped here, so that the text handed on begins with its first
        // statement and the patterns anchored at a line's start can match there.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QString text = QString::fromUtf8(bytes);
        // The rewrite to a chain's tables is for schema.sql alone: it would give any CREATE TABLE
        // it finds a RegID column. Other scripts of a chain are expected to write RegID themselves
        // where they need it.
        if (chain && QFileInfo(script).fileName() == QLatin1String("schema.sql"))
            text = chainSchema(text);
        // Comes after chainSchema, because a table's key is changed only where the body already
        // has a RegID column, which chainSchema may just have added. It runs over all the scripts
        // of a chain, so tables made outside schema.sql get the same keys.
        if (chain && server)
            text = chainServerKeys(text);
        int line = 0;
        if (!engine.executeScript(text, &line))
            return QStringLiteral("%1:%2: %3").arg(script).arg(line).arg(engine.error().text);
    }
    return {};
}

// Quoting keeps the case of a name, which PostgreSQL would otherwise fold to lower case; the
// lookups in pg_roles and pg_database compare with the name exactly as given.
QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

} // namespace

// Turns a single shop's schema into a chain's by editing the text of its CREATE TABLE statements.
// For example, "K VARCHAR(20) COLLATE NOCASE NOT NULL PRIMARY KEY" loses its last two words, the
// table gets a RegID column if it has none, and "PRIMARY KEY (RegID, K)" is added at the end, so
// two shops can both hold the same K. Keys of type INTEGER are left as they are here; on the
// server chainServerKeys changes them.
QString chainSchema(const QString& schemaSql)
{
    // A table ends at the first line that starts with ");", so the parenthesis of a type such as
    // VARCHAR(50) does not end it. The match is exact about capitals and single spaces: a CREATE
    // TABLE laid out in another way is not recognised and would not be rewritten.
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE \\w+ \\((.*?)\\n\\);"),
                                          QRegularExpression::MultilineOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression shopColumn(QStringLiteral("^\\s*RegID\\s+VARCHAR\\(50\\)\\s+COLLATE\\s+NOCASE"),
                                               QRegularExpression::MultilineOption
                                                   | QRegularExpression::CaseInsensitiveOption);
    // Capture 1 is the column without its PRIMARY KEY, capture 2 the column's name, which is
    // needed again for the key over both columns.
    static const QRegularExpression textKey(
        QStringLiteral("^(\\s*(\\w+)\\s+VARCHAR\\(\\d+\\)\\s+COLLATE\\s+NOCASE\\s+NOT\\s+NULL)\\s+PRIMARY\\s+KEY\\b"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = table.globalMatch(schemaSql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Positions are always taken from the untouched schemaSql, while the edits go to the copy
        // in body; changing the length of one table therefore does not shift the place of the
        // next.
        out += schemaSql.mid(at, m.capturedStart(1) - at);
        QString body = m.captured(1);
        QString key;
        if (const QRegularExpressionMatch k = textKey.match(body); k.hasMatch()) {
            key = k.captured(2);
            // The old key must go, as a table can have one primary key. This edit is made before
            // RegID is looked for, so that the position found next is valid in the shortened body.
            body.replace(k.capturedStart(0), k.capturedLength(0), k.captured(1));
        }
        // A RegID column that is there gets its NOT NULL and default right after its collation;
        // otherwise one is appended. The value must not be null: a null equals neither '' nor a
        // shop's code, so the server's row policies would show such a row to nobody. The appended
        // text begins on a new line, so that a "--" comment at the end of the last column cannot
        // swallow it.
        if (const QRegularExpressionMatch r = shopColumn.match(body); r.hasMatch())
            body.insert(r.capturedEnd(0), QStringLiteral(" NOT NULL DEFAULT ''"));
        else
            body += QStringLiteral("\n  , RegID VARCHAR(50) COLLATE NOCASE NOT NULL DEFAULT ''");
        // Appended after RegID, because SQLite takes a table's constraints only behind its last
        // column.
        if (!key.isEmpty())
            body += QStringLiteral("\n  , PRIMARY KEY (RegID, %1)").arg(key);
        out += body.replace(QLatin1String("; NULL here"), QString());
        at = m.capturedEnd(1);
    }
    // What follows the last table is copied as it is; when no table matched, that is the whole
    // script.
    out += schemaSql.mid(at);
    // Indexes are changed last and over the whole text, since they stand outside the table bodies
    // handled above.
    return chainIndexes(out);
}

// Prepares a chain's script for the server, where INTEGER has 32 bits. "IID INTEGER NOT NULL
// PRIMARY KEY" becomes "IID BIGINT NOT NULL" with "PRIMARY KEY (RegID, IID)" at the table's end,
// and the other columns that hold keys are widened to match. On a file database none of this runs:
// SQLite's INTEGER holds 64 bits already.
QString chainServerKeys(const QString& sql)
{
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE \\w+ \\((.*?)\\n\\);"),
                                          QRegularExpression::MultilineOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    // Captures 1 and 3 are the text on both sides of INTEGER, so that the type can be exchanged
    // between them; capture 2 is the key's name.
    static const QRegularExpression wholeKey(
        QStringLiteral("^(\\s*(\\w+)\\s+)INTEGER(\\s+NOT\\s+NULL)\\s+PRIMARY\\s+KEY\\b"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    // Unlike the pattern in chainSchema, this one allows a comma before the name, because
    // chainSchema appends its column as ", RegID".
    static const QRegularExpression shopColumn(QStringLiteral("^\\s*,?\\s*RegID\\s"),
                                               QRegularExpression::MultilineOption
                                                   | QRegularExpression::CaseInsensitiveOption);
    // A key the database gives from a sequence (the server's identity):
    // (RegID, K) too, so that a shop that writes keys of its own clashes
    // with its own rows only.
    static const QRegularExpression givenKey(
        QStringLiteral("^(\\s*(\\w+)\\s+INTEGER)\\s+PRIMARY\\s+KEY(\\s+AUTOINCREMENT)\\b"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = table.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString body = m.captured(1);
        // The two kinds of key cannot be taken for each other: a given key has PRIMARY KEY
        // directly after INTEGER and AUTOINCREMENT behind it, a whole key has NOT NULL in between.
        // In both patterns capture 2 is the column's name.
        const QRegularExpressionMatch g = givenKey.match(body);
        const QRegularExpressionMatch k = g.hasMatch() ? g : wholeKey.match(body);
        // A skipped table leaves "at" where it was, so its text is copied unchanged with the next
        // piece. A table without RegID must be skipped, as a key over RegID would name a column it
        // does not have.
        if (!k.hasMatch() || !shopColumn.match(body).hasMatch())
            continue;
        out += sql.mid(at, m.capturedStart(1) - at);
        const QString key = k.captured(2);
        // A given key keeps INTEGER and AUTOINCREMENT and loses just the words PRIMARY KEY between
        // them; a key the program writes itself becomes BIGINT.
        if (g.hasMatch())
            body.replace(k.capturedStart(0), k.capturedLength(0), k.captured(1) + k.captured(3));
        else
            body.replace(k.capturedStart(0), k.capturedLength(0),
                         k.captured(1) + QStringLiteral("BIGINT") + k.captured(3));
        out += body + QStringLiteral("\n  , PRIMARY KEY (RegID, %1)").arg(key);
        at = m.capturedEnd(1);
    }
    out += sql.mid(at);
    // These columns refer to rows by their keys, so they need the width of the keys: a key above
    // 2147483647 would not fit an INTEGER. The pattern looks at the start of a line, with or
    // without a comma, and is applied to the whole script after the primary keys are done.
    static const QRegularExpression keyColumn(
        QStringLiteral("^(\\s*,?\\s*(?:%1)\\s+)INTEGER\\b").arg(chainKeyColumns().join(u'|')),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return out.replace(keyColumn, QStringLiteral("\\1BIGINT"));
}

// Puts RegID in front of an index's columns: "CREATE UNIQUE INDEX i ON T (Code)" becomes "... ON T
// (RegID, Code)". A unique index then forbids duplicates within a shop and no longer between
// shops, and a search bounded by RegID can use the index. One that leads with RegID already is
// passed over, so a second run changes nothing.
QString chainIndexes(const QString& sql)
{
    static const QRegularExpression index(
        QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+\\w+\\s+ON\\s+\\w+\\s*\\()(?!\\s*RegID\\s*[,)])"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(index, QStringLiteral("\\1RegID, "));
}

// Builds the database in a temporary file and gives it the final name only when all the scripts
// have run, so that no client ever opens a half-made one. Any failure returns false, with the
// reason in *error if error is not null.
bool createDatabase(const QString& file, const QStringList& scriptFiles, QString* error, bool chain)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(file);
    if (target.exists())
        return fail(QStringLiteral("%1 already exists").arg(file));
    if (!QDir().mkpath(target.absolutePath()))
        return fail(QStringLiteral("Cannot create the folder %1").arg(target.absolutePath()));

    // The temporary file lies in the target's own folder, so that the rename at the end stays on
    // one volume and need not copy. Until setAutoRemove(false) below, each return leaves it to
    // temp's destructor to delete the file.
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX.new"));
    if (!temp.open())
        return fail(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), temp.errorString()));
    // Closing gives up the handle but keeps the file and its name, by which the engine opens it
    // next.
    temp.close();

    QString failure;
    {
        // The engine lives in a block of its own, so that it is closed and destroyed before the
        // file is given its rights and renamed; some systems refuse to rename a file that is still
        // open.
        std::unique_ptr<sqlengine::Engine> engine = sqlengine::createSqliteEngine();
        if (!engine->open(temp.fileName(), true))
            return fail(engine->error().text);
        // Nothing of a half-built file is kept, so it needs no journal.
        engine->executeScript(QStringLiteral("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;"));
        failure = runScripts(*engine, scriptFiles, chain, false);
        // A script that begins a transaction without ending it would lose its rows when the engine
        // closes, though no statement failed. This is seen only after the last script, so that one
        // is named in the message, even if an earlier one began the transaction.
        if (failure.isEmpty() && engine->inTransaction())
            failure = QStringLiteral("%1: a transaction was left open").arg(scriptFiles.value(scriptFiles.size() - 1));
        engine->close();
    }
    if (!failure.isEmpty())
        return fail(failure);
    // The temporary file is private to us; the database is shared by every
    // client that uses the program folder, so it gets ordinary file rights.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // QFile::rename does not overwrite: if another process has made the target since the check at
    // the top, this fails and the other's database stays.
    if (!QFile::rename(temp.fileName(), target.absoluteFilePath()))
        return fail(QStringLiteral("Cannot rename %1 to %2").arg(temp.fileName(), target.absoluteFilePath()));
    temp.setAutoRemove(false);
    return true;
}

namespace {

// One letter or underscore and up to 62 more characters make 63, the longest name PostgreSQL keeps
// whole. CREATE and DROP statements take no bound parameters, so names are put into their text;
// this pattern lets no quotation mark through that could end the quoted name early.
const QRegularExpression& plainName()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re;
}

// The server's maintenance database, as the login of server.
std::unique_ptr<sqlengine::Engine> maintenance(const DataSource& server, QString* error)
{
    // The connection goes to "postgres" because the database in question may not exist yet, and
    // because PostgreSQL does not drop a database from a session connected to it. Roles belong to
    // the whole server, so they can be handled from here as well.
    DataSource m = server;
    m.database = QStringLiteral("postgres");
    std::unique_ptr<sqlengine::Engine> admin = sqlengine::createPostgresEngine();
    if (!admin->open(serverConnectionInfo(m), false)) {
        if (error)
            *error = admin->error().text;
        return nullptr;
    }
    return admin;
}

// Whether a row of the catalogue query exists for name; false with *error on a failure.
bool exists(sqlengine::Engine& admin, const QString& sql, const QString& name, bool* found, QString* error)
{
    // Here error and found must point to something, whereas the public functions accept a null
    // error; callers pass a local text and hand it on themselves. *found is set only when the
    // query has run.
    std::unique_ptr<sqlengine::Statement> st = admin.prepare(sql);
    if (!st || !st->bind({Value(name)})) {
        *error = st ? st->error().text : admin.error().text;
        return false;
    }
    const sqlengine::Statement::Step s = st->step();
    if (s == sqlengine::Statement::Step::Error) {
        *error = st->error().text;
        return false;
    }
    *found = s == sqlengine::Statement::Step::Row;
    return true;
}

} // namespace

// Gives 24 characters from an alphabet without I, O, l, 0 and 1, which are easily misread when a
// password is copied by hand. With 57 characters to choose from, that makes about 140 bits.
QString generatePassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // sizeof counts the terminating zero too: 58 bytes less one gives 57, and bounded(57) returns
    // 0 to 56, so the zero is never picked.
    const int n = int(sizeof alphabet) - 1;
    QString out;
    // The system generator reads the operating system's secure source.
    for (int i = 0; i < 24; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(n)]);
    return out;
}

// The database goes first, since PostgreSQL refuses to drop a role that still owns one. Names that
// do not exist are no error, so the call can be repeated after a partial failure. An empty
// ownerUser leaves the roles alone.
bool dropServerDatabase(const DataSource& server, const QString& ownerUser, QString* error)
{
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, error);
    if (!admin)
        return false;
    // FORCE ends the sessions still connected to the database; without it a single open client
    // would make the drop fail.
    bool ok = admin->executeScript(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(server.database)));
    if (ok && !ownerUser.isEmpty())
        ok = admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(ownerUser)));
    if (!ok && error)
        *error = admin->error().text;
    return ok;
}

// Makes the owner's login, the database and its contents, and takes back what it made if a later
// step fails. That the database and the login do not exist is checked before anything is made: the
// clean-up drops them by name and must not hit ones that were there before. Without an owner, the
// tables belong to the login in server.
bool createServerDatabase(const DataSource& server, const QStringList& scriptFiles, QString* error,
                          const ServerLogin* owner, bool chain)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!plainName().match(server.database).hasMatch())
        return fail(QStringLiteral("The database name \"%1\" must be letters, digits and _").arg(server.database));
    if (owner && !plainName().match(owner->user).hasMatch())
        return fail(QStringLiteral("The login name \"%1\" must be letters, digits and _").arg(owner->user));

    QString why;
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, &why);
    if (!admin)
        return fail(why);
    {
        // The block ends this variable before the function exists() is called below; while it is
        // in scope it hides the function.
        std::unique_ptr<sqlengine::Statement> exists =
            admin->prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        if (!exists || !exists->bind({Value(server.database)}))
            return fail(admin->error().text);
        const sqlengine::Statement::Step s = exists->step();
        if (s == sqlengine::Statement::Step::Error)
            return fail(exists->error().text);
        if (s == sqlengine::Statement::Step::Row)
            return fail(QStringLiteral("The database %1 already exists on the server").arg(server.database));
    }
    DataSource loader = server;
    if (owner) {
        bool found = false;
        if (!exists(*admin, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), owner->user, &found, &why))
            return fail(why);
        if (found)
            return fail(QStringLiteral("The login %1 already exists on the server").arg(owner->user));
        // The statement carries a verifier made from the password, so that the password itself
        // does not appear in the statement's text, which a server may write to its log.
        const QString verifier = admin->passwordVerifier(owner->user, owner->password);
        if (verifier.isEmpty())
            return fail(QStringLiteral("The server gave no password verifier: %1").arg(admin->error().text));
        // The maker becomes a member, so that it may give the login the
        // database (a superuser needs it not, and it does no harm).
        if (!admin->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE "
                                                 "NOREPLICATION PASSWORD '%2'; GRANT %1 TO CURRENT_USER")
                                      .arg(quotedName(owner->user), verifier))) {
            // The text is taken before the clean-up runs, because another statement on the same
            // connection may replace it.
            const QString e = admin->error().text;
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
            return fail(e);
        }
        // The scripts are run as the owner, so the tables and functions they make belong to it and
        // not to the login that made the database.
        loader.user = owner->user;
        loader.password = owner->password;
    }
    // Byte order and ASCII-only case folding, as the file databases compare texts.
    if (!admin->executeScript(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'%2")
                .arg(quotedName(server.database),
                     owner ? QStringLiteral(" OWNER %1").arg(quotedName(owner->user)) : QString()))
        || (owner
            && !admin->executeScript(
                QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quotedName(server.database))))) {
        // CREATE DATABASE cannot run inside a transaction, so it is undone by hand. The database
        // may exist already at this point, when it was the REVOKE that failed. It is dropped
        // before the login, which would own it.
        const QString e = admin->error().text;
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(server.database)));
        if (owner)
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
        return fail(e);
    }

    QString failure;
    {
        // A second connection, to the new database itself; admin stays open on the other for the
        // clean-up. The conditions below stop at the first failure. The functions and all the
        // scripts run in one transaction, which is committed only if failure is still empty.
        std::unique_ptr<sqlengine::Engine> engine = sqlengine::createPostgresEngine();
        if (!engine->open(serverConnectionInfo(loader), false)) {
            failure = engine->error().text;
        } else if (!engine->beginWrite()) {
            failure = engine->error().text;
        } else if (int line = 0; !engine->executeScript(QString::fromUtf8(sqlengine::pg::functionsScript()), &line)) {
            failure = QStringLiteral("functions:%1: %2").arg(line).arg(engine->error().text);
        } else {
            failure = runScripts(*engine, scriptFiles, chain, true);
        }
        if (failure.isEmpty() && !engine->commit())
            failure = engine->error().text;
        engine->close();
    }
    if (!failure.isEmpty()) {
        admin->executeScript(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(server.database)));
        if (owner)
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(owner->user)));
        return fail(failure);
    }
    return true;
}

} // namespace rt

namespace rt {

// Roles are shared by all databases of a server, so the database's name in front keeps two chains
// apart. A database "toys" has the group toys_shops, the office's login toys_office and, for shop
// 12, toys_shop12.
QString chainShopsRole(const QString& database) { return database + QStringLiteral("_shops"); }
QString chainOfficeLogin(const QString& database) { return database + QStringLiteral("_office"); }
QString chainShopLogin(const QString& database, const QString& shop)
{
    return database + QStringLiteral("_shop") + shop;
}

// Accepts 1 to 999999999 without leading zeros, so that one number cannot stand for two shops ("7"
// and "07"), and the code fits a login's name as it is. An empty text and "0" are refused.
bool isShopCode(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return re.match(code).hasMatch();
}

QString notAShopCode(const QString& code)
{
    return QStringLiteral("The shop code \"%1\" must be %2").arg(code, QLatin1String(kShopCodeRule));
}

// Brings a typed code to the form isShopCode accepts: " 007 " becomes "7". The zeros go only when
// a number without them remains, so "00" and "0a1" stay as typed. The result is not checked here.
QString shopCodeOf(const QString& typed)
{
    static const QRegularExpression zeros(QStringLiteral("^0+(?=[1-9][0-9]*$)"));
    QString code = typed.trimmed();
    return code.remove(zeros);
}

// Tables of which a shop reads the chain's rows beside its own but writes none. The names are in
// lower case because securityScript compares them with information_schema, where PostgreSQL lists
// unquoted names that way.
const QStringList& chainReferenceTables()
{
    static const QStringList t{QStringLiteral("t_sys_option"), QStringLiteral("t_menu"),
                               QStringLiteral("t_sys_lang"),   QStringLiteral("t_sys_right"),
                               QStringLiteral("t_role"),       QStringLiteral("t_sys_role_right"),
                               QStringLiteral("t_bill_col")};
    return t;
}

// The reference tables whose common rows the office may change. Each must be in
// chainReferenceTables() too: securityScript looks at this list only inside the branch for those,
// so a name found here alone would have no effect.
const QStringList& chainOfficeTables()
{
    static const QStringList t{QStringLiteral("t_sys_option"), QStringLiteral("t_role"),
                               QStringLiteral("t_sys_role_right"), QStringLiteral("t_bill_col")};
    return t;
}

namespace {

// A login of a chain: no rights of its own beyond the group's, and a
// transaction left open or a statement that runs on does not hold its
// shop's lock for long (a client that keeps the role's settings: a session
// may change its own).
QString createLoginScript(sqlengine::Engine& admin, const ServerLogin& login, const QString& group, QString* error)
{
    const QString verifier = admin.passwordVerifier(login.user, login.password);
    if (verifier.isEmpty()) {
        *error = QStringLiteral("The server gave no password verifier: %1").arg(admin.error().text);
        return {};
    }
    // The two time limits are settings of the role, which a session takes over when it starts.
    // Connecting to the database comes with the group: createServerDatabase took that right from
    // PUBLIC, and securityScript grants it to the group.
    return QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                          "PASSWORD '%2'; GRANT %3 TO %1; "
                          "ALTER ROLE %1 SET idle_in_transaction_session_timeout = '%4s'; "
                          "ALTER ROLE %1 SET statement_timeout = '%5s'")
        .arg(quotedName(login.user), verifier, quotedName(group))
        .arg(kShopIdleInTransactionSeconds)
        .arg(kShopStatementSeconds);
}

// A connection to the chain's database as server's login.
std::unique_ptr<sqlengine::Engine> openDatabase(const DataSource& source, QString* error)
{
    std::unique_ptr<sqlengine::Engine> e = sqlengine::createPostgresEngine();
    if (!e->open(serverConnectionInfo(source), false)) {
        *error = e->error().text;
        return nullptr;
    }
    return e;
}

// Functions, row-level security and grants, then the shops' key counters,
// run as the owner: the counters are no shop's to read or write.
QString securityScript(const QString& database)
{
    // Rights depend on the kind of table: the logins' table shows a login its own row, the
    // reference tables are read by all and written by the office where listed, and any other table
    // gives a login the rows of its own RegID. The office is a member of the group with an empty
    // code, so the same policies hold it to the rows with RegID ''. Row security is enabled but
    // not forced, so the tables' owner passes it; addChainShop relies on that.
    const QString group = quotedName(chainShopsRole(database));
    const QString office = quotedName(chainOfficeLogin(database));
    // Makes an SQL list such as 'a','b' for the IN conditions below; the names are constants of
    // this program and need no escaping.
    auto list = [](const QStringList& l) {
        QStringList q;
        for (const QString& t : l)
            q << QLatin1Char('\'') + t + QLatin1Char('\'');
        return q.join(u',');
    };
    // rt_shop runs with its owner's rights, so that it can read the logins' table past that
    // table's own policy, which calls rt_shop itself. It asks for session_user because
    // current_user would be the function's owner there. A login without a row gets null, which
    // equals no RegID, and so sees no shop's rows. Written as (SELECT rt_shop()), the call is
    // evaluated once for a statement and not again for each row. The placeholders are replaced
    // after the other scripts have been joined on, so those may use them too.
    return QString(QStringLiteral(R"SQL(
CREATE FUNCTION rt_shop() RETURNS public.citext LANGUAGE sql STABLE PARALLEL SAFE SECURITY DEFINER
  SET search_path = pg_catalog, public
  AS $$ SELECT regid FROM public.t_shoplogin WHERE loginname = session_user $$;

DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT table_name AS name FROM information_schema.tables
           WHERE table_schema = 'public' AND table_type = 'BASE TABLE'
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t.name);
    IF t.name = 't_shoplogin' THEN
      EXECUTE format('CREATE POLICY rt_own_login ON public.%I TO @GROUP@ USING (loginname = session_user) '
                     'WITH CHECK (loginname = session_user AND regid = (SELECT rt_shop()))', t.name);
      EXECUTE format('GRANT SELECT, UPDATE (regid) ON public.%I TO @GROUP@', t.name);
    ELSIF t.name IN (@REFERENCE@) THEN
      EXECUTE format('CREATE POLICY rt_chain_rows ON public.%I FOR SELECT TO @GROUP@ '
                     'USING (regid = '''' OR regid = (SELECT rt_shop()))', t.name);
      EXECUTE format('GRANT SELECT ON public.%I TO @GROUP@', t.name);
      IF t.name IN (@OFFICE_TABLES@) THEN
        EXECUTE format('CREATE POLICY rt_office_rows ON public.%I TO @OFFICE@ USING (regid = '''') '
                       'WITH CHECK (regid = '''')', t.name);
        EXECUTE format('GRANT INSERT, UPDATE, DELETE ON public.%I TO @OFFICE@', t.name);
      END IF;
    ELSE
      EXECUTE format('CREATE POLICY rt_shop_rows ON public.%I TO @GROUP@ USING (regid = (SELECT rt_shop())) '
                     'WITH CHECK (regid = (SELECT rt_shop()))', t.name);
      -- Nothing reads the upgrade list: no shop is given it.
      IF t.name <> 't_sys_upgrade' THEN
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON public.%I TO @GROUP@', t.name);
      END IF;
    END IF;
  END LOOP;
END $$;
GRANT CONNECT ON DATABASE @DATABASE@ TO @GROUP@;
)SQL") + chainKeyScript(database)
                   + chainOfficeReportScript(database) + chainPrivacyScript())
        .replace(QLatin1String("@GROUP@"), group)
        .replace(QLatin1String("@OFFICE_TABLES@"), list(chainOfficeTables()))
        .replace(QLatin1String("@OFFICE@"), office)
        .replace(QLatin1String("@DATABASE@"), quotedName(database))
        .replace(QLatin1String("@REFERENCE@"), list(chainReferenceTables()));
}

} // namespace

// Expects a database made by createServerDatabase for a chain with this owner, and a superuser in
// server. office.user must be chainOfficeLogin() of the database, since the policies are written
// for that role. The work goes over three connections, each with its own rights, and cannot be one
// transaction: on a failure what the earlier ones did remains.
bool secureChainDatabase(const DataSource& server, const ServerLogin& owner, const ServerLogin& office, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, &why);
    if (!admin)
        return fail(why);
    const QString group = chainShopsRole(server.database);
    // A name that is allowed for a database can be too long once a suffix is added: 57 characters
    // and "_shops" make 63 and pass, 58 do not. It is checked before any role is made.
    if (!plainName().match(group).hasMatch() || !plainName().match(office.user).hasMatch())
        return fail(QStringLiteral("The database name \"%1\" is too long for its logins").arg(server.database));
    const QString login = createLoginScript(*admin, office, group, &why);
    if (login.isEmpty())
        return fail(why);
    // The group is made first, because the login's script grants it.
    if (!admin->executeScript(QStringLiteral("CREATE ROLE %1 NOLOGIN; %2").arg(quotedName(group), login)))
        return fail(admin->error().text);

    // These scripts need the superuser and must run inside the chain's database, as functions and
    // their rights belong to a single database; admin is connected to another one.
    std::unique_ptr<sqlengine::Engine> maker = openDatabase(server, &why);
    if (!maker)
        return fail(why);
    if (!maker->executeScript(chainLeakproofScript()))
        return fail(
            QStringLiteral("A chain's database is made by the server's superuser: %1").arg(maker->error().text));
    // The office's remedy against a shop that holds the others up.
    if (int line = 0; !maker->executeScript(chainRemedyScript(server.database), &line))
        return fail(QStringLiteral("chain remedy:%1: %2").arg(line).arg(maker->error().text));
    // Follows the remedy, which makes the keeper role that this script and the one for the signals
    // grant rights to.
    if (int line = 0; !maker->executeScript(chainActivityScript(server.database), &line))
        return fail(QStringLiteral("chain activity views:%1: %2").arg(line).arg(maker->error().text));
    if (int line = 0; !maker->executeScript(chainCountersScript(), &line))
        return fail(QStringLiteral("chain transaction counts:%1: %2").arg(line).arg(maker->error().text));
    if (int line = 0; !maker->executeScript(chainSignalsScript(server.database), &line))
        return fail(QStringLiteral("chain signals:%1: %2").arg(line).arg(maker->error().text));
    maker.reset();

    // From here on the owner works, so rt_shop and the other functions that run with their owner's
    // rights get those of this login and not a superuser's.
    DataSource own = server;
    own.user = owner.user;
    own.password = owner.password;
    std::unique_ptr<sqlengine::Engine> db = openDatabase(own, &why);
    if (!db)
        return fail(why);
    int line = 0;
    if (!db->beginWrite() || !db->executeScript(securityScript(server.database), &line))
        return fail(QStringLiteral("chain security:%1: %2").arg(line).arg(db->error().text));
    // Ties the office's login to the empty RegID, which makes rt_shop return '' for it. The row
    // itself must have come from the scripts: the UPDATE does not make one. It shares the
    // transaction with the policies, so neither is there without the other.
    std::unique_ptr<sqlengine::Statement> row =
        db->prepare(QStringLiteral("UPDATE T_ShopLogin SET LoginName = ? WHERE RegID = ''"));
    if (!row || !row->bind({Value(office.user)}) || row->step() == sqlengine::Statement::Step::Error)
        return fail(row ? row->error().text : db->error().text);
    if (!db->commit())
        return fail(db->error().text);
    return true;
}

// Needs a connection that the row policies do not hold, as it reads the chain's rows and writes
// another shop's. A new shop gets copies of the rows with an empty RegID; for a shop that is
// listed already, as the demo's are, only the login and name are set. login may be empty: the shop
// then exists but nobody can connect as it yet.
bool addShopRows(Transaction& t, const QString& shop, const QString& login, QString* error, const QString& name)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isShopCode(shop))
        return fail(notAShopCode(shop));
    UnitOfWork unit(t);
    const Value code(shop);
    QList<Value> row;
    // selectInto gives 0 for a row, -1 for an error and 100 when there is none; the last case
    // falls through to the copying below.
    const int found =
        t.selectInto(QStringLiteral("SELECT LoginName, ShopName FROM T_ShopLogin WHERE RegID = ?"), {code}, row);
    // A name passed in wins, then the one stored with the shop, and last the name made from its
    // code.
    const QString shopName = !name.isEmpty()               ? name
        : found == 0 && !row.value(1).toString().isEmpty() ? row.value(1).toString()
                                                           : chainShopName(shop);
    if (found == -1)
        return fail(t.sqlErrText());
    if (found == 0) {
        // The shop's rows are there (the demo's): it gets its login only.
        if (!row.value(0).toString().isEmpty() && !login.isEmpty())
            return fail(QStringLiteral("The shop %1 has the login %2 already").arg(shop, row.value(0).toString()));
        if (t.execute(QStringLiteral("UPDATE T_ShopLogin SET LoginName = ?, ShopName = ? WHERE RegID = ?"),
                      {Value(login), Value(shopName), code})
            == -1)
            return fail(t.sqlErrText());
        return unit.commit() || fail(t.sqlErrText());
    }
    // Its own "admin" (as the office's, with its roles, rights and stores),
    // a copy of the chain's dictionary and of its templates.
    const QStringList steps{
        QStringLiteral("INSERT INTO T_ShopLogin (LoginName, RegID, ShopName) VALUES (?, ?, ?)"),
        QStringLiteral("INSERT INTO T_User (RegID, IID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel) "
                       "SELECT ?, IID, LoginID, UserName, Pwd, Tel, DeptID, IsCancel FROM T_User "
                       "WHERE RegID = '' AND LoginID = 'admin'"),
        QStringLiteral(
            "INSERT INTO T_User_Role (RegID, IID, LoginID, RoleID, RoleName) "
            "SELECT ?, IID, LoginID, RoleID, RoleName FROM T_User_Role WHERE RegID = '' AND LoginID = 'admin'"),
        QStringLiteral("INSERT INTO T_Sys_User_Right (RegID, IID, LoginID, RightID, RightName) "
                       "SELECT ?, IID, LoginID, RightID, RightName FROM T_Sys_User_Right "
                       "WHERE RegID = '' AND LoginID = 'admin'"),
        QStringLiteral("INSERT INTO T_Sys_Dict (RegID, IID, DictType, DictName, Code, Name, Spell) "
                       "SELECT ?, IID, DictType, DictName, Code, Name, Spell FROM T_Sys_Dict WHERE RegID = ''"),
        QStringLiteral("INSERT INTO T_UserStore (RegID, LoginID, Ck) "
                       "SELECT ?, LoginID, Ck FROM T_UserStore WHERE RegID = '' AND LoginID = 'admin'"),
        // A shop prints with templates of its own: without them it could print nothing.
        QStringLiteral("INSERT INTO T_Bill_Style (RegID, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, "
                       "BillTop, BillLeft, MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, "
                       "MakeDate) SELECT ?, StyleName, ReportDw, BaseDw, DwSyntax, BillWidth, BillHeight, BillTop, "
                       "BillLeft, MoveTop, MoveLeft, Row, IsShowSort, Ori, BillType, IsDefault, Rem, Maker, MakeDate "
                       "FROM T_Bill_Style WHERE RegID = '' ORDER BY IID"),
    };
    // The first step alone names LoginName and takes three values in the order of its columns; the
    // others have a single "?" for the new shop's code. A step added here that mentions LoginName
    // would be given the three values too.
    for (const QString& sql : steps) {
        const QList<Value> params = sql.contains(QLatin1String("LoginName"))
            ? QList<Value>{Value(login), code, Value(shopName)}
            : QList<Value>{code};
        if (t.execute(sql, params) == -1)
            return fail(t.sqlErrText());
    }
    return unit.commit() || fail(t.sqlErrText());
}

// Makes the login first and the shop's rows second, and drops the login again if the rows fail.
// The login in server must be able to create roles and to act as the database's owner, whose role
// is taken to bear the database's name.
bool addChainShop(const DataSource& server, const QString& shop, const ServerLogin& login, QString* error,
                  const QString& name)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isShopCode(shop))
        return fail(notAShopCode(shop));
    if (!plainName().match(login.user).hasMatch())
        return fail(QStringLiteral("The login name \"%1\" must be letters, digits and _").arg(login.user));
    QString why;
    std::unique_ptr<sqlengine::Engine> db = openDatabase(server, &why);
    if (!db)
        return fail(why);
    bool found = false;
    if (!exists(*db, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), login.user, &found, &why))
        return fail(why);
    if (found)
        return fail(QStringLiteral("The login %1 already exists on the server").arg(login.user));
    // The shops' group exists only where secureChainDatabase has run, so it serves as the sign
    // that this is a chain's database.
    if (!exists(*db, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), chainShopsRole(server.database),
                &found, &why))
        return fail(why);
    if (!found)
        return fail(QStringLiteral("%1 is no chain's database on the server (it has no %2)")
                        .arg(server.database, chainShopsRole(server.database)));
    const QString create = createLoginScript(*db, login, chainShopsRole(server.database), &why);
    if (create.isEmpty())
        return fail(why);
    if (!db->executeScript(create))
        return fail(db->error().text);

    // The rows as the database's owner (the maker is a member of it): the
    // shops' row-level security does not hold it.
    Transaction t;
    if (t.connect(dbParmOf(server)) != 0
        || t.executeScript(QStringLiteral("SET ROLE %1").arg(quotedName(server.database))) != 0)
        why = t.sqlErrText();
    else if (!addShopRows(t, shop, login.user, &why, name))
        ;
    else
        return true;
    // The error text has been copied by now. Disconnecting first ends whatever the failed attempt
    // left open, before the new login is dropped over the other connection.
    t.disconnect();
    db->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(quotedName(login.user)));
    return fail(why);
}

QString chainShopName(const QString& shop) { return shop + QStringLiteral("店"); }

// Replaces one store in the shop's copied dictionary by a sales floor and a storeroom of its own.
// Shop 3 gets "3店门市" with the short code "3dms" and "3店仓库" with "3dck". Run it after addChainShop,
// which copies the dictionary.
bool addChainShopStores(const DataSource& server, const QString& shop, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isShopCode(shop))
        return fail(notAShopCode(shop));
    Transaction t;
    if (t.connect(dbParmOf(server)) != 0
        || t.executeScript(QStringLiteral("SET ROLE %1").arg(quotedName(server.database))) != 0)
        return fail(t.sqlErrText());
    const QString name = chainShopName(shop);
    const Value code(shop);
    // Deleting and inserting are one unit: if the insert fails, the shop keeps the store it had.
    const bool ok = UnitOfWork::run(t, [&] {
        return t.execute(QStringLiteral("DELETE FROM T_Sys_Dict WHERE RegID = ? AND DictType = '0006' "
                                        "AND Name = '产品库'"),
                         {code})
            != -1
            && t.execute(QStringLiteral("INSERT INTO T_Sys_Dict (RegID, IID, DictType, DictName, Code, Name, Spell) "
                                        "VALUES (?, '00060002', '0006', '仓库', '00060002', ?, ?), "
                                        "(?, '00060003', '0006', '仓库', '00060003', ?, ?)"),
                         {code, Value(name + QStringLiteral("门市")), Value(shop + QStringLiteral("dms")), code,
                          Value(name + QStringLiteral("仓库")), Value(shop + QStringLiteral("dck"))})
            != -1;
    });
    return ok || fail(t.sqlErrText());
}

// Adds shops 1 and 2 without logins and then runs the scripts of chain/demo. The shops are
// committed before the demo's rows, so after a failure there a second call finds them and goes
// straight to the scripts. addChainShop can give them their logins later.
bool createChainDemo(Transaction& t, const QString& dbFolder, QString* error)
{
    for (const QString& shop : {QStringLiteral("1"), QStringLiteral("2")}) {
        QList<Value> row;
        const int found = t.selectInto(QStringLiteral("SELECT 1 FROM T_ShopLogin WHERE RegID = ?"), {Value(shop)}, row);
        // addShopRows writes *error itself; only a failed query has its text fetched here.
        if (found == -1 || (found == 100 && !addShopRows(t, shop, QString(), error))) {
            if (found == -1 && error)
                *error = t.sqlErrText();
            return false;
        }
    }
    const QDir dir(QDir(dbFolder).filePath(QStringLiteral("chain/demo")));
    UnitOfWork unit(t);
    // The scripts run in the order of their names and as they stand, without the rewriting
    // runScripts does for a chain. All of them share one unit of work; a missing folder gives an
    // empty list and succeeds.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly) || t.executeScript(QString::fromUtf8(f.readAll())) != 0) {
            // An open file means that the script failed and the transaction has the reason;
            // otherwise the file could not be read and has it itself.
            if (error)
                *error =
                    QStringLiteral("%1: %2").arg(dir.filePath(name), f.isOpen() ? t.sqlErrText() : f.errorString());
            return false;
        }
    }
    if (!unit.commit()) {
        if (error)
            *error = t.sqlErrText();
        return false;
    }
    return true;
}

// Call it once the database is gone: the group holds rights and policies in it, and PostgreSQL
// does not drop a role that others' objects still refer to. The logins are read from the group's
// members, so no list of shops is needed.
bool dropChainRoles(const DataSource& server, QString* error)
{
    std::unique_ptr<sqlengine::Engine> admin = maintenance(server, error);
    if (!admin)
        return false;
    const QString group = chainShopsRole(server.database);
    std::unique_ptr<sqlengine::Statement> st =
        admin->prepare(QStringLiteral("SELECT m.rolname FROM pg_auth_members a JOIN pg_roles g ON g.oid = a.roleid "
                                      "JOIN pg_roles m ON m.oid = a.member WHERE g.rolname = ?"));
    QStringList drop;
    if (st && st->bind({Value(group)}))
        while (st->step() == sqlengine::Statement::Step::Row)
            drop << quotedName(st->value(0).toString());
    st.reset();
    // The group goes last, because it is the only way to find the logins: if one of them cannot be
    // dropped, the group is still there and a second call finds those that remain.
    drop << quotedName(group);
    for (const QString& role : drop)
        if (!admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role))) {
            if (error)
                *error = admin->error().text;
            return false;
        }
    return true;
}

} // namespace rt
