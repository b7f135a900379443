#pragma once

#include "runtime/core/value.h"
#include "runtime/dw/buffers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>

namespace rt {

class FilterProgram;
class Layout;
namespace detail {
enum class AggregateKind;
}
class RowSet;
class RowSource;
class ReadAhead;
class Transaction;

// The headless data window: a layout, its rows in three buffers (primary,
// filter, delete) with row and item status, retrieval and update through a
// transaction, filter, sort, find, import and save-as. Rows and columns
// count from 1; columns also by name without regard to case, and computed
// fields by name where values are read. Item access with a bad row or an
// unknown column throws RuntimeError; row operations answer -1.
class DataStore {
public:
    DataStore();
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // --- layout ---
    // A layout by name from the process's layout store (LayoutRegistry; the
    // libraries' layouts); "library/name" or "library::name" picks one
    // library's. 1, or -1 when no layout of that name exists or its text
    // does not parse (the old one stays).
    int setDataObject(const QString& name);
    QString dataObject() const { return m_name; }
    // Replaces layout, query and rows from layout text and drops the
    // transaction binding. 1, or -1 (nothing changes) for empty or invalid
    // text, with the reason in *error.
    int create(const QString& layoutText, QString* error = nullptr);
    // The same from a layout already parsed (and perhaps modified), which
    // spares writing it out and reading it again. Always 1.
    int create(Layout layout);
    bool hasLayout() const { return m_layout != nullptr; }
    const Layout* layout() const { return m_layout.get(); }
    QString describe(const QString& request) const;
    // The items of a describe request, each answered on a line of its own:
    // blank-separated, where quotes (with ~ escapes) and parentheses keep an
    // item together (evaluate('a + b', 1)).
    static QStringList describeItems(const QString& request);
    // Forwards to the layout; columns, computed fields, the stored sort and
    // filter are read again afterwards.
    QString modify(const QString& command);
    // evaluate('expr', row) of describe: the value's text, "!" on an error.
    QString evaluate(const QString& expression, int row) const;
    // The value of an expression over the shown rows; null and the reason in
    // *error when it does not compile or fails.
    Value evaluateValue(const QString& expression, int row, QString* error = nullptr) const;

    int setTransObject(Transaction& t);
    Transaction* transObject() const { return m_trans; }
    // Its retrieves are known long (a report's year of lines): on a server
    // each is read as a long read from the first on (Transaction::queryLong).
    void setLongRetrieve(bool isLong) { m_longRetrieve = isLong; }
    bool longRetrieve() const { return m_longRetrieve; }

    // --- columns ---
    int columnCount() const;
    int columnNumber(const QString& name) const; // 0 when unknown
    QString columnName(int column) const;
    ColumnType columnType(int column) const;

