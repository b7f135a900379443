/*
 * Turns the bytes of a spreadsheet into a table of typed cells, choosing the parser by the leading
 * bytes. open and openData wipe the old state, then hand zip data to openXlsx and OLE data to
 * openXls. openXls runs readXls in a child process and rebuilds the cells from a pipe. openXlsx
 * loads shared strings and styles before it walks the sheet, because cells there refer to both by
 * index. Both routes store through put, which keeps the used range and the cell limit. A false
 * return leaves its reason in m_error.
 */
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/platform/workbook/zip_parts.h"

#include "runtime/core/lazylibrary.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zlib.h>

#include <cmath>
#include <memory>

#include <QDataStream>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace rt {

namespace {

// The FreeXL entry points, found at run time. They start as null, and readXls takes a null open as
// a library that could not be loaded, so it tests that before any call.
struct LibFreeXl {
    decltype(&::freexl_open) open = nullptr;
    decltype(&::freexl_close) close = nullptr;
    decltype(&::freexl_get_info) info = nullptr;
    decltype(&::freexl_select_active_worksheet) select = nullptr;
    decltype(&::freexl_worksheet_dimensions) dimensions = nullptr;
    decltype(&::freexl_get_cell_value) cell = nullptr;
};

// FreeXL loads at the first .xls read, not with every start of the program.
const LibFreeXl& freeXl()
{
    // Filled once per process. Its caller readXls runs in the forked child, so the pointers are
    // set there and end with that child.
    static const LibFreeXl lib = [] {
        LibFreeXl l;
        rt::loadFunctions(TARVO_FREEXL_SONAME, std::pair{"freexl_open", &l.open}, std::pair{"freexl_close", &l.close},
                          std::pair{"freexl_get_info", &l.info},
                          std::pair{"freexl_select_active_worksheet", &l.select},
                          std::pair{"freexl_worksheet_dimensions", &l.dimensions},
                          std::pair{"freexl_get_cell_value", &l.cell});
        return l;
    }();
    return lib;
}

using zip::kMaxPart;
using zip::ZipParts;

const QByteArray kZipMagic("PK\x03\x04", 4);
const QByteArray kOleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Whole numbers become Long, so 12.0 reads as 12 while 12.5 stays Double. The bound of 9.0e15 lies
// below 2^53, where a double still holds each whole number exactly, and keeps the cast to int64_t
// in range. Infinity and NaN must leave first, since casting them is undefined.
Value numberValue(double d)
{
    if (!std::isfinite(d))
        return Value(d);
    if (d == std::floor(d) && std::fabs(d) < 9.0e15)
        return Value(int64_t(d));
    return Value(d);
}

// Serial day numbers of the spreadsheet to a date or a date and time.
Value serialDate(double serial, bool date1904)
{
    // A number outside the date range is kept as a plain number instead of being lost, even if its
    // style shows a date.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return numberValue(serial);
    // Day 0 is 1899-12-30 because the 1900 system counts a 29 February 1900 that never existed;
    // from serial 61 (1 March 1900) on, this base gives the right day.
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    // The fraction is the time of day, rounded to the millisecond: 45000.5 gives 45000 days, so
    // 2023-03-15, and 43200000 ms, so 12:00.
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    const QDate day = base.addDays(days);
    // No time left means a pure Date, not a DateTime at midnight, so textOf shows it without
    // "00:00:00".
    if (ms <= 0)
        return Value(day);
    // A fraction just under 1 can round up to a full day, which QTime cannot hold; it becomes the
    // next date.
    if (ms >= 86400000)
        return Value(day.addDays(1));
    return Value(QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms))));
}

