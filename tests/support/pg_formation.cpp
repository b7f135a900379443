/*
 * Runs a pg_auto_failover formation, a monitor and the nodes a and b, as real processes on
 * loopback ports with their data under one temporary folder, and makes its nodes fail on demand.
 * Either start() builds it all, or prepare() readies the folder and adopt() builds around a given
 * port for node a. Both create each node with pg_autoctl as the postgres user, then start its
 * keeper and remember the keeper's process group. Killing, freezing and holding find a node's
 * processes from that group and the postmaster's pid through /proc. States are read from the
 * monitor's database, and failures come back as false with a text in *why.
 */
#include "tests/support/pg_formation.h"

#include "runtime/sql/transaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarvo::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");
const QString kPgCtl = kBin + QStringLiteral("/pg_ctl");
// The position is the index into m_ports, m_groups and m_frozen: 0 the monitor, 1 a, 2 b.
const char* const kNodes[] = {"monitor", "a", "b"};

// An unknown name gives -1. port() checks for it; the functions that index m_groups or m_frozen
// need one of the three names.
int indexOf(const QString& node)
{
    for (int i = 0; i < 3; ++i)
        if (node == QLatin1String(kNodes[i]))
            return i;
    return -1;
}

// Binds to port 0 so that the system names a free port, and releases it on return for the server
// to take. A released port can be handed out again, hence the list of those already chosen. Empty
// when no port could be bound.
QString freePort(const QStringList& taken)
{
    for (;;) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            return {};
        const QString port = QString::number(probe.serverPort());
        if (!taken.contains(port))
            return port;
    }
}

// The /proc/<pid>/stat fields after the command: state, parent, group.
bool statOf(pid_t pid, char* state, pid_t* parent, pid_t* group)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = f.readAll();
    // The command stands in parentheses and may itself hold spaces or a ")", so the fields are
    // counted from the last one: "42 (x (y)) S 1 42" gives S, 1 and 42.
    const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 3)
        return false;
    *state = rest.at(0).isEmpty() ? '?' : rest.at(0).at(0);
    *parent = pid_t(rest.at(1).toInt());
    *group = pid_t(rest.at(2).toInt());
    return true;
}

QByteArray commandOf(pid_t pid)
{
    // The arguments are separated by zero bytes: "pg_autoctl\0run\0" becomes "pg_autoctl run". A
    // process that has ended gives an empty text.
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace('\0', ' ').trimmed() : QByteArray();
}

// Live processes (zombies are gone), each with its parent and group.
struct Proc {
    pid_t pid, parent, group;
};
// A snapshot: processes started later are not in it, and one that ends between the listing and the
// read of its stat file is left out.
QList<Proc> processes()
{
    QList<Proc> out;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // /proc also holds entries such as "sys"; those fail the conversion and are passed over.
        const pid_t pid = pid_t(name.toInt(&number));
        char state = '?';
        Proc p{pid, 0, 0};
        if (number && statOf(pid, &state, &p.parent, &p.group) && state != 'Z')
            out << p;
    }
    return out;
}

} // namespace

// Empty when the formation can run here, otherwise the reason for a test to give when it skips.
QString Formation::missing()
{
    for (const QString& file : {QStringLiteral("/usr/bin/pg_autoctl"), kPgCtl,
                                QStringLiteral("/usr/share/postgresql/15/extension/pgautofailover.control")})
        if (!QFile::exists(file))
            return QStringLiteral("pg_auto_failover is not installed (%1; postgresql-15-auto-failover, "
                                  "pg-auto-failover-cli)")
                .arg(file);
    if (::getuid() != 0 || !::getpwnam("postgres"))
        return QStringLiteral("the formation runs as the postgres user, which only root may run as");
    return {};
}

// The nodes go before the monitor. kill() accepts a null why, and returns at once for a node
// without processes.
Formation::~Formation()
{
    for (const char* node : {"a", "b", "monitor"})
        kill(QString::fromLatin1(node), nullptr);
}

