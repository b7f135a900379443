#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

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

enum class Overwrite { Done, Failed, NotPossible };

// Replaces the content of the live database file target by the database
// file source in place, under SQLite's exclusive lock and behind a rollback
// journal in SQLite's own format that holds every old page and is synced
// before the file is touched: a crash or power cut at any point leaves the
// old content, which the next connection of any client restores from the
// journal, or the new one whole. The file keeps its inode, so that clients
// connected to it read the new content with their next statement.
// NotPossible (nothing touched) for a WAL database, different page sizes or
// a file that cannot be written in place; the caller copies another way
// then. afterStep (tests) runs between parts of the copy; false from it
// stops as a crash would and lets SQLite roll the journal back.
Overwrite overwriteDatabase(const QString& source, const QString& target, QString* error,
                            const std::function<bool()>& afterStep = {});

} // namespace backup
