#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>

#include <functional>

namespace rt {
class DataStore;
class ReadAhead;
} // namespace rt

namespace bizcore {

// One row of T_Bill_Col as the windows read it.
struct ColumnSetting {
    QString colName;  // as stored (the hiding pass uses it untrimmed)
    QString cnName;   // as stored
    rt::Value colLen; // null, or a number
    QString editType; // as stored: "选择" asks for a drop-down list
    QString dictName;
    QString colDefault; // null reads as ""
    QString showFormat;
    QString colType; // "数字" number, "日期" date, else text
};

// The column settings of one document part (TableFlag): read in SortID
// order and applied to a grid. Applying runs, over all rows: a hiding pass
// by the stored name; then for each row whose width is above 0 its heading,
// width and show, the drop-down of its dictionary ("选择") and its initial
// value (unless switched off); its edit mask last, also for hidden columns,
// and for a number the same as its display format and its total's ("s_" +
// the column). A later row wins.
// Names are checked against the grid's columns, values always quoted.
class ColumnSettings {
public:
    // The width factor: ColLen × factor units (10 for the customer rows,
    // flag "9"; 1 for the others).
    explicit ColumnSettings(const QString& tableFlag);
    ColumnSettings(const QString& tableFlag, int widthFactor);

    // Reads the rows of the flag from T_Bill_Col. The number of rows, or -1
    // when the read failed (no rows then).
    int load();
    void setRows(const QList<ColumnSetting>& rows) { m_rows = rows; }
    // Whether apply gives the shown columns their default as initial value
    // (on by default). A grid whose defaults are resolved per line (the
    // delivery note's) takes none: the raw text would fill every new row.
    void setInitialValues(bool on) { m_initial = on; }
    const QList<ColumnSetting>& rows() const { return m_rows; }
    QString tableFlag() const { return m_flag; }
    int widthFactor() const { return m_factor; }

    // Applies the rows to grid; the modify commands sent, for tests.
    QStringList apply(rt::DataStore& grid) const;
    // The width a row gives (ColLen × factor, whole units), or -1 for none.
    int widthOf(const ColumnSetting& row) const;

private:
    int read();
    QString m_flag;
    int m_factor;
    bool m_initial = true;
    QList<ColumnSetting> m_rows;
};

// Gives the seeded settings that still hold a value shipped before and
// changed since (rt::shippedSettingChanges) their new value, in a unit of
// work; a value a user set stays. False when it could not write (a login
// that may not change the chain's rows: the chain's upgrade does it).
bool upgradeShippedColumnSettings();
// Whether a row of the part holds such a value.
bool holdsFormerShippedSetting(const QString& tableFlag, const ColumnSetting& row);

// A grid shows its columns side by side: after columns were hidden or
// widened, the shown ones (with their headings) move up against each other
// in their designed order, each total ("s_" + column) under its column.
// Each modify command goes through send.
void closeGridGaps(rt::DataStore& grid, const std::function<void(const QString&)>& send);
void closeGridGaps(rt::DataStore& grid);

// A grid's number columns (named, or reading, BillNO or ShowNO; shown in
// its rows under a heading of their own) made wide enough for the longest
// number that the numbering options give today, in each column's own font
// and whatever its digits; the columns right of one keep their places to
// it. Only widens. Every grid on screen runs it as it takes a layout, before
// its window applies the widths a user set (column settings, kept widths),
// so that those stay as set; nothing is written to a stored template.
void fitNumberColumns(rt::DataStore& grid);

// The totals of a column: the computed fields outside the rows that sum it
// ("sum(column for all)"), each shown under it.
QStringList totalsOf(const rt::DataStore& grid, const QString& column);
// A figure column shown in `format`, and its totals as its lines (a
// format of one section gets a minus and a blank zero there). Each modify
// command goes through send.
void showFigureFormat(rt::DataStore& grid, const QString& column, const QString& format,
                      const std::function<void(const QString&)>& send);
void showFigureFormat(rt::DataStore& grid, const QString& column, const QString& format);

// The display format of a column of a document kind: the ShowFormat of the
// kind's own row (TableFlag flag, ColName), else fallback.
QString colFormat(const QString& tableFlag, const QString& colName, const QString& fallback = QString());
// colFormat's read, sent ahead with an opening's others.
void colFormatAhead(rt::ReadAhead& ahead, const QString& tableFlag, const QString& colName);
// The same without a kind: the first row of the column, whichever kind.
QString colFormat(const QString& colName);
// The chain's column settings made one of the tables an opening reads whole
// with its first trip: ColumnSettings and colFormat are answered from it
// there.
void sendColumnSettingsWhole();

} // namespace bizcore
