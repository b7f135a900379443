#include "common/dwtoexcel.h"

#include "client/globals.h"
#include "common/text_utils.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/xlsxapi.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include "runtime/dw/xlsxapi.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <sys/stat.h>

namespace {

ExcelOpener& installedOpener()
{
    static ExcelOpener opener;
    return opener;
}

// Handing a file to xdg-open succeeds even when no program takes the type,
// so ask the desktop's type table first where it can be asked.
bool openWithDesktop(const QString& path)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime,
                    {QStringLiteral("query"), QStringLiteral("default"),
                     QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
        if (query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit
            && query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString ask(const rt::DataStore& ds, const QString& object, const char* property)
{
    return ds.describe(object + u'.' + QLatin1String(property));
}

// A heading's text as the grid shows it: a text given by an expression
// ("default TAB expression", which describe answers quoted) is the
// expression's value, its default when that has none.
QString shownText(const rt::DataStore& ds, const QString& object)
{
    const QString text = ask(ds, object, "text");
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return text;
    const QString held = text.mid(1, text.size() - 2);
    if (!rt::isPropertyExpression(held))
        return text;
    QString error;
    const rt::Value v = ds.evaluateValue(rt::propertyExpression(held), ds.rowCount() > 0 ? 1 : 0, &error);
    return v.isNull() ? rt::propertyDefault(held) : v.toString();
}

// A describe answer read as a whole number; "!" and other non-numbers give 0.
qint64 wholeNumber(const QString& answer) { return rt::Value(answer.trimmed()).toLong(); }

enum class Kind { Text, Number, Date, DateTime };

// One exported column: its heading, what stands under it and how it is read.
struct Column {
    QString heading; // the heading object's name
    QString name;    // the heading's name less "_t"
    QString caption;
    Kind kind = Kind::Text;
    bool readable = false; // a column or computed field of the grid
};

// Headings in screen order, left to right; equal positions keep list order.
QStringList orderedHeadings(const rt::DataStore& ds)
{
    struct Heading {
        QString name;
        qint64 x;
    };
    std::vector<Heading> headings;
    const QStringList objects =
        f_split(rt::Value(ds.describe(QStringLiteral("RizaZarori.Objects"))), rt::Value(QStringLiteral("\t")));
    for (const QString& name : objects) {
        if (name.size() < 2 || !name.endsWith(QLatin1String("_t"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("t_"), Qt::CaseInsensitive))
            continue;
        headings.push_back({name, wholeNumber(ask(ds, name, "X"))});
    }
    std::stable_sort(headings.begin(), headings.end(), [](const Heading& a, const Heading& b) { return a.x < b.x; });
    QStringList out;
    for (const Heading& h : headings)
        out << h.name;
    return out;
}

std::vector<Column> visibleColumns(const rt::DataStore& ds)
{
    std::vector<Column> columns;
    for (const QString& heading : orderedHeadings(ds)) {
        // A visibility expression is no "1": such a heading counts as hidden.
        if (ask(ds, heading, "Visible") != u"1")
            continue;
        Column c;
        c.heading = heading;
        c.name = heading.chopped(2);
        c.caption = shownText(ds, heading);
        const QString type = ask(ds, c.name, "Coltype").toLower();
        const QString prefix = type.left(4);
        if (prefix == u"deci" || prefix == u"numb" || prefix == u"long")
            c.kind = Kind::Number;
        else if (prefix == u"date")
            c.kind = type == u"date" ? Kind::Date : Kind::DateTime;
        c.readable = ds.columnNumber(c.name) > 0 || ask(ds, c.name, "Type") == u"compute";
        columns.push_back(c);
    }
    return columns;
}

QString fileNameFromTitle(const QString& title)
{
    QString name;
    for (const QChar ch : title) {
        const bool bad = ch.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(ch);
        name += bad ? QChar(u'_') : ch;
    }
    name = name.trimmed();
    // A name of dots alone would be no file name.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name = QStringLiteral("导出");
    return name + QStringLiteral(".xlsx");
}

QByteArray utf8Cell(const QString& text)
{
    // The longest text a cell holds; longer ones are cut rather than failing
    // the whole export.
    constexpr qsizetype max = 32767;
    QString t = text;
    if (t.size() > max) {
        t.truncate(max);
        if (t.back().isHighSurrogate())
            t.chop(1);
    }
    return t.toUtf8();
}

// One worksheet being filled; the first failing call's error is kept.
class SheetWriter {
public:
    explicit SheetWriter(lxw_workbook* wb) : m_wb(wb), m_ws(rt::xlsx().workbook_add_worksheet(wb, nullptr)) {}

    bool ok() const { return m_ws && m_error == LXW_NO_ERROR; }
    lxw_error error() const { return m_ws ? m_error : LXW_ERROR_MEMORY_MALLOC_FAILED; }

    struct Style {
        const char* numFormat = nullptr;
        uint8_t align = LXW_ALIGN_NONE;
        uint8_t valign = LXW_ALIGN_NONE;
        double fontSize = 0;
        bool border = false;
    };

    lxw_format* format(const Style& s)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(QLatin1String(s.numFormat ? s.numFormat : ""))
                                .arg(s.align)
                                .arg(s.valign)
                                .arg(s.fontSize)
                                .arg(s.border);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format* f = rt::xlsx().workbook_add_format(m_wb);
        // "@" by its built-in number, which every reader knows as text.
        if (s.numFormat && qstrcmp(s.numFormat, "@") == 0)
            rt::xlsx().format_set_num_format_index(f, 49);
        else if (s.numFormat)
            rt::xlsx().format_set_num_format(f, s.numFormat);
        if (s.align != LXW_ALIGN_NONE)
            rt::xlsx().format_set_align(f, s.align);
        if (s.valign != LXW_ALIGN_NONE)
            rt::xlsx().format_set_align(f, s.valign);
        if (s.fontSize > 0)
            rt::xlsx().format_set_font_size(f, s.fontSize);
        if (s.border)
            rt::xlsx().format_set_border(f, LXW_BORDER_THIN);
        m_formats.emplace(key, f);
        return f;
    }

    // Row and column from 0, as the library counts.
    void text(lxw_row_t r, lxw_col_t c, const QString& value, lxw_format* f)
    {
        if (value.isEmpty())
            check(rt::xlsx().worksheet_write_blank(m_ws, r, c, f));
        else
            check(rt::xlsx().worksheet_write_string(m_ws, r, c, utf8Cell(value).constData(), f));
    }
    void number(lxw_row_t r, lxw_col_t c, double value, lxw_format* f)
    {
        check(rt::xlsx().worksheet_write_number(m_ws, r, c, value, f));
    }
    void dateTime(lxw_row_t r, lxw_col_t c, const QDateTime& value, lxw_format* f)
    {
        const QDate d = value.date();
        const QTime t = value.time();
        lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        check(rt::xlsx().worksheet_write_datetime(m_ws, r, c, &dt, f));
    }
    void blank(lxw_row_t r, lxw_col_t c, lxw_format* f) { check(rt::xlsx().worksheet_write_blank(m_ws, r, c, f)); }
    // A range of one cell is no merge: the cell is written alone.
    void mergedText(lxw_row_t r, lxw_col_t last, const QString& value, lxw_format* f)
    {
        if (last == 0)
            text(r, 0, value, f);
        else
            check(rt::xlsx().worksheet_merge_range(m_ws, r, 0, r, last, utf8Cell(value).constData(), f));
    }
    void column(lxw_col_t c, double width, lxw_format* f) { check(rt::xlsx().worksheet_set_column(m_ws, c, c, width, f)); }
    void rowHeight(lxw_row_t r, double height) { check(rt::xlsx().worksheet_set_row(m_ws, r, height, nullptr)); }

private:
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }

    lxw_workbook* m_wb;
    lxw_worksheet* m_ws;
    lxw_error m_error = LXW_NO_ERROR;
    std::map<QString, lxw_format*> m_formats;
};

constexpr double kColumnWidth = 10;

void fillSheet(SheetWriter& sheet, const rt::DataStore& ds, const std::vector<Column>& columns, const QString& title,
               const QString& title2)
{
    using Style = SheetWriter::Style;
    const int numrows = ds.rowCount();
    const lxw_col_t last = columns.empty() ? 0 : static_cast<lxw_col_t>(columns.size() - 1);

    sheet.mergedText(0, last, title, sheet.format(Style{nullptr, LXW_ALIGN_CENTER, LXW_ALIGN_VERTICAL_CENTER, 20}));
    // A reader does not grow the row for the larger font by itself.
    sheet.rowHeight(0, 27);
    sheet.mergedText(1, last, title2, sheet.format(Style{nullptr, LXW_ALIGN_LEFT, LXW_ALIGN_VERTICAL_CENTER, 11}));
    if (columns.empty())
        return;

    const lxw_row_t totalsRow = static_cast<lxw_row_t>(numrows) + 3;
    for (lxw_col_t c = 0; c <= last; ++c) {
        const Column& col = columns[c];
        const bool isText = col.kind == Kind::Text;
        const char* textFormat = isText ? "@" : nullptr;
        const char* valueFormat = col.kind == Kind::Date ? "yyyy-mm-dd"
            : col.kind == Kind::DateTime                 ? "yyyy-mm-dd hh:mm:ss"
                                                         : textFormat;
        lxw_format* cell = sheet.format(Style{textFormat, LXW_ALIGN_NONE, LXW_ALIGN_NONE, 0, true});
        lxw_format* valueCell = sheet.format(Style{valueFormat, LXW_ALIGN_NONE, LXW_ALIGN_NONE, 0, true});

        // Text columns are text as a whole, so what the user types later
        // into them stays text too.
        sheet.column(c, kColumnWidth, isText ? sheet.format(Style{"@"}) : nullptr);
        sheet.text(2, c, col.caption, sheet.format(Style{textFormat, LXW_ALIGN_CENTER, LXW_ALIGN_NONE, 0, true}));

        for (int r = 1; r <= numrows; ++r) {
            const lxw_row_t row = static_cast<lxw_row_t>(r) + 2;
            if (!col.readable || ds.getItem(r, col.name).isNull()) {
                sheet.blank(row, c, cell);
                continue;
            }
            switch (col.kind) {
            case Kind::Number: sheet.number(row, c, ds.getItemDecimal(r, col.name).toDouble(), cell); break;
            case Kind::Date:
            case Kind::DateTime: {
                const QDateTime v = ds.getItemDateTime(r, col.name);
                // The sheet's calendar starts in 1900; earlier dates stay readable as text.
                if (v.isValid() && v.date().year() >= 1900)
                    sheet.dateTime(row, c, v, valueCell);
                else
                    sheet.text(row, c, ds.getItemString(r, col.name), cell);
                break;
            }
            case Kind::Text: sheet.text(row, c, ds.getItemString(r, col.name), cell); break;
            }
        }

        // The totals row is framed whether or not it gets a total.
        const QString total = QStringLiteral("s_") + col.name;
        const QString x = ask(ds, total, "X");
        const QString kind = wholeNumber(x) > 0 ? ask(ds, total, "Type") : QString();
        if (kind == u"text")
            sheet.text(totalsRow, c, ask(ds, total, "Text"), cell);
        else if (kind == u"compute" && numrows > 0)
            sheet.number(totalsRow, c, ds.getItemDecimal(1, total).toDouble(), cell);
        else
            sheet.blank(totalsRow, c, cell);
    }
}

// Writes the workbook to a fresh file beside the target and moves it into
// place only when complete, so a failure leaves no broken file and an
// existing one untouched. "" on success, else the reason.
QString writeWorkbook(const QString& path, const rt::DataStore& ds, const std::vector<Column>& columns,
                      const QString& title, const QString& title2)
{
    const QFileInfo target(path);
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!part.open())
        return part.errorString();
    part.close();
    const QByteArray partName = QFile::encodeName(part.fileName());

    lxw_workbook* wb = rt::xlsx().workbook_new(partName.constData());
    if (!wb)
        return QString::fromUtf8(rt::xlsx().lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE));
    SheetWriter sheet(wb);
    if (sheet.ok())
        fillSheet(sheet, ds, columns, title, title2);
    const lxw_error fillError = sheet.error();
    const lxw_error closeError = rt::xlsx().workbook_close(wb); // frees wb whatever happens
    const lxw_error e = fillError != LXW_NO_ERROR ? fillError : closeError;
    if (e != LXW_NO_ERROR)
        return QString::fromUtf8(rt::xlsx().lxw_strerror(e));

