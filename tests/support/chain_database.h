#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvo::test {

// A chain's database with the shops "1" and "2", made as `tarvo-dw newdb
// --chain` and `--shop` make it: on the tests' server (TARVO_TEST_PG) its
// owner, office and shop logins are real and row-level security holds them;
// otherwise a file in a folder of its own, which every "login" opens whole.
// Dropped, with its logins, with the object.
class ChainDatabase {
public:
    ChainDatabase() = default;
    ~ChainDatabase();
    ChainDatabase(const ChainDatabase&) = delete;
    ChainDatabase& operator=(const ChainDatabase&) = delete;

    // demo: the chain's demo rows. False with *why.
    bool create(bool demo, QString* why);

    bool onServer() const { return !m_database.isEmpty(); }
    QString database() const { return m_database; }
    // What a transaction connects with: as the owner (set-up), the office,
    // or a shop's login ("1", "2"). The file's path on a file.
    QString ownerParm() const;
    QString officeParm() const;
    QString shopParm(const QString& shop) const;
    // The libpq connection string of a login on the server.
    QString libpqInfo(const QString& login) const;
    QString shopLogin(const QString& shop) const;
    QString officeLogin() const;
    QString file() const { return m_dir.filePath(QStringLiteral("Database/Database.mdb")); }

private:
    QString parmAs(const QString& login) const;
    QTemporaryDir m_dir;
    QString m_database;
};

// Run as the superuser in a chain's database: each function, view and
// catalog table open to every login as the server's own set-up left it
// (pg_init_privs; a function without a row there is every login's), as a
// chain made before the shops lost the server's activity views had them;
// the large-object functions stay closed, as the office's remedy has them.
QString chainViewsAsMadeBefore();

} // namespace tarvo::test
