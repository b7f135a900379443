#include "runtime/ui/datawindow_p.h"

#include "runtime/dw/viewgeometry.h"
#include "runtime/ui/dwedit.h"
#include "runtime/ui/dwpreview.h"

#include <QCursor>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace rt {

// --- rows, selection ---------------------------------------------------------

int DataWindow::selectRow(int row, bool select)
{
    if (row == 0) {
        m_selected.clear();
        if (select) {
            for (int r = 1; r <= rowCount(); ++r)
                m_selected.insert(r);
        }
    } else if (row < 0 || row > rowCount()) {
        return -1;
    } else if (select) {
        m_selected.insert(row);
    } else {
        m_selected.remove(row);
    }
    repaintRows();
    return 1;
}

int DataWindow::getSelectedRow(int after) const
{
    for (int r = std::max(0, after) + 1; r <= rowCount(); ++r) {
        if (m_selected.contains(r))
            return r;
    }
    return 0;
}

void DataWindow::setRowFocusIndicator(RowFocusIndicator indicator)
{
    m_indicator = indicator;
    repaintRows();
}

void DataWindow::refresh()
{
    dropViews();
    m_editorRow = 0;
    rebuildEditor();
    invalidate();
}

void DataWindow::setRedraw(bool on)
{
    m_redraw = on;
    viewport()->setUpdatesEnabled(on);
    // Laid out again once, when it shows or anything asks where rows are:
    // a list paging through its rows is not laid out for the switch alone.
    if (on)
        invalidateRows();
}

int DataWindow::scrollToRow(int row)
{
    if (preview()) {
        // The page that holds the row; before the first row the first page,
        // after the last the last one.
        if (rowCount() == 0)
            return row < 0 ? -1 : 1;
        const int sheet = preview()->sheetOfRow(std::clamp(row, 1, rowCount()));
        if (sheet >= 0)
            showSheet(sheet);
        return 1;
    }
    if (row < 1 || row > rowCount())
        return -1;
    ensureView();
    if (!m_view)
        return -1;
    const QRectF band = m_view->rowRect(row);
    if (band.isEmpty())
        return -1;
    const int bodyH = viewport()->height() - m_view->headerPx() - m_view->footerPx();
    const int top = int(std::lround(m_view->m.y(band.top()))) - m_view->headerPx();
    const int bottom = int(std::lround(m_view->m.y(band.bottom()))) - m_view->headerPx();
    QScrollBar* v = verticalScrollBar();
    if (top < v->value())
        v->setValue(top);
    else if (bottom > v->value() + bodyH)
        v->setValue(std::min(top, bottom - bodyH));
    return 1;
}

int DataWindow::scrollNextPage()
{
    if (DwPreview* pv = preview()) {
        showSheet(pv->sheet() + 1);
        return 1;
    }
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() + v->pageStep());
    return 1;
}

int DataWindow::scrollPriorPage()
{
    if (DwPreview* pv = preview()) {
        showSheet(pv->sheet() - 1);
        return 1;
    }
    QScrollBar* v = verticalScrollBar();
    v->setValue(v->value() - v->pageStep());
    return 1;
}

// --- view ---------------------------------------------------------------------

void DataWindow::ensureView() const
{
    // Rows or a layout changed through dataStore() directly.
    if (m_view && (m_view->layout != m_store->layout() || m_view->rowCount != m_store->rowCount()))
        dropViews();
    if (m_view || !m_store->hasLayout()) {
        if (m_view && m_geometryDirty)
            const_cast<DataWindow*>(this)->flushGeometry();
        return;
    }
    auto v = std::make_unique<View>();
    v->m = UnitMapper::forDevice(viewport()->logicalDpiX(), viewport()->logicalDpiY(), 100);
    v->layout = m_store->layout();
    v->source = std::make_unique<DataStoreRenderSource>(*m_store);
    v->source->setKeepAggregates(true); // itemEdited() adjusts them
    RenderOptions options;
    options.screen = true;
    options.detailRuns = true; // only the bands in view are asked for
    v->renderer = std::make_unique<Renderer>(*v->source, options);
    layOutRows(*v);
    m_view = std::move(v);
    if (m_geometryDirty)
        const_cast<DataWindow*>(this)->flushGeometry(); // who asks for the view sees it placed
}

