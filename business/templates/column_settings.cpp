/*
 * Reads the column settings kept in T_Bill_Col and turns them into modify commands for a grid:
 * visibility, headings, widths, drop-downs, initial values and formats. A ColumnSettings object is
 * loaded for one table flag and then applied; apply works only from the rows that load left in
 * m_rows. While a window opens, the reads are answered from one result holding the whole table's
 * settings, otherwise each runs its own query. The free functions look up single formats, move
 * grid columns together and fit the columns that show document numbers.
 */
#include "business/templates/column_settings.h"

#include "business/documents/number_service.h"
#include "business/masterdata/trim.h"
#include "common/shop_scope.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/rendersource.h"
#include "runtime/dw/text_fit.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace bizcore {

namespace {

// Column settings are the chain's: its shops read the chain's rows.
brix::ShopScope chainRows() { return brix::shopScope(0); }

// The chain's column settings whole, once in an opening: its reads of a flag
// and its formats answered from them where each went by itself. Ordered as
// those reads order, so that a flag's rows keep their order.
rt::Transaction::Query wholeRead()
{
    // The condition's marks and their values come from the same scope object, so text and
    // parameters stay in step.
    const brix::ShopScope chain = chainRows();
    return {QStringLiteral("SELECT ColName, CnName, ColLen, EditType, DictName, ColDefault, ShowFormat, ColType, "
                           "TableFlag FROM T_Bill_Col WHERE %1 ORDER BY SortID, IID")
                .arg(chain.cond()),
            chain.bound({})};
}

// Null means that no whole result is at hand, and the caller then runs its own query. A result
// that lacks the wanted row is an answer in itself.
const rt::RowSet* whole()
{
    rt::Transaction& t = rt::sqlca();
    if (!rt::OpeningReads::current(t))
        return nullptr;
    const rt::Transaction::Query q = wholeRead();
    return rt::OpeningReads::whole(t, q.sql, q.params);
}

// As the table compares its names: without regard to case.
bool same(const rt::Value& stored, const QString& wanted)
{
    return !stored.isNull() && stored.toString().compare(wanted, Qt::CaseInsensitive) == 0;
}

// Positions, from 1, in the select list of wholeRead: ColName is 1, ShowFormat 7 and TableFlag 9.
// They must move with that list, whose first eight columns must also stay in the order that read()
// takes them.
constexpr int kWholeFlag = 9;
constexpr int kWholeName = 1;
constexpr int kWholeFormat = 7;

// A name that can stand in a modify command and names a column of the grid.
bool isColumn(const rt::DataStore& grid, const QString& name)
{
    // Names come from table rows and are pasted into command text, so one with a space, a dot or a
    // quote is refused before the grid is asked about it.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return ident.match(name).hasMatch() && grid.columnNumber(name) > 0;
}

// Goes by the start of the column type, so that a scale does not matter: "decimal(2)" is a number,
// "char(20)" is not.
bool isNumberColumn(const rt::DataStore& grid, const QString& name)
{
    const QString t = grid.describe(name + QStringLiteral(".coltype")).toLower();
    return t.startsWith(u"decimal") || t.startsWith(u"number") || t.startsWith(u"long") || t.startsWith(u"ulong")
        || t.startsWith(u"real") || t.startsWith(u"int") || t.startsWith(u"double");
}

} // namespace

// The flag picks the factor from stored length to grid width: a length of 12 gives 120 for flag
// "9" and 12 for the others.
ColumnSettings::ColumnSettings(const QString& tableFlag)
    : ColumnSettings(tableFlag, tableFlag == QStringLiteral("9") ? 10 : 1)
{
}

ColumnSettings::ColumnSettings(const QString& tableFlag, int widthFactor) : m_flag(tableFlag), m_factor(widthFactor) {}

// Returns the row count, or -1 when the read failed. Only rows that still hold a formerly shipped
// setting lead to an upgrade, and only a successful one to a second read; otherwise the rows
// already read stay in use.
int ColumnSettings::load()
{
    const int n = read();
    if (n <= 0 || std::none_of(m_rows.cbegin(), m_rows.cend(), [this](const ColumnSetting& row) {
            return holdsFormerShippedSetting(m_flag, row);
        }))
        return n;
    return upgradeShippedColumnSettings() ? read() : n;
}

