/*
 * Turns the default text of each line column into a value and stores it in one grid row.
 * applyLineDefaults drives the work: parseLineDefault splits the text into a form and a source
 * column, a RecordReader or the text itself supplies the value, and byType converts it before
 * setItem. Settings are handled in their given order, and one that cannot be served is skipped
 * without stopping the rest.
 */
#include "business/documents/line_defaults.h"

#include "business/masterdata/trim.h"
#include "runtime/core/decimal.h"
#include "runtime/dw/datastore.h"

namespace bizcore {

namespace {

rt::Value asNumber(const rt::Value& v) { return v.isNull() ? v : rt::Value(v.toDecimal()); }

// Null marks a failed conversion: numbers are refused outright, and so is text that gives no valid
// date and time.
rt::Value asDateTime(const rt::Value& v)
{
    if (v.isNull() || v.isNumber())
        return rt::Value();
    const QDateTime d = v.toDateTime();
    return d.isValid() ? rt::Value(d) : rt::Value();
}

rt::Value asText(const rt::Value& v)
{
    if (v.isNull())
        return v;
    return rt::Value(v.isNumber() ? plainNumber(v) : v.toString());
}

rt::Value byType(const QString& colType, const rt::Value& v)
{
    if (colType == u"数字")
        return asNumber(v);
    if (colType == u"日期")
        return asDateTime(v);
    return asText(v);
}

} // namespace

LineDefault parseLineDefault(const QString& colDefault)
{
    LineDefault d;
    d.text = blankTrim(colDefault);
    if (d.text.isEmpty())
        return d;
    const QString& t = d.text;
    if (t.left(7) == u"f_getin" || t.left(7) == u"f_getcp") {
        d.form = t.left(7) == u"f_getin" ? LineDefault::Form::Purchase : LineDefault::Form::Product;
        // The prefix with its bracket takes eight characters and the closing bracket one more:
        // "f_getin(price)" has 14, so mid(8, 5) gives "price".
        d.column = t.mid(8, t.size() - 9);
    } else if (t.startsWith(u'[') || t.startsWith(u'<')) {
        d.form = t.startsWith(u'[') ? LineDefault::Form::CustomerText : LineDefault::Form::CustomerNumber;
        d.column = t.mid(1, t.size() - 2);
    } else {
        d.form = LineDefault::Form::Literal;
    }
    return d;
}

int applyLineDefaults(rt::DataStore& lines, int row, const QList<ColumnSetting>& lineRows,
                      const LineDefaultSources& sources)
{
    if (row < 1 || row > lines.rowCount())
        return 0;
    for (const ColumnSetting& s : lineRows) {
        const QString target = blankTrim(s.colName);
        const QString type = blankTrim(s.colType);
        LineDefault d = parseLineDefault(s.colDefault);
        if (!sources.withPartner
            && (d.form == LineDefault::Form::CustomerText || d.form == LineDefault::Form::CustomerNumber))
            d.form = LineDefault::Form::Literal;
        if (d.form == LineDefault::Form::None || lines.columnNumber(target) <= 0)
            continue;
        if (d.form == LineDefault::Form::Purchase && !sources.withPurchase)
            continue;
        rt::Value value;
        if (d.form == LineDefault::Form::Literal) {
            // Parsed before the conversion because asNumber has no failure result of its own; it
            // gives null only for null.
            if (type == u"数字" && !rt::Decimal::parse(d.text))
                continue;
            value = byType(type, rt::Value(d.text));
            if (type == u"日期" && value.isNull())
                continue;
        } else {
            const RecordReader& source = d.form == LineDefault::Form::Purchase ? sources.purchase
                : d.form == LineDefault::Form::Product                         ? sources.product
                                                                               : sources.customer;
            // An unset reader, or an empty reference such as "[]", counts as no value without any
            // reader being called.
            const std::optional<rt::Value> v = source && !d.column.isEmpty() ? source(d.column) : std::nullopt;
            if (!v)
                continue; // no row, or no such column
            // The bracket form sets the first conversion and the column's type the second, so
            // "[column]" on a number column goes through text and back to a number.
            if (d.form == LineDefault::Form::CustomerText)
                value = byType(type, asText(*v));
            else if (d.form == LineDefault::Form::CustomerNumber)
                value = byType(type, v->isNull() ? *v : rt::Value(v->toDecimal()));
            else
                value = byType(type, *v);
        }
        lines.setItem(row, target, value);
    }
    return 1;
}

} // namespace bizcore
