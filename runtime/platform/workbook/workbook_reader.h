#pragma once

#include "runtime/core/value.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace rt {

// The first sheet of a spreadsheet file, read whole: .xls (BIFF) through
// FreeXL, .xlsx as a zip archive (zlib) through Qt's XML reader; the kind is told by the
// file's first bytes, not its name. Cells by row and column from 1, as
// values: text, a whole number (Long), another number (Double), a date or a
// date and time. A cell the sheet does not hold is missing (null), which
// differs from a cell holding the empty text.
class WorkbookReader {
public:
    // Reading stops (as a damaged file) beyond this many cells.
    static constexpr qsizetype kMaxCells = 4'000'000;

    // True when the file was read; else error() says why (the file itself
    // is named by the caller).
    bool open(const QString& path);
    // The same from the file's bytes.
    bool openData(const QByteArray& bytes);
    QString error() const { return m_error; }

    // The used range: the highest row and column that hold a cell.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    bool has(int row, int column) const { return m_cells.contains(key(row, column)); }
    // Null when missing.
    Value cell(int row, int column) const { return m_cells.value(key(row, column)); }
    // The cell as text by the runtime's general conversion: whole numbers
    // without ".0", others in their shortest exact form, dates
    // "yyyy-mm-dd", dates with a time "yyyy-mm-dd hh:mm:ss"; "" when missing.
    QString text(int row, int column) const;
    static QString textOf(const Value& v);

private:
    static qint64 key(int row, int column) { return (qint64(row) << 20) | qint64(column & 0xFFFFF); }
    bool openXls(const QString& path);
    bool readXls(const QString& path);
    bool openXlsx(const QByteArray& bytes);
    bool put(int row, int column, const Value& v);
    void clear();

    QHash<qint64, Value> m_cells;
    int m_rows = 0;
    int m_columns = 0;
    QString m_error;
};

} // namespace rt
