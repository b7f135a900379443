#pragma once

#include "runtime/dw/rendersource.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>

namespace rt {

// A printed page in layout units: the paper and its margins.
struct PageGeometry {
    qreal width = 0;  // across, X units
    qreal height = 0; // down, Y units
    qreal marginLeft = 0;
    qreal marginTop = 0;
    qreal marginRight = 0;
    qreal marginBottom = 0;

    QRectF printable() const
    {
        return QRectF(marginLeft, marginTop, std::max<qreal>(0, width - marginLeft - marginRight),
                      std::max<qreal>(0, height - marginTop - marginBottom));
    }

    // A paper of the given size in millimetres, without margins.
    static PageGeometry fromMillimetres(qreal widthMm, qreal heightMm);
    // The layout's print properties: print.paper.size (paper codes of the
    // printer drivers; 0 = A4, 256 = custom), print.custompage.width and
    // .length (mm), print.orientation (1 landscape), print.margin.* (units;
    // absent margins are a quarter inch, as the original defaults).
    static PageGeometry fromLayout(const Layout& layout);

    // The paper as a report zoomed to `percent` sees it: every length times
    // 100/percent, so that drawing at the zoom fills the same paper.
    PageGeometry zoomedOut(qreal percent) const;
};

// Where the sheets side by side of a page of the layout begin, in X units,
// and where the last ends: each sheet holds what fits of the printable width
// and ends at the left edge of a row's, a group's or the summary's cell it
// would cut (one wider than a sheet is cut). Two edges at least.
QList<qreal> sheetEdges(const Layout& layout, const PageGeometry& geometry);
// How many sheets side by side a page of the layout needs on the
// geometry (sheetEdges). At least 1.
int pagesAcross(const Layout& layout, const PageGeometry& geometry);

// The paper size in millimetres for a driver's paper code; A4 for 0 and for
// codes nobody knows.
QSizeF paperSizeMillimetres(int paperCode);

// One band drawn on a page.
struct PageBand {
    enum Kind { Background, Header, GroupHeader, Detail, GroupTrailer, Summary, Footer, Foreground };
    Kind kind = Detail;
    QString band;     // the band name the objects carry: "detail", "header.1", "trailer.1", …
    int level = 0;    // group level of group bands
    int row = 0;      // the row its columns show; 0 when there is none
    int firstRow = 1; // the rows its aggregates cover
    int lastRow = 0;
    QRectF rect; // on the page, layout units, margins included
};

// Detail bands of consecutive rows one under another at one height, kept
// as their arithmetic instead of a band each: a long screen page lays out
// in constant time however many rows it holds.
struct DetailRun {
    int at = -1; // the index its first band takes among the page's bands
    int row = 0; // the row of its first band
    int count = 0;
    qreal left = 0, top = 0, width = 0, height = 0;

    PageBand band(int k) const;
    // The bands [first, second) of the run whose bottom is past `top` (at
    // or past with `edgeIn`) and whose top is at or above `bottom`.
    std::pair<int, int> span(qreal top, qreal bottom, bool edgeIn) const;
};

struct Page {
    int firstRow = 0; // detail rows on the page; 0 when none
    int lastRow = 0;
    QList<PageBand> bands; // in drawing order, the run's left out
    DetailRun run;         // none unless asked for (Pagination::compute)

    // Every band, the run's among them: band(i) for i < bandCount().
    int bandCount() const { return int(bands.size()) + run.count; }
    PageBand band(int i) const
    {
        if (run.count == 0 || i < run.at)
            return bands.at(i);
        if (i < run.at + run.count)
            return run.band(i - run.at);
        return bands.at(i - run.count);
    }
};

// Which rows and bands go on which page. Header and footer on every page,
// group headers and trailers where the by-columns change, the summary after
// the last row, the foreground and background over the whole printable
// area. Grid, tabular and free form stack one detail band per row; the
// label style (processing=2) puts label.columns × label.rows detail bands
// on a page.
class Pagination {
public:
    // The height of a band on a row when it differs from the layout's (a
    // band that grows with a nested report). Return < 0 for the layout's.
    using BandHeight = std::function<qreal(const QString& band, int row)>;

    // With `detailRuns`, a page of equal detail bands and nothing between
    // them (no groups, no heights of their own, not labels) that fits
    // whole on one page keeps them as its run.
    static Pagination compute(const RenderSource& source, const PageGeometry& geometry,
                              const BandHeight& bandHeight = {}, bool detailRuns = false);
    // The layout's definition as one page `width` units wide, without
    // margins or rows: every band once, top to bottom (header, group
    // headers from level 1 in, detail, group trailers from the innermost
    // level out, summary, footer), each followed by a gap of `gap` units
    // (where a designer draws the band's bar). Background and foreground
    // cover the whole page.
    static Pagination definition(const Layout& layout, qreal width, qreal gap = 60);

    int pageCount() const { return int(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(index); }
    const QList<Page>& pages() const { return m_pages; }
    const PageGeometry& geometry() const { return m_geometry; }
    // 0-based page that holds a row's detail band; -1 when none does.
    int pageOfRow(int row) const;

private:
    PageGeometry m_geometry;
    QList<Page> m_pages;
};

// Height of a band of the layout in Y units: the fixed bands from their
// statements, group bands from their group's header.height/trailer.height.
qreal layoutBandHeight(const Layout& layout, const QString& band);

} // namespace rt
