/*
 * Names the servers of a host list as "host:port", keeps what earlier connects learnt of them, and
 * words the refusal when none took the session. What is reported through nodeAnswered,
 * nodeTimedOut and nodeDemoted changes the order orderedNodes gives the next connect. That memory
 * is one table for the whole process under g_lock, keyed by the node list joined with commas, so
 * callers must pass the same list in the same order to meet the same memory. pairRefusal uses none
 * of it and works from the text it is given.
 */
#include "runtime/sql/pg_nodes.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace rt::sqlengine::pg {

QStringList nodesOf(const QString& hosts, const QString& ports)
{
    const QStringList h = hosts.split(QLatin1Char(','));
    const QStringList p = ports.split(QLatin1Char(','));
    QStringList out;
    for (qsizetype i = 0; i < h.size(); ++i) {
        // An empty port list splits into one empty value, so it too counts as one port for all
        // hosts. Past the end of a shorter list value() gives an empty string: hosts "a,b,c" with
        // ports "5433,5434" give a:5433, b:5434 and c:5432.
        const QString port = p.size() == 1 ? p.first() : p.value(i);
        out << h.at(i) + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5432") : port);
    }
    return out;
}

QString pairRefusal(const QStringList& nodes, const QString& said)
{
    // libpq: "connection to server at "h" (addr), port p failed: reason",
    // or "connection to server on socket "dir/.s.PGSQL.p" failed: reason",
    // a node again for each pass and each host, its later lines indented.
    static const QRegularExpression line(
        QStringLiteral("^connection to server at \"([^\"]*)\"(?: \\([^)]*\\))?, port (\\d+) failed: (.*)$"));
    static const QRegularExpression socket(
        QStringLiteral("^connection to server on socket \"(.*)/\\.s\\.PGSQL\\.(\\d+)\" failed: (.*)$"));
    // Keyed "host:port" as nodesOf spells a node, or the lookup below misses. A node tried twice
    // keeps the reason of its last try.
    QHash<QString, QString> reason;
    // last is the node a DETAIL line belongs to; other is the first unindented line of neither
    // form, used for nodes without a reason of their own.
    QString other, last;
    for (const QString& l : said.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = line.match(l.trimmed());
        if (!m.hasMatch())
            m = socket.match(l.trimmed());
        if (m.hasMatch()) {
            last = m.captured(1) + QLatin1Char(':') + m.captured(2);
            reason[last] = m.captured(3).trimmed();
        } else if (!last.isEmpty() && l.startsWith(QLatin1String("DETAIL:"))) {
            // The server's own detail of its refusal (which right is missing).
            reason[last] += QLatin1Char(' ') + l.trimmed();
        } else if (!l.trimmed().isEmpty() && other.isEmpty() && !l.startsWith(QLatin1Char('\t'))) {
            other = l.trimmed();
        }
    }
    // The first match wins, so the narrow certificate texts must stay above the plain
    // "certificate" test: "certificate verify failed" holds that word too.
    auto words = [](const QString& r) {
        const QString l = r.toLower();
        if (l.contains(QLatin1String("connection refused")))
            return QStringLiteral("拒绝连接");
        if (l.contains(QLatin1String("timeout expired")))
            return QStringLiteral("没有答复");
        if (l.contains(QLatin1String("read-only")) || l.contains(QLatin1String("hot standby"))
            || l.contains(QLatin1String("in recovery")))
            return QStringLiteral("是只读的备用服务器");
        if (l.contains(QLatin1String("closed the connection")) || l.contains(QLatin1String("closed unexpectedly"))
            || l.contains(QLatin1String("could not receive")) || l.contains(QLatin1String("could not send"))
            || l.contains(QLatin1String("connection reset")))
            return QStringLiteral("连接中断");
        if (l.contains(QLatin1String("starting up")) || l.contains(QLatin1String("shutting down"))
            || l.contains(QLatin1String("not yet accepting")))
            return QStringLiteral("正在启动或停止");
        if (l.contains(QLatin1String("no route to host")) || l.contains(QLatin1String("network is unreachable")))
            return QStringLiteral("网络不通");
        if (l.contains(QLatin1String("translate host name")))
            return QStringLiteral("找不到这个名字的主机");
        // A socket folder without a server's socket in it.
        if (l.contains(QLatin1String("no such file or directory")))
            return QStringLiteral("服务器没有运行");
        // TLS: a certificate made out to another name (a standby promoted
        // whose certificate lacks the shops' name for it), one that does not
        // verify, a root certificate missing here, a server without TLS.
        if (l.contains(QLatin1String("does not match host name"))
            || l.contains(QLatin1String("host name from server certificate")))
            return QStringLiteral("服务器证书上的名字与这台服务器不符");
        if (l.contains(QLatin1String("certificate verify failed")))
            return QStringLiteral("服务器证书没有通过验证");
        if (l.contains(QLatin1String("root certificate file")))
            return QStringLiteral("本机的根证书文件缺失或无法读取");
        if (l.contains(QLatin1String("ssl was required")))
            return QStringLiteral("服务器不接受加密连接");
        if (l.contains(QLatin1String("certificate")) || l.startsWith(QLatin1String("ssl ")))
            return QStringLiteral("加密连接没有建立");
        return r; // the login's own fault (a password, a database): as the server said it
    };
    QStringList parts;
    // A node the text does not name gets the stray line's words, or 没有连上 when there was no such
    // line.
    for (const QString& n : nodes)
        parts << (reason.contains(n)
                      ? n + QLatin1Char(' ') + words(reason.value(n))
                      : n + QLatin1Char(' ') + (other.isEmpty() ? QStringLiteral("没有连上") : words(other)));
    return QStringLiteral("没有连上数据库服务器：%1").arg(parts.join(QStringLiteral("；")));
}

