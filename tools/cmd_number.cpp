// tarvo-dw number: the document number the editors propose for a date.

#include "tools/client_hooks.h"
#include "tools/command.h"
#include "tools/db_option.h"

#include "runtime/sql/transaction.h"

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

// Returns 2 for wrong usage or an unknown kind, 1 when the connection, the library or the number
// is lacking, and 0 otherwise.
int cmdNumber(const QStringList& a)
{
    QString db, kind, date;
    for (int i = 0; i + 1 < a.size(); i += 2) {
        if (a[i] == u"--db")
            db = a[i + 1];
        else if (a[i] == u"--kind")
            kind = a[i + 1];
        else if (a[i] == u"--date")
            date = a[i + 1];
        else
            db.clear(), kind.clear(); // an unknown option: usage below
    }
    // Six arguments are three pairs, so with all three values filled each option came exactly
    // once: a repeated --db or an unknown option takes the place of another, which stays empty. A
    // trailing odd argument, which the loop skips, fails on the size.
    if (db.isEmpty() || kind.isEmpty() || date.isEmpty() || a.size() != 6) {
        err(QStringLiteral("usage: tarvo-dw number --db DB --kind KIND --date yyyy-mm-dd"));
        return 2;
    }
    if (!tarvo::dw::connectDb(rt::sqlca(), db))
        return 1;
    using Fn = int (*)(const char*, const char*, char*, int);
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_number"));
    if (!fn) {
        err(QStringLiteral("the client libraries are not beside the console"));
        return 1;
    }
    // Holds the proposed number when the call returns 1, but the list of valid kinds when it
    // returns -1.
    char buffer[1024];
    const int rc = fn(kind.toUtf8().constData(), date.toUtf8().constData(), buffer, int(sizeof buffer));
    if (rc == -1) {
        err(QStringLiteral("no kind %1; the kinds are: %2").arg(kind, QString::fromUtf8(buffer)));
        return 2;
    }
    // Not a failure: the message goes through err, yet the status is 0.
    if (rc == 2) {
        err(QStringLiteral("%1 numbers are typed by the user; none is proposed").arg(kind));
        return 0;
    }
    if (rc != 1) {
        err(QStringLiteral("no number for kind %1 on %2").arg(kind, date));
        return 1;
    }
    out(QString::fromUtf8(buffer));
    return 0;
}

} // namespace

TARVO_DW_COMMAND("number", "number --db DB --kind KIND --date yyyy-mm-dd", cmdNumber);
