/*
 * Builds the SQL of a document list and shows its rows in a grid, with a period row, sorting,
 * paging, translated statuses and a find dialog. A ListStatement collects conditions with their
 * parameters, and withWhere places them before the ORDER BY of the base. buildGrid has to run
 * before prepareGrid, which saves the layout's statement in is_sql; ue_refresh and applyFind start
 * from that copy each time. The paged calls share il_rows, ii_pagecnt and ii_curpage. The methods
 * ending in Ahead queue the reads of their plain counterparts in a ReadAhead and leave the shown
 * rows alone.
 */
#include "business/documents/document_list.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

#include "business/templates/column_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/rendersource.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace bizcore {

// --- ListStatement ----------------------------------------------------------

ListStatement& ListStatement::where(const QString& condition, const QList<rt::Value>& params)
{
    // The parameter markers are positional, so conditions and parameters must grow in the same
    // order; a condition brings exactly as many values as it has question marks.
    m_conditions << condition;
    m_params << params;
    return *this;
}

// An empty statement adds nothing here, which is how the period "all" ends up without a condition.
ListStatement& ListStatement::where(const ListStatement& other)
{
    m_conditions << other.m_conditions;
    m_params << other.m_params;
    return *this;
}

ListStatement& ListStatement::equals(const QString& column, const rt::Value& value)
{
    return where(column + QStringLiteral(" = ?"), {value});
}

// Matches the text anywhere in the column: "abc" is bound as the parameter "%abc%" and does not
// become part of the SQL.
ListStatement& ListStatement::contains(const QString& column, const QString& text)
{
    return where(column + QStringLiteral(" LIKE ?"), {rt::Value(u'%' + text + u'%')});
}

QString ListStatement::condition() const
{
    // Each condition gets its own parentheses so that an OR inside one cannot spread over its
    // neighbours: "a = 1 OR b = 2" and "c = 3" give "(a = 1 OR b = 2) AND (c = 3)".
    QStringList parts;
    for (const QString& c : m_conditions)
        parts << u'(' + c + u')';
    return parts.join(QStringLiteral(" AND "));
}

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Whether "ORDER BY" (any case, any blanks between) stands as words at i.
bool orderByAt(const QString& text, qsizetype i)
{
    auto wordAt = [&](qsizetype at, QLatin1StringView word) {
        return at + word.size() <= text.size()
            && QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    // The character before must not belong to a word, or a name such as "reorder" would match; the
    // last test does the same after "by".
    if ((i > 0 && isWordChar(text.at(i - 1))) || !wordAt(i, QLatin1StringView("order")))
        return false;
    qsizetype j = i + 5;
    const qsizetype blanks = j;
    while (j < text.size() && text.at(j).isSpace())
        ++j;
    // At least one blank is required between the two words, so "orderby" is an ordinary name.
    if (j == blanks || !wordAt(j, QLatin1StringView("by")))
        return false;
    j += 2;
    return j == text.size() || !isWordChar(text.at(j));
}

// Where the statement's own ORDER BY begins, outside literals and
// parentheses; -1 when it has none.
int orderByOf(const QString& select)
{
    int depth = 0, at = -1;
    QChar quote;
    for (int i = 0; i < select.size(); ++i) {
        const QChar c = select.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at once, so the scan
            // is still inside the literal after it.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'O' || c == u'o') && orderByAt(select, i)) {
            // The scan goes on after a match, so the last ORDER BY at the outer level counts. One
            // within a subquery's parentheses has a depth above 0 and is passed over.
            at = i;
        }
    }
    return at;
}

} // namespace

// The select must bring no outer WHERE of its own, since one is always added. "SELECT a FROM t
// ORDER BY a" with "(b = ?)" becomes "SELECT a FROM t WHERE (b = ?) ORDER BY a".
QString withWhere(const QString& select, const QString& condition)
{
    // A list builds its statement from the same base on every page move.
    thread_local QString lastSelect;
    // Belongs to lastSelect and must change together with it; the starting -1 is right for the
    // empty text that lastSelect starts with.
    thread_local int lastAt = -1;
    if (select != lastSelect) {
        lastAt = orderByOf(select);
        lastSelect = select;
    }
    const int at = lastAt;
    if (at < 0)
        return select + QStringLiteral(" WHERE ") + condition;
    return select.left(at).trimmed() + QStringLiteral(" WHERE ") + condition + u' ' + select.mid(at);
}