// The one screen page for the store's rows on the view's renderer.
void DataWindow::layOutRows(View& view) const
{
    View& v = view;
    const Layout& l = *v.layout;
    const ViewGeometry geometry = ViewGeometry::of(l);
    v.headerU = geometry.header;
    v.footerU = geometry.footer;
    v.detailU = geometry.detail;
    v.grid = geometry.grid;
    v.viewportSize = viewport()->size();
    v.pageWidthU = geometry.pageWidth(viewport()->width() / v.m.sx);
    v.contentRightU = geometry.contentRight;
    const qreal viewBodyU = std::max<qreal>(0, (viewport()->height() - v.m.y(v.headerU) - v.m.y(v.footerU)) / v.m.sy);
    qreal bodyU = geometry.bodyHeight(m_store->rowCount(), viewBodyU);
    v.rowCount = m_store->rowCount();
    for (int attempt = 0; attempt < 4; ++attempt) {
        PageGeometry g;
        g.width = v.pageWidthU;
        g.height = v.headerU + bodyU + v.footerU;
        v.renderer->setGeometry(g);
        v.renderer->paginate();
        if (v.renderer->pageCount() <= 1)
            break;
        bodyU *= 2; // bands that grow with their content: make room
    }
    v.footerTopU = v.renderer->geometry().height - v.footerU;
    v.bodyBottomU = 0;
    v.body.clear();
    v.fixed.clear();
    v.placedBands.clear();
    const Pagination& pg = v.renderer->pagination();
    const bool run = pg.pageCount() > 0 && pg.page(0).run.count > 0;
    // A run's rows take no list: filtering 100,000 rows lays out nothing per row.
    v.rows.assign(run ? 0 : size_t(v.rowCount) + 1, QRectF());
    v.rowBand.assign(run ? 0 : size_t(v.rowCount) + 1, -1);
    if (run) {
        const DetailRun& r = pg.page(0).run;
        v.bodyBottomU = r.top + r.count * r.height;
    }
    if (pg.pageCount() > 0) {
        const QList<PageBand>& bands = pg.page(0).bands;
        const int runAt = pg.page(0).run.at, runCount = pg.page(0).run.count;
        v.body.reserve(bands.size());
        for (int j = 0; j < bands.size(); ++j) {
            const PageBand& b = bands.at(j);
            const int i = runCount > 0 && j >= runAt ? j + runCount : j; // its index in Page::band
            if (b.kind == PageBand::Detail && b.row > 0 && b.row <= v.rowCount && !run) {
                v.rows[size_t(b.row)] = b.rect;
                v.rowBand[size_t(b.row)] = i;
            }
            if (b.kind == PageBand::Detail || b.kind == PageBand::GroupHeader || b.kind == PageBand::GroupTrailer
                || b.kind == PageBand::Summary) {
                v.bodyBottomU = std::max(v.bodyBottomU, b.rect.bottom());
                v.body.append(i);
            } else {
                v.fixed.append(i);
            }
        }
    }
}

// The rows were sorted or filtered under the same layout. The renderer,
// its source and compiled expressions stay; so do the pages when the same
// number of rows takes the same places whatever their values (no group
// breaks); otherwise the rows are laid out again on the kept renderer.
// What was drawn or summed from the rows goes. The preview's paper pages
// are made again from nothing when next shown.
void DataWindow::rowsReordered()
{
    ++m_rowsChanges;
    m_preview.reset();
    if (!m_view || m_view->layout != m_store->layout() || m_view->viewportSize != viewport()->size()) {
        invalidate();
        return;
    }
    View& v = *m_view;
    v.editedRow = 0;
    v.source->dropCaches();
    v.renderer->dropItemCaches();
    v.placedBands.clear();
    if (v.rowCount != m_store->rowCount() || !m_store->layout()->groups().isEmpty() || v.renderer->bandsGrow())
        layOutRows(v);
    if (m_redraw) {
        m_geometryDirty = false;
        updateScrollBars();
        placeEditor();
        repaintRows();
    }
}

