/*
 * Keeps the rows of a data window together with the layout that describes them. The row buffers
 * lie in a Shared object which several stores can join, while the layout, what reload() compiles
 * from it, the sort text and the current row belong to each store. create() takes a layout, joins
 * a fresh Shared, compiles, and then loads the rows stored in the layout. Operations that insert,
 * remove or set change the buffers first, then bring the current row back into range, and last
 * call changed(), which tells every store on the same rows. Row and column numbers are 1-based in
 * the calls and 0-based in the buffers.
 */
#include "runtime/dw/aggregate.h"
#include "runtime/dw/datastore_p.h"

#include "runtime/core/clock.h"
#include "runtime/core/error.h"
#include "runtime/core/functionhook.h"
#include "runtime/core/textfile.h"
#include "runtime/dw/label_text.h"
#include "runtime/sql/transaction.h"

#include <QVarLengthArray>
#include <algorithm>

namespace rt {

const char* rowStatusName(RowStatus s)
{
    switch (s) {
    case RowStatus::NotModified: return "NotModified";
    case RowStatus::DataModified: return "DataModified";
    case RowStatus::New: return "New";
    case RowStatus::NewModified: return "NewModified";
    }
    // Reached only by a value outside the enum, such as a number cast to it.
    return "?";
}

// --- expression context ---------------------------------------------------

bool DataStoreContext::hasComputed(const QString& name) const
{
    return m_ds.m_compiled && m_ds.m_compiled->computeIndex(name) >= 0;
}

// Null also stands for an unknown name and for an expression that did not compile. The depth
// counter sits in Compiled, so it counts the nesting of all fields of the store together: counting
// from 0, 33 evaluations may lie within each other and the next one gives null, which ends a
// circle such as a reading b and b reading a.
Value DataStoreContext::computed(const QString& name, int row) const
{
    const DataStore::Compiled* c = m_ds.m_compiled.get();
    if (!c)
        return Value();
    const int i = c->computeIndex(name);
    if (i < 0)
        return Value();
    const auto& comp = c->computes[i];
    // A field that reads itself, directly or through others, gives null.
    if (!comp.expr || c->depth > 32)
        return Value();
    ++c->depth;
    const Value v = comp.expr->evaluate(*this, row);
    --c->depth;
    return v;
}

// --- life cycle -----------------------------------------------------------

DataStore::DataStore() : m_compiled(std::make_unique<Compiled>()) { joinData(std::make_shared<Shared>()); }

// Takes the store off the list of members, so that changed() in another store never reaches a
// destroyed one. The rows live on while another store shares them.
DataStore::~DataStore() { joinData(nullptr); }

// Leaves the present group of stores and enters another; nullptr only leaves. Joining the group
// the store is already in removes it and adds it again, so it stays listed once.
void DataStore::joinData(std::shared_ptr<Shared> data)
{
    ++m_replacements;
    if (m_data)
        std::erase(m_data->members, this);
    // The store must be off the old list before this line, since letting go of the last reference
    // frees the old Shared and its rows.
    m_data = std::move(data);
    if (m_data)
        m_data->members.push_back(this);
}

// Row and column are given for a changed item; a change of rows is told without them. The change
// is counted even while m_quiet holds the reports back, so changeCount() still shows it.
void DataStore::changed(Change change, int row, int column)
{
    if (m_data)
        ++m_data->changes;
    if (m_quiet > 0)
        return;
    // A handler may share, unshare or destroy stores while we go: only
    // those still showing these rows are told.
    const std::shared_ptr<Shared> data = m_data;
    // A copy, because a handler that shares or unshares alters the list being walked. From here on
    // the loop uses only locals, and the held Shared outlives the handlers, so this store may
    // itself be destroyed by one of them.
    const QVarLengthArray<DataStore*, 4> members(data->members.begin(), data->members.end());
    for (DataStore* m : members) {
        // The pointer is looked up in the live list before it is followed: a store destroyed by an
        // earlier handler has left that list.
        if (std::find(data->members.begin(), data->members.end(), m) == data->members.end())
            continue;
        // Another view's change may have taken the row it stood on.
        m->clampCurrentRow();
        m->tell(change, row, column);
    }
}

void DataStore::tell(Change change, int row, int column) const
{
    if (m_onChange)
        m_onChange(change, row, column);
}

int DataStore::setDataObject(const QString& name)
{
    const QString text = findLayoutText(name);
    if (text.isNull())
        return -1;
    if (create(text) != 1)
        return -1;
    // The name without its path or prefix: "a/b:c" has its last separator at 3 and gives "c"; with
    // no separator the search gives -1 and the whole name stays. It is set after create(), which
    // clears it.
    m_name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u':')) + 1);
    return 1;
}

