#pragma once

// A chain's database on the benchmarks' server as `tarvo-dw newdb --chain`
// and `--shop` make it: owner, office and one login per shop, row-level
// security on. Shops 1..n each hold the sale's products P1..P<products> with
// stock in their store "门店". A benchmark signs in as a shop's own login.

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include "bench/bench_db.h"

#include <QHash>

namespace benchchain {

inline constexpr int kStock = 1000000;

// The benchmarks' server (TARVO_BENCH_PG: host, port, user, and password,
// sslmode, sslrootcert for a server that asks for a password over TLS) in
// its database.
inline rt::DataSource server(const QString& database)
{
    rt::DataSource s = benchdb::benchServer(database);
    for (const QString& p : qEnvironmentVariable("TARVO_BENCH_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
        if (k == QLatin1String("password"))
            s.password = v;
        else if (k == QLatin1String("sslmode"))
            s.sslMode = v;
        else if (k == QLatin1String("sslrootcert"))
            s.sslRootCert = v;
    }
    return s;
}

// What rt::Transaction connects with as that login, its password included.
inline QString parm(const rt::DataSource& s) { return rt::dbParmOf(s); }

// The passwords makeChain gave the chain's logins in this process, by login.
inline QHash<QString, QString>& passwords()
{
    static QHash<QString, QString> p;
    return p;
}

// The server's database as a shop's login ("1", "2", ...), as its owner or
// as its office, with the password makeChain (or makeDemoChain) gave it.
inline rt::DataSource asShop(rt::DataSource s, int shop)
{
    s.user = rt::chainShopLogin(s.database, QString::number(shop));
    s.password = passwords().value(s.user);
    return s;
}
inline rt::DataSource asOwner(rt::DataSource s)
{
    s.user = s.database;
    s.password = passwords().value(s.user);
    return s;
}
inline rt::DataSource asOffice(rt::DataSource s)
{
    s.user = rt::chainOfficeLogin(s.database);
    s.password = passwords().value(s.user);
    return s;
}

// False with *why.
inline bool makeChain(const rt::DataSource& s, int shops, int products, QString* why)
{
    const rt::ServerLogin owner{s.database, rt::generatePassword()};
    const rt::ServerLogin office{rt::chainOfficeLogin(s.database), rt::generatePassword()};
    passwords().insert(owner.user, owner.password);
    passwords().insert(office.user, office.password);
    if (!rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false, true), why, &owner, true)
        || !rt::secureChainDatabase(s, owner, office, why))
        return false;
    for (int shop = 1; shop <= shops; ++shop) {
        const rt::ServerLogin login{rt::chainShopLogin(s.database, QString::number(shop)), rt::generatePassword()};
        passwords().insert(login.user, login.password);
        if (!rt::addChainShop(s, QString::number(shop), login, why))
            return false;
    }
    rt::Transaction t;
    if (t.connect(parm(asOwner(s))) != 0) {
        *why = t.sqlErrText();
        return false;
    }
    const bool ok =
        t.execute(QStringLiteral("INSERT INTO T_Product (RegID, ProductID, ProductName, Unit, InPrice, Price) "
                                 "SELECT CAST(s AS TEXT), 'P' || i, '商品' || i, '个', 1.5, 2.5 "
                                 "FROM generate_series(1, ?) s, generate_series(1, ?) i"),
                  {shops, products})
            == 0
        && t.execute(QStringLiteral("INSERT INTO T_Store (RegID, Ck, PID, PName, Ys, Size, Ph, InPrice, Price, Amount) "
                                    "SELECT CAST(s AS TEXT), '门店', 'P' || i, '商品' || i, '', '', '', 1.5, 2.5, ? "
                                    "FROM generate_series(1, ?) s, generate_series(1, ?) i"),
                     {kStock, shops, products})
            == 0
        && t.commit() == 0;
    if (!ok)
        *why = t.sqlErrText();
    return ok;
}

// The chain's demo as `tarvo-dw newdb --server … --chain --demo` makes it
// (shops 1 and 2 with the demo's rows, their demo sales made by the till's
// own save as each shop's login), then shops 3..shops as `newdb --shop N`
// adds them: each its login, its name ("3店") and its stores. The demo's
// sales come from the pos library (tarvo_console_chain_demo_sales): a bench
// that makes this chain links it. False with *why.
extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);
inline bool makeDemoChain(const rt::DataSource& s, int shops, QString* why)
{
    const rt::ServerLogin owner{s.database, rt::generatePassword()};
    const rt::ServerLogin office{rt::chainOfficeLogin(s.database), rt::generatePassword()};
    passwords().insert(owner.user, owner.password);
    passwords().insert(office.user, office.password);
    if (!rt::createServerDatabase(s, rt::databaseScripts(benchdb::sourceDb(), false, true), why, &owner, true)
        || !rt::secureChainDatabase(s, owner, office, why))
        return false;
    auto addShop = [&](int shop, const QString& name) {
        const QString code = QString::number(shop);
        const rt::ServerLogin login{rt::chainShopLogin(s.database, code), rt::generatePassword()};
        passwords().insert(login.user, login.password);
        return rt::addChainShop(s, code, login, why, name);
    };
    if (!addShop(1, QString()) || !addShop(2, QString()))
        return false;
    {
        rt::Transaction t;
        if (t.connect(parm(asOwner(s))) != 0) {
            *why = t.sqlErrText();
            return false;
        }
        if (!rt::createChainDemo(t, benchdb::sourceDb(), why))
            return false;
    }
    for (int shop : {1, 2}) {
        char error[2048] = {0};
        const QByteArray code = QByteArray::number(shop);
        if (!tarvo_console_chain_demo_sales(parm(asShop(s, shop)).toUtf8().constData(), code.constData(), error,
                                            int(sizeof error))) {
            *why = QStringLiteral("the demo sales of shop %1: %2").arg(shop).arg(QString::fromUtf8(error));
            return false;
        }
    }
    for (int shop = 3; shop <= shops; ++shop)
        if (!addShop(shop, rt::chainShopName(QString::number(shop)))
            || !rt::addChainShopStores(s, QString::number(shop), why))
            return false;
    return true;
}

// The chain's database and its logins dropped.
inline void dropChain(const rt::DataSource& s)
{
    rt::dropServerDatabase(s, s.database);
    QString why;
    rt::dropChainRoles(s, &why);
}

} // namespace benchchain
