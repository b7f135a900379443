#pragma once

#include <QDateTime>
#include <QString>

namespace backup {

// Source and target of the backup on exit for the "Server" setting, as the
// scripts spell paths: "" and "localhost" take the program folder's
// "\DataBase\DataBase.mdb", another value names the shared folder.
struct Files {
    QString source;
    QString target;
};
Files backupFiles(const QString& server, const QString& currentDirectory, const QDateTime& moment);

// Copies the database source into a new file target under SQLite's read
// lock (its online backup for a WAL database), so that a writer of this or
// another client cannot leave a torn copy; the copy is synced before it gets
// its name. The folder of target is made when missing; an existing target
// is never replaced. False with the reason in *error.
bool backupDatabase(const QString& source, const QString& target, QString* error);

} // namespace backup
