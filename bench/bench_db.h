#pragma once

// Databases of the benchmarks: a fresh file of schema and seed under a
// temporary folder (or TARVO_BENCH_DIR, which keeps them for a look
// afterwards), filled by the benchmark itself.

#include "runtime/sql/create_database.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <unistd.h>

namespace benchdb {

inline QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The project's db/ folder: the environment's TARVO_SOURCE_DIR, else the
// project folder the benchmark was built from, wherever the build folder lies.
inline QString sourceDb()
{
    const QString root = qEnvironmentVariableIsSet("TARVO_SOURCE_DIR") ? qEnvironmentVariable("TARVO_SOURCE_DIR")
                                                                       : QStringLiteral(TARVO_SOURCE_DIR);
    return QDir(root).absoluteFilePath(QStringLiteral("db"));
}

// A new database file of that name with schema and seed rows.
inline QString freshFile(const QString& name)
{
    const QString keep = qEnvironmentVariable("TARVO_BENCH_DIR");
    const QString file = (keep.isEmpty() ? folder().path() : keep) + u'/' + name;
    QFile::remove(file);
    rt::createDatabase(file, rt::databaseScripts(sourceDb(), false));
    return file;
}

// A database file just made, written through to the disk: left to the
// kernel, its pages would be flushed during the commits timed next, on it
// or on another file (the file system writes them before a later sync of
// any file completes), a cost that grows with the file and that no shop's
// database pays.
inline bool writtenThrough(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && ::fsync(f.handle()) == 0;
}

// A working copy of a database file, written through to the disk.
inline bool copyForRun(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && writtenThrough(to);
}

// Connects t to a fresh working copy of file ("<file>.run"), so that every
// round of a timed delete starts from the same rows.
inline bool connectRunCopy(rt::Transaction& t, const QString& file)
{
    const QString copy = file + QStringLiteral(".run");
    if (!copyForRun(file, copy))
        return false;
    t.connect(copy);
    return true;
}

// Runs `insert`, a statement over n(i), for i from 1 to count; `more` are
// its parameters after the count.
inline int fillNumbered(rt::Transaction& t, const QString& insert, int count, QList<rt::Value> more = {})
{
    more.prepend(rt::Value(count));
    return t.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ") + insert, more);
}

// Products 00001 to `count`: "商品i", pinyin "SPi", a dimension, unit 个,
// bought at 1.5 and sold at 2.5 (with `price4`, 2.2 at price level 4).
inline int fillProducts(rt::Transaction& t, int count, bool price4 = false)
{
    return fillNumbered(
        t,
        QStringLiteral("INSERT INTO T_Product (IID, ProductID, ProductName, Spell, GG, Unit, InPrice, "
                       "Price%1) SELECT i, printf('%05d', i), '商品' || i, 'SP' || i, (i % 90) || "
                       "'mm', '个', 1.5, 2.5%2 FROM n")
            .arg(price4 ? QStringLiteral(", Price4") : QString(), price4 ? QStringLiteral(", 2.2") : QString()),
        count);
}

// Customers 000001 to `count`: "客户i", pinyin, phone and address, of
// `level` where one is given.
inline int fillCustomers(rt::Transaction& t, int count, const QString& level = {})
{
    return fillNumbered(t,
                        QStringLiteral("INSERT INTO T_Customer (IID, CustID, CustName, Spell, Tel, Address%1) "
                                       "SELECT i, printf('%06d', i), '客户' || i, 'KH' || i, '0000' || i, '地址' || "
                                       "i%2 FROM n")
                            .arg(level.isEmpty() ? QString() : QStringLiteral(", CustLevel"),
                                 level.isEmpty() ? QString() : QStringLiteral(", ?")),
                        count, level.isEmpty() ? QList<rt::Value>{} : QList<rt::Value>{rt::Value(level)});
}

// Suppliers G00001 to `count`: "供应商i", pinyin, phone and address.
inline int fillSuppliers(rt::Transaction& t, int count)
{
    return fillNumbered(t,
                        QStringLiteral("INSERT INTO T_Supplier (IID, SuppID, SuppName, Spell, Tel, Address) "
                                       "SELECT i, printf('G%05d', i), '供应商' || i, 'GYS' || i, '0000' || i, "
                                       "'地址' || i FROM n"),
                        count);
}

// A database file of that name, made once per run: schema and seed, `fill`,
// committed, analysed where asked, `after` on the closed file, written
// through to the disk.
inline QString madeOnce(const QString& name, const std::function<void(rt::Transaction&)>& fill, bool analyse,
                        const std::function<void(const QString& file)>& after = {})
{
    static std::map<QString, QString> made;
    if (const auto it = made.find(name); it != made.end())
        return it->second;
    const QString file = freshFile(name);
    rt::Transaction t;
    t.connect(file);
    fill(t);
    t.commit();
    if (analyse)
        t.execute(QStringLiteral("ANALYZE"));
    t.disconnect();
    if (after)
        after(file);
    writtenThrough(file);
    made[name] = file;
    return file;
}

// A database of that name on the benchmarks' server, TARVO_BENCH_PG
// ("host=… port=… user=…", as scripts/start-postgres prints it).
inline rt::DataSource benchServer(const QString& database)
{
    rt::DataSource s;
    s.server = true;
    for (const QString& p : qEnvironmentVariable("TARVO_BENCH_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString k = p.section(QLatin1Char('='), 0, 0), v = p.section(QLatin1Char('='), 1);
        if (k == QLatin1String("host"))
            s.host = v;
        else if (k == QLatin1String("port"))
            s.port = v;
        else if (k == QLatin1String("user"))
            s.user = v;
    }
    s.database = database;
    return s;
}

} // namespace benchdb
