/*
 * Turns the connection parameters of a transaction into a file path or a server source, writes
 * such parameters back, and builds the libpq connection string from a server source. Text passes
 * two parsers in turn: the outer list of names and quoted values, then the connect string found
 * under ConnectString. Keys of the connect string win over the values the registry holds for its
 * DSN. ConnectStringWalk gives the outer parser and the writer one idea of where a braced value
 * begins, so a change to either must keep both in step. The secret reader is the one changeable
 * thing kept between calls, and must be set before a protected password is resolved.
 */
#include "runtime/sql/data_source.h"

#include "runtime/core/paths.h"
#include "runtime/core/registry.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>

namespace rt {

namespace {

// Where a connect string's values begin, for what reads or writes the quotes
// around it: a value in braces right after its key's "=" is the value's own
// up to its closing brace ("}}" inside is one "}"), quotes and all, as it was
// typed.
class ConnectStringWalk {
public:
    // Past the closing brace of the braced value that begins at i; -1 when
    // none begins there.
    int bracedEnd(const QString& text, int i) const
    {
        // In "PWD=a{b" the step over "a" has already cleared m_valueStart, so this "{" is plain
        // text.
        if (!m_valueStart || text.at(i) != QLatin1Char('{'))
            return -1;
        for (int j = i + 1; j < text.size(); ++j) {
            if (text.at(j) != QLatin1Char('}'))
                continue;
            if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('}')) {
                ++j;
                continue;
            }
            return j + 1;
        }
        // Without a closing brace the caller takes the "{" as an ordinary character, and quotes
        // after it count as they do elsewhere.
        return -1;
    }
    // Past one character outside braces.
    void step(QChar c)
    {
        // Must read m_inKey before the lines below change it. The mark lasts for one character: in
        // "PWD=a=b" the first "=" sets it, "a" clears it, and the second "=" belongs to the value.
        m_valueStart = m_inKey && c == QLatin1Char('=');
        if (c == QLatin1Char('='))
            m_inKey = false;
        else if (c == QLatin1Char(';'))
            m_inKey = true;
    }
    // A caller that jumps over a braced value bypasses step(), so it has to clear the mark here;
    // else in "{a}{b}" the second brace would open a value too.
    void skippedBraces() { m_valueStart = false; }

private:
    bool m_inKey = true;
    bool m_valueStart = false;
};

// "Name='value', Other=value": names without regard to case; a quote inside
// a quoted value is doubled, except inside a braced value of the connect
// string.
QMap<QString, QString> parseDbParm(const QString& text)
{
    // A name given twice keeps its last value, as insert replaces the earlier one.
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
        // A name with no "=" is dropped; the "," it stopped at is skipped at the top of the loop.
        if (i >= n || text.at(i) != QLatin1Char('=')) {
            continue;
        }
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
            const QChar q = text.at(i++);
            const bool connectString = name == QLatin1String("connectstring");
            ConnectStringWalk walk;
            while (i < n) {
                if (connectString) {
                    // Has to come before step(), which would clear the mark that a value begins
                    // here.
                    if (const int end = walk.bracedEnd(text, i); end > 0) {
                        // Copied with its braces and any "}}" still doubled: parseConnectString
                        // undoes them later, and would split the value at a ";" if they were gone.
                        value += text.mid(i, end - i);
                        i = end;
                        walk.skippedBraces();
                        continue;
                    }
                    walk.step(text.at(i));
                }
                if (text.at(i) == q) {
                    // 'a''b' gives a'b: two quotes together are one of the value's, a single one
                    // ends it.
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
            // Unquoted, the value runs to the next comma and may hold "=":
            // ConnectString=DSN=x;UID=y gives "DSN=x;UID=y".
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
        // A key with no "=" is still stored, with an empty value, so contains() finds it.
        const QString key = text.mid(keyStart, i - keyStart).trimmed().toLower();
        QString value;
        if (i < n && text.at(i) == QLatin1Char('=')) {
            ++i;
            // The brace must follow the "=" at once, as in ConnectStringWalk: "PWD= {a}" is an
            // unbraced value and keeps its braces.
            if (i < n && text.at(i) == QLatin1Char('{')) {
                // "}}" inside the braces is one "}".
                ++i;
                while (i < n) {
                    if (text.at(i) == QLatin1Char('}')) {
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                            value += QLatin1Char('}');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text.at(i++);
                }
                // Anything between the closing brace and the next ";" is dropped.
                while (i < n && text.at(i) != QLatin1Char(';'))
                    ++i;
            } else {
                const int start = i;
                while (i < n && text.at(i) != QLatin1Char(';'))
                    ++i;
                value = text.mid(start, i - start).trimmed();
            }
        }
        // Steps over the ";". At the end of the text i becomes n + 1, which the loop condition
        // allows for.
        ++i;
        if (!key.isEmpty())
            out.insert(key, value);
    }
    return out;
}

} // namespace

QString connectStringValue(const QString& value)
{
    static const QString special = QStringLiteral(";{}'\"");
    // The empty test comes first because front() and back() need at least one character.
    bool plain = value.isEmpty() || (!value.front().isSpace() && !value.back().isSpace());
    for (QChar c : value) {
        if (!plain)
            break;
        plain = !special.contains(c);
    }
    if (plain)
        return value;
    QString inner = value;
    // a;b} becomes {a;b}}}: the reader takes the first two closing braces as one "}" and the third
    // as the end.
    inner.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

QString dbParmOf(const QString& connectString)
{
    QString out = QStringLiteral("ConnectString='");
    ConnectStringWalk walk;
    for (int i = 0; i < connectString.size();) {
        // UID=o'x;PWD={it's} becomes ConnectString='UID=o''x;PWD={it's}'. Doubling the quote
        // inside the braces would change the password, since parseDbParm copies that part unread.
        if (const int end = walk.bracedEnd(connectString, i); end > 0) {
            out += connectString.mid(i, end - i);
            i = end;
            walk.skippedBraces();
            continue;
        }
        const QChar c = connectString.at(i++);
        walk.step(c);
        out += c;
        if (c == QLatin1Char('\''))
            out += c;
    }
    return out + QLatin1Char('\'');
}

QString dbParmOf(const DataSource& s)
{
    // With a Driver and no DSN, resolveDataSource takes the server branch without looking in the
    // registry, and takes PWD as it stands, without the secret reader.
    QStringList parts{QStringLiteral("Driver=PostgreSQL")};
    auto add = [&](const char* key, const QString& v) {
        if (!v.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + connectStringValue(v);
    };
    add("Server", s.host);
    add("Port", s.port);
    add("Database", s.database);
    add("UID", s.user);
    add("PWD", s.password);
    add("SslMode", s.sslMode);
    add("SslRootCert", s.sslRootCert);
    // Left out at the default, which the reader fills in again. Zero differs from the default, so
    // "no limit" is written as Timeout=0.
    if (s.statementTimeout != DataSource::kDefaultStatementTimeout)
        add("Timeout", QString::number(s.statementTimeout));
    if (s.preferStandby)
        add("PreferStandby", QStringLiteral("1"));
    return dbParmOf(parts.join(QLatin1Char(';')));
}

QString maskPasswords(const QString& text)
{
    static const QRegularExpression key(QStringLiteral("\\b(pwd|password)\\s*=\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int from = 0;
    const int n = text.size();
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A match inside a value already masked is passed over: PWD={a;pwd=b};UID=x gives
        // PWD=***;UID=x, the inner "pwd=" lying before from.
        if (m.capturedStart() < from)
            continue;
        // The key's spelling decides the quoting rules: "password" is read as libpq's, with
        // backslash escapes and a blank as the end, "pwd" as a connect string's. A brace is tried
        // first for both.
        const bool libpq = m.captured(1).compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
        int i = m.capturedEnd();
        if (i < n && text.at(i) == QLatin1Char('{')) {
            for (++i; i < n; ++i) {
                if (text.at(i) == QLatin1Char('}')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
            }
        } else if (libpq && i < n && text.at(i) == QLatin1Char('\'')) {
            for (++i; i < n; ++i) {
                if (text.at(i) == QLatin1Char('\\')) {
                    // Together with the loop's own step this passes the escaped character, so \'
                    // does not end the value early and leave its rest in the output.
                    ++i;
                } else if (text.at(i) == QLatin1Char('\'')) {
                    ++i;
                    break;
                }
            }
        } else if (libpq) {
            while (i < n && !text.at(i).isSpace())
                ++i;
        } else {
            // Up to the next key, or the end of the quoted connect string
            // (a doubled quote inside it is part of the value).
            while (i < n && text.at(i) != QLatin1Char(';')) {
                // In ConnectString='UID=u;PWD=a''b' the doubled quote is skipped and the last one
                // stops the scan, giving ConnectString='UID=u;PWD=***'.
                if (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == text.at(i)) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        }
        out += text.mid(from, m.capturedEnd() - from) + QStringLiteral("***");
        // Copying resumes after the value. One that is never closed has i at the end or past it,
        // so the rest of the text is masked.
        from = i;
    }
    out += text.mid(from);
    return out;
}

QString dataSourceKey(const QString& dsn)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\") + dsn;
}

namespace {

std::function<QString(const QString&)>& secretReader()
{
    // Created at the first call, so the setter works however early it runs. The reference lets it
    // replace the reader in place.
    static std::function<QString(const QString&)> reader;
    return reader;
}

// A part of the name is enough, so "PostgreSQL Unicode" counts as well. An empty driver does not,
// which leads to the file branch.
bool isServerDriver(const QString& driver) { return driver.contains(QLatin1String("postgres"), Qt::CaseInsensitive); }

// A libpq value in single quotes, with \ and ' escaped.
QString conninfoValue(const QString& v)
{
    QString out = v;
    // Backslashes go first; the other way round, those added before quotes would be doubled too.
    // a'b\c becomes 'a\'b\\c'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

void setSecretReader(std::function<QString(const QString&)> reader) { secretReader() = std::move(reader); }

bool resolveDataSource(const QString& dbParm, DataSource* out, QString* error)
{
    // Gives false, so each check can return it directly. *out is written on success alone, and a
    // failure leaves the caller's source as it was.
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
    // A path that itself holds "=" is not taken as plain; it has to come as a DBQ.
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
            // Being present is what counts, not having a value: "Port=" in the connect string
            // gives an empty port even when the registry has one.
            bool have = cs.contains(name);
            if (have)
                v = cs.value(name);
            else if (!dsn.isEmpty())
                have = reg.getString(key, regName, v);
            if (found)
                *found = have;
            return v;
        };
        // A data source counts as defined once it has a Driver or a DBQ. A connect string with
        // either key of its own skips this test.
        if (!dsn.isEmpty() && !cs.contains(QStringLiteral("dbq")) && !cs.contains(QStringLiteral("driver"))) {
            QString probe;
            if (!reg.getString(key, QStringLiteral("Driver"), probe)
                && !reg.getString(key, QStringLiteral("DBQ"), probe))
                return fail(QStringLiteral("Data source \"%1\" is not defined for this user").arg(dsn));
        }
        // Decided before DBQ is looked at: with a server driver, from either place, a DBQ is
        // ignored.
        if (isServerDriver(item(QStringLiteral("driver"), QStringLiteral("Driver")))) {
            src.server = true;
            src.host = item(QStringLiteral("server"), QStringLiteral("Server"));
            src.port = item(QStringLiteral("port"), QStringLiteral("Port"));
            src.database = item(QStringLiteral("database"), QStringLiteral("Database"));
            src.user = item(QStringLiteral("uid"), QStringLiteral("UID"));
            // Kept apart from item() because the origin matters: the connect string's password is
            // plain text, the registry's goes through the reader. "PWD=" with nothing after it
            // also keeps the stored one from being used.
            if (cs.contains(QStringLiteral("pwd"))) {
                src.password = cs.value(QStringLiteral("pwd"));
            } else if (!dsn.isEmpty()) {
                QString stored;
                if (reg.getString(key, QStringLiteral("PWD"), stored))
                    src.password = secretReader() ? secretReader()(stored) : stored;
            }
            // Database is the one server key that must have a value. Other empty ones are left out
            // by serverConnectionInfo, and libpq's defaults apply.
            if (src.database.trimmed().isEmpty())
                return fail(QStringLiteral("No database named: the server data source has no Database"));
            src.sslMode = item(QStringLiteral("sslmode"), QStringLiteral("SslMode")).trimmed().toLower();
            static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                           QStringLiteral("prefer"),    QStringLiteral("require"),
                                           QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
            // Tested after trimming and lowering, so "Verify-Full" passes. An empty mode passes
            // too.
            if (!src.sslMode.isEmpty() && !modes.contains(src.sslMode))
                return fail(QStringLiteral("SslMode \"%1\" is none of %2").arg(src.sslMode, modes.join(u", ")));
            // A relative file is the program folder's, which is the current one.
            src.sslRootCert = item(QStringLiteral("sslrootcert"), QStringLiteral("SslRootCert"));
            const QString timeout = item(QStringLiteral("timeout"), QStringLiteral("Timeout")).trimmed();
            // No value keeps the default of 60. "0" is accepted as no limit; "-5", "1m" and a
            // number too large for an int are refused.
            if (!timeout.isEmpty()) {
                bool ok = false;
                src.statementTimeout = timeout.toInt(&ok);
                if (!ok || src.statementTimeout < 0)
                    return fail(QStringLiteral("Timeout \"%1\" is no number of seconds").arg(timeout));
            }
            src.preferStandby =
                item(QStringLiteral("preferstandby"), QStringLiteral("PreferStandby")).trimmed() == QLatin1String("1");
            if (out)
                *out = src;
            return true;
        }
        // "DBQ=" with no value also lands here and fails below as an empty path, without falling
        // back to the DSN's.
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
    // Resolved into a local, so *path stays untouched when this fails or finds a server.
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

// The result holds the password in clear; pass it through maskPasswords, which reads the same
// escapes conninfoValue writes, before showing it.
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
    add("sslmode", s.sslMode);
    add("sslrootcert", s.sslRootCert);
    // A server that stops answering fails the statement instead of hanging
    // it: a dead peer is found by the keepalives, unacknowledged data by
    // tcp_user_timeout, a long statement by the server's own time-out (and
    // a backend that cannot even keep that by the engine's deadline). One
    // server has nowhere else to go, and rides out a longer blip; a pair's
    // till finds a lost node sooner, while its standby is being promoted,
    // and wastes less on it at each connect (libpq waits connect_timeout a
    // host). Only the primary takes a session of a pair, but for reads that
    // may lag it: libpq then tries each host for a standby first, and takes
    // the primary when none answers as one.
    const bool pair = s.host.contains(QLatin1Char(','));
    // The host alone decides: a comma in the port does not make a pair.
    const ServerTimeouts& t = pair ? kPairTimeouts : kServerTimeouts;
    // All in seconds but tcp_user_timeout, which is in milliseconds. By the keepalives alone, an
    // idle dead peer is found after about 30 + 3 * 10 = 60 seconds, for a pair after 5 + 3 * 2 =
    // 11.
    parts << QStringLiteral("connect_timeout=%1 keepalives=1 keepalives_idle=%2 keepalives_interval=%3 "
                            "keepalives_count=%4 tcp_user_timeout=%5")
                 .arg(t.connectSeconds)
                 .arg(t.keepalivesIdleSeconds)
                 .arg(t.keepalivesIntervalSeconds)
                 .arg(t.keepalivesCount)
                 .arg(t.tcpUserTimeoutMs);
    // For a single host neither is sent, so preferStandby has no effect there.
    if (pair)
        parts << (s.preferStandby ? QStringLiteral("target_session_attrs=prefer-standby")
                                  : QStringLiteral("target_session_attrs=read-write"));
    // The "s" is needed, as the server reads a bare number as milliseconds. The quotes hold the
    // blank after -c within one value. A negative time-out, which resolveDataSource refuses but a
    // source filled in by hand may have, becomes 0, no limit.
    parts << QStringLiteral("options='-c statement_timeout=%1s'").arg(std::max(0, s.statementTimeout))
          << QStringLiteral("application_name='tarvo'");
    return parts.join(QLatin1Char(' '));
}

} // namespace rt
