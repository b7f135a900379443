/*
 * Works out from a layout how big its long screen page must be, and builds the command text that
 * resizes a heading with its column and neighbours. Neither changes the layout: the caller gets
 * numbers or commands.
 */
#include "runtime/dw/viewgeometry.h"

#include "runtime/dw/layout.h"
#include "runtime/dw/pagination.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace rt {

ViewGeometry ViewGeometry::of(const Layout& l)
{
    ViewGeometry g;
    g.header = layoutBandHeight(l, QStringLiteral("header"));
    g.footer = layoutBandHeight(l, QStringLiteral("footer"));
    g.detail = layoutBandHeight(l, QStringLiteral("detail"));
    g.summary = layoutBandHeight(l, QStringLiteral("summary"));
    g.grid = l.root().number(u"processing") == 1;
    for (const LayoutObject& o : l.objects()) {
        const qreal right = o.kind == u"line" ? std::max(o.attrs.number(u"x1"), o.attrs.number(u"x2"))
                                              : o.attrs.number(u"x") + o.attrs.number(u"width");
        g.contentRight = std::max(g.contentRight, right);
    }
    // Each row is charged for every group's header and trailer, as if it opened and closed all
    // groups: detail 80 with one group of 90 and 20 makes 190.
    g.perRow = g.detail;
    for (const LayoutGroup& group : l.groups())
        g.perRow += layoutBandHeight(l, QStringLiteral("header.%1").arg(group.level))
            + layoutBandHeight(l, QStringLiteral("trailer.%1").arg(group.level));
    return g;
}

qreal ViewGeometry::pageWidth(qreal viewportWidth) const { return std::max(contentRight + 4, viewportWidth); }

qreal ViewGeometry::bodyHeight(int rows, qreal viewportBody) const
{
    return std::max<qreal>(rows * perRow + summary + 4, viewportBody);
}

std::optional<QString> columnResizeCommand(const Layout& l, const QString& header, qreal newWidth)
{
    const LayoutObject* h = l.object(header);
    if (!h)
        return std::nullopt;
    const qreal oldX = h->attrs.number(u"x"), oldW = h->attrs.number(u"width");
    // Rounded before comparing, so 200.3 over an old 200 gives the empty command.
    newWidth = std::max<qreal>(0, std::round(newWidth));
    const qreal delta = newWidth - oldW;
    if (delta == 0)
        return QString();
    const LayoutObject* col = nullptr;
    if (header.endsWith(u"_t", Qt::CaseInsensitive))
        col = l.object(QStringView(header).left(header.size() - 2));
    if (!col) {
        for (const LayoutObject& o : l.objects()) {
            // Failing a match by name, the first detail object starting less than 8 units from the
            // heading's left edge counts as its column.
            if (o.band().compare(u"detail", Qt::CaseInsensitive) == 0 && std::abs(o.attrs.number(u"x") - oldX) < 8) {
                col = &o;
                break;
            }
        }
    }
    // The old edge decides what moves: a heading at 100, 50 wide, set to 80 shifts objects from
    // 146 on by 30.
    const qreal right = oldX + oldW;
    QStringList cmds;
    cmds << QStringLiteral("%1.width=%2").arg(h->name()).arg(newWidth);
    if (col && !col->name().isEmpty())
        cmds << QStringLiteral("%1.width=%2")
                    .arg(col->name())
                    .arg(std::max<qreal>(0, col->attrs.number(u"width") + delta));
    for (const LayoutObject& o : l.objects()) {
        // Lines are placed by x1 and x2, not x, and commands address objects by name.
        if (&o == h || &o == col || o.name().isEmpty() || o.kind == u"line")
            continue;
        const qreal x = o.attrs.number(u"x");
        if (x >= right - 4)
            cmds << QStringLiteral("%1.x=%2").arg(o.name()).arg(x + delta);
    }
    return cmds.join(u' ');
}

} // namespace rt
