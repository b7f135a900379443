#pragma once

#include <QString>

namespace rt {

// The registry key of a data source the start-up wrote for the current user.
QString dataSourceKey(const QString& dsn);

// The database file a transaction's dbParm names, resolved onto this file
// system (Windows spellings, any case): from "ConnectString='DSN=…;…'"
// through the data source's "DBQ" value, from "ConnectString='DBQ=…'", or a
// plain path. False with a reason when it names none. Passwords in the text
// are never repeated in the reason.
bool resolveDatabasePath(const QString& dbParm, QString* path, QString* error);

} // namespace rt