    // --- retrieval ---
    // Runs the SELECT with the arguments bound by the layout's argument list
    // (":name" in the text becomes "?"); replaces every row, applies the
    // filter and the stored sort, row 1 becomes current. The number of
    // shown rows, or -1 (rows unchanged; the status is in the transaction).
    // A reset, a new layout or another retrieve made while its answer is
    // awaited (the interface's events run then) supersedes it: its rows are
    // dropped, and it answers the rows the store holds.
    int retrieve(const QList<Value>& args = {});
    // retrieve(ls_cust, ldt_from): the arguments as the scripts pass them.
    template <class... A>
    requires(sizeof...(A) > 0 && (std::is_constructible_v<Value, const A&> && ...)) int retrieve(const A&... args)
    {
        return retrieve(QList<Value>{Value(args)...});
    }
    // Rows read elsewhere (a query's rows, another store's shown rows)
    // appended to the primary buffer as retrieved rows, NotModified: each
    // column into this store's column of its name, without regard to case,
    // converted as retrieve() converts the database's items; the other
    // columns take their initial values. Neither filter nor sort is
    // applied. The number of rows appended, or -1 without a layout.
    int appendRows(const RowSet& rows);
    int appendRows(const DataStore& from);
    // A retrieve in two halves, to read it together with other queries
    // (Transaction::selectMany): the statement and its values as
    // retrieve(args) sends them (false, and no statement, without a layout
    // or with arguments that do not bind), then its answer's rows in place
    // of every row, columns by name, the filter and the sort applied. The
    // number of shown rows, or -1 without a layout.
    bool retrieveQuery(const QList<Value>& args, QString* sql, QList<Value>* params);
    int retrieveFrom(const RowSet& rows);
    // The same read in place from an answer as it comes (Transaction::
    // selectMany's readers), as fast as retrieve() reads: columns by name.
    // The number of shown rows, or -1 without a layout; the caller checks
    // the answer's status, and on a failure resets the store.
    int retrieveFrom(RowSource& source);
    // This store's retrieve(args) added to reads sent ahead together: the
    // retrieve made while they live takes their answer. False without a
    // layout or a transaction, or with arguments that do not bind.
    bool readAhead(ReadAhead& ahead, const QList<Value>& args = {});
    QString getSQLSelect() const;
    int setSQLSelect(const QString& sql);
    // The SELECT with values for its "?" placeholders (outside literals),
    // taken left to right at every retrieve; the plain setSQLSelect drops
    // them. Conditions built from user input go this way, never as text.
    int setSQLSelect(const QString& sql, const QList<Value>& params);
    const QList<Value>& selectParams() const { return m_selectParams; }

    // Called with every statement retrieve() and update() send, before it
    // is sent, with its bound values.
    using SqlPreview = std::function<void(const QString& sql, const QList<Value>& params)>;
    void setSqlPreview(SqlPreview p) { m_preview = std::move(p); }

    // --- rows ---
    int rowCount() const;
    int filteredCount() const;
    int deletedCount() const;
    int modifiedCount() const; // rows DataModified or NewModified in primary and filter
    // Before row (0 appends); the new row takes the columns' initial values
    // and has status New. The new row's number, or -1.
    int insertRow(int before);
    // To the delete buffer (rows never inserted by update are dropped); 0 is
    // the current row. 1 or -1.
    int deleteRow(int row);
    // Drops rows start..end of a buffer without a trace. 1 or -1.
    int rowsDiscard(int start, int end, Buffer buffer);
    // Moves or copies rows start..end of a buffer to before row `before` of
    // a buffer of target (which may be this one; 0 appends). Copies, and rows
    // moved to another data store, become NewModified there. 1 or -1.
    int rowsMove(int start, int end, Buffer from, DataStore& target, int before, Buffer to);
    int rowsCopy(int start, int end, Buffer from, DataStore& target, int before, Buffer to);
    // Removes every row of every buffer.
    int reset();
    // Every row NotModified, item flags and originals cleared, the delete
    // buffer emptied.
    int resetUpdate();
    int getRow() const { return m_currentRow; }
    // A row's identity (DataRow::identity), 0 for no such row; and the row
    // of a buffer that has it, 0 when none has (discarded, in another buffer).
    quint64 rowIdentity(int row, Buffer buffer = Buffer::Primary) const;
    int rowOfIdentity(quint64 identity, Buffer buffer = Buffer::Primary) const;
    int setRow(int row);

