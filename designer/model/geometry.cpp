/*
 * Converts stored attributes, whose y counts from the top of the object's band, into page
 * coordinates, and back again for moves. designShape is the common step: hit testing, the rubber
 * band, the bounding box and moves all read its result, so a change there shifts them together.
 * Objects are handed back by name, and moveCommand returns text for its caller to apply; the
 * layout itself is not altered here.
 */
#include "designer/model/geometry.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace designer {

namespace {

int num(const rt::LayoutObject& o, QStringView attr) { return pageNumber(o, attr); }

bool keepsOwnY(const QString& band)
{
    return band.compare(u"foreground", Qt::CaseInsensitive) == 0
        || band.compare(u"background", Qt::CaseInsensitive) == 0;
}

int topOf(const DesignShape& s) { return s.box.top(); }

} // namespace

int pageNumber(const rt::LayoutObject& o, QStringView attr)
{
    // 2 to the 29th is 536870912, so a coordinate plus a size reaches at most 2 to the 30th, which
    // leaves int some room for a band top as well.
    constexpr double limit = 1 << 29;
    const double v = o.attrs.number(attr, 0);
    // std::clamp would let NaN through, since comparisons with it are false, and converting NaN to
    // int is undefined.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -limit, limit));
}

DesignShape designShape(const QList<BandRecord>& bands, const rt::LayoutObject& o)
{
    DesignShape s;
    const QString band = o.band();
    const int top = keepsOwnY(band) ? 0 : bandTop(bands, band);
    if (o.kind == u"line") {
        s.line = true;
        s.ends = QLine(num(o, u"x1"), top + num(o, u"y1"), num(o, u"x2"), top + num(o, u"y2"));
        const int l = std::min(s.ends.x1(), s.ends.x2()), r = std::max(s.ends.x1(), s.ends.x2());
        const int t = std::min(s.ends.y1(), s.ends.y2()), b = std::max(s.ends.y1(), s.ends.y2());
        // The size is the plain difference of the ends, so a level line has height 0. QRect's
        // right() and bottom() lie one short of the far edge, which is why the tests below add
        // width and height to the corner instead.
        s.box = QRect(QPoint(l, t), QSize(r - l, b - t));
    } else {
        s.box = QRect(num(o, u"x"), top + num(o, u"y"), std::max(0, num(o, u"width")), std::max(0, num(o, u"height")));
    }
    return s;
}

QList<QPoint> handlePoints(const DesignShape& s)
{
    if (s.line)
        return {s.ends.p1(), s.ends.p1(), s.ends.p2(), s.ends.p2()};
    const int x = s.box.x(), y = s.box.y(), w = s.box.width(), h = s.box.height();
    // The order is top left, top right, bottom left, bottom right, and Interaction::resizedBox
    // relies on these indices. A box at 100, 50 of 200 × 80 gives (90, 40), (300, 40), (90, 130)
    // and (300, 130).
    return {QPoint(x - 10, y - 10), QPoint(x + w, y - 10), QPoint(x - 10, y + h), QPoint(x + w, y + h)};
}

int barAt(const QList<BandRecord>& bands, QPoint p)
{
    if (p.x() < 0 || p.x() > BarWidth)
        return -1;
    for (int i = 0; i < bands.size(); ++i)
        if (p.y() >= bands[i].bbpos && p.y() < bands[i].bbpos + BarHeight)
            return i;
    return -1;
}