// Nothing of the store is touched until the text has parsed, so after -1 the old layout and rows
// are still there.
int DataStore::create(const QString& layoutText, QString* error)
{
    if (layoutText.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("empty layout text");
        return -1;
    }
    SyntaxError se;
    std::optional<Layout> parsed = Layout::parse(layoutText, &se);
    if (!parsed) {
        if (error)
            *error = se.message();
        return -1;
    }
    return create(std::move(*parsed));
}

// Starts the store over: transaction, children and any sharing are dropped, so setTransObject()
// has to be called again afterwards. Stores that shared the old rows keep them. The evaluator
// holds this store's address, so the layout must not outlive the store.
int DataStore::create(Layout layout)
{
    m_layout = std::make_unique<Layout>(std::move(layout));
    m_selectParams.clear();
    m_layout->setEvaluator([this](const QString& expr, int row) { return evaluate(expr, row); });
    m_name.clear();
    m_trans = nullptr;
    m_children.clear();
    joinData(std::make_shared<Shared>());
    m_currentRow = 0;
    m_sortText.clear();
    ++m_quiet; // a new layout is no change of rows to report
    // Has to come before the filter, the sort and the stored rows: they work with the column types
    // and computed fields it sets up.
    reload();
    // The layout's stored filter and sort, and its stored rows.
    const QString storedFilter = m_layout->table().value(u"filter");
    if (!storedFilter.isEmpty())
        setFilter(storedFilter);
    m_sortText = m_layout->table().value(u"sort");
    setSort(m_sortText);
    for (const LayoutStatement& s : m_layout->statements()) {
        if (s.keyword.compare(u"data", Qt::CaseInsensitive) != 0)
            continue;
        LayoutReader r(s.body);
        QList<Value> values;
        // Items are separated by blanks or commas, and runs of commas count as one, so "1,,2"
        // gives two items. A quoted value is one item whatever it contains: "null" in quotes is
        // text, bare null is a null.
        for (;;) {
            r.skipSpace();
            while (r.take(u','))
                r.skipSpace();
            if (r.atEnd() || r.failed())
                break;
            LayoutAttribute a;
            if (!r.readValue(&a, false))
                break;
            if (a.quote != Quote::None) {
                values.append(Value(a.value));
                continue;
            }
            // A bare value runs to the next blank: "0," or "1,2" are items too.
            for (const QString& item : a.value.split(u',', Qt::SkipEmptyParts))
                values.append(item.compare(u"null", Qt::CaseInsensitive) == 0 ? Value() : Value(item));
        }
        // The items fill rows column by column, and an incomplete last row is dropped: 7 items for
        // 3 columns make two rows and leave one item over. The test of n also keeps the loop from
        // standing still on a layout without columns.
        const int n = columnCount();
        for (int i = 0; n > 0 && i + n <= values.size(); i += n) {
            DataRow row(n);
            // Converted leniently, like values from a database: a text that does not read as a
            // number gives zero. put() leaves the status alone, so these rows count as retrieved
            // and unchanged.
            for (int c = 0; c < n; ++c)
                row.put(c, Cell(toColumnType(values[i + c], m_types[c], false).value_or(Value())));
            m_data->buffers.primary.push_back(std::move(row));
        }
    }
    filter();
    sort();
    --m_quiet;
    clampCurrentRow();
    return 1;
}

