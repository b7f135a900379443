/*
 * Places the bands of a layout on pages, in layout units. PageGeometry turns print properties into
 * a page size with margins, and sheetEdges finds where content wider than that is cut into sheets
 * side by side. Pagination::compute walks the rows of a RenderSource and returns pages of bands
 * with their rectangles. It has three ways: a grid of labels, one page whose rows a single
 * DetailRun describes, or a run of group, detail and summary bands broken into pages.
 * Pagination::definition stacks the bands once, without data. Heights the caller does not give
 * come from layoutBandHeight.
 */
#include "runtime/dw/pagination.h"

#include "runtime/core/units.h"

#include <QList>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace rt {

namespace {

// Goes by way of screen pixels, 25.4 mm making ScreenDpi of them. The axis matters because units
// are converted separately for each direction.
qreal mmToUnits(qreal mm, Axis axis) { return pixelsToUnitsF(mm / 25.4 * ScreenDpi, axis); }

// A band waiting for its place: its rectangle is filled in when the pages are broken. newPage asks
// for a break before it.
struct Item {
    PageBand band;
    qreal height = 0;
    bool newPage = false;
};

} // namespace

QSizeF paperSizeMillimetres(int paperCode)
{
    // The codes are the Windows paper numbers QPageSize knows, 9 being A4. 256 means a size of the
    // layout's own, which fromLayout reads; here it gives A4, as do 0, negative and unknown codes.
    if (paperCode > 0 && paperCode != 256) {
        const QPageSize::PageSizeId id = QPageSize::id(paperCode);
        if (id != QPageSize::Custom) {
            const QSizeF s = QPageSize::size(id, QPageSize::Millimeter);
            if (s.isValid() && !s.isEmpty())
                return s;
        }
    }
    return QPageSize::size(QPageSize::A4, QPageSize::Millimeter);
}

PageGeometry PageGeometry::fromMillimetres(qreal widthMm, qreal heightMm)
{
    PageGeometry g;
    g.width = mmToUnits(widthMm, Axis::X);
    g.height = mmToUnits(heightMm, Axis::Y);
    return g;
}

PageGeometry PageGeometry::fromLayout(const Layout& layout)
{
    const int code = layout.root().integer(u"print.paper.size", 0);
    QSizeF mm = paperSizeMillimetres(code);
    if (code == 256) {
        const qreal w = layout.root().number(u"print.custompage.width", 0);
        const qreal h = layout.root().number(u"print.custompage.length", 0);
        // Both measures have to be positive; with one missing or zero the page stays A4.
        if (w > 0 && h > 0)
            mm = QSizeF(w, h);
    }
    const int orientation = layout.root().integer(u"print.orientation", 0);
    // 1 puts the long side across, 2 the short side, and any other value keeps the paper as it is:
    // A4 with 1 becomes 297 by 210 mm. A size that already lies the right way is not turned.
    if ((orientation == 1 && mm.width() < mm.height()) || (orientation == 2 && mm.width() > mm.height()))
        mm.transpose();
    PageGeometry g = fromMillimetres(mm.width(), mm.height());
    // A quarter inch: 24 screen pixels each way.
    const qreal defaultX = pixelsToUnitsF(24, Axis::X);
    const qreal defaultY = pixelsToUnitsF(24, Axis::Y);
    // Margins are read in layout units and belong to the page as turned above. A missing one gets
    // the quarter inch, a negative one becomes 0.
    g.marginLeft = std::max<qreal>(0, layout.root().number(u"print.margin.left", defaultX));
    g.marginRight = std::max<qreal>(0, layout.root().number(u"print.margin.right", defaultX));
    g.marginTop = std::max<qreal>(0, layout.root().number(u"print.margin.top", defaultY));
    g.marginBottom = std::max<qreal>(0, layout.root().number(u"print.margin.bottom", defaultY));
    return g;
}