QString objectAt(const rt::Layout& layout, const QList<BandRecord>& bands, QPoint p)
{
    const QList<rt::LayoutObject>& objects = layout.objects();
    // Later objects lie in front, so the search runs backwards and stops at the first hit.
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        const DesignShape s = designShape(bands, objects[i]);
        if (s.line) {
            const QLineF seg(s.ends);
            const QPointF d = seg.p2() - seg.p1();
            const qreal len2 = d.x() * d.x() + d.y() * d.y();
            // t is where the point projects onto the segment, 0 at the first end and 1 at the
            // second; a line of no length uses its one point. For (0, 0) to (100, 0) and the point
            // (110, 5), t is 1.1, clamped to 1, so the distances are 10 and 5 and the line is hit.
            qreal t = len2 > 0 ? ((p.x() - seg.x1()) * d.x() + (p.y() - seg.y1()) * d.y()) / len2 : 0;
            t = std::clamp<qreal>(t, 0, 1);
            const QPointF q = seg.p1() + t * d;
            // A few pixels either way: 4 down is one pixel, 32 across seven.
            if (std::abs(q.x() - p.x()) <= 16 && std::abs(q.y() - p.y()) <= 12)
                return objects[i].name();
        } else if (p.x() >= s.box.left() && p.x() < s.box.left() + s.box.width() && p.y() >= s.box.top()
                   && p.y() < s.box.top() + s.box.height()) {
            return objects[i].name();
        }
    }
    return QString();
}

QStringList rubberBandSelection(const rt::Layout& layout, const QList<BandRecord>& bands, QPoint a, QPoint b)
{
    // The corners may come in any order. 64 bits keep the sums of position and size below from
    // overflowing.
    const qint64 L = std::min(a.x(), b.x()), R = std::max(a.x(), b.x());
    const qint64 T = std::min(a.y(), b.y()), B = std::max(a.y(), b.y());
    QStringList out;
    for (const rt::LayoutObject& o : layout.objects()) {
        const QString name = o.name();
        if (name.isEmpty() || isSurfaceName(name))
            continue;
        const DesignShape s = designShape(bands, o);
        bool hit = false;
        if (!s.line) {
            const qint64 x = s.box.x(), y = s.box.y(), w = s.box.width(), h = s.box.height();
            // Strict comparisons: a box from 100 to 150 is not taken by a band that starts at 150.
            hit = x < R && L < x + w && T < y + h && y < B;
        } else {
            const qint64 x1 = s.ends.x1(), y1 = s.ends.y1(), x2 = s.ends.x2(), y2 = s.ends.y2();
            auto inside = [&](qint64 x, qint64 y) { return L <= x && x <= R && T <= y && y <= B; };
            auto strictlyX = [&](qint64 x) { return L < x && x < R; };
            auto strictlyY = [&](qint64 y) { return T < y && y < B; };
            // A line that merely cuts a corner of the band is not taken: with a band from 0 to 100
            // on both axes, (-10, 50) to (50, 150) meets none of the three cases.
            hit = inside(x1, y1) || inside(x2, y2)
                || (std::min(x1, x2) < L && std::max(x1, x2) > R && strictlyY(y1) && strictlyY(y2))
                || (strictlyX(x1) && strictlyX(x2) && std::min(y1, y2) < T && std::max(y1, y2) > B);
        }
        if (hit)
            out.append(name);
    }
    return out;
}

DragDirection dragDirection(QPoint begin, QPoint end)
{
    int ex = end.x(), ey = end.y();
    // From (10, 20) to (10, 5) the x becomes 11 and counts as right while y stays 5, giving
    // RightUp.
    if (begin.x() == ex)
        ++ex;
    if (begin.y() == ey)
        ++ey;
    const bool right = begin.x() <= ex;
    const bool down = begin.y() < ey;
    if (right)
        return down ? DragDirection::RightDown : DragDirection::RightUp;
    return down ? DragDirection::LeftDown : DragDirection::LeftUp;
}

QStringList resortSelection(const rt::Layout& layout, const QStringList& names, DragDirection direction)
{
    if (names.size() < 2 || direction == DragDirection::None)
        return names;
    const bool toRight = direction == DragDirection::RightDown || direction == DragDirection::RightUp;
    // The starting values also act as bounds: a left edge at 999999 or beyond, or a right edge at
    // -999999 or below, is not chosen. If nothing is chosen the names come back in their old
    // order.
    qint64 best = toRight ? 999999 : -999999;
    int first = -1;
    for (int i = 0; i < names.size(); ++i) {
        const rt::LayoutObject* o = layout.object(names[i]);
        if (!o || o->kind == u"line")
            continue;
        const qint64 x = num(*o, u"x");
        if (toRight && x < best) {
            best = x;
            first = i;
        } else if (!toRight && x + num(*o, u"width") > best) {
            best = x + num(*o, u"width");
            first = i;
        }
    }
    if (first < 0)
        return names;
    QStringList out{names[first]};
    for (int i = 0; i < names.size(); ++i)
        if (i != first)
            out.append(names[i]);
    return out;
}