int ColumnSettings::read()
{
    // Cleared first, so a failed read leaves no rows and a following apply sends nothing.
    m_rows.clear();
    // Columns 1 to 8 of either read.
    const auto take = [this](const rt::RowSet& rs, int r) {
        ColumnSetting s;
        s.colName = rs.value(r, 1).toString();
        s.cnName = rs.value(r, 2).toString();
        // Kept as a value and not a number, so that a null length still reaches widthOf and the
        // check for former settings as null.
        s.colLen = rs.value(r, 3);
        s.editType = rs.value(r, 4).toString();
        s.dictName = rs.value(r, 5).toString();
        s.colDefault = rs.value(r, 6).isNull() ? QString() : rs.value(r, 6).toString();
        s.showFormat = rs.value(r, 7).toString();
        s.colType = rs.value(r, 8).toString();
        m_rows << s;
    };
    // Filtering here replaces the query altogether: a flag without rows gives 0, not a second try
    // at the table.
    if (const rt::RowSet* all = whole()) {
        for (int r = 1; r <= all->rowCount(); ++r)
            if (same(all->value(r, kWholeFlag), m_flag))
                take(*all, r);
        return int(m_rows.size());
    }
    rt::RowSet rs;
    rt::Transaction& t = rt::sqlca();
    const brix::ShopScope chain = chainRows();
    if (t.select(QStringLiteral("SELECT ColName, CnName, ColLen, EditType, DictName, ColDefault, ShowFormat, "
                                "ColType FROM T_Bill_Col WHERE TableFlag = ?%1 ORDER BY SortID, IID")
                     .arg(chain.andCond()),
                 chain.bound({rt::Value(m_flag)}), rs)
        != 0)
        return -1;
    for (int r = 1; r <= rs.rowCount(); ++r)
        take(rs, r);
    return int(m_rows.size());
}

// A null, zero or negative length gives -1. Fractions are cut, so 12.5 with factor 1 becomes 12
// and 0.5 becomes 0, which apply treats like -1.
int ColumnSettings::widthOf(const ColumnSetting& row) const
{
    if (row.colLen.isNull())
        return -1;
    const double w = row.colLen.toDouble() * m_factor;
    return w > 0 ? int(w) : -1;
}

// Works in two passes: the first hides the columns that have a setting, the second shows those
// with a positive width. A column without a setting keeps its look. The commands come back in the
// order they were sent, and that order matters, since the positions at the end are worked out from
// the widths and visibility set before.
QStringList ColumnSettings::apply(rt::DataStore& grid) const
{
    QStringList sent;
    auto send = [&](const QString& command) {
        sent << command;
        grid.modify(command);
    };
    // A heading goes and comes with its column.
    auto hasHeading = [&](const QString& name) {
        // The grid describes an object it does not have as "!".
        return grid.describe(name + QStringLiteral("_t.visible")) != QStringLiteral("!");
    };
    for (const ColumnSetting& row : m_rows) {
        if (!isColumn(grid, row.colName))
            continue;
        send(row.colName + QStringLiteral(".Visible = 0"));
        if (hasHeading(row.colName))
            send(row.colName + QStringLiteral("_t.Visible = 0"));
    }
    for (const ColumnSetting& row : m_rows) {
        const QString name = bizcore::blankTrim(row.colName);
        if (!isColumn(grid, name))
            continue;
        const int width = widthOf(row);
        if (width > 0) {
            send(name + QStringLiteral("_t.Text = ") + rt::quoteLiteral(row.cnName));
            send(name + QStringLiteral(".Width = ") + QString::number(width));
            send(name + QStringLiteral(".Visible = 1"));
            if (hasHeading(name))
                send(name + QStringLiteral("_t.Visible = 1"));
            // The choices come from the dictionary that the row names. If it has no entries, no
            // drop-down commands are sent and the column keeps the editing it had.
            if (row.editType == QStringLiteral("选择")) {
                rt::DataStore dict;
                dict.setDataObject(QStringLiteral("bizcore::dw_dict"));
                dict.setTransObject(rt::sqlca());
                dict.retrieve(rt::Value(bizcore::blankTrim(row.dictName)));
                // A name with a slash or a tab in it stays one entry.
                QList<QPair<QString, QString>> entries;
                for (int r = 1; r <= dict.rowCount(); ++r) {
                    const QString n = dict.getItemString(r, QStringLiteral("name"));
                    // Shown text and stored value are the same name.
                    entries.append({n, n});
                }
                if (!entries.isEmpty()) {
                    send(name + QStringLiteral(".ddlb.case='any'"));
                    // The repair windows' drop-downs take typed text too.
                    if (m_flag == QStringLiteral("13") || m_flag == QStringLiteral("14"))
                        send(name + QStringLiteral(".ddlb.allowedit=Yes"));
                    send(name + QStringLiteral(".values=") + rt::quoteLiteral(rt::codeTableValues(entries).chopped(1)));
                }
            }
            // An unset default was read as an empty text, so it never overwrites the layout's own
            // initial value.
            if (m_initial && !row.colDefault.isEmpty())
                send(name + QStringLiteral(".Initial = ") + rt::quoteLiteral(row.colDefault));
        }
        // Outside the width test: a column left hidden gets its mask too, and a number column its
        // totals' format, which may be on show elsewhere in the layout.
        const QString mask = bizcore::blankTrim(row.showFormat);
        if (!mask.isEmpty()) {
            send(name + QStringLiteral(".EditMask.Mask=") + rt::quoteLiteral(mask));
            // A figure shows as it is typed, focused or not, and its
            // totals as its lines.
            if (isNumberColumn(grid, name))
                showFigureFormat(grid, name, mask, send);
        }
    }
    // Must come last, as it reads back the new widths and visibility. Without any settings the
    // layout's positions are left alone.
    if (!m_rows.isEmpty())
        closeGridGaps(grid, send);
    return sent;
}

