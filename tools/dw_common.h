/*
 * Turns a command's words into an Options value and uses it to load a layout and, on request, its
 * rows. parseOptions has to run first, because openStore takes the layout file, the database and
 * the retrieval arguments from its result. openStore works on a data store or a control alike and
 * connects the caller's transaction only when rows are wanted. The helpers that can fail write the
 * reason to stderr and return false, which leaves the caller to choose the exit code.
 */
#pragma once

// Options and layout loading shared by the data-window console commands.

#include "tools/command.h"
#include "tools/db_option.h"

#include "runtime/core/textfile.h"
#include "runtime/core/value.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/protect/protect.h"
#include "runtime/sql/data_source.h"
#include "runtime/sql/transaction.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace tarvo::dw {

// The initial values are what a command sees when an option is absent. parsePositive lets no 0
// through, so a width or height of 0 means it wasn't given.
struct Options {
    QString layout, db, type, outFile;
    QString pdf, png;
    QList<rt::Value> args;
    QStringList describes;
    QStringList positional;
    QHash<QString, QString> globals;
    QList<std::pair<QString, QString>> sets; // --set NAME=VALUE, in order
    int row = 1;
    int zoom = 100;
    int width = 0, height = 0;
    bool syntax = false;
};

// A whole positive number for a size or zoom option; reports the bad value.
inline bool parsePositive(const QString& option, const QString& text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt clears ok for text such as "12x", an empty string or a number too large for int.
    // *value is left alone then, so the default survives.
    if (!ok || v <= 0) {
        err(QStringLiteral("%1 needs a positive whole number, not %2").arg(option, text));
        return false;
    }
    *value = v;
    return true;
}

inline bool parseOptions(const QStringList& a, Options* o)
{
    // Each ++i below consumes the option's value. An option that comes last has no value, fails
    // its hasValue test and drops through to the "unknown or incomplete" branch.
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
        else if (s == u"--pdf" && hasValue)
            o->pdf = a.at(++i);
        else if (s == u"--png" && hasValue)
            o->png = a.at(++i);
        else if (s == u"--zoom" && hasValue) {
            if (!parsePositive(s, a.at(++i), &o->zoom))
                return false;
        } else if (s == u"--width" && hasValue) {
            if (!parsePositive(s, a.at(++i), &o->width))
                return false;
        } else if (s == u"--height" && hasValue) {
            if (!parsePositive(s, a.at(++i), &o->height))
                return false;
        } else if (s == u"--describe" && hasValue)
            o->describes.append(a.at(++i));
        else if (s == u"--global" && hasValue) {
            const QString g = a.at(++i);
            // Splits at the first '=' only: "a=b=c" gives the name a and the value "b=c". eq <= 0
            // rejects both a missing '=' and an empty name; an empty value is allowed.
            const qsizetype eq = g.indexOf(u'=');
            if (eq <= 0) {
                err(QStringLiteral("--global needs NAME=VALUE, not %1").arg(g));
                return false;
            }
            // Names are stored in lower case, and a repeated name replaces the earlier value.
            // --set below keeps case, order and repeats.
            o->globals.insert(g.left(eq).toLower(), g.mid(eq + 1));
        } else if (s == u"--set" && hasValue) {
            const QString g = a.at(++i);
            const qsizetype eq = g.indexOf(u'=');
            if (eq <= 0) {
                err(QStringLiteral("--set needs NAME=VALUE, not %1").arg(g));
                return false;
            }
            o->sets.append({g.left(eq), g.mid(eq + 1)});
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

// These two overloads let openStore reach lastError whether its target is a data store or a
// control holding one.
inline const rt::DataStore& storeOf(const rt::DataStore& ds) { return ds; }
template <class Control> const rt::DataStore& storeOf(const Control& c) { return c.dataStore(); }

// The layout of --layout in a data store (or a control showing one),
// retrieved when asked to; errors go to stderr.
template <class Target> bool openStore(const Options& o, Target& ds, rt::Transaction& t, bool retrieve)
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
    // Without retrieval the layout alone is enough: --db isn't required and t stays unconnected.
    if (!retrieve)
        return true;
    if (o.db.isEmpty()) {
        err(QStringLiteral("--db FILE|CONNECT is needed"));
        return false;
    }
    if (!connectDb(t, o.db))
        return false;
    ds.setTransObject(t);
    // Only a negative result is a failure; a retrieval that finds no rows still succeeds. The
    // arguments go in the order of the --arg options.
    if (ds.retrieve(o.args) < 0) {
        err(QStringLiteral("retrieve failed: %1").arg(storeOf(ds).lastError()));
        return false;
    }
    return true;
}

// out adds a line end itself, so one trailing line end is dropped: "a\r\nb\r\n" prints as two
// lines with no blank one after them.
inline void printText(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (s.endsWith(u'\n'))
        s.chop(1);
    out(s);
}

} // namespace tarvo::dw