void DataWindow::updateScrollBars()
{
    if (const DwPreview* pv = preview()) {
        const QSize content = pv->contentSize();
        const QSize vp = viewport()->size();
        verticalScrollBar()->setRange(0, std::max(0, content.height() - vp.height()));
        verticalScrollBar()->setPageStep(std::max(1, vp.height()));
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setRange(0, std::max(0, content.width() - vp.width()));
        horizontalScrollBar()->setPageStep(std::max(1, vp.width()));
        horizontalScrollBar()->setSingleStep(20);
        return;
    }
    ensureView();
    if (!m_view) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const View& v = *m_view;
    const int bodyH = std::max(0, viewport()->height() - v.headerPx() - v.footerPx());
    const int contentH = int(std::lround(v.m.y(v.bodyBottomU))) - v.headerPx();
    verticalScrollBar()->setRange(0, std::max(0, contentH - bodyH));
    verticalScrollBar()->setPageStep(std::max(1, bodyH));
    verticalScrollBar()->setSingleStep(std::max(1, int(std::lround(v.m.y(v.detailU)))));
    const int w = int(std::lround(v.m.x(v.contentRightU))) + 2;
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(16);
}

QPointF DataWindow::toPage(const QPoint& p, int* region) const
{
    ensureView();
    const View& v = *m_view;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int h = viewport()->height();
    qreal py;
    int reg;
    if (p.y() < v.headerPx()) {
        reg = HeaderRegion;
        py = p.y();
    } else if (v.footerPx() > 0 && p.y() >= h - v.footerPx()) {
        reg = FooterRegion;
        py = p.y() - (h - v.footerPx()) + v.m.y(v.footerTopU);
    } else {
        reg = BodyRegion;
        py = p.y() + sy;
    }
    if (region)
        *region = reg;
    return QPointF((p.x() + sx) / v.m.sx, py / v.m.sy);
}

QRect DataWindow::toViewport(const QRectF& units, int region) const
{
    const View& v = *m_view;
    QRectF r = v.m.rect(units);
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    if (region == HeaderRegion)
        r.translate(-sx, 0);
    else if (region == FooterRegion)
        r.translate(-sx, viewport()->height() - v.footerPx() - v.m.y(v.footerTopU));
    else
        r.translate(-sx, -sy);
    return r.toRect();
}

DataWindow::Hit DataWindow::hitTest(const QPoint& pos) const
{
    Hit hit;
    ensureView();
    if (!m_view)
        return hit;
    const QPointF u = toPage(pos, &hit.region);
    if (hit.region == BodyRegion) {
        for (int b : m_view->bodyIn(u.y(), u.y())) {
            const PageBand band = m_view->band(b);
            if (band.kind == PageBand::Detail && u.y() >= band.rect.top() && u.y() < band.rect.bottom()) {
                hit.row = band.row;
                break;
            }
        }
    }
    // Topmost first: the bands in reverse drawing order, and their objects.
    const View& v = *m_view;
    QList<int> bands = v.fixed;
    bands.append(v.bodyIn(u.y(), u.y()));
    std::sort(bands.begin(), bands.end(), std::greater<int>());
    for (int b : bands) {
        const QList<PlacedObject>& objects = v.objects(b);
        for (qsizetype i = objects.size() - 1; i >= 0; --i) {
            const PlacedObject& o = objects.at(i);
            if (!o.object || o.object->kind == u"line" || regionOfBand(o.band) != hit.region)
                continue;
            if (o.rect.contains(u)) {
                hit.name = o.object->name();
                hit.object = &o;
                return hit;
            }
        }
    }
    return hit;
}

QString DataWindow::objectAt(const QPoint& viewportPos, int* row) const
{
    const Hit h = hitTest(viewportPos);
    if (row)
        *row = h.row;
    return h.name;
}

QString DataWindow::objectAtPointer() const
{
    const Hit h = hitTest(viewport()->mapFromGlobal(QCursor::pos()));
    if (h.name.isEmpty())
        return {};
    return h.name + u'\t' + QString::number(h.object ? h.object->row : h.row);
}

