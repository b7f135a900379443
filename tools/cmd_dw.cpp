// Console access to the data-window engine: evaluate expressions, describe
// and modify layouts, retrieve and save rows.

#include "tools/command.h"

#include "runtime/core/functionhook.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>
#include <QHash>
#include <map>
#include <memory>

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

struct Options {
    QString layout, db, type, outFile;
    QList<rt::Value> args;
    QStringList describes;
    QStringList positional;
    QHash<QString, QString> globals;
    int row = 1;
    bool syntax = false;
};

bool parseOptions(const QStringList& a, Options* o)
{
    for (int i = 0; i < a.size(); ++i) {
        const QString& s = a.at(i);
        const bool hasValue = i + 1 < a.size();
        if (s == u"--layout" && hasValue)
            o->layout = a.at(++i);
        else if (s == u"--db" && hasValue)
            o->db = a.at(++i);
        else if (s == u"--arg" && hasValue)
            o->args.append(rt::Value(a.at(++i)));
        else if (s == u"--row" && hasValue)
            o->row = a.at(++i).toInt();
        else if (s == u"--type" && hasValue)
            o->type = a.at(++i).toLower();
        else if (s == u"--out" && hasValue)
            o->outFile = a.at(++i);
        else if (s == u"--describe" && hasValue)
            o->describes.append(a.at(++i));
        else if (s == u"--global" && hasValue) {
            const QString g = a.at(++i);
            const qsizetype eq = g.indexOf(u'=');
            if (eq <= 0) {
                err(QStringLiteral("--global needs NAME=VALUE, not %1").arg(g));
                return false;
            }
            o->globals.insert(g.left(eq).toLower(), g.mid(eq + 1));
        } else if (s == u"--syntax")
            o->syntax = true;
        else if (s.startsWith(u"--")) {
            err(QStringLiteral("unknown or incomplete option: %1").arg(s));
            return false;
        } else
            o->positional.append(s);
    }
    return true;
}

// The layout of --layout in a data store, retrieved when --db is given.
bool openStore(const Options& o, rt::DataStore& ds, rt::Transaction& t, bool retrieve)
{
    if (o.layout.isEmpty()) {
        err(QStringLiteral("--layout FILE is needed"));
        return false;
    }
    bool ok = false;
    const QString text = rt::readTextFile(o.layout, &ok);
    if (!ok) {
        err(QStringLiteral("cannot read %1").arg(o.layout));
        return false;
    }
    QString why;
    if (ds.create(text, &why) != 1) {
        err(QStringLiteral("%1: %2").arg(o.layout, why));
        return false;
    }
    if (!retrieve)
        return true;
    if (o.db.isEmpty()) {
        err(QStringLiteral("--db FILE is needed"));
        return false;
    }
    if (t.connect(QFileInfo(o.db).absoluteFilePath()) != 0) {
        err(QStringLiteral("cannot connect to %1: %2").arg(o.db, t.sqlErrText()));
        return false;
    }
    ds.setTransObject(t);
    if (ds.retrieve(o.args) < 0) {
        err(QStringLiteral("retrieve failed: %1").arg(ds.lastError()));
        return false;
    }
    return true;
}

void printText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (s.endsWith(u'\n'))
        s.chop(1);
    out(s);
}

int cmdEval(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (o.positional.size() != 1) {
        err(QStringLiteral("usage: tarvo-dw eval <expr> [--layout F --db DB [--arg V]... --row N] [--global NAME=VALUE]..."));
        return 2;
    }
    // Each --global stands for a registered global function answering VALUE.
    static std::map<QString, rt::GlobalFunction> globals;
    for (auto it = o.globals.cbegin(); it != o.globals.cend(); ++it) {
        const QString value = it.value();
        globals[it.key()] = [value](const QList<rt::Value>&) { return rt::Value(value); };
    }
    if (!globals.empty()) {
        rt::setGlobalFunctionResolver([](const QString& lowerName) -> const rt::GlobalFunction* {
            const auto it = globals.find(lowerName);
            return it == globals.end() ? nullptr : &it->second;
        });
    }
    rt::DataStore ds;
    rt::Transaction t;
    if (!o.layout.isEmpty() && !openStore(o, ds, t, !o.db.isEmpty()))
        return 1;
    QString why;
    const rt::Value v = ds.evaluateValue(o.positional.first(), o.row, &why);
    if (!why.isEmpty()) {
        err(why);
        return 1;
    }
    out(v.isNull() ? QString() : v.toString());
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
    static const QHash<QString, rt::DataStore::SaveAsType> types = {
        {QStringLiteral("text"), rt::DataStore::SaveAsType::Text},
        {QStringLiteral("csv"), rt::DataStore::SaveAsType::CSV},
        {QStringLiteral("html"), rt::DataStore::SaveAsType::HTML},
        {QStringLiteral("xlsx"), rt::DataStore::SaveAsType::XLSX},
    };
    if (!o.positional.isEmpty() || o.outFile.isEmpty() || !types.contains(o.type)) {
        err(QStringLiteral("usage: tarvo-dw saveas --layout F --db DB --type text|csv|html|xlsx --out FILE [--arg V]..."));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    if (!openStore(o, ds, t, true))
        return 1;
    if (ds.saveAs(o.outFile, types.value(o.type), true) != 1) {
        err(QStringLiteral("cannot write %1").arg(o.outFile));
        return 1;
    }
    return 0;
}

} // namespace

TARVO_DW_COMMAND("eval", "eval <expr> [--layout F --db DB [--arg V]... --row N] [--global NAME=VALUE]...", cmdEval);
TARVO_DW_COMMAND("describe", "describe --layout F <expr>...", cmdDescribe);
TARVO_DW_COMMAND("modify", "modify --layout F <command> [--describe <expr>]... [--syntax]", cmdModify);
TARVO_DW_COMMAND("retrieve", "retrieve --layout F --db DB [--arg V]...", cmdRetrieve);
TARVO_DW_COMMAND("saveas", "saveas --layout F --db DB --type text|csv|html|xlsx --out FILE [--arg V]...", cmdSaveAs);