// Derives the column types and computed fields anew from the layout. It must follow every change
// to columns or computed fields. The name lookups of columnNumber() go with the old Compiled, so
// no stale number survives, but pointers into it end here too. The rows are not touched; modify()
// has remapRows() do that.
void DataStore::reload()
{
    ++m_replacements;
    m_types.clear();
    auto compiled = std::make_unique<Compiled>();
    if (m_layout) {
        for (int c = 1; c <= m_layout->columnCount(); ++c) {
            m_types.push_back(ColumnType::parse(m_layout->columnType(c)));
            const QString lower = m_layout->columnName(c).toLower();
            if (!compiled->columnsByLower.contains(lower)) // the first of a name stays
                compiled->columnsByLower.insert(lower, c);
        }
        for (const LayoutObject& o : m_layout->objects()) {
            if (o.kind != u"compute")
                continue;
            Compiled::Compute comp;
            comp.name = o.name();
            comp.band = o.band().toLower();
            // An expression that does not compile is still listed, so the field is known by name,
            // and computed() answers null for it.
            comp.expr = Expression::compile(o.attrs.value(u"expression"));
            compiled->byName.insert(comp.name.toLower(), int(compiled->computes.size()));
            compiled->computes.push_back(std::move(comp));
        }
    }
    m_compiled = std::move(compiled);
}

// Lets items follow their columns by name after the layout changed. With old columns a, b, c and
// new ones c, a, x the map is 2, 0, -1: x starts as a new column and the items of b are dropped. A
// renamed column therefore counts as new.
void DataStore::remapRows(const QStringList& oldNames)
{
    QStringList names;
    for (int c = 1; c <= columnCount(); ++c)
        names.append(columnName(c));
    if (names == oldNames)
        return;
    std::vector<int> map;
    for (const QString& n : names) {
        int from = -1;
        for (int i = 0; i < oldNames.size(); ++i) {
            if (oldNames[i].compare(n, Qt::CaseInsensitive) == 0)
                from = i;
        }
        map.push_back(from);
    }
    for (Rows* rows : {&m_data->buffers.primary, &m_data->buffers.filtered, &m_data->buffers.deleted}) {
        for (DataRow& r : *rows)
            r.remap(map);
    }
    ++m_data->changes; // items under other columns: a change no one is told of
}

QString DataStore::describe(const QString& request) const
{
    return m_layout ? m_layout->describe(request) : QStringLiteral("!");
}

// Tells whether the command does no more than assign the text of a text object. Without a layout
// the position stays -1, so the last line never follows the null pointer.
bool isLabelText(const DataStore& store, const QString& command)
{
    const Layout* layout = store.layout();
    const std::optional<TextAssignment> a = layout ? readTextAssignment(command) : std::nullopt;
    const int at = a ? layout->objectPosition(a->object) : -1;
    return at >= 0 && layout->objects().at(at).kind == u"text";
}

QString DataStore::modify(const QString& command)
{
    if (!m_layout)
        return QStringLiteral("Column 1: no layout");
    // A label's text affects no column, type or computed field, so what reload() compiled stays
    // valid and the costly path below is skipped.
    if (isLabelText(*this, command))
        return m_layout->modify(command);
    // Names, filter and sort are noted before the layout changes, as they can't be read from it
    // afterwards.
    QStringList oldNames;
    for (int c = 1; c <= columnCount(); ++c)
        oldNames.append(columnName(c));
    const QString oldFilter = m_layout->table().value(u"filter");
    const QString oldSort = m_layout->table().value(u"sort");
    const QString answer = m_layout->modify(command);
    // Runs whatever the answer was. The order matters: remapRows() reads the new column names, and
    // the filter and sort need the newly compiled fields.
    reload();
    remapRows(oldNames);
    const QString newFilter = m_layout->table().value(u"filter");
    // The filter text in force belongs to the shared rows, so one that already equals the new text
    // is not set again; the sort text is this store's own.
    if (newFilter != oldFilter && newFilter != m_data->filterText)
        setFilter(newFilter);
    const QString newSort = m_layout->table().value(u"sort");
    if (newSort != oldSort)
        setSort(newSort);
    else
        setSort(m_sortText); // sort keys may name computed fields that changed
    return answer;
}