QRect DataWindow::objectRect(const QString& name, int row) const
{
    ensureView();
    if (!m_view)
        return {};
    const View& v = *m_view;
    const LayoutObject* target = m_store->layout()->object(name);
    if (!target)
        return {};
    auto find = [&](int band) -> QRect {
        for (const PlacedObject& o : v.objects(band)) {
            if (o.object == target)
                return toViewport(o.rect, regionOfBand(o.band));
        }
        return {};
    };
    const QString band = target->band();
    if (band.compare(u"detail", Qt::CaseInsensitive) == 0) {
        const int b = v.bandOfRow(row > 0 ? row : 1);
        return b < 0 ? QRect() : find(b);
    }
    // Header, footer, summary, group bands: the first band of its name
    // (for a row, the one that row's group shows).
    for (const QList<int>* list : {&v.fixed, &v.body}) {
        for (int i : *list) {
            const PageBand b = v.band(i);
            if (b.band.compare(band, Qt::CaseInsensitive) != 0)
                continue;
            if (row > 0 && b.kind != PageBand::Header && b.kind != PageBand::Footer && b.kind != PageBand::Summary
                && (row < b.firstRow || (b.lastRow > 0 && row > b.lastRow)) && b.row != row)
                continue;
            const QRect r = find(i);
            if (!r.isEmpty())
                return r;
        }
    }
    return {};
}

QRect DataWindow::cellRect(int row, const QString& column) const
{
    const Layout* l = m_store->layout();
    const int c = m_store->columnNumber(column);
    const LayoutObject* o = l && c ? l->columnObject(c) : nullptr;
    if (!o || row < 1)
        return {};
    ensureView();
    for (const PlacedObject& p : m_view->rowObjects(row)) {
        if (p.object == o)
            return toViewport(p.rect, BodyRegion);
    }
    return {};
}

QPoint DataWindow::unitsOf(const QPoint& pos) const
{
    ensureView();
    if (!m_view)
        return pos;
    return QPoint(int(std::lround(pos.x() / m_view->m.sx)), int(std::lround(pos.y() / m_view->m.sy)));
}

// Page pixels of the screen page to layout units, a pixel wider on each side
// so that rounding at the edges leaves no band out.
QRectF DataWindow::visibleUnits(const QRect& pagePixels) const
{
    const UnitMapper& m = m_view->m;
    const QRectF px = QRectF(pagePixels).adjusted(-1, -1, 1, 1);
    return QRectF(QPointF(px.left() / m.sx, px.top() / m.sy), QPointF(px.right() / m.sx, px.bottom() / m.sy));
}

void DataWindow::repaintRows()
{
    ++m_rowsChanges;
    viewport()->update();
}

void DataWindow::paintEvent(QPaintEvent* event)
{
    flushGeometry();
    QPainter p(viewport());
    if (const DwPreview* pv = preview()) {
        pv->paint(p, viewport()->size(), QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()),
                  palette());
        return;
    }
    ensureView();
    if (!m_view) {
        p.fillRect(viewport()->rect(), palette().base());
        return;
    }
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) {
        // A PDF, a printer, a picture: drawn as lines and text, not as an image.
        paintRows(p);
        return;
    }
    Shot now;
    now.changes = m_rowsChanges;
    now.storeChanges = m_store->changeCount();
    now.view = m_view.get();
    now.scroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    now.size = viewport()->size();
    now.dpr = viewport()->devicePixelRatioF();
    now.row = getRow();
    now.column = m_column;
    now.indicator = m_indicator;
    now.palette = palette().cacheKey();
    now.colorGroup = int(palette().currentColorGroup());
    now.selected = m_selected;
    if (!m_shot || !m_shot->sameAs(now)) {
        // Drawn at the viewport's resolution and in the backing store's
        // format, so that the copy looks as drawing onto the screen would.
        const bool opaque = palette().base().isOpaque();
        const QSize pixels = now.size * now.dpr;
        const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        // The last picture's memory is drawn over when it fits: a new one
        // per change would cost more than the copy it saves.
        if (m_shot && m_shot->image.size() == pixels && m_shot->image.format() == format)
            now.image = std::move(m_shot->image);
        else
            now.image = QImage(pixels, format);
        now.image.setDevicePixelRatio(now.dpr);
        now.image.setDotsPerMeterX(qRound(viewport()->logicalDpiX() / 0.0254));
        now.image.setDotsPerMeterY(qRound(viewport()->logicalDpiY() / 0.0254));
        if (!opaque)
            now.image.fill(Qt::transparent);
        QPainter ip(&now.image);
        paintRows(ip);
        ip.end();
        m_shot = std::make_unique<Shot>(std::move(now));
    }
    // Qt spreads a copy taller than about a hundred lines over its thread
    // pool, and waking the threads between two paints costs more than the
    // copy: strips of 64 lines, those the paint asks for.
    const QImage& image = m_shot->image;
    const qreal dpr = image.devicePixelRatio();
    constexpr int strip = 64;
    for (int y = 0; y < image.height(); y += strip) {
        const int h = std::min(strip, image.height() - y);
        const QRectF target(0, y / dpr, image.width() / dpr, h / dpr);
        if (event->rect().intersects(target.toAlignedRect()))
            p.drawImage(target, image, QRectF(0, y, image.width(), h));
    }
    if (!isVisible())
        m_shot.reset(); // drawn for a grab of a grid not on screen: nothing to keep it for
}