// Tells whether a number format shows a date or time. Built-in formats are known by id alone, as
// files need not spell out their code; other ids are judged by the letters y, m, d, h and s.
// "yyyy-mm-dd" is a date, while 0.00 "days" is not, as its letters stand in quotes.
bool isDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Letters of a date or time outside quotes, brackets and escapes.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            // Steps over the escaped character as well, so an escaped d does not count as a day.
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0)
                return false;
            // Jumps to the closing bracket, so the d in "[Red]0.00" is not taken for a day. A
            // bracket that never closes ends the search with false.
            i = end;
            continue;
        }
        const QChar l = c.toLower();
        if (l == u'y' || l == u'd' || l == u'm' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

// "B12" → row 12, column 2; false for anything else.
bool cellRef(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        // Column letters count in base 26 without a zero: "AB" gives 1, then 1 * 26 + 2 = 28. The
        // limit of 16384 (column XFD) is tested at each letter, so a long run of letters cannot
        // overflow col.
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    // Needs both parts: "12" has no letters and "B" has no digits. Row and column are written only
    // once everything has passed, so the caller's values survive a false.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    *row = int(r);
    *column = int(col);
    return true;
}

bool readPart(const ZipParts& zip, const QString& name, QByteArray* out) { return zip.read(name, out); }

// The text of a <si> or <is> element: its <t> runs joined (phonetic runs
// <rPh> left out).
QString richText(QXmlStreamReader& xml)
{
    // The reader must stand on the start tag. Its name is kept so that one loop serves both <si>
    // and <is>, and the loop stops on the matching end tag, from where the caller reads on.
    const QString end = xml.name().toString();
    QString text;
    int skip = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A <t> inside a phonetic run counts only as a reading aid; skip is above 0 until that
            // run closes.
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                ++skip;
            else if (xml.name() == u"t" && skip == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                --skip;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

} // namespace

// Also resets m_error, so a failing method that calls this has to set its reason afterwards.
void WorkbookReader::clear()
{
    m_cells.clear();
    m_rows = m_columns = 0;
    m_error.clear();
}

// The one place that adds cells. A position below 1 is dropped with true, so reading goes on;
// false means the cell limit was reached and the caller must stop. A second value for the same
// position replaces the first, and the used range only grows.
bool WorkbookReader::put(int row, int column, const Value& v)
{
    if (row < 1 || column < 1)
        return true;
    if (m_cells.size() >= kMaxCells) {
        m_error = QStringLiteral("too many cells");
        return false;
    }
    m_cells.insert(key(row, column), v);
    m_rows = std::max(m_rows, row);
    m_columns = std::max(m_columns, column);
    return true;
}

bool WorkbookReader::open(const QString& path)
{
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot be read");
        return false;
    }
    // Eight bytes cover the longer of the two magics. peek leaves the read position at the start,
    // so readAll below still gets the whole file.
    const QByteArray head = f.peek(8);
    if (head.startsWith(kOleMagic)) {
        f.close();
        // FreeXL opens the file itself by path, so the bytes are not loaded here and the size
        // limit below does not apply to this route.
        return openXls(path);
    }
    if (f.size() > kMaxPart) {
        m_error = QStringLiteral("too large");
        return false;
    }
    return openData(f.readAll());
}

bool WorkbookReader::openData(const QByteArray& bytes)
{
    clear();
    if (bytes.startsWith(kZipMagic))
        return openXlsx(bytes);
    if (bytes.startsWith(kOleMagic)) {
        // FreeXL reads files only.
        QTemporaryFile tmp;
        // flush is needed because FreeXL opens the file by name and would not see bytes still in
        // Qt's buffer. tmp has to live until openXls returns, as its destructor removes the file.
        if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush()) {
            m_error = QStringLiteral("cannot be read");
            return false;
        }
        return openXls(tmp.fileName());
    }
    m_error = QStringLiteral("not a spreadsheet");
    return false;
}

