#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rt {
class DataStore;
}

namespace bizcore {

// Held till sales: each one a text file "mmdd-hhmmss.txt" in the folder
// "BillFile" of the program folder, one line per sale line with the grid's
// columns in layout order, tab-separated, no heading. Texts are escaped as
// till_text.h says; numbers and dates in their plain forms; null is empty.
class HeldSaleStore {
public:
    // folder: "" for gs_path\BillFile.
    explicit HeldSaleStore(const QString& folder = QString());

    QString folder() const { return m_folder; }
    // The name a hold at that moment takes: "mmdd-hhmmss.txt".
    static QString fileName(const QDateTime& at);

    struct Result {
        bool ok = false;
        QString path;  // the file written or read
        QString error; // why not, naming the file
        int rows = 0;
    };

    // Writes the rows of lines into a new file named for `at` (the next free
    // second when that name is taken; the folder made when missing), then
    // empties lines. An empty grid writes nothing (ok, no path). A failed
    // write keeps the rows and leaves no file.
    Result hold(rt::DataStore& lines, const QDateTime& at);

    // Replaces the rows of lines with those of the file and deletes it. A
    // file that cannot be read or parsed is kept and lines stay as they are.
    Result recall(const QString& path, rt::DataStore& lines);

    // Replaces the rows of lines with those of a sale-line file, which
    // stays; one that cannot be read or parsed leaves lines as they are.
    static Result load(const QString& path, rt::DataStore& lines);
    // Writes every row of lines to path (an empty file for none), replacing
    // the file whole; the folder is made when missing.
    static Result write(const QString& path, const rt::DataStore& lines);

    // The held files' full paths, by name.
    QStringList list() const;

    // One grid row as a line of the file, and back (false: the line does
    // not fit the grid's columns; *why says which field).
    static QString formatRow(const rt::DataStore& lines, int row);
    static bool parseLine(QStringView line, rt::DataStore& lines, int row, QString* why = nullptr);

private:
    QString m_folder;
};

} // namespace bizcore