PageGeometry PageGeometry::zoomedOut(qreal percent) const
{
    // Written as a negation so that NaN is caught along with 0 and negative values; all of them
    // leave the geometry unchanged.
    if (!(percent > 0) || percent == 100)
        return *this;
    // At 50 percent the factor is 2: a page of 1000 by 1400 units becomes 2000 by 2800 and holds
    // twice as much each way. The margins grow along, so they keep their share of the page.
    const qreal f = 100.0 / percent;
    PageGeometry g = *this;
    g.width *= f;
    g.height *= f;
    g.marginLeft *= f;
    g.marginTop *= f;
    g.marginRight *= f;
    g.marginBottom *= f;
    return g;
}

// Returns rising x positions from 0 to the right end of the content, one more than there are
// sheets. With 1000 printable units, content up to 1800 and a cell from 900 to 1100, the first cut
// moves from 1000 to 900 and the edges are 0, 900 and 1800.
QList<qreal> sheetEdges(const Layout& layout, const PageGeometry& geometry)
{
    const qreal printable = geometry.printable().width();
    qreal right = 0;
    // The cells a sheet's edge must not cut: a row's, a group's and the
    // summary's objects (a heading over several columns, a title across the
    // page do not decide), each narrower than a sheet.
    QList<std::pair<qreal, qreal>> cells;
    for (const LayoutObject& o : layout.objects()) {
        // An object hidden by a plain 0 takes no room. One with an expression counts even if its
        // default is 0, since the expression may show it for some rows.
        if (o.attrs.number(u"visible", 1) == 0 && !isPropertyExpression(o.attrs.value(u"visible")))
            continue;
        if (o.kind == u"line") {
            right = std::max({right, o.attrs.number(u"x1", 0), o.attrs.number(u"x2", 0)});
            continue;
        }
        if (!o.attrs.contains(u"width"))
            continue;
        const qreal x = o.attrs.number(u"x", 0), w = o.attrs.number(u"width", 0);
        right = std::max(right, x + w);
        const QString band = o.band().toLower();
        if ((band == u"detail" || band == u"summary" || band.startsWith(u"trailer.")) && w > 0 && w <= printable)
            cells.append({x, x + w});
    }
    QList<qreal> edges{0};
    // Without a printable width the loop below would never get ahead, so everything goes on one
    // sheet at least 1 unit wide.
    if (printable <= 0)
        return edges << std::max<qreal>(right, 1);
    // A unit of slack: layouts are drawn to fill the paper exactly.
    while (right - 1 > edges.last() + printable) {
        const qreal from = edges.last();
        qreal cut = from + printable;
        // Back to the left edge of a cell it would cut, until it cuts none.
        for (bool moved = true; moved;) {
            moved = false;
            // Moving the cut to one cell's left edge may put it inside another, hence the repeated
            // passes. Half a unit of tolerance lets cells touch the cut, and a cell has to begin
            // right of the sheet's start, so each sheet keeps some width.
            for (const auto& [l, r] : cells)
                if (l < cut - 0.5 && r > cut + 0.5 && l > from) {
                    cut = l;
                    moved = true;
                }
        }
        edges << cut;
    }
    // The last sheet is at least 1 unit wide, so an empty layout gives the edges 0 and 1 and
    // pagesAcross answers 1.
    return edges << std::max(right, edges.last() + 1);
}

int pagesAcross(const Layout& layout, const PageGeometry& geometry)
{
    return int(sheetEdges(layout, geometry).size()) - 1;
}