// Compiles the expression at each call and evaluates it against the primary buffer. The error text
// is written on success too, so one left from an earlier call does not linger.
Value DataStore::evaluateValue(const QString& expression, int row, QString* error) const
{
    QString why;
    const std::optional<Expression> e = Expression::compile(expression, &why);
    if (!e) {
        if (error)
            *error = why;
        return Value();
    }
    const DataStoreContext ctx(*this, m_data->buffers.primary);
    const Value v = e->evaluate(ctx, row, &why);
    if (error)
        *error = why;
    return v;
}

// "!" marks a failure and a null QString a null result, so a caller can tell the two apart, and
// both from an empty text.
QString DataStore::evaluate(const QString& expression, int row) const
{
    QString why;
    const Value v = evaluateValue(expression, row, &why);
    if (!why.isEmpty())
        return QStringLiteral("!");
    return v.isNull() ? QString() : v.toString();
}

// Only the address is kept: the transaction has to outlive its use here. getChild() hands it on to
// the children it makes.
int DataStore::setTransObject(Transaction& t)
{
    m_trans = &t;
    return 1;
}

// --- columns ----------------------------------------------------------------

int DataStore::columnCount() const { return m_layout ? m_layout->columnCount() : 0; }

// Gives 0 for no such column. "#3" names a column by number: with 5 columns it gives 3, while
// "#0", "#6" and "#x" give 0. Answers, misses included, are remembered under the name as it was
// passed, until reload() replaces Compiled.
int DataStore::columnNumber(const QString& name) const
{
    if (!m_layout)
        return 0;
    const auto it = m_compiled->columnLookup.constFind(name);
    if (it != m_compiled->columnLookup.cend())
        return *it;
    QStringView n = QStringView(name).trimmed();
    int c = 0;
    if (n.startsWith(u'#')) {
        bool ok = false;
        c = n.mid(1).toInt(&ok);
        if (!ok || c < 1 || c > columnCount())
            c = 0;
    } else {
        // Small letters match as the layout's case-blind compare does for
        // the plain letters names are made of; any other name is compared.
        const auto at = m_compiled->columnsByLower.constFind(n.toString().toLower());
        if (at != m_compiled->columnsByLower.cend())
            c = *at;
        else if (std::any_of(n.cbegin(), n.cend(), [](QChar ch) { return ch.unicode() >= 0x80; }))
            c = m_layout->columnNumber(n);
    }
    m_compiled->columnLookup.insert(name, c);
    return c;
}

QString DataStore::columnName(int column) const { return m_layout ? m_layout->columnName(column) : QString(); }

ColumnType DataStore::columnType(int column) const
{
    // A number out of range gives the default type, a String without scale, and no error.
    return column >= 1 && column <= int(m_types.size()) ? m_types[column - 1] : ColumnType();
}

// --- rows -------------------------------------------------------------------

const Rows& DataStore::rowsOf(Buffer b) const { return m_data->buffers.of(b); }

Rows& DataStore::rowsOf(Buffer b) { return m_data->buffers.of(b); }

int DataStore::rowCount() const { return int(m_data->buffers.primary.size()); }

int DataStore::filteredCount() const { return int(m_data->buffers.filtered.size()); }

int DataStore::deletedCount() const { return int(m_data->buffers.deleted.size()); }

// Rows hidden by the filter count as well. New rows without given values do not, nor do deleted
// ones.
int DataStore::modifiedCount() const
{
    int n = 0;
    for (const Rows* rows : {&m_data->buffers.primary, &m_data->buffers.filtered}) {
        for (const DataRow& r : *rows)
            n += r.status() == RowStatus::DataModified || r.status() == RowStatus::NewModified;
    }
    return n;
}

// Keeps the rule that the current row is 0 in an empty store and otherwise lies in 1 to
// rowCount(): 5 with 3 rows left becomes 3, and 0 with 3 rows becomes 1. Every change in the
// number of primary rows has to be followed by it.
void DataStore::clampCurrentRow()
{
    const int n = rowCount();
    if (m_currentRow > n)
        m_currentRow = n;
    if (m_currentRow < 1 && n > 0)
        m_currentRow = 1;
    if (n == 0)
        m_currentRow = 0;
}

