// Console output of a layout as paper (PDF through the band renderer) and as
// the screen control shows it (PNG).

#include "tools/command.h"
#include "tools/dw_common.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwedit.h"

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

namespace {

using tarvo::dw::err;
using tarvo::dw::openStore;
using tarvo::dw::Options;
using tarvo::dw::parseOptions;

// The pages at a zoom on the layout's own paper: the renderer paginates a
// page enlarged (or shrunk) by the inverse zoom, so that drawn at the zoom
// each page fills exactly one sheet.
bool printZoomed(rt::Renderer& r, QPdfWriter& w, int zoom)
{
    const rt::PageGeometry paper = r.geometry();
    const qreal f = 100.0 / zoom;
    rt::PageGeometry g = paper;
    g.width *= f;
    g.height *= f;
    g.marginLeft *= f;
    g.marginTop *= f;
    g.marginRight *= f;
    g.marginBottom *= f;
    r.setGeometry(g);
    r.paginate();
    const QSizeF mm(paper.width * 7.0 / 32.0 / 96.0 * 25.4, paper.height / 4.0 / 96.0 * 25.4);
    const bool landscape = mm.width() > mm.height();
    w.setPageLayout(QPageLayout(QPageSize(landscape ? mm.transposed() : mm, QPageSize::Millimeter, QString(),
                                          QPageSize::ExactMatch),
                                landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&w))
        return false;
    for (int i = 0; i < r.pageCount(); ++i) {
        if (i > 0)
            w.newPage();
        r.renderPage(p, i, zoom);
    }
    return p.end();
}

int cmdRender(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (!o.positional.isEmpty() || o.pdf.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw render --layout F --db DB --pdf OUT [--arg V]... [--zoom N]"));
        return 2;
    }
    rt::DataStore ds;
    rt::Transaction t;
    if (!openStore(o, ds, t, true))
        return 1;
    rt::DataStoreRenderSource source(ds);
    rt::Renderer r(source);
    QPdfWriter w(o.pdf);
    w.setCreator(QStringLiteral("tarvo-dw"));
    bool ok;
    if (o.zoom == 100) {
        r.paginate();
        ok = r.print(w);
    } else
        ok = printZoomed(r, w, o.zoom);
    if (!ok) {
        err(QStringLiteral("cannot write %1").arg(o.pdf));
        return 1;
    }
    return 0;
}

int cmdShot(const QStringList& a)
{
    Options o;
    if (!parseOptions(a, &o))
        return 2;
    if (!o.positional.isEmpty() || o.png.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw shot --layout F --db DB --png OUT [--arg V]... [--width PX --height PX]"));
        return 2;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        err(QStringLiteral("shot needs a widget application"));
        return 1;
    }
    rt::Transaction t;
    rt::DataWindow dw;
    if (!openStore(o, dw, t, true))
        return 1;
    dw.resize(o.width > 0 ? o.width : 800, o.height > 0 ? o.height : 600);
    // Shown off screen so that the scroll bars and the viewport are laid
    // out as on a real window before the grab.
    dw.setAttribute(Qt::WA_DontShowOnScreen);
    dw.show();
    QCoreApplication::processEvents();
    const QImage image = dw.grab().toImage();
    if (!image.save(o.png, "PNG")) {
        err(QStringLiteral("cannot write %1").arg(o.png));
        return 1;
    }
    return 0;
}

} // namespace

TARVO_DW_COMMAND("render", "render --layout F --db DB --pdf OUT [--arg V]... [--zoom N]", cmdRender);
TARVO_DW_COMMAND("shot", "shot --layout F --db DB --png OUT [--arg V]... [--width PX --height PX]", cmdShot);
