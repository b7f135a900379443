// Console output of a layout as paper (PDF through the print pipeline, as
// a data window prints it) and as the screen control shows it (PNG).

#include "tools/command.h"
#include "tools/dw_common.h"

#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/dwpreview.h"

#include <QApplication>
#include <QImage>
#include <QPdfWriter>
#include <QPixmap>

namespace {

using tarvo::dw::err;
using tarvo::dw::openStore;
using tarvo::dw::Options;
using tarvo::dw::parseOptions;

int cmdRender(const QStringList& a)
{
    Options o;
    o.zoom = 0; // left at 0 without --zoom: the layout prints at its own zoom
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
    if (o.zoom > 0)
        ds.modify(QStringLiteral("rizazarori.zoom=%1").arg(o.zoom));
    rt::DataStoreRenderSource source(ds);
    QPdfWriter w(o.pdf);
    w.setCreator(QStringLiteral("tarvo-dw"));
    if (!rt::printSource(source, w)) {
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