QRect boundingBox(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& names)
{
    QRect box;
    bool any = false;
    for (const QString& n : names) {
        const rt::LayoutObject* o = layout.object(n);
        if (!o)
            continue;
        const QRect r = designShape(bands, *o).box;
        box = any ? box.united(r.isEmpty() ? QRect(r.topLeft(), QSize(1, 1)) : r)
                  : (r.isEmpty() ? QRect(r.topLeft(), QSize(1, 1)) : r);
        any = true;
    }
    return box;
}

QString moveCommand(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& names, int dx, int dy)
{
    QString out;
    QStringList done;
    for (const QString& n : names) {
        const rt::LayoutObject* o = layout.object(n);
        if (!o || done.contains(n, Qt::CaseInsensitive))
            continue;
        done.append(n);
        const QString name = o->name();
        const DesignShape s = designShape(bands, *o);
        const bool own = keepsOwnY(o->band());
        BandPlace place{o->band(), 0};
        // The page places by its own reckoning; the new numbers are the
        // stored ones moved, however far from the page they lie.
        qint64 shift = dy;
        if (!own) {
            place = placeAt(bands, topOf(s) + dy);
            // y is stored relative to the band, so the difference of the band tops is added.
            // Moving y 20 by 300 from a band at 100 to one at 400 gives a shift of 300 + 100 - 400
            // = 0: y stays 20 and the page top goes from 120 to 420.
            shift += qint64(bandTop(bands, o->band())) - bandTop(bands, place.band);
        }
        auto moved = [o](QStringView attr, qint64 by) {
            // Far wider than pageNumber's limit, so distant stored numbers survive a move, yet
            // still within what llround and the 64-bit sum can hold.
            constexpr double far = 1e15;
            return QString::number(std::llround(std::clamp(o->attrs.number(attr, 0), -far, far)) + by);
        };
        if (s.line) {
            // The arg overload with several strings fills the places in one pass, so a percent
            // sign in a name is not taken for a place.
            out += QStringLiteral("%1.x1=%2 %1.y1=%3 %1.x2=%4 %1.y2=%5 ")
                       .arg(name, moved(u"x1", dx), moved(u"y1", shift), moved(u"x2", dx), moved(u"y2", shift));
        } else {
            out += QStringLiteral("%1.x=%2 %1.y=%3 ").arg(name, moved(u"x", dx), moved(u"y", shift));
        }
        if (!own && place.band.compare(o->band(), Qt::CaseInsensitive) != 0)
            out += QStringLiteral("%1.band=%2 ").arg(name, place.band);
    }
    return out.trimmed();
}

PopupState popupState(int selected, const QString& underPointer, const QString& lastUndoAction, bool clipboardHasEntry)
{
    PopupState s;
    s.undo = !lastUndoAction.isEmpty();
    if (s.undo)
        s.undoCaption = QStringLiteral("取消") + lastUndoAction;
    s.properties = selected <= 1;
    const bool surface = isSurfaceName(underPointer);
    s.editing = !(underPointer.compare(QLatin1String(rt::Layout::rootName), Qt::CaseInsensitive) == 0 || surface
                  || underPointer.isEmpty());
    // Pasting is barred over a band's bar but allowed over empty space and over other surface
    // names.
    s.paste = !underPointer.startsWith(QLatin1String("sz__band"), Qt::CaseInsensitive) && clipboardHasEntry;
    return s;
}

} // namespace designer