// Either the length or the format is enough. A null format is passed as null, not as an empty
// text, so the two stay distinct in the comparison.
bool holdsFormerShippedSetting(const QString& tableFlag, const ColumnSetting& row)
{
    return rt::isFormerShippedSetting(tableFlag, row.colName, QStringLiteral("ColLen"), row.colLen)
        || rt::isFormerShippedSetting(tableFlag, row.colName, QStringLiteral("ShowFormat"),
                                      row.showFormat.isNull() ? rt::Value() : rt::Value(row.showFormat));
}

bool upgradeShippedColumnSettings()
{
    // A chain's server takes them from `chain upgrade`: its shops' logins
    // cannot write the office's rows, and a try at every editor's opening
    // would be a unit of round trips that changes nothing.
    if (chainRows().active && rt::sqlca().onServer())
        return false;
    // The script is read as one statement to a line, so a statement must not run over several
    // lines. Blank lines are dropped, and a closing semicolon is cut off before the statement
    // runs.
    const QStringList statements = rt::shippedSettingScript(chainRows().active).split(u'\n', Qt::SkipEmptyParts);
    return rt::UnitOfWork::run(rt::sqlca(), [&] {
        for (const QString& statement : statements)
            if (rt::sqlca().execute(statement.endsWith(u';') ? statement.chopped(1) : statement) == -1)
                return false;
        return true;
    });
}

