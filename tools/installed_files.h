#pragma once

// Where the console finds what it lays out (db/, program/), and copying a
// folder of them.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tarvo::dw {

// The project folder two folders above the console (build/bin/tarvo-dw);
// an installed console (<prefix>/lib/tarvo/tarvo-dw) reads the files
// installed beside it in <prefix>/share/tarvo.
inline QString sourceFolder()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString project = bin.absoluteFilePath(QStringLiteral("../.."));
    if (QFileInfo(QDir(project).filePath(QStringLiteral("db/schema.sql"))).isFile())
        return QDir::cleanPath(project);
    return QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../../share/tarvo")));
}

// Copies the files and folders below from into to; keepExisting leaves a
// file that is already there as it is (a user's own copy), otherwise such a
// file fails the copy.
inline bool copyFolder(const QString& from, const QString& to, bool keepExisting = false)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!(keepExisting && QFileInfo::exists(target)) && !QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

} // namespace tarvo::dw
