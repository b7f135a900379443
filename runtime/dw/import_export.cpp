// Import of tab text and XML rows; save-as in tab text, CSV, HTML and .xlsx.

#include "runtime/dw/datastore_p.h"

#include "runtime/core/limits.h"
#include "runtime/core/textfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include "runtime/dw/xlsxapi.h"

namespace rt {

// Quotes a field only where parseTabText() or looksLikeXml() would otherwise misread it. A quote
// inside the text needs no quoting, since it has a meaning only at the start of a field: 5" stays
// as it is, while "5 becomes """5".
QString tabField(const QString& text)
{
    // A field that opens with "<" is quoted: else text whose first field
    // holding anything opens so reads back as XML rows.
    if (!text.contains(u'\t') && !text.contains(u'\r') && !text.contains(u'\n') && !text.startsWith(u'"')
        && !text.trimmed().startsWith(u'<'))
        return text;
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

namespace {

// Lines of tab text, each split into fields; a field that begins with a
// quote runs to its closing quote (tabs and line ends inside it are kept).
// Fields past `columns` have nowhere to go and are not kept; nullopt when
// the lines would make more than MaxImportCells cells.
std::optional<QList<QStringList>> parseTabText(const QString& text, int columns)
{
    QList<QStringList> lines;
    int64_t cells = 0;
    bool tooMany = false;
    QStringList fields;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool lineHasData = false;
    qsizetype fieldCount = 0; // of the line, kept or not
    // Fields past the last column are dropped but still counted, so endLine() can tell a line
    // holding tabs from an empty one.
    auto endField = [&]() {
        if (fields.size() < columns)
            fields.append(field);
        field.clear();
        ++fieldCount;
    };
    auto endLine = [&]() {
        endField();
        // An empty line makes no row. A line of one tab has two fields and is kept, and so is a
        // line holding only "", because a closed quoted field sets lineHasData.
        if (lineHasData || fieldCount > 1) {
            lines.append(fields);
            // A short line counts at full width, since importString() builds a whole row for it.
            // Three lines in a layout of ten columns count as 30 cells, however few fields they
            // hold.
            cells += columns;
            tooMany = tooMany || cells > MaxImportCells;
        }
        fields.clear();
        fieldCount = 0;
        lineHasData = false;
    };
    bool atFieldStart = true;
    while (i < n && !tooMany) {
        const QChar c = text.at(i);
        if (atFieldStart && c == u'"') {
            qsizetype j = i + 1;
            QString q;
            bool closed = false;
            for (; j < n; ++j) {
                // Inside quotes a doubled quote stands for one: "a""b" is read as a"b.
                if (text.at(j) == u'"') {
                    if (j + 1 < n && text.at(j + 1) == u'"') {
                        q += u'"';
                        ++j;
                        continue;
                    }
                    closed = true;
                    break;
                }
                q += text.at(j);
            }
            const qsizetype after = j + 1;
            // The closing quote counts only before a tab, a line end or the end of the text. For
            // "a"b the test fails with i still on the opening quote, so the field is read again as
            // plain text, quotes included.
            if (closed
                && (after >= n || text.at(after) == u'\t' || text.at(after) == u'\r' || text.at(after) == u'\n')) {
                field = q;
                lineHasData = true;
                // i now stands on the delimiter or at the end, so the next round ends the field
                // through the ordinary branches.
                i = after;
                atFieldStart = false;
                continue;
            }
            // Not a quoted field after all: the quote is text.
        }
        atFieldStart = false;
        if (c == u'\t') {
            endField();
            atFieldStart = true;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            endLine();
            atFieldStart = true;
            // CR LF is one line end; a lone CR or a lone LF counts as one too.
            i += (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ? 2 : 1;
        } else {
            field += c;
            lineHasData = true;
            ++i;
        }
    }
    // Takes in a last line that has no line end. After a line end all of this state has been
    // reset, so a text that ends in one gets no extra row.
    if (!field.isEmpty() || !fields.isEmpty() || fieldCount > 0 || lineHasData)
        endLine();
    if (tooMany)
        return std::nullopt;
    return lines;
}

// Tells XML from tab text by its outer characters alone. A text opening with <a or <? counts when
// it ends in >, while one opening with <! or <5 is read as tab text.
bool looksLikeXml(const QString& text)
{
    const QString t = text.trimmed();
    return t.startsWith(u'<') && t.endsWith(u'>') && t.size() > 2 && (t.at(1).isLetter() || t.at(1) == u'?');
}

// 2017-12-01T08:30:00.000+08:00 → 2017-12-01 08:30:00, as data sets write them.
QString xmlMoment(const QString& s)
{
    // The fraction and the zone are matched but not captured: the clock time stays as written and
    // is not converted to another zone. Text that does not match as a whole, such as a date alone,
    // is returned unchanged.
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}-\\d{1,2}-\\d{1,2})[T ](\\d{1,2}:\\d{2}(?::\\d{2})?)(?:\\.\\d+)?(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = re.match(s.trimmed());
    return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : s;
}

QString csvField(const QString& s)
{
    // Spaces at either end also call for quotes, so that they are visibly part of the field.
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\r') && !s.contains(u'\n') && s.trimmed() == s)
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// A null and an empty string both come out as empty text, so the exported text does not tell them
// apart.
QString cellText(const Value& v) { return v.isNull() ? QString() : v.toString(); }

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // leaves an existing file as it was. commit() also reports an earlier failed write, which is
    // why the result of write() is not tested.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    return f.commit();
}

lxw_datetime lxwMoment(QDate d, QTime t)
{
    // All fields start at zero, and an invalid date leaves year, month and day so; the Time cells
    // of saveAs() rely on this.
    lxw_datetime x{};
    if (d.isValid()) {
        x.year = d.year();
        x.month = d.month();
        x.day = d.day();
    }
    x.hour = t.hour();
    x.min = t.minute();
    // Seconds are a double that carries the milliseconds: 30 s and 250 ms give 30.25.
    x.sec = t.second() + t.msec() / 1000.0;
    return x;
}

} // namespace

// Returns the number of rows added or a negative code: -1 without a layout, columns or rows, -3
// past the cell limit, -4 for malformed XML or an item that does not convert. Rows are gathered in
// a local buffer and appended only once all have converted, so a failed import adds none.
int DataStore::importString(const QString& text)
{
    if (!m_layout || columnCount() == 0)
        return -1;
    const int columns = columnCount();
    Rows rows;
    auto addRow = [&](const QList<std::optional<Value>>& values) {
        DataRow row(columns, RowStatus::NewModified);
        for (int c = 0; c < columns; ++c) {
            // A column with no value, from a short line or an absent XML element, is not put and
            // keeps what the new row started with.
            if (c < values.size() && values[c])
                row.put(c, Cell(*values[c]));
        }
        rows.push_back(std::move(row));
    };

    const auto tooMany = [this] {
        m_lastError = limitExceeded(u"the import", MaxImportCells, u"cells (rows times columns)");
        return -3;
    };
    if (looksLikeXml(text)) {
        QXmlStreamReader xml(text);
        if (!xml.readNextStartElement())
            return -4;
        // root (NewDataSet) → one element per row (Table) → one per column
        while (xml.readNextStartElement()) {
            // Tested before the row is read, counting that row at full width; the product is taken
            // in 64 bits so that it cannot overflow an int.
            if (int64_t(rows.size() + 1) * columns > MaxImportCells)
                return tooMany();
            QList<std::optional<Value>> values(columns);
            while (xml.readNextStartElement()) {
                const int c = columnNumber(xml.name().toString());
                // Read even for an unknown column, because this also moves the reader past the
                // element's end. Without it the next readNextStartElement() would look inside the
                // skipped element.
                const QString content = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (c == 0)
                    continue; // elements the layout does not know
                const ColumnType& t = m_types[c - 1];
                // Only date and time columns are rewritten; a string column keeps such text
                // exactly as the XML has it.
                const QString s = (t.type == Type::DateTime || t.type == Type::Date || t.type == Type::Time)
                    ? xmlMoment(content)
                    : content;
                std::optional<Value> v =
                    t.type == Type::String ? std::optional<Value>(Value(s)) : toColumnType(Value(s), t, true);
                // One item that does not convert rejects the whole import.
                if (!v)
                    return -4;
                values[c - 1] = v;
            }
            addRow(values);
        }
        // The loops end in the same way at the root's end and at malformed XML, so only this test
        // tells them apart.
        if (xml.hasError())
            return -4;
    } else {
        const std::optional<QList<QStringList>> lines = parseTabText(text, columns);
        if (!lines)
            return tooMany();
        for (const QStringList& fields : *lines) {
            QList<std::optional<Value>> values;
            for (int c = 0; c < columns && c < fields.size(); ++c) {
                // An empty field becomes a default Value without going through toColumnType(),
                // whatever the column's type.
                if (fields[c].isEmpty()) {
                    values.append(Value());
                    continue;
                }
                std::optional<Value> v = toColumnType(Value(fields[c]), m_types[c], true);
                if (!v)
                    return -4;
                values.append(v);
            }
            addRow(values);
        }
    }
    if (rows.empty())
        return -1;
    Rows& primary = m_data->buffers.primary;
    primary.reserve(primary.size() + rows.size());
    // This moves the elements but leaves the length of rows unchanged, so rows.size() still gives
    // the count returned below.
    std::move(rows.begin(), rows.end(), std::back_inserter(primary));
    clampCurrentRow();
    changed(Change::Rows);
    return int(rows.size());
}

int DataStore::importFile(const QString& path)
{
    bool ok = false;
    // readTextFile() is handed m_lastError for its message; the -5 keeps an unreadable file apart
    // from the codes of importString().
    const QString text = readTextFile(path, &ok, &m_lastError);
    if (!ok)
        return -5;
    return importString(text);
}

// Writes the primary buffer only, so rows a filter has moved out are not exported. Headings make
// an ordinary first line, which importString() would read as a row of data.
QString DataStore::exportText(bool headings) const
{
    QString out;
    const int columns = columnCount();
    if (headings) {
        QStringList names;
        for (int c = 1; c <= columns; ++c)
            names.append(columnName(c));
        out += names.join(u'\t') + QStringLiteral("\r\n");
    }
    for (const DataRow& r : m_data->buffers.primary) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += u'\t';
            out += tabField(cellText(r.value(c)));
        }
        // An empty line is read as no row: a row of one empty field says so.
        if (columns == 1 && cellText(r.value(0)).isEmpty())
            out += QStringLiteral("\"\"");
        out += QStringLiteral("\r\n");
    }
    return out;
}

