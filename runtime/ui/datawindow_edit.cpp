#include "runtime/ui/datawindow_p.h"

#include "runtime/app/dialogs.h"
#include "runtime/core/decimal.h"
#include "runtime/core/format.h"
#include "runtime/core/units.h"
#include "runtime/dw/viewgeometry.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/dwpreview.h"
#include "runtime/ui/keys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVarLengthArray>
#include <QWheelEvent>

namespace rt {

// --- columns and editing ------------------------------------------------------

QList<int> DataWindow::tabColumns() const
{
    QList<QPair<int, int>> order; // tabsequence, column
    const Layout* l = m_store->layout();
    if (!l)
        return {};
    // The display object of each column (the first with its id), in one
    // pass: asked for on every row change, column by column it costs the
    // objects times the columns.
    QVarLengthArray<const LayoutObject*, 64> display(l->columnCount() + 1, nullptr);
    for (const LayoutObject& o : l->objects()) {
        const int id = o.columnId();
        if (id >= 1 && id <= l->columnCount() && !display[id])
            display[id] = &o;
    }
    for (int c = 1; c <= l->columnCount(); ++c) {
        const LayoutObject* o = display[c];
        if (!o)
            continue;
        const int seq = o->attrs.integer(u"tabsequence");
        if (seq <= 0 || o->attrs.number(u"visible", 1) == 0)
            continue;
        order.append({seq, c});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> out;
    for (const auto& p : order)
        out.append(p.second);
    return out;
}

// A column's number attribute (a constant or an expression of the row).
std::optional<qint64> DataWindow::columnNumber(int column, QStringView attr, int row) const
{
    const Layout* l = m_store->layout();
    const LayoutObject* o = l ? l->columnObject(column) : nullptr;
    if (!o)
        return std::nullopt;
    const QString p = o->attrs.value(attr);
    if (p.isEmpty())
        return std::nullopt;
    if (isPropertyExpression(p)) {
        const Value v = m_store->evaluateValue(propertyExpression(p), row);
        if (v.isNull())
            return std::nullopt;
        return v.toLong();
    }
    if (const auto n = parseNumber(p))
        return qint64(*n);
    return std::nullopt;
}

bool DataWindow::isProtected(int column, int row) const
{
    const Layout* l = m_store->layout();
    if (!l || !l->columnObject(column))
        return true;
    // A read-only window shows its cells and scrolls, but takes no typing.
    if (l->root().flag(u"readonly"))
        return true;
    return columnNumber(column, u"protect", row).value_or(0) != 0;
}

// The editor keeps the text where the cell draws it: a right-aligned amount
// is typed at the right.
void DataWindow::alignEditor(int row)
{
    switch (columnNumber(m_column, u"alignment", row).value_or(0)) {
    case 1: m_editor->setAlignment(Qt::AlignRight); break;
    case 2: m_editor->setAlignment(Qt::AlignHCenter); break;
    default: m_editor->setAlignment(Qt::AlignLeft); break;
    }
}

// The text typed stands in the cell's font, as the grid draws the cell.
void DataWindow::fontEditor()
{
    const Layout* l = m_store->layout();
    const LayoutObject* o = l ? l->columnObject(m_column) : nullptr;
    if (!o)
        return;
    const QString face = o->attrs.text(u"font.face").trimmed();
    QFont f(face.isEmpty() ? QStringLiteral("宋体") : face);
    f.setPointSizeF(std::max<qreal>(1, fontPointsFromHeight(o->attrs.integer(u"font.height", -9))));
    f.setWeight(QFont::Weight(std::clamp(o->attrs.integer(u"font.weight", 400), 100, 900)));
    f.setItalic(o->attrs.number(u"font.italic", 0) != 0);
    f.setUnderline(o->attrs.number(u"font.underline", 0) != 0);
    m_editor->setFont(f);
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

QString DataWindow::getColumnName() const { return m_column > 0 ? m_store->columnName(m_column) : QString(); }

// The editor of the current column takes another row's value: making a new
// one per insert or discard would cost far more than the row itself.
// Drop-down data windows read their child's rows when made, so they are made
// again.
bool DataWindow::reuseEditor(int row)
{
    const Layout* l = m_store->layout();
    if (!m_editor || m_editorColumn != m_column || !l || !isEditable(m_column, row))
        return false;
    const EditStyle style = EditStyle::of(*l->columnObject(m_column), l->columns().at(m_column - 1).value(u"values"));
    if ((style.kind != EditStyle::Kind::Edit && style.kind != EditStyle::Kind::EditMask)
        || !(style == m_editor->style()))
        return false;
    m_pending = false;
    m_editorRow = row;
    m_editor->setReadOnly(isProtected(m_column, row) || !isEnabled());
    alignEditor(row);
    loadEditorLater();
    if (hasFocus()) {
        // As a new editor would, it takes the focus where it shows.
        placeEditor();
        if (m_editor->isVisible())
            m_editor->input()->setFocus();
    } else if (!m_geometryDirty) {
        placeEditor();
    }
    return true;
}

DwCellEditor* DataWindow::cellEditor() const
{
    if (m_geometryDirty)
        const_cast<DataWindow*>(this)->flushGeometry(); // handed out where it shows
    loadStaleEditor();
    return m_editor;
}

void DataWindow::loadEditorLater()
{
    m_editorStale = true;
    if (m_editorLoadPosted)
        return;
    m_editorLoadPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_editorLoadPosted = false;
            loadStaleEditor();
        },
        Qt::QueuedConnection);
}

void DataWindow::loadStaleEditor() const
{
    if (!m_editorStale)
        return;
    auto* self = const_cast<DataWindow*>(this);
    self->m_editorStale = false;
    if (m_editorRow >= 1 && m_editorRow <= m_store->rowCount())
        self->loadEditor();
}

void DataWindow::rebuildEditor()
{
    const int row = getRow();
    if (m_editor && m_editorRow == row && m_editorColumn == m_column) {
        if (!m_geometryDirty)
            placeEditor();
        return;
    }
    if (reuseEditor(row))
        return;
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
    DataStore* child =
        style.kind == EditStyle::Kind::DropDownDataWindow ? m_store->getChild(m_store->columnName(m_column)) : nullptr;
    auto* ed = new DwCellEditor(style, child, viewport());
    m_editor = ed;
    ed->setReadOnly(isProtected(m_column, row) || !isEnabled());
    alignEditor(row);
    fontEditor();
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

QString columnHeading(const DataStore& store, int column)
{
    const QString name = store.columnName(column);
    // The heading is the text object "<column>_t"; a heading in several
    // lines reads as one.
    if (const Layout* l = store.layout())
        if (const LayoutObject* t = l->object(QString(name + QStringLiteral("_t"))); t && t->kind == u"text") {
            const QString text = t->attrs.text(u"text").simplified();
            if (!text.isEmpty())
                return text;
        }
    return name;
}

QString cellEditText(const Value& v, const QString& displayFormat)
{
    if (v.isNull())
        return QString();
    if (!v.isNumber() || v.type() == Type::Double)
        return v.toString();
    // A number is edited as the column shows it ("1.80", not "1.800000"),
    // without group separators, as long as that keeps its value; else in
    // its shortest exact form.
    const Decimal value = v.toDecimal();
    const QString picture = displayFormat.trimmed();
    if (!picture.isEmpty() && picture.compare(u"[general]", Qt::CaseInsensitive) != 0) {
        QString shown = format(v, picture.section(u';', 0, 0));
        shown.remove(u',');
        if (shown.isEmpty() && value.isZero())
            shown = QStringLiteral("0"); // a format that shows zero as nothing
        if (value.sign() < 0 && !shown.startsWith(u'-'))
            shown.prepend(u'-');
        if (const std::optional<Decimal> back = Decimal::parse(shown); back && *back == value)
            return shown;
    }
    return value.normalized().toString();
}

void DataWindow::loadEditor()
{
    m_editorStale = false;
    if (!m_editor)
        return;
    const Value v = m_store->getItem(m_editorRow, m_editorColumn);
    QString text = v.isNull() ? QString() : v.toString();
    const EditStyle& style = m_editor->style();
    if (style.kind == EditStyle::Kind::Edit || (style.kind == EditStyle::Kind::EditMask && v.isNumber())) {
        // A numeric edit mask is the picture the number is typed in.
        const Layout* l = m_store->layout();
        const LayoutObject* o = l ? l->columnObject(m_editorColumn) : nullptr;
        const QString picture = style.kind == EditStyle::Kind::EditMask ? style.mask : QString();
        text = cellEditText(v, !picture.isEmpty() ? picture : (o ? o->attrs.text(u"format") : QString()));
    }
    m_editor->load(text);
    if (m_selectOnLoad) {
        m_selectOnLoad = false;
        m_editor->selectAll();
    }
}

// The cell just entered: its text selected, now or when it is loaded.
// A reload of the same cell (a write under the editor) leaves the caret.
void DataWindow::selectOnEntry()
{
    m_selectOnLoad = false;
    if (!m_editor || !m_editor->style().autoSelect)
        return;
    if (m_editorStale)
        m_selectOnLoad = true;
    else
        m_editor->selectAll();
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
    // With drawing off the editor is hidden, wherever its cell lies: no
    // need to lay the rows out for it.
    QRect r;
    int top = 0, bottom = 0;
    if (m_redraw) {
        r = cellRect(m_editorRow, m_store->columnName(m_editorColumn));
        ensureView();
        top = m_view ? m_view->headerPx() : 0;
        bottom = viewport()->height() - (m_view ? m_view->footerPx() : 0);
    }
    if (r.isEmpty() || r.top() < top || r.bottom() >= bottom || !m_redraw) {
        const bool focus = m_editor->input()->hasFocus();
        m_editor->hide();
        if (focus)
            setFocus();
        return;
    }
    m_editor->setGeometry(r.marginsRemoved(borderMargins(m_editorColumn)));
    m_editor->show();
}

QMargins DataWindow::borderMargins(int column) const
{
    // The column's border is drawn on the edge of its box; the editor takes
    // the inside, so that a focused box keeps its frame.
    const Layout* l = m_store->layout();
    const LayoutObject* o = l && column > 0 ? l->columnObject(column) : nullptr;
    switch (o ? o->attrs.text(u"border").toInt() : 0) {
    case 1:
    case 2:
    case 3: return {1, 1, 1, 1};
    case 4: return {0, 0, 0, 1};
    case 5:
    case 6: return {2, 2, 2, 2};
    default: return {};
    }
}

namespace {

QString refusalText(const QString& data, const DataStore& store, int column)
{
    return QStringLiteral("“%1”不是 %2 允许的值。").arg(data, columnHeading(store, column));
}

QString refusalTitle()
{
    const QString title = messageTitle();
    return title.isEmpty() ? QStringLiteral("数据窗口错误") : title;
}

} // namespace

int DataWindow::acceptText()
{
    if (!m_editor || !m_pending)
        return 1;
    const int row = m_editorRow, column = m_editorColumn;
    const QString dwo = dwoOf(column);
    const QString data = m_editor->dataText();
    // A name typed into a list that holds no such entry: the program's own
    // words, under its own title.
    const bool unlisted = m_editor->isUnlisted();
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
        if (m_view)
            m_view->editedRow = row;
        itemEdited(column);
        repaintRows();
        return 1;
    };
    auto refuse = [&]() -> int {
        const int r = raiseInt(QStringLiteral("itemerror"), {Value(row), Value(dwo), Value(data)});
        if (!self)
            return -1;
        switch (r) {
        case 1: return -1;
        case 2: return store();
        case 3:
            m_pending = false;
            loadEditor();
            return 1;
        default:
            messageBox(unlisted ? refusalTitle() : QStringLiteral("数据窗口错误"), refusalText(data, *m_store, column),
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
    case 1: return -1;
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
    loadStaleEditor();
    if (m_editor)
        return m_editor->text();
    return {};
}

int DataWindow::setText(const QString& text)
{
    if (!m_editor)
        return -1;
    loadStaleEditor();
    m_editor->setText(text);
    m_pending = true;
    return 1;
}

int DataWindow::selectText(int start, int length)
{
    if (!m_editor)
        return -1;
    loadStaleEditor();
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
        repaintRows();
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
    if (changed)
        selectOnEntry();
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

int DataWindow::setColumn(const QString& column) { return setColumn(m_store->columnNumber(column)); }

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

// --- column widths -------------------------------------------------------------

int DataWindow::resizeColumn(const QString& header, qreal newWidth)
{
    const Layout* l = m_store->layout();
    const std::optional<QString> command = l ? columnResizeCommand(*l, header, newWidth) : std::nullopt;
    if (!command)
        return -1;
    return command->isEmpty() || modify(*command).isEmpty() ? 1 : -1;
}

// --- input ---------------------------------------------------------------------

namespace {
// The heading whose right edge lies under x (page units), within a few pixels.
QString headerEdgeAt(const QList<PlacedObject>& placed, qreal ux, qreal tolerance)
{
    for (const PlacedObject& o : placed) {
        if (!o.object || regionOfBand(o.band) != HeaderRegion || o.object->kind == u"line"
            || o.object->name().isEmpty())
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
        const QString name =
            pv->objectAt(pv->contentPoint(pos, viewport()->size(),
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
            m_resizeStartWidth = m_store->layout()->object(edge)->attrs.number(u"width");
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
    // The press lands beside the editor: it places no caret there.
    m_selectOnPress = false;
    m_entryPressTime.reset();
    m_clickedRow = row;
    const int r = raiseInt(QStringLiteral("clicked"), {Value(u.x()), Value(u.y()), Value(row), Value(name)});
    if (!self || r == 1)
        return;
    if (row > 0 && row <= rowCount()) {
        const int oldRow = getRow(), oldColumn = m_column;
        int column = m_column;
        const int c = m_store->columnNumber(name);
        const bool onColumn = c > 0 && tabColumns().contains(c) && m_store->layout()->columnObject(c)
            && m_store->layout()->columnObject(c)->name().compare(name, Qt::CaseInsensitive) == 0;
        if (onColumn)
            column = c;
        if (moveTo(row, column) < 0 || !self)
            return;
        if (getRow() != oldRow || m_column != oldColumn)
            m_entryPressTime = event->timestamp();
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

namespace {
QPointer<DataWindow> s_dropSource;
} // namespace

int DataWindow::drag(DragMode mode)
{
    const bool was = m_dragging;
    m_dragging = mode == DragMode::Begin;
    if (m_dragging && !was)
        QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
    else if (!m_dragging && was)
        QGuiApplication::restoreOverrideCursor();
    return 1;
}

DataWindow* DataWindow::draggedObject() { return s_dropSource.data(); }

void DataWindow::dropOn(DataWindow* target, const QPoint& viewportPos)
{
    if (!m_dragging)
        return;
    drag(DragMode::End);
    if (!target)
        return;
    int row = 0;
    const QString name = target->objectAt(viewportPos, &row);
    QPointer<DataWindow> previous = s_dropSource;
    s_dropSource = this;
    target->raise(QStringLiteral("dragdrop"), {Value(objectName()), Value(row), Value(name)});
    s_dropSource = previous;
}

void DataWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        const QPoint global = event->globalPosition().toPoint();
        DataWindow* target = nullptr;
        for (QWidget* w = QApplication::widgetAt(global); w && !target; w = w->parentWidget())
            target = qobject_cast<DataWindow*>(w);
        if (target)
            dropOn(target, target->viewport()->mapFromGlobal(global));
        else
            drag(DragMode::Cancel);
        return;
    }
    if (!m_resizing.isEmpty()) {
        ensureView();
        if (m_view)
            resizeColumn(m_resizing,
                         m_resizeStartWidth + (toPage(event->position().toPoint(), nullptr).x() - m_resizeStartX));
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
        const QString name =
            pv->objectAt(pv->contentPoint(pos, viewport()->size(),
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
    case Qt::Key_Tab: advance(event->modifiers() & Qt::ShiftModifier); return true;
    case Qt::Key_Backtab: advance(true); return true;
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
            ? std::max(
                1, int((viewport()->height() - m_view->headerPx() - m_view->footerPx()) / m_view->m.y(m_view->detailU)))
            : 1;
        const int target =
            std::clamp(getRow() + (event->key() == Qt::Key_PageDown ? perPage : -perPage), 1, std::max(1, rowCount()));
        if (rowCount() > 0)
            moveTo(target, m_column);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        // Ctrl takes the first or last row; Home and End alone stay in the cell's text.
        if (!(event->modifiers() & Qt::ControlModifier) || combo)
            return false;
        if (rowCount() > 0)
            moveTo(event->key() == Qt::Key_Home ? 1 : rowCount(), m_column);
        // The list's end in view: what follows its last row too (the
        // summary's 合计, the last group's trailer).
        if (event->key() == Qt::Key_End && getRow() == rowCount() && !preview()) {
            updateScrollBars();
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        }
        return true;
    default: return false;
    }
}

void DataWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

// The focus passes between the control and its editor on every row change.
// What shows it is the frame at most (in styles that draw it): the rows,
// the scroll bars and the editor do not depend on it and are not drawn
// again for it, as a plain widget's whole area would be.
void DataWindow::focusInEvent(QFocusEvent* event)
{
    updateFrame();
    if (m_editor && m_editor->isVisible())
        m_editor->input()->setFocus(event->reason());
}

void DataWindow::focusOutEvent(QFocusEvent*) { updateFrame(); }

void DataWindow::updateFrame()
{
    const QRegion ring = QRegion(rect()) - QRegion(contentsRect());
    if (!ring.isEmpty())
        QWidget::update(ring);
}

bool DataWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && (watched == m_editor->input() || watched->parent() == m_editor->input())) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop: loadStaleEditor(); break;
        default: break;
        }
        switch (event->type()) {
        case QEvent::FocusIn: {
            // The focus coming into the grid enters the current cell; the
            // focus passing back from a message box or another window does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (!m_focusInside && !m_swappingEditor && reason != Qt::ActiveWindowFocusReason
                && reason != Qt::PopupFocusReason) {
                loadStaleEditor();
                selectOnEntry();
                m_selectOnPress = reason == Qt::MouseFocusReason && m_editor && m_editor->style().autoSelect
                    && m_editor->isTextLine();
            }
            break;
        }
        case QEvent::FocusOut: m_selectOnPress = false; break;
        case QEvent::KeyPress:
            m_entryPressTime.reset();
            if (handleKey(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::MouseButtonPress: {
            // A click into the editor is still a click on the cell.
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton)
                break;
            QPointer<DataWindow> self(this);
            const QPoint pos = viewport()->mapFromGlobal(me->globalPosition().toPoint());
            const Hit hit = hitTest(pos);
            const QPoint u = unitsOf(pos);
            m_clickedRow = hit.row;
            raise(QStringLiteral("clicked"), {Value(u.x()), Value(u.y()), Value(hit.row), Value(hit.name)});
            if (!self || !m_editor)
                return true;
            if (m_selectOnPress) {
                // The press that brought the focus in keeps the text selected.
                m_selectOnPress = false;
                m_entryPressTime = me->timestamp();
                m_editor->selectAll();
                return true;
            }
            if (m_entryPressTime && me->timestamp() - *m_entryPressTime > quint64(qApp->doubleClickInterval()))
                m_entryPressTime.reset();
            // A click on a cell whose text is as it was loaded keeps it
            // selected, so that typing replaces it (a caret before a
            // right-aligned "0" turns 12 into 120); once typed into, a
            // click places the caret.
            if (m_editor->style().autoSelect && m_editor->isAsLoaded()) {
                m_editor->selectAll();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            // A double click that entered the cell selects its whole text,
            // not the word under the pointer; so does one in a number, whose
            // point and sign would end a word.
            if (!m_editor || !m_editor->isTextLine())
                break;
            const Type type = m_store->columnType(m_editorColumn).type;
            const bool number = type == Type::Long || type == Type::Decimal || type == Type::Double;
            if ((m_entryPressTime && m_editor->style().autoSelect) || number) {
                m_entryPressTime.reset();
                m_editor->selectAll();
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace rt