QString ListStatement::sql() const { return m_conditions.isEmpty() ? m_base : withWhere(m_base, condition()); }

namespace {
// The probe's text; "" for a name that is no plain identifier.
QString columnProbe(const QString& table, const QString& column)
{
    // Table and column names cannot be bound as parameters and go into the text itself, hence the
    // strict pattern. A name with a dot, blank or quote gives no probe, and isTableColumn then
    // answers false without a query.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(column).hasMatch() || !identifier.match(table).hasMatch())
        return {};
    // The condition is never true, so the server resolves the names but returns no rows; success
    // alone shows that the column exists.
    return QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(column, table);
}
} // namespace

bool isTableColumn(const QString& table, const QString& column)
{
    const QString probe = columnProbe(table, column);
    if (probe.isEmpty())
        return false;
    rt::RowSet rs;
    return rt::sqlca().select(probe, {}, rs) == 0;
}

void tableColumnAhead(const QString& table, const QString& column, rt::ReadAhead& ahead)
{
    if (const QString probe = columnProbe(table, column); !probe.isEmpty())
        ahead.add(probe);
}

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back 2 days, a Sunday 6, and a Monday
// stays.
QDate weekStart(const QDate& today) { return today.addDays(1 - today.dayOfWeek()); }

// --- ListGrid ------------------------------------------------------------------

ListGrid::ListGrid(DocumentListSpec spec) : m_spec(std::move(spec)) {}

void ListGrid::buildPeriodRow(QWidget* c, int y)
{
    using namespace rt::ctl;
    // The rows below take constData() of these arrays, so both are named locals that outlive the
    // ControlSet; a temporary would leave the pointers dangling.
    const QByteArray caption = (m_spec.dateRange ? m_spec.dateRangeCaption : QStringLiteral("显示范围")).toUtf8();
    const QByteArray to = m_spec.dateRangeTo.toUtf8();
    std::vector<rt::ControlRow> rows{{Text, "st_1", caption.constData(), 41, y + 4, 379, 76, 0, 0, 12, "Tahoma"}};
    if (m_spec.dateRange) {
        rows.insert(rows.end(),
                    {
                        {Date, "dp_start", "", 434, y - 12, 560, 92, 1, KeepFont},
                        {Text, "st_2", to.constData(), 1001, y + 4, 55, 76, 0, 0, 12, "Tahoma"},
                        {Date, "dp_end", "", 1060, y - 12, 560, 92, 2, KeepFont},
                        {PictureButton, "pb_find", "Preview!", 1650, y - 8, 110, 96, 3},
                    });
        rt::ControlSet(c->window(), c, rows)
            .bind("st_1", st_1)
            .bind("dp_start", dp_start)
            .bind("st_2", st_2)
            .bind("dp_end", dp_end)
            .bind("pb_find", pb_find);
        // A list starts on the working month up to today.
        for (rt::DatePicker* dp : {dp_start, dp_end})
            dp->setFormat(QStringLiteral("yyyy-mm-dd"));
        dp_start->setValue(QDateTime(QDate(gv_year, gv_month, 1), QTime(0, 0)));
        // The picker holds midnight of the day; periodCondition takes only the date and adds the
        // end of the day itself.
        dp_end->setValue(QDateTime(rt::now().date(), QTime(0, 0)));
        pb_find->onClicked = [this] { ue_refresh(); };
        return;
    }
    rows.insert(rows.end(),
                {
                    {Radio, "rb_all", "显示全部", 434, y, 416, 76, 0, 0, 12, "Tahoma"},
                    {Radio, "rb_today", "显示本日", 2395, y, 416, 76, 0, 0, 12, "Tahoma"},
                    {Radio, "rb_week", "显示本周", 1897, y, 416, 76, 0, 0, 12, "Tahoma"},
                    {Radio, "rb_month", "显示本月", 1371, y, 416, 76, 0, Checked, 12, "Tahoma"},
                    {Radio, "rb_year", "显示本年", 887, y, 416, 76, 0, 0, 12, "Tahoma"},
                });
    rt::ControlSet(c->window(), c, rows)
        .bind("st_1", st_1)
        .bind("rb_all", rb_all)
        .bind("rb_today", rb_today)
        .bind("rb_week", rb_week)
        .bind("rb_month", rb_month)
        .bind("rb_year", rb_year);
    for (rt::RadioButton* rb : {rb_all, rb_today, rb_week, rb_month, rb_year})
        rb->onClicked = [this] { ue_refresh(); };
}

