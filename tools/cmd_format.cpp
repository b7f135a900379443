/*
 * Turns a text argument into a typed value and prints it through rt::format with the given
 * picture. With --type, valueOfType converts strictly and a text that does not fit ends the
 * command with exit code 1. Without it, guessValue picks a type from the look of the text and
 * falls back to the text itself, so that way has no failure. Wrong usage exits with 2.
 */
#include "tools/command.h"

#include "runtime/core/decimal.h"
#include "runtime/core/format.h"
#include "runtime/core/value.h"

#include <optional>

namespace {

using rt::Value;

std::optional<Value> valueOfType(const QString& text, const QString& type)
{
    const Value t(text);
    if (type == u"decimal") {
        if (const auto d = rt::Decimal::parse(text))
            return Value(*d);
    } else if (type == u"long") {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (ok)
            return Value(static_cast<int64_t>(v));
    } else if (type == u"double") {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok)
            return Value(v);
    } else if (type == u"string") {
        return t;
    } else if (type == u"date") {
        if (const QDate d = t.toDate(); d.isValid())
            return Value(d);
    } else if (type == u"datetime") {
        if (const QDateTime dt = t.toDateTime(); dt.isValid())
            return Value(dt);
    } else if (type == u"time") {
        if (const QTime tm = t.toTime(); tm.isValid())
            return Value(tm);
    }
    // Reached for an unreadable text and for an unknown type name alike. cmdFormat checks the name
    // beforehand, so there it can only mean the text.
    return std::nullopt;
}

// A number first, then an ISO date or moment, else the text itself.
Value guessValue(const QString& text)
{
    // The number has to be tried first: "-5" contains a hyphen and would otherwise be taken for a
    // date.
    if (const auto d = rt::Decimal::parse(text))
        return Value(*d);
    const bool hasTime = text.contains(u':');
    const bool hasDate = text.contains(u'-') || text.contains(u'/');
    // "2024-01-05 10:30" is tried as a datetime, "2024-01-05" as a date and "10:30" as a time.
    const QString kind = hasDate ? (hasTime ? QStringLiteral("datetime") : QStringLiteral("date"))
                                 : (hasTime ? QStringLiteral("time") : QString());
    // The marks are only a hint: "a-b" is tried as a date, fails, and stays text.
    if (!kind.isEmpty())
        if (const auto v = valueOfType(text, kind))
            return *v;
    return Value(text);
}

int cmdFormat(const QStringList& args)
{
    QStringList rest;
    QString type;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The option may stand anywhere, and the last one counts. Everything else is positional,
        // so a negative number needs no special treatment.
        if (args[i] == u"--type") {
            if (i + 1 >= args.size()) {
                tarvo::dw::err("format: --type needs a type");
                return 2;
            }
            type = args[++i].toLower();
        } else {
            rest << args[i];
        }
    }
    if (rest.size() != 2) {
        tarvo::dw::err(
            "usage: tarvo-dw format <value> <picture> [--type decimal|long|double|string|date|datetime|time]");
        return 2;
    }
    static const QStringList types{"decimal", "long", "double", "string", "date", "datetime", "time"};
    if (!type.isEmpty() && !types.contains(type)) {
        tarvo::dw::err("format: unknown type " + type);
        return 2;
    }
    Value value;
    if (type.isEmpty()) {
        value = guessValue(rest[0]);
    } else if (const auto v = valueOfType(rest[0], type)) {
        value = *v;
    } else {
        tarvo::dw::err(QStringLiteral("format: \"%1\" is not a %2").arg(rest[0], type));
        return 1;
    }
    tarvo::dw::out(rt::format(value, rest[1]));
    return 0;
}

} // namespace

TARVO_DW_COMMAND("format", "format <value> <picture> [--type decimal|long|double|string|date|datetime|time]",
                 cmdFormat);
