/*
 * Turns mouse events into changes of the selection and edits of the document. press decides which
 * kind of drag begins and records its starting state, move updates what selectionFrame, lineMarker
 * and draggedBarTop report, and release computes the result from its own point and hands it to the
 * document. The branches run in a fixed order: press tries handles, then bars, then objects, and
 * release looks at the bar first and the line last. Between events objects are remembered by name
 * or through the selection and looked up again.
 */
#include "designer/model/interaction.h"

namespace designer {

namespace {

const QString Root = QString::fromLatin1(rt::Layout::rootName);

// The first selected line.
QString firstLine(const Document& d)
{
    // A line drag stores just a flag and an offset, so move and release find their line again
    // here. press selects the line before it sets that flag.
    for (const QString& n : d.selection())
        if (const rt::LayoutObject* o = d.layout().object(n); o && o->kind == u"line")
            return o->name();
    return QString();
}

// A line moved so that its extent's left and top stand at l, t.
QLine movedLine(const QLine& line, int l, int t)
{
    // With l and t at 100, the line (30, 80) to (10, 20) shifts by 90 and 80 and becomes (120,
    // 160) to (100, 100); the ends keep their order and slope.
    const int dx = l - std::min(line.x1(), line.x2());
    const int dy = t - std::min(line.y1(), line.y2());
    return line.translated(dx, dy);
}

} // namespace

QPoint Interaction::toPage(QPoint view, QPoint scroll, bool clampToView)
{
    if (clampToView) {
        if (view.x() <= 0)
            view.setX(2);
        if (view.y() <= 0)
            view.setY(2);
    }
    return view + scroll;
}

QString Interaction::hit(QPoint p, int* bar) const
{
    *bar = barAt(m_doc.bands(), p);
    // Bars win over objects lying beneath them. bar is set on both paths, and -1 tells the caller
    // that the name, if there is one, is an object's.
    if (*bar >= 0)
        return m_doc.bands().at(*bar).bname;
    return objectAt(m_doc.layout(), m_doc.bands(), p);
}

void Interaction::reset()
{
    // m_pressed, m_hidden, m_box and m_begin are left as they are. Whatever release still needs
    // from the fields cleared here must be copied first.
    m_resize.clear();
    m_anchor.reset();
    m_anchorEnd.reset();
    m_group = m_outline = false;
    m_lineDrag = false;
    m_marker.reset();
    m_bar = -1;
}

void Interaction::press(QPoint p, bool ctrl)
{
    if (!design)
        return;
    if (!pendingAdd.isEmpty()) {
        // The selection and drag state stay untouched on this path, and pendingAdd is not cleared
        // here.
        if (placeObject)
            placeObject(p);
        status();
        return;
    }
    reset();
    // A handle of a selected object (lines move by their ends) resizes it.
    if (!ctrl) {
        for (const QString& n : m_doc.selection()) {
            const rt::LayoutObject* o = m_doc.layout().object(n);
            if (!o || o->kind == u"line")
                continue;
            const DesignShape s = designShape(m_doc.bands(), *o);
            const QList<QPoint> handles = handlePoints(s);
            for (int k = 0; k < handles.size(); ++k) {
                // The 14 × 16 handle is widened to 30 × 32, so one at (90, 40) catches x from 82
                // to 111 and y from 32 to 63. Where handles of a small box overlap, the lower
                // index wins.
                if (QRect(handles[k], QSize(HandleWidth, HandleHeight)).adjusted(-8, -8, 8, 8).contains(p)) {
                    m_resize = o->name();
                    m_corner = k;
                    m_box = s.box;
                    m_begin = m_now = p;
                    status();
                    return;
                }
            }
        }
    }
    int bar = -1;
    const QString name = hit(p, &bar);
    // The status bar names what was pressed, never an object pressed before.
    if (ctrl && !name.isEmpty() && m_doc.isSelected(name)) {
        m_doc.removeFromSelection(name);
        m_pressed = QString();
        status();
        return;
    }
    if (name.isEmpty()) {
        m_doc.clearSelection();
        m_anchor = p;
        m_pressed = Root;
        status();
        return;
    }
    if (bar >= 0) {
        m_bar = bar;
        m_barTop = m_doc.bands().at(bar).bbpos;
        m_pressed = name;
        status();
        return;
    }
    const rt::LayoutObject* o = m_doc.layout().object(name);
    // Pressing a member of a larger selection keeps that selection, so that the drag moves the
    // whole group.
    if (!ctrl && m_doc.isSelected(name) && m_doc.selection().size() > 1) {
        m_pressed = o->name();
        m_group = true;
        m_box = boundingBox(m_doc.layout(), m_doc.bands(), m_doc.selection());
        m_begin = m_now = p;
        status();
        return;
    }
    if (ctrl) {
        m_doc.addToSelection(name);
        m_pressed = QString();
    } else {
        m_doc.select(name);
        m_pressed = o->name();
    }
    if (o->kind == u"line") {
        if (!ctrl) {
            const DesignShape s = designShape(m_doc.bands(), *o);
            m_lineDrag = true;
            // The offset from the line's top left to the pointer, so that the line does not jump
            // to the pointer when it moves.
            m_mid = p - s.box.topLeft();
        }
        status();
        return;
    }
    if (!ctrl) {
        // One object is dragged like a selection of one.
        m_group = true;
        m_box = boundingBox(m_doc.layout(), m_doc.bands(), m_doc.selection());
        m_begin = m_now = p;
    }
    if (onObjectPressed)
        onObjectPressed();
    status();
}

QRect Interaction::resizedBox() const
{
    // The dragged corner follows the pointer while the opposite one stays, and the two may cross.
    // With a box at 100, 50 of 200 × 80, corner 3 dragged to (40, 60) gives a box at 40, 50 of 60
    // × 10.
    int l = m_box.left(), t = m_box.top();
    int r = m_box.left() + m_box.width(), b = m_box.top() + m_box.height();
    (m_corner == 0 || m_corner == 2 ? l : r) = m_now.x();
    (m_corner == 0 || m_corner == 1 ? t : b) = m_now.y();
    return QRect(QPoint(std::min(l, r), std::min(t, b)),
                 QSize(std::max(1, std::abs(r - l)), std::max(1, std::abs(b - t))));
}

void Interaction::move(QPoint p)
{
    if (!design || !pendingAdd.isEmpty())
        return;
    if (!m_resize.isEmpty()) {
        m_now = p;
        return;
    }
    if (m_group) {
        // The first move shows the outline at its old place, and later ones follow the pointer.
        // release measures from its own point, so the distance moved does not suffer.
        m_now = m_outline ? p : m_begin;
        m_outline = true;
        return;
    }
    if (m_bar >= 0) {
        m_barTop = barDragTop(m_doc.bands(), m_bar, p.y());
        return;
    }
    if (m_lineDrag) {
        const QString line = firstLine(m_doc);
        const rt::LayoutObject* o = m_doc.layout().object(line);
        if (!o) {
            m_lineDrag = false;
            m_marker.reset();
            return;
        }
        const QPoint tl = p - m_mid;
        m_marker = movedLine(designShape(m_doc.bands(), *o).ends, tl.x(), tl.y());
        return;
    }
    if (m_anchor) {
        m_anchorEnd = p;
        return;
    }
    m_doc.trimUndo();
}

void Interaction::barReleased()
{
    // A copy, because its names are still read after setBandHeight has changed the bands.
    const BandRecord band = m_doc.bands().at(m_bar);
    const int oldHeight = band.height;
    const int newHeight = barBandHeight(m_doc.bands(), m_bar, m_barTop);
    for (const rt::LayoutObject& o : m_doc.layout().objects()) {
        if (o.band().compare(band.bband, Qt::CaseInsensitive) != 0)
            continue;
        const bool line = o.kind == u"line";
        const int y1 = pageNumber(o, line ? u"y1" : u"y");
        const int y2 = line ? pageNumber(o, u"y2") : y1;
        const int top = std::min(y1, y2);
        // Heights and y are both relative to the band. Shrinking from 200 to 120 hides an object
        // at 150 but not one at 100, and one at 210 was already outside. Growing to 160 shows the
        // one at 150 again, provided this band is what hid it.
        if (newHeight < oldHeight && top >= newHeight && top < oldHeight)
            m_hidden.insert(o.name().toLower(), band.bband);
        else if (newHeight > oldHeight && m_hidden.value(o.name().toLower()) == band.bband
                 && (y1 < newHeight || y2 < newHeight))
            m_hidden.remove(o.name().toLower());
    }
    m_doc.setBandHeight(band.bband, newHeight);
    m_pressed = QStringLiteral("rbutton_") + band.bname;
}

void Interaction::release(QPoint p, bool ctrl)
{
    if (!design)
        return;
    if (m_bar >= 0) {
        barReleased();
        m_bar = -1;
        return;
    }
    if (!m_resize.isEmpty()) {
        const QString name = m_resize;
        m_now = p;
        const QRect box = resizedBox();
        reset();
        if (const rt::LayoutObject* o = m_doc.layout().object(name); o && box != designShape(m_doc.bands(), *o).box) {
            const bool own = o->band().startsWith(QLatin1String("fore")) || o->band().startsWith(QLatin1String("back"));
            const int top = own ? 0 : bandTop(m_doc.bands(), o->band());
            m_doc.apply(Step::modify(QStringLiteral("%1.x=%2 %1.y=%3 %1.width=%4 %1.height=%5")
                                         .arg(o->name())
                                         .arg(box.x())
                                         .arg(box.y() - top)
                                         .arg(box.width())
                                         .arg(box.height())),
                        titles::Resize);
        }
        status();
        return;
    }
    // The rubber band needs extent on both axes. A click or a perfectly straight drag falls
    // through to the final reset and leaves the selection as the press cleared it.
    if (m_anchor && m_anchor->x() != p.x() && m_anchor->y() != p.y()) {
        const QPoint a = *m_anchor;
        reset();
        QStringList names = rubberBandSelection(m_doc.layout(), m_doc.bands(), a, p);
        names = resortSelection(m_doc.layout(), names, dragDirection(a, p));
        m_doc.setSelection(names);
        status();
        return;
    }
    if (m_group) {
        // Without a move in between, this was a plain click and the document gets no step.
        const bool moved = m_outline;
        const QPoint d = p - m_begin;
        reset();
        if (moved)
            m_doc.move(m_doc.selection(), d.x(), d.y(), titles::GroupMove);
        status();
        return;
    }
    if (m_lineDrag && !ctrl) {
        const QString line = firstLine(m_doc);
        if (const rt::LayoutObject* o = m_doc.layout().object(line)) {
            const DesignShape s = designShape(m_doc.bands(), *o);
            const QPoint tl = p - m_mid;
            // Pressed at (105, 60) on a line whose top left is (100, 50), the offset is (5, 10);
            // released at (125, 60), the line moves by 20 and 0. Holding Ctrl at the release skips
            // the move.
            m_doc.move({line}, tl.x() - s.box.left(), tl.y() - s.box.top(), titles::LineMove);
        }
    }
    reset();
    status();
}

PopupState Interaction::rightPress(QPoint p, bool ctrl)
{
    int bar = -1;
    QString name = hit(p, &bar);
    if (name.isEmpty())
        name = Root;
    m_popPoint = p;
    m_popObject = name;
    if (design) {
        if (!pendingAdd.isEmpty()) {
            if (placeObject)
                placeObject(p);
        } else if (bar >= 0) {
            m_pressed = QStringLiteral("rbutton_") + name;
        } else if (ctrl && m_doc.isSelected(name)) {
            m_doc.removeFromSelection(name);
        } else if (!m_doc.isSelected(name)) {
            if (!ctrl)
                m_doc.clearSelection();
            // Empty space joins the selection under the root name, so the popup then counts it as
            // one selected item.
            m_doc.addToSelection(name);
            m_pressed = ctrl ? QString() : name;
            if (onObjectPressed && name != Root)
                onObjectPressed();
        } else if (m_doc.selection().size() == 1) {
            m_pressed = name;
        }
    }
    status();
    return popupState(int(m_doc.selection().size()), name, m_doc.lastUndoAction(), m_doc.clipboardHasEntry());
}

void Interaction::focusLost(QPoint p)
{
    if (dragging())
        release(p, false);
}

std::optional<QRect> Interaction::selectionFrame() const
{
    if (!m_resize.isEmpty())
        return resizedBox();
    if (m_group && m_outline)
        return m_box.translated(m_now - m_begin);
    // A rectangle built from two corners includes both, so (10, 10) to (50, 30) is 41 × 21.
    if (m_anchor && m_anchorEnd)
        return QRect(QPoint(std::min(m_anchor->x(), m_anchorEnd->x()), std::min(m_anchor->y(), m_anchorEnd->y())),
                     QPoint(std::max(m_anchor->x(), m_anchorEnd->x()), std::max(m_anchor->y(), m_anchorEnd->y())));
    return std::nullopt;
}

std::optional<QLine> Interaction::lineMarker() const { return m_marker; }

} // namespace designer
