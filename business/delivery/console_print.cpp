// The console's print of a stored delivery note: the editor's print
// pipeline without a window (no picker, set-up dialog, preview or message
// box), reporting what the job came to.

#include "business/delivery/delivery_print.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/dw/datastore.h"

#include <QByteArray>
#include <cstring>

// Prints note billNo; printer "" takes the "Printer" setting, style 0 the
// template by option 26 and "IsDefault", big 1 traditional characters.
// Writes the report into out (UTF-8, cut to size) and returns 0 when the
// note printed and was marked, 1 otherwise.
extern "C" __attribute__((visibility("default"))) int tarvo_console_print(const char* billNo, const char* printer,
                                                                          int style, int big, char* out, int size)
{
    // As the client started in the current folder: its System.ini, and the
    // company name from the options.
    if (gs_keytype.isEmpty())
        gs_keytype = QStringLiteral("1");
    if (gv_reguser.isEmpty())
        gv_reguser = f_getkey(rt::Value(QStringLiteral("公司名称")));
    bizcore::delivery::DeliveryPrintChoice choice;
    choice.interactive = false;
    choice.printer = QString::fromUtf8(printer);
    choice.styleId = style;
    choice.traditional = big != 0;
    rt::DataStore grid;
    const bizcore::PrintOutcome o = bizcore::delivery::printDeliveryNote(QString::fromUtf8(billNo), grid, choice);
    const QString report = bizcore::outcomeReport(o);
    const QByteArray text = report.toUtf8();
    if (size > 0) {
        const int n = std::min<int>(int(text.size()), size - 1);
        std::memcpy(out, text.constData(), size_t(n));
        out[n] = 0;
    }
    return o.printed() && o.marked ? 0 : 1;
}
