#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace upd {

// The one rule both programs apply to a package row before a file is
// fetched, checked or installed. Each function answers "" when the value
// passes, else the reason in the words the windows show.

// A bare file name: not empty, no "/", "\", ":" or NUL, not "." or "..".
QString fileNameFault(const QString& name);
// "" or "\" (the program folder) or "\a\b\" (folders below it): no "..",
// no drive letter, no "\\server" and no absolute path.
QString filePathFault(const QString& filePath);

// Looks names up in folders without regard to case, each folder read once
// (a package of thousands of files would read a folder for every file
// otherwise). For one check of a package: files made meanwhile are not seen.
class FolderLookup {
public:
    // The entry of dir named name, matched exactly, else without regard to
    // case; "" when there is none.
    QString find(const QString& dir, const QString& name);
    QString canonical(const QString& path);

private:
    struct Folder {
        QSet<QString> exact;
        QHash<QString, QString> lower;
    };
    QHash<QString, Folder> m_folders;
    QHash<QString, QString> m_canonical;
};

// Where a row's file goes below the program folder. Existing folders are
// found without regard to case, with their links resolved, and must stay
// inside the program folder; folders from the first missing one on are
// listed in missing (outermost first), to be made by the installer. An
// existing file is found without regard to case too.
struct Target {
    QString path;        // absolute path of the file
    QString fault;       // "" when the row may be installed there
    QStringList missing; // absolute paths of the folders still to make
    bool exists = false; // a file or folder of that name is there
};
Target resolveTarget(const QString& programFolder, const QString& filePath, const QString& fileName,
                     FolderLookup* lookup = nullptr);

// The entry of folder named name, matched exactly, else without regard to
// case; folder + "/" + name when there is none.
QString entryPath(const QString& folder, const QString& name);

// fileNameFault and filePathFault, then resolveTarget's own.
QString rowFault(const QString& programFolder, const QString& filePath, const QString& fileName);

} // namespace upd