void DataWindow::paintRows(QPainter& p) const
{
    const QRect vr = viewport()->rect();
    const View& v = *m_view;
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const int hPx = v.headerPx(), fPx = v.footerPx();
    p.fillRect(vr, palette().base());

    p.save();
    p.setClipRect(QRect(0, hPx, vr.width(), std::max(0, vr.height() - hPx - fPx)));
    p.translate(-sx, -sy);
    const int bodyH = std::max(0, vr.height() - hPx - fPx);
    v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, sy + hPx, vr.width(), bodyH)));
    QColor hl = palette().color(QPalette::Highlight);
    hl.setAlpha(110);
    for (int r : m_selected) {
        const QRectF band = v.rowRect(r);
        if (!band.isEmpty())
            p.fillRect(v.m.rect(band), hl);
    }
    const int cur = getRow();
    const QRectF band = v.rowRect(cur);
    if (!band.isEmpty() && m_indicator != RowFocusIndicator::Off) {
        const QRectF r = v.m.rect(band).adjusted(0, 0, -1, -1);
        if (m_indicator == RowFocusIndicator::FocusRect) {
            p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        } else {
            // A pointer at the row's left edge.
            const qreal cy = r.center().y(), s = std::min<qreal>(6, r.height() / 2);
            const QPointF tri[3] = {QPointF(r.left() + sx + 1, cy - s), QPointF(r.left() + sx + 1 + s, cy),
                                    QPointF(r.left() + sx + 1, cy + s)};
            p.setPen(Qt::NoPen);
            p.setBrush(palette().color(QPalette::Text));
            p.drawPolygon(tri, 3);
        }
    }
    p.restore();

    if (hPx > 0) {
        p.save();
        p.setClipRect(QRect(0, 0, vr.width(), hPx));
        p.translate(-sx, 0);
        v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, 0, vr.width(), hPx)));
        p.restore();
    }
    if (fPx > 0) {
        p.save();
        p.setClipRect(QRect(0, vr.height() - fPx, vr.width(), fPx));
        const qreal footerTopPx = v.m.y(v.footerTopU);
        p.translate(-sx, vr.height() - fPx - footerTopPx);
        v.renderer->renderRange(p, 0, visibleUnits(QRect(sx, int(std::lround(footerTopPx)), vr.width(), fPx)));
        p.restore();
    }
}

void DataWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The printed pages do not depend on the control's size. The first show
    // resizes to the size the view was already laid out for: it stays.
    if (m_view && m_view->viewportSize != viewport()->size()) {
        m_view.reset();
        ++m_rowsChanges;
    }
    updateScrollBars();
    placeEditor();
}

void DataWindow::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    takeLayoutDue();
    flushGeometry();
}

void DataWindow::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    m_shot.reset(); // a hidden grid keeps no picture of itself
}

void DataWindow::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Style, font, enabled state, language: what is drawn may follow them.
    ++m_rowsChanges;
}

void DataWindow::scrollContentsBy(int, int)
{
    placeEditor();
    repaintRows();
}

} // namespace rt
