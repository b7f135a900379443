#pragma once

// What the width tests measure in a window as it shows: each text its grids
// show on their first page (a column's value, a computed field, a caption)
// and each of its own one-line captions must fit the width of its object,
// or a person reads it cut.

#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>

namespace shelltest {

struct Clipped {
    QString where; // window, grid (its layout), object
    QString text;  // the widest text it shows
    int needs = 0; // pixels
    int has = 0;
};

// Texts cut on purpose, with where the whole text shows instead.
inline const QHash<QString, QString> kShownElsewhere = {
    {QStringLiteral("dw_sys_option.rem"), QStringLiteral("the current row's remark shows whole under the grid")},
};

inline QFont fontOf(const rt::LayoutObject& o)
{
    QString face = o.attrs.value(u"font.face").trimmed();
    if (face.startsWith(u'"') && face.endsWith(u'"'))
        face = face.mid(1, face.size() - 2);
    QFont f(face.isEmpty() ? QStringLiteral("宋体") : face);
    f.setPointSizeF(
        std::max<qreal>(1, rt::fontPointsFromHeight(o.attrs.value(u"font.height", QStringLiteral("-9")).toInt())));
    f.setWeight(QFont::Weight(std::clamp(o.attrs.value(u"font.weight", QStringLiteral("400")).toInt(), 100, 900)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return f;
}

// Whether a text shows whole in a box of that width, as it is aligned there
// (0 left, 1 right, 2 centred). A grid cuts a text whose advance is wider
// than its box at the box's edge, so the advance must fit; a text that fits
// is drawn unclipped, and its ink may then pass the edge only by the pixels
// of a glyph's edge that the metrics round up. *needs: the width the text
// would want.
inline bool inkFits(const QFontMetricsF& fm, const QString& text, qreal width, int alignment, qreal* needs,
                    bool advanceFits = true)
{
    const qreal advance = fm.horizontalAdvance(text);
    const QRectF ink = fm.tightBoundingRect(text);
    const qreal start = alignment == 1 ? width - advance : alignment == 2 ? (width - advance) / 2 : 0;
    *needs = std::max(advance, ink.right());
    if (advanceFits && advance > width + 0.5)
        return false;
    return start + ink.left() >= -2 && start + ink.right() <= width + 2;
}

// The texts of one grid's first page that are wider than their objects, the
// widest of each object.
inline QList<Clipped> clippedIn(const QString& window, const rt::DataWindow& dw)
{
    QHash<QString, Clipped> worst;
    const rt::DataStore& store = dw.dataStore();
    if (!store.hasLayout())
        return {};
    rt::DataStoreRenderSource source(store);
    rt::RenderOptions options;
    options.screen = true;
    rt::Renderer renderer(source, options);
    if (renderer.pageCount() < 1)
        return {};
    const rt::UnitMapper m;
    // Every row the grid holds, not only those in view: the widest value a
    // column takes must fit whenever it is scrolled to.
    QList<rt::PlacedObject> placed;
    for (int page = 0; page < renderer.pageCount(); ++page)
        placed += renderer.pageObjects(page);
    for (const rt::PlacedObject& po : std::as_const(placed)) {
        const QString kind = po.object->kind;
        if (kind != u"column" && kind != u"compute" && kind != u"text")
            continue;
        if (kind == u"column" && po.object->attrs.contains(u"checkbox.on"))
            continue;
        if (kShownElsewhere.contains(dw.dataObject() + u'.' + po.object->name()))
            continue;
        const QString text = renderer.objectText(po);
        if (text.trimmed().isEmpty() || text.contains(u'\n') || text.contains(u'\r'))
            continue;
        const QFont font = fontOf(*po.object);
        const QFontMetricsF fm(font);
        // A field's text stands inside its frame.
        const int border = po.object->attrs.value(u"border", QStringLiteral("0")).remove(u'"').toInt();
        const int frame = kind == u"text" ? 0 : (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
        const qreal width = m.x(po.rect.width()) - 2 * frame;
        // A box two lines high wraps its text instead.
        const qreal em = font.pointSizeF() * 96 / 72.0;
        if (m.y(po.rect.height()) >= 1.8 * 1.15 * em)
            continue;
        qreal needs = 0;
        if (inkFits(fm, text, width, po.object->attrs.value(u"alignment", QStringLiteral("0")).remove(u'"').toInt(),
                    &needs))
            continue;
        const QString where =
            QStringLiteral("%1 %2 (%3) %4").arg(window, dw.objectName(), dw.dataObject(), po.object->name());
        Clipped& c = worst[where];
        if (needs > c.needs) {
            c.where = where;
            c.text = text;
            c.needs = int(std::ceil(needs));
            c.has = int(width);
        }
    }
    return worst.values();
}

// Texts of one row of a tabular layout that run into the next text on
// their right (less than two pixels between their ink): "window grid
// (layout) left|right" with the two texts. A grid's lines part its cells.
inline QList<Clipped> touchingIn(const QString& window, const rt::DataWindow& dw)
{
    const rt::DataStore& store = dw.dataStore();
    if (!store.hasLayout() || store.layout()->root().text(u"processing").trimmed() == u"1")
        return {};
    rt::DataStoreRenderSource source(store);
    rt::RenderOptions options;
    options.screen = true;
    rt::Renderer renderer(source, options);
    const rt::UnitMapper m;
    struct Ink {
        QString name, text;
        qreal left, right, top, bottom;
    };
    QHash<QString, Clipped> worst;
    for (int page = 0; page < renderer.pageCount(); ++page) {
        QHash<QString, QList<Ink>> lines; // band and row
        for (const rt::PlacedObject& po : renderer.pageObjects(page)) {
            const QString kind = po.object->kind;
            if ((kind != u"column" && kind != u"compute") || po.object->attrs.contains(u"checkbox.on"))
                continue;
            const QString text = renderer.objectText(po);
            if (text.trimmed().isEmpty() || text.contains(u'\n'))
                continue;
            const QFontMetricsF fm(fontOf(*po.object));
            // The text stands inside a field's frame.
            const int border = po.object->attrs.value(u"border", QStringLiteral("0")).remove(u'"').toInt();
            const int frame = (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
            const qreal x = m.x(po.rect.left()) + frame, w = m.x(po.rect.width()) - 2 * frame;
            const qreal advance = fm.horizontalAdvance(text);
            const int alignment = po.object->attrs.value(u"alignment", QStringLiteral("0")).remove(u'"').toInt();
            const qreal start = x + (alignment == 1 ? w - advance : alignment == 2 ? (w - advance) / 2 : 0);
            const QRectF ink = fm.tightBoundingRect(text);
            lines[po.band + u'/' + QString::number(po.row)].append(
                {po.object->name(), text, std::max(x, start + ink.left()), std::min(x + w, start + ink.right()),
                 m.y(po.rect.top()), m.y(po.rect.bottom())});
        }
        for (QList<Ink>& line : lines) {
            std::sort(line.begin(), line.end(), [](const Ink& a, const Ink& b) { return a.left < b.left; });
            for (int i = 0; i + 1 < line.size(); ++i) {
                const Ink& a = line.at(i);
                const Ink& b = line.at(i + 1);
                if (b.top >= a.bottom || a.top >= b.bottom || b.left - a.right >= 2)
                    continue;
                const QString where = QStringLiteral("%1 %2 (%3) %4|%5")
                                          .arg(window, dw.objectName(), dw.dataObject(), a.name, b.name);
                Clipped& c = worst[where];
                c.where = where;
                c.text = a.text + QStringLiteral(" | ") + b.text;
                c.needs = 2;
                c.has = int(std::floor(b.left - a.right));
            }
        }
    }
    return worst.values();
}

// The figures a grid's summary shows with no caption anywhere in that band
// (a lone number under the rows reads as nothing): "window grid (layout) object".
inline QStringList uncaptionedSummaries(const QString& window, const rt::DataWindow& dw)
{
    const rt::DataStore& store = dw.dataStore();
    if (!store.hasLayout())
        return {};
    rt::DataStoreRenderSource source(store);
    rt::RenderOptions options;
    options.screen = true;
    rt::Renderer renderer(source, options);
    if (renderer.pageCount() < 1)
        return {};
    QStringList figures;
    bool captioned = false;
    for (const rt::PlacedObject& po : renderer.pageObjects(renderer.pageCount() - 1)) {
        if (po.band != u"summary")
            continue;
        const QString text = renderer.objectText(po).trimmed();
        if (text.isEmpty())
            continue;
        // A caption is a text, or a computed text with words in it ("合计：12").
        static const QRegularExpression words(QStringLiteral("\\p{L}"));
        if (po.object->kind == u"text" || text.contains(words))
            captioned = true;
        else if (po.object->kind == u"column" || po.object->kind == u"compute")
            figures << QStringLiteral("%1 %2 (%3) %4").arg(window, dw.objectName(), dw.dataObject(), po.object->name());
    }
    return captioned ? QStringList() : figures;
}

// The window's own captions (static texts on one line) wider than their boxes.
inline QList<Clipped> clippedCaptions(const QString& window, const QWidget& w)
{
    QList<Clipped> out;
    for (const rt::StaticText* st : w.findChildren<rt::StaticText*>()) {
        if (!st->isVisible() || st->wordWrap() || st->text().trimmed().isEmpty() || st->textFormat() == Qt::RichText)
            continue;
        QString text = st->text();
        text.remove(u'&');
        const Qt::Alignment a = st->alignment();
        const int alignment = (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
        const int has = st->contentsRect().width();
        qreal needs = 0;
        if (!inkFits(QFontMetricsF(st->font()), text, has, alignment, &needs, false))
            out.append({QStringLiteral("%1 %2").arg(window, st->objectName()), text, int(std::ceil(needs)), has});
    }
    return out;
}

// Every grid and caption of a window that shows, measured; grids counts the grids seen.
inline QList<Clipped> clippedInWindow(const QString& window, const QWidget& w, int* grids = nullptr)
{
    QList<Clipped> found = clippedCaptions(window, w);
    for (const rt::DataWindow* dw : w.findChildren<rt::DataWindow*>())
        if (dw->isVisible() && dw->width() > 40 && dw->height() > 40) {
            if (grids)
                ++*grids;
            found += clippedIn(window, *dw);
        }
    return found;
}

// The table a failing test prints: one line a text, sorted by where it stands.
inline QString clippedTable(QList<Clipped> found)
{
    std::sort(found.begin(), found.end(), [](const Clipped& a, const Clipped& b) { return a.where < b.where; });
    QString table;
    for (const Clipped& c : found)
        table += QStringLiteral("%1\t%2\tneeds %3 px, has %4\n").arg(c.where, c.text).arg(c.needs).arg(c.has);
    return table;
}

} // namespace shelltest
