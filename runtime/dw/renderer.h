#pragma once

#include "runtime/dw/pagination.h"
#include "runtime/dw/rendersource.h"

#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace rt {

// An object as it stands on one page: its place in layout units on the
// page (margins included) and the row whose values it shows.
struct PlacedObject {
    const LayoutObject* object = nullptr;
    QString band;
    int row = 0;
    RenderScope scope;
    QRectF rect; // x, y, width, height after property expressions
    QLineF line; // lines: x1 y1 x2 y2
};

struct RenderOptions {
    // Drawing for the screen rather than for paper (a preview is paper):
    // grid.lines 2 shows the grid lines on screen only, 3 on paper only, and
    // system colour codes follow the desktop's palette instead of the light
    // scheme of paper.
    bool screen = false;
    // The source of a nested report object on a row of the outer layout;
    // null draws the report's frame only.
    std::function<std::shared_ptr<RenderSource>(const LayoutObject& report, int row)> nestedSource;
    // The layout's definition instead of its rows (a designer's page):
    // Pagination::definition with definitionGap between the bands, the
    // geometry's width; hidden objects drawn, a column shows its name and a
    // computed field its expression.
    bool definition = false;
    qreal definitionGap = 60;
    // Objects the drawing leaves out (a view that hides some for a while).
    std::function<bool(const LayoutObject&)> leaveOut;
    // Equal detail bands kept as a run (Pagination::compute): for a view
    // that asks for the bands it shows, never for paper.
    bool detailRuns = false;
};

// Maps layout units onto a device: 32 units across are 7 pixels and 4 down
// 1 pixel at 96 dpi, scaled by the device's resolution and the zoom.
struct UnitMapper {
    qreal sx = 7.0 / 32.0; // device pixels per X unit
    qreal sy = 0.25;       // device pixels per Y unit
    qreal zoom = 1.0;      // 1 = 100 %
    qreal dpiY = 96;

    static UnitMapper forDevice(qreal dpiX, qreal dpiY, qreal zoomPercent);
    qreal x(qreal units) const { return units * sx; }
    qreal y(qreal units) const { return units * sy; }
    QPointF point(QPointF units) const { return QPointF(x(units.x()), y(units.y())); }
    // Edges rounded to whole device pixels, so neighbouring objects meet.
    QRectF rect(const QRectF& units) const;
};

// The band renderer: pages of a source at a page geometry, drawn onto any
// painter (widget, image, PDF or printer). Pages count from 0 here;
// page() in expressions counts from 1.
class Renderer {
public:
    explicit Renderer(const RenderSource& source, RenderOptions options = {});
    ~Renderer();

    // The page geometry; by default the layout's print properties.
    void setGeometry(const PageGeometry& geometry);
    const PageGeometry& geometry() const { return m_geometry; }

    // Computes the pages again (after the rows or the layout changed).
    void paginate();
    const Pagination& pagination() const;
    int pageCount() const { return pagination().pageCount(); }

    // The objects drawn on a page, in drawing order, hidden ones left out.
    QList<PlacedObject> pageObjects(int pageIndex) const;
    // The same for one sheet as it prints (see pagesAcross): its page's
    // objects, page() and pageCount() counting sheets.
    QList<PlacedObject> sheetObjects(int sheet) const;
    // The objects of one band of a page (pagination().page(i).bands).
    QList<PlacedObject> bandObjects(int pageIndex, const PageBand& band) const;
    // Forgets what was drawn from the items (nested reports, pictures) but
    // keeps the pages: after an edit that moves no group break and grows no
    // band.
    void dropItemCaches();
    // Whether bands grow with their content (nested reports that size
    // themselves): then an edit may move the pages.
    bool bandsGrow() const;

    // The text an object shows on its row: a text's text, a column's item
    // through its code table and display format, a computed field's value
    // in its format. "" for the other kinds.
    QString objectText(const PlacedObject& object) const;