int DataStore::setRow(int row)
{
    if (row < 1 || row > rowCount())
        return -1;
    m_currentRow = row;
    return 1;
}

// Initial values go in through put(), so the row stays New and update() skips it until a value is
// set.
DataRow DataStore::newRow() const
{
    DataRow row(columnCount(), RowStatus::New);
    for (int c = 1; c <= columnCount(); ++c) {
        const LayoutAttribute* a = m_layout->columns()[c - 1].find(u"initial");
        if (!a || a->value.isEmpty())
            continue;
        Value init(a->value);
        const QString lower = a->value.toLower();
        if (lower == u"today")
            init = Value(QDateTime(today(), QTime(0, 0)));
        else if (lower == u"now")
            init = Value(now());
        else if (lower == u"null")
            continue;
        // Converted strictly, unlike stored rows: an initial value that does not read as the
        // column's type leaves the item null, not zero. Today and now are moments first and become
        // a date or time here if the column is one.
        row.put(c - 1, Cell(toColumnType(init, m_types[c - 1], true).value_or(Value())));
    }
    return row;
}

// Inserts before the given row and returns the new row's number. 0 appends, and so does one past
// the end: with 3 rows, 4 is turned into 0 and gives 4.
int DataStore::insertRow(int before)
{
    if (!m_layout)
        return -1;
    Rows& rows = m_data->buffers.primary;
    if (before < 0 || before > int(rows.size()))
        return before == int(rows.size()) + 1 ? insertRow(0) : -1;
    const int at = before == 0 ? int(rows.size()) : before - 1;
    rt::insertRows(rows, size_t(at), newRow());
    // The current row stays on the same record: if row 2 is current and a row goes in before 2,
    // the current one becomes 3.
    if (m_currentRow >= at + 1 && before != 0)
        ++m_currentRow;
    if (m_currentRow == 0)
        m_currentRow = 1;
    changed(Change::Rows);
    return at + 1;
}

// Row 0 means the current row; in an empty store that is 0 as well and gives -1.
int DataStore::deleteRow(int row)
{
    if (row == 0)
        row = m_currentRow;
    Rows& rows = m_data->buffers.primary;
    if (row < 1 || row > int(rows.size()))
        return -1;
    DataRow r = std::move(rows[row - 1]);
    rt::eraseRows(rows, size_t(row - 1), size_t(row));
    // A row the database never saw leaves no trace.
    if (r.status() != RowStatus::New && r.status() != RowStatus::NewModified)
        m_data->buffers.deleted.push_back(std::move(r));
    // Deleting above the current row shifts it: with 5 current, deleting 2 makes it 4. Deleting
    // the current row keeps the number, so the next row takes its place, or the last one after the
    // clamp.
    if (m_currentRow > row)
        --m_currentRow;
    clampCurrentRow();
    changed(Change::Rows);
    return 1;
}

// Unlike deleteRow(), nothing is put in the deleted buffer, whatever the status of the rows. An
// end past the last row is cut back to it.
int DataStore::rowsDiscard(int start, int end, Buffer buffer)
{
    Rows& rows = rowsOf(buffer);
    if (start < 1 || end < start || start > int(rows.size()))
        return -1;
    end = std::min(end, int(rows.size()));
    rt::eraseRows(rows, size_t(start - 1), size_t(end));
    clampCurrentRow();
    changed(Change::Rows);
    return 1;
}

