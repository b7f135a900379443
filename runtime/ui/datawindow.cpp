#include "runtime/ui/datawindow.h"

#include "runtime/app/dialogs.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace rt {

namespace {

enum Region { HeaderRegion = 0, BodyRegion = 1, FooterRegion = 2 };

qreal num(const QString& v, qreal fallback = 0)
{
    bool ok = false;
    const qreal n = propertyDefault(v).trimmed().toDouble(&ok);
    return ok ? n : fallback;
}

int regionOfBand(const QString& band)
{
    if (band.compare(u"header", Qt::CaseInsensitive) == 0)
        return HeaderRegion;
    if (band.compare(u"footer", Qt::CaseInsensitive) == 0)
        return FooterRegion;
    return BodyRegion;
}

// Drop-down data window columns show the display column of the child row
// whose data column holds the item.
class DwRenderSource : public DataStoreRenderSource {
public:
    explicit DwRenderSource(DataStore& store) : DataStoreRenderSource(store), m_store(store) {}

    QString itemText(int row, int column, const QString& format) const override
    {
        const LayoutObject* o = layout().columnObject(column);
        if (o && o->attrs.contains(u"dddw.name")) {
            const EditStyle s = EditStyle::of(*o);
            if (DataStore* child = m_store.getChild(layout().columnName(column))) {
                const Value v = item(row, column);
                const QString data = v.isNull() ? QString() : v.toString();
                const QString dataCol = s.dataColumn.isEmpty() ? s.displayColumn : s.dataColumn;
                for (int r = 1; r <= child->rowCount(); ++r) {
                    if (child->getItemString(r, dataCol) == data)
                        return child->getItemString(r, s.displayColumn);
                }
            }
        }
        return DataStoreRenderSource::itemText(row, column, format);
    }

private:
    DataStore& m_store;
};

} // namespace

struct DataWindow::View {
    std::unique_ptr<DwRenderSource> source;
    std::unique_ptr<Renderer> renderer;
    UnitMapper m;
    qreal headerU = 0, footerU = 0, detailU = 0;
    qreal footerTopU = 0; // where the footer band lies on the page
    qreal bodyBottomU = 0;
    qreal pageWidthU = 0;
    QHash<int, QRectF> rows; // detail band of each row, page units
    // The bands of the one screen page, by index into its band list: those
    // of the body top-down, the others (header, footer, background,
    // foreground) apart. Objects are placed when first asked for, so that
    // only the bands in view cost anything.
    QList<int> body;
    QList<int> fixed;
    QHash<int, int> rowBand;
    qreal contentRightU = 0;
    mutable QHash<int, QList<PlacedObject>> placedBands;

    const Page& page() const { return renderer->pagination().page(0); }
    const QList<PlacedObject>& objects(int band) const
    {
        auto it = placedBands.find(band);
        if (it == placedBands.end())
            it = placedBands.insert(band, renderer->bandObjects(0, page().bands.at(band)));
        return it.value();
    }
    const QList<PlacedObject>& rowObjects(int row) const
    {
        static const QList<PlacedObject> none;
        const auto it = rowBand.constFind(row);
        return it == rowBand.constEnd() ? none : objects(it.value());
    }
    // The body bands that reach into [top, bottom] (page units), top-down.
    QList<int> bodyIn(qreal top, qreal bottom) const
    {
        const QList<PageBand>& bands = page().bands;
        auto it = std::lower_bound(body.begin(), body.end(), top,
                                   [&](int i, qreal y) { return bands.at(i).rect.bottom() <= y; });
        QList<int> out;
        for (; it != body.end() && bands.at(*it).rect.top() <= bottom; ++it)
            out.append(*it);
        return out;
    }
    const QList<PlacedObject>& fixedBand(PageBand::Kind kind) const
    {
        static const QList<PlacedObject> none;
        for (int i : fixed) {
            if (page().bands.at(i).kind == kind)
                return objects(i);
        }
        return none;
    }
    bool grid = false;
    const Layout* layout = nullptr; // what the view was made for
    int rowCount = 0;
    int headerPx() const { return int(std::lround(m.y(headerU))); }
    int footerPx() const { return int(std::lround(m.y(footerU))); }
};

struct DataWindow::Hit {
    QString name;
    int row = 0;
    int region = BodyRegion;
    const PlacedObject* object = nullptr;
};

DataWindow::DataWindow(QWidget* parent) : QAbstractScrollArea(parent), m_store(std::make_unique<DataStore>())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_store->setSqlPreview([this](const QString& sql, const QList<Value>&) { raise(QStringLiteral("sqlpreview"), {Value(sql)}); });
    m_store->setChangeHandler([this](DataStore::Change change, int row, int column) { storeChanged(change, row, column); });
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
// or bands grow with their content; what was placed or summed goes.
void DataWindow::itemEdited(int column)
{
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
    m_view->source->dropCaches();
    m_view->renderer->dropItemCaches();
    m_view->placedBands.clear();
}

void DataWindow::dropViews() const
{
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
        itemEdited(column);
        if (m_redraw)
            viewport()->update();
        return;
    }
    // Which row is which is not known any more: as after a filter, the
    // selection and a pending edit start over.
    const int oldRow = m_editorRow;
    m_pending = false;
    m_selected.clear();
    m_editorRow = 0;
    invalidate();
    syncRowAfterChange(oldRow);
}

void DataWindow::invalidate()
{
    dropViews();
    if (m_redraw) {
        updateScrollBars();
        placeEditor();
        viewport()->update();
    }
}

// A new layout: its rows, columns and editor start over.
void DataWindow::layoutReplaced()
{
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

int DataWindow::setTransObject(Transaction& t)
{
    return m_store->setTransObject(t);
}

namespace {
QString dbErrorText(const DataStore& s)
{
    if (Transaction* t = s.transObject(); t && !t->sqlErrText().isEmpty())
        return t->sqlErrText();
    return s.lastError();
}
} // namespace

namespace {

// Around a call into our own store: what it reports is the caller's to show.
class StoreCall {
public:
    explicit StoreCall(int& depth) : m_depth(depth) { ++m_depth; }
    ~StoreCall() { --m_depth; }
    StoreCall(const StoreCall&) = delete;
    StoreCall& operator=(const StoreCall&) = delete;

private:
    int& m_depth;
};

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
    const int n = [&] {
        const StoreCall call(m_storeBusy);
        return m_store->retrieve(args);
    }();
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
    if (m_column == 0 || !tabColumns().contains(m_column))
        m_column = tabColumns().value(0, 0);
    dropViews();
    rebuildEditor();
    invalidate();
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
    invalidate();
    syncRowAfterChange(oldRow);
    return r;
}

int DataWindow::resetUpdate()
{
    return m_store->resetUpdate();
}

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
        invalidate();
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
        invalidate();
        syncRowAfterChange(target == oldRow ? -1 : oldRow);
    }
    return r;
}

