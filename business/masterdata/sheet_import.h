#pragma once

#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace rt {
class WorkbookReader;
}

// The spreadsheet import of the master-data lists (suppliers, and the
// product and customer imports to move onto it): the first sheet of a .xls
// or .xlsx file read by rt::WorkbookReader, one table row per sheet row,
// all in one unit of work.
//
// Rows are read from firstRow down to the first row without a code; that
// row is not imported (counted as skipped when it holds anything else).
// With stopAtEmptyCode false every row of the sheet is read: a row without
// a code is skipped, and counted unless it is blank throughout.
// A row is skipped and counted when its name is blank or its code occurs
// earlier in the file or in the table (codes compare without regard to
// case, as the code columns do). Keys are the table's largest IID + 1,
// counting up per stored row (or per row read: keyPerSheetRow). A refused
// insert rolls the whole run back, and so does a number column whose cell
// holds text that is no number (sheetNumber below).

namespace bizcore {

class SheetImport {
public:
    struct Column {
        QString table;       // the table column
        int sheet = 0;       // the sheet column (from 1); 0: filled by complete()
        bool number = false; // stored as a decimal, by sheetNumber()
    };
    // One sheet row on its way to the table: its values by table column
    // (names match as written). A name that is no column of the import is
    // kept as well, for complete() to read back.
    class Row {
    public:
        rt::Value value(QStringView column) const;
        void insert(const QString& column, const rt::Value& value);

    private:
        friend class SheetImport;
        int indexOf(QStringView column) const;
        QStringList m_names;        // the columns, each once
        QList<rt::Value> m_values;  // by m_names
        QStringList m_otherNames;   // names complete() added
        QList<rt::Value> m_otherValues;
    };
    struct Config {
        QString table;
        QList<Column> columns; // insert order after IID; must hold codeColumn and nameColumn
        QString codeColumn;
        QString nameColumn;
        int firstRow = 2;
        // Keys count up for every sheet row read, stored or skipped (the
        // product import), instead of for every stored row.
        bool keyPerSheetRow = false;
        bool stopAtEmptyCode = true;
        // Fills the computed columns of a row about to be stored.
        std::function<void(Row& row)> complete;
    };
    struct Result {
        enum Outcome { Imported, Unreadable, Refused } outcome = Imported;
        int stored = 0;
        int skipped = 0;
        // The row without a code the reading stopped at, when rows after it
        // hold anything (they were not read); 0 otherwise.
        int stoppedAt = 0;
        QString error; // the reader's or the database's text
    };

    explicit SheetImport(Config config) : m_config(std::move(config)) {}

    // The open-file dialog of the imports ("选择文件", .xls and .xlsx); the
    // process's working folder is kept. False when cancelled.
    static bool chooseFile(QString& path);

    // Runs the import of one file; the database holds all of it or none.
    Result run(const QString& path) const;
    // What the user is told: "数据导入成功" (with the counts when rows were
    // skipped, and the row it stopped at when rows after it were left
    // unread), "数据导入失败！" + the database's text, or that the file
    // could not be read.
    static QString message(const Result& result, const QString& path);

private:
    Config m_config;
};

// The number cells of every import, the master data's and the notes': an
// empty cell is missing (a null value), a figure its decimal. Text that is
// no number gives nothing: the import refuses the whole sheet, naming the
// row and the column, rather than store the row without the value the user
// wrote and report success.
std::optional<rt::Value> sheetNumber(const rt::Value& cell);
// The refusal's reason: "表格列不是数字：I（进价） abc", the column with
// the heading it has in headingRow (0: none), then the cell's text.
QString notANumber(const rt::WorkbookReader& book, int row, int column, int headingRow = 1);
// "I（进价）", or "I" where the heading row holds nothing there.
QString sheetColumnLabel(const rt::WorkbookReader& book, int column, int headingRow = 1);

} // namespace bizcore