// Runs any command as postgres, not only pg_autoctl: args starts with the program, and run()
// passes bash. A command still going after 120 s counts as failed.
bool Formation::autoctl(const QStringList& args, QString* why, QString* out) const
{
    const QString d = m_dir.path();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "env -i" drops the test's own environment, so PG variables set there do not reach the
    // servers. HOME and the XDG folders keep pg_autoctl's configuration and state files inside the
    // temporary folder, apart from other formations on the machine.
    p.start(QStringLiteral("runuser"),
            QStringList{
                QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), QStringLiteral("env"),
                QStringLiteral("-i"), QStringLiteral("HOME=") + d, QStringLiteral("XDG_CONFIG_HOME=%1/config").arg(d),
                QStringLiteral("XDG_DATA_HOME=%1/share").arg(d), QStringLiteral("XDG_RUNTIME_DIR=%1/run").arg(d),
                QStringLiteral("PATH=%1:/usr/bin:/bin").arg(kBin), QStringLiteral("LANG=C.UTF-8")}
                + args);
    const bool finished = p.waitForFinished(120000);
    const QString said = QString::fromUtf8(p.readAll());
    if (out)
        *out = said;
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    // The end of the output is kept, up to 2000 characters, as the final error stands there.
    if (why)
        *why = args.join(QLatin1Char(' ')) + QStringLiteral(": ") + said.right(2000);
    return false;
}

// Connects anew for each call, so it can be repeated while the monitor is still coming up. A
// failed try writes *why and a later success does not clear it: read *why only after a false.
bool Formation::monitorSql(const QString& sql, QString* why) const
{
    rt::DataSource s = one(QStringLiteral("monitor"), QStringLiteral("pg_auto_failover"), QStringLiteral("postgres"));
    rt::Transaction t;
    if (t.connect(rt::dbParmOf(s)) != 0 || t.executeScript(sql) != 0 || t.commit() != 0) {
        if (why)
            *why = sql + QStringLiteral(": ") + t.sqlErrText();
        return false;
    }
    return true;
}

bool Formation::start(QString* why) { return start(why, Options()); }

