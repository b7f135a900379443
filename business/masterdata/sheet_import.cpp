/*
 * Reads a workbook and stores its rows in one table within one unit of work. run() loads the codes
 * the table already holds, reserves a block of keys, then walks the sheet: a row is skipped, ends
 * the reading, or is converted, completed and inserted. One Row object serves the whole run; its
 * column names stay while its values are refilled for each sheet row. The outcome comes back as a
 * Result, which message() turns into the text for the user. The free functions convert number
 * cells and word the refusal of a bad one.
 */
#include "business/masterdata/sheet_import.h"

#include "business/documents/number_service.h"
#include "client/f_lang.h"
#include "common/shop_scope.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/decimal.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/row_writer.h"
#include "runtime/sql/transaction.h"

#include <QDir>

#include <algorithm>
#include <QSet>
#include <QStringList>

namespace bizcore {

bool SheetImport::chooseFile(QString& path)
{
    const QString saved = QDir::currentPath();
    QString name;
    const int rc = rt::getFileOpenName(QStringLiteral("选择文件"), path, name, QStringLiteral("xls"),
                                       QStringLiteral("Excel 文件 (*.xls;*.xlsx),*.xls;*.xlsx,"));
    // Put back whether or not a file was chosen, because files named without a folder are looked
    // up in the working folder.
    QDir::setCurrent(saved);
    return rc == 1;
}

int SheetImport::Row::indexOf(QStringView column) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == column)
            return i;
    }
    return -1;
}

// Looks among the import's columns first, then among the names complete() added. An unknown name
// gives a null value, the same as an empty cell.
rt::Value SheetImport::Row::value(QStringView column) const
{
    if (const int i = indexOf(column); i >= 0)
        return m_values[i];
    const int j = m_otherNames.indexOf(column);
    return j >= 0 ? m_otherValues[j] : rt::Value();
}

// A column of the import is overwritten in place, and that value reaches the table. Another name
// goes to the side lists, which run() clears for each row and does not store.
void SheetImport::Row::insert(const QString& column, const rt::Value& value)
{
    if (const int i = indexOf(column); i >= 0) {
        m_values[i] = value;
        return;
    }
    if (const int j = m_otherNames.indexOf(column); j >= 0) {
        m_otherValues[j] = value;
        return;
    }
    m_otherNames.append(column);
    m_otherValues.append(value);
}

SheetImport::Result SheetImport::run(const QString& path) const
{
    Result result;
    rt::WorkbookReader wb;
    if (!wb.open(path)) {
        result.outcome = Result::Unreadable;
        result.error = wb.error();
        return result;
    }
    const Config& c = m_config;
    // Sheet column 0 and a cell the sheet lacks both read as null, so the blank tests below treat
    // them alike.
    auto cell = [&](int row, int col) -> rt::Value {
        return col > 0 && wb.has(row, col) ? rt::Value(wb.text(row, col)) : rt::Value();
    };
    auto sheetColumn = [&](const QString& table) {
        for (const Column& col : c.columns)
            if (col.table == table)
                return col.sheet;
        return 0;
    };
    const int codeCol = sheetColumn(c.codeColumn);
    const int nameCol = sheetColumn(c.nameColumn);

    rt::Transaction& t = rt::sqlca();
    rt::UnitOfWork unit(t);
    const brix::ShopScope shop = brix::shopScope(t);
    // The error text is read before the rollback, which is a further step on the same transaction.
    // The stored count returns to 0 because none of the rows remain.
    auto fail = [&](Result::Outcome outcome) {
        result.outcome = outcome;
        result.error = t.sqlErrText();
        result.stored = 0;
        t.rollback();
        return result;
    };
    QSet<QString> known;
    {
        rt::RowSet rs;
        if (t.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(c.codeColumn, c.table, shop.cond()), shop.bound({}),
                     rs)
            != 0)
            return fail(Result::Refused);
        for (int r = 1; r <= rs.rowCount(); ++r)
            known.insert(rs.value(r, 1).toString().toLower());
    }
    // A key for every sheet row, whether it is stored or not.
    const qint64 first = NumberService::nextKeys(c.table, std::max(wb.rowCount() - c.firstRow + 1, 1));
    if (first <= 0)
        return fail(Result::Refused);
    // The key is raised before it is used, so it starts one below the block. With first = 101 and
    // sheet rows 2 to 4, of which row 3 is skipped, the stored rows get 101 and 102, or 101 and
    // 103 with keyPerSheetRow.
    qint64 key = first - 1;

    rt::RowWriter insert(t, c.table);
    // One row for every sheet row, its values reached by position here and
    // by name in complete(); a column listed twice holds the later value.
    Row values;
    // Maps each configured column to its place in the Row. Two entries for the same table column
    // share a place.
    QList<int> slot;
    for (const Column& col : c.columns) {
        int i = values.indexOf(col.table);
        if (i < 0) {
            i = values.m_names.size();
            values.m_names.append(col.table);
        }
        slot.append(i);
    }

    for (int row = c.firstRow; row <= wb.rowCount(); ++row) {
        if (c.keyPerSheetRow)
            ++key;
        const QString code = cell(row, codeCol).toString();
        if (code.trimmed().isEmpty()) {
            for (const Column& col : c.columns)
                if (!cell(row, col.sheet).toString().trimmed().isEmpty()) {
                    // Counted once per row, however many of its cells are filled.
                    ++result.skipped;
                    break;
                }
            if (c.stopAtEmptyCode) {
                // Rows below it are not read: the user is told where.
                for (int later = row + 1; later <= wb.rowCount() && result.stoppedAt == 0; ++later)
                    for (const Column& col : c.columns)
                        if (!cell(later, col.sheet).toString().trimmed().isEmpty()) {
                            // The number kept is that of the row without a code, not of the later
                            // row that holds something. Setting it also ends the outer loop.
                            result.stoppedAt = row;
                            break;
                        }
                break;
            }
            continue;
        }
        const QString folded = code.toLower();
        // The set holds the table's codes and those stored earlier in this run, all in lower case,
        // so "ab1" is a duplicate of "AB1".
        if (cell(row, nameCol).toString().trimmed().isEmpty() || known.contains(folded)) {
            ++result.skipped;
            continue;
        }
        known.insert(folded);
        // Only the values are reset; the names keep their order, on which slot depends.
        values.m_values.fill(rt::Value(), values.m_names.size());
        values.m_otherNames.clear();
        values.m_otherValues.clear();
        for (int i = 0; i < c.columns.size(); ++i) {
            const Column& col = c.columns[i];
            rt::Value v = cell(row, col.sheet);
            if (col.sheet > 0 && col.number) {
                const std::optional<rt::Value> n = sheetNumber(v);
                if (!n) {
                    // A fresh Result is returned, so the counts gathered so far are not reported
                    // for rows that were rolled back. The heading is taken from the row above
                    // firstRow, if there is one.
                    t.rollback();
                    Result refused;
                    refused.outcome = Result::Refused;
                    refused.error = f_lang(QStringLiteral("表格行：")) + QString::number(row) + u'\n'
                        + notANumber(wb, row, col.sheet, c.firstRow > 1 ? c.firstRow - 1 : 0);
                    return refused;
                }
                v = *n;
            }
            values.m_values[slot[i]] = v;
        }
        // Runs once all cells of the row are in place, so it can read any column and replace its
        // value before the insert.
        if (c.complete)
            c.complete(values);
        insert.clear();
        insert.set(QStringLiteral("IID"), rt::Value(c.keyPerSheetRow ? key : ++key));
        shop.write(insert);
        for (int i = 0; i < c.columns.size(); ++i)
            insert.set(c.columns[i].table, values.m_values[slot[i]]);
        if (insert.insert() != 0)
            return fail(Result::Refused);
        ++result.stored;
    }
    if (!unit.commit())
        return fail(Result::Refused);
    return result;
}