    // Size of a page on a device in pixels.
    QSizeF pageSizePixels(qreal dpiX, qreal dpiY, qreal zoomPercent = 100) const;

    // Draws one page with the paper's top left corner at the painter's
    // origin, at the device's resolution and the given zoom (percent),
    // wider than the paper if the layout is (renderSheet cuts it in sheets).
    void renderPage(QPainter& painter, int pageIndex, qreal zoomPercent = 100) const;
    // Like renderPage, but only the bands that reach into `visibleUnits`
    // (layout units on the page) are drawn: what a scrolled view shows of a
    // tall page, without the cost of the rows it does not show.
    void renderRange(QPainter& painter, int pageIndex, const QRectF& visibleUnits, qreal zoomPercent = 100) const;

    // Pages across: a layout wider than the printable width goes on that
    // many sheets side by side, each showing the next slice of every band.
    // Sheets count page by page, across first: sheet = page * across + slice.
    int pagesAcross() const;
    // Where a sheet's slice of the bands begins (rt::sheetEdges), X units.
    qreal sheetLeft(int slice) const;
    int sheetCount() const { return pageCount() * pagesAcross(); }
    // The page a sheet belongs to.
    int pageOfSheet(int sheet) const { return sheet / pagesAcross(); }
    void renderSheet(QPainter& painter, int sheet, qreal zoomPercent = 100) const;

    // Detail bands drawn by all renderers since the last reset: lets a test
    // see how much a paint touched.
    static qint64 paintedDetailBands();
    static void resetPaintedDetailBands();

    // A page as an image at 96 dpi (what a preview shows), white paper; a
    // null image past MaxImagePixels.
    QImage renderImage(int pageIndex, qreal zoomPercent = 100) const;

    // Every sheet onto a paged device (PDF writer or printer), whose page is
    // set to the paper size without margins. With a zoom the geometry is the
    // paper zoomed out (PageGeometry::zoomedOut) and the paper is the
    // geometry times the zoom. `beforeSheet(sheet, sheets)` runs before each
    // sheet; false from it stops the job. False when nothing could be
    // drawn (the device does not open) or the job was stopped.
    bool print(QPagedPaintDevice& device, qreal zoomPercent = 100,
               const std::function<bool(int sheet, int sheets)>& beforeSheet = {}) const;

private:
    struct Cache;
    const QList<qreal>& sheetEdges() const;
    QList<PlacedObject> placeBand(const PageBand& band, const RenderScope& scope) const;
    // slice: the sheet across of the page (renderSheet); -1 the whole page.
    void paint(QPainter& painter, int pageIndex, qreal zoomPercent, const QRectF* visibleUnits, int slice = -1) const;
    // slice: the sheet across being drawn (0 when the whole page or none).
    RenderScope scopeOf(int pageIndex, const PageBand& band, int slice = 0) const;
    void paintBand(QPainter& p, const UnitMapper& m, const PageBand& band, const RenderScope& scope) const;
    void paintGridLines(QPainter& p, const UnitMapper& m, const PageBand& band) const;
    void paintObject(QPainter& p, const UnitMapper& m, const PlacedObject& o) const;
    void paintNested(QPainter& p, const UnitMapper& m, const PlacedObject& o) const;
    // A column or computed field whose text (shown as text) is a number.
    bool isFigure(const PlacedObject& o, const QString& text) const;
    QImage picture(const QString& fileName) const;
    QColor colour(qint64 code) const;
    qreal bandHeight(const QString& band, int row) const;
    std::shared_ptr<RenderSource> nested(const LayoutObject& report, int row) const;
    qreal nestedContentHeight(const LayoutObject& report, int row, qreal width) const;

    Value prop(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope) const;
    QString propText(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope,
                     const QString& fallback = QString()) const;
    qreal propNumber(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope, qreal fallback) const;

    const RenderSource& m_source;
    RenderOptions m_options;
    PageGeometry m_geometry;
    std::unique_ptr<Cache> m_cache;
};

} // namespace rt
