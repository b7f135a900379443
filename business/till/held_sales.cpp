/*
 * Parks till sales as tab-separated text files and brings them back into a grid. hold picks a free
 * file name, has write produce the file and then empties the grid; recall parses the file through
 * load, deletes it and only then fills the grid. formatRow and parseLine are the two halves of the
 * row format and must change together, as must the head lines that write emits and load
 * recognises. Escaping is decided once per file, and the mark on its first line tells load which
 * form the rows have.
 */
#include "business/till/held_sales.h"

#include "business/till/till_paths.h"
#include "business/till/till_text.h"
#include "runtime/core/files.h"
#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bizcore {

HeldSaleStore::HeldSaleStore(const QString& folder)
    : m_folder(folder.isEmpty() ? tillPath(QStringLiteral("BillFile")) : folder)
{
}

// 5 March, 14:07:09 gives "0305-140709.txt". Two sales held within one second get the same name
// here, which hold resolves.
QString HeldSaleStore::fileName(const QDateTime& at)
{
    return at.toString(QStringLiteral("MMdd-HHmmss")) + QStringLiteral(".txt");
}

namespace {

QString fieldText(const rt::Value& v, bool escaped)
{
    // Null and the empty text both become an empty field, so reading back has to choose between
    // them by column type.
    if (v.isNull())
        return {};
    switch (v.type()) {
    case rt::Type::DateTime: return v.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case rt::Type::Date: return v.asDate().toString(QStringLiteral("yyyy-MM-dd"));
    case rt::Type::Decimal: return v.asDecimal().toShortString();
    case rt::Type::String: return escaped ? tilltext::escape(v.asString()) : v.asString();
    default: return v.toString();
    }
}

QString formatRow(const rt::DataStore& lines, int row, bool escaped)
{
    QString out;
    for (int c = 1; c <= lines.columnCount(); ++c) {
        // Tabs stand between fields only, so a row of n columns has n - 1 tabs even when its last
        // fields are empty. parseLine counts on this.
        if (c > 1)
            out += u'\t';
        out += fieldText(lines.getItem(row, c), escaped);
    }
    return out;
}

bool parseLine(QStringView line, rt::DataStore& lines, int row, bool escaped, QString* why)
{
    const QList<QStringView> fields = line.split(u'\t');
    // The split keeps empty parts: "a", tab, tab is three fields. A raw tab inside a text would
    // raise the count and reject the row.
    if (fields.size() != lines.columnCount()) {
        if (why)
            *why = QStringLiteral("%1 fields, %2 expected").arg(fields.size()).arg(lines.columnCount());
        return false;
    }
    for (int c = 1; c <= lines.columnCount(); ++c) {
        const QStringView f = fields[c - 1];
        const rt::ColumnType type = lines.columnType(c);
        rt::Value v;
        // An empty text field is the empty text (the format tells no null
        // text from it); any other empty field is null.
        if (type.type == rt::Type::String) {
            v = escaped ? tilltext::unescape(f) : f.toString();
        } else if (!f.isEmpty()) {
            // The text must convert to the column's own type. A failed conversion ends the row,
            // with the columns before it already set, so load passes a scratch grid.
            const std::optional<rt::Value> typed = rt::toColumnType(rt::Value(f.toString()), type, true);
            if (!typed) {
                if (why)
                    *why = QStringLiteral("%1 is not %2").arg(lines.columnName(c), f.toString());
                return false;
            }
            v = *typed;
        }
        lines.setItem(row, c, v);
    }
    return true;
}

// A line of the file's head: the mark, or "#name TAB value"; never a line
// of the grid, whose layouts have more than two columns.
bool isHeadLine(QStringView line) { return line.startsWith(u'#') && line.count(u'\t') <= 1; }

} // namespace

HeldSaleStore::Result HeldSaleStore::hold(rt::DataStore& lines, const QDateTime& at, const Head& head)
{
    Result res;
    if (lines.rowCount() == 0) {
        res.ok = true;
        return res;
    }
    if (!QDir().mkpath(m_folder)) {
        res.error = QStringLiteral("%1: the folder cannot be made").arg(m_folder);
        return res;
    }
    // Names carry the second only (and no year): a taken name moves on.
    QDateTime moment = at;
    QString path;
    // The search covers 86400 seconds, one full day. If 0305-235959 is taken, the next candidate
    // is 0306-000000.
    for (int tries = 0; tries < 86400; ++tries, moment = moment.addSecs(1)) {
        const QString candidate = rt::resolvePath(QDir(m_folder).filePath(fileName(moment)));
        if (!QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        res.error = QStringLiteral("%1: no free name").arg(m_folder);
        return res;
    }
    res = write(path, lines, head);
    // The grid is emptied only once the file is written, so a failed write leaves the sale on
    // screen.
    if (res.ok)
        lines.reset();
    return res;
}

HeldSaleStore::Result HeldSaleStore::write(const QString& path, const rt::DataStore& lines, const Head& head)
{
    Result res;
    res.path = path;
    // Escaped only where a text needs it, so that a plain sale is written
    // as older tills read it.
    bool escaped = !head.isEmpty();
    // Both loops stop at the first text that needs escaping, since one is enough to switch the
    // whole file. A head switches it without looking at the rows.
    for (int r = 1; r <= lines.rowCount() && !escaped; ++r)
        for (int c = 1; c <= lines.columnCount() && !escaped; ++c)
            if (const rt::Value v = lines.getItem(r, c); !v.isNull() && v.type() == rt::Type::String)
                escaped = tilltext::needsEscape(v.asString());
    QString text;
    // The mark has to come before the first row: load looks for it only in the head, and by then
    // it must know whether to unescape.
    if (escaped)
        text += tilltext::kEscapedMark + QStringLiteral("\r\n");
    for (const auto& [name, value] : head)
        text += u'#' + tilltext::escape(name) + u'\t' + tilltext::escape(value) + QStringLiteral("\r\n");
    for (int r = 1; r <= lines.rowCount(); ++r)
        text += formatRow(lines, r, escaped) + QStringLiteral("\r\n");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !rt::writeTextFile(path, text)) {
        res.error = QStringLiteral("%1: cannot be written").arg(path);
        return res;
    }
    res.rows = lines.rowCount();
    res.ok = true;
    return res;
}