void ListGrid::buildGrid(QWidget* parent)
{
    dw_bill = new rt::DataWindow(parent);
    dw_bill->setObjectName(QStringLiteral("dw_bill"));
    dw_bill->setDataObject(m_spec.listLayout);
    dw_bill->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    dw_bill->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rt::DataWindow* grid = dw_bill;
    grid->on(QStringLiteral("rowfocuschanged"), [grid](int currentrow) { frame::highlightOnly(*grid, currentrow); });
    grid->on(QStringLiteral("clicked"), [this, grid](int, int, int row, const QString& dwo) {
        headerClicked(dwo);
        frame::highlightOnly(*grid, row);
    });
    grid->on(QStringLiteral("ue_keyenter"), [this]() { return keyEnter(); });
    // Typing replaces what the cell held.
    grid->on(QStringLiteral("itemfocuschanged"), [grid](int, const QString&) { grid->selectText(1, 100); });
    // A rejected value is named: 0 leaves the grid's own message.
    grid->on(QStringLiteral("itemerror"), [](int, const QString&, const QString&) { return 0; });
}

// Sorts by the column whose heading was clicked: "amount_t" stands for "amount". The first click
// sorts ascending and remembers the column, the second sorts descending and forgets it, so a third
// starts ascending again.
void ListGrid::headerClicked(const QString& object)
{
    if (!m_spec.headerSort || !object.endsWith(QLatin1String("_t")))
        return;
    const QString column = object.left(object.size() - 2);
    QString order = QStringLiteral(" A");
    if (is_precol == column) {
        order = QStringLiteral(" D");
        is_precol.clear();
    } else {
        is_precol = column;
    }
    // Only the grid's own columns sort; a header of anything else (the row
    // number) changes the remembered column all the same.
    if (dw_bill->dataStore().columnNumber(column) < 1)
        return;
    dw_bill->setSort(column + order);
    dw_bill->sort();
    frame::highlightOnly(*dw_bill, dw_bill->getRow());
}

int ListGrid::keyEnter()
{
    // The column name is lowered before the comparison, so enterAppendColumn has to be given in
    // lower case to match.
    const QString column = dw_bill->getColumnName().toLower();
    const int row = dw_bill->getRow();
    if (!m_spec.enterAppendColumn.isEmpty() && column == m_spec.enterAppendColumn) {
        if (row < 1)
            return 1;
        // On the last row a new row is added before the cursor advances, so that Enter can carry
        // on into it.
        if (row == dw_bill->rowCount())
            dw_bill->insertRow(0);
    }
    dw_bill->advance();
    return 1;
}

void ListGrid::prepareGrid()
{
    dw_bill->setTransObject(rt::sqlca());
    // Must be read before the first retrieval, because retrieving replaces the grid's statement
    // with one that already has conditions; taken later, those conditions would stay in every
    // following query.
    is_sql = dw_bill->dataStore().getSQLSelect();
    // For lists with shortSetCol this step leaves the columns alone, and fu_setcol shows them only
    // when it is called separately.
    if (!m_spec.shortSetCol)
        fu_setcol();
    applyQuantityFormat();
}

// Run this once per built row: it reads the shown caption and adds a colon, so a second run would
// add another. A list with a date range has no radio buttons, hence the null test.
void ListGrid::translatePeriodRow()
{
    st_1->setText(f_lang(st_1->text()) + u':');
    for (rt::RadioButton* rb : {rb_all, rb_year, rb_month, rb_week, rb_today})
        if (rb)
            rb->setText(f_lang(rb->text()));
}

int ListGrid::fu_setcol()
{
    if (m_spec.shortSetCol)
        return shortSetCol();
    if (m_spec.spareFlag.isEmpty())
        return 1;
    return showSpareColumns(m_spec.spareFlag, m_spec.spareColumns);
}