// FreeXL reads damaged BIFF files out of bounds, so it runs in a child
// process: a crash there is a damaged file here, never the client's end.
// The cells come back through a pipe.
bool WorkbookReader::openXls(const QString& path)
{
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("cannot be read");
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        m_error = QStringLiteral("cannot be read");
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The child fills a reader of its own, since its memory is not shared with the parent. A
        // failed read is still sent, as ok = false with the error text, and the child exits with
        // 0.
        WorkbookReader child;
        const bool ok = child.readXls(path);
        QByteArray out;
        {
            // Stream layout: ok, error text, cell count, then key, type and value for each cell.
            // The parent reads in just this order, and a type added to this switch needs the same
            // case in the parent's switch.
            QDataStream ds(&out, QIODevice::WriteOnly);
            ds << ok << child.m_error << qint64(child.m_cells.size());
            for (auto it = child.m_cells.constBegin(); it != child.m_cells.constEnd(); ++it) {
                const Value& v = it.value();
                ds << it.key() << quint8(v.type());
                switch (v.type()) {
                case Type::Long: ds << qint64(v.toLong()); break;
                case Type::Double: ds << v.toDouble(); break;
                case Type::Date: ds << v.toDate(); break;
                case Type::Time: ds << v.toTime(); break;
                case Type::DateTime: ds << v.toDateTime(); break;
                default: ds << v.toString();
                }
            }
        }
        // write may take only part of the data, so the loop goes on from where it stopped. If it
        // breaks off early, the parent runs out of data and its stream status shows that.
        const char* p = out.constData();
        qint64 left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], p, size_t(left));
            if (n <= 0)
                break;
            p += n;
            left -= n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent has closed its own write end by now; otherwise read would never report the end of
    // the data. It drains the pipe before waitpid, because a child with more output than the pipe
    // holds blocks until someone reads, and both would wait forever.
    QByteArray in;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A child killed by a signal has not exited normally, so WIFEXITED is false and the crash is
    // reported as an unreadable file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.isEmpty()) {
        m_error = QStringLiteral("not a readable .xls file");
        return false;
    }
    QDataStream ds(in);
    bool ok = false;
    qint64 count = 0;
    ds >> ok >> m_error >> count;
    for (qint64 i = 0; i < count && ds.status() == QDataStream::Ok; ++i) {
        qint64 k = 0;
        quint8 type = 0;
        ds >> k >> type;
        Value v;
        switch (Type(type)) {
        case Type::Long: {
            qint64 x = 0;
            ds >> x;
            v = Value(int64_t(x));
            break;
        }
        case Type::Double: {
            double x = 0;
            ds >> x;
            v = Value(x);
            break;
        }
        case Type::Date: {
            QDate x;
            ds >> x;
            v = Value(x);
            break;
        }
        case Type::Time: {
            QTime x;
            ds >> x;
            v = Value(x);
            break;
        }
        case Type::DateTime: {
            QDateTime x;
            ds >> x;
            v = Value(x);
            break;
        }
        default: {
            QString x;
            ds >> x;
            v = Value(x);
        }
        }
        // Undoes key(): B12 was packed as 12 * 2^20 + 2 = 12582914, so the shift gives row 12 and
        // the mask column 2. put also rebuilds the used range, which is not sent.
        if (!put(int(k >> 20), int(k & 0xFFFFF), v))
            return false;
    }
    if (ds.status() != QDataStream::Ok) {
        // Cut-off data discards the cells taken so far. clear() comes first because it wipes
        // m_error too.
        clear();
        m_error = QStringLiteral("not a readable .xls file");
        return false;
    }
    if (!ok)
        m_cells.clear();
    return ok;
}

