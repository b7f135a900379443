#include "runtime/ui/datawindow_p.h"

#include "runtime/app/dialogs.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/label_text.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/window.h"

#include <QApplication>

namespace rt {

DataWindow::DataWindow(QWidget* parent) : QAbstractScrollArea(parent), m_store(std::make_unique<DataStore>())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_store->setSqlPreview(
        [this](const QString& sql, const QList<Value>&) { raise(QStringLiteral("sqlpreview"), {Value(sql)}); });
    m_store->setChangeHandler(
        [this](DataStore::Change change, int row, int column) { storeChanged(change, row, column); });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_swappingEditor)
            return; // the focus passes between our own editors
        // Qt may report one move twice (a focus-in that passes the focus on
        // to the editor); what counts is whether it is inside now.
        const bool is = now && (now == this || isAncestorOf(now));
        if (is == m_focusInside)
            return;
        m_focusInside = is;
        raise(is ? QStringLiteral("getfocus") : QStringLiteral("losefocus"));
    });
}

DataWindow::~DataWindow()
{
    // Focus moves while the children go; no event may run on a half-destroyed grid.
    disconnect(m_focusWatch);
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
    m_handlers.clear();
    m_store->setChangeHandler({});
}

// --- events -----------------------------------------------------------------

Window* DataWindow::ownerWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* win = qobject_cast<Window*>(w))
            return win;
    }
    return nullptr;
}

QString DataWindow::eventClassName() const
{
    if (Window* w = ownerWindow())
        return w->className();
    return objectName().isEmpty() ? QStringLiteral("datawindow") : objectName();
}

bool DataWindow::runUserEvent(const QString& lowerName, const QList<Value>& args, Value& result)
{
    const auto it = m_handlers.constFind(lowerName);
    if (it == m_handlers.constEnd() || !*it)
        return false;
    const Handler h = *it; // the handler may replace itself
    result = h(args);
    return true;
}

void DataWindow::setEvent(const QString& name, Handler handler)
{
    m_handlers.insert(name.toLower(), std::move(handler));
}

Value DataWindow::runNamed(const QString& name, const QList<Value>& args, bool ownEvent)
{
    const QString lower = name.toLower();
    const QString event = objectName().isEmpty() ? lower : objectName() + u'.' + lower;
    Value result;
    const auto body = [&] { runUserEvent(lower, args, result); };
    if (ownEvent)
        runEventBoundary(eventClassName(), event, body);
    else
        runEvent(eventClassName(), event, body);
    return result;
}

Value DataWindow::raise(const QString& name, const QList<Value>& args)
{
    // Each grid event is an event of its own: an error stops that handler,
    // and the grid goes on with its own handling (the default result).
    return runNamed(name, args, true);
}

int DataWindow::raiseInt(const QString& name, const QList<Value>& args)
{
    const Value v = raise(name, args);
    return v.isNull() ? 0 : int(v.toLong());
}

Value DataWindow::triggerEvent(const QString& name, const QList<Value>& args)
{
    // Called by a script: an error also stops the calling script.
    return runNamed(name, args, false);
}

// --- layout and data --------------------------------------------------------

// An item changed in place: the pages stay unless the column breaks groups
// or bands grow with their content; what was placed goes, what was summed
// over the row follows it.
void DataWindow::itemEdited(int column)
{
    ++m_rowsChanges;
    m_preview.reset();
    if (!m_view)
        return;
    const Layout* l = m_store->layout();
    const QString name = m_store->columnName(column);
    bool breaks = m_view->renderer->bandsGrow();
    for (const LayoutGroup& g : l->groups()) {
        for (const QString& by : g.by) {
            QString b = by;
            b.remove(u'"');
            breaks = breaks || b.trimmed().compare(name, Qt::CaseInsensitive) == 0;
        }
    }
    if (breaks) {
        m_view.reset();
        return;
    }
    if (m_view->editedRow > 0)
        m_view->source->rowChanged(std::exchange(m_view->editedRow, 0));
    else
        m_view->source->dropCaches();
    m_view->renderer->dropItemCaches();
    m_view->placedBands.clear();
}

