#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace rt {

// A copy of a model workbook (.xlsx) with one sheet rewritten: rows
// inserted and cells written, everything else of the model (styles, other
// sheets, column widths, merged cells moved with their rows) kept. The
// model file itself is only read. Rows and columns from 1.
class WorkbookEditor {
public:
    // Reads the model; false with the reason in error().
    bool open(const QString& modelPath);
    QString error() const { return m_error; }

    // The sheet of that name, else (no such sheet) false and the first
    // sheet stays selected.
    bool selectSheet(const QString& name);

    // An empty row at row, the rows from it on moved down by one; it takes
    // the look (height, cell styles) of the row above it.
    void insertRow(int row);
    // Cell values of the selected sheet, in the rows as they stand after
    // the inserts so far (a later insert moves them as well).
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double number);

    // Writes the workbook to path (replacing a file there); false with the
    // reason in error().
    bool saveAs(const QString& path);

    // "A1" of a cell.
    static QString cellRef(int row, int column);

private:
    struct Written {
        bool number = false;
        QString text;
        double value = 0;
    };
    QList<QPair<QString, QByteArray>> m_parts;
    QString m_sheetPart; // the selected sheet's part name
    QList<int> m_inserts; // rows inserted, in order
    QHash<QPair<int, int>, Written> m_cells; // row, column: the selected sheet's
    QString m_error;

    bool rewrite(QByteArray* xml);
    QString sheetPartByName(const QString& name) const;
    QByteArray partData(const QString& name) const;
};

} // namespace rt
