/*
 * Prints a laid-out data window and shows the same pages on screen. Zoom and page geometry come
 * from the layout through printZoom() and printGeometry(), which printing and DwPreview share, so
 * both paginate against the same page. setUpPrinter() readies a QPrinter, or a PDF file while a
 * PrintFileScope names one, and printSource() then draws to the device. DwPreview paginates once
 * when built and afterwards works on one current sheet; paperRect() is the base of its painting,
 * its scroll size and its hit test.
 */
#include "runtime/ui/dwpreview.h"

#include "runtime/core/units.h"
#include "runtime/dw/layout.h"
#include "runtime/platform/printers/printersystem.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace rt {

namespace {

// A count or a percentage of the root: from 1 to 10000.
int positive(const Layout& l, QStringView name, int fallback)
{
    // Tested before rounding: 0.6 gives the fallback though it would round to 1, while 99.6 gives
    // 100. A missing attribute reads as 0 and so gives the fallback too.
    const qreal v = l.root().number(name, 0);
    return v >= 1 && v <= 10000 ? int(std::lround(v)) : fallback;
}

// One value for the whole process, empty when output goes to a printer. Only PrintFileScope
// changes it.
QString g_printFile;

} // namespace

qreal printZoom(const Layout& layout) { return positive(layout, u"zoom", 100); }

PageGeometry printGeometry(const Layout& layout)
{
    return PageGeometry::fromLayout(layout).zoomedOut(printZoom(layout));
}

bool printSource(const RenderSource& source, QPagedPaintDevice& device, const RenderOptions& options,
                 const std::function<bool(int sheet, int sheets)>& beforeSheet)
{
    Renderer r(source, options);
    // The geometry is set before print(), and both get their zoom from the same layout; changing
    // one alone would break the match between page and scale.
    r.setGeometry(printGeometry(source.layout()));
    return r.print(device, printZoom(source.layout()), beforeSheet);
}

bool setUpPrinter(QPrinter& printer, const Layout& layout, const QString& printerName, const QString& docName,
                  QString* failure)
{
    // A file in force wins over any printer name, and no printer has to exist then.
    const QString file = PrintFileScope::current();
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        QString name = printerName.trimmed();
        // The current printer comes as tab-separated fields, of which the first is the name.
        if (name.isEmpty())
            name = PrinterSystem::instance().currentPrinter().section(u'\t', 0, 0);
        // Captures name by reference, so it reports the name as finally resolved. With no name at
        // all, the printer system's last error is the reason given.
        const auto missing = [&] {
            if (failure)
                *failure = name.isEmpty() ? PrinterSystem::instance().lastError() : name;
            return false;
        };
        if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
            return missing();
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        // Read back, because setPrinterName() returns nothing that would tell whether the name was
        // taken.
        if (printer.printerName() != name || !printer.isValid())
            return missing();
    }
    printer.setDocName(docName.isEmpty() ? QStringLiteral("tarvo") : docName);
    // Puts the origin at the paper's corner and not at the printable area's, so that margins are
    // measured from the paper's edge.
    printer.setFullPage(true);
    applyPrinterSettings(layout, printer);
    return true;
}

void applyPrinterSettings(const Layout& layout, QPrinter& printer)
{
    printer.setCopyCount(positive(layout, u"print.copies", 1));
    printer.setCollateCopies(layout.root().flag(u"print.collate", true));
    // Bin codes of the drivers: 1 upper … 11 large capacity follow Qt's
    // order one up; 14 cassette, 15 form source; 0 and the rest: the
    // printer's own choice.
    const int bin = positive(layout, u"print.paper.source", 0);
    if (bin >= 1 && bin <= 11)
        printer.setPaperSource(QPrinter::PaperSource(bin - 1));
    else if (bin == 14)
        printer.setPaperSource(QPrinter::Cassette);
    else if (bin == 15)
        printer.setPaperSource(QPrinter::FormSource);
    // The resolution chosen in page setup, in dots per inch; 0 the driver's.
    const int dpi = positive(layout, u"print.quality", 0);
    if (dpi > 0)
        printer.setResolution(dpi);
}

// The old path is saved before the new one is set, so scopes nest and must end in reverse order.
// An empty path sends output back to the printer for the length of the scope.
PrintFileScope::PrintFileScope(const QString& pdfPath) : m_previous(g_printFile) { g_printFile = pdfPath; }

PrintFileScope::~PrintFileScope() { g_printFile = m_previous; }

QString PrintFileScope::current() { return g_printFile; }

