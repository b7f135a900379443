#pragma once

#include "business/documents/print_pipeline.h"

#include <QSet>
#include <QString>
#include <functional>

namespace rt {
class DataStore;
}

namespace bizcore::delivery {

// What a delivery-note print may be told beyond the options and settings.
struct DeliveryPrintChoice {
    int styleId = 0;          // a template chosen by the caller; 0: by option 26 and "IsDefault"
    QString printer;          // a printer for this job; "": the "Printer" setting
    bool traditional = false; // traditional characters whatever option 27 says
    bool interactive = true;  // false: no picker, set-up dialog, preview, text message or message box
    QString tel;              // receiver of the dispatch text message
    std::function<int(const QString& kind)> pickTemplate; // the picker (tests)
};

// The print request of a stored delivery note: option 26 "是" prints
// template 1 at once as laid out; otherwise the template by "IsDefault"
// (the kind's default, or the picker), the company name as title, lines in
// key order filled to whole pages, price and quantity formats from the line
// settings, traditional characters by option 27, the job's printer and paper
// from the [Print] settings, the preview by option 42, and after a printed
// job the note's IsPrint and, by option 32, the text-message dialog.
PrintRequest deliveryNoteRequest(const QString& billNo, const DeliveryPrintChoice& choice = {});

// A note's price and quantity formats from the line settings, its quantity
// total (s_amount) in its lines' format: "9,999" under lines of "9,999".
QList<std::pair<QString, QString>> noteFormats();

// Prints the note through the pipeline on grid. A note that is not stored
// fails with a message naming it.
PrintOutcome printDeliveryNote(const QString& billNo, rt::DataStore& grid, const DeliveryPrintChoice& choice = {});

// The dispatch text message's parameter: receiver "|" text.
QString dispatchMessage(const QString& tel);

// The keys of the lines the user leaves out of a print in
// w_bill_print_select (parm: the kind's prefix and the number, "XS…",
// "DD…"); none when "打印项目可选" is not "是".
QSet<qint64> linesLeftOut(const QString& parm);

} // namespace bizcore::delivery