int ListGrid::showSpareColumns(const QString& flag, const QStringList& columns)
{
    ColumnSettings settings(flag);
    // The rows are loaded before the loop, and found points into them, so settings has to stay
    // unchanged while a column is being handled.
    settings.load(); // one query serves every spare column
    for (const QString& column : columns) {
        const ColumnSetting* found = nullptr;
        for (const ColumnSetting& s : settings.rows()) {
            if (s.colName.compare(column, Qt::CaseInsensitive) == 0) {
                found = &s;
                break;
            }
        }
        // The first row of the name decides; a missing or short one leaves
        // the column as the layout has it.
        if (!found || found->colLen.isNull() || found->colLen.toDecimal() < rt::Decimal(1))
            continue;
        const QString name = column.toLower();
        dw_bill->modify(name + QStringLiteral(".visible=1"));
        dw_bill->modify(name + QStringLiteral("_t.text=") + rt::writeLayoutValue(found->cnName, rt::Quote::Double));
        dw_bill->modify(name + QStringLiteral("_t.visible=1"));
    }
    dw_bill->refresh();
    return 1;
}

// The variant for the three fixed columns under flag "1". It differs from showSpareColumns in
// matching names with exact case and in setting only the heading's text, not its visibility.
int ListGrid::shortSetCol()
{
    ColumnSettings settings(QStringLiteral("1"));
    settings.load();
    for (const char* spare : {"Rem1", "Rem2", "Rem3"}) {
        const QString column = QString::fromLatin1(spare);
        const ColumnSetting* found = nullptr;
        for (const ColumnSetting& s : settings.rows()) {
            if (s.colName == column) {
                found = &s;
                break;
            }
        }
        if (!found || found->colLen.isNull() || found->colLen.toLong() <= 0)
            continue;
        // Only ever shown, never hidden; a layout without the column or its
        // heading takes neither change.
        const QString name = column.toLower();
        dw_bill->modify(name + QStringLiteral(".visible=1"));
        dw_bill->modify(name + QStringLiteral("_t.text=") + rt::writeLayoutValue(found->cnName, rt::Quote::Double));
    }
    dw_bill->refresh();
    return 1;
}

void ListGrid::applyQuantityFormat()
{
    if (m_spec.quantityColumn.isEmpty())
        return;
    // The same format goes to the quantity column and to the object named with "s_" before it, so
    // both show alike. Without a stored format the layout's own stays.
    const QString format = colFormat(m_spec.quantityFlag, QStringLiteral("Amount"));
    if (format.isEmpty())
        return;
    const QString value = rt::writeLayoutValue(format, rt::Quote::Double);
    dw_bill->modify(m_spec.quantityColumn + QStringLiteral(".format=") + value);
    dw_bill->modify(QStringLiteral("s_") + m_spec.quantityColumn + QStringLiteral(".format=") + value);
    dw_bill->refresh();
}

ListPeriod ListGrid::period() const
{
    // The radio buttons exist only without a date range, and rb_all stands for all five; the
    // others are read below without a test of their own.
    if (!rb_all)
        return ListPeriod::All;
    if (rb_all->isChecked())
        return ListPeriod::All;
    if (rb_year->isChecked())
        return ListPeriod::Year;
    if (rb_month->isChecked())
        return ListPeriod::Month;
    if (rb_week->isChecked())
        return ListPeriod::Week;
    return ListPeriod::Today;
}

ListStatement ListGrid::periodCondition(const QDate& today) const
{
    ListStatement s;
    if (m_spec.dateRange) {
        const QDate from = dp_start->value().toDateTime().date();
        const QDate to = dp_end->value().toDateTime().date();
        // The end day is included up to 23:59:59, so a document written that afternoon is still
        // found. The column appears twice, with one parameter for each bound.
        s.where(m_spec.dateColumn + QStringLiteral(" >= ? AND ") + m_spec.dateColumn + QStringLiteral(" <= ?"),
                {rt::Value(QDateTime(from, QTime(0, 0))), rt::Value(QDateTime(to, QTime(23, 59, 59)))});
        return s;
    }
    switch (period()) {
    case ListPeriod::All: break;
    // Year and month come from the working period in gv_year and gv_month, while week and today
    // are counted from the date passed in.
    case ListPeriod::Year: s.equals(m_spec.yearColumn, rt::Value(int(gv_year))); break;
    case ListPeriod::Month:
        s.equals(m_spec.yearColumn, rt::Value(int(gv_year)));
        s.equals(m_spec.monthColumn, rt::Value(int(gv_month)));
        break;
    case ListPeriod::Week:
        // Only a lower bound is set, here and for today, so documents dated later than today are
        // listed too.
        s.where(m_spec.dateColumn + QStringLiteral(" >= ?"), {rt::Value(QDateTime(weekStart(today), QTime(0, 0)))});
        break;
    case ListPeriod::Today:
        s.where(m_spec.dateColumn + QStringLiteral(" >= ?"), {rt::Value(QDateTime(today, QTime(0, 0)))});
        break;
    }
    return s;
}

