#pragma once

// The data window control's state behind its header, shared by its source
// files: life cycle and data (datawindow.cpp), editing and input
// (datawindow_edit.cpp), view, scrolling and paint (datawindow_view.cpp),
// preview and print (datawindow_print.cpp).

#include "runtime/dw/layout.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/ui/datawindow.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rt {

enum Region { HeaderRegion = 0, BodyRegion = 1, FooterRegion = 2 };

inline int regionOfBand(const QString& band)
{
    if (band.compare(u"header", Qt::CaseInsensitive) == 0)
        return HeaderRegion;
    if (band.compare(u"footer", Qt::CaseInsensitive) == 0)
        return FooterRegion;
    return BodyRegion;
}

// Around a call into our own store: what it reports is the caller's to show.
class StoreCall {
public:
    explicit StoreCall(int& depth) : m_depth(depth) { ++m_depth; }
    ~StoreCall() { --m_depth; }
    StoreCall(const StoreCall&) = delete;
    StoreCall& operator=(const StoreCall&) = delete;

private:
    int& m_depth;
};

struct DataWindow::View {
    std::unique_ptr<DataStoreRenderSource> source;
    std::unique_ptr<Renderer> renderer;
    UnitMapper m;
    qreal headerU = 0, footerU = 0, detailU = 0;
    qreal footerTopU = 0; // where the footer band lies on the page
    qreal bodyBottomU = 0;
    qreal pageWidthU = 0;
    QSize viewportSize; // what it was laid out for
    // Detail band of each row (page units) and its index in the page's
    // bands, by row number; a row without one has an empty band and -1.
    // The rows of the page's run are not listed: their arithmetic says.
    std::vector<QRectF> rows;
    std::vector<int> rowBand;
    const DetailRun& run() const { return page().run; }
    bool inRun(int row) const { return run().count > 0 && row >= run().row && row < run().row + run().count; }
    QRectF rowRect(int row) const
    {
        if (inRun(row))
            return run().band(row - run().row).rect;
        return row > 0 && size_t(row) < rows.size() ? rows[size_t(row)] : QRectF();
    }
    int bandOfRow(int row) const
    {
        if (inRun(row))
            return run().at + row - run().row;
        return row > 0 && size_t(row) < rowBand.size() ? rowBand[size_t(row)] : -1;
    }
    PageBand band(int index) const { return page().band(index); }
    // The bands of the one screen page, by index into its bands
    // (Page::band): those of the body top-down, the run's left out, the
    // others (header, footer, background, foreground) apart. Objects are
    // placed when first asked for, so that only the bands in view cost
    // anything.
    QList<int> body;
    QList<int> fixed;
    qreal contentRightU = 0;
    mutable QHash<int, QList<PlacedObject>> placedBands;
    // The row whose item the next itemEdited() is about: its kept totals
    // follow that row; 0 drops them.
    int editedRow = 0;

    const Page& page() const { return renderer->pagination().page(0); }
    const QList<PlacedObject>& objects(int band) const
    {
        auto it = placedBands.find(band);
        if (it == placedBands.end())
            it = placedBands.insert(band, renderer->bandObjects(0, page().band(band)));
        return it.value();
    }
    const QList<PlacedObject>& rowObjects(int row) const
    {
        static const QList<PlacedObject> none;
        const int band = bandOfRow(row);
        return band < 0 ? none : objects(band);
    }
    // The body bands that reach into [top, bottom] (page units), top-down.
    QList<int> bodyIn(qreal top, qreal bottom) const
    {
        const Page& pg = page();
        QList<int> out;
        if (pg.run.count == 0) {
            const QList<PageBand>& bands = pg.bands;
            auto it = std::lower_bound(body.begin(), body.end(), top,
                                       [&](int i, qreal y) { return bands.at(i).rect.bottom() <= y; });
            for (; it != body.end() && bands.at(*it).rect.top() <= bottom; ++it)
                out.append(*it);
            return out;
        }
        // A handful of bands besides the run: each is tested.
        auto meets = [&](int i) {
            const QRectF r = pg.band(i).rect;
            return r.bottom() > top && r.top() <= bottom;
        };
        for (int i : body) {
            if (i < pg.run.at && meets(i))
                out.append(i);
        }
        const auto [first, last] = pg.run.span(top, bottom, false);
        for (int k = first; k < last; ++k)
            out.append(pg.run.at + k);
        for (int i : body) {
            if (i >= pg.run.at + pg.run.count && meets(i))
                out.append(i);
        }
        return out;
    }
    const QList<PlacedObject>& fixedBand(PageBand::Kind kind) const
    {
        static const QList<PlacedObject> none;
        for (int i : fixed) {
            if (band(i).kind == kind)
                return objects(i);
        }
        return none;
    }
    bool grid = false;
    const Layout* layout = nullptr; // what the view was made for
    int rowCount = 0;
    int headerPx() const { return int(std::lround(m.y(headerU))); }
    int footerPx() const { return int(std::lround(m.y(footerU))); }
};

struct DataWindow::Shot {
    QImage image;
    quint64 changes = 0;
    quint64 storeChanges = 0; // the store's and its drop-downs' rows
    const View* view = nullptr;
    QPoint scroll;
    QSize size;
    qreal dpr = 1;
    int row = 0;
    int column = 0;
    RowFocusIndicator indicator = RowFocusIndicator::Off;
    qint64 palette = 0;
    int colorGroup = 0;
    QSet<int> selected;

    bool sameAs(const Shot& o) const
    {
        return changes == o.changes && storeChanges == o.storeChanges && view == o.view && scroll == o.scroll && size == o.size && dpr == o.dpr
            && row == o.row && column == o.column && indicator == o.indicator && palette == o.palette
            && colorGroup == o.colorGroup && selected == o.selected;
    }
};

struct DataWindow::Hit {
    QString name;
    int row = 0;
    int region = BodyRegion;
    const PlacedObject* object = nullptr;
};

} // namespace rt
