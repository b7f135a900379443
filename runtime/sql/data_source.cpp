#include "runtime/sql/data_source.h"

#include "runtime/core/paths.h"
#include "runtime/core/registry.h"

#include <QMap>

namespace rt {

namespace {

// "Name='value', Other=value": names without regard to case; a quote inside
// a quoted value is doubled.
QMap<QString, QString> parseDbParm(const QString& text)
{
    QMap<QString, QString> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text.at(i).isSpace() || text.at(i) == QLatin1Char(',')))
            ++i;
        const int nameStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && text.at(i) != QLatin1Char(','))
            ++i;
        const QString name = text.mid(nameStart, i - nameStart).trimmed().toLower();
        if (i >= n || text.at(i) != QLatin1Char('=')) {
            continue;
        }
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
            const QChar q = text.at(i++);
            while (i < n) {
                if (text.at(i) == q) {
                    if (i + 1 < n && text.at(i + 1) == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && text.at(i) != QLatin1Char(','))
                ++i;
            value = text.mid(start, i - start).trimmed();
        }
        if (!name.isEmpty())
            out.insert(name, value);
    }
    return out;
}

// "DSN=x;UID=y;DBQ={c:\a;b.mdb}": keys without regard to case, braces
// protect a value holding ";".
QMap<QString, QString> parseConnectString(const QString& text)
{
    QMap<QString, QString> out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int keyStart = i;
        while (i < n && text.at(i) != QLatin1Char('=') && text.at(i) != QLatin1Char(';'))
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).trimmed().toLower();
        QString value;
        if (i < n && text.at(i) == QLatin1Char('=')) {
            ++i;
            if (i < n && text.at(i) == QLatin1Char('{')) {
                const int close = text.indexOf(QLatin1Char('}'), i + 1);
                const int end = close < 0 ? n : close;
                value = text.mid(i + 1, end - i - 1);
                i = end + 1;
                while (i < n && text.at(i) != QLatin1Char(';'))
                    ++i;
            } else {
                const int start = i;
                while (i < n && text.at(i) != QLatin1Char(';'))
                    ++i;
                value = text.mid(start, i - start).trimmed();
            }
        }
        ++i;
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

} // namespace

QString dataSourceKey(const QString& dsn)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\") + dsn;
}

namespace {

std::function<QString(const QString&)>& secretReader()
{
    static std::function<QString(const QString&)> reader;
    return reader;
}

bool isServerDriver(const QString& driver) { return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive); }

// A libpq value in single quotes, with \ and ' escaped.
QString conninfoValue(const QString& v)
{
    QString out = v;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

void setSecretReader(std::function<QString(const QString&)> reader) { secretReader() = std::move(reader); }

bool resolveDataSource(const QString& dbParm, DataSource* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString text = dbParm.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("No database named: the connection parameters are empty"));

    DataSource src;
    QString dbq;
    if (!text.contains(QLatin1Char('='))) {
        dbq = text;
    } else {
        const QMap<QString, QString> parm = parseDbParm(text);
        if (!parm.contains(QStringLiteral("connectstring")))
            return fail(QStringLiteral("No database named: the connection parameters have no ConnectString"));
        const QMap<QString, QString> cs = parseConnectString(parm.value(QStringLiteral("connectstring")));
        const QString dsn = cs.value(QStringLiteral("dsn"));
        Registry& reg = Registry::user();
        const QString key = dataSourceKey(dsn);
        // A key of the connect string, else the data source's.
        auto item = [&](const QString& name, const QString& regName, bool* found = nullptr) {
            QString v;
            bool have = cs.contains(name);
            if (have)
                v = cs.value(name);
            else if (!dsn.isEmpty())
                have = reg.getString(key, regName, v);
            if (found)
                *found = have;
            return v;
        };
        if (!dsn.isEmpty() && !cs.contains(QStringLiteral("dbq")) && !cs.contains(QStringLiteral("driver"))) {
            QString probe;
            if (!reg.getString(key, QStringLiteral("Driver"), probe)
                && !reg.getString(key, QStringLiteral("DBQ"), probe))
                return fail(QStringLiteral("Data source \"%1\" is not defined for this user").arg(dsn));
        }
        if (isServerDriver(item(QStringLiteral("driver"), QStringLiteral("Driver")))) {
            src.server = true;
            src.host = item(QStringLiteral("server"), QStringLiteral("Server"));
            src.port = item(QStringLiteral("port"), QStringLiteral("Port"));
            src.database = item(QStringLiteral("database"), QStringLiteral("Database"));
            src.user = item(QStringLiteral("uid"), QStringLiteral("UID"));
            if (cs.contains(QStringLiteral("pwd"))) {
                src.password = cs.value(QStringLiteral("pwd"));
            } else if (!dsn.isEmpty()) {
                QString stored;
                if (reg.getString(key, QStringLiteral("PWD"), stored))
                    src.password = secretReader() ? secretReader()(stored) : stored;
            }
            if (src.database.trimmed().isEmpty())
                return fail(QStringLiteral("No database named: the server data source has no Database"));
            if (out)
                *out = src;
            return true;
        }
        if (cs.contains(QStringLiteral("dbq"))) {
            dbq = cs.value(QStringLiteral("dbq"));
        } else {
            if (dsn.isEmpty())
                return fail(QStringLiteral("No database named: the connect string has neither DSN nor DBQ"));
            if (!reg.getString(key, QStringLiteral("DBQ"), dbq))
                return fail(QStringLiteral("Data source \"%1\" is not defined for this user").arg(dsn));
        }
    }
    if (dbq.trimmed().isEmpty())
        return fail(QStringLiteral("No database named: the database path is empty"));
    src.path = resolvePath(dbq);
    if (out)
        *out = src;
    return true;
}

bool resolveDatabasePath(const QString& dbParm, QString* path, QString* error)
{
    DataSource src;
    if (!resolveDataSource(dbParm, &src, error))
        return false;
    if (src.server) {
        if (error)
            *error = QStringLiteral("The data source names a database server, not a file");
        return false;
    }
    if (path)
        *path = src.path;
    return true;
}

QString serverConnectionInfo(const DataSource& s)
{
    QStringList parts;
    auto add = [&](const char* name, const QString& v) {
        if (!v.isEmpty())
            parts << QLatin1String(name) + QLatin1Char('=') + conninfoValue(v);
    };
    add("host", s.host);
    add("port", s.port);
    add("dbname", s.database);
    add("user", s.user);
    add("password", s.password);
    // A server that stops answering fails the statement instead of hanging it.
    parts << QStringLiteral(
        "connect_timeout=10 keepalives=1 keepalives_idle=30 keepalives_interval=10 keepalives_count=3")
          << QStringLiteral("application_name='tarvo'");
    return parts.join(QLatin1Char(' '));
}

} // namespace rt