// Finds the computed fields outside the detail band that are a plain sum of the column.
// "sum(amount)" and "sum(amount for all)" both match amount, in either case of letters; "sum(price
// * amount)" and "sum(amount) / 2" do not, since the pattern must cover the whole expression.
QStringList totalsOf(const rt::DataStore& grid, const QString& column)
{
    static const QRegularExpression sum(QStringLiteral(R"(^\s*sum\s*\(\s*(\w+)(\s+for\s+\w+)?\s*\)\s*$)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& o : grid.describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts)) {
        if (grid.describe(o + QStringLiteral(".type")) != u"compute"
            || grid.describe(o + QStringLiteral(".band")).compare(u"detail", Qt::CaseInsensitive) == 0)
            continue;
        QString e = grid.describe(o + QStringLiteral(".expression"));
        // The expression may be described inside quotes, which would keep the pattern from
        // matching at its start.
        if (e.size() >= 2 && e.front() == u'"' && e.back() == u'"')
            e = e.mid(1, e.size() - 2);
        const QRegularExpressionMatch m = sum.match(e);
        if (m.hasMatch() && m.captured(1).compare(column, Qt::CaseInsensitive) == 0)
            out << o;
    }
    return out;
}

// Formats the column and then its totals. A total gets sections for positive, negative and zero:
// "0.00" becomes "0.00;-0.00; ", so a total of zero shows blank. A format that already has
// sections is used for the totals unchanged. The commands go through send, which lets apply record
// them.
void showFigureFormat(rt::DataStore& grid, const QString& column, const QString& format,
                      const std::function<void(const QString&)>& send)
{
    send(column + QStringLiteral(".Format=") + rt::quoteLiteral(format));
    const QString total =
        format.contains(u';') ? format : format + QStringLiteral(";-") + format + QStringLiteral("; ");
    for (const QString& t : totalsOf(grid, column))
        send(t + QStringLiteral(".Format=") + rt::quoteLiteral(total));
}

void showFigureFormat(rt::DataStore& grid, const QString& column, const QString& format)
{
    showFigureFormat(grid, column, format, [&grid](const QString& command) { grid.modify(command); });
}

void closeGridGaps(rt::DataStore& grid)
{
    closeGridGaps(grid, [&grid](const QString& command) { grid.modify(command); });
}

// Lays the visible columns side by side from the left, in their present order, and takes heading
// and total along. A layout whose processing is not 1 is left untouched.
void closeGridGaps(rt::DataStore& grid, const std::function<void(const QString&)>& send)
{
    if (grid.describe(QStringLiteral("rizazarori.processing")).remove(u'"') != QStringLiteral("1"))
        return;
    struct Col {
        QString name;
        int x;
        int width;
        bool visible;
    };
    QList<Col> cols;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        const QString name = grid.columnName(c);
        bool okX = false, okW = false;
        const int x = grid.describe(name + QStringLiteral(".x")).remove(u'"').toInt(&okX);
        const int w = grid.describe(name + QStringLiteral(".width")).remove(u'"').toInt(&okW);
        // A column whose position or width is not a plain number cannot be placed and is left out.
        if (!okX || !okW)
            continue;
        // Only a plain 0 counts as hidden; a visibility given by an expression counts as shown.
        cols.append({name, x, w, grid.describe(name + QStringLiteral(".visible")).remove(u'"') != QStringLiteral("0")});
    }
    if (cols.isEmpty())
        return;
    // A stable sort keeps columns at the same position in column order.
    std::stable_sort(cols.begin(), cols.end(), [](const Col& a, const Col& b) { return a.x < b.x; });
    // The start is the leftmost column even if it is hidden. With A hidden at 9 and B shown at
    // 118, B moves to 9.
    int x = cols.first().x;
    for (const Col& c : cols) {
        if (!c.visible)
            continue;
        if (c.x != x) {
            send(c.name + QStringLiteral(".X = ") + QString::number(x));
            if (grid.describe(c.name + QStringLiteral("_t.x")) != QStringLiteral("!"))
                send(c.name + QStringLiteral("_t.X = ") + QString::number(x));
        }
        // Sent even when the column did not move, because its width may have changed while the
        // heading kept the old one.
        if (grid.describe(c.name + QStringLiteral("_t.width")) != QStringLiteral("!"))
            send(c.name + QStringLiteral("_t.Width = ") + QString::number(c.width));
        // Its total ("s_" + the column) stays under it.
        const QString total = QStringLiteral("s_") + c.name;
        bool okTotal = false;
        const int totalX = grid.describe(total + QStringLiteral(".x")).remove(u'"').toInt(&okTotal);
        // False when there is no such total or its position is not a plain number; then nothing is
        // sent for it.
        if (okTotal) {
            if (totalX != x)
                send(total + QStringLiteral(".X = ") + QString::number(x));
            send(total + QStringLiteral(".Width = ") + QString::number(c.width));
        }
        // A gap of 9 units follows each shown column: one at 9 with a width of 100 puts the next
        // at 118. Hidden ones take no room.
        x += c.width + 9;
    }
}

// Fits the columns of a list that show document numbers to the longest numbers the number service
// names for today. Nothing happens without a layout or without such a column.
void fitNumberColumns(rt::DataStore& grid)
{
    if (!grid.hasLayout())
        return;
    // Takes the part after the last dot, without quotes, so that a database name such as
    // "orders.BillNo" matches as well as a bare "showno".
    auto isNumber = [](QString name) {
        name = name.mid(name.lastIndexOf(u'.') + 1).remove(u'"').trimmed();
        return name.compare(QLatin1String("billno"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("showno"), Qt::CaseInsensitive) == 0;
    };
    QStringList columns;
    for (int c = 1; c <= grid.columnCount(); ++c) {
        const QString name = grid.columnName(c);
        // Either name will do: a column renamed in the layout is still known by its database name.
        if (!isNumber(name) && !isNumber(grid.describe(name + QStringLiteral(".dbName"))))
            continue;
        // A list's column: in the rows, shown, under its heading. A form's
        // number field (a printed note, a waybill) keeps its box.
        if (grid.describe(name + QStringLiteral(".Band")) != u"detail"
            || grid.describe(name + QStringLiteral(".Visible")).remove(u'"') == u"0"
            || grid.describe(name + QStringLiteral("_t.Band")) != u"header")
            continue;
        columns << name;
    }
    if (columns.isEmpty())
        return;
    // Each number with every digit the same, each digit in turn: the
    // widest a face draws any of them.
    QStringList texts;
    // Only the digits are replaced: "AB-12" gives "AB-00", "AB-11" and so on to "AB-99". That
    // makes ten texts for each number.
    for (const QString& number : NumberService::longestNumbers(rt::now().date()))
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            QString t = number;
            for (QChar& ch : t)
                if (ch.isDigit())
                    ch = QChar(d);
            texts << t;
        }
    for (const QString& column : std::as_const(columns))
        rt::fitColumnWidth(grid, column, texts);
}

