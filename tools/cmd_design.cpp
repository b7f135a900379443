// tarvo-dw design: a stored template through the designer's document:
// loaded, changed by a script of steps, and saved or saved as a copy.

#include "tools/client_hooks.h"
#include "tools/command.h"
#include "tools/dw_common.h"

#include "runtime/sql/transaction.h"

#include <QFile>

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

int cmdDesign(const QStringList& a)
{
    QString db, name, run, saveAs;
    bool save = false, bad = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& o = a[i];
        // An option that stands last without its value matches no branch that needs one, and so
        // ends as bad.
        const bool hasValue = i + 1 < a.size();
        if (o == u"--db" && hasValue)
            db = a[++i];
        else if (o == u"--template" && hasValue)
            name = a[++i];
        else if (o == u"--run" && hasValue)
            run = a[++i];
        else if (o == u"--save")
            save = true;
        else if (o == u"--save-as" && hasValue)
            saveAs = a[++i];
        else
            bad = true;
    }
    // Saving and saving as a copy exclude each other, because a single mode number is passed on
    // below.
    if (bad || db.isEmpty() || name.isEmpty() || (save && !saveAs.isEmpty())) {
        err(QStringLiteral("usage: tarvo-dw design --db DB --template NAME [--run FILE] [--save | --save-as NAME]"));
        return 2;
    }
    // The script is read before the connection is made, so an unreadable file ends the command
    // without reaching the database.
    QByteArray script;
    if (!run.isEmpty()) {
        QFile f(run);
        if (!f.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("cannot read %1").arg(run));
            return 1;
        }
        script = f.readAll();
    }
    // The entry point takes no connection as an argument, so the shared sqlca has to be connected
    // before the call.
    if (rt::sqlca().connect(tarvo::dw::connectionOf(db)) != 0) {
        err(QStringLiteral("cannot connect to %1: %2").arg(db, rt::sqlca().sqlErrText()));
        return 1;
    }
    using Fn = int (*)(const char*, const char*, int, const char*, char*, int);
    // The entry is found by name only, so nothing checks that Fn matches the library's signature;
    // both must be changed together.
    auto fn = reinterpret_cast<Fn>(tarvo::dw::clientEntry("tarvo_console_design"));
    if (!fn) {
        err(QStringLiteral("the client libraries are not beside the console"));
        return 1;
    }
    // Filled with zeros, so the report reads as empty if the call writes nothing.
    QByteArray buffer(4 * 1024 * 1024, 0);
    // Mode 0 saves nothing, 1 saves the template itself, and 2 saves a copy under the name in
    // saveAs.
    const int rc = fn(name.toUtf8().constData(), script.constData(), save ? 1 : (saveAs.isEmpty() ? 0 : 2),
                      saveAs.toUtf8().constData(), buffer.data(), int(buffer.size()));
    const QString report = QString::fromUtf8(buffer.constData());
    if (rc == 0)
        out(report);
    else
        err(report);
    return rc;
}

} // namespace

TARVO_DW_COMMAND("design", "design --db DB --template NAME [--run FILE] [--save | --save-as NAME]", cmdDesign);