void DataWindow::dropViews() const
{
    ++m_rowsChanges;
    m_view.reset();
    m_preview.reset();
}

// A change of the rows not made by one of our own operations: through
// dataStore(), or by another view of the same rows.
void DataWindow::storeChanged(DataStore::Change change, int row, int column)
{
    if (m_storeBusy > 0)
        return;
    if (change == DataStore::Change::Item) {
        if (m_editor && row == m_editorRow && column == m_editorColumn && !m_pending)
            loadEditor();
        if (m_view)
            m_view->editedRow = row;
        itemEdited(column);
        if (m_redraw)
            repaintRows();
        return;
    }
    // Which row is which is not known any more: as after a filter, the
    // selection and a pending edit start over.
    const int oldRow = m_editorRow;
    m_pending = false;
    m_selected.clear();
    m_editorRow = 0;
    invalidateRows();
    syncRowAfterChange(oldRow);
}

void DataWindow::invalidate()
{
    dropViews();
    if (m_redraw) {
        m_geometryDirty = false;
        updateScrollBars();
        placeEditor();
        repaintRows();
    }
}

// Laying the rows out again costs a pass over all of them: a run of row
// inserts, deletes or discards does it once, when the event loop runs next,
// the control is shown or painted, or anything asks where rows or the
// editor are.
void DataWindow::invalidateRows()
{
    dropViews();
    if (m_redraw) {
        scheduleGeometry();
        repaintRows();
    }
}

void DataWindow::scheduleGeometry()
{
    m_geometryDirty = true;
    if (m_geometryPosted)
        return;
    m_geometryPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_geometryPosted = false;
            if (isVisible())
                flushGeometry();
        },
        Qt::QueuedConnection);
}

void DataWindow::flushGeometry()
{
    if (!m_geometryDirty || !m_redraw)
        return;
    m_geometryDirty = false;
    updateScrollBars();
    placeEditor();
}

// A new layout: its rows, columns and editor start over.
namespace {
DataWindow::LayoutTaken& layoutTaken()
{
    static DataWindow::LayoutTaken hook;
    return hook;
}
} // namespace

void DataWindow::setLayoutTaken(LayoutTaken hook) { layoutTaken() = std::move(hook); }

void DataWindow::takeLayoutDue()
{
    if (!std::exchange(m_layoutDue, false))
        return;
    if (layoutTaken() && m_store->hasLayout())
        layoutTaken()(*m_store);
}

void DataWindow::layoutReplaced()
{
    m_layoutDue = false;
    if (layoutTaken() && m_store->hasLayout()) {
        // What the hook reads would otherwise go before the window's
        // declared reads, a trip of its own.
        if (Window* w = ownerWindow(); w && w->state() == Window::State::Created)
            m_layoutDue = true;
        else
            layoutTaken()(*m_store);
    }
    m_selected.clear();
    m_pending = false;
    m_column = tabColumns().value(0, 0);
    dropViews();
    rebuildEditor();
    invalidate();
}

int DataWindow::setDataObject(const QString& name)
{
    const int r = m_store->setDataObject(name);
    if (r == 1)
        layoutReplaced();
    return r;
}

int DataWindow::create(const QString& layoutText, QString* error)
{
    const int r = m_store->create(layoutText, error);
    if (r == 1)
        layoutReplaced();
    return r;
}

int DataWindow::create(Layout layout)
{
    const int r = m_store->create(std::move(layout));
    layoutReplaced();
    return r;
}

int DataWindow::setTransObject(Transaction& t) { return m_store->setTransObject(t); }

namespace {
QString dbErrorText(const DataStore& s)
{
    if (Transaction* t = s.transObject(); t && !t->sqlErrText().isEmpty())
        return t->sqlErrText();
    return s.lastError();
}
} // namespace

