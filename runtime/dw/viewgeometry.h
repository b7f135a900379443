#pragma once

#include <QString>
#include <optional>

namespace rt {

class Layout;

// What the screen control lays its one long page out from, in layout units:
// the fixed bands, what one row takes, and how wide the content reaches.
// The renderer paginates that page; this only says how big it must be.
struct ViewGeometry {
    qreal header = 0;
    qreal footer = 0;
    qreal detail = 0;
    qreal summary = 0;
    qreal perRow = 0;       // the detail band and every group's header and trailer
    qreal contentRight = 0; // right edge of the rightmost object, lines too
    bool grid = false;      // processing=1

    static ViewGeometry of(const Layout& layout);

    // The page's width for a viewport that many units wide: the content and
    // a small margin, at least the viewport.
    qreal pageWidth(qreal viewportWidth) const;
    // The body's height for a number of rows: every row's bands and the
    // summary, at least the body of the viewport.
    qreal bodyHeight(int rows, qreal viewportBody) const;
};

// The layout edit that widens a heading to newWidth (whole units): the
// heading, its column ("<col>_t" heads <col>, else the detail object under
// it) by as much, and every object right of the heading moved along.
// nullopt when the layout has no such heading; an empty command when the
// width does not change.
std::optional<QString> columnResizeCommand(const Layout& layout, const QString& header, qreal newWidth);

} // namespace rt
