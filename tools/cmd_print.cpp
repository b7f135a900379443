// tarvo-dw print: a stored delivery note (through the editor's print) or
// purchase (through the purchase list's) on the print pipeline, without a
// window; prints what the job came to.

#include "tools/client_hooks.h"
#include "tools/command.h"
#include "tools/dw_common.h"

#include "runtime/sql/transaction.h"

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

int cmdPrint(const QStringList& a)
{
    QString db, note, printer, kind = QStringLiteral("delivery");
    int style = 0;
    bool big = false, bad = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& o = a[i];
        // An option that needs a value but comes last matches no branch below and ends as bad, so
        // a[++i] never runs past the list.
        const bool hasValue = i + 1 < a.size();
        if (o == u"--big")
            big = true;
        else if (o == u"--db" && hasValue)
            db = a[++i];
        else if (o == u"--kind" && hasValue)
            kind = a[++i];
        else if (o == u"--note" && hasValue)
            note = a[++i];
        else if (o == u"--printer" && hasValue)
            printer = a[++i];
        else if (o == u"--style" && hasValue) {
            bool ok = false;
            style = a[++i].toInt(&ok);
            // 0 stands for no --style given, so an explicit style must be positive: "--style 0"
            // and "--style x" are both refused. A later valid --style does not clear bad.
            bad = bad || !ok || style <= 0;
        } else
            bad = true;
    }
    bad = bad || (kind != u"delivery" && kind != u"purchase");
    if (bad || db.isEmpty() || note.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw print --db DB [--kind delivery|purchase] --note <BillNO> [--printer NAME] [--style IID] [--big]"));
        return 2;
    }
    // The entry is handed no connection; it is opened on the shared rt::sqlca() before the call.
    if (!tarvo::dw::connectDb(rt::sqlca(), db))
        return 1;
    using Fn = int (*)(const char*, const char*, int, int, char*, int);
    // Both entries are called through the one signature Fn, so a change to its parameters must be
    // made in both. The kind was checked above, so anything but purchase is delivery here.
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry(kind == u"purchase" ? "tarvo_console_print_purchase" : "tarvo_console_print"));
    if (!fn) {
        err(QStringLiteral("the client libraries are not beside the console"));
        return 1;
    }
    char buffer[4096];
    const int rc =
        fn(note.toUtf8().constData(), printer.toUtf8().constData(), style, big ? 1 : 0, buffer, int(sizeof buffer));
    // Read before rc is looked at: the entry has to leave terminated text on failure too, as that
    // text is the error message.
    const QString report = QString::fromUtf8(buffer);
    if (rc == 0)
        out(report);
    else
        err(report);
    return rc;
}

} // namespace

TARVO_DW_COMMAND("print", "print --db DB [--kind delivery|purchase] --note <BillNO> [--printer NAME] [--style IID] [--big]", cmdPrint);