// Limits the list to the user's own documents unless it has no owner column, the user is admin, or
// the right named in allRight is held. The exemption looks at the user id, but the column is
// compared with the user name.
void ListGrid::addOwnRecords(ListStatement& statement) const
{
    if (m_spec.ownerColumn.isEmpty() || gs_userid == QLatin1String("admin"))
        return;
    if (!m_spec.allRight.isEmpty() && f_getright(rt::Value(m_spec.allRight)) == 1)
        return;
    statement.equals(m_spec.ownerColumn, rt::Value(gs_username));
}

int ListGrid::retrieveList(const ListStatement& statement, const QString& filter, bool restoreRow)
{
    rt::DataStore& ds = dw_bill->dataStore();
    // In read-ahead mode the statement is only lent to the grid: it is set, queued and then
    // replaced by the former text and parameters. The 0 returned is no row count.
    if (m_refreshAhead) {
        const QString kept = ds.getSQLSelect();
        const QList<rt::Value> keptParams = ds.selectParams();
        ds.setSQLSelect(statement.sql(), statement.params());
        dw_bill->setTransObject(rt::sqlca());
        ds.readAhead(*m_refreshAhead);
        ds.setSQLSelect(kept, keptParams);
        return 0;
    }
    ds.setSQLSelect(statement.sql(), statement.params());
    dw_bill->setTransObject(rt::sqlca());
    // Read before retrieve replaces the rows. Redraw stays off until the filter, the statuses and
    // the highlight are in place, so the steps between do not show.
    const int kept = dw_bill->getRow();
    dw_bill->setRedraw(false);
    const int n = dw_bill->retrieve();
    // Set even when empty, since the filter of an earlier find would otherwise go on hiding rows.
    dw_bill->setFilter(filter);
    dw_bill->filter();
    translateStatuses();
    if (restoreRow && kept > 0 && dw_bill->rowCount() >= kept)
        frame::highlightOnly(*dw_bill, kept);
    else
        frame::highlightOnly(*dw_bill, currentRow());
    dw_bill->setRedraw(true);
    return n;
}

namespace {

QString countSql(const ListStatement& statement)
{
    // Wrapping the whole statement counts the rows it really returns, even with DISTINCT or GROUP
    // BY in it. The parameters are those of the statement, unchanged.
    return QStringLiteral("SELECT COUNT(*) FROM (") + statement.sql() + QStringLiteral(") counted");
}

} // namespace

bool ListGrid::countPages(const ListStatement& statement, QString* error)
{
    QList<rt::Value> row;
    // On failure the counters keep their former values, and the caller gets the error text if it
    // passed a place for it.
    if (rt::sqlca().selectInto(countSql(statement), statement.params(), row) != 0 || row.isEmpty()) {
        if (error)
            *error = rt::sqlca().sqlErrText();
        return false;
    }
    // The counters are 32 bits wide, as the window's page fields are.
    il_rows = qint32(std::clamp<qint64>(row.first().toLong(), 0, std::numeric_limits<qint32>::max()));
    const int size = std::max(m_spec.pageSize, 1);
    // A started page counts as a full one, and an empty list still has one page: 45 rows at 20 a
    // page give 2 + 1 = 3.
    ii_pagecnt = std::max(1, int(il_rows / size + (il_rows % size ? 1 : 0)));
    return true;
}

void ListGrid::countPagesAhead(const ListStatement& statement, rt::ReadAhead& ahead)
{
    ahead.add(countSql(statement), statement.params());
}

