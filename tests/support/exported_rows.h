#pragma once

#include "common/dwtoexcel.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "tests/support/scripted_dialogs.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace tarvo::test {

// What an export wrote: click exports through the save dialog into path
// (no spreadsheet program started); the workbook's first rows read back,
// "|" between cells, trailing empty cells dropped.
inline QStringList exportedRows(ScriptedDialogs& dialogs, const QString& path, const std::function<void()>& click,
                                int rows = 4)
{
    dialogs.answerFileSave(path);
    const auto previous = setExcelOpener([](const QString&) { return true; });
    click();
    setExcelOpener(previous);
    rt::WorkbookReader book;
    if (!book.open(path))
        return {QStringLiteral("unread: ") + book.error()};
    QStringList out;
    for (int r = 1; r <= std::min(book.rowCount(), rows); ++r) {
        QStringList cells;
        for (int c = 1; c <= book.columnCount(); ++c)
            cells << book.text(r, c);
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace tarvo::test