    // The temporary file was made private; the workbook gets the modes of
    // any new file of the user.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(partName.constData(), 0666 & ~mask);
    if (std::rename(partName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    part.setAutoRemove(false);
    return {};
}

} // namespace

QString f_excelcolumn(int n)
{
    QString name;
    while (n > 0) {
        --n;
        name.prepend(QChar(u'a' + n % 26));
        n /= 26;
    }
    return name;
}

ExcelOpener setExcelOpener(ExcelOpener opener)
{
    ExcelOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

int f_dwtoexcel(const rt::DataStore& dw_data, const rt::Value& tabname, const rt::Value& ls_title2)
{
    const QString title = tabname.isNull() ? QString() : tabname.toString();
    const QString title2 = ls_title2.isNull() ? QString() : ls_title2.toString();
    const std::vector<Column> columns = visibleColumns(dw_data);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        QDir().mkpath(documents);
    QString path;
    QString fileName = fileNameFromTitle(title);
    if (rt::getFileSaveName(QStringLiteral("另存为"), path, fileName, QStringLiteral("xlsx"),
                            QStringLiteral("Excel 工作簿 (*.xlsx),*.xlsx,"), documents)
        != 1)
        return -1;

    const QString error = writeWorkbook(path, dw_data, columns, title, title2);
    if (!error.isEmpty()) {
        rt::messageBox(gs_msgtitle,
                       QStringLiteral("导出失败，文件无法写入：\n%1\n%2").arg(QDir::toNativeSeparators(path), error),
                       rt::Icon::StopSign);
        return 0;
    }

    const ExcelOpener& opener = installedOpener();
    const bool opened = opener ? opener(path) : openWithDesktop(path);
    if (!opened)
        rt::messageBox(gs_msgtitle, QStringLiteral("已导出到：\n%1").arg(QDir::toNativeSeparators(path)));
    return 1;
}