int DataStore::saveAs(const QString& path, SaveAsType type, bool headings) const
{
    if (!m_layout || path.isEmpty())
        return -1;
    const int columns = columnCount();
    const Rows& rows = m_data->buffers.primary;
    switch (type) {
    case SaveAsType::Text: return writeTextFile(path, exportText(headings)) ? 1 : -1;
    case SaveAsType::CSV: {
        QString out;
        if (headings) {
            QStringList names;
            for (int c = 1; c <= columns; ++c)
                names.append(csvField(columnName(c)));
            out += names.join(u',') + QStringLiteral("\r\n");
        }
        for (const DataRow& r : rows) {
            QStringList fields;
            for (int c = 0; c < columns; ++c)
                fields.append(csvField(cellText(r.value(c))));
            out += fields.join(u',') + QStringLiteral("\r\n");
        }
        return writeTextFile(path, out) ? 1 : -1;
    }
    case SaveAsType::HTML: {
        // The name is filled in before any rows are appended, so a %1 in an item's text is not
        // taken for a placeholder.
        QString out =
            QStringLiteral(
                "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>%1</title></head>\n<body>\n<table border=\"1\">\n")
                .arg(m_name.toHtmlEscaped());
        if (headings) {
            out += QStringLiteral("<tr>");
            for (int c = 1; c <= columns; ++c)
                out += QStringLiteral("<th>") + columnName(c).toHtmlEscaped() + QStringLiteral("</th>");
            out += QStringLiteral("</tr>\n");
        }
        for (const DataRow& r : rows) {
            out += QStringLiteral("<tr>");
            for (int c = 0; c < columns; ++c) {
                const Value v = r.value(c);
                const bool number = v.isNumber();
                // Numbers are aligned right; a null gives an empty cell.
                out += (number ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                    + cellText(v).toHtmlEscaped() + QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n</body>\n</html>\n");
        // Encoded as UTF-8 to agree with the charset named in the page's head.
        return writeBytes(path, out.toUtf8()) ? 1 : -1;
    }
    case SaveAsType::XLSX: {
        const QByteArray file = path.toLocal8Bit();
        lxw_workbook* wb = xlsx().workbook_new(file.constData());
        if (!wb)
            return -1;
        lxw_worksheet* ws = xlsx().workbook_add_worksheet(wb, nullptr);
        // The formats belong to the workbook and are freed with it. A worksheet stores moments as
        // plain numbers, so each kind needs a format to show as a date or a time.
        lxw_format* dateFormat = xlsx().workbook_add_format(wb);
        xlsx().format_set_num_format(dateFormat, "yyyy-mm-dd");
        lxw_format* dateTimeFormat = xlsx().workbook_add_format(wb);
        xlsx().format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
        lxw_format* timeFormat = xlsx().workbook_add_format(wb);
        xlsx().format_set_num_format(timeFormat, "hh:mm:ss");
        lxw_row_t line = 0;
        if (headings) {
            // Column names are numbered from 1, worksheet columns from 0.
            for (int c = 1; c <= columns; ++c)
                xlsx().worksheet_write_string(ws, line, lxw_col_t(c - 1), columnName(c).toUtf8().constData(), nullptr);
            ++line;
        }
        for (const DataRow& r : rows) {
            for (int c = 0; c < columns; ++c) {
                const Value v = r.value(c);
                const auto col = lxw_col_t(c);
                switch (v.type()) {
                // A null writes nothing, leaving the cell blank, but its column is still counted,
                // so later items stay in place.
                case Type::Null: break;
                case Type::Long:
                case Type::Decimal:
                case Type::Double:
                case Type::Boolean: xlsx().worksheet_write_number(ws, line, col, v.toDouble(), nullptr); break;
                case Type::Date: {
                    lxw_datetime d = lxwMoment(v.asDate(), QTime(0, 0));
                    xlsx().worksheet_write_datetime(ws, line, col, &d, dateFormat);
                    break;
                }
                case Type::DateTime: {
                    lxw_datetime d = lxwMoment(v.asDateTime().date(), v.asDateTime().time());
                    xlsx().worksheet_write_datetime(ws, line, col, &d, dateTimeFormat);
                    break;
                }
                case Type::Time: {
                    // With no date the cell holds only a fraction of a day: 08:30 is stored as
                    // about 0.354.
                    lxw_datetime d = lxwMoment(QDate(), v.asTime());
                    xlsx().worksheet_write_datetime(ws, line, col, &d, timeFormat);
                    break;
                }
                default: xlsx().worksheet_write_string(ws, line, col, v.toString().toUtf8().constData(), nullptr); break;
                }
            }
            ++line;
        }
        // Closing is what writes the file, so errors of writing show up here. It also frees the
        // workbook, after which wb, ws and the formats must not be used.
        return xlsx().workbook_close(wb) == LXW_NO_ERROR ? 1 : -1;
    }
    }
    // Reached only for a type that none of the cases handles, since each case returns.
    return -1;
}

} // namespace rt
