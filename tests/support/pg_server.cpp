/*
 * Runs a throwaway PostgreSQL server for a test by calling the start-postgres script and, for TLS,
 * openssl as child processes. start() settles the folder, certificates and port before it launches
 * the script, and the server folder and port it stores are what restart(), the destructor and the
 * connection sources later use. superuser() and overTcp() only fill in connection settings, while
 * admin() opens a connection of its own for each call.
 */
#include "tests/support/pg_server.h"

#include "runtime/sql/transaction.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>

namespace tarvo::test {

namespace {

QString script() { return QString::fromUtf8(TARVO_SOURCE_DIR) + QStringLiteral("/scripts/start-postgres"); }

// Waits up to 120 seconds. Success needs a normal exit with code 0, and only a failure writes
// *why, with the command line and its output. *code becomes -1 when the program did not start or
// did not finish in time, so it cannot be mistaken for an exit code of the script.
bool run(const QString& program, const QStringList& args, QString* why, int* code = nullptr, const QString& dir = {})
{
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    if (code)
        *code = finished ? p.exitCode() : -1;
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (why)
        *why = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return false;
}

// A port of 127.0.0.1 that nothing listens on now.
QString freePort()
{
    // Port 0 lets the system choose. The probe stops listening when it goes out of scope, which
    // leaves the number free for the server to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        return {};
    return QString::number(probe.serverPort());
}

} // namespace

TestServer::~TestServer()
{
    if (m_started)
        run(script(), {QStringLiteral("stop"), m_server}, nullptr);
}

bool TestServer::start(bool tcp, bool tls, QString* why, bool* missing)
{
    if (missing)
        *missing = false;
    // From here on why is written without a null check, so callers must pass one; missing may be
    // null.
    if (!m_dir.isValid()) {
        *why = QStringLiteral("no temporary folder");
        return false;
    }
    // The server's own user (when the tests run as root) passes through to its folder.
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QStringList args{QStringLiteral("start"), m_dir.filePath(QStringLiteral("server"))};
    if (tls) {
        // An authority of its own, and a certificate of it for "localhost"
        // alone, so that a client asking for 127.0.0.1 finds it wrong.
        const QString d = m_dir.path();
        QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=DNS:localhost\n") < 0) {
            *why = QStringLiteral("cannot write the certificate extensions");
            return false;
        }
        // Closed before openssl runs, so that the buffered line is on disk when the signing step
        // reads it.
        ext.close();
        const QString openssl = QStringLiteral("openssl");
        // The order matters: the last command signs server.csr with the ca.crt and ca.key made
        // before it. The bare file names resolve because each command runs in d, and -nodes leaves
        // the keys without a passphrase.
        if (!run(openssl,
                 {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
                  "-subj", "/CN=Tarvo test authority"},
                 why, nullptr, d)
            || !run(openssl,
                    {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=localhost"},
                    why, nullptr, d)
            || !run(openssl,
                    {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.crt", "-days", "2", "-extfile", "server.ext"},
                    why, nullptr, d))
            return false;
    }
    // TLS implies TCP: start(false, true, ...) passes both --tcp and --ssl.
    if (tcp || tls) {
        m_port = freePort();
        if (m_port.isEmpty()) {
            *why = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        args << QStringLiteral("--tcp") << m_port;
    } else {
        m_port = QStringLiteral("5432");
    }
    if (tls)
        args << QStringLiteral("--ssl") << m_dir.filePath(QStringLiteral("server.crt"))
             << m_dir.filePath(QStringLiteral("server.key"));
    m_server = args.at(1);
    int code = 0;
    if (!run(script(), args, why, &code)) {
        // Only the script's exit code 2 counts as missing; a time-out, reported as -1, is an
        // ordinary failure.
        if (missing)
            *missing = code == 2;
        return false;
    }
    m_started = true;
    return true;
}

bool TestServer::restart(QString* why) { return run(script(), {QStringLiteral("restart"), m_server}, why); }

// The host is the server's folder rather than a network name, and no password is set.
rt::DataSource TestServer::superuser(const QString& database) const
{
    rt::DataSource s;
    s.server = true;
    s.host = m_server;
    s.port = m_port;
    s.user = QStringLiteral("tarvo_test");
    s.database = database;
    return s;
}

rt::DataSource TestServer::overTcp(const QString& host, const QString& database, const QString& user,
                                   const QString& password, const QString& sslMode) const
{
    rt::DataSource s;
    s.server = true;
    s.host = host;
    s.port = m_port;
    s.database = database;
    s.user = user;
    s.password = password;
    s.sslMode = sslMode;
    if (sslMode.startsWith(QLatin1String("verify")))
        s.sslRootCert = caFile();
    return s;
}

bool TestServer::admin(const QString& sql, QString* why) const
{
    rt::Transaction t;
    // Statements such as CREATE DATABASE are refused inside a transaction block, hence autocommit.
    t.setAutoCommit(true);
    if (t.connect(rt::dbParmOf(superuser(QStringLiteral("postgres")))) != 0 || t.execute(sql) == -1) {
        if (why)
            *why = t.sqlErrText();
        return false;
    }
    return true;
}

} // namespace tarvo::test