int DataWindow::retrieve(const QList<Value>& args)
{
    const int oldRow = getRow();
    const int start = raiseInt(QStringLiteral("retrievestart"));
    if (start == 1)
        return 0;
    // Appending keeps the rows shown so far ahead of the new ones.
    std::unique_ptr<DataStore> kept;
    if (start == 2 && m_store->rowCount() > 0 && m_store->layout()) {
        kept = std::make_unique<DataStore>();
        const StoreCall call(m_storeBusy);
        if (kept->create(m_store->layout()->syntax()) == 1)
            m_store->rowsCopy(1, m_store->rowCount(), Buffer::Primary, *kept, 0, Buffer::Primary);
        else
            kept.reset();
    }
    m_pending = false;
    const Layout* layout = m_store->layout();
    const int n = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->retrieve(args);
    }();
    // Rows kept for another layout, given while the answer was awaited, stay out.
    if (m_store->layout() != layout)
        kept.reset();
    if (n < 0) {
        Transaction* t = m_store->transObject();
        const int code = t ? t->sqlDBCode() : -1;
        const QString text = dbErrorText(*m_store);
        if (raiseInt(QStringLiteral("dberror"), {Value(code), Value(text)}) != 1)
            messageBox(QStringLiteral("数据窗口错误"), text, Icon::StopSign);
    } else if (kept && kept->rowCount() > 0) {
        const StoreCall call(m_storeBusy);
        kept->rowsMove(1, kept->rowCount(), Buffer::Primary, *m_store, 1, Buffer::Primary);
        m_store->setRow(1);
    }
    m_selected.clear();
    if (const QList<int> tabs = tabColumns(); m_column == 0 || !tabs.contains(m_column))
        m_column = tabs.value(0, 0);
    // The new rows are laid out once, and the editor placed on that layout.
    invalidate();
    rebuildEditor();
    // An editor left on the same cell shows the retrieved value, not the one before.
    if (m_editor && m_editorRow > 0 && m_editorRow <= m_store->rowCount())
        loadEditor();
    const int rows = n < 0 ? n : m_store->rowCount();
    if (n >= 0)
        raise(QStringLiteral("retrieveend"), {Value(rows)});
    syncRowAfterChange(oldRow);
    return rows;
}

int DataWindow::update(bool resetFlags)
{
    if (acceptText() < 0)
        return -1;
    if (raiseInt(QStringLiteral("updatestart")) == 1)
        return 0;
    int inserted = 0, updated = 0;
    for (int r = 1; r <= m_store->rowCount(); ++r) {
        const RowStatus s = m_store->getItemStatus(r, 0);
        if (s == RowStatus::NewModified)
            ++inserted;
        else if (s == RowStatus::DataModified)
            ++updated;
    }
    const int deleted = m_store->deletedCount();
    const int r = m_store->update(resetFlags);
    if (r < 0) {
        Transaction* t = m_store->transObject();
        const QString text = dbErrorText(*m_store);
        if (raiseInt(QStringLiteral("dberror"), {Value(t ? t->sqlDBCode() : -1), Value(text)}) != 1)
            messageBox(QStringLiteral("数据窗口错误"), text, Icon::StopSign);
        return r;
    }
    raise(QStringLiteral("updateend"), {Value(inserted), Value(updated), Value(deleted)});
    invalidate();
    return r;
}

int DataWindow::reset()
{
    const int oldRow = getRow();
    m_pending = false;
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->reset();
    }();
    m_selected.clear();
    rebuildEditor();
    invalidateRows();
    syncRowAfterChange(oldRow);
    return r;
}

int DataWindow::resetUpdate() { return m_store->resetUpdate(); }

void DataWindow::syncRowAfterChange(int oldRow)
{
    const int now = getRow();
    if (now != oldRow || m_editorRow != now) {
        rebuildEditor();
        if (now != oldRow && now > 0) {
            raise(QStringLiteral("rowfocuschanged"), {Value(now)});
            Q_EMIT rowFocusChanged(now);
        }
    }
}