void ListGrid::setPageSelect(const ListStatement& statement)
{
    // Ranks up to k = min(n × size, rows), the last size of them. The rows
    // are those matching now, counted by the server in the page's own
    // statement: the page count may be older than the filters, and a page
    // beyond the rows matching now shows the last of them.
    const int size = std::max(m_spec.pageSize, 1);
    // Widened to 64 bits before multiplying, so a high page number cannot overflow. With 45 rows,
    // size 20 and page 3, upTo is 60, k is 45 and the offset 25: the last page shows rows 26 to
    // 45, a full page that overlaps the one before.
    const qint64 upTo = qint64(std::max(ii_curpage, 1)) * size;
    QList<rt::Value> params = statement.params();
    // Follows the markers in the text: the inner parameters, LIMIT, the two sizes of the offset,
    // the two upper ranks, then the inner parameters again because the statement appears twice. A
    // change to the SQL text must be matched here.
    params << rt::Value(size) << rt::Value(size) << rt::Value(size) << rt::Value(upTo) << rt::Value(upTo)
           << statement.params();
    dw_bill->dataStore().setSQLSelect(
        statement.sql()
            + QStringLiteral(" LIMIT ? OFFSET (SELECT CASE WHEN k > ? THEN k - ? ELSE 0 END FROM (SELECT CASE WHEN "
                             "COUNT(*) < ? THEN COUNT(*) ELSE ? END AS k FROM (")
            + statement.sql() + QStringLiteral(") counted) ranked)"),
        params);
}

int ListGrid::retrievePage(const ListStatement& statement, bool restoreRow)
{
    setPageSelect(statement);
    return retrieveShownPage(restoreRow);
}

void ListGrid::pageAhead(const ListStatement& statement, rt::ReadAhead& ahead)
{
    // Unlike countToLastPageAhead, this leaves the page's statement in the grid and does not put
    // the former one back.
    setPageSelect(statement);
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->dataStore().readAhead(ahead);
}

void ListGrid::setLastPageSelect(const ListStatement& statement)
{
    // The last size rows of the count: the offset retrievePage takes for
    // the last page, worked out by the server from its own count.
    const int size = std::max(m_spec.pageSize, 1);
    QList<rt::Value> params = statement.params();
    // One size for LIMIT and two for the offset, between the two sets of statement parameters.
    // With 45 rows and size 20 the offset is 25; with 20 rows or fewer it is 0.
    params << rt::Value(size) << rt::Value(size) << rt::Value(size) << statement.params();
    dw_bill->dataStore().setSQLSelect(statement.sql()
                                          + QStringLiteral(" LIMIT ? OFFSET (SELECT CASE WHEN COUNT(*) > ? THEN "
                                                           "COUNT(*) - ? ELSE 0 END FROM (")
                                          + statement.sql() + QStringLiteral(") counted)"),
                                      params);
}

void ListGrid::countToLastPageAhead(const ListStatement& statement, rt::ReadAhead& ahead)
{
    // The grid keeps its statement: an opening's prepareGrid takes it as
    // the list's own.
    rt::DataStore& ds = dw_bill->dataStore();
    const QString kept = ds.getSQLSelect();
    const QList<rt::Value> keptParams = ds.selectParams();
    setLastPageSelect(statement);
    dw_bill->setTransObject(rt::sqlca());
    countPagesAhead(statement, ahead);
    ds.readAhead(ahead);
    ds.setSQLSelect(kept, keptParams);
}

bool ListGrid::countToLastPage(const ListStatement& statement, bool restoreRow, int* rows, QString* error)
{
    // Count and last page are queued and sent together, before either result is known. This works
    // because the server derives the offset itself, so the page does not have to wait for the
    // count.
    rt::ReadAhead ahead(rt::sqlca());
    countToLastPageAhead(statement, ahead);
    ahead.send();
    // Needed again because countToLastPageAhead has put the grid's former statement back;
    // retrieveShownPage reads whatever statement the grid holds.
    setLastPageSelect(statement);
    if (!countPages(statement, error))
        return false;
    // Only reached after a successful count; on failure both the current page and the caller's row
    // count stay untouched.
    ii_curpage = ii_pagecnt;
    *rows = retrieveShownPage(restoreRow);
    return true;
}

// Retrieves with the statement already set in the grid, so a page select has to come first.
// Without restoreRow, or when the new page is shorter than the kept row, no row is highlighted
// here.
int ListGrid::retrieveShownPage(bool restoreRow)
{
    dw_bill->setTransObject(rt::sqlca());
    const int kept = dw_bill->getRow();
    dw_bill->setRedraw(false);
    const int n = dw_bill->retrieve();
    translateStatuses();
    if (restoreRow && kept > 0 && dw_bill->rowCount() >= kept)
        frame::highlightOnly(*dw_bill, kept);
    dw_bill->setRedraw(true);
    return n;
}

