/*
 * Turns held keys, menu words and property requests into strings of "name.attribute=value "
 * clauses, and reads the layout back for menu marks and status texts. A key event goes through
 * keyCommand, then moveStep or resizeStep gives the distances that keyMoveCommand or resizeCommand
 * take, while rowColumnSelection takes the command itself. Geometry is read by geo, which lifts
 * band-relative y values to page values; the arithmetic is done there, and yClauses takes a band
 * top off again when writing. The layout is only read, so each clause is worked out from the
 * stored values and not from clauses before it in the same string. The band list passed in has to
 * describe the same layout, or the tops added and taken off will be wrong.
 */
#include "designer/model/arrange.h"

#include "designer/model/geometry.h"
#include "runtime/dw/layoutschema.h"

#include <climits>
#include <cmath>
#include <limits>

namespace designer {

namespace {

// Objects of these two bands store y from the top of the page, so no band top is added on reading
// or taken off on writing, and they never change band.
bool ownY(const QString& band)
{
    return band.compare(u"foreground", Qt::CaseInsensitive) == 0
        || band.compare(u"background", Qt::CaseInsensitive) == 0;
}

// An object on the page, from its stored values (sizes as stored, also
// negative ones), in 64 bits so that no sum overflows.
struct Geo {
    // Points into the layout, so a Geo must not outlive it or be kept across a change to it.
    const rt::LayoutObject* o = nullptr;
    QString name;
    bool line = false;
    // For a line these hold the box around its ends, so w and h are never negative there; a box
    // keeps whatever sign is stored.
    qint64 x = 0, y = 0, w = 0, h = 0;     // boxes
    qint64 x1 = 0, y1 = 0, x2 = 0, y2 = 0; // lines
    qint64 top = 0;                        // of its band on the page
};

// Gives nothing for an empty name, a surface object or a name the layout does not know. Callers
// skip such names, so a stale selection entry does not stop the rest.
std::optional<Geo> geo(const rt::Layout& layout, const QList<BandRecord>& bands, const QString& name)
{
    if (name.isEmpty() || isSurfaceName(name))
        return std::nullopt;
    const rt::LayoutObject* o = layout.object(name);
    if (!o)
        return std::nullopt;
    // A missing attribute reads as 0 and a fraction is rounded to the nearest whole number, halves
    // away from zero.
    auto n = [o](QStringView a) { return qint64(std::llround(o->attrs.number(a, 0))); };
    Geo g;
    g.o = o;
    g.name = o->name();
    g.line = o->kind == u"line";
    // Added to every y below. An object with y 30 in a band whose top is 200 gets page y 230,
    // which makes objects of different bands comparable.
    g.top = ownY(o->band()) ? 0 : bandTop(bands, o->band());
    if (g.line) {
        g.x1 = n(u"x1");
        g.y1 = g.top + n(u"y1");
        g.x2 = n(u"x2");
        g.y2 = g.top + n(u"y2");
        // Row and column tests see a line as the box of its ends.
        g.x = std::min(g.x1, g.x2);
        g.y = std::min(g.y1, g.y2);
        g.w = std::abs(g.x2 - g.x1);
        g.h = std::abs(g.y2 - g.y1);
    } else {
        g.x = n(u"x");
        g.y = g.top + n(u"y");
        g.w = n(u"width");
        g.h = n(u"height");
    }
    return g;
}

// The trailing space lets clauses be joined end to end into one command.
QString clause(const QString& name, const char* attr, qint64 value)
{
    return name + u'.' + QLatin1String(attr) + u'=' + QString::number(value) + u' ';
}

// Clauses giving page values to y attributes; the object goes to the band
// the page shows at its new top (foreground and background keep theirs).
QString yClauses(const QList<BandRecord>& bands, const Geo& g, const QList<std::pair<const char*, qint64>>& ys)
{
    QString band = g.o->band();
    qint64 top = g.top;
    if (!ownY(band)) {
        // The maximum is only a placeholder for a line, replaced below once both ends are known. A
        // box goes by its first value, so y has to come first in ys.
        qint64 newTop = g.line ? std::numeric_limits<qint64>::max() : ys.value(0).second;
        if (g.line) {
            qint64 y1 = g.y1, y2 = g.y2;
            // An end that ys does not name keeps its present value, so the upper end is right even
            // when only one end moves. Any attribute other than y1 counts as y2.
            for (const auto& [attr, v] : ys)
                (qstrcmp(attr, "y1") == 0 ? y1 : y2) = v;
            newTop = std::min(y1, y2);
        }
        // The value is clamped before narrowing to int, since a far-off 64-bit position would
        // otherwise wrap round and pick an unrelated band.
        band = placeAt(bands, int(std::clamp<qint64>(newTop, INT_MIN, INT_MAX))).band;
        top = bandTop(bands, band);
    }
    QString out;
    // The top taken off is that of the band the object ends in, not the one it came from. Page y
    // 250 landing in a band with top 200 is written as y=50.
    for (const auto& [attr, v] : ys)
        out += clause(g.name, attr, v - top);
    // The band clause is needed whenever the band changes, because the y just written counts from
    // the new band's top. Names differing only in case are the same band.
    if (band.compare(g.o->band(), Qt::CaseInsensitive) != 0)
        out += g.name + QStringLiteral(".band=") + band + u' ';
    return out;
}

// Only rounds down; the halving is done by the caller.
qint64 floorHalf(double v) { return qint64(std::floor(v)); }

// A box given the extent of a reference line takes its length, at least 1:
// a line drawn leftward or flat would leave the box invisible.
qint64 boxSize(const Geo& reference, qint64 v) { return reference.line ? std::max<qint64>(1, std::abs(v)) : v; }

// Reads a described value with or without one pair of matching quotes. Text that is no whole
// number, such as 12.5, or that overflows gives 0, so callers cannot tell it from a real 0.
qint64 wholeNumber(QString t)
{
    t = t.trimmed();
    if (t.size() >= 2 && (t.front() == u'\'' || t.front() == u'"') && t.back() == t.front())
        t = t.mid(1, t.size() - 2).trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : 0;
}

bool isShape(const QString& kind) { return kind == u"rectangle" || kind == u"ellipse" || kind == u"roundrectangle"; }

// Expects the property with its leading dot, as the formatting menu passes it.
bool isFontOrAlignment(const QString& p)
{
    static const QStringList list{QStringLiteral(".font.weight"),    QStringLiteral(".font.italic"),
                                  QStringLiteral(".font.underline"), QStringLiteral(".font.family"),
                                  QStringLiteral(".font.face"),      QStringLiteral(".font.height"),
                                  QStringLiteral(".font.charset"),   QStringLiteral(".alignment")};
    return list.contains(p, Qt::CaseInsensitive);
}

} // namespace

// The order of the tests is the priority. Combinations look only at what is held, whichever key
// raised the event; key itself matters for the plain arrows alone.
KeyCommand keyCommand(int key, const KeyState& down)
{
    // With no state function every key counts as up, which leaves only the plain arrows.
    auto d = [&](int c) { return down && down(c); };
    using K = KeyCommand;
    const bool ctrl = d(keys::Ctrl), shift = d(keys::Shift);
    const bool right = d(keys::Right), left = d(keys::Left), up = d(keys::Up), dn = d(keys::Down);
    // Has to come before the tests for Ctrl alone and Shift alone, which would also match and
    // select a row or resize instead. With no arrow held it falls through, so Ctrl+Shift+X still
    // cuts.
    if (ctrl && shift) {
        if (right)
            return K::MoveRight100;
        if (left)
            return K::MoveLeft100;
        if (up)
            return K::MoveUp100;
        if (dn)
            return K::MoveDown100;
    }
    if (ctrl && d(keys::X))
        return K::Cut;
    if (ctrl && d(keys::C))
        return K::Copy;
    if (ctrl && d(keys::V))
        return K::Paste;
    if (d(keys::Delete))
        return K::Delete;
    if (ctrl) {
        if (right)
            return K::RowRight;
        if (left)
            return K::RowLeft;
        if (up)
            return K::ColumnUp;
        if (dn)
            return K::ColumnDown;
    }
    if (shift) {
        if (right)
            return K::Widen;
        if (left)
            return K::Narrow;
        if (up)
            return K::Shorten;
        if (dn)
            return K::Heighten;
    }
    // Goes by the event's key, so an arrow that is merely held while another key raises the event
    // moves nothing.
    switch (key) {
    case keys::Right: return K::MoveRight;
    case keys::Left: return K::MoveLeft;
    case keys::Up: return K::MoveUp;
    case keys::Down: return K::MoveDown;
    default: break;
    }
    if (ctrl && d(keys::A))
        return K::SelectAll;
    if (ctrl && d(keys::Z))
        return K::Undo;
    return K::None;
}

// y grows downward, so up is negative. Commands that are not moves give nothing, which lets a
// caller try this first and resizeStep next.
std::optional<KeyStep> moveStep(KeyCommand c)
{
    using K = KeyCommand;
    switch (c) {
    case K::MoveRight100: return KeyStep{100, 0};
    case K::MoveLeft100: return KeyStep{-100, 0};
    case K::MoveUp100: return KeyStep{0, -100};
    case K::MoveDown100: return KeyStep{0, 100};
    case K::MoveRight: return KeyStep{5, 0};
    case K::MoveLeft: return KeyStep{-5, 0};
    case K::MoveUp: return KeyStep{0, -5};
    case K::MoveDown: return KeyStep{0, 5};
    default: return std::nullopt;
    }
}

std::optional<KeyStep> resizeStep(KeyCommand c)
{
    using K = KeyCommand;
    switch (c) {
    case K::Widen: return KeyStep{5, 0};
    case K::Narrow: return KeyStep{-5, 0};
    case K::Shorten: return KeyStep{0, -5};
    case K::Heighten: return KeyStep{0, 5};
    default: return std::nullopt;
    }
}

std::optional<QString> keyMoveCommand(const rt::Layout& layout, const QList<BandRecord>& bands,
                                      const QStringList& selection, int dx, int dy)
{
    // Tested on page positions, so for y the band's top is included.
    auto inRange = [](qint64 v) { return v >= 0 && v <= MaxCoordinate; };
    QStringList names;
    for (const QString& n : selection) {
        const std::optional<Geo> g = geo(layout, bands, n);
        if (!g)
            continue;
        // Only the axis that moves is tested, so an object already out of range across can still
        // go up or down. One refusal drops the whole move and keeps the selection's spacing: x 3
        // with dx -5 would be -2, and nothing moves.
        if (g->line) {
            if (dx != 0 && !inRange(g->x1 + dx))
                return std::nullopt;
            if (dy != 0 && (!inRange(g->y1 + dy) || !inRange(g->y2 + dy)))
                return std::nullopt;
        } else if ((dx != 0 && !inRange(g->x + dx)) || (dy != 0 && !inRange(g->y + dy))) {
            return std::nullopt;
        }
        names.append(g->name);
    }
    return moveCommand(layout, bands, names, dx, dy);
}

QString resizeCommand(const rt::Layout& layout, const QStringList& selection, int dw, int dh)
{
    QString out;
    for (const QString& n : selection) {
        // No bands are passed, and the y2 clause below takes no top off. It is therefore
        // band-relative only as long as bandTop gives 0 for an empty list.
        const std::optional<Geo> g = geo(layout, {}, n);
        if (!g)
            continue;
        if (g->line) {
            if (dw != 0)
                out += clause(g->name, "x2", g->x2 + dw);
            if (dh != 0)
                out += clause(g->name, "y2", g->y2 + dh);
            continue;
        }
        // Taken no smaller than 1, so that no object becomes invisible.
        auto sized = [](qint64 now, int d) { return d < 0 && now + d < 1 ? std::min<qint64>(now, 1) : now + d; };
        if (dw != 0)
            out += clause(g->name, "width", sized(g->w, dw));
        if (dh != 0)
            out += clause(g->name, "height", sized(g->h, dh));
    }
    return out;
}

std::optional<QStringList> rowColumnSelection(const rt::Layout& layout, const QList<BandRecord>& bands,
                                              const QStringList& selection, KeyCommand c)
{
    std::optional<Geo> s;
    // Walks back from the end, so the reference is the last name that still resolves, not simply
    // the last entry.
    for (qsizetype i = selection.size() - 1; i >= 0 && !s; --i)
        s = geo(layout, bands, selection[i]);
    if (!s)
        return std::nullopt;
    const bool row = c == KeyCommand::RowRight || c == KeyCommand::RowLeft;
    QStringList out;
    for (const rt::LayoutObject& o : layout.objects()) {
        const std::optional<Geo> k = geo(layout, bands, o.name());
        if (!k)
            continue;
        bool direction = false, overlap = false;
        switch (c) {
        case KeyCommand::RowRight: direction = k->x >= s->x; break;
        case KeyCommand::RowLeft: direction = k->x <= s->x; break;
        case KeyCommand::ColumnUp: direction = k->y <= s->y; break;
        case KeyCommand::ColumnDown: direction = k->y >= s->y; break;
        // Any other command ends here on the first object, so it gives nothing rather than an
        // empty list.
        default: return std::nullopt;
        }
        // Extents are compared with their ends included. Against a reference at y 100 with height
        // 50, an object at y 150 counts and one at 151 does not; one at y 60 with height 40 ends
        // at 100 and counts.
        if (row)
            overlap = (k->y >= s->y && k->y <= s->y + s->h) || (k->y <= s->y && k->y + k->h >= s->y);
        else
            overlap = (k->x >= s->x && k->x <= s->x + s->w) || (k->x <= s->x && k->x + k->w >= s->x);
        if (direction && overlap)
            out.append(k->name);
    }
    return out;
}

QString alignCommand(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& selection,
                     const QString& word)
{
    QList<Geo> objects;
    for (const QString& n : selection)
        if (std::optional<Geo> g = geo(layout, bands, n))
            objects.append(*g);
    QString out;
    // Counted after unresolved names are dropped, so objects.first() below exists and there is at
    // least one object to change.
    if (objects.size() < 2)
        return out;
    const Geo& ref = objects.first();
    const QList<Geo> rest = objects.mid(1);
    if (word == u"x" || word == u"y" || word == u"width" || word == u"height") {
        qint64 v = 0;
        if (word == u"x")
            v = ref.line ? ref.x1 : ref.x;
        else if (word == u"y")
            v = ref.line ? ref.y1 : ref.y;
        else if (word == u"width")
            v = ref.line ? ref.x2 - ref.x1 : ref.w;
        else
            v = ref.line ? ref.y2 - ref.y1 : ref.h;
        for (const Geo& g : rest) {
            if (word == u"x") {
                // Both ends shift by the same amount, so the line keeps its slope and length.
                out +=
                    g.line ? clause(g.name, "x1", v) + clause(g.name, "x2", g.x2 + (v - g.x1)) : clause(g.name, "x", v);
            } else if (word == u"y") {
                if (!g.line)
                    out += yClauses(bands, g, {{"y", v}});
                else if (g.y2 >= g.y1)
                    out += yClauses(bands, g, {{"y1", v}, {"y2", g.y2 + (v - g.y1)}});
                else
                    out += yClauses(bands, g, {{"y2", v}, {"y1", g.y1 + (v - g.y2)}});
            } else if (word == u"width") {
                out += g.line ? clause(g.name, "x2", g.x1 + v) : clause(g.name, "width", boxSize(ref, v));
            } else {
                // The first end stays put, so this skips yClauses and no band changes; the top is
                // taken off by hand. With page y1 230, top 200 and v 40, y2 is written as 70.
                out += g.line ? clause(g.name, "y2", g.y1 - g.top + v) : clause(g.name, "height", boxSize(ref, v));
            }
        }
        return out;
    }
    if (word == u"xpos") {
        // For a line this is its second end, even when drawn leftward, whereas ypos below takes
        // the lower of the two ends.
        const qint64 e = ref.line ? ref.x2 : ref.x + ref.w;
        for (const Geo& g : rest)
            out += g.line ? clause(g.name, "x2", e) + clause(g.name, "x1", g.x1 + (e - g.x2))
                          : clause(g.name, "x", e - g.w);
        return out;
    }
    if (word == u"ypos") {
        const qint64 e = ref.line ? std::max(ref.y1, ref.y2) : ref.y + ref.h;
        for (const Geo& g : rest) {
            if (!g.line)
                out += yClauses(bands, g, {{"y", e - g.h}});
            else if (g.y2 >= g.y1)
                out += yClauses(bands, g, {{"y2", e}, {"y1", g.y1 + (e - g.y2)}});
            else
                out += yClauses(bands, g, {{"y1", e}, {"y2", g.y2 + (e - g.y1)}});
        }
        return out;
    }
    // From here on lines drop out, so the reference is the first box, which need not be the first
    // selected object.
    QList<Geo> boxes;
    for (const Geo& g : objects)
        if (!g.line)
            boxes.append(g);
    // The centring words name the axis that is kept: ycenter changes x and xcenter changes y. The
    // spacing words name the axis they change.
    const bool alongX = word == u"xmid" || word == u"ycenter";
    auto pos = [alongX](const Geo& g) { return alongX ? g.x : g.y; };
    auto size = [alongX](const Geo& g) { return alongX ? g.w : g.h; };
    auto place = [&](const Geo& g, qint64 v) {
        return alongX ? clause(g.name, "x", v) : yClauses(bands, g, {{"y", v}});
    };
    if (word == u"xmid" || word == u"ymid") {
        if (boxes.size() < 3)
            return out;
        // The gap between the first two boxes is repeated in selection order, not page order; a
        // negative gap keeps the overlap. Boxes at 0 (width 100) and 120 (width 50) give 20, so
        // the third goes to 20+120+50 = 190.
        const qint64 gap = pos(boxes[1]) - (pos(boxes[0]) + size(boxes[0]));
        qint64 prev = pos(boxes[1]), prevSize = size(boxes[1]);
        for (qsizetype i = 2; i < boxes.size(); ++i) {
            const qint64 n = gap + prev + prevSize;
            out += place(boxes[i], n);
            // Carries on from the new position, since the stored one would not reflect the move
            // just written.
            prev = n;
            prevSize = size(boxes[i]);
        }
        return out;
    }
    if (word == u"ycenter" || word == u"xcenter") {
        if (boxes.size() < 2)
            return out;
        // Brought down, never toward zero (-0.5 is -1), in 64 bits.
        const qint64 c = floorHalf(double(pos(boxes[0])) + double(size(boxes[0])) * 0.5);
        for (qsizetype i = 1; i < boxes.size(); ++i)
            out += place(boxes[i], floorHalf(double(c) - double(size(boxes[i])) * 0.5));
        return out;
    }
    return out;
}

// The value goes into the clause as given, so any quoting it needs must already be there. The
// property starts with a dot, which mid(1) removes.
QString formatCommand(const rt::Layout& layout, const QStringList& selection, const QString& property,
                      const QString& value)
{
    QString out;
    const QString p = property.toLower();
    for (const QString& n : selection) {
        if (n.isEmpty())
            continue;
        const rt::LayoutObject* o = layout.object(n);
        if (!o)
            continue;
        const QString kind = o->kind;
        const QString name = o->name();
        QList<std::pair<QString, QString>> clauses; // attribute, value
        // The first match wins, and the empty branches drop the request for that kind. They must
        // stay ahead of the last branch, which passes the property on unchanged.
        if (kind == u"groupbox" && p == u".alignment") {
        } else if (kind == u"bitmap" && (isFontOrAlignment(p) || p == u".background.color" || p == u".color")) {
        } else if ((kind == u"line" || isShape(kind)) && (isFontOrAlignment(p) || p == u".border")) {
        } else if (kind == u"barcode" && isFontOrAlignment(p)) {
        } else if (isShape(kind) && p == u".color") {
            clauses = {{QStringLiteral("brush.hatch"), QStringLiteral("6")}, {QStringLiteral("brush.color"), value}};
        } else if (kind == u"line" && p == u".background.color") {
            clauses = {{QStringLiteral("pen.color"), value}};
        } else if ((kind == u"line" || isShape(kind)) && p == u".background.mode" && value == u"1") {
            clauses = {{QStringLiteral("brush.hatch"), QStringLiteral("7")}};
        } else {
            clauses = {{property.mid(1), value}};
        }
        for (const auto& [attr, v] : clauses)
            // The layout refuses a command whole: what this kind does not
            // take stays out (a line's colour, its hatch).
            if (rt::schema::isKnownAttribute(kind, attr.toLower()))
                out += name + u'.' + attr + u'=' + v + u' ';
    }
    return out;
}

std::optional<Marks> marksFor(const rt::Layout& layout, const QStringList& selection)
{
    QString name;
    // Takes the last name the layout knows, so empty or stale entries at the end do not hide the
    // object before them.
    for (qsizetype i = selection.size() - 1; i >= 0 && name.isEmpty(); --i)
        if (!selection[i].isEmpty() && layout.object(selection[i]))
            name = selection[i];
    if (name.isEmpty())
        return std::nullopt;
    auto d = [&](const char* attr) { return layout.describe(name + u'.' + QLatin1String(attr)); };
    // Unlike wholeNumber, this keeps inner spaces, which belong to a face name.
    auto unquoted = [](QString t) {
        if (t.size() >= 2 && (t.front() == u'\'' || t.front() == u'"') && t.back() == t.front())
            t = t.mid(1, t.size() - 2);
        return t;
    };
    Marks m;
    m.bold = wholeNumber(d("font.weight")) > 400;
    m.italic = unquoted(d("font.italic")) == u"1";
    m.underline = unquoted(d("font.underline")) == u"1";
    const qint64 b = wholeNumber(d("border"));
    // Stored values start at 0 and marks at 1, leaving 0 for no mark: border 6 marks item 7, and 7
    // marks none. A value that is no number reads as 0 and marks item 1.
    m.border = b >= 0 && b <= 6 ? int(b) + 1 : 0;
    const qint64 a = wholeNumber(d("alignment"));
    m.alignment = a >= 0 && a <= 3 ? int(a) + 1 : 0;
    // Drops the first character, the minus sign of a height such as -12.
    m.size = unquoted(d("font.height")).mid(1);
    m.face = unquoted(d("font.face"));
    return m;
}

// Compares the first three letters, case included, so lineh and linev both find lin. A new kind
// sharing a prefix with one listed takes that label.
QString kindLabel(const QString& kind)
{
    static const QList<std::pair<const char*, const char*>> labels{
        {"bit", "图片"},   {"but", "按钮"}, {"col", "数据列"}, {"com", "计算列"}, {"gra", "图形"},
        {"gro", "成组框"}, {"lin", "线"},   {"ole", "OLE"},    {"bar", "OLE"},    {"ell", "圆形"},
        {"rec", "方形"},   {"rep", "报表"}, {"rou", "矩形圆"}, {"tab", "BLOB"},   {"tex", "文本"},
    };
    const QString prefix = kind.left(3);
    for (const auto& [p, label] : labels)
        if (prefix == QLatin1String(p))
            return QString::fromUtf8(label);
    return QString();
}

StatusTexts statusTexts(const rt::Layout& layout, const QString& pressed)
{
    StatusTexts s;
    // Returning with type still empty is what makes isEmpty() true, so type must not be set before
    // the label is known.
    if (pressed.isEmpty() || pressed.contains(u"sz__", Qt::CaseInsensitive) || !layout.object(pressed))
        return s;
    const QString kind = layout.describe(pressed + QStringLiteral(".type"));
    const QString label = kindLabel(kind);
    if (label.isEmpty())
        return s;
    const bool line = kind.startsWith(u"lin");
    auto d = [&](const char* attr) { return layout.describe(pressed + u'.' + QLatin1String(attr)); };
    s.type = QStringLiteral("对象类型:") + label;
    s.name = QStringLiteral("名称:") + pressed;
    s.x = (line ? QStringLiteral("X1轴:") : QStringLiteral("X轴:")) + d(line ? "x1" : "x");
    // Shows the stored value, which counts from the object's band and not from the page as in the
    // commands above.
    s.y = (line ? QStringLiteral("Y1轴:") : QStringLiteral("Y轴:")) + d(line ? "y1" : "y");
    s.width = (line ? QStringLiteral("X2轴:") : QStringLiteral("宽度:")) + d(line ? "x2" : "width");
    s.height = (line ? QStringLiteral("Y2轴:") : QStringLiteral("高度:")) + d(line ? "y2" : "height");
    return s;
}

} // namespace designer
