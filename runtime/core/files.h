#pragma once

#include <QString>
#include <QStringList>

namespace rt {

// File and folder built-ins. Every path goes through resolvePath(), so the
// scripts' Windows paths work as written.

bool fileExists(const QString& path); // a file, not a folder
bool fileDelete(const QString& path); // true when a file was deleted
// Never replaces: 1 copied, -1 the source cannot be read, -2 the target
// exists or cannot be written (a partly written target is removed).
int fileCopy(const QString& source, const QString& target);
qint64 fileLength(const QString& path); // -1 when there is no such file

bool directoryExists(const QString& path);
// One level, as the runtime did: 1 created, -1 exists already or cannot be made.
int createDirectory(const QString& path);
QString currentDirectory();
int changeDirectory(const QString& path); // 1 or -1

// Names (without folder) of the files matching the last component of the
// pattern ("BillFile\*.txt"), without regard to case; folders and hidden
// files are left out; sorted by name. A missing folder gives an empty list.
QStringList directoryList(const QString& pattern);

} // namespace rt
