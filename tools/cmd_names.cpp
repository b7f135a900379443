// The names index of the loaded client libraries: what each registered and
// in which file, and which of two same-named entries a plain name reaches.

#include "tools/command.h"

#include "runtime/app/classregistry.h"

namespace {

using tarvo::dw::err;
using tarvo::dw::out;

QString line(const rt::NameEntry& e)
{
    return rt::nameKindText(e.kind) + u'\t' + e.name + u'\t' + e.library + u'\t' + e.file;
}

int cmdNames(const QStringList& a)
{
    bool byKind = false;
    rt::NameEntry::Kind kind = rt::NameEntry::Kind::Function;
    QString library;
    for (int i = 0; i < a.size(); ++i) {
        const bool hasValue = i + 1 < a.size();
        if (a.at(i) == u"--kind" && hasValue) {
            byKind = true;
            if (!rt::nameKindOf(a.at(++i), &kind)) {
                err(QStringLiteral("--kind is one of application, window, menu, function, layout"));
                return 2;
            }
        } else if (a.at(i) == u"--library" && hasValue) {
            library = a.at(++i);
        } else {
            err(QStringLiteral("usage: tarvo-dw names [--kind window|menu|function|layout] [--library L]"));
            return 2;
        }
    }
    for (const rt::NameEntry& e : rt::ClassRegistry::global().names()) {
        if ((byKind && e.kind != kind) || (!library.isEmpty() && e.library.compare(library, Qt::CaseInsensitive) != 0))
            continue;
        out(line(e));
    }
    return 0;
}

int cmdWhich(const QStringList& a)
{
    if (a.size() != 1) {
        err(QStringLiteral("usage: tarvo-dw which <name>"));
        return 2;
    }
    const QList<rt::NameEntry> found = rt::ClassRegistry::global().which(a.first());
    if (found.isEmpty()) {
        err(QStringLiteral("%1: no library registers it").arg(a.first()));
        return 1;
    }
    // Classes (of every kind), functions and layouts are three name spaces:
    // in each, the first is the one a plain name reaches (in search order).
    bool won[3] = {false, false, false};
    for (const rt::NameEntry& e : found) {
        const int space = e.kind == rt::NameEntry::Kind::Function ? 1 : e.kind == rt::NameEntry::Kind::Layout ? 2 : 0;
        out((won[space] ? QStringLiteral("shadowed\t") : QStringLiteral("wins\t")) + line(e));
        won[space] = true;
    }
    return 0;
}

} // namespace

TARVO_DW_COMMAND("names", "names [--kind window|menu|function|layout] [--library L]", cmdNames);
TARVO_DW_COMMAND("which", "which <name>", cmdWhich);
