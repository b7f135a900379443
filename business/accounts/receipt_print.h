#pragma once

#include "business/documents/print_pipeline.h"

#include <QString>
#include <functional>

namespace rt {
class DataStore;
}

// Receipts printed from the current account, on the receipt templates
// (kind "10") through the document print pipeline.
namespace bizcore::accounts {

using TemplatePicker = std::function<int(const QString& kind)>;

// The only receipt template when there is exactly one, whether or not it
// is the default; otherwise the one chosen in the template picker (pick,
// by default w_bill_style). 0 when none was chosen; -1 when the templates
// could not be counted (*message says why).
int receiptTemplate(const TemplatePicker& pick = {}, QString* message = nullptr);

// The receipt billNo on grid: the company name in its title, the job on the
// printer of [Print] "Printer" (the printer set-up when none is named),
// the preview first when option 42 is "是". Nothing is marked or logged.
PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, const TemplatePicker& pick = {});

// The designer on the receipt template's layout; false when no template
// was chosen.
bool designReceipt(const TemplatePicker& pick = {});

} // namespace bizcore::accounts