bool Formation::start(QString* why, const Options& options)
{
    QStringList taken;
    // Each port joins the list before the next is looked for, so the three differ.
    for (QString& p : m_ports)
        taken << (p = freePort(taken));
    const QString d = m_dir.path();
    for (const char* sub : {"config", "share", "run"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    // The temporary folder belongs to the user who made it and is closed to others; without the
    // change of owner, postgres could not enter it.
    const passwd* pg = ::getpwnam("postgres");
    for (const QString& path :
         {d, d + QStringLiteral("/config"), d + QStringLiteral("/share"), d + QStringLiteral("/run")})
        if (!pg || ::chown(path.toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0) {
            *why = QStringLiteral("%1 could not be given to postgres").arg(path);
            return false;
        }
    // Open to its owner alone, as the XDG rules ask of a runtime folder.
    QFile::setPermissions(d + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // pg_autoctl sizes the server for the machine (gigabytes of shared
    // buffers, of WAL kept for a standby): a test's server needs little.
    auto capped = [&](const QString& node) {
        // Appended, because the last entry for a setting in postgresql.conf wins over the earlier
        // ones.
        QFile conf(QStringLiteral("%1/%2/postgresql.conf").arg(d, node));
        // With fsync off the data still outlives a killed server process, since written pages stay
        // with the kernel; only a crash of the whole machine would lose them.
        bool ok = conf.open(QIODevice::Append)
            && conf.write("\nshared_buffers = '32MB'\nwal_keep_size = '128MB'\nmax_connections = 100\n"
                          "effective_cache_size = '256MB'\nmaintenance_work_mem = '32MB'\n")
                > 0
            && (options.fsync || conf.write("fsync = off\n") > 0);
        // The caller's settings are for the data nodes only, and come last so that they win over
        // the sizes above.
        if (node != QLatin1String("monitor"))
            for (const QString& line : options.settings)
                ok = ok && conf.write(line.toUtf8() + '\n') > 0;
        return ok;
    };
    const QStringList common{QStringLiteral("--pgctl"),    kPgCtl,
                             QStringLiteral("--hostname"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--auth"),     QStringLiteral("trust"),
                             QStringLiteral("--no-ssl")};
    // The order matters: "create" lays out the data folder, then the address and sizes are
    // written, and only then is the monitor run. shared_buffers is read at server start, so a
    // later write would have no effect until a restart.
    if (!autoctl(QStringList{QStringLiteral("pg_autoctl"), QStringLiteral("create"), QStringLiteral("monitor"),
                             QStringLiteral("--pgdata"), d + QStringLiteral("/monitor"), QStringLiteral("--pgport"),
                             m_ports[0]}
                     + common,
                 why)
        || !autoctl({QStringLiteral("pg_autoctl"), QStringLiteral("config"), QStringLiteral("set"),
                     QStringLiteral("--pgdata"), d + QStringLiteral("/monitor"),
                     QStringLiteral("postgresql.listen_addresses"), QStringLiteral("127.0.0.1")},
                    why)
        || !capped(QStringLiteral("monitor")) || !run(QStringLiteral("monitor"), why))
        return false;
    // run() returns once the keeper exists, which is before the database answers; this loop
    // bridges the gap, for up to 30 s.
    QDeadlineTimer up(30000);
    while (!monitorSql(QStringLiteral("SELECT 1"), why))
        if (up.hasExpired())
            return false;
        else
            QThread::msleep(200);
    // Set before a data node registers, so that the nodes are judged by these times from the
    // beginning. A reload is enough; the monitor is not restarted.
    if (const std::optional<Times>& t = options.times; t
        && !monitorSql(QStringLiteral("ALTER SYSTEM SET pgautofailover.health_check_period = %1;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_timeout = %2;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_max_retries = %3;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_retry_delay = %4;"
                                      "ALTER SYSTEM SET pgautofailover.node_considered_unhealthy_timeout = %5;"
                                      "ALTER SYSTEM SET pgautofailover.primary_demote_timeout = %6;"
                                      "SELECT pg_reload_conf()")
                           .arg(t->healthCheckPeriod)
                           .arg(t->healthCheckTimeout)
                           .arg(t->healthCheckMaxRetries)
                           .arg(t->healthCheckRetryDelay)
                           .arg(t->nodeConsideredUnhealthyTimeout)
                           .arg(t->primaryDemoteTimeout),
                       why))
        return false;
    // The nodes reach the monitor as autoctl_node, the role that pg_autoctl makes there for them.
    const QString monitor =
        QStringLiteral("postgres://autoctl_node@127.0.0.1:%1/pg_auto_failover?sslmode=disable").arg(m_ports[0]);
    // Index 0 is the monitor, already running; without a standby only node a is made.
    for (int i = 1; i <= (options.standby ? 2 : 1); ++i) {
        const QString node = QString::fromLatin1(kNodes[i]);
        const QString data = d + QLatin1Char('/') + node;
        if (!autoctl(QStringList{QStringLiteral("pg_autoctl"), QStringLiteral("create"), QStringLiteral("postgres"),
                                 QStringLiteral("--pgdata"), data, QStringLiteral("--pgport"), m_ports[i],
                                 QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--name"),
                                 node, QStringLiteral("--dbname"), QStringLiteral("postgres"),
                                 QStringLiteral("--monitor"), monitor}
                         + common,
                     why)
            || (options.times
                && !autoctl({QStringLiteral("pg_autoctl"), QStringLiteral("config"), QStringLiteral("set"),
                             QStringLiteral("--pgdata"), data, QStringLiteral("timeout.network_partition_timeout"),
                             QString::number(options.times->networkPartitionTimeout)},
                            why)))
            return false;
        // The standby copies the primary's settings whole.
        if ((i == 1 && !capped(node)) || !run(node, why))
            return false;
        // Node a must have settled as "single" before b registers: b then joins it as the standby,
        // and the roles are the same in each run.
        if (i == 1 && !waitFor(node, {QStringLiteral("single")}, 60, why))
            return false;
    }
    // b comes first and has longer, as its time includes the copy of a's data. a turns from
    // "single" to "primary" only with a standby at its side.
    return !options.standby
        || (waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, why)
            && waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, why));
}

// The folder half of start(), for use with adopt(), which needs these folders and their owner but
// does not make them.
bool Formation::prepare(QString* why)
{
    const QString d = m_dir.path();
    for (const char* sub : {"config", "share", "run"})
        QDir(d).mkpath(QString::fromLatin1(sub));
    const passwd* pg = ::getpwnam("postgres");
    for (const QString& path :
         {d, d + QStringLiteral("/config"), d + QStringLiteral("/share"), d + QStringLiteral("/run")})
        if (!pg || ::chown(path.toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0) {
            *why = QStringLiteral("%1 could not be given to postgres").arg(path);
            return false;
        }
    QFile::setPermissions(d + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Node a has the caller's port and keeps its own settings. Of the options only times counts here:
// settings, fsync and standby are not read, and b is always made.
bool Formation::adopt(const QString& port, QString* why, const Options& options)
{
    m_ports[1] = port;
    m_ports[0] = freePort({port});
    // Leaves out a's port and the monitor's, since the probes no longer hold either.
    m_ports[2] = freePort({port, m_ports[0]});
    const QString d = m_dir.path();
    const QStringList common{QStringLiteral("--pgctl"),    kPgCtl,
                             QStringLiteral("--hostname"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--auth"),     QStringLiteral("trust"),
                             QStringLiteral("--no-ssl")};
    if (!autoctl(QStringList{QStringLiteral("pg_autoctl"), QStringLiteral("create"), QStringLiteral("monitor"),
                             QStringLiteral("--pgdata"), d + QStringLiteral("/monitor"), QStringLiteral("--pgport"),
                             m_ports[0]}
                     + common,
                 why)
        || !autoctl({QStringLiteral("pg_autoctl"), QStringLiteral("config"), QStringLiteral("set"),
                     QStringLiteral("--pgdata"), d + QStringLiteral("/monitor"),
                     QStringLiteral("postgresql.listen_addresses"), QStringLiteral("127.0.0.1")},
                    why))
        return false;
    // The monitor sized for a test, as start() has it.
    QFile conf(d + QStringLiteral("/monitor/postgresql.conf"));
    if (!conf.open(QIODevice::Append)
        || conf.write("\nshared_buffers = '32MB'\nmax_connections = 100\nfsync = off\n") <= 0) {
        *why = QStringLiteral("the monitor's settings could not be written");
        return false;
    }
    // Closed before the monitor is run: the text may still sit in the file's buffer, and the
    // server reads its settings as it starts.
    conf.close();
    if (!run(QStringLiteral("monitor"), why))
        return false;
    QDeadlineTimer up(30000);
    while (!monitorSql(QStringLiteral("SELECT 1"), why))
        if (up.hasExpired())
            return false;
        else
            QThread::msleep(200);
    // As in start(), the times reach the monitor before either data node registers.
    if (const std::optional<Times>& t = options.times; t
        && !monitorSql(QStringLiteral("ALTER SYSTEM SET pgautofailover.health_check_period = %1;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_timeout = %2;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_max_retries = %3;"
                                      "ALTER SYSTEM SET pgautofailover.health_check_retry_delay = %4;"
                                      "ALTER SYSTEM SET pgautofailover.node_considered_unhealthy_timeout = %5;"
                                      "ALTER SYSTEM SET pgautofailover.primary_demote_timeout = %6;"
                                      "SELECT pg_reload_conf()")
                           .arg(t->healthCheckPeriod)
                           .arg(t->healthCheckTimeout)
                           .arg(t->healthCheckMaxRetries)
                           .arg(t->healthCheckRetryDelay)
                           .arg(t->nodeConsideredUnhealthyTimeout)
                           .arg(t->primaryDemoteTimeout),
                       why))
        return false;
    const QString monitor =
        QStringLiteral("postgres://autoctl_node@127.0.0.1:%1/pg_auto_failover?sslmode=disable").arg(m_ports[0]);
    // As in start(), a has to be "single" before b is created, but nothing is written to a's
    // postgresql.conf here.
    for (int i = 1; i <= 2; ++i) {
        const QString node = QString::fromLatin1(kNodes[i]);
        const QString data = d + QLatin1Char('/') + node;
        if (!autoctl(QStringList{QStringLiteral("pg_autoctl"), QStringLiteral("create"), QStringLiteral("postgres"),
                                 QStringLiteral("--pgdata"), data, QStringLiteral("--pgport"), m_ports[i],
                                 QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--name"),
                                 node, QStringLiteral("--dbname"), QStringLiteral("postgres"),
                                 QStringLiteral("--monitor"), monitor}
                         + common,
                     why)
            || (options.times
                && !autoctl({QStringLiteral("pg_autoctl"), QStringLiteral("config"), QStringLiteral("set"),
                             QStringLiteral("--pgdata"), data, QStringLiteral("timeout.network_partition_timeout"),
                             QString::number(options.times->networkPartitionTimeout)},
                            why))
            || !run(node, why))
            return false;
        // Only a is waited for inside the loop; b's state is checked below, together with a's
        // change to "primary".
        if (i == 1 && !waitFor(node, {QStringLiteral("single")}, 60, why))
            return false;
    }
    return waitFor(QStringLiteral("b"), {QStringLiteral("secondary")}, 90, why)
        && waitFor(QStringLiteral("a"), {QStringLiteral("primary")}, 30, why);
}

namespace {

// The keeper's supervisor of a node: the leader of its process group.
pid_t keeperOf(const QString& data)
{
    // The whole command line has to match, so another node's keeper, with a different data folder,
    // is not taken. A child just forked can still show the same line, but it does not lead the
    // group.
    const QByteArray wanted = "pg_autoctl run --pgdata " + data.toLocal8Bit();
    for (const Proc& p : processes())
        if (p.pid == p.group && commandOf(p.pid) == wanted)
            return p.pid;
    return 0;
}

} // namespace

// Starts the keeper in the background through a shell, which returns at once; its output goes to
// "<data>.log". In "bash -c" the first word after the script is $0, here "run", so the data folder
// arrives as $1.
bool Formation::run(const QString& node, QString* why)
{
    const QString data = m_dir.path() + QLatin1Char('/') + node;
    // Its own session and process group: the machine it stands for.
    if (!autoctl({QStringLiteral("bash"), QStringLiteral("-c"),
                  QStringLiteral("setsid pg_autoctl run --pgdata \"$1\" >> \"$1.log\" 2>&1 < /dev/null &"),
                  QStringLiteral("run"), data},
                 why))
        return false;
    // Kept: the group outlives its leader (a keeper ended alone).
    QDeadlineTimer started(10000);
    // The shell may return before setsid has become pg_autoctl, so the lookup is repeated, for up
    // to 10 s. The pid found is also the group's number, and processesOf() goes by it from here
    // on.
    while ((m_groups[indexOf(node)] = keeperOf(data)) == 0)
        if (started.hasExpired()) {
            *why = QStringLiteral("the keeper of %1 did not start").arg(node);
            return false;
        } else
            QThread::msleep(20);
    return true;
}

namespace {

// A killed process keeps its /proc entry as a zombie until its parent collects it. Counted as
// alive, it would keep kill() waiting for something already dead.
bool alive(pid_t pid)
{
    char state = '?';
    pid_t parent = 0, group = 0;
    return statOf(pid, &state, &parent, &group) && state != 'Z';
}

// The postmaster's pid, by the first line of its pid file (0: none).
pid_t postmasterOf(const QString& data)
{
    QFile f(data + QStringLiteral("/postmaster.pid"));
    // A killed server leaves its pid file behind, so the number counts only while a process of
    // that pid lives.
    const pid_t pid = f.open(QIODevice::ReadOnly) ? pid_t(f.readLine().trimmed().toInt()) : 0;
    return pid > 0 && alive(pid) ? pid : 0;
}

} // namespace

// The keeper's group alone is not the node: PostgreSQL's backends,
// walsender and walwriter each run in a session of their own, children of
// the postmaster. The postmaster first, so that it starts no more.
QList<pid_t> Formation::processesOf(const QString& node) const
{
    // Still the keeper's group after endKeeper(), so what is left of that group is found as well.
    const pid_t group = m_groups[indexOf(node)];
    const QList<Proc> all = processes();
    QList<pid_t> out;
    if (const pid_t postmaster = postmasterOf(m_dir.path() + QLatin1Char('/') + node))
        out << postmaster;
    // Group 0 means that no keeper is recorded; without this check, kernel threads, which show
    // group 0, would be taken for the node's.
    for (const Proc& p : all)
        if (group != 0 && p.group == group && !out.contains(p.pid))
            out << p.pid;
    // The list grows while it is walked, so children of children are found too: postmaster 100
    // adds backend 120, and when 120's turn comes it adds its own child 130.
    for (qsizetype i = 0; i < out.size(); ++i)
        for (const Proc& p : all)
            if (p.parent == out.at(i) && !out.contains(p.pid))
                out << p.pid;
    return out;
}

// Ends the node like a machine losing power: SIGKILL leaves no process time for a clean shutdown.
// A node with nothing running counts as success.
bool Formation::kill(const QString& node, QString* why)
{
    const int at = indexOf(node);
    // Kept: a child whose postmaster is gone has init for its parent.
    QList<pid_t> pids = processesOf(node);
    if (pids.isEmpty()) {
        m_groups[at] = 0;
        m_frozen[at].clear();
        return true;
    }
    QDeadlineTimer gone(20000);
    for (;;) {
        // Looked up again on each pass, to catch processes forked since the last one.
        for (const pid_t pid : processesOf(node))
            if (!pids.contains(pid))
                pids << pid;
        // Counts those alive before this pass's signals, so success takes a pass that finds none,
        // not merely signals sent. The wait ends after 20 s.
        qsizetype left = 0;
        for (const pid_t pid : std::as_const(pids))
            if (alive(pid)) {
                ::kill(pid, SIGKILL);
                ++left;
            }
        if (left == 0) {
            m_groups[at] = 0;
            // SIGKILL ends stopped processes too, so the list is emptied: a later thaw() must not
            // signal pids that the system may have given to others.
            m_frozen[at].clear();
            return true;
        }
        if (gone.hasExpired()) {
            if (why)
                *why = QStringLiteral("%1 process(es) of %2 left after kill -KILL").arg(left).arg(node);
            return false;
        }
        QThread::msleep(50);
    }
}

// Makes the node hang instead of die: its processes keep their connections open but answer
// nothing, where kill() would have the kernel close them. thaw() undoes it.
bool Formation::freeze(const QString& node, QString* why)
{
    const int at = indexOf(node);
    QList<pid_t>& stopped = m_frozen[at];
    // Again until every process found is stopped: one forked meanwhile is
    // found by its parent at the next pass.
    QDeadlineTimer still(10000);
    for (;;) {
        bool more = false;
        for (const pid_t pid : processesOf(node)) {
            char state = '?';
            pid_t parent = 0, group = 0;
            // A process stopped by this pass asks for another one, so success takes at least one
            // pass that finds nothing new. Processes already held by holdReplication() are in the
            // list and are only checked.
            if (!stopped.contains(pid)) {
                ::kill(pid, SIGSTOP);
                stopped << pid;
                more = true;
            } else if (statOf(pid, &state, &parent, &group) && state != 'T' && state != 't' && state != 'Z') {
                more = true;
            }
        }
        // The list is still empty after a full pass only when the node has no processes, so there
        // is nothing to freeze.
        if (stopped.isEmpty()) {
            *why = QStringLiteral("%1 has no processes to stop").arg(node);
            return false;
        }
        if (!more)
            return true;
        if (still.hasExpired()) {
            *why = QStringLiteral("%1's processes did not all stop").arg(node);
            return false;
        }
        QThread::msleep(10);
    }
}

// Lets go on whatever freeze() or holdReplication() stopped on this node; the two share one list,
// so they cannot be undone separately.
bool Formation::thaw(const QString& node, QString* why)
{
    QList<pid_t>& stopped = m_frozen[indexOf(node)];
    if (stopped.isEmpty()) {
        *why = QStringLiteral("%1 has no processes to let go on").arg(node);
        return false;
    }
    for (const pid_t pid : std::as_const(stopped))
        ::kill(pid, SIGCONT);
    // Emptied so that the next freeze() signals these processes anew instead of taking them for
    // stopped.
    stopped.clear();
    return true;
}

// Stops only the processes that send WAL to a standby: the server goes on answering its clients
// while the standby gets nothing new. thaw() lets them go on.
bool Formation::holdReplication(const QString& node, QString* why)
{
    QList<pid_t>& stopped = m_frozen[indexOf(node)];
    const qsizetype before = stopped.size();
    // PostgreSQL puts the role of a process into its title, as in "postgres: walsender ...", and
    // that is what cmdline shows.
    for (const pid_t pid : processesOf(node))
        if (commandOf(pid).contains(" walsender ") && !stopped.contains(pid)) {
            ::kill(pid, SIGSTOP);
            stopped << pid;
        }
    // Compared with the size before, as the list may already hold processes: a second call that
    // finds no new walsender fails.
    if (stopped.size() == before) {
        *why = QStringLiteral("%1 has no walsender to hold").arg(node);
        return false;
    }
    return true;
}

// Ends the keeper's supervisor and its node-active service and leaves PostgreSQL running, with
// nobody to report for it or change its role. The supervisor goes first, since it would start the
// service again.
bool Formation::endKeeper(const QString& node, QString* why)
{
    const pid_t keeper = m_groups[indexOf(node)];
    pid_t active = 0;
    for (const Proc& p : processes())
        if (p.parent == keeper && commandOf(p.pid).startsWith("pg_autoctl: node active"))
            active = p.pid;
    // Both must be found before either is signalled, so a failure here leaves the node as it was.
    if (keeper == 0 || active == 0) {
        *why = QStringLiteral("no keeper with its node-active service for %1").arg(node);
        return false;
    }
    ::kill(keeper, SIGKILL);
    ::kill(active, SIGKILL);
    return true;
}

// Returns once the monitor has taken the order, not when the roles have changed; waitFor() or
// nodeIn() tells when they have.
bool Formation::failover(QString* why)
{
    return monitorSql(QStringLiteral("SELECT pgautofailover.perform_failover()"), why);
}

// One "name:reported/goal" for each node in the order of registration, as in "a:primary/primary
// b:secondary/secondary". When the monitor cannot be asked, the error stands there in angle
// brackets, so that waitFor() can go on polling and show it in its message.
QString Formation::states() const
{
    rt::DataSource s = one(QStringLiteral("monitor"), QStringLiteral("pg_auto_failover"), QStringLiteral("postgres"));
    rt::Transaction t;
    rt::RowSet rows;
    if (t.connect(rt::dbParmOf(s)) != 0
        || t.select(QStringLiteral("SELECT nodename, reportedstate::text, goalstate::text FROM pgautofailover.node "
                                   "ORDER BY nodeid"),
                    {}, rows)
            != 0)
        return QStringLiteral("<%1>").arg(t.sqlErrText());
    QStringList out;
    // Rows and columns count from 1: 1 is the name, 2 the reported state, 3 the goal.
    for (int r = 1; r <= rows.rowCount(); ++r)
        out << rows.value(r, 1).toString() + QLatin1Char(':') + rows.value(r, 2).toString() + QLatin1Char('/')
                + rows.value(r, 3).toString();
    return out.join(QLatin1Char(' '));
}

// The first node settled in one of the wanted states; empty when there is none at the moment, as
// it asks only once.
QString Formation::nodeIn(const QStringList& wanted) const
{
    for (const QString& n : states().split(QLatin1Char(' '))) {
        const QStringList parts = n.split(QRegularExpression(QStringLiteral("[:/]")));
        // Settled means that the reported state is the goal: "a:primary/primary" counts as
        // primary, while "a:primary/draining" is on its way to another state and matches nothing.
        if (parts.size() == 3 && parts.at(1) == parts.at(2) && wanted.contains(parts.at(1)))
            return parts.at(0);
    }
    return {};
}

// Applies the same rule as nodeIn() to one node, asking every 200 ms. The states are read before
// the clock is looked at, so there is at least one try even with 0 seconds.
bool Formation::waitFor(const QString& node, const QStringList& wanted, int seconds, QString* why) const
{
    QDeadlineTimer until(seconds * 1000);
    for (;;) {
        for (const QString& n : states().split(QLatin1Char(' '))) {
            const QStringList parts = n.split(QRegularExpression(QStringLiteral("[:/]")));
            if (parts.size() == 3 && parts.at(0) == node && parts.at(1) == parts.at(2) && wanted.contains(parts.at(1)))
                return true;
        }
        if (until.hasExpired()) {
            if (why)
                *why = QStringLiteral("%1 not %2 within %3 s: %4")
                           .arg(node, wanted.join(QLatin1Char('|')))
                           .arg(seconds)
                           .arg(states());
            return false;
        }
        QThread::msleep(200);
    }
}

QString Formation::port(const QString& node) const
{
    const int i = indexOf(node);
    return i < 0 ? QString() : m_ports[i];
}

// Both nodes in one data source, for a client that tries the hosts in turn. They share an address,
// so the ports carry the order: with a on 5001 and b on 5002, the order b, a gives "5002,5001".
rt::DataSource Formation::pair(const QString& database, const QString& user, const QStringList& order) const
{
    // Node a serves only as a template for the database, user and SSL mode; its host and port are
    // replaced below.
    rt::DataSource s = one(QStringLiteral("a"), database, user);
    s.host = QStringLiteral("127.0.0.1,127.0.0.1");
    s.port = port(order.value(0)) + QLatin1Char(',') + port(order.value(1));
    return s;
}

rt::DataSource Formation::one(const QString& node, const QString& database, const QString& user) const
{
    rt::DataSource s;
    s.server = true;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port(node);
    s.database = database;
    s.user = user;
    // The nodes are created with --no-ssl, so there is no encryption to ask for.
    s.sslMode = QStringLiteral("disable");
    return s;
}

} // namespace tarvo::test
