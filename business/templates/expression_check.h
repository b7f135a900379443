#pragma once

#include <QString>
#include <QStringList>

namespace bizcore {

// The functions a user's column expression (T_Bill_Col.Exp) may call: the
// runtime's built-ins, the expression language's own (if, case, the
// aggregates, getrow, …) and a few global functions that only compute a
// text. Any other registered global function (one that writes, prints or
// opens something) is refused. Returns the names refused, in order of
// appearance; empty when the text calls only allowed functions.
QStringList refusedFunctions(const QString& expression);

} // namespace bizcore
