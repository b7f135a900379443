#pragma once

#include <QList>
#include <QString>

namespace rt {
class DataStore;
}

namespace upd {

// One row of "UpGrade\file.txt" or "UpGrade\upgrade.txt", values trimmed.
struct PackageRow {
    QString url;
    QString fileName;
    QString filePath;
    QString ver;
};

// The reserved name of the row that closes a complete package.
inline constexpr char EndMarker[] = "end";

// Registers the layout dw_upgrade (compiled into this library) once.
void registerLayouts();

// The store's rows, each value trimmed.
QList<PackageRow> packageRows(const rt::DataStore& list);
PackageRow packageRow(const rt::DataStore& list, int row);
// Appends a row at the end and accepts it.
void appendRow(rt::DataStore& list, const PackageRow& row);
// Empties the store, then reads a list file into it (UTF-8, or GB18030 or
// UTF-16 with a BOM, as other installations wrote it). The rows read, or
// -1 when the file cannot be read.
int loadList(rt::DataStore& list, const QString& path);
// Writes every row as tab text without a heading, in UTF-8, replacing the
// file at once: a reader sees the old list or the new one, never half.
bool saveList(const rt::DataStore& list, const QString& path);
// The first row whose FileName is exactly name (case counts), else 0.
int findFileName(const rt::DataStore& list, const QString& name);
// Two rows of one FileName (without regard to case, as the program folder
// is looked up) fetch and install over each other: the first such pair
// named with its row numbers, "" when every name is once.
QString repeatedFileName(const QList<PackageRow>& rows);

} // namespace upd