// --- preview ---------------------------------------------------------------------

DwPreview::DwPreview(std::unique_ptr<RenderSource> source, RenderOptions options)
    : m_source(std::move(source)), m_renderer(*m_source, std::move(options))
{
    // m_renderer holds on to *m_source from the initializer list, so the source must not be null
    // and m_source must be declared before m_renderer.
    const Layout& l = m_source->layout();
    m_printZoom = printZoom(l);
    m_zoom = positive(l, u"print.preview.zoom", 100);
    m_rulers = l.root().flag(u"print.preview.rulers");
    // The geometry has to be in place before paginate(), which breaks the rows by it.
    m_renderer.setGeometry(printGeometry(l));
    m_renderer.paginate();
}

bool DwPreview::setSheet(int sheet)
{
    // Out-of-range sheets go to the nearest end. The result tells the caller whether anything
    // changed and needs repainting.
    const int s = std::clamp(sheet, 0, sheetCount() - 1);
    if (s == m_sheet)
        return false;
    m_sheet = s;
    return true;
}

int DwPreview::sheetOfRow(int row) const
{
    const int page = m_renderer.pagination().pageOfRow(row);
    // A page too wide for the paper takes several sheets side by side, and this is its leftmost:
    // page 2 at 3 across starts at sheet 6. A row on no page gives -1.
    return page < 0 ? -1 : page * pagesAcross();
}

int DwPreview::firstRowOnPage() const
{
    const int page = m_renderer.pageOfSheet(m_sheet);
    return page < m_renderer.pageCount() ? m_renderer.pagination().page(page).firstRow : 0;
}

int DwPreview::lastRowOnPage() const
{
    const int page = m_renderer.pageOfSheet(m_sheet);
    return page < m_renderer.pageCount() ? m_renderer.pagination().page(page).lastRow : 0;
}

QRect DwPreview::paperRect() const
{
    // The two percentages multiply: print zoom 80 at preview zoom 50 gives 40. At least one pixel
    // is kept, so the rectangle is never empty.
    const QSize size = m_renderer.pageSizePixels(96, 96, m_printZoom * m_zoom / 100.0).toSize().expandedTo(QSize(1, 1));
    const int ruler = m_rulers ? RulerPx : 0;
    return QRect(QPoint(ruler + GapPx, ruler + GapPx), size);
}

QSize DwPreview::contentSize() const
{
    const QRect paper = paperRect();
    // QRect::right() is the last pixel inside: a rectangle at 10, 100 wide, has right() 109, and
    // the 1 added gives the true edge 110.
    return QSize(paper.right() + 1 + GapPx, paper.bottom() + 1 + GapPx);
}

QPoint DwPreview::contentPoint(const QPoint& pos, const QSize& viewport, const QPoint& scroll) const
{
    // Must stay the same centring as in paint(), whose shift this undoes. A viewport 1000 wide
    // with content 600 wide gives x0 200, so an unscrolled click at 250 lies at 50 in the content.
    const int x0 = std::max(0, (viewport.width() - contentSize().width()) / 2);
    return pos - QPoint(x0, 0) + scroll;
}

QString DwPreview::objectAt(const QPoint& contentPos, int* row, QPointF* units) const
{
    *row = 0;
    const QRect paper = paperRect();
    if (!paper.contains(contentPos) || m_renderer.pageCount() == 0)
        return {};
    const UnitMapper m = UnitMapper::forDevice(96, 96, m_printZoom * m_zoom / 100.0);
    const int across = pagesAcross();
    // Back from pixels to layout units. Sheets of one page differ only in their left edge: sheet 7
    // at 3 across is column 1, so that column's left is added. units stays untouched when the
    // point misses the paper.
    const QPointF u((contentPos.x() - paper.left()) / m.sx + m_renderer.sheetLeft(m_sheet % across),
                    (contentPos.y() - paper.top()) / m.sy);
    *units = u;
    const int page = m_renderer.pageOfSheet(m_sheet);
    const QList<PageBand>& bands = m_renderer.pagination().page(page).bands;
    // Bands and objects are searched from the last, so where they overlap the later one is found.
    for (qsizetype b = bands.size() - 1; b >= 0; --b) {
        const PageBand& band = bands.at(b);
        // The bottom edge is left out, so a point on the border of two bands belongs to the lower
        // one only.
        if (u.y() < band.rect.top() || u.y() >= band.rect.bottom())
            continue;
        const QList<PlacedObject> objects = m_renderer.bandObjects(page, band);
        for (qsizetype i = objects.size() - 1; i >= 0; --i) {
            const PlacedObject& o = objects.at(i);
            // Lines are passed over, so an object lying beneath one can still be found. A row is
            // reported for detail bands alone; elsewhere it stays 0.
            if (o.object && o.object->kind != u"line" && o.rect.contains(u)) {
                *row = band.kind == PageBand::Detail ? band.row : 0;
                return o.object->name();
            }
        }
    }
    return {};
}

