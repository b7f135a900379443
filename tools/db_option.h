#pragma once

// The --db option of every console command, opened in one place.

#include "tools/command.h"

#include "runtime/platform/protect/protect.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>

namespace tarvo::dw {

// --db names a database file, or a server by a connect string
// ("ConnectString='…'"); a server's password comes from PWD=, the data
// source, or libpq's own PGPASSWORD and ~/.pgpass.
inline QString connectionOf(const QString& db)
{
    rt::setSecretReader([](const QString& stored) { return rt::unprotectText(stored); });
    return db.contains(QLatin1Char('=')) ? db : QFileInfo(db).absoluteFilePath();
}

// Connects t to what --db names; false after saying why on stderr, every
// password in the text shown as ***.
inline bool connectDb(rt::Transaction& t, const QString& db)
{
    const QString parm = connectionOf(db);
    if (t.connect(parm) == 0)
        return true;
    // What was tried, as the reader took it (a data source's keys too),
    // rather than the text as given.
    rt::DataSource used;
    const QString tried =
        rt::resolveDataSource(parm, &used, nullptr) ? (used.server ? rt::dbParmOf(used) : used.path) : db;
    err(QStringLiteral("cannot connect to %1: %2").arg(rt::maskPasswords(tried), rt::maskPasswords(t.sqlErrText())));
    return false;
}

// The server database --server names; false, having said why, when it names none.
inline bool serverOf(const QString& connect, rt::DataSource* target)
{
    QString error;
    if (rt::resolveDataSource(connect, target, &error) && target->server)
        return true;
    err(error.isEmpty() ? QStringLiteral("--server names no database server") : rt::maskPasswords(error));
    return false;
}

} // namespace tarvo::dw
