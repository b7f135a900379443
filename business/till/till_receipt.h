#pragma once

#include "business/documents/print_pipeline.h"

#include <QString>

namespace rt {
class DataStore;
}

namespace bizcore::till {

// The receipt of a stored till sale, as checkout prints it after the save
// and the re-print prints it again: the template the till setting
// "ModelName" names, the shop name of "Title" as its title, the lines in key
// order numbered and filled by the template's Row, on the setting
// "Printer" (the set-up dialog when it is empty), the paper "OutPage" of
// the client's settings, the preview when option 42 says "是". Only a
// receipt that printed marks the sale printed. No template named, or none
// by that name: nothing prints (Cancelled) and the message says why.
PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, bool interactive = true);

// The formats the receipts give Price and Amount (gs_priceformat,
// gs_amountformat), as the till sets them when it opens: the sale lines'
// Price and Amount settings (a quantity without one is shown with the
// decimals it has).
void takeReceiptFormats();

// The shipped receipt "POS小票" that a database still holds as it was
// seeded before its figures were laid out to hold a till's largest (a
// name above its quantity, price and amount) takes the layout shipped now;
// a receipt the shop designed stays as it is. False when it could not be
// read or written (it then prints as stored).
bool upgradeSeededReceipt();

} // namespace bizcore::till
