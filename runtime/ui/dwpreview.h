#pragma once

#include "runtime/dw/renderer.h"

#include <QPalette>
#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace rt {

class Layout;

// The report zoom (rizazarori.zoom, percent; 100 when unset or not above 0).
qreal printZoom(const Layout& layout);

// The page geometry printing lays the report out on: the layout's paper and
// margins, zoomed out by the report zoom (the zoom draws it larger on the
// same paper).
PageGeometry printGeometry(const Layout& layout);

// A job of the print pipeline: every sheet of the source onto a device with
// the layout's paper, orientation, margins and zoom. See Renderer::print.
bool printSource(const RenderSource& source, QPagedPaintDevice& device, const RenderOptions& options = {},
                 const std::function<bool(int sheet, int sheets)>& beforeSheet = {});

// Sets a printer up from the layout's print properties that are not page
// geometry: copies, collation and paper source (the drivers' bin codes).
void applyPrinterSettings(const Layout& layout, QPrinter& printer);

// Points a job at the print-to-file scope's PDF, else at the named printer,
// else at the application's current one, then applies the layout's
// settings. False when there is no such printer: nothing is printed then,
// and failure (when given) says why: the printing system's text where no
// printer is installed, else the printer's name.
bool setUpPrinter(QPrinter& printer, const Layout& layout, const QString& printerName, const QString& docName,
                  QString* failure = nullptr);

// While it lives, printing from a data window writes a PDF file instead of
// going to a printer (print to file; tests and the console use it).
class PrintFileScope {
public:
    explicit PrintFileScope(const QString& pdfPath);
    ~PrintFileScope();
    PrintFileScope(const PrintFileScope&) = delete;
    PrintFileScope& operator=(const PrintFileScope&) = delete;
    // The file print jobs go to now; "" for the printer.
    static QString current();

private:
    QString m_previous;
};

// The pages of a preview: the source laid out as it prints, one sheet
// shown at a time at the preview zoom, on grey, with rulers in centimetres
// along the top and the left when they are on. Sheets count from 0.
class DwPreview {
public:
    static constexpr int RulerPx = 20; // ruler strips, pixels
    static constexpr int GapPx = 12;   // grey around the paper

    // The preview keeps the source it shows.
    explicit DwPreview(std::unique_ptr<RenderSource> source, RenderOptions options = {});

    const Renderer& renderer() const { return m_renderer; }
    int sheetCount() const { return std::max(1, m_renderer.sheetCount()); }
    int pagesAcross() const { return m_renderer.pagesAcross(); }
    int sheet() const { return m_sheet; }
    // Clamped to the sheets; true when the sheet shown changed.
    bool setSheet(int sheet);
    // The first sheet of the page that holds the row; -1 when none does.
    int sheetOfRow(int row) const;
    // The detail rows of the page in view; 0 when it has none.
    int firstRowOnPage() const;
    int lastRowOnPage() const;

    int zoom() const { return m_zoom; }
    bool rulers() const { return m_rulers; }

    // Everything the view scrolls over, in pixels: rulers, paper and gaps.
    QSize contentSize() const;
    // The paper of the sheet in view within the content.
    QRect paperRect() const;
    // Draws the view of the content scrolled to `scroll` on a viewport of
    // `viewport` pixels; narrower content is centred.
    void paint(QPainter& p, const QSize& viewport, const QPoint& scroll, const QPalette& palette) const;
    // Content pixels of a viewport point (the inverse of paint's placing).
    QPoint contentPoint(const QPoint& viewportPos, const QSize& viewport, const QPoint& scroll) const;

    // The object under a content point of the sheet in view, topmost
    // first, with its row (0 outside detail bands) and the point in layout
    // units of the page; "" over empty paper or beside it.
    QString objectAt(const QPoint& contentPos, int* row, QPointF* units) const;

private:
    void paintRulers(QPainter& p, const QRect& paper, const QPalette& palette) const;

    std::unique_ptr<RenderSource> m_source;
    Renderer m_renderer;
    qreal m_printZoom = 100;
    int m_zoom = 100;
    bool m_rulers = false;
    int m_sheet = 0;
};

} // namespace rt
