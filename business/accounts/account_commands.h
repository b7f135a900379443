#pragma once

#include <QString>

namespace rt {
class DataWindow;
}

// The commands the current-account lists run on their grid's current row.
// They read the row only; the windows they open by name do the work.
namespace bizcore::accounts {

// The row's document in its editor (not waited for), its key written as
// plain digits, when the row's billtype is `kind`; other rows, and no row,
// open nothing. True when the editor was asked to open.
bool viewRow(rt::DataWindow& dw, const QString& kind, const QString& editor);

// The partner dialog for the row's partner code (modal); the list is not
// refreshed afterwards. True when the dialog was opened.
bool payRow(rt::DataWindow& dw, const QString& codeColumn, const QString& dialog);

} // namespace bizcore::accounts
