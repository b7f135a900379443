#pragma once

#include "runtime/sql/data_source.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

#include <sys/types.h>

namespace tarvo::test {

// A pg_auto_failover formation on this machine for a test: a monitor and
// two PostgreSQL 15 nodes ("a", "b") on ports of 127.0.0.1, each run by its
// keeper (pg_autoctl run, as the postgres user, in a session of its own) in
// a folder of the test's, trusting every login on 127.0.0.1 (tests only).
// By default the monitor's health checks and the keepers' partition
// time-out are short, so that a lost primary is replaced in a few seconds,
// and the servers do not sync. Stopped and removed with the object.
class Formation {
public:
    // The monitor's health checks (milliseconds but the retries) and the
    // keepers' network partition time-out (seconds).
    struct Times {
        int healthCheckPeriod, healthCheckTimeout, healthCheckMaxRetries, healthCheckRetryDelay;
        int nodeConsideredUnhealthyTimeout, primaryDemoteTimeout;
        int networkPartitionTimeout;
    };
    // A lost node found within about 3 s, its standby promoted 3 s later
    // (the partition time-out, 2 s, below that: a primary cut off stops
    // itself before another is promoted).
    static constexpr Times kTestTimes{1000, 1000, 1, 500, 2000, 3000, 2};
    struct Options {
        std::optional<Times> times = kTestTimes; // none: pg_auto_failover's own
        bool fsync = false;
        bool standby = true; // none: "a" alone, single
        // Lines of the nodes' postgresql.conf after the caps (the later
        // one wins): a bench's own sizes, "shared_buffers = '2GB'".
        QStringList settings;
    };

    Formation() = default;
    ~Formation();
    Formation(const Formation&) = delete;
    Formation& operator=(const Formation&) = delete;

    // Why a formation cannot be made here ("" when it can): the packages,
    // root (to run as postgres), the postgres user.
    static QString missing();

    // The monitor and both nodes, "a" the primary once "b" is its
    // synchronous standby. False with *why.
    bool start(QString* why);
    bool start(QString* why, const Options& options);

    // A chain that ran on one server moved onto the formation: first the
    // folder given to the postgres user, so that the server is made in it
    // (its data folder, stopped, at folder()/a); then the monitor, that
    // server made node "a" on 127.0.0.1:port by pg_autoctl from its own
    // data, and "b" copied from it as its synchronous standby. Nothing of
    // the server is changed beforehand: what pg_autoctl needs of it is the
    // caller's (the steps of the set-up's page). False with *why.
    bool prepare(QString* why);
    bool adopt(const QString& port, QString* why, const Options& options);

    // The node's keeper started again (a node whose processes are gone).
    bool run(const QString& node, QString* why);
    // The node lost as a machine is: every process of it killed (kill -KILL
    // of its keeper's group, its postmaster and all their children, each
    // backend in a session of its own), and none of them left.
    bool kill(const QString& node, QString* why);
    // Only the node's keeper and its node-active service ended: its server
    // stays up as it was, a primary with its synchronous standby named,
    // that nobody demotes.
    bool endKeeper(const QString& node, QString* why);
    // Every process of the node, as kill() finds them, stopped where it is
    // (SIGSTOP) and let go on (SIGCONT): a machine that hangs, whose kernel
    // still takes connections that nobody answers.
    bool freeze(const QString& node, QString* why);
    bool thaw(const QString& node, QString* why);
    // The replication link held: the node's walsenders stopped where they
    // are (SIGSTOP; thaw lets them go on), so that its standby takes no more
    // and a commit there waits for it, written on the node alone.
    bool holdReplication(const QString& node, QString* why);
    // The monitor's failover of the group, as `pg_autoctl perform failover`.
    bool failover(QString* why);

    // "node:reported/assigned ..." of both nodes, by the monitor.
    QString states() const;
    // The node whose reported and assigned states are both one of states.
    QString nodeIn(const QStringList& states) const;
    // Waits up to seconds for nodeIn(states) to be node ("" any).
    bool waitFor(const QString& node, const QStringList& states, int seconds, QString* why) const;

    QString port(const QString& node) const;
    // A login's source on both nodes, "127.0.0.1,127.0.0.1" in the order
    // given.
    rt::DataSource pair(const QString& database, const QString& user,
                        const QStringList& order = {QStringLiteral("a"), QStringLiteral("b")}) const;
    // The same on one node alone.
    rt::DataSource one(const QString& node, const QString& database, const QString& user) const;
    QString folder() const { return m_dir.path(); }

private:
    bool autoctl(const QStringList& args, QString* why, QString* out = nullptr) const;
    bool monitorSql(const QString& sql, QString* why) const;
    // The node's processes: its postmaster, its keeper's group, and every
    // descendant of them.
    QList<pid_t> processesOf(const QString& node) const;
    QString m_ports[3];            // monitor, a, b
    pid_t m_groups[3] = {0, 0, 0}; // each one's keeper's process group
    QList<pid_t> m_frozen[3];      // what freeze() stopped
    QTemporaryDir m_dir;
};

} // namespace tarvo::test