    // --- items ---
    Value getItem(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    // A column's sum, count or average over shown rows first..last folded
    // from their stored items (detail::foldCells); false where it leaves
    // them to their values.
    bool foldColumn(detail::AggregateKind kind, int column, int first, int last, Value* out) const;
    // Whether the item holds no value, as getItem(...).isNull() says, without making the value.
    bool itemIsNull(int row, int column, Buffer buffer = Buffer::Primary) const;
    Value getItem(int row, const QString& column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QString getItemString(int row, const QString& column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QString getItemString(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    double getItemNumber(int row, const QString& column, Buffer buffer = Buffer::Primary, bool original = false) const;
    double getItemNumber(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    Decimal getItemDecimal(int row, const QString& column, Buffer buffer = Buffer::Primary,
                           bool original = false) const;
    Decimal getItemDecimal(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QDateTime getItemDateTime(int row, const QString& column, Buffer buffer = Buffer::Primary,
                              bool original = false) const;
    QDateTime getItemDateTime(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QDate getItemDate(int row, const QString& column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QDate getItemDate(int row, int column, Buffer buffer = Buffer::Primary, bool original = false) const;
    QTime getItemTime(int row, const QString& column, Buffer buffer = Buffer::Primary, bool original = false) const;
    // The value converted to the column's type (null keeps null). 1, or -1
    // when the value does not convert (a text that is no number for a
    // number column) or the column is a computed field.
    int setItem(int row, const QString& column, const Value& value);
    int setItem(int row, int column, const Value& value);

    // Column 0: the row's status; else whether the item changed
    // (DataModified) or not (NotModified).
    RowStatus getItemStatus(int row, int column, Buffer buffer = Buffer::Primary) const;
    RowStatus getItemStatus(int row, const QString& column, Buffer buffer = Buffer::Primary) const;
    // Column 0 sets the row's status, else the item's flag (DataModified or
    // NotModified; NotModified forgets the original). 1 or -1.
    int setItemStatus(int row, int column, Buffer buffer, RowStatus status);

    // --- filter, sort, find, groups ---
    // "" removes the filter. 1, or -1 for an expression that does not compile
    // or names unknown columns (the old filter stays).
    int setFilter(const QString& expression);
    QString filterText() const;
    // Applies the filter to all rows (hidden ones included). 1 or -1.
    int filter();
    // "col A, col2 D": keys (columns, computed fields or expressions) and
    // directions, separated by commas or blanks; a key alone ascends. 1 or -1.
    int setSort(const QString& keys);
    QString sortText() const;
    int sort();
    // The first shown row in start..end (backwards when start > end) where
    // the expression is true; 0 when none; -1 for an invalid expression.
    int find(const QString& expression, int start, int end) const;
    // Recomputes the group breaks of the current rows. 1, or -1 without groups.
    int groupCalc();
    // The first row at or after row that begins a group of level (or of a
    // level above it); 0 when none, -1 for an unknown level.
    int findGroupChange(int row, int level) const;

    // The rows first..last (of the shown rows) of the page being drawn, which
    // sum(x FOR PAGE) and the other page aggregates cover. The renderer sets
    // it before it evaluates the objects of a page and clears it with
    // clearPageRows() afterwards; without it page aggregates fail (null).
    void setPageRows(int first, int last);
    void clearPageRows() { setPageRows(0, -1); }
    // What pagecountacross() answers in this store's expressions (describe
    // "evaluate(…)"): the control that previews the store sets it; 1 else.
    void setPagesAcross(int pages) { m_pagesAcross = pages > 1 ? pages : 1; }
    int pagesAcross() const { return m_pagesAcross; }

    // The data store of a drop-down data window column, loaded on first use
    // (retrieved through this store's transaction, or the rows stored in its
    // layout); nullptr when the column has none.
    DataStore* getChild(const QString& column) const;
    // Grows with every change of the rows this store shows and of those of
    // its drop-down stores: what is drawn from them is stale once it moves.
    quint64 changeCount() const;

    // target shows and edits this store's rows (same columns). 1 or -1.
    int shareData(DataStore& target);
    // Stops sharing: this store gets rows of its own (none).
    int shareDataOff();

    // What a change to the rows touched: one item, or the rows as a whole
    // (inserted, deleted, moved, filtered, sorted, retrieved, imported, reset,
    // shared).
    enum class Change { Item, Rows };
    using ChangeHandler = std::function<void(Change change, int row, int column)>;
    // Called after each change to the rows this store shows, whichever of the
    // stores sharing them made it; row and column name the item of an Item
    // change (0 else). Layout changes (create, modify) are not reported.
    void setChangeHandler(ChangeHandler h) { m_onChange = std::move(h); }

    // --- import and export ---
    // Tab-separated text without a heading line (a field in double quotes may
    // hold tabs and line ends, quotes doubled), or XML rows (<NewDataSet>
    // <Table><col>…</col></Table>…). Rows are appended as NewModified.
    // The number of rows imported; -1 no rows, -3 more cells than
    // MaxImportCells, -4 a field that does not convert (nothing is imported
    // on a failure), -5 file not readable or past MaxFileBytes (-3 and -5:
    // the reason in lastError()).
    int importString(const QString& text);
    int importFile(const QString& path);
    enum class SaveAsType { Text, CSV, HTML, XLSX };
    // The shown rows, data columns in layout order (computed fields left
    // out); headings are the column names. 1 or -1.
    int saveAs(const QString& path, SaveAsType type, bool headings = true) const;
    // Tab text of the shown rows, as saveAs(Text) writes it.
    QString exportText(bool headings) const;

    // Update properties and update(): DELETE, INSERT and UPDATE statements
    // for the update table through the bound transaction; never commits.
    // 1, or -1 (status and text in the transaction, or lastError()).
    int update(bool resetFlags = true);
    // The same statements queued with the open unit of work's commit
    // (Transaction::executeLater under step): a DELETE or UPDATE that finds
    // no row then fails the unit. A key the database would assign cannot be
    // read back before the commit: a new row must hold its key.
    int updateLater(int step, bool resetFlags = false);
    QString lastError() const { return m_lastError; }

private:
    friend class DataStoreContext;
    struct Shared;
    struct Compiled;

    int updateRows(bool resetFlags, int laterStep);
    void reload();
    void remapRows(const QStringList& oldNames);
    int resolveColumn(const QString& name) const;
    const Rows& rowsOf(Buffer b) const;
    Rows& rowsOf(Buffer b);
    const DataRow& rowAt(int row, int column, Buffer b) const;
    DataRow newRow() const;
    // Appends n rows, each filled by fill(row, index) over cells the rows
    // share an arena for, after the initial values of the columns unfilled.
    int appendFilled(int n, const std::vector<int>& filled, const std::function<void(DataRow&, int)>& fill);
    Value computedValue(const QString& name, int row) const;
    int moveRows(int start, int end, Buffer from, DataStore& target, int before, Buffer to, bool copy);
    bool applySortKeys(Rows& rows) const;
    void filterInPlace(const FilterProgram& program);
    void clampCurrentRow();
    bool bindRetrieve(const QString& sql, const QList<Value>& args, QString* outSql, QList<Value>* params,
                      QString* error) const;
    void preview(const QString& sql, const QList<Value>& params) const;
    // A source's rows read as retrieved rows (each source column, 1-based,
    // into its store column, 0-based), then put in place of every row.
    // Stops, its rows incomplete, when the store's rows or layout are
    // replaced while the source waits (see retrieve).
    Rows readRows(RowSource& source, const std::vector<std::pair<int, int>>& at);
    void takeRetrieved(Rows&& rows);
    std::vector<int> groupColumns(int level) const;
    void joinData(std::shared_ptr<Shared> data);
    // Tells every store showing these rows; held back while m_quiet.
    void changed(Change change, int row = 0, int column = 0);
    void tell(Change change, int row, int column) const;

    std::unique_ptr<Layout> m_layout;
    QString m_name;
    Transaction* m_trans = nullptr;
    std::shared_ptr<Shared> m_data;
    std::vector<ColumnType> m_types;
    // Counts each replacement of the rows or of the layout (a reset, a
    // retrieve, a new layout, another store's rows shared).
    quint64 m_replacements = 0;
    bool m_longRetrieve = false;
    std::unique_ptr<Compiled> m_compiled;
    QString m_sortText;
    int m_currentRow = 0;
    int m_pageFirst = 0; // 0: no page is being drawn
    int m_pageLast = -1;
    int m_pagesAcross = 1;
    SqlPreview m_preview;
    QList<Value> m_selectParams;
    QString m_lastError;
    // Made and retrieved when first asked for, also through a const store.
    mutable std::vector<std::pair<QString, std::unique_ptr<DataStore>>> m_children;
    ChangeHandler m_onChange;
    int m_quiet = 0; // inside an operation that reports once at its end
};

const char* rowStatusName(RowStatus s);

} // namespace rt