int DataStore::moveRows(int start, int end, Buffer from, DataStore& target, int before, Buffer to, bool copy)
{
    Rows& src = rowsOf(from);
    if (start < 1 || end < start || start > int(src.size()) || target.columnCount() != columnCount())
        return -1;
    end = std::min(end, int(src.size()));
    const bool sameData = target.m_data == m_data;
    // The rows are collected here first, because source and destination may be the same buffer.
    Rows taken;
    for (int i = start - 1; i < end; ++i) {
        if (copy) {
            taken.push_back(src[i].clone());
        } else {
            taken.push_back(std::move(src[i]));
            // Rows of another store keep none of this one's retrieve alive.
            if (!sameData)
                taken.back().detach();
        }
    }
    // Moving out left empty rows in the source; they have to go before the destination is counted.
    if (!copy)
        rt::eraseRows(src, size_t(start - 1), size_t(end));
    // In another store, or as copies, the rows are new to the database and update() must insert
    // them. clearChanges() sets NotModified, so the status comes after it. Rows moved within the
    // same data keep status, changes and identity.
    if (copy || !sameData) {
        for (DataRow& r : taken) {
            r.clearChanges();
            r.setStatus(RowStatus::NewModified);
        }
    }
    Rows& dst = target.rowsOf(to);
    // Example: moving rows 2 to 3 of a b c d e f before row 5 starts with index 4. The two rows
    // are already gone from in front of it, so it becomes 2, and the result is a d b c e f.
    int at = before <= 0 ? int(dst.size()) : before - 1;
    // Moving down within one buffer: "before" counts the rows as they were.
    if (!copy && sameData && from == to && before > end)
        at -= end - start + 1;
    at = std::clamp(at, 0, int(dst.size()));
    rt::insertRows(dst, size_t(at), std::move(taken));
    clampCurrentRow();
    target.clampCurrentRow();
    changed(Change::Rows);
    // With shared data the call above has already told the target.
    if (!sameData)
        target.changed(Change::Rows);
    return 1;
}

int DataStore::rowsMove(int start, int end, Buffer from, DataStore& target, int before, Buffer to)
{
    return moveRows(start, end, from, target, before, to, false);
}

int DataStore::rowsCopy(int start, int end, Buffer from, DataStore& target, int before, Buffer to)
{
    return moveRows(start, end, from, target, before, to, true);
}

// Empties all three buffers for every store sharing them. Layout, filter and sort stay; the other
// stores have their current row set to 0 by changed().
int DataStore::reset()
{
    ++m_replacements;
    m_data->buffers.clear();
    m_currentRow = 0;
    changed(Change::Rows);
    return 1;
}

// Makes the present values the originals, as after a successful update.
int DataStore::resetUpdate()
{
    for (Rows* rows : {&m_data->buffers.primary, &m_data->buffers.filtered}) {
        for (DataRow& r : *rows) {
            // An untouched new row is still not in the database: given values
            // later, it must be inserted, not updated.
            const bool untouched = r.status() == RowStatus::New;
            // Sets the status to NotModified, which is why the old one is read first.
            r.clearChanges();
            if (untouched)
                r.setStatus(RowStatus::New);
        }
    }
    m_data->buffers.deleted.clear();
    return 1;
}

// --- items ------------------------------------------------------------------

int DataStore::resolveColumn(const QString& name) const
{
    const int c = columnNumber(name);
    if (c == 0)
        throw RuntimeError(QStringLiteral("unknown column '%1'").arg(name), RuntimeError::BadIndex);
    return c;
}

// The one check of row and column for reading items. The reference holds only until rows are
// inserted, removed or moved.
const DataRow& DataStore::rowAt(int row, int column, Buffer b) const
{
    const Rows& rows = rowsOf(b);
    if (row < 1 || row > int(rows.size()))
        throw RuntimeError(QStringLiteral("row %1 out of range (1 to %2)").arg(row).arg(rows.size()),
                           RuntimeError::BadIndex);
    if (column < 1 || column > columnCount())
        throw RuntimeError(QStringLiteral("column %1 out of range (1 to %2)").arg(column).arg(columnCount()),
                           RuntimeError::BadIndex);
    return rows[row - 1];
}

quint64 DataStore::rowIdentity(int row, Buffer b) const
{
    const Rows& rows = rowsOf(b);
    return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)].identity() : 0;
}

// Finds a row again after a sort or a move, by walking the buffer. 0 is what rowIdentity() gives
// for a row out of range, so it matches nothing.
int DataStore::rowOfIdentity(quint64 identity, Buffer b) const
{
    if (identity == 0)
        return 0;
    const Rows& rows = rowsOf(b);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].hasIdentity(identity))
            return int(i) + 1;
    return 0;
}