QString DataWindow::modify(const QString& command)
{
    const QString r = m_store->modify(command);
    if (r.isEmpty()) {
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

int DataWindow::filter() { return reorder([this] { return m_store->filter(); }); }

int DataWindow::sort() { return reorder([this] { return m_store->sort(); }); }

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
    invalidate();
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
        itemEdited(column);
        if (m_redraw)
            viewport()->update();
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

// --- columns and editing ------------------------------------------------------

QList<int> DataWindow::tabColumns() const
{
    QList<QPair<int, int>> order; // tabsequence, column
    const Layout* l = m_store->layout();
    if (!l)
        return {};
    for (int c = 1; c <= l->columnCount(); ++c) {
        const LayoutObject* o = l->columnObject(c);
        if (!o)
            continue;
        const int seq = int(num(o->attrs.value(u"tabsequence"), 0));
        if (seq <= 0 || propertyDefault(o->attrs.value(u"visible", QStringLiteral("1"))).trimmed() == u"0")
            continue;
        order.append({seq, c});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> out;
    for (const auto& p : order)
        out.append(p.second);
    return out;
}

bool DataWindow::isProtected(int column, int row) const
{
    const Layout* l = m_store->layout();
    const LayoutObject* o = l ? l->columnObject(column) : nullptr;
    if (!o)
        return true;
    const QString p = o->attrs.value(u"protect");
    if (p.isEmpty())
        return false;
    if (isPropertyExpression(p)) {
        const Value v = m_store->evaluateValue(propertyExpression(p), row);
        return !v.isNull() && v.toLong() != 0;
    }
    return num(p, 0) != 0;
}

bool DataWindow::isEditable(int column, int row) const
{
    return tabColumns().contains(column) && row >= 1 && row <= rowCount();
}

QString DataWindow::dwoOf(int column) const
{
    const Layout* l = m_store->layout();
    if (!l || column < 1)
        return {};
    const LayoutObject* o = l->columnObject(column);
    return o ? o->name() : l->columnName(column);
}

QString DataWindow::getColumnName() const
{
    return m_column > 0 ? m_store->columnName(m_column) : QString();
}

void DataWindow::rebuildEditor()
{
    const int row = getRow();
    if (m_editor && m_editorRow == row && m_editorColumn == m_column) {
        placeEditor();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == this || isAncestorOf(focus));
    const bool hadFocus = m_editor && m_editor->input() && m_editor->input()->hasFocus();
    if (m_editor) {
        m_swappingEditor = true;
        if (hadFocus)
            setFocus();
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
        m_swappingEditor = false;
        if (focusInside && !hasFocus())
            setFocus(); // Qt passed it on while the old editor went away
    }
    m_pending = false;
    m_editorRow = row;
    m_editorColumn = m_column;
    const Layout* l = m_store->layout();
    if (!l || !isEditable(m_column, row))
        return;
    const LayoutObject* o = l->columnObject(m_column);
    const EditStyle style = EditStyle::of(*o, l->columns().at(m_column - 1).value(u"values"));
    DataStore* child = style.kind == EditStyle::Kind::DropDownDataWindow ? m_store->getChild(m_store->columnName(m_column)) : nullptr;
    auto* ed = new DwCellEditor(style, child, viewport());
    m_editor = ed;
    ed->setReadOnly(isProtected(m_column, row) || !isEnabled());
    connect(ed, &DwCellEditor::edited, this, [this, ed](const QString& text) {
        if (ed != m_editor)
            return;
        m_pending = true;
        raise(QStringLiteral("editchanged"), {Value(m_editorRow), Value(dwoOf(m_editorColumn)), Value(text)});
    });
    connect(ed, &DwCellEditor::picked, this, [this, ed] {
        if (ed == m_editor)
            acceptText();
    });
    ed->input()->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(ed->input()); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    loadEditor();
    placeEditor();
    if (hadFocus || hasFocus())
        ed->input()->setFocus();
}

void DataWindow::loadEditor()
{
    if (!m_editor)
        return;
    const Value v = m_store->getItem(m_editorRow, m_editorColumn);
    m_editor->load(v.isNull() ? QString() : v.toString());
}

void DataWindow::placeEditor()
{
    if (!m_editor)
        return;
    if (isPreview()) {
        // Printed pages are not edited.
        const bool focus = m_editor->input()->hasFocus();
        m_editor->hide();
        if (focus)
            setFocus();
        return;
    }
    const QRect r = cellRect(m_editorRow, m_store->columnName(m_editorColumn));
    ensureView();
    const int top = m_view ? m_view->headerPx() : 0;
    const int bottom = viewport()->height() - (m_view ? m_view->footerPx() : 0);
    if (r.isEmpty() || r.top() < top || r.bottom() >= bottom || !m_redraw) {
        const bool focus = m_editor->input()->hasFocus();
        m_editor->hide();
        if (focus)
            setFocus();
        return;
    }
    m_editor->setGeometry(r);
    m_editor->show();
}

int DataWindow::acceptText()
{
    if (!m_editor || !m_pending)
        return 1;
    const int row = m_editorRow, column = m_editorColumn;
    const QString dwo = dwoOf(column);
    const QString data = m_editor->dataText();
    const ColumnType type = m_store->columnType(column);
    const std::optional<Value> value = toColumnType(Value(data), type, true);
    QPointer<DataWindow> self(this);

    auto store = [&]() -> int {
        {
            const StoreCall call(m_storeBusy);
            if (m_store->setItem(row, column, value.value_or(Value(data))) != 1)
                return -1;
        }
        m_pending = false;
        itemEdited(column);
        viewport()->update();
        return 1;
    };
    auto refuse = [&]() -> int {
        const int r = raiseInt(QStringLiteral("itemerror"), {Value(row), Value(dwo), Value(data)});
        if (!self)
            return -1;
        switch (r) {
        case 1:
            return -1;
        case 2:
            return store();
        case 3:
            m_pending = false;
            loadEditor();
            return 1;
        default:
            messageBox(QStringLiteral("数据窗口错误"), QStringLiteral("“%1”不是 %2 允许的值。").arg(data, dwo),
                       Icon::Exclamation);
            return -1;
        }
    };

    if (!value || !m_editor->isAcceptable())
        return refuse();
    // acceptText inside itemchanged stores without raising it again.
    if (m_inItemChanged)
        return store();
    m_inItemChanged = true;
    const int r = raiseInt(QStringLiteral("itemchanged"), {Value(row), Value(dwo), Value(data)});
    if (!self)
        return -1;
    m_inItemChanged = false;
    if (row != m_editorRow || column != m_editorColumn)
        return store() == 1 ? 1 : -1; // the handler moved the focus: the value still goes to its cell
    switch (r) {
    case 1:
        return -1;
    case 2:
        m_pending = false;
        loadEditor();
        return 1;
    default:
        if (store() != 1)
            return refuse();
        return 1;
    }
}

QString DataWindow::getText() const
{
    if (m_editor)
        return m_editor->text();
    return {};
}

int DataWindow::setText(const QString& text)
{
    if (!m_editor)
        return -1;
    m_editor->setText(text);
    m_pending = true;
    return 1;
}

int DataWindow::selectText(int start, int length)
{
    if (!m_editor)
        return -1;
    m_editor->selectText(start, length);
    return 1;
}

int DataWindow::changeRow(int row)
{
    const int old = getRow();
    if (row == old)
        return 1;
    if (raiseInt(QStringLiteral("rowfocuschanging"), {Value(old), Value(row)}) == 1)
        return -1;
    m_store->setRow(row);
    if (m_redraw)
        viewport()->update();
    raise(QStringLiteral("rowfocuschanged"), {Value(getRow())});
    Q_EMIT rowFocusChanged(getRow());
    return 1;
}

int DataWindow::moveTo(int row, int column)
{
    if (acceptText() < 0)
        return -1;
    const int oldRow = getRow();
    if (row != oldRow && changeRow(row) < 0)
        return -1;
    const bool changed = getRow() != oldRow || column != m_column;
    m_column = column;
    scrollToRow(getRow());
    rebuildEditor();
    if (changed && m_column > 0)
        raise(QStringLiteral("itemfocuschanged"), {Value(getRow()), Value(dwoOf(m_column))});
    return 1;
}

int DataWindow::setRow(int row)
{
    if (row < 1 || row > rowCount())
        return -1;
    return moveTo(row, m_column);
}

int DataWindow::setColumn(int column)
{
    if (!tabColumns().contains(column))
        return -1;
    return moveTo(getRow(), column);
}

int DataWindow::setColumn(const QString& column)
{
    return setColumn(m_store->columnNumber(column));
}

int DataWindow::advance(bool backward)
{
    const QList<int> cols = tabColumns();
    if (cols.isEmpty() || rowCount() == 0)
        return 0;
    int row = std::max(1, getRow());
    int i = cols.indexOf(m_column);
    if (i < 0) {
        i = backward ? int(cols.size()) : -1;
    }
    i += backward ? -1 : 1;
    if (i >= cols.size()) {
        if (row >= rowCount())
            return acceptText() < 0 ? -1 : 0;
        ++row;
        i = 0;
    } else if (i < 0) {
        if (row <= 1)
            return acceptText() < 0 ? -1 : 0;
        --row;
        i = int(cols.size()) - 1;
    }
    return moveTo(row, cols.at(i));
}

// --- rows, selection ---------------------------------------------------------

int DataWindow::selectRow(int row, bool select)
{
    if (row == 0) {
        m_selected.clear();
        if (select) {
            for (int r = 1; r <= rowCount(); ++r)
                m_selected.insert(r);
        }
    } else if (row < 0 || row > rowCount()) {
        return -1;
    } else if (select) {
        m_selected.insert(row);
    } else {
        m_selected.remove(row);
    }
    viewport()->update();
    return 1;
}

int DataWindow::getSelectedRow(int after) const
{
    for (int r = std::max(0, after) + 1; r <= rowCount(); ++r) {
        if (m_selected.contains(r))
            return r;
    }
    return 0;
}

void DataWindow::setRowFocusIndicator(RowFocusIndicator indicator)
{
    m_indicator = indicator;
    viewport()->update();
}

void DataWindow::refresh()
{
    dropViews();
    m_editorRow = 0;
    rebuildEditor();
    invalidate();
}

void DataWindow::setRedraw(bool on)
{
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    if (on) {
        dropViews();
        updateScrollBars();
        placeEditor();
        viewport()->update();
    }
}

int DataWindow::scrollToRow(int row)
{
    if (preview()) {
        // The page that holds the row; before the first row the first page,
        // after the last the last one.
        if (rowCount() == 0)
            return row < 0 ? -1 : 1;
        const int sheet = preview()->sheetOfRow(std::clamp(row, 1, rowCount()));
        if (sheet >= 0)
            showSheet(sheet);
        return 1;
    }
    if (row < 1 || row > rowCount())
        return -1;
    ensureView();
    if (!m_view)
        return -1;
    const QRectF band = m_view->rows.value(row);
    if (band.isEmpty())
        return -1;
    const int bodyH = viewport()->height() - m_view->headerPx() - m_view->footerPx();
    const int top = int(std::lround(m_view->m.y(band.top()))) - m_view->headerPx();
    const int bottom = int(std::lround(m_view->m.y(band.bottom()))) - m_view->headerPx();
    QScrollBar* v = verticalScrollBar();
    if (top < v->value())
        v->setValue(top);
    else if (bottom > v->value() + bodyH)
        v->setValue(std::min(top, bottom - bodyH));
    return 1;
}

int DataWindow::scrollNextPage()
{
    if (DwPreview* pv = preview()) {
        showSheet(pv->sheet() + 1);
        return 1;
    }
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + v->pageStep());
    return 1;
}

int DataWindow::scrollPriorPage()
{
    if (DwPreview* pv = preview()) {
        showSheet(pv->sheet() - 1);
        return 1;
    }
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() - v->pageStep());
    return 1;
}

// --- view ---------------------------------------------------------------------

void DataWindow::ensureView() const
{
    // Rows or a layout changed through dataStore() directly.
    if (m_view && (m_view->layout != m_store->layout() || m_view->rowCount != m_store->rowCount()))
        dropViews();
    if (m_view || !m_store->hasLayout())
        return;
    auto v = std::make_unique<View>();
    const Layout& l = *m_store->layout();
    v->m = UnitMapper::forDevice(viewport()->logicalDpiX(), viewport()->logicalDpiY(), 100);
    v->headerU = layoutBandHeight(l, QStringLiteral("header"));
    v->footerU = layoutBandHeight(l, QStringLiteral("footer"));
    v->detailU = layoutBandHeight(l, QStringLiteral("detail"));
    v->grid = propertyDefault(l.root().value(u"processing")).trimmed() == u"1";
    qreal contentW = 0;
    for (const LayoutObject& o : l.objects()) {
        const qreal right = o.kind == u"line" ? std::max(num(o.attrs.value(u"x1")), num(o.attrs.value(u"x2")))
                                              : num(o.attrs.value(u"x")) + num(o.attrs.value(u"width"));
        contentW = std::max(contentW, right);
    }
    v->pageWidthU = std::max(contentW + 4, viewport()->width() / v->m.sx);
    v->contentRightU = contentW;
    qreal perRow = v->detailU;
    for (const LayoutGroup& g : l.groups())
        perRow += layoutBandHeight(l, QStringLiteral("header.%1").arg(g.level))
                  + layoutBandHeight(l, QStringLiteral("trailer.%1").arg(g.level));
    const qreal viewBodyU = std::max<qreal>(0, (viewport()->height() - v->m.y(v->headerU) - v->m.y(v->footerU)) / v->m.sy);
    qreal bodyU = std::max<qreal>(m_store->rowCount() * perRow + layoutBandHeight(l, QStringLiteral("summary")) + 4,
                                  viewBodyU);
    v->layout = &l;
    v->rowCount = m_store->rowCount();
    v->source = std::make_unique<DwRenderSource>(*m_store);
    v->source->setKeepAggregates(true); // itemEdited() drops them
    RenderOptions options;
    options.screen = true;
    v->renderer = std::make_unique<Renderer>(*v->source, options);
    for (int attempt = 0; attempt < 4; ++attempt) {
        PageGeometry g;
        g.width = v->pageWidthU;
        g.height = v->headerU + bodyU + v->footerU;
        v->renderer->setGeometry(g);
        v->renderer->paginate();
        if (v->renderer->pageCount() <= 1)
            break;
        bodyU *= 2; // bands that grow with their content: make room
    }
    v->footerTopU = v->renderer->geometry().height - v->footerU;
    const Pagination& pg = v->renderer->pagination();
    if (pg.pageCount() > 0) {
        const QList<PageBand>& bands = pg.page(0).bands;
        v->rows.reserve(v->rowCount);
        v->rowBand.reserve(v->rowCount);
        for (int i = 0; i < bands.size(); ++i) {
            const PageBand& b = bands.at(i);
            if (b.kind == PageBand::Detail && b.row > 0) {
                v->rows.insert(b.row, b.rect);
                v->rowBand.insert(b.row, i);
            }
            if (b.kind == PageBand::Detail || b.kind == PageBand::GroupHeader || b.kind == PageBand::GroupTrailer
                || b.kind == PageBand::Summary) {
                v->bodyBottomU = std::max(v->bodyBottomU, b.rect.bottom());
                v->body.append(i);
            } else {
                v->fixed.append(i);
            }
        }
    }
    m_view = std::move(v);
}

void DataWindow::updateScrollBars()
{
    if (const DwPreview* pv = preview()) {
        const QSize content = pv->contentSize();
        const QSize vp = viewport()->size();
        verticalScrollBar()->setRange(0, std::max(0, content.height() - vp.height()));
        verticalScrollBar()->setPageStep(std::max(1, vp.height()));
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setRange(0, std::max(0, content.width() - vp.width()));
        horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
        horizontalScrollBar()->setSingleStep(20);
        return;
    }
    ensureView();
    if (!m_view) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const View& v = *m_view;
    const int bodyH = std::max(0, viewport()->height() - v.headerPx() - v.footerPx());
    const int contentH = int(std::lround(v.m.y(v.bodyBottomU))) - v.headerPx();
    verticalScrollBar()->setRange(0, std::max(0, contentH - bodyH));
    verticalScrollBar()->setPageStep(std::max(1, bodyH));
    verticalScrollBar()->setSingleStep(std::max(1, int(std::lround(v.m.y(v.detailU)))));
    const int w = int(std::lround(v.m.x(v.contentRightU))) + 2;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(16);
}

QPointF DataWindow::toPage(const QPoint& p, int* region) const
{
    ensureView();
    const View& v = *m_view;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int h = viewport()->height();
    qreal py;
    int reg;
    if (p.y() < v.headerPx()) {
        reg = HeaderRegion;
        py = p.y();
    } else if (v.footerPx() > 0 && p.y() >= h - v.footerPx()) {
        reg = FooterRegion;
        py = p.y() - (h - v.footerPx()) + v.m.y(v.footerTopU);
    } else {
        reg = BodyRegion;
        py = p.y() + sy;
    }
    if (region)
        *region = reg;
    return QPointF((p.x() + sx) / v.m.sx, py / v.m.sy);
}

QRect DataWindow::toViewport(const QRectF& units, int region) const
{
    const View& v = *m_view;
    QRectF r = v.m.rect(units);
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    if (region == HeaderRegion)
        r.translate(-sx, 0);
    else if (region == FooterRegion)
        r.translate(-sx, viewport()->height() - v.footerPx() - v.m.y(v.footerTopU));
    else
        r.translate(-sx, -sy);
    return r.toRect();
}

DataWindow::Hit DataWindow::hitTest(const QPoint& pos) const
{
    Hit hit;
    ensureView();
    if (!m_view)
        return hit;
    const QPointF u = toPage(pos, &hit.region);
    if (hit.region == BodyRegion) {
        for (int b : m_view->bodyIn(u.y(), u.y())) {
            const PageBand& band = m_view->page().bands.at(b);
            if (band.kind == PageBand::Detail && u.y() >= band.rect.top() && u.y() < band.rect.bottom()) {
                hit.row = band.row;
                break;
            }
        }
    }
    // Topmost first: the bands in reverse drawing order, and their objects.
    const View& v = *m_view;
    QList<int> bands = v.fixed;
    bands.append(v.bodyIn(u.y(), u.y()));
    std::sort(bands.begin(), bands.end(), std::greater<int>());
    for (int b : bands) {
        const QList<PlacedObject>& objects = v.objects(b);
        for (qsizetype i = objects.size() - 1; i >= 0; --i) {
            const PlacedObject& o = objects.at(i);
            if (!o.object || o.object->kind == u"line" || regionOfBand(o.band) != hit.region)
                continue;
            if (o.rect.contains(u)) {
                hit.name = o.object->name();
                hit.object = &o;
                return hit;
            }
        }
    }
    return hit;
}

QString DataWindow::objectAt(const QPoint& viewportPos, int* row) const
{
    const Hit h = hitTest(viewportPos);
    if (row)
        *row = h.row;
    return h.name;
}

QString DataWindow::objectAtPointer() const
{
    const Hit h = hitTest(viewport()->mapFromGlobal(QCursor::pos()));
    if (h.name.isEmpty())
        return {};
    return h.name + u'\t' + QString::number(h.object ? h.object->row : h.row);
}

QRect DataWindow::objectRect(const QString& name, int row) const
{
    ensureView();
    if (!m_view)
        return {};
    const View& v = *m_view;
    const LayoutObject* target = m_store->layout()->object(name);
    if (!target)
        return {};
    auto find = [&](int band) -> QRect {
        for (const PlacedObject& o : v.objects(band)) {
            if (o.object == target)
                return toViewport(o.rect, regionOfBand(o.band));
        }
        return {};
    };
    const QList<PageBand>& bands = v.page().bands;
    const QString band = target->band();
    if (band.compare(u"detail", Qt::CaseInsensitive) == 0) {
        const auto it = v.rowBand.constFind(row > 0 ? row : 1);
        return it == v.rowBand.constEnd() ? QRect() : find(it.value());
    }
    // Header, footer, summary, group bands: the first band of its name
    // (for a row, the one that row's group shows).
    for (const QList<int>* list : {&v.fixed, &v.body}) {
        for (int i : *list) {
            const PageBand& b = bands.at(i);
            if (b.band.compare(band, Qt::CaseInsensitive) != 0)
                continue;
            if (row > 0 && b.kind != PageBand::Header && b.kind != PageBand::Footer && b.kind != PageBand::Summary
                && (row < b.firstRow || (b.lastRow > 0 && row > b.lastRow)) && b.row != row)
                continue;
            const QRect r = find(i);
            if (!r.isEmpty())
                return r;
        }
    }
    return {};
}

QRect DataWindow::cellRect(int row, const QString& column) const
{
    const Layout* l = m_store->layout();
    const int c = m_store->columnNumber(column);
    const LayoutObject* o = l && c ? l->columnObject(c) : nullptr;
    if (!o || row < 1)
        return {};
    ensureView();
    for (const PlacedObject& p : m_view->rowObjects(row)) {
        if (p.object == o)
            return toViewport(p.rect, BodyRegion);
    }
    return {};
}

QPoint DataWindow::unitsOf(const QPoint& pos) const
{
    ensureView();
    if (!m_view)
        return pos;
    return QPoint(int(std::lround(pos.x() / m_view->m.sx)), int(std::lround(pos.y() / m_view->m.sy)));
}

// Page pixels of the screen page to layout units, a pixel wider on each side
// so that rounding at the edges leaves no band out.
QRectF DataWindow::visibleUnits(const QRect& pagePixels) const
{
    const UnitMapper& m = m_view->m;
    const QRectF px = QRectF(pagePixels).adjusted(-1, -1, 1, 1);
    return QRectF(QPointF(px.left() / m.sx, px.top() / m.sy), QPointF(px.right() / m.sx, px.bottom() / m.sy));
}

void DataWindow::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (const DwPreview* pv = preview()) {
        pv->paint(p, viewport()->size(), QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), palette());
        return;
    }
    ensureView();
    const QRect vr = viewport()->rect();
    if (!m_view) {
        p.fillRect(vr, palette().base());
        return;
    }
    const View& v = *m_view;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int hPx = v.headerPx(), fPx = v.footerPx();
    p.fillRect(vr, palette().base());

    p.save();
    p.setClipRect(QRect(0, hPx, vr.width(), std::max(0, vr.height() - hPx - fPx)));
    p.translate(-sx, -sy);
    const int bodyH = std::max(0, vr.height() - hPx - fPx);
    v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, sy + hPx, vr.width(), bodyH)));
    QColor hl = palette().color(QPalette::Highlight);
    hl.setAlpha(110);
    for (int r : m_selected) {
        const QRectF band = v.rows.value(r);
        if (!band.isEmpty())
            p.fillRect(v.m.rect(band), hl);
    }
    const int cur = getRow();
    const QRectF band = v.rows.value(cur);
    if (!band.isEmpty() && m_indicator != RowFocusIndicator::Off) {
        const QRectF r = v.m.rect(band).adjusted(0, 0, -1, -1);
        if (m_indicator == RowFocusIndicator::FocusRect) {
            p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        } else {
            // A pointer at the row's left edge.
            const qreal cy = r.center().y(), s = std::min<qreal>(6, r.height() / 2);
            const QPointF tri[3] = {QPointF(r.left() + sx + 1, cy - s), QPointF(r.left() + sx + 1 + s, cy),
                                    QPointF(r.left() + sx + 1, cy + s)};
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Text));
            p.drawPolygon(tri, 3);
        }
    }
    p.restore();

    if (hPx > 0) {
        p.save();
        p.setClipRect(QRect(0, 0, vr.width(), hPx));
        p.translate(-sx, 0);
        v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, 0, vr.width(), hPx)));
        p.restore();
    }
    if (fPx > 0) {
        p.save();
        p.setClipRect(QRect(0, vr.height() - fPx, vr.width(), fPx));
        const qreal footerTopPx = v.m.y(v.footerTopU);
        p.translate(-sx, vr.height() - fPx - footerTopPx);
        v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, int(std::lround(footerTopPx)), vr.width(), fPx)));
        p.restore();
    }
}

void DataWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_view.reset(); // the printed pages do not depend on the control's size
    updateScrollBars();
    placeEditor();
}

void DataWindow::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// --- preview and printing -----------------------------------------------------

namespace {

bool yesText(const QString& v)
{
    const QString t = propertyDefault(v).trimmed();
    return t.compare(u"yes", Qt::CaseInsensitive) == 0 || t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
}


} // namespace

bool DataWindow::isPreview() const
{
    const Layout* l = m_store->layout();
    return l && yesText(l->root().value(u"print.preview"));
}

DwPreview* DataWindow::preview() const
{
    if (!isPreview()) {
        m_preview.reset();
        m_previewSheet = 0;
        return nullptr;
    }
    const Layout& l = *m_store->layout();
    QString key = QString::number(quintptr(&l), 16) + u'/' + QString::number(m_store->rowCount());
    for (const LayoutAttribute& a : l.root().items()) {
        if (a.name.startsWith(u"print.", Qt::CaseInsensitive) || a.name.compare(u"zoom", Qt::CaseInsensitive) == 0)
            key += u'/' + a.name.toLower() + u'=' + a.value;
    }
    if (m_preview && key == m_previewKey)
        return m_preview.get();
    if (m_preview)
        m_previewSheet = m_preview->sheet();
    auto source = std::make_unique<DwRenderSource>(*m_store);
    source->setKeepAggregates(true); // every change drops the preview
    m_preview = std::make_unique<DwPreview>(std::move(source));
    m_preview->setSheet(m_previewSheet);
    m_previewSheet = m_preview->sheet();
    m_previewKey = key;
    return m_preview.get();
}

