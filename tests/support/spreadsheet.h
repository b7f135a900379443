#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace tarvo::test {

// A workbook written by a real spreadsheet program: csv (UTF-8) converted by
// gnumeric's ssconvert into dir/name, its kind taken from the extension
// (.xls, .xlsx). "" when ssconvert is missing or failed.
inline QString ssconvertWorkbook(const QTemporaryDir& dir, const QByteArray& csv, const QString& name)
{
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    if (ssconvert.isEmpty())
        return {};
    QFile f(dir.filePath(QStringLiteral("in.csv")));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(csv);
    f.close();
    QFile::remove(dir.filePath(name));
    QProcess p;
    p.start(ssconvert, {QStringLiteral("--import-encoding=UTF-8"), dir.filePath(QStringLiteral("in.csv")),
                        dir.filePath(name)});
    p.waitForFinished(120000);
    return QFile::exists(dir.filePath(name)) ? dir.filePath(name) : QString();
}

} // namespace tarvo::test
