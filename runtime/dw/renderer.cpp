/*
 * Places a layout's objects on pages and paints them with a QPainter, for screen, image or paper.
 * Pagination is built on first need, even from const methods, and stays cached until setGeometry()
 * or paginate() drops it. paint() walks the bands of a page, scopeOf() gives each its page numbers
 * and row ranges, and placeBand() evaluates the objects' properties in layout units, which a
 * UnitMapper turns into pixels only when drawing. Sheets side by side are clipped, shifted views
 * of one page's bands.
 */
#include "runtime/dw/renderer.h"

#include "runtime/core/colour.h"
#include "runtime/core/limits.h"
#include "runtime/dw/layoutschema.h"
#include "runtime/dw/renderprivate.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <optional>

namespace rt {

namespace {

// One count for all renderers of the process. Relaxed order is enough, since no other data is
// published through it.
std::atomic<qint64> detailBandsPainted{0};

bool sameBand(const LayoutObject& o, const QString& band) { return o.band().compare(band, Qt::CaseInsensitive) == 0; }

bool isAutosizeReport(const LayoutObject& o) { return o.kind == u"report" && o.attrs.flag(u"height.autosize"); }

// A colour code as a layout writes it; a number no code can be (a layout is
// a file users edit) gives the fallback.
qint64 colourCode(const QString& text, qint64 fallback)
{
    // Below 2^53 a qreal holds whole numbers exactly and the cast to qint64 is defined. A fraction
    // is cut off: 12.7 gives 12.
    const std::optional<qreal> n = parseNumber(text);
    return n && std::abs(*n) < qreal(qint64(1) << 53) ? qint64(*n) : fallback;
}

} // namespace

// At 96 dpi and 100 percent an X unit is 7/32 and a Y unit 1/4 of a pixel, so 320 units are 70
// pixels across but 80 down. A zoom of zero or less counts as 100 percent.
UnitMapper UnitMapper::forDevice(qreal dpiX, qreal dpiY, qreal zoomPercent)
{
    UnitMapper m;
    m.zoom = zoomPercent > 0 ? zoomPercent / 100.0 : 1.0;
    m.sx = 7.0 / 32.0 * (dpiX / 96.0) * m.zoom;
    m.sy = 0.25 * (dpiY / 96.0) * m.zoom;
    m.dpiY = dpiY;
    return m;
}

// Rounds the four edges rather than the size, so that neighbours sharing an edge in units share it
// in pixels: two bands meeting at 10.4 pixels both use 10, with no gap or overlap.
QRectF UnitMapper::rect(const QRectF& u) const
{
    const qreal l = std::round(x(u.left()));
    const qreal t = std::round(y(u.top()));
    const qreal r = std::round(x(u.right()));
    const qreal b = std::round(y(u.bottom()));
    return QRectF(QPointF(l, t), QPointF(r, b)).normalized();
}

Renderer::Renderer(const RenderSource& source, RenderOptions options)
    : m_source(source), m_options(std::move(options)), m_geometry(PageGeometry::fromLayout(source.layout())),
      m_cache(std::make_unique<Cache>())
{
}

Renderer::~Renderer() = default;

// Only the page division and the sheet edges depend on the paper. The nested sources, keyed by
// report and row, remain usable.
void Renderer::setGeometry(const PageGeometry& geometry)
{
    m_geometry = geometry;
    m_cache->pagination.reset();
    m_cache->sheetEdges.clear();
}

// Drops every cache before building the pages again. The nested sources have to go first, because
// bands that grow are measured from them while the pages are computed.
void Renderer::paginate()
{
    m_cache->pagination.reset();
    m_cache->sheetEdges.clear();
    m_cache->nested.clear();
    m_cache->pictures.clear(); // a script may have written a picture anew
    pagination();
}

const Pagination& Renderer::pagination() const
{
    if (!m_cache->pagination) {
        // Set together with the pagination, so its value means something only after pagination()
        // has run.
        m_cache->autosizeReports = false;
        for (const LayoutObject& o : m_source.layout().objects())
            m_cache->autosizeReports = m_cache->autosizeReports || (isAutosizeReport(o) && m_options.nestedSource);
        // Stays empty when no report sizes itself. That spares evaluating the layout's objects for
        // band heights and lets compute() keep equal detail bands as a run.
        Pagination::BandHeight height;
        if (m_cache->autosizeReports)
            height = [this](const QString& band, int row) { return bandHeight(band, row); };
        if (m_options.definition)
            m_cache->pagination = Pagination::definition(m_source.layout(), m_geometry.width, m_options.definitionGap);
        else
            m_cache->pagination = Pagination::compute(m_source, m_geometry, height, m_options.detailRuns);
    }
    return *m_cache->pagination;
}

// A band grows to hold the nested reports in it that size themselves.
qreal Renderer::bandHeight(const QString& band, int row) const
{
    const Layout& l = m_source.layout();
    const qreal h = layoutBandHeight(l, band);
    qreal grow = 0;
    for (const LayoutObject& o : l.objects()) {
        if (!isAutosizeReport(o) || !sameBand(o, band))
            continue;
        // A blank scope, since page numbers are not known yet: scopeOf() would call pagination(),
        // which is still being built, and recurse without end.
        const RenderScope scope;
        const qreal w = propNumber(o, u"width", row, scope, 0);
        const qreal objectHeight = propNumber(o, u"height", row, scope, 0);
        // The largest excess counts, not the sum. In a band of 200 units, a report 80 high with
        // 300 of content grows the band by 220 to 420; content shorter than its object never
        // shrinks it.
        grow = std::max(grow, nestedContentHeight(o, row, w) - objectHeight);
    }
    return h + grow;
}

std::shared_ptr<RenderSource> Renderer::nested(const LayoutObject& report, int row) const
{
    if (!m_options.nestedSource)
        return nullptr;
    // Measuring and placing a report on a row share one source through this key. A null result is
    // kept as well, so the callback is not asked again until the cache is dropped.
    const QString key = report.name().toLower() + u'/' + QString::number(row);
    auto it = m_cache->nested.find(key);
    if (it == m_cache->nested.end())
        it = m_cache->nested.insert(key, m_options.nestedSource(report, row));
    return it.value();
}

qreal Renderer::nestedContentHeight(const LayoutObject& report, int row, qreal width) const
{
    const std::shared_ptr<RenderSource> s = nested(report, row);
    if (!s)
        return 0;
    // One tall page without margins, so that nothing breaks.
    PageGeometry g;
    g.width = width;
    g.height = 1e9;
    // Detail runs stay off here: with them the detail bands would be missing from the page's band
    // list, which the loop below reads directly.
    const Pagination p = Pagination::compute(*s, g);
    const Layout& l = s->layout();
    // Bottom of the lowest band that belongs to the content. Background and foreground span the
    // whole tall page and would give its height; the footer is added by its layout height instead.
    qreal body = 0;
    for (const PageBand& b : p.page(0).bands) {
        if (b.kind != PageBand::Header && b.kind != PageBand::Footer && b.kind != PageBand::Background
            && b.kind != PageBand::Foreground)
            body = std::max(body, b.rect.bottom());
    }
    const qreal header = layoutBandHeight(l, QStringLiteral("header"));
    // The body's bottom already includes the header above it, so the header counts only when
    // nothing lies below. With a header of 100, five rows of 80 and a footer of 60 the result is
    // 560; with no bands in the body it is 160.
    return std::max(body, header) + layoutBandHeight(l, QStringLiteral("footer"));
}

Value Renderer::prop(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope) const
{
    const LayoutAttribute* a = o.attrs.find(attr);
    if (!a)
        return Value();
    // All three tests must hold before text is evaluated; otherwise it is returned as it stands,
    // even if it looks like an expression.
    if (a->quote != Quote::List && isPropertyExpression(a->value) && schema::canHoldExpression(attr)) {
        const Value v = m_source.evaluate(propertyExpression(a->value), row, scope);
        if (!v.isNull())
            return v;
        // An expression without a result on this row falls back to the default written along with
        // it.
        return Value(propertyDefault(a->value));
    }
    return Value(a->value);
}

QString Renderer::propText(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope,
                           const QString& fallback) const
{
    if (!o.attrs.contains(attr))
        return fallback;
    const Value v = prop(o, attr, row, scope);
    return v.isNull() ? fallback : v.toString();
}

// Plain attributes arrive as text and are parsed here, while expressions may give a number or a
// boolean. True counts as 1, so a condition can drive "visible"; text that is no number gives the
// fallback.
qreal Renderer::propNumber(const LayoutObject& o, QStringView attr, int row, const RenderScope& scope,
                           qreal fallback) const
{
    if (!o.attrs.contains(attr))
        return fallback;
    const Value v = prop(o, attr, row, scope);
    if (v.isNull())
        return fallback;
    if (v.isNumber())
        return v.toDouble();
    if (v.type() == Type::Boolean)
        return v.toBool() ? 1 : 0;
    return parseNumber(v.toString()).value_or(fallback);
}

// Results keep the order of the layout's objects, which is also the order paintBand() draws them
// in, so later objects cover earlier ones.
QList<PlacedObject> Renderer::placeBand(const PageBand& band, const RenderScope& scope) const
{
    QList<PlacedObject> out;
    const Layout& l = m_source.layout();
    const QPointF origin = band.rect.topLeft();
    for (const LayoutObject& o : l.objects()) {
        if (!sameBand(o, band.band) || (schema::isCarriedKind(o.kind) && o.kind != u"barcode"))
            continue;
        if (m_options.leaveOut && m_options.leaveOut(o))
            continue;
        try {
            // In definition mode hidden objects are placed too, and "visible" is not evaluated.
            if (!m_options.definition && propNumber(o, u"visible", band.row, scope, 1) == 0)
                continue;
            PlacedObject p;
            // Held by address, not copied: a placed object must not outlive the layout's objects.
            p.object = &o;
            p.band = band.band;
            p.row = band.row;
            p.scope = scope;
            if (o.kind == u"line") {
                p.line = QLineF(
                    origin
                        + QPointF(propNumber(o, u"x1", band.row, scope, 0), propNumber(o, u"y1", band.row, scope, 0)),
                    origin
                        + QPointF(propNumber(o, u"x2", band.row, scope, 0), propNumber(o, u"y2", band.row, scope, 0)));
                // The line keeps its direction while the rectangle is normalized, so a line
                // running right to left still has a rectangle of positive width.
                p.rect = QRectF(p.line.p1(), p.line.p2()).normalized();
            } else {
                p.rect = QRectF(origin.x() + propNumber(o, u"x", band.row, scope, 0),
                                origin.y() + propNumber(o, u"y", band.row, scope, 0),
                                std::max<qreal>(0, propNumber(o, u"width", band.row, scope, 0)),
                                std::max<qreal>(0, propNumber(o, u"height", band.row, scope, 0)));
                // Uses the same measure that bandHeight() grows the band by. The object's own
                // height is the minimum.
                if (isAutosizeReport(o) && m_options.nestedSource)
                    p.rect.setHeight(std::max(p.rect.height(), nestedContentHeight(o, band.row, p.rect.width())));
            }
            out.append(p);
        } catch (const std::exception&) {
            // A source that refuses a row leaves the object out, not the page.
        }
    }
    return out;
}

RenderScope Renderer::scopeOf(int pageIndex, const PageBand& band, int slice) const
{
    const Pagination& pg = pagination();
    const Page& page = pg.page(pageIndex);
    // page() and pageCount() count the sheets that print, across first, so
    // that a layout wider than the paper numbers each of its sheets.
    const int across = pagesAcross();
    // With two sheets across and three pages, slice 1 of page index 1 is sheet 1 * 2 + 1 + 1 = 4
    // of 6. A negative slice, meaning the whole page, is numbered as its first sheet.
    RenderScope scope{pageIndex * across + std::max(slice, 0) + 1, pg.pageCount() * across, band.firstRow,
                      band.lastRow};
    scope.onPage = true;
    // A page without detail rows has nothing to aggregate FOR PAGE.
    scope.pageFirstRow = page.firstRow > 0 ? page.firstRow : 1;
    // First row 1 with last row 0 makes an empty range.
    scope.pageLastRow = page.firstRow > 0 ? page.lastRow : 0;
    scope.pagesAcross = pagesAcross();
    return scope;
}

QList<PlacedObject> Renderer::bandObjects(int pageIndex, const PageBand& band) const
{
    if (pageIndex < 0 || pageIndex >= pagination().pageCount())
        return {};
    return placeBand(band, scopeOf(pageIndex, band));
}

// Leaves the pagination alone, so it suits changed items only while the row count and the band
// heights stay the same. bandsGrow() tells whether nested reports can alter those heights.
void Renderer::dropItemCaches()
{
    m_cache->nested.clear();
    m_cache->pictures.clear();
}

bool Renderer::bandsGrow() const
{
    // Called for its side effect: building the pagination sets the flag returned next.
    pagination();
    return m_cache->autosizeReports;
}

QList<PlacedObject> Renderer::pageObjects(int pageIndex) const
{
    QList<PlacedObject> out;
    const Pagination& pg = pagination();
    if (pageIndex < 0 || pageIndex >= pg.pageCount())
        return out;
    const Page& page = pg.page(pageIndex);
    for (int i = 0; i < page.bandCount(); ++i) {
        const PageBand b = page.band(i);
        out.append(placeBand(b, scopeOf(pageIndex, b)));
    }
    return out;
}

QList<PlacedObject> Renderer::sheetObjects(int sheet) const
{
    QList<PlacedObject> out;
    const int pageIndex = sheet >= 0 ? pageOfSheet(sheet) : -1;
    if (pageIndex < 0 || pageIndex >= pagination().pageCount())
        return out;
    const Page& page = pagination().page(pageIndex);
    for (int i = 0; i < page.bandCount(); ++i) {
        const PageBand b = page.band(i);
        // The slice changes only the page numbers in the scope. Each sheet lists all objects of
        // its page, at page positions not shifted to the sheet.
        out.append(placeBand(b, scopeOf(pageIndex, b, sheet % pagesAcross())));
    }
    return out;
}

QSizeF Renderer::pageSizePixels(qreal dpiX, qreal dpiY, qreal zoomPercent) const
{
    const UnitMapper m = UnitMapper::forDevice(dpiX, dpiY, zoomPercent);
    // A definition's height results from stacking its bands, so it is read from the pagination;
    // the renderer's own geometry supplied only the width.
    const PageGeometry& g = m_options.definition ? pagination().geometry() : m_geometry;
    return QSizeF(std::round(m.x(g.width)), std::round(m.y(g.height)));
}

void Renderer::paintBand(QPainter& p, const UnitMapper& m, const PageBand& band, const RenderScope& scope) const
{
    const Layout& l = m_source.layout();
    QString color;
    // Group bands take their colour from the group of their level, the other kinds from the
    // layout's band of that name.
    if (band.kind == PageBand::GroupHeader || band.kind == PageBand::GroupTrailer) {
        if (const LayoutGroup* g = l.group(band.level))
            color = g->attrs.value(band.kind == PageBand::GroupHeader ? u"header.color" : u"trailer.color");
    } else if (const LayoutBand* b = l.band(band.band)) {
        color = b->attrs.value(u"color");
    }
    if (band.kind == PageBand::Detail)
        detailBandsPainted.fetch_add(1, std::memory_order_relaxed);
    if (!color.isEmpty() && band.rect.height() > 0) {
        const QColor c = colour(colourCode(color, ColorCode::Transparent));
        if (c.alpha() > 0)
            p.fillRect(m.rect(band.rect), c);
    }
    for (const PlacedObject& o : placeBand(band, scope)) {
        // Caught for each object, so one that fails to paint costs neither the rest of the band
        // nor its grid lines.
        try {
            paintObject(p, m, o);
        } catch (const std::exception&) {
        }
    }
    // Drawn last, so that the lines lie over the band's fill and objects.
    paintGridLines(p, m, band);
}

void Renderer::renderPage(QPainter& painter, int pageIndex, qreal zoomPercent) const
{
    paint(painter, pageIndex, zoomPercent, nullptr);
}

void Renderer::renderRange(QPainter& painter, int pageIndex, const QRectF& visibleUnits, qreal zoomPercent) const
{
    paint(painter, pageIndex, zoomPercent, &visibleUnits);
}

qint64 Renderer::paintedDetailBands() { return detailBandsPainted.load(std::memory_order_relaxed); }

void Renderer::resetPaintedDetailBands() { detailBandsPainted.store(0, std::memory_order_relaxed); }

// An empty list means not computed yet, which works because a computed one has at least two edges.
// A definition is one sheet, however wide.
const QList<qreal>& Renderer::sheetEdges() const
{
    if (m_cache->sheetEdges.isEmpty())
        m_cache->sheetEdges =
            m_options.definition ? QList<qreal>{0, m_geometry.width} : rt::sheetEdges(m_source.layout(), m_geometry);
    return m_cache->sheetEdges;
}

int Renderer::pagesAcross() const { return int(sheetEdges().size()) - 1; }

// Also accepts the index one past the last sheet and then gives that sheet's right end, which
// paint() needs for the width. Other indexes out of range give 0.
qreal Renderer::sheetLeft(int slice) const
{
    const QList<qreal>& edges = sheetEdges();
    return slice > 0 && slice < edges.size() ? edges.at(slice) : 0;
}

void Renderer::renderSheet(QPainter& painter, int sheet, qreal zoomPercent) const
{
    const int across = pagesAcross();
    // Checked before dividing, because integer division rounds toward zero: with two sheets
    // across, -1 / 2 is 0 and would pass for the first page. A sheet too high is turned away in
    // paint().
    if (sheet < 0)
        return;
    paint(painter, sheet / across, zoomPercent, nullptr, sheet % across);
}

void Renderer::paint(QPainter& painter, int pageIndex, qreal zoomPercent, const QRectF* visible, int slice) const
{
    const Pagination& pg = pagination();
    if (pageIndex < 0 || pageIndex >= pg.pageCount())
        return;
    QPaintDevice* device = painter.device();
    const qreal dpiX = device ? device->logicalDpiX() : 96;
    const qreal dpiY = device ? device->logicalDpiY() : 96;
    const UnitMapper m = UnitMapper::forDevice(dpiX, dpiY, zoomPercent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QColor paper = colour(colourCode(m_source.layout().root().value(u"color", QStringLiteral("1073741824")), 0));
    // Filled before any clip or shift is set, so the colour covers the margins on each sheet.
    // Transparent paper leaves what the device already shows.
    if (paper.alpha() > 0) {
        QRectF sheet(QPointF(0, 0), pageSizePixels(dpiX, dpiY, zoomPercent));
        if (visible)
            sheet = sheet.intersected(m.rect(*visible));
        painter.fillRect(sheet, paper);
    }
    if (slice > 0) {
        // The sheet's part of the bands, moved under the left margin.
        const QRectF area = m_geometry.printable();
        // Sheet edges count from the left margin. With edges 0, 3000 and 5500 and a margin of 100,
        // slice 1 shows 2500 units, and what lies at 3100 on the page moves to 100.
        const qreal width = std::min(sheetLeft(slice + 1) - sheetLeft(slice), area.width());
        // The clip is in sheet coordinates and so must be set before the translation, which would
        // otherwise move it along. The last sheet gets the full printable width, as no sheet
        // follows it.
        painter.setClipRect(
            m.rect(QRectF(area.left(), 0, slice + 1 < pagesAcross() ? width : area.width(), m_geometry.height)),
            Qt::IntersectClip);
        // A shift by whole pixels keeps edges that UnitMapper::rect() has rounded on the pixel
        // grid.
        painter.translate(-std::round(m.x(sheetLeft(slice))), 0);
    } else if (slice == 0 && pagesAcross() > 1) {
        // What the next sheet shows stays off this one.
        const QRectF area = m_geometry.printable();
        painter.setClipRect(m.rect(QRectF(0, 0, area.left() + std::min(sheetLeft(1), area.width()), m_geometry.height)),
                            Qt::IntersectClip);
    }
    const Page& page = pg.page(pageIndex);
    for (int i = 0; i < page.bandCount(); ++i) {
        // A page without a run has -1 here, which the index never equals.
        if (i == page.run.at && visible) {
            // Only the run's bands in view, found by their arithmetic.
            const auto [first, last] = page.run.span(visible->top(), visible->bottom(), true);
            for (int k = first; k < last; ++k) {
                const PageBand b = page.run.band(k);
                paintBand(painter, m, b, scopeOf(pageIndex, b, slice));
            }
            // The loop's own increment then lands on the band after the run: a run of 1000 at
            // index 2 sets 1001, and the next turn is 1002.
            i += page.run.count - 1;
            continue;
        }
        // Keeps a band built from the run's arithmetic alive for the reference below. Pages
        // without a run are read in place, without a copy.
        PageBand fromRun;
        const PageBand& b = page.run.count == 0 ? page.bands.at(i) : (fromRun = page.band(i));
        // Vertical test only: a band is drawn across its whole width, and
        // its bottom edge belongs to it (grid lines sit there).
        if (visible && (b.rect.top() > visible->bottom() || b.rect.bottom() < visible->top()))
            continue;
        paintBand(painter, m, b, scopeOf(pageIndex, b, slice));
    }
    painter.restore();
}

QImage Renderer::renderImage(int pageIndex, qreal zoomPercent) const
{
    const QSizeF pixels = pageSizePixels(96, 96, zoomPercent);
    // A paper size or zoom from the layout must not ask for gigabytes.
    if (!(pixels.width() * pixels.height() <= qreal(MaxImagePixels)))
        return QImage();
    const QSize size = pixels.toSize();
    // A page rounded to zero pixels still gets one, since QPainter cannot paint on a null image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // paint() asks the device for its resolution, so the image must report the 96 dpi its size was
    // computed with. A page index out of range leaves the image white.
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(p, pageIndex, zoomPercent);
    p.end();
    return image;
}

// Returns false for a refusal by the callback as well as for a device failure. Sheets painted
// before either are not taken back.
bool Renderer::print(QPagedPaintDevice& device, qreal zoomPercent,
                     const std::function<bool(int sheet, int sheets)>& beforeSheet) const
{
    const qreal z = zoomPercent > 0 ? zoomPercent / 100.0 : 1.0;
    // Units become pixels at 96 dpi, then inches, then millimetres: 3840 units across are 840
    // pixels or 222.25 mm, and 4224 down are 1056 pixels or 279.4 mm.
    const QSizeF mm(m_geometry.width * z * 7.0 / 32.0 / 96.0 * 25.4, m_geometry.height * z / 4.0 / 96.0 * 25.4);
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(mm.width() > 0) || !(mm.height() > 0))
        return false;
    // The sheet as laid out, wide or tall, upright: a queue that is told
    // "landscape" as well turns a wide page once more, onto tall paper.
    device.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    const int sheets = sheetCount();
    // Asked before the painter begins, so a refusal here starts no output on the device.
    if (beforeSheet && !beforeSheet(0, sheets))
        return false;
    QPainter p;
    if (!p.begin(&device))
        return false;
    for (int i = 0; i < sheets; ++i) {
        if (i > 0) {
            if (beforeSheet && !beforeSheet(i, sheets)) {
                p.end();
                return false;
            }
            // Beginning the painter opens the first page, so only later sheets ask for a new one.
            if (!device.newPage()) {
                p.end();
                return false;
            }
        }
        renderSheet(p, i, zoomPercent);
    }
    return p.end();
}

} // namespace rt