// Three answers are possible: a null value for a blank cell, a decimal for a figure, and nullopt
// for other text, on which run() refuses the sheet.
std::optional<rt::Value> sheetNumber(const rt::Value& cell)
{
    // Through the cell's text, so that a figure the sheet holds as a double
    // keeps the digits the sheet shows.
    const QString text = rt::WorkbookReader::textOf(cell).trimmed();
    if (text.isEmpty())
        return rt::Value();
    if (const auto d = rt::Decimal::parse(text))
        return rt::Value(*d);
    return std::nullopt;
}

QString sheetColumnLabel(const rt::WorkbookReader& book, int column, int headingRow)
{
    QString letters;
    // Column letters have no zero, hence the n - 1. Column 28 gives B from 27 % 26 = 1, then n =
    // 27 / 26 = 1 gives A in front of it: "AB".
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    const QString heading = headingRow > 0 ? book.text(headingRow, column).trimmed() : QString();
    return heading.isEmpty() ? letters : letters + QStringLiteral("（") + heading + QStringLiteral("）");
}

QString notANumber(const rt::WorkbookReader& book, int row, int column, int headingRow)
{
    return f_lang(QStringLiteral("表格列不是数字：")) + sheetColumnLabel(book, column, headingRow) + u' '
        + rt::WorkbookReader::textOf(book.cell(row, column)).trimmed();
}

QString SheetImport::message(const Result& result, const QString& path)
{
    switch (result.outcome) {
    case Result::Unreadable:
        return QStringLiteral("无法读取文件“%1”：%2").arg(QDir::toNativeSeparators(path), result.error);
    case Result::Refused: return QStringLiteral("数据导入失败！") + result.error;
    case Result::Imported: break;
    }
    QString text = QStringLiteral("数据导入成功");
    // With 5 rows stored, none skipped and a stop at row 7, the text names the 5 rows and row 7.
    // The plain success text stands alone when nothing was skipped or left unread.
    if (result.skipped > 0)
        text += QStringLiteral("：导入 %1 条，跳过 %2 条（编码或名称为空、编码重复）")
                    .arg(result.stored)
                    .arg(result.skipped);
    else if (result.stoppedAt > 0)
        text += QStringLiteral("：导入 %1 条").arg(result.stored);
    if (result.stoppedAt > 0)
        text += QStringLiteral("；第 %1 行没有编码，导入在此停止，以下各行没有导入").arg(result.stoppedAt);
    return text;
}

} // namespace bizcore
