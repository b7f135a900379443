#pragma once

#include <QString>

namespace rt {
class Transaction;
}

// A connection from one section of an INI file: "DBMS", "ServerName",
// "DataBase", "UserId", "DbPass", "LogId", "LogPass", "Lock", "DBParm", read
// in this order (an empty "DBMS" or "DataBase" ends it with false). The two
// passwords are kept in the runtime's protected form. "DBParm", when set,
// is the connect string itself; otherwise a "ServerName" ("host" or
// "host:port") names a database "DataBase" on a PostgreSQL server, logged
// in as "LogId" ("UserId" when none) with its password, and without one
// "DataBase" is the database file. Automatic commit goes off; a failed
// connect leaves the transaction without a database (dbParm "") and false.
// A missing INI file is told ("系统提示") and the transaction untouched.
bool f_db_connect(rt::Transaction& ud_sqlca, const QString& inifile_name, const QString& sect_name);

// Whether the connected database's catalogue holds a table (or view) of the
// name, letter case aside: sourcetype "SQLITE" or "POSTGRESQL" (either case)
// for the two engines of this system, each asked of a connection of its own
// engine only (another answers false). The two kinds of other servers the
// designer once knew ("WAT", "SQL") have catalogues no engine here has, and
// answer false without a query, as any other code does.
bool f_db_tableexist(const QString& sourcetype, const QString& table_name, rt::Transaction& uo_sqlca);
