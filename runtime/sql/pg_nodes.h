#pragma once

// The servers of a pair kept by a failover manager, in the order a connect
// tries them. Private to runtime/sql/.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace rt::sqlengine::pg {

// The nodes of libpq's host and port lists, "host:port" each: a port list
// of one value is every host's, an empty one 5432.
QStringList nodesOf(const QString& hosts, const QString& ports);

// Why none of the nodes took the session, from libpq's text (a line or
// more a node for each host it tried, in English): in the system's words,
// each node once, in the order given; a reason of no failover's kind (a
// password, a database) as the server said it.
QString pairRefusal(const QStringList& nodes, const QString& said);

// What the connections of one host list learnt of its nodes. The node that
// answered last goes first, where the primary most likely still is; a node
// that left an answer past its deadline goes last, so that a node taking
// connections but unable to commit (its standby gone, no manager to say
// so) is left on the retry while another takes writes; so does one that
// ended a connect before its session began.
class NodeMemory {
public:
    // The nodes in the order to try them.
    QStringList order(const QStringList& nodes) const;
    void answered(const QString& node);
    void timedOut(const QString& node);
    // Left an answer past its deadline, and has not answered since.
    bool leftBehind(const QString& node) const { return m_timedOut.contains(node); }
    // Found a standby since: not left behind, nor first.
    void demoted(const QString& node) { m_timedOut.remove(node); }

private:
    std::optional<QString> m_answered;
    QSet<QString> m_timedOut;
};

// The memory of every connection of the process to the host list nodes,
// each call under one lock.
QStringList orderedNodes(const QStringList& nodes);
void nodeAnswered(const QStringList& nodes, const QString& node);
void nodeTimedOut(const QStringList& nodes, const QString& node);
bool nodeLeftBehind(const QStringList& nodes, const QString& node);
void nodeDemoted(const QStringList& nodes, const QString& node);

} // namespace rt::sqlengine::pg
