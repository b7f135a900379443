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

bool resolveDatabasePath(const QString& dbParm, QString* path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString text = dbParm.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("No database named: the connection parameters are empty"));

    QString dbq;
    if (!text.contains(QLatin1Char('='))) {
        dbq = text;
    } else {
        const QMap<QString, QString> parm = parseDbParm(text);
        if (!parm.contains(QStringLiteral("connectstring")))
            return fail(QStringLiteral("No database named: the connection parameters have no ConnectString"));
        const QMap<QString, QString> cs = parseConnectString(parm.value(QStringLiteral("connectstring")));
        if (cs.contains(QStringLiteral("dbq"))) {
            dbq = cs.value(QStringLiteral("dbq"));
        } else {
            const QString dsn = cs.value(QStringLiteral("dsn"));
            if (dsn.isEmpty())
                return fail(QStringLiteral("No database named: the connect string has neither DSN nor DBQ"));
            if (!Registry::user().getString(dataSourceKey(dsn), QStringLiteral("DBQ"), dbq))
                return fail(QStringLiteral("Data source \"%1\" is not defined for this user").arg(dsn));
        }
    }
    if (dbq.trimmed().isEmpty())
        return fail(QStringLiteral("No database named: the database path is empty"));
    if (path)
        *path = resolvePath(dbq);
    return true;
}

} // namespace rt
