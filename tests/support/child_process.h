#pragma once

// A test program started again as a child of itself in a mode of its own
// (a till, a writer, a save to be killed), told what to do through the
// environment: <prefix>_CHILD (the mode), <prefix>_DB, <prefix>_ARGS.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <optional>

namespace tarvo::test {

struct ChildCall {
    QString mode, db;
    QStringList args;
};

// The child's call in main(); none in the test program itself.
inline std::optional<ChildCall> childCall(const QString& prefix)
{
    const QString mode = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("_CHILD")));
    if (mode.isEmpty())
        return std::nullopt;
    return ChildCall{mode, qEnvironmentVariable(qPrintable(prefix + QStringLiteral("_DB"))),
                     qEnvironmentVariable(qPrintable(prefix + QStringLiteral("_ARGS"))).split(QLatin1Char(' '))};
}

inline QProcess* startChild(QObject* parent, const QString& prefix, const ChildCall& call)
{
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(prefix + QStringLiteral("_CHILD"), call.mode);
    env.insert(prefix + QStringLiteral("_DB"), call.db);
    env.insert(prefix + QStringLiteral("_ARGS"), call.args.join(QLatin1Char(' ')));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(), {});
    return p;
}

// Tells a child waiting on its standard input to go, and kills it (kill -9)
// delayUs later; true once it is gone.
inline bool killAfterGo(QProcess* p, int delayUs)
{
    p->write("go\n");
    p->waitForBytesWritten(1000);
    QThread::usleep(delayUs);
    ::kill(pid_t(p->processId()), SIGKILL);
    return p->waitForFinished(60000);
}

} // namespace tarvo::test