QString ListGrid::pageLabel() const { return QStringLiteral("第%1页,共%2页").arg(ii_curpage).arg(ii_pagecnt); }

void ListGrid::translateStatuses()
{
    // Statuses show in the interface language; the grid keeps the stored
    // texts, which the commands test.
    if (gv_lang == QLatin1String("1") || m_spec.translatedColumns.isEmpty())
        return;
    // The entries are gathered from the rows now in the grid, so this has to run again after each
    // retrieval; a status not among them would have no translation.
    for (const QString& column : m_spec.translatedColumns) {
        QSet<QString> seen;
        QList<QPair<QString, QString>> entries;
        for (int r = 1; r <= dw_bill->rowCount(); ++r) {
            const QString stored = dw_bill->getItemString(r, column);
            if (stored.isEmpty() || seen.contains(stored))
                continue;
            seen.insert(stored);
            // The lookup uses the trimmed text, but the entry keeps the stored one with its
            // blanks, since that is what the cell has to match.
            entries.append({f_lang(stored.trimmed()), stored});
        }
        if (!entries.isEmpty())
            dw_bill->modify(column + QStringLiteral(".values=")
                            + rt::writeLayoutValue(rt::codeTableValues(entries), rt::Quote::Double));
    }
    dw_bill->refresh();
}

void ListGrid::ue_refresh()
{
    ListStatement s(is_sql);
    s.where(periodCondition(rt::now().date()));
    addOwnRecords(s);
    // The period is in the statement: no filter of a find stays behind.
    retrieveList(s, QString(), true);
}

void ListGrid::refreshAhead(rt::ReadAhead& ahead)
{
    m_refreshAhead = &ahead;
    // Clears the pointer on every way out, exceptions included; left set, it would turn later
    // refreshes into queued reads and point to an object that may be gone.
    const auto done = qScopeGuard([this] { m_refreshAhead = nullptr; });
    ue_refresh();
}

void ListGrid::applyFind(const ListFind& find)
{
    // A find replaces the period and is not combined with it, but the limit to the user's own
    // documents still applies.
    ListStatement s(is_sql);
    s.where(find.condition);
    addOwnRecords(s);
    retrieveList(s, find.dateFilter, false);
    if (dw_bill->rowCount() > 0)
        dw_bill->setRow(1);
    seekRow(1);
}

// Gives 0 when the grid's row lies outside the rows shown, for instance in an empty list, so
// callers can test for a row with one comparison.
int ListGrid::currentRow() const
{
    const int row = dw_bill->getRow();
    return row >= 1 && row <= dw_bill->rowCount() ? row : 0;
}

bool ListGrid::isTicked(int row) const
{
    // A null tick counts as not ticked, so rows whose tick was never set stay out of tickedRows.
    const rt::Value v = dw_bill->getItem(row, m_spec.tickColumn);
    return !v.isNull() && v.toLong() != 0;
}

QList<int> ListGrid::tickedRows() const
{
    QList<int> rows;
    for (int r = 1; r <= dw_bill->rowCount(); ++r)
        if (isTicked(r))
            rows << r;
    return rows;
}

int ListGrid::seekRow(int li_flag)
{
    const int count = dw_bill->rowCount();
    // Stepping back without a current row lands on the last row.
    if (count > 0 && li_flag == 2 && dw_bill->getRow() < 1) {
        frame::highlightOnly(*dw_bill, count);
        dw_bill->scrollToRow(count);
        return 1;
    }
    // The highlight is set after the move from the row actually reached, so it follows the grid
    // even when there was no further row to go to.
    frame::seekRow(*dw_bill, li_flag);
    frame::highlightOnly(*dw_bill, currentRow());
    return 1;
}

void ListGrid::findByDialog()
{
    if (m_spec.findDialog.isEmpty())
        return;
    // Cleared first so that an object left by an earlier dialog is not taken for this one's
    // answer. No ListFind, or a cancelled one, leaves the list as it is.
    rt::message().clear();
    rt::openWithObject(m_spec.findDialog, FindFor{m_spec.headTable, m_spec.findFlag});
    const ListFind* find = rt::message().object<ListFind>();
    if (!find || find->cancelled)
        return;
    applyFind(*find);
}

} // namespace bizcore
