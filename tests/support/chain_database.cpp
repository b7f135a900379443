/*
 * Builds a chain's database as a file or on the server TARVO_TEST_PG names, and makes the
 * connection strings that open it under each login. create() picks between the two, and m_database
 * keeps the choice: it stays empty for a file, and parmAs() and the destructor branch on it. On
 * the server the order is fixed: database, roles, shops, then the demo rows through the owner's
 * login. The strings read TARVO_TEST_PG anew at each call, so it must not change while the object
 * lives.
 */
#include "tests/support/chain_database.h"

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"
#include "tests/support/database.h"

#include <QCoreApplication>

namespace tarvo::test {

namespace {

// TARVO_TEST_PG's keys ("host=… port=… user=…").
QString setting(const QString& key)
{
    // Spaces part the keys, so a value cannot hold one. In "host=db port=5433" the key "port"
    // gives "5433"; an absent key gives an empty string.
    const QStringList parts = qEnvironmentVariable("TARVO_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p.startsWith(key + QLatin1Char('=')))
            return p.mid(key.size() + 1);
    return {};
}

rt::DataSource serverAs(const QString& database, const QString& user)
{
    rt::DataSource s;
    s.server = true;
    s.host = setting(QStringLiteral("host"));
    s.port = setting(QStringLiteral("port"));
    s.user = user;
    s.database = database;
    return s;
}

} // namespace

ChainDatabase::~ChainDatabase()
{
    if (m_database.isEmpty())
        return;
    const rt::DataSource admin = serverAs(m_database, setting(QStringLiteral("user")));
    // PostgreSQL refuses to drop a role that a database still depends on, so the database goes
    // first.
    rt::dropServerDatabase(admin, m_database);
    rt::dropChainRoles(admin, nullptr);
}

bool ChainDatabase::create(bool demo, QString* why)
{
    const QString db = QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/db");
    const QStringList scripts = rt::databaseScripts(db, false, true);
    // Connects even without demo, so create() succeeds only if the owner can log in. It reads
    // m_database through ownerParm() and so must run after that is set.
    auto withDemo = [&] {
        rt::Transaction t;
        if (t.connect(ownerParm()) != 0) {
            *why = t.sqlErrText();
            return false;
        }
        return !demo || rt::createChainDemo(t, db, why);
    };
    if (!tarvo::test::onServer())
        return rt::createDatabase(file(), scripts, why, true) && withDemo();
    static int counter = 0;
    // Process id and counter keep parallel programs and several objects apart: the second in
    // process 4711 is chain_4711_2.
    const QString name = QStringLiteral("chain_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    const rt::DataSource admin = serverAs(name, setting(QStringLiteral("user")));
    // The tests' server lets its logins in on the socket without a password.
    const rt::ServerLogin owner{name, rt::generatePassword()};
    const rt::ServerLogin office{rt::chainOfficeLogin(name), rt::generatePassword()};
    if (!rt::createServerDatabase(admin, scripts, why, &owner, true))
        return false;
    // Set as soon as the database exists, so that the destructor drops it even when a later step
    // fails.
    m_database = name;
    if (!rt::secureChainDatabase(admin, owner, office, why))
        return false;
    for (const QString& shop : {QStringLiteral("1"), QStringLiteral("2")})
        if (!rt::addChainShop(admin, shop, {rt::chainShopLogin(name, shop), rt::generatePassword()}, why))
            return false;
    return withDemo();
}

QString ChainDatabase::parmAs(const QString& login) const
{
    if (m_database.isEmpty())
        return file();
    const rt::DataSource s = serverAs(m_database, login);
    return QStringLiteral("ConnectString='Driver=PostgreSQL;Server=%1;Port=%2;Database=%3;UID=%4'")
        .arg(s.host, s.port, s.database, s.user);
}

// The owner's login has the database's own name, as create() gives it.
QString ChainDatabase::ownerParm() const { return parmAs(m_database); }
QString ChainDatabase::officeParm() const { return parmAs(officeLogin()); }
QString ChainDatabase::shopParm(const QString& shop) const { return parmAs(shopLogin(shop)); }
QString ChainDatabase::shopLogin(const QString& shop) const { return rt::chainShopLogin(m_database, shop); }
QString ChainDatabase::officeLogin() const { return rt::chainOfficeLogin(m_database); }

QString ChainDatabase::libpqInfo(const QString& login) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(setting(QStringLiteral("host")), setting(QStringLiteral("port")), m_database, login);
}

QString chainViewsAsMadeBefore()
{
    // In an ACL an entry with nothing before "=" is PUBLIC's, so '[{,]=X' finds "=X/postgres" at
    // the list's start or after a comma. Functions with a null proacl are skipped: they still have
    // the default, which lets PUBLIC execute them. For tables the whole-table grant comes back
    // first, then the column grants that stood in for it go, from PUBLIC and from the owner, whose
    // role current_database() names.
    return QStringLiteral(R"SQL(DO $$ DECLARE o record; BEGIN
  FOR o IN SELECT p.oid::regprocedure AS f FROM pg_proc p LEFT JOIN pg_init_privs i ON i.objoid = p.oid
           AND i.classoid = 'pg_proc'::regclass WHERE p.pronamespace = 'pg_catalog'::regnamespace
           AND p.proacl IS NOT NULL AND p.proname !~ '^lo_' AND (i.objoid IS NULL OR i.initprivs::text ~ '[{,]=X') LOOP
    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO PUBLIC', o.f);
  END LOOP;
  FOR o IN SELECT c.oid, c.oid::regclass AS t FROM pg_class c JOIN pg_init_privs i ON i.objoid = c.oid
           AND i.classoid = 'pg_class'::regclass AND i.objsubid = 0 WHERE c.relnamespace = 'pg_catalog'::regnamespace
           AND c.relkind IN ('r', 'v') AND i.initprivs::text ~ '[{,]=r' LOOP
    EXECUTE format('GRANT SELECT ON %s TO PUBLIC', o.t);
    IF EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = o.oid AND attacl IS NOT NULL) THEN
      EXECUTE format('REVOKE SELECT (%s) ON %s FROM PUBLIC, %I', (SELECT string_agg(quote_ident(attname), ', ')
        FROM pg_attribute WHERE attrelid = o.oid AND attacl IS NOT NULL), o.t, current_database());
    END IF;
  END LOOP;
END $$)SQL");
}

} // namespace tarvo::test
