#pragma once

#include <QString>

#include <functional>

namespace rt {

// What a transaction's dbParm names: a database file, or a database on a
// server (a data source whose Driver is "PostgreSQL").
struct DataSource {
    bool server = false;
    QString path; // the file
    QString host; // a name, an address or a socket folder; a pair's "a,b"
    QString port; // a pair's "p,q"
    QString database;
    QString user;
    QString password;
    // libpq's sslmode ("disable", "require", "verify-full", …; "" is libpq's
    // own default, prefer) and the file of the authorities to trust.
    QString sslMode;
    QString sslRootCert;
    // Seconds a statement may run on the server before it is cancelled; 0
    // for no limit. A server that stops answering altogether costs the
    // connection a little after it.
    int statementTimeout = kDefaultStatementTimeout;
    // A pair's session on its standby where one answers, else on the
    // primary (target_session_attrs=prefer-standby): for reads that may lag
    // the primary. Its key "PreferStandby=1".
    bool preferStandby = false;

    static constexpr int kDefaultStatementTimeout = 60;
};

// A value for a connect string ("PWD=…") that the reader gives back as it
// is: in braces, a "}" doubled, when it holds ";", "{", "}", "'", "\"" or
// blanks at its ends; else as it is.
QString connectStringValue(const QString& value);
// The dbParm naming a connect string: "ConnectString='…'" with its quotes
// doubled, but those inside a braced value: that is read as it stands, as a
// person writes it ("PWD={it's}").
QString dbParmOf(const QString& connectString);
// The dbParm naming a server source by its own keys (Driver=PostgreSQL;
// Server=…), every value quoted for the reader.
QString dbParmOf(const DataSource& server);
// The text with the value of every password in it ("PWD=" of a connect
// string, "password=" of a libpq connection string) shown as "***": what a
// message, a log or the console may show of a connect string.
QString maskPasswords(const QString& text);

// The registry key of a data source the start-up wrote for the current user.
QString dataSourceKey(const QString& dsn);

// The database file a transaction's dbParm names, resolved onto this file
// system (Windows spellings, any case): from "ConnectString='DSN=…;…'"
// through the data source's "DBQ" value, from "ConnectString='DBQ=…'", or a
// plain path. False with a reason when it names none. Passwords in the text
// are never repeated in the reason.
bool resolveDatabasePath(const QString& dbParm, QString* path, QString* error);

// The file or the server a dbParm names. A server comes from a data source's
// keys (Driver "PostgreSQL", Server, Port, Database, UID, PWD, SslMode,
// SslRootCert, Timeout in seconds, PreferStandby) or from the connect string's own, which
// take precedence. A PWD kept in the registry is
// protected; it is opened with the reader set below.
bool resolveDataSource(const QString& dbParm, DataSource* out, QString* error);

// How long a connection waits on a server that stops answering: per host
// while connecting, for a dead peer while waiting (keepalives), for sent
// data the server never acknowledged.
struct ServerTimeouts {
    int connectSeconds;
    int keepalivesIdleSeconds;
    int keepalivesIntervalSeconds;
    int keepalivesCount;
    int tcpUserTimeoutMs;
};
inline constexpr ServerTimeouts kServerTimeouts{10, 30, 10, 3, 30000};
inline constexpr ServerTimeouts kPairTimeouts{4, 5, 2, 3, 8000};

// The libpq connection string of a server source. A host of several
// servers, "a,b" (the port "p,q"), is a pair kept by a failover manager:
// its session is the primary's (target_session_attrs=read-write), or with
// preferStandby the standby's while one is up, with the pair's time-outs.
QString serverConnectionInfo(const DataSource& source);

// Opens a protected registry value (the password of a server source). The
// start-up sets it; without one a stored password is taken as it is.
void setSecretReader(std::function<QString(const QString&)> reader);

} // namespace rt
