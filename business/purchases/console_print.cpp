// The console's print of a stored purchase: the list's print request without
// a window (no picker, set-up dialog, preview or message box), reporting
// what the job came to.

#include "business/purchases/w_bill_in_list.h"
#include "client/globals.h"
#include "runtime/dw/datastore.h"

#include <QByteArray>
#include <cstring>

// Prints purchase billNo; printer "" takes the "Printer" setting, style 0
// the kind's only template (else its default), big 1 traditional
// characters. Writes the report into out (UTF-8, cut to size) and returns 0
// when the purchase printed and was marked, 1 otherwise.
extern "C" __attribute__((visibility("default"))) int tarvo_console_print_purchase(const char* billNo,
                                                                                   const char* printer, int style,
                                                                                   int big, char* out, int size)
{
    if (gs_keytype.isEmpty())
        gs_keytype = QStringLiteral("1");
    bizcore::PrintRequest rq =
        bizcore::purchase::printRequest(QString::fromUtf8(billNo), big != 0, QString::fromUtf8(printer));
    rq.interactive = false;
    if (style > 0) {
        rq.choice = bizcore::TemplateChoice::Fixed;
        rq.templateId = style;
    }
    rt::DataStore grid;
    const bizcore::PrintOutcome o = bizcore::PrintPipeline::run(rq, grid);
    const QByteArray text = bizcore::outcomeReport(o).toUtf8();
    if (size > 0) {
        const int n = std::min<int>(int(text.size()), size - 1);
        std::memcpy(out, text.constData(), size_t(n));
        out[n] = 0;
    }
    return o.printed() && o.marked ? 0 : 1;
}