HeldSaleStore::Result HeldSaleStore::load(const QString& path, rt::DataStore& lines)
{
    Result res;
    res.path = path;
    bool ok = false;
    QString error;
    const QString text = rt::readTextFile(path, &ok, &error);
    if (!ok) {
        res.error = QStringLiteral("%1: %2").arg(path, error.isEmpty() ? QStringLiteral("cannot be read") : error);
        return res;
    }
    // Parsed into a scratch grid of the same layout first, so that a bad
    // file leaves the sale on screen as it was.
    rt::DataStore scratch;
    // The scratch grid takes its layout from lines, so the field count and column types that
    // parseLine checks are those of the target.
    if (lines.dataObject().isEmpty() || scratch.setDataObject(lines.dataObject()) != 1) {
        res.error = QStringLiteral("%1: the sale grid has no layout").arg(path);
        return res;
    }
    int lineNo = 0;
    bool escaped = false, inHead = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNo;
        // Splitting on the line feed leaves the carriage return of each "\r\n" behind. Left there,
        // it would end up in the last field.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The text after the final line break is empty and is skipped here. A sale row of empty
        // fields still holds its tabs, so it is not lost.
        if (line.isEmpty())
            continue;
        // The first row ends the head for good; a later line starting with "#" is then read as a
        // row, whatever its tab count.
        if (inHead && isHeadLine(line)) {
            if (line == tilltext::kEscapedMark) {
                escaped = true;
            } else {
                // For "#name", tab, "value" the tab is at index 5, so mid(1, 4) yields "name" and
                // mid(6) yields "value". Without a tab the whole rest is the name and the value is
                // empty.
                const qsizetype tab = line.indexOf(u'\t');
                const QStringView name = tab < 0 ? line.mid(1) : line.mid(1, tab - 1);
                const QStringView value = tab < 0 ? QStringView() : line.mid(tab + 1);
                res.head.append({tilltext::unescape(name), tilltext::unescape(value)});
            }
            continue;
        }
        inHead = false;
        const int r = scratch.insertRow(0);
        QString why;
        if (!parseLine(line, scratch, r, escaped, &why)) {
            // lineNo also counts blank and head lines, so the number matches what a text editor
            // shows.
            res.error = QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(why);
            // Head values read before the bad row are dropped, so a failed result does not carry
            // half a sale.
            res.head.clear();
            return res;
        }
    }
    // Nothing can be rejected any more, so the old rows may go. A file without rows leaves the
    // grid empty and still counts as ok.
    lines.reset();
    if (scratch.rowCount() > 0)
        scratch.rowsCopy(1, scratch.rowCount(), rt::Buffer::Primary, lines, 1, rt::Buffer::Primary);
    res.rows = lines.rowCount();
    res.ok = true;
    return res;
}

HeldSaleStore::Result HeldSaleStore::recall(const QString& path, rt::DataStore& lines)
{
    // Read into a copy first: the file goes before the sale on screen is replaced.
    rt::DataStore scratch;
    Result res;
    res.path = path;
    if (lines.dataObject().isEmpty() || scratch.setDataObject(lines.dataObject()) != 1) {
        res.error = QStringLiteral("%1: the sale grid has no layout").arg(path);
        return res;
    }
    // load replaces the rows of whatever grid it is given, so it gets the scratch grid here and
    // lines stays untouched until the file is gone.
    res = load(path, scratch);
    if (!res.ok)
        return res;
    // If the file stayed while the sale went on screen, the same sale could be recalled a second
    // time. A failed delete therefore ends the recall with lines unchanged.
    if (!QFile::remove(path)) {
        res.ok = false;
        res.error = QStringLiteral("%1: cannot be deleted").arg(path);
        return res;
    }
    lines.reset();
    if (scratch.rowCount() > 0)
        scratch.rowsCopy(1, scratch.rowCount(), rt::Buffer::Primary, lines, 1, rt::Buffer::Primary);
    res.rows = lines.rowCount();
    return res;
}

QStringList HeldSaleStore::list() const
{
    QStringList out;
    // Every .txt file in the folder is listed, whatever its name. The folder is put back in front
    // so that an entry can go straight to recall or load.
    for (const QString& name : rt::directoryList(QDir(m_folder).filePath(QStringLiteral("*.txt"))))
        out << QDir(m_folder).filePath(name);
    return out;
}

} // namespace bizcore