namespace {

// Both the read ahead and the later read build their query here, so text and parameters agree.
rt::Transaction::Query colFormatQuery(const QString& tableFlag, const QString& colName)
{
    const brix::ShopScope chain = chainRows();
    return {QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE TableFlag = ? AND ColName = ?%1 "
                           "ORDER BY SortID, IID LIMIT 1")
                .arg(chain.andCond()),
            chain.bound({rt::Value(tableFlag), rt::Value(colName)})};
}

} // namespace

void colFormatAhead(rt::ReadAhead& ahead, const QString& tableFlag, const QString& colName)
{
    const rt::Transaction::Query q = colFormatQuery(tableFlag, colName);
    ahead.add(q.sql, q.params);
}

// The first row by SortID and IID decides. If its format is blank the fallback is returned, and
// later rows are not tried. A missing row or a failed query gives the fallback too.
QString colFormat(const QString& tableFlag, const QString& colName, const QString& fallback)
{
    if (const rt::RowSet* all = whole()) {
        for (int r = 1; r <= all->rowCount(); ++r)
            if (same(all->value(r, kWholeFlag), tableFlag) && same(all->value(r, kWholeName), colName)) {
                const QString f = bizcore::blankTrim(all->value(r, kWholeFormat).toString());
                return f.isEmpty() ? fallback : f;
            }
        return fallback;
    }
    QList<rt::Value> row;
    const rt::Transaction::Query q = colFormatQuery(tableFlag, colName);
    if (rt::sqlca().selectInto(q.sql, q.params, row) == 0 && !row.isEmpty()) {
        const QString f = bizcore::blankTrim(row.first().toString());
        if (!f.isEmpty())
            return f;
    }
    return fallback;
}

// Looks for the column under whatever flag comes first, and returns an empty text when there is no
// row or the read fails.
QString colFormat(const QString& colName)
{
    if (const rt::RowSet* all = whole()) {
        // The first by flag, then as the rows come (by SortID, IID).
        // A row without a flag sorts as its engine sorts a null: read there.
        int found = 0;
        bool nullFlag = false;
        for (int r = 1; r <= all->rowCount(); ++r) {
            if (!same(all->value(r, kWholeName), colName))
                continue;
            nullFlag = nullFlag || all->value(r, kWholeFlag).isNull();
            // Flags compare as text, so "10" comes before "9". The strict comparison keeps the
            // earlier row when two have the same flag.
            if (!found || all->value(found, kWholeFlag).toString() > all->value(r, kWholeFlag).toString())
                found = r;
        }
        // One null flag among this column's rows is enough to leave the choice to the query below;
        // null flags of other columns do not matter.
        if (!nullFlag)
            return found ? bizcore::blankTrim(all->value(found, kWholeFormat).toString()) : QString();
    }
    QList<rt::Value> row;
    const brix::ShopScope chain = chainRows();
    if (rt::sqlca().selectInto(QStringLiteral("SELECT ShowFormat FROM T_Bill_Col WHERE ColName = ?%1 "
                                              "ORDER BY TableFlag, SortID, IID LIMIT 1")
                                   .arg(chain.andCond()),
                               chain.bound({rt::Value(colName)}), row)
            == 0
        && !row.isEmpty())
        return bizcore::blankTrim(row.first().toString());
    return {};
}

// Registers the same function that whole() builds its query with, so both use one text and one set
// of parameters.
void sendColumnSettingsWhole() { rt::OpeningReads::setWholeRead(QStringLiteral("T_Bill_Col"), wholeRead); }

} // namespace bizcore
