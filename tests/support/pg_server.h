#pragma once

#include "runtime/sql/data_source.h"

#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// A database server of a test's own (scripts/start-postgres in a temporary
// folder), for what the shared one of the second pass must not see: a
// restart, a frozen backend, TLS on a port of 127.0.0.1. Stopped and removed
// with the object. Its superuser reaches it on the socket only; logins made
// by a test log in on the port with their password.
class TestServer {
public:
    TestServer() = default;
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Starts it, with tcp listening on a free port of 127.0.0.1, with tls
    // offering a certificate for "localhost" (only) signed by an authority
    // made here (caFile()). False with *why; *missing when the server
    // packages are not installed (a test then skips).
    bool start(bool tcp, bool tls, QString* why, bool* missing = nullptr);
    bool restart(QString* why);

    // The superuser on the socket, for database; a login on the port.
    rt::DataSource superuser(const QString& database) const;
    rt::DataSource overTcp(const QString& host, const QString& database, const QString& user, const QString& password,
                           const QString& sslMode = {}) const;
    // A statement as the superuser on the maintenance database (CREATE
    // ROLE, DROP DATABASE …); false with *why.
    bool admin(const QString& sql, QString* why = nullptr) const;

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_server; // where the server lives (start-postgres removes it)
    QString m_port;
    bool m_started = false;
};

} // namespace tarvo::test
