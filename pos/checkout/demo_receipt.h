#pragma once

#include <QString>

namespace pos {

// A demo sale's receipt, printed once as the chain demo's till prints it
// (its settings name the chain's receipt template), into a file that is
// not kept: the sale stands "已打印" as a sale printed at the till does.
// False, the reason in *error, when it did not print or was not marked.
bool printDemoReceipt(const QString& billNo, QString* error);

} // namespace pos