// Takes a plain band name or a group band: 'header.2' reads 'header.height' from the group of
// level 2. An absent band or group and a negative height give 0.
qreal layoutBandHeight(const Layout& layout, const QString& band)
{
    const qsizetype dot = band.indexOf(u'.');
    if (dot > 0) {
        const QStringView kind = QStringView(band).left(dot);
        const LayoutGroup* g = layout.group(QStringView(band).mid(dot + 1).toInt());
        if (!g)
            return 0;
        const QString attr = kind.compare(u"header", Qt::CaseInsensitive) == 0 ? QStringLiteral("header.height")
                                                                               : QStringLiteral("trailer.height");
        return std::max<qreal>(0, g->attrs.number(attr, 0));
    }
    const LayoutBand* b = layout.band(band);
    return b ? std::max<qreal>(0, b->attrs.number(u"height", 0)) : 0;
}

// k counts from 0 within the run, so k = 0 is the run's first row. The top is multiplied out
// rather than summed, which keeps rounding errors from piling up over many rows.
PageBand DetailRun::band(int k) const
{
    PageBand b;
    b.band = QStringLiteral("detail");
    b.row = row + k;
    b.rect = QRectF(left, top + k * height, width, height);
    return b;
}

// Gives the half-open range of bands that meet from..to. With top 0, height 20 and ten bands, 40
// to 60 gives {2, 4}: band 3 counts though it merely begins at 60. Band 1, which ends at 40, joins
// in when edgeIn is set, giving {1, 4}.
std::pair<int, int> DetailRun::span(qreal from, qreal to, bool edgeIn) const
{
    if (count <= 0 || !(height > 0))
        return {0, 0};
    auto above = [&](int k) {
        const qreal b = top + (k + 1) * height;
        return edgeIn ? b < from : b <= from;
    };
    auto below = [&](int k) { return top + k * height > to; };
    // A guess from the arithmetic, made exact by the tests themselves.
    auto guess = [&](qreal y, int extra) {
        // The guess starts a band or two outside the range, and the loops below correct it in a
        // few steps, however long the run is. An infinite position is clamped to an end, as
        // converting it to int would be undefined.
        const qreal k = std::floor((y - top) / height) + extra;
        return int(std::clamp<qreal>(std::isfinite(k) ? k : (k > 0 ? count : 0), 0, count));
    };
    int first = guess(from, -1);
    while (first < count && above(first))
        ++first;
    while (first > 0 && !above(first - 1))
        --first;
    int last = std::max(first, guess(to, 2));
    while (last > first && below(last - 1))
        --last;
    while (last < count && !below(last))
        ++last;
    return {first, last};
}

int Pagination::pageOfRow(int row) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // firstRow is 0 on a page without detail rows, such as one holding just a trailer or the
        // summary; such pages are passed over. The result counts from 0, with -1 for a row on no
        // page.
        if (m_pages[i].firstRow > 0 && row >= m_pages[i].firstRow && row <= m_pages[i].lastRow)
            return i;
    }
    return -1;
}

