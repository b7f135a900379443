// Console access to the data-window engine: evaluate expressions, describe
// and modify layouts, retrieve and save rows.

#include "tools/client_hooks.h"
#include "tools/command.h"
#include "tools/dw_common.h"

#include "runtime/app/classregistry.h"

#include "runtime/core/functionhook.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QHash>
#include <map>
#include <memory>

namespace {

using tarvo::dw::err;
using tarvo::dw::openStore;
using tarvo::dw::Options;
using tarvo::dw::out;
using tarvo::dw::parseOptions;
using tarvo::dw::printText;

int cmdEval(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (o.positional.size() != 1) {
        err(QStringLiteral(
            "usage: tarvo-dw eval <expr> [--layout F --db DB [--arg V]... --row N] [--global NAME=VALUE]... [--set NAME=VALUE]..."));
        return 2;
    }
    // Each --global stands for a registered global function answering VALUE.
    static std::map<QString, rt::GlobalFunction> globals;
    for (auto it = o.globals.cbegin(); it != o.globals.cend(); ++it) {
        const QString value = it.value();
        // The value is copied into the function, which ignores its arguments: with --global f=5,
        // both f(1) and f(2) answer the text 5.
        globals[it.key()] = [value](const QList<rt::Value>&) { return rt::Value(value); };
    }
    // Without any --global the resolver already in place is left alone.
    if (!globals.empty()) {
        // The libraries' functions stay reachable beside the stand-ins.
        rt::setGlobalFunctionResolver([](const QString& lowerName) -> const rt::GlobalFunction* {
            const auto it = globals.find(lowerName);
            return it == globals.end() ? rt::ClassRegistry::global().findFunction(lowerName) : &it->second;
        });
    }
    for (const auto& [name, value] : o.sets)
        if (!tarvo::dw::setClientGlobal(name, value))
            return 1;
    rt::DataStore ds;
    // Global functions read through sqlca, so --db connects it and the
    // layout retrieves through it too.
    rt::Transaction& t = rt::sqlca();
    if (!o.layout.isEmpty()) {
        // Rows are retrieved only when --db was given; a layout alone is opened without them.
        if (!openStore(o, ds, t, !o.db.isEmpty()))
            return 1;
    } else if (!o.db.isEmpty() && !tarvo::dw::connectDb(t, o.db)) {
        // With --db but no layout, the connection is there just for the functions that the
        // expression calls.
        return 1;
    }
    QString why;
    const rt::Value v = ds.evaluateValue(o.positional.first(), o.row, &why);
    // A failure shows in why and not in the value: an expression that yields null prints an empty
    // line and still exits with 0.
    if (!why.isEmpty()) {
        err(why);
        return 1;
    }
    out(tarvo::dw::valueText(v));
    return 0;
}

int cmdDescribe(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (o.positional.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw describe --layout F <expr>..."));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    // Describing needs no rows, so the layout is opened without retrieving.
    if (!openStore(o, ds, t, false))
        return 1;
    for (const QString& e : o.positional)
        out(ds.describe(e));
    return 0;
}

int cmdModify(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (o.positional.size() != 1) {
        err(QStringLiteral("usage: tarvo-dw modify --layout F <command> [--describe <expr>]... [--syntax]"));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    if (!openStore(o, ds, t, false))
        return 1;
    // The change is made before the describes and the syntax are printed, so both show the
    // modified layout. The answer of modify itself is the first line of output.
    out(ds.modify(o.positional.first()));
    for (const QString& e : o.describes)
        out(ds.describe(e));
    if (o.syntax)
        printText(ds.describe(QStringLiteral("rizazarori.syntax")));
    return 0;
}

int cmdRetrieve(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (!o.positional.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw retrieve --layout F --db DB [--arg V]..."));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    // Unlike describe and modify, this asks openStore for the rows as well.
    if (!openStore(o, ds, t, true))
        return 1;
    printText(ds.exportText(true));
    return 0;
}

int cmdSaveAs(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    // The map is also the list of accepted types. A missing or unknown --type fails the check
    // below, so the lookup at the saving always finds an entry.
    static const QHash<QString, rt::DataStore::SaveAsType> types = {
        {QStringLiteral("text"), rt::DataStore::SaveAsType::Text},
        {QStringLiteral("csv"), rt::DataStore::SaveAsType::CSV},
        {QStringLiteral("html"), rt::DataStore::SaveAsType::HTML},
        {QStringLiteral("xlsx"), rt::DataStore::SaveAsType::XLSX},
    };
    // Everything about the arguments is settled here, before a layout is opened or a database
    // reached.
    if (!o.positional.isEmpty() || o.outFile.isEmpty() || !types.contains(o.type)) {
        err(QStringLiteral(
            "usage: tarvo-dw saveas --layout F --db DB --type text|csv|html|xlsx --out FILE [--arg V]..."));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    if (!openStore(o, ds, t, true))
        return 1;
    // Only a result of 1 counts as written; every other number is reported as a failure.
    if (ds.saveAs(o.outFile, types.value(o.type), true) != 1) {
        err(QStringLiteral("cannot write %1").arg(o.outFile));
        return 1;
    }
    return 0;
}

} // namespace

TARVO_DW_COMMAND("eval",
                 "eval <expr> [--layout F --db DB [--arg V]... --row N] [--global NAME=VALUE]... [--set NAME=VALUE]...",
                 cmdEval);
TARVO_DW_COMMAND("describe", "describe --layout F <expr>...", cmdDescribe);
TARVO_DW_COMMAND("modify", "modify --layout F <command> [--describe <expr>]... [--syntax]", cmdModify);
TARVO_DW_COMMAND("retrieve", "retrieve --layout F --db DB [--arg V]...", cmdRetrieve);
TARVO_DW_COMMAND("saveas", "saveas --layout F --db DB --type text|csv|html|xlsx --out FILE [--arg V]...", cmdSaveAs);