QStringList NodeMemory::order(const QStringList& nodes) const
{
    // With nodes a, b, c, where b answered last and a timed out, first becomes b, c and last
    // becomes a.
    QStringList first, last;
    for (const QString& n : nodes) {
        if (m_answered && n == *m_answered)
            first.prepend(n);
        else if (m_timedOut.contains(n))
            last << n;
        else
            first << n;
    }
    return first + last;
}

void NodeMemory::answered(const QString& node)
{
    // A node is never both the one that answered and among the timed out: this and timedOut() each
    // undo the other's mark.
    m_answered = node;
    m_timedOut.remove(node);
}

void NodeMemory::timedOut(const QString& node)
{
    // An empty optional equals no node, so this needs no check that one has answered.
    if (m_answered == node)
        m_answered.reset();
    m_timedOut.insert(node);
}

namespace {

// This mutex is not recursive, so a function holding it must not call another that takes it.
QMutex g_lock;

// The reference points into the shared table: use it only while holding g_lock.
QHash<QString, NodeMemory>& memories()
{
    static QHash<QString, NodeMemory> all;
    return all;
}

} // namespace

QStringList orderedNodes(const QStringList& nodes)
{
    QMutexLocker hold(&g_lock);
    // operator[] makes an empty memory for a list not met before, and the nodes then come back as
    // given.
    return memories()[nodes.join(QLatin1Char(','))].order(nodes);
}

void nodeAnswered(const QStringList& nodes, const QString& node)
{
    QMutexLocker hold(&g_lock);
    memories()[nodes.join(QLatin1Char(','))].answered(node);
}

void nodeTimedOut(const QStringList& nodes, const QString& node)
{
    QMutexLocker hold(&g_lock);
    memories()[nodes.join(QLatin1Char(','))].timedOut(node);
}

bool nodeLeftBehind(const QStringList& nodes, const QString& node)
{
    QMutexLocker hold(&g_lock);
    return memories()[nodes.join(QLatin1Char(','))].leftBehind(node);
}

void nodeDemoted(const QStringList& nodes, const QString& node)
{
    QMutexLocker hold(&g_lock);
    memories()[nodes.join(QLatin1Char(','))].demoted(node);
}

} // namespace rt::sqlengine::pg
