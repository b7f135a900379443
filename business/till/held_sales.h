#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>

namespace rt {
class DataStore;
}

namespace bizcore {

// Held till sales: each one a text file "mmdd-hhmmss.txt" in the folder
// "BillFile" of the program folder, one line per sale line with the grid's
// columns in layout order, tab-separated, no heading. Texts are escaped as
// till_text.h says (the mark on the first line); numbers and dates in their
// plain forms; null is empty. A sale held with its head (the member and the
// salesman) carries it before its lines, a line "#name TAB value" each,
// which no line of the grid's columns can be taken for.
class HeldSaleStore {
public:
    // folder: "" for gs_path\BillFile.
    explicit HeldSaleStore(const QString& folder = QString());

    QString folder() const { return m_folder; }
    // The name a hold at that moment takes: "mmdd-hhmmss.txt".
    static QString fileName(const QDateTime& at);

    // The head values of a held sale, by name, in the order written.
    using Head = QList<std::pair<QString, QString>>;

    struct Result {
        bool ok = false;
        QString path;  // the file written or read
        QString error; // why not, naming the file
        int rows = 0;
        Head head; // what load and recall read beside the lines
        // The head's value of name, "" when the file holds none.
        QString held(const char* name) const
        {
            for (const auto& [key, value] : head)
                if (key == QLatin1String(name))
                    return value;
            return QString();
        }
    };

    // Writes the rows of lines into a new file named for `at` (the next free
    // second when that name is taken; the folder made when missing), then
    // empties lines. An empty grid writes nothing (ok, no path). A failed
    // write keeps the rows and leaves no file.
    Result hold(rt::DataStore& lines, const QDateTime& at, const Head& head = {});

    // Replaces the rows of lines with those of the file and deletes it. A
    // file that cannot be read or parsed is kept and lines stay as they are.
    Result recall(const QString& path, rt::DataStore& lines);

    // Replaces the rows of lines with those of a sale-line file, which
    // stays; one that cannot be read or parsed leaves lines as they are.
    static Result load(const QString& path, rt::DataStore& lines);
    // Writes every row of lines to path (an empty file for none), replacing
    // the file whole; the folder is made when missing.
    static Result write(const QString& path, const rt::DataStore& lines, const Head& head = {});

    // The held files' full paths, by name.
    QStringList list() const;

private:
    QString m_folder;
};

} // namespace bizcore