// Runs in the child made by openXls. Reads sheet 0 cell by cell; one cell that FreeXL refuses
// fails the whole file.
bool WorkbookReader::readXls(const QString& path)
{
    const LibFreeXl& x = freeXl();
    if (!x.open) {
        m_error = QStringLiteral("the .xls reader library could not be loaded");
        return false;
    }
    const void* handle = nullptr;
    const QByteArray local = QFile::encodeName(path);
    const int rc = x.open(local.constData(), &handle);
    auto closer = [&x](const void* h) {
        if (h)
            x.close(h);
    };
    // Set up before rc is looked at, so the handle is closed on each return below, and also when
    // open fails but still set one.
    std::unique_ptr<const void, decltype(closer)> guard(handle, closer);
    if (rc != FREEXL_OK || !handle) {
        m_error = QStringLiteral("not a readable .xls file");
        return false;
    }
    unsigned int sheets = 0;
    if (x.info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0
        || x.select(handle, 0) != FREEXL_OK) {
        m_error = QStringLiteral("no sheet");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (x.dimensions(handle, &rows, &columns) != FREEXL_OK) {
        m_error = QStringLiteral("no sheet");
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (x.cell(handle, r, c, &v) != FREEXL_OK) {
                m_error = QStringLiteral("damaged cell");
                return false;
            }
            Value value;
            switch (v.type) {
            case FREEXL_CELL_INT: value = Value(int64_t(v.value.int_value)); break;
            // Whole values stored as doubles come out as Long, the same as in .xlsx files.
            case FREEXL_CELL_DOUBLE: value = numberValue(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                value = Value(QString::fromUtf8(v.value.text_value ? v.value.text_value : ""));
                break;
            case FREEXL_CELL_DATE:
                // FreeXL hands dates and times over as text, so they are parsed back into typed
                // values.
                value = Value(QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd")));
                break;
            case FREEXL_CELL_DATETIME:
                value = Value(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                break;
            case FREEXL_CELL_TIME:
                value = Value(QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("HH:mm:ss")));
                break;
            // continue goes to the next column, past put, so an empty cell stays missing and has()
            // is false for it.
            default: continue; // no value: missing
            }
            // FreeXL counts rows and columns from 0, this class from 1.
            if (!put(int(r) + 1, int(c) + 1, value))
                return false;
        }
    }
    return true;
}

// Finds the first sheet through the workbook and its relationships, loads the lookup tables, then
// walks the cells. A missing workbook or sheet part is an error; relationships, shared strings and
// styles may be absent.
bool WorkbookReader::openXlsx(const QByteArray& bytes)
{
    const ZipParts zip(bytes);
    if (!zip.ok()) {
        m_error = QStringLiteral("not a readable .xlsx file");
        return false;
    }
    QByteArray part;
    // The first sheet of the workbook and the dating of its serial numbers.
    if (!readPart(zip, QStringLiteral("xl/workbook.xml"), &part)) {
        m_error = QStringLiteral("no workbook part");
        return false;
    }
    QString sheetRel;
    bool date1904 = false;
    {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QString v = xml.attributes().value(QStringLiteral("date1904")).toString();
                date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet" && sheetRel.isEmpty()) {
                // The link to the sheet's part is the prefixed id attribute, usually r:id. Any
                // prefix is accepted, since a file may choose its own. The first <sheet> with such
                // an id wins.
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && a.prefix() != u"")
                        sheetRel = a.value().toString();
            }
        }
        if (xml.hasError()) {
            m_error = QStringLiteral("damaged workbook part");
            return false;
        }
    }
    // Used when the workbook names no relationship or it cannot be found.
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    if (!sheetRel.isEmpty() && readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), &part)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship"
                && xml.attributes().value(QStringLiteral("Id")) == sheetRel) {
                QString target = xml.attributes().value(QStringLiteral("Target")).toString();
                // A target with a leading slash counts from the archive root, others from xl/:
                // both "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" give
                // "xl/worksheets/sheet2.xml".
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                sheetPath = target;
                break;
            }
        }
    }

    QStringList shared;
    if (readPart(zip, QStringLiteral("xl/sharedStrings.xml"), &part)) {
        QXmlStreamReader xml(part);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared << richText(xml);
        }
    }

    // Which cell styles show a date.
    QList<bool> dateStyle;
    if (readPart(zip, QStringLiteral("xl/styles.xml"), &part)) {
        QHash<int, QString> formats;
        QXmlStreamReader xml(part);
        // Cell styles index the <xf> entries of <cellXfs> only. The <xf> entries in <cellStyleXfs>
        // are not counted, as they would shift the index.
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    formats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                   xml.attributes().value(QStringLiteral("formatCode")).toString());
                else if (xml.name() == u"cellXfs")
                    inXfs = true;
                else if (inXfs && xml.name() == u"xf") {
                    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    dateStyle << isDateFormat(id, formats.value(id));
                }
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inXfs = false;
            }
        }
    }

    if (!readPart(zip, sheetPath, &part)) {
        m_error = QStringLiteral("no first sheet");
        return false;
    }
    QXmlStreamReader xml(part);
    int nextRow = 0, nextCol = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
            // The row number is optional: a <row> without a usable one follows the row before it,
            // so after row 5 comes 6.
            nextRow = ok && r >= 1 && r <= 1048576 ? r : nextRow + 1;
            nextCol = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const QXmlStreamAttributes at = xml.attributes();
        // A cell without a reference sits right of the previous one. One with a reference sets
        // both row and column, and counting goes on from there: after C4, a bare cell is D4.
        int row = nextRow, col = nextCol + 1;
        if (at.hasAttribute(QStringLiteral("r")) && !cellRef(at.value(QStringLiteral("r")), &row, &col)) {
            m_error = QStringLiteral("damaged cell reference");
            return false;
        }
        nextRow = row;
        nextCol = col;
        const QString type = at.value(QStringLiteral("t")).toString();
        const int style = at.value(QStringLiteral("s")).toInt();
        QString raw;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Collects the value up to </c>. A formula's <f> text is passed over, so the result stored
        // in <v> is what counts.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    raw = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    inlineText = richText(xml);
                    hasInline = true;
                }
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        Value value;
        if (type == u"inlineStr") {
            if (!hasInline)
                continue;
            value = Value(inlineText);
        } else if (!hasValue) {
            // A cell with only a style has no <v> and stays missing.
            continue;
        } else if (type == u"s") {
            bool ok = false;
            const int i = raw.toInt(&ok);
            // The index comes from the file, so it is checked against the table; without a shared
            // strings part the table is empty and any index fails.
            if (!ok || i < 0 || i >= shared.size()) {
                m_error = QStringLiteral("damaged shared string");
                return false;
            }
            value = Value(shared.at(i));
        } else if (type == u"str" || type == u"e") {
            // Formula text and error values such as "#DIV/0!" are kept as text.
            value = Value(raw);
        } else if (type == u"b") {
            value = Value(int64_t(raw.trimmed() == u"1" ? 1 : 0));
        } else {
            // Everything else is a number. A missing style attribute reads as 0, the first cell
            // style. Content that does not parse is kept as text.
            bool ok = false;
            const double d = raw.trimmed().toDouble(&ok);
            if (!ok)
                value = Value(raw);
            else if (style >= 0 && style < dateStyle.size() && dateStyle.at(style))
                value = serialDate(d, date1904);
            else
                value = numberValue(d);
        }
        if (!put(row, col, value))
            return false;
    }
    // The loop also ends quietly on broken XML, as atEnd() is true after an error; this check
    // tells a damaged sheet from a finished one.
    if (xml.hasError()) {
        m_error = QStringLiteral("damaged sheet");
        return false;
    }
    return true;
}

// A missing cell and one with empty text both give ""; has() tells them apart.
QString WorkbookReader::text(int row, int column) const { return textOf(cell(row, column)); }

QString WorkbookReader::textOf(const Value& v)
{
    switch (v.type()) {
    case Type::Null: return QString();
    case Type::Double: {
        const double d = v.toDouble();
        // The shortest digits that read back to the same double: 0.1 gives "0.1", not a long tail
        // of digits.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case Type::Date: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case Type::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Type::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: return v.toString();
    }
}

} // namespace rt