int DataWindow::previewSheet() const
{
    const DwPreview* pv = preview();
    return pv ? pv->sheet() + 1 : 0;
}

int DataWindow::previewSheetCount() const
{
    const DwPreview* pv = preview();
    return pv ? pv->sheetCount() : 0;
}

void DataWindow::showSheet(int sheet)
{
    DwPreview* pv = preview();
    if (!pv)
        return;
    if (pv->setSheet(sheet)) {
        m_previewSheet = pv->sheet();
        verticalScrollBar()->setValue(0);
    }
    if (m_redraw)
        viewport()->update();
}

// Down (pixels > 0) or up over the sheet in view; past its end the next
// sheet shows from its top, past its top the prior one from its end.
void DataWindow::previewScroll(int pixels)
{
    DwPreview* pv = preview();
    QScrollBar* v = verticalScrollBar();
    if (pixels > 0 && v->value() >= v->maximum()) {
        showSheet(pv->sheet() + 1);
    } else if (pixels < 0 && v->value() <= v->minimum()) {
        if (pv->sheet() == 0)
            return;
        showSheet(pv->sheet() - 1);
        updateScrollBars();
        v->setValue(v->maximum());
    } else {
        v->setValue(v->value() + pixels);
    }
}

// The keys of a page viewer: Page Down and Up turn sheets, Home and End go
// to the first and last, the arrows move over a sheet larger than the view.
bool DataWindow::previewKey(QKeyEvent* event)
{
    DwPreview* pv = preview();
    const int key = event->key();
    switch (key) {
    case Qt::Key_PageDown:
        showSheet(pv->sheet() + 1);
        return true;
    case Qt::Key_PageUp:
        showSheet(pv->sheet() - 1);
        return true;
    case Qt::Key_Home:
        showSheet(0);
        return true;
    case Qt::Key_End:
        showSheet(pv->sheetCount() - 1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Left: {
        QScrollBar* bar = key == Qt::Key_Down || key == Qt::Key_Up ? verticalScrollBar() : horizontalScrollBar();
        const int sign = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1;
        bar->setValue(bar->value() + sign * bar->singleStep());
        return true;
    }
    case Qt::Key_Space:
        // Down a screen, then on to the next sheet.
        previewScroll(verticalScrollBar()->pageStep());
        return true;
    default:
        return false;
    }
}

// The wheel of a page viewer: it scrolls the sheet and, at its end, turns
// to the next or prior sheet, a notch at a time. The preview's zoom is the
// caller's (print.preview.zoom), so Ctrl with the wheel does nothing here.
void DataWindow::wheelEvent(QWheelEvent* event)
{
    if (!isPreview()) {
        m_wheelRest = {};
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    QPoint delta = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    // Fine-grained wheels (touchpads) add up to whole notches of 120.
    m_wheelRest += delta;
    const int down = -m_wheelRest.y() / 120;
    const int right = -m_wheelRest.x() / 120;
    m_wheelRest += QPoint(right * 120, down * 120);
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* h = horizontalScrollBar();
    if (right != 0)
        h->setValue(h->value() + right * lines * h->singleStep());
    for (int i = 0; i < std::abs(down); ++i)
        previewScroll((down > 0 ? 1 : -1) * lines * verticalScrollBar()->singleStep());
}

int DataWindow::firstRowInView() const
{
    int first = 0, last = 0;
    rowsInView(&first, &last);
    return first;
}

int DataWindow::lastRowInView() const
{
    int first = 0, last = 0;
    rowsInView(&first, &last);
    return last;
}

void DataWindow::rowsInView(int* first, int* last) const
{
    ensureView();
    if (!m_view || m_store->rowCount() == 0)
        return;
    const int body = std::max(0, viewport()->height() - m_view->headerPx() - m_view->footerPx());
    const qreal top = (verticalScrollBar()->value() + m_view->headerPx()) / m_view->m.sy;
    const qreal bottom = top + body / m_view->m.sy;
    for (int b : m_view->bodyIn(top, bottom)) {
        const PageBand& band = m_view->page().bands.at(b);
        if (band.kind != PageBand::Detail || band.rect.bottom() <= top || band.rect.top() >= bottom)
            continue;
        if (*first == 0)
            *first = band.row;
        *last = band.row;
    }
}

QString DataWindow::describe(const QString& request) const
{
    if (!m_store->hasLayout())
        return m_store->describe(request);
    const DwPreview* pv = preview();
    m_store->setPagesAcross(pv ? pv->pagesAcross() : 1);
    if (!request.contains(u"rowonpage", Qt::CaseInsensitive))
        return m_store->describe(request);
    const QStringList items = DataStore::describeItems(request);
    QStringList answers;
    for (const QString& item : items) {
        const QString path = item.toLower();
        if (path == u"rizazarori.firstrowonpage")
            answers.append(QString::number(pv ? pv->firstRowOnPage() : firstRowInView()));
        else if (path == u"rizazarori.lastrowonpage")
            answers.append(QString::number(pv ? pv->lastRowOnPage() : lastRowInView()));
        else
            answers.append(m_store->describe(item));
    }
    return answers.join(u'\n');
}

int DataWindow::print(bool cancelDialog)
{
    const Layout* l = m_store->layout();
    if (!l)
        return -1;
    if (acceptText() < 0)
        return -1;
    QPrinter printer(QPrinter::HighResolution);
    const QString doc = propertyDefault(l->root().value(u"print.documentname")).trimmed();
    if (!setUpPrinter(printer, *l, propertyDefault(l->root().value(u"print.printername")),
                      doc.isEmpty() ? dataObject() : doc))
        return -1;

    std::unique_ptr<QProgressDialog> dialog;
    if (cancelDialog) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在打印…"), QStringLiteral("取消"), 0, 1, this);
        dialog->setWindowTitle(QStringLiteral("打印"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
    }
    QPointer<DataWindow> self(this);
    DwRenderSource source(*m_store);
    source.setKeepAggregates(true); // the rows stand still for the job
    const bool ok = printSource(source, printer, {}, [&](int sheet, int sheets) {
        if (dialog) {
            dialog->setMaximum(sheets);
            dialog->setLabelText(QStringLiteral("正在打印第 %1 页，共 %2 页").arg(sheet + 1).arg(sheets));
            dialog->setValue(sheet);
            dialog->show();
        }
        if (self)
            Q_EMIT printProgress(sheet + 1, sheets);
        if (!dialog)
            return true;
        QApplication::processEvents();
        return self && !dialog->wasCanceled();
    });
    if (!ok) {
        if (printer.printerState() == QPrinter::Active)
            printer.abort();
        return -1;
    }
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return -1;
    return 1;
}

int DataWindow::saveAs(const QString& path, DataStore::SaveAsType type, bool headings)
{
    if (acceptText() < 0)
        return -1;
    return m_store->saveAs(path, type, headings);
}

int DataWindow::saveAsPdf(const QString& path)
{
    if (!m_store->hasLayout() || path.isEmpty() || acceptText() < 0)
        return -1;
    // Written next to the target and renamed, so that a failed job leaves
    // no half file under the name asked for.
    const QString part = path + QStringLiteral(".part");
    bool ok = false;
    {
        QPdfWriter writer(part);
        writer.setCreator(QStringLiteral("tarvo"));
        DwRenderSource source(*m_store);
        source.setKeepAggregates(true);
        ok = printSource(source, writer);
    }
    if (!ok) {
        QFile::remove(part);
        return -1;
    }
    QFile::remove(path);
    return QFile::rename(part, path) ? 1 : -1;
}

int DataWindow::saveAs()
{
    QString path, name;
    const QString filter = QStringLiteral("Excel 文件 (*.xlsx),*.xlsx,文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv,"
                                          "HTML 文件 (*.htm;*.html),*.htm;*.html,PDF 文件 (*.pdf),*.pdf,");
    if (getFileSaveName(QStringLiteral("另存为"), path, name, QStringLiteral("xlsx"), filter) != 1)
        return 0;
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf")
        return saveAsPdf(path);
    DataStore::SaveAsType type = DataStore::SaveAsType::Text;
    if (ext == u"xlsx" || ext == u"xls")
        type = DataStore::SaveAsType::XLSX;
    else if (ext == u"csv")
        type = DataStore::SaveAsType::CSV;
    else if (ext == u"htm" || ext == u"html")
        type = DataStore::SaveAsType::HTML;
    return saveAs(path, type) == 1 ? 1 : -1;
}

// --- column widths -------------------------------------------------------------

int DataWindow::resizeColumn(const QString& header, qreal newWidth)
{
    const Layout* l = m_store->layout();
    const LayoutObject* h = l ? l->object(header) : nullptr;
    if (!h)
        return -1;
    const qreal oldX = num(h->attrs.value(u"x")), oldW = num(h->attrs.value(u"width"));
    newWidth = std::max<qreal>(0, std::round(newWidth));
    const qreal delta = newWidth - oldW;
    if (delta == 0)
        return 1;
    // The heading's column: "<col>_t" heads <col>; else the detail object
    // standing under it.
    const LayoutObject* col = nullptr;
    if (header.endsWith(u"_t", Qt::CaseInsensitive))
        col = l->object(header.left(header.size() - 2));
    if (!col) {
        for (const LayoutObject& o : l->objects()) {
            if (o.band().compare(u"detail", Qt::CaseInsensitive) == 0 && std::abs(num(o.attrs.value(u"x")) - oldX) < 8) {
                col = &o;
                break;
            }
        }
    }
    const qreal right = oldX + oldW;
    QStringList cmds;
    cmds << QStringLiteral("%1.width=%2").arg(h->name()).arg(newWidth);
    if (col && !col->name().isEmpty())
        cmds << QStringLiteral("%1.width=%2").arg(col->name()).arg(std::max<qreal>(0, num(col->attrs.value(u"width")) + delta));
    for (const LayoutObject& o : l->objects()) {
        if (&o == h || &o == col || o.name().isEmpty() || o.kind == u"line")
            continue;
        const qreal x = num(o.attrs.value(u"x"));
        if (x >= right - 4)
            cmds << QStringLiteral("%1.x=%2").arg(o.name()).arg(x + delta);
    }
    return modify(cmds.join(u' ')).isEmpty() ? 1 : -1;
}

// --- input ---------------------------------------------------------------------

namespace {
// The heading whose right edge lies under x (page units), within a few pixels.
QString headerEdgeAt(const QList<PlacedObject>& placed, qreal ux, qreal tolerance)
{
    for (const PlacedObject& o : placed) {
        if (!o.object || regionOfBand(o.band) != HeaderRegion || o.object->kind == u"line" || o.object->name().isEmpty())
            continue;
        if (std::abs(o.rect.right() - ux) <= tolerance)
            return o.object->name();
    }
    return {};
}
} // namespace

void DataWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (const DwPreview* pv = preview()) {
        // The object on the printed page; the page is only looked at.
        setFocus(Qt::MouseFocusReason);
        int row = 0;
        QPointF u;
        const QString name = pv->objectAt(pv->contentPoint(pos, viewport()->size(),
                                                            QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())),
                                          &row, &u);
        const QList<Value> args{Value(qRound(u.x())), Value(qRound(u.y())), Value(row), Value(name)};
        if (event->button() == Qt::LeftButton) {
            m_clickedRow = row;
            raise(QStringLiteral("clicked"), args);
        } else if (event->button() == Qt::RightButton) {
            raise(QStringLiteral("rbuttondown"), args);
        }
        return;
    }
    ensureView();
    if (!m_view) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && m_view->grid && pos.y() < m_view->headerPx()) {
        const QPointF u = toPage(pos, nullptr);
        const QString edge = headerEdgeAt(m_view->fixedBand(PageBand::Header), u.x(), 4 / m_view->m.sx);
        if (!edge.isEmpty()) {
            m_resizing = edge;
            m_resizeStartX = u.x();
            m_resizeStartWidth = num(m_store->layout()->object(edge)->attrs.value(u"width"));
            return;
        }
    }
    const Hit hit = hitTest(pos);
    const QString name = hit.name;
    const int row = hit.row;
    const QPoint u = unitsOf(pos);
    QPointer<DataWindow> self(this);
    if (event->button() == Qt::RightButton) {
        raise(QStringLiteral("rbuttondown"), {Value(u.x()), Value(u.y()), Value(row), Value(name)});
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_clickedRow = row;
    const int r = raiseInt(QStringLiteral("clicked"), {Value(u.x()), Value(u.y()), Value(row), Value(name)});
    if (!self || r == 1)
        return;
    if (row > 0 && row <= rowCount()) {
        int column = m_column;
        const int c = m_store->columnNumber(name);
        const bool onColumn = c > 0 && tabColumns().contains(c) && m_store->layout()->columnObject(c)
                              && m_store->layout()->columnObject(c)->name().compare(name, Qt::CaseInsensitive) == 0;
        if (onColumn)
            column = c;
        if (moveTo(row, column) < 0 || !self)
            return;
        if (onColumn && m_editor && m_editor->style().kind == EditStyle::Kind::CheckBox && !isProtected(column, row)) {
            // A click on a check box ticks it, whether or not it was current.
            const EditStyle& s = m_editor->style();
            m_editor->setText(m_editor->dataText() == s.on ? s.off : s.on);
            m_pending = true;
            acceptText();
        }
    }
    if (self) {
        if (m_editor && m_editor->isVisible())
            m_editor->input()->setFocus(Qt::MouseFocusReason);
        else
            setFocus(Qt::MouseFocusReason);
    }
}

void DataWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (preview()) {
        viewport()->unsetCursor();
        return;
    }
    ensureView();
    if (!m_view)
        return;
    const QPointF u = toPage(pos, nullptr);
    if (!m_resizing.isEmpty()) {
        resizeColumn(m_resizing, m_resizeStartWidth + (u.x() - m_resizeStartX));
        return;
    }
    if (m_view->grid && pos.y() < m_view->headerPx()
        && !headerEdgeAt(m_view->fixedBand(PageBand::Header), u.x(), 4 / m_view->m.sx).isEmpty())
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void DataWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_resizing.isEmpty()) {
        ensureView();
        if (m_view)
            resizeColumn(m_resizing, m_resizeStartWidth + (toPage(event->position().toPoint(), nullptr).x() - m_resizeStartX));
        m_resizing.clear();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void DataWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (const DwPreview* pv = preview()) {
        int row = 0;
        QPointF u;
        const QString name = pv->objectAt(pv->contentPoint(pos, viewport()->size(),
                                                            QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value())),
                                          &row, &u);
        raise(QStringLiteral("doubleclicked"), {Value(qRound(u.x())), Value(qRound(u.y())), Value(row), Value(name)});
        return;
    }
    const Hit hit = hitTest(pos);
    const QPoint u = unitsOf(pos);
    raise(QStringLiteral("doubleclicked"), {Value(u.x()), Value(u.y()), Value(hit.row), Value(hit.name)});
}