int DataWindow::insertRow(int before)
{
    const int oldRow = getRow();
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->insertRow(before);
    }();
    if (r > 0) {
        QSet<int> moved;
        for (int s : std::as_const(m_selected))
            moved.insert(s >= r ? s + 1 : s);
        m_selected = moved;
        if (m_column == 0)
            m_column = tabColumns().value(0, 0);
        // The current row keeps its number; its editor now stands on
        // whatever row carries that number.
        if (oldRow >= r)
            m_editorRow = 0;
        invalidateRows();
        syncRowAfterChange(oldRow);
    }
    return r;
}

int DataWindow::deleteRow(int row)
{
    const int target = row == 0 ? getRow() : row;
    if (target == m_editorRow)
        m_pending = false;
    const int oldRow = getRow();
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->deleteRow(row);
    }();
    if (r == 1) {
        QSet<int> moved;
        for (int s : std::as_const(m_selected)) {
            if (s != target)
                moved.insert(s > target ? s - 1 : s);
        }
        m_selected = moved;
        if (target == oldRow)
            m_editorRow = 0; // force a new editor for the row now current
        invalidateRows();
        syncRowAfterChange(target == oldRow ? -1 : oldRow);
    }
    return r;
}

QString DataWindow::modify(const QString& command)
{
    // A label's text leaves the columns and the editor as they are: the
    // editor, its caret and a pending edit stay; the view is drawn anew.
    const bool label = isLabelText(*m_store, command);
    const QString r = m_store->modify(command);
    if (r.isEmpty() && label) {
        dropViews();
        if (m_redraw)
            repaintRows();
    } else if (r.isEmpty()) {
        dropViews();
        if (m_column > m_store->columnCount())
            m_column = tabColumns().value(0, 0);
        const QString pendingText = m_pending && m_editor ? m_editor->text() : QString();
        const bool pending = m_pending;
        m_editorRow = 0;
        rebuildEditor();
        if (pending && m_editor) {
            m_editor->setText(pendingText);
            m_pending = true;
        }
        invalidate();
    }
    return r;
}

int DataWindow::filter()
{
    return reorder([this] { return m_store->filter(); });
}

int DataWindow::sort()
{
    return reorder([this] { return m_store->sort(); });
}

// Filter and sort move rows under the editor and the selection: both start
// over, and the current row follows its row where it can.
int DataWindow::reorder(const std::function<int()>& operation)
{
    const int oldRow = getRow();
    m_pending = false;
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return operation();
    }();
    m_selected.clear();
    m_editorRow = 0;
    rowsReordered();
    syncRowAfterChange(oldRow);
    return r;
}

int DataWindow::importString(const QString& text)
{
    const int oldRow = getRow();
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->importString(text);
    }();
    if (m_column == 0)
        m_column = tabColumns().value(0, 0);
    invalidate();
    syncRowAfterChange(oldRow);
    return r;
}

int DataWindow::shareData(DataWindow& target)
{
    const int r = [&] {
        const StoreCall call(target.m_storeBusy);
        return m_store->shareData(*target.m_store);
    }();
    target.invalidate();
    target.syncRowAfterChange(-1);
    return r;
}

int DataWindow::setItem(int row, const QString& column, const Value& value)
{
    const int c = m_store->columnNumber(column);
    if (c == 0)
        return m_store->setItem(row, column, value); // computed fields and unknown names answer there
    return setItem(row, c, value);
}

int DataWindow::setItem(int row, int column, const Value& value)
{
    const int r = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->setItem(row, column, value);
    }();
    if (r == 1) {
        if (m_editor && row == m_editorRow && column == m_editorColumn) {
            loadEditor();
            m_pending = false;
        }
        if (m_view)
            m_view->editedRow = row;
        itemEdited(column);
        if (m_redraw)
            repaintRows();
    }
    return r;
}

void DataWindow::postSetItem(int row, const QString& column, const Value& value)
{
    QPointer<DataWindow> self(this);
    postCall(this, eventClassName(), QStringLiteral("setitem"), [self, row, column, value] {
        if (!self)
            return;
        self->acceptText();
        self->setItem(row, column, value);
    });
}

} // namespace rt