void DwPreview::paint(QPainter& p, const QSize& viewport, const QPoint& scroll, const QPalette& palette) const
{
    p.fillRect(QRect(QPoint(0, 0), viewport), palette.color(QPalette::Dark));
    const int x0 = std::max(0, (viewport.width() - contentSize().width()) / 2);
    p.save();
    p.translate(x0 - scroll.x(), -scroll.y());
    const QRect paper = paperRect();
    p.fillRect(paper.translated(3, 3), palette.color(QPalette::Shadow));
    p.fillRect(paper, Qt::white);
    p.save();
    // Keeps whatever reaches past the sheet off the surround and the shadow.
    p.setClipRect(paper);
    p.translate(paper.topLeft());
    if (m_renderer.pageCount() > 0)
        m_renderer.renderSheet(p, m_sheet, m_printZoom * m_zoom / 100.0);
    p.restore();
    p.setPen(palette.color(QPalette::Shadow));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline runs along the right and bottom coordinates too, so this rectangle puts
    // it just outside the paper on all four sides.
    p.drawRect(paper.adjusted(-1, -1, 0, 0));
    p.restore();
    if (m_rulers) {
        // The rulers stay at the edges while the paper scrolls under them.
        p.save();
        p.translate(x0 - scroll.x(), -scroll.y());
        paintRulers(p, paper, palette);
        p.restore();
    }
}

void DwPreview::paintRulers(QPainter& p, const QRect& paper, const QPalette& palette) const
{
    // Strip positions in content pixels, pinned to the view's edges.
    const QTransform t = p.transform();
    // The painter's shift, turned round, is the view's corner in content pixels. Scrolled down by
    // 120, dy is -120 and the strip is drawn at 120, which lands at the top of the view. Where
    // centring makes the value negative, the strip starts at 0, the content's edge.
    const qreal top = -t.dy(), left = -t.dx();
    const QColor face = palette.color(QPalette::Button);
    const int right = paper.right() + GapPx, bottom = paper.bottom() + GapPx;
    const qreal stripTop = std::max<qreal>(0, top), stripLeft = std::max<qreal>(0, left);
    p.fillRect(QRectF(0, stripTop, right + 1, RulerPx), face);
    p.fillRect(QRectF(stripLeft, 0, RulerPx, bottom + 1), face);
    p.setPen(palette.color(QPalette::ButtonText));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    // A tick every millimetre of paper, longer at half and whole centimetres.
    const qreal mmPx = ScreenDpi / 25.4 * m_zoom / 100.0;
    // Ticks thin out when crowded: under 2 pixels a millimetre only each fifth is drawn, and under
    // 1 pixel only each fifth centimetre keeps its number.
    for (int mm = 0; mm * mmPx <= paper.width(); ++mm) {
        const qreal x = paper.left() + std::round(mm * mmPx);
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        if (mmPx >= 2 || mm % 5 == 0)
            p.drawLine(QPointF(x, stripTop + RulerPx - len), QPointF(x, stripTop + RulerPx - 1));
        if (mm % 10 == 0 && mm > 0 && (mmPx >= 1 || mm % 50 == 0))
            p.drawText(QPointF(x + 2, stripTop + 9), QString::number(mm / 10));
    }
    for (int mm = 0; mm * mmPx <= paper.height(); ++mm) {
        const qreal y = paper.top() + std::round(mm * mmPx);
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        if (mmPx >= 2 || mm % 5 == 0)
            p.drawLine(QPointF(stripLeft + RulerPx - len, y), QPointF(stripLeft + RulerPx - 1, y));
        if (mm % 10 == 0 && mm > 0 && (mmPx >= 1 || mm % 50 == 0))
            p.drawText(QPointF(stripLeft + 1, y + 10), QString::number(mm / 10));
    }
    // Painted last, so that ticks and numbers of either strip that slide into the corner are
    // covered.
    p.fillRect(QRectF(stripLeft, stripTop, RulerPx, RulerPx), face);
}

} // namespace rt
