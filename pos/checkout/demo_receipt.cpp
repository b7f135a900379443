/*
 * Prints one sale's receipt to a PDF in a temporary folder under the demo till's template and
 * printer settings. The settings store is shared by the process, so the old values are kept first
 * and put back after the print, whether it succeeded or not.
 */
#include "pos/checkout/demo_receipt.h"

#include "business/till/till_settings.h"
#include "pos/checkout/shop_receipt.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/dwpreview.h"

#include <QTemporaryDir>

namespace pos {

namespace {

// What the chain demo's "PosSet.txt" sets for the receipt's template and printer.
const QList<std::pair<QString, QString>> kDemoTill{{QStringLiteral("ModelName"), QStringLiteral("收银小票")},
                                                   {QStringLiteral("ModelName2"), QString()},
                                                   {QStringLiteral("Printer"), QString()}};

} // namespace

bool printDemoReceipt(const QString& billNo, QString* error)
{
    // The folder and the PDF in it are deleted when this object goes out of scope.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *error = folder.errorString();
        return false;
    }
    // The process's settings as they were once the receipt is out.
    rt::DataStore& settings = bizcore::TillSettings::store();
    QList<std::pair<QString, QString>> kept;
    for (const auto& [name, value] : kDemoTill) {
        kept.append({name, bizcore::TillSettings::value(settings, name)});
        bizcore::TillSettings::setValue(settings, name, value);
    }
    // Declared outside the block because the result is needed after it; the block's end closes the
    // file scope before the settings are put back.
    bizcore::PrintOutcome o;
    {
        rt::PrintFileScope toFile(folder.filePath(QStringLiteral("receipt.pdf")));
        rt::DataStore print, pay, member;
        o = printShopReceipt(billNo, print, pay, member, false);
    }
    for (const auto& [name, value] : kept)
        bizcore::TillSettings::setValue(settings, name, value);
    // Printing alone is not enough: a receipt that came out while its sale was not marked is
    // reported as a failure.
    if (o.printed() && o.marked)
        return true;
    *error = QStringLiteral("the receipt of %1: %2").arg(billNo, o.message.isEmpty() ? bizcore::outcomeReport(o) : o.message);
    return false;
}

} // namespace pos