Value DataStore::computedValue(const QString& name, int row) const
{
    // The name has to be that of a computed field: callers check computeIndex() first, since -1
    // would index outside the list.
    const Compiled::Compute& comp = m_compiled->computes[m_compiled->computeIndex(name)];
    // Header, summary and footer fields answer on any row, also of an empty store.
    const bool detail = comp.band == u"detail";
    // In an empty store the limit is 0 for a detail field, so row 1 is refused, and 1 for other
    // bands, so a footer total can still be read.
    if (row < 1 || row > std::max(rowCount(), detail ? 0 : 1))
        throw RuntimeError(QStringLiteral("row %1 out of range (1 to %2)").arg(row).arg(rowCount()),
                           RuntimeError::BadIndex);
    const DataStoreContext ctx(*this, m_data->buffers.primary);
    return ctx.computed(name, row);
}

bool DataStore::foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const
{
    // Both ends are included, and the checks come first so that no negative index reaches
    // foldCells().
    return first >= 1 && column >= 1 && column <= columnCount()
        && detail::foldCells(kind, m_data->buffers.primary, size_t(first - 1), size_t(last - 1), column - 1, out);
}

Value DataStore::getItem(int row, int column, Buffer buffer, bool original) const
{
    const DataRow& r = rowAt(row, column, buffer);
    return original ? r.original(column - 1) : r.value(column - 1);
}

bool DataStore::itemIsNull(int row, int column, Buffer buffer) const
{
    return rowAt(row, column, buffer).cell(column - 1).isNull();
}

// A column wins over a computed field of the same name. Computed fields are answered for the
// primary buffer only, and original has no effect on them; any other unknown name throws.
Value DataStore::getItem(int row, const QString& column, Buffer buffer, bool original) const
{
    const int c = columnNumber(column);
    if (c == 0 && buffer == Buffer::Primary && m_compiled->computeIndex(column) >= 0)
        return computedValue(column.trimmed(), row);
    return getItem(row, resolveColumn(column), buffer, original);
}

QString DataStore::getItemString(int row, const QString& column, Buffer buffer, bool original) const
{
    const Value v = getItem(row, column, buffer, original);
    return v.isNull() ? QString() : v.toString();
}

QString DataStore::getItemString(int row, int column, Buffer buffer, bool original) const
{
    const Value v = getItem(row, column, buffer, original);
    return v.isNull() ? QString() : v.toString();
}

double DataStore::getItemNumber(int row, const QString& column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDouble();
}

double DataStore::getItemNumber(int row, int column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDouble();
}

Decimal DataStore::getItemDecimal(int row, const QString& column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDecimal();
}

Decimal DataStore::getItemDecimal(int row, int column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDecimal();
}

QDateTime DataStore::getItemDateTime(int row, const QString& column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDateTime();
}

QDateTime DataStore::getItemDateTime(int row, int column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDateTime();
}

QDate DataStore::getItemDate(int row, const QString& column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDate();
}

QDate DataStore::getItemDate(int row, int column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toDate();
}

QTime DataStore::getItemTime(int row, const QString& column, Buffer buffer, bool original) const
{
    return getItem(row, column, buffer, original).toTime();
}

// A computed field can't be set and gives -1, whereas an unknown name throws.
int DataStore::setItem(int row, const QString& column, const Value& value)
{
    const int c = columnNumber(column);
    if (c == 0 && m_compiled->computeIndex(column) >= 0)
        return -1;
    return setItem(row, resolveColumn(column), value);
}

int DataStore::setItem(int row, int column, const Value& value)
{
    // Called for its checks alone: it throws before the column number is used as an index below.
    rowAt(row, column, Buffer::Primary);
    // Strict, so a text that does not fit the type gives -1, with the item, its status and the
    // change count left as they were.
    const std::optional<Value> v = toColumnType(value, m_types[column - 1], true);
    if (!v)
        return -1;
    m_data->buffers.primary[row - 1].set(column - 1, Cell(*v));
    changed(Change::Item, row, column);
    return 1;
}

