#include "runtime/sql/pg_nodes.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace rt::sqlengine::pg {

QStringList nodesOf(const QString& hosts, const QString& ports)
{
    const QStringList h = hosts.split(QLatin1Char(','));
    const QStringList p = ports.split(QLatin1Char(','));
    QStringList out;
    for (qsizetype i = 0; i < h.size(); ++i) {
        const QString port = p.size() == 1 ? p.first() : p.value(i);
        out << h.at(i) + QLatin1Char(':') + (port.isEmpty() ? QStringLiteral("5432") : port);
    }
    return out;
}

QStringList NodeMemory::order(const QStringList& nodes) const
{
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
    m_answered = node;
    m_timedOut.remove(node);
}

void NodeMemory::timedOut(const QString& node)
{
    if (m_answered == node)
        m_answered.reset();
    m_timedOut.insert(node);
}

namespace {

QMutex g_lock;

QHash<QString, NodeMemory>& memories()
{
    static QHash<QString, NodeMemory> all;
    return all;
}

} // namespace

QStringList orderedNodes(const QStringList& nodes)
{
    QMutexLocker hold(&g_lock);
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

} // namespace rt::sqlengine::pg