bool DataWindow::handleKey(QKeyEvent* event)
{
    QPointer<DataWindow> self(this);
    raise(QStringLiteral("ue_key"), {Value(virtualKeyCode(event)), Value(keyFlags(event->modifiers()))});
    if (!self)
        return true;
    if (preview())
        return previewKey(event);
    const bool combo = m_editor && qobject_cast<QComboBox*>(m_editor->input());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (raiseInt(QStringLiteral("ue_keyenter")) == 1 || !self)
            return true;
        if (m_enterAction == EnterAction::NextColumn) {
            advance(false);
        } else if (acceptText() >= 0 && getRow() < rowCount()) {
            moveTo(getRow() + 1, m_column);
        }
        return true;
    }
    case Qt::Key_Tab:
        advance(event->modifiers() & Qt::ShiftModifier);
        return true;
    case Qt::Key_Backtab:
        advance(true);
        return true;
    case Qt::Key_Up:
        if (combo)
            return false;
        if (getRow() > 1)
            moveTo(getRow() - 1, m_column);
        return true;
    case Qt::Key_Down:
        if (combo)
            return false;
        if (getRow() < rowCount())
            moveTo(getRow() + 1, m_column);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        ensureView();
        const int perPage = m_view && m_view->detailU > 0
                                ? std::max(1, int((viewport()->height() - m_view->headerPx() - m_view->footerPx())
                                                  / m_view->m.y(m_view->detailU)))
                                : 1;
        const int target = std::clamp(getRow() + (event->key() == Qt::Key_PageDown ? perPage : -perPage), 1,
                                      std::max(1, rowCount()));
        if (rowCount() > 0)
            moveTo(target, m_column);
        return true;
    }
    default:
        return false;
    }
}

void DataWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void DataWindow::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_editor && m_editor->isVisible())
        m_editor->input()->setFocus(event->reason());
}

bool DataWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && (watched == m_editor->input() || watched->parent() == m_editor->input())) {
        if (event->type() == QEvent::KeyPress) {
            if (handleKey(static_cast<QKeyEvent*>(event)))
                return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A click into the editor is still a click on the cell.
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                const QPoint pos = viewport()->mapFromGlobal(me->globalPosition().toPoint());
                const Hit hit = hitTest(pos);
                const QPoint u = unitsOf(pos);
                m_clickedRow = hit.row;
                raise(QStringLiteral("clicked"), {Value(u.x()), Value(u.y()), Value(hit.row), Value(hit.name)});
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace rt

rt::DwCellEditor* rt::DataWindow::cellEditor() const
{
    return m_editor;
}