Pagination Pagination::compute(const RenderSource& source, const PageGeometry& geometry, const BandHeight& bandHeight,
                               bool detailRuns)
{
    Pagination p;
    p.m_geometry = geometry;
    const Layout& layout = source.layout();
    const int rows = source.rowCount();
    // A band's height in the layout is read once per pagination: parsing it
    // for every row is most of a long grid's pagination.
    // A layout has a handful of bands: a short list beats hashing the name.
    QList<std::pair<QString, qreal>> layoutHeights;
    auto height = [&](const QString& band, int row) {
        if (bandHeight) {
            // A negative answer from the caller means that it has no height for this band, and the
            // layout's is used.
            const qreal h = bandHeight(band, row);
            if (h >= 0)
                return h;
        }
        for (const auto& [name, h] : layoutHeights)
            if (name == band)
                return h;
        const qreal h = layoutBandHeight(layout, band);
        layoutHeights.append({band, h});
        return h;
    };

    const QRectF area = geometry.printable();
    const QString header = QStringLiteral("header");
    const QString footer = QStringLiteral("footer");
    // Header and footer are measured once, for row 0, and keep that height on each page; so the
    // body has the same top and bottom throughout.
    const qreal headerHeight = height(header, 0);
    const qreal footerHeight = height(footer, 0);
    const qreal bodyTop = area.top() + headerHeight;
    const qreal bodyBottom = area.bottom() - footerHeight;
    // Summed heights carry rounding errors; without this allowance a band that fills the body
    // exactly could slip to the next page.
    constexpr qreal eps = 1e-6;

    // Finishes a page around its body bands.
    auto finish = [&](QList<PageBand>&& body, int first, int last, int fallbackRow) {
        Page page;
        page.firstRow = first;
        page.lastRow = last;
        // The header shows the page's first detail row and the footer its last. A page without
        // detail rows uses fallbackRow for both.
        const int top = first > 0 ? first : fallbackRow;
        const int bottom = last > 0 ? last : fallbackRow;
        auto whole = [&](PageBand::Kind kind, const QString& band, int row, QRectF rect) {
            PageBand b;
            b.kind = kind;
            b.band = band;
            b.row = row;
            b.rect = rect;
            page.bands.append(b);
        };
        // The order is relied on: background and header come first, so the body starts at index 2,
        // the place DetailRun's at names.
        whole(PageBand::Background, QStringLiteral("background"), top, area);
        whole(PageBand::Header, header, top, QRectF(area.left(), area.top(), area.width(), headerHeight));
        page.bands.reserve(body.size() + 4);
        std::move(body.begin(), body.end(), std::back_inserter(page.bands));
        whole(PageBand::Footer, footer, bottom,
              QRectF(area.left(), area.bottom() - footerHeight, area.width(), footerHeight));
        whole(PageBand::Foreground, QStringLiteral("foreground"), top, area);
        p.m_pages.append(std::move(page));
    };

    if (layout.root().integer(u"processing", 0) == 2) {
        // Labels: a grid of detail bands, across then down unless label.topdown.
        qreal contentWidth = 0;
        for (const LayoutObject& o : layout.objects()) {
            if (o.band().compare(u"detail", Qt::CaseInsensitive) == 0)
                contentWidth = std::max(contentWidth, o.attrs.number(u"x", 0) + o.attrs.number(u"width", 0));
        }
        const qreal w =
            std::max<qreal>(1, layout.root().number(u"label.width", contentWidth > 0 ? contentWidth : area.width()));
        // The height for row 1 stands for all labels when the layout names none, as the grid needs
        // cells of one size.
        const qreal h = std::max<qreal>(1, layout.root().number(u"label.height", height(QStringLiteral("detail"), 1)));
        const qreal sx = std::max<qreal>(0, layout.root().number(u"label.columns.spacing", 0));
        const qreal sy = std::max<qreal>(0, layout.root().number(u"label.rows.spacing", 0));
        // What fits, for a layout that names no count; a page holds far
        // fewer labels than the bound.
        auto fitting = [](qreal n) { return int(std::clamp<qreal>(std::floor(n), 1, 1000)); };
        // n labels need n widths but n - 1 gaps, so one gap is added to the space: 1000 units with
        // labels of 300 and gaps of 50 give 1050 / 350 = 3. The lower bound of 1 also keeps
        // perPage above 0, or the page loop would not advance.
        const int across =
            std::clamp(layout.root().integer(u"label.columns", fitting((area.width() + sx) / (w + sx))), 1, 1000);
        const int down =
            std::clamp(layout.root().integer(u"label.rows", fitting((bodyBottom - bodyTop + sy) / (h + sy))), 1, 1000);
        const bool topDown = layout.root().flag(u"label.topdown");
        const int perPage = across * down;
        // Without rows the loop still runs once and makes one page with no labels on it.
        for (int first = 1; first <= std::max(rows, 1); first += perPage) {
            QList<PageBand> body;
            const int last = std::min(rows, first + perPage - 1);
            for (int r = first; r <= last; ++r) {
                const int i = r - first;
                const int col = topDown ? i / down : i % across;
                const int line = topDown ? i % down : i / across;
                PageBand b;
                b.band = QStringLiteral("detail");
                b.row = r;
                b.rect = QRectF(area.left() + col * (w + sx), bodyTop + line * (h + sy), w, h);
                body.append(b);
            }
            finish(std::move(body), rows > 0 ? first : 0, rows > 0 ? last : 0, rows > 0 ? first : 0);
        }
        return p;
    }

    // The body as one run of bands.
    QList<int> levels;
    for (const LayoutGroup& g : layout.groups())
        levels.append(g.level);
    // Sorted so that headers open from the lowest level up and trailers, walked in reverse, close
    // in the opposite order, which nests the groups.
    std::sort(levels.begin(), levels.end());
    const QString detail = QStringLiteral("detail");
    // Without heights of their own every detail band is the layout's.
    const qreal detailHeight = bandHeight ? -1 : height(detail, 0);
    // Rows of one height that fit on a single page with the summary need no PageBand each: the run
    // describes them all. Such a page has no detail bands in its list, so readers must look at run
    // as well. Groups, or heights from the caller, rule this out.
    if (detailRuns && levels.isEmpty() && detailHeight > 0 && rows > 0) {
        const qreal rowsBottom = bodyTop + rows * detailHeight;
        const qreal summaryHeight = height(QStringLiteral("summary"), rows);
        if (rowsBottom <= bodyBottom + eps && rowsBottom + summaryHeight <= bodyBottom + eps) {
            QList<PageBand> body;
            if (summaryHeight > 0) {
                PageBand s;
                s.kind = PageBand::Summary;
                s.band = QStringLiteral("summary");
                s.row = rows;
                s.rect = QRectF(area.left(), rowsBottom, area.width(), summaryHeight);
                body.append(s);
            }
            finish(std::move(body), 1, rows, rows);
            DetailRun& run = p.m_pages.last().run;
            run.at = 2; // after the background and the header
            run.row = 1;
            run.count = rows;
            run.left = area.left();
            run.top = bodyTop;
            run.width = area.width();
            run.height = detailHeight;
            return p;
        }
    }
    QList<Item> items;
    items.reserve(rows + 1);
    QHash<int, int> groupFirst; // level -> first row of the open group
    for (int r = 1; r <= rows; ++r) {
        for (int level : levels) {
            // Each level is asked on its own, so the source has to report an inner group as
            // starting wherever an outer one does; otherwise the inner group runs on across the
            // outer break.
            if (!source.isGroupStart(level, r))
                continue;
            int end = r;
            while (end < rows && !source.isGroupStart(level, end + 1))
                ++end;
            groupFirst[level] = r;
            Item it;
            it.band.kind = PageBand::GroupHeader;
            it.band.band = QStringLiteral("header.%1").arg(level);
            it.band.level = level;
            it.band.row = r;
            it.band.firstRow = r;
            it.band.lastRow = end;
            it.height = height(it.band.band, r);
            const LayoutGroup* g = layout.group(level);
            // Row 1 never asks for a break, or an inner group's header would part from the outer
            // header just placed on the first page.
            it.newPage = r > 1 && g && g->attrs.flag(u"newpage");
            items.append(std::move(it));
        }
        Item d;
        // The kind stays at PageBand's default; the page loop below tests for Detail, so that
        // default has to be Detail.
        d.band.band = detail;
        d.band.row = r;
        d.height = detailHeight >= 0 ? detailHeight : height(detail, r);
        items.append(std::move(d));
        for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
            // A trailer follows the last row of its group: with groups starting at rows 1 and 4 of
            // 5, it comes after row 3 covering 1 to 3, and after row 5 covering 4 to 5.
            if (r < rows && !source.isGroupStart(*level, r + 1))
                continue;
            Item it;
            it.band.kind = PageBand::GroupTrailer;
            it.band.band = QStringLiteral("trailer.%1").arg(*level);
            it.band.level = *level;
            it.band.row = r;
            it.band.firstRow = groupFirst.value(*level, 1);
            it.band.lastRow = r;
            it.height = height(it.band.band, r);
            items.append(std::move(it));
        }
    }
    {
        Item s;
        s.band.kind = PageBand::Summary;
        s.band.band = QStringLiteral("summary");
        s.band.row = rows;
        s.height = height(s.band.band, rows);
        if (s.height > 0)
            items.append(s);
    }

    QList<PageBand> body;
    body.reserve(items.size()); // the screen's one page takes them all
    // first and last belong to the current page and start again at 0. lastShown lives across
    // pages, so a page with only trailers or the summary still has a row for its header and
    // footer.
    int first = 0, last = 0, lastShown = rows > 0 ? 1 : 0;
    qreal y = bodyTop;
    for (Item& it : items) {
        // A break needs something on the page already. A band taller than the body thus gets a
        // page and runs over its end, instead of producing empty pages for ever. Bands are not
        // split: in a body of 100, rows of 30 end at 90 and the fourth moves on.
        if (!body.isEmpty() && (it.newPage || y + it.height > bodyBottom + eps)) {
            finish(std::move(body), first, last, lastShown);
            body = QList<PageBand>();
            first = last = 0;
            y = bodyTop;
        }
        it.band.rect = QRectF(area.left(), y, area.width(), it.height);
        y += it.height;
        if (it.band.kind == PageBand::Detail) {
            if (first == 0)
                first = it.band.row;
            last = it.band.row;
            lastShown = last;
        }
        body.append(std::move(it.band));
    }
    // Even with no rows and no summary one page comes out, with its header and footer.
    if (!body.isEmpty() || p.m_pages.isEmpty())
        finish(std::move(body), first, last, lastShown);
    return p;
}