RowStatus DataStore::getItemStatus(int row, int column, Buffer buffer) const
{
    // Column 0 asks for the status of the row itself. An item is only ever DataModified or
    // NotModified.
    if (column == 0) {
        const Rows& rows = rowsOf(buffer);
        if (row < 1 || row > int(rows.size()))
            throw RuntimeError(QStringLiteral("row %1 out of range (1 to %2)").arg(row).arg(rows.size()),
                               RuntimeError::BadIndex);
        return rows[row - 1].status();
    }
    return rowAt(row, column, buffer).itemModified(column - 1) ? RowStatus::DataModified : RowStatus::NotModified;
}

RowStatus DataStore::getItemStatus(int row, const QString& column, Buffer buffer) const
{
    return getItemStatus(row, resolveColumn(column), buffer);
}

// Answers a bad row or column with -1 where getItemStatus() throws, and reports no change to the
// stores.
int DataStore::setItemStatus(int row, int column, Buffer buffer, RowStatus status)
{
    Rows& rows = rowsOf(buffer);
    if (row < 1 || row > int(rows.size()) || column < 0 || column > columnCount())
        return -1;
    DataRow& r = rows[row - 1];
    if (column == 0) {
        r.setStatus(status);
        return 1;
    }
    if (status != RowStatus::DataModified && status != RowStatus::NotModified)
        return -1;
    r.setItemModified(column - 1, status == RowStatus::DataModified);
    // A marked item has to lift its row as well, or update() would pass the row by: NotModified
    // becomes DataModified, and New becomes NewModified so that it is inserted. Unmarking an item
    // does not lower the row's status here.
    if (status == RowStatus::DataModified && r.status() == RowStatus::NotModified)
        r.setStatus(RowStatus::DataModified);
    if (status == RowStatus::DataModified && r.status() == RowStatus::New)
        r.setStatus(RowStatus::NewModified);
    return 1;
}

// --- drop-down children and shared data -------------------------------------

quint64 DataStore::changeCount() const
{
    // Each child adds one beyond its own count, so that making a child shows even if it has no
    // changes: 7 here and one child with 2 give 10.
    quint64 n = m_data ? m_data->changes : 0;
    for (const auto& child : m_children)
        n += child.second->changeCount() + 1;
    return n;
}

// Makes the child at the first request and then returns the same one, kept under the name as
// asked. The store owns it, and create() destroys it, so the pointer must not be kept across that.
// A failure is not remembered; the next call tries again.
DataStore* DataStore::getChild(const QString& column) const
{
    if (!m_layout)
        return nullptr;
    const int c = columnNumber(column);
    const LayoutObject* o = c ? m_layout->columnObject(c) : m_layout->object(column);
    if (!o)
        return nullptr;
    const QString child = o->attrs.value(u"dddw.name");
    if (child.isEmpty())
        return nullptr;
    for (auto& [name, ds] : m_children) {
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return ds.get();
    }
    auto ds = std::make_unique<DataStore>();
    if (ds->setDataObject(child) != 1)
        return nullptr;
    // Only at creation: the transaction must be set before the first request for the child to be
    // retrieved here.
    if (m_trans && !ds->getSQLSelect().isEmpty()) {
        ds->setTransObject(*m_trans);
        ds->retrieve();
    }
    m_children.emplace_back(column, std::move(ds));
    return m_children.back().second.get();
}

// The target gives up its own rows and shows this store's. Columns are matched by position and
// kind of type; names and decimal places are not compared. Only the target is told, as nothing
// changed for the others.
int DataStore::shareData(DataStore& target)
{
    if (&target == this || target.columnCount() != columnCount() || !m_layout)
        return -1;
    for (int c = 1; c <= columnCount(); ++c) {
        if (target.columnType(c).type != columnType(c).type)
            return -1;
    }
    target.joinData(m_data);
    target.clampCurrentRow();
    target.tell(Change::Rows, 0, 0);
    return 1;
}

// Leaves the store with empty buffers, not with a copy of the rows; the other stores keep theirs.
// A store that shares with no one loses its rows.
int DataStore::shareDataOff()
{
    joinData(std::make_shared<Shared>());
    m_currentRow = 0;
    tell(Change::Rows, 0, 0);
    return 1;
}

} // namespace rt