// Shows the bands as designed, on one page, with row 0 throughout. Bands of height 0 are kept,
// unlike an empty summary in compute.
Pagination Pagination::definition(const Layout& layout, qreal width, qreal gap)
{
    Pagination p;
    QList<int> levels;
    for (const LayoutGroup& g : layout.groups())
        levels.append(g.level);
    std::sort(levels.begin(), levels.end());
    QList<PageBand> body;
    qreal y = 0;
    auto add = [&](PageBand::Kind kind, const QString& band, int level) {
        PageBand b;
        b.kind = kind;
        b.band = band;
        b.level = level;
        b.row = 0;
        const qreal h = layoutBandHeight(layout, band);
        b.rect = QRectF(0, y, width, h);
        // The gap follows the footer too: heights 50, 30, 0 and 20 for header, detail, summary and
        // footer with a gap of 10 put their tops at 0, 60, 100 and 110 and make the page 140 high.
        y += h + gap;
        body.append(b);
    };
    add(PageBand::Header, QStringLiteral("header"), 0);
    for (int level : levels)
        add(PageBand::GroupHeader, QStringLiteral("header.%1").arg(level), level);
    add(PageBand::Detail, QStringLiteral("detail"), 0);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        add(PageBand::GroupTrailer, QStringLiteral("trailer.%1").arg(*level), *level);
    add(PageBand::Summary, QStringLiteral("summary"), 0);
    add(PageBand::Footer, QStringLiteral("footer"), 0);
    p.m_geometry.width = width;
    p.m_geometry.height = y;
    // Taken after the last band is added, since background and foreground span the whole stack.
    const QRectF all(0, 0, width, y);
    Page page;
    PageBand back;
    back.kind = PageBand::Background;
    back.band = QStringLiteral("background");
    back.rect = all;
    page.bands.append(back);
    page.bands.append(body);
    PageBand fore = back;
    fore.kind = PageBand::Foreground;
    fore.band = QStringLiteral("foreground");
    page.bands.append(fore);
    p.m_pages.append(page);
    return p;
}

} // namespace rt
