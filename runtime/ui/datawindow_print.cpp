/*
 * Shows a DataWindow as paper sheets on screen and sends its rows to a printer, a PDF or another
 * file. The on-screen side hangs on preview(), which builds the DwPreview on demand; sheet
 * turning, keys and wheel ask for it again on each call and do not keep it. Printing and PDF
 * output bypass that object: each makes its own render source over m_store and hands it to
 * printSource(). Outside preview, questions about the rows in view are answered from the scrolled
 * screen view instead.
 */
#include "runtime/ui/datawindow_p.h"

#include "runtime/app/dialogs.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/ui/dwpreview.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScrollBar>
#include <QWheelEvent>

namespace rt {

// --- preview and printing -----------------------------------------------------

bool DataWindow::isPreview() const
{
    const Layout* l = m_store->layout();
    return l && l->root().flag(u"print.preview");
}

// The result is null outside preview. The pointer holds only until the preview is next dropped or
// rebuilt, so fetch it again after anything that may change the layout or rows.
DwPreview* DataWindow::preview() const
{
    if (!isPreview()) {
        // Leaving preview also forgets the sheet, so the next preview opens on the first one.
        m_preview.reset();
        m_previewSheet = 0;
        return nullptr;
    }
    const Layout& l = *m_store->layout();
    // The key is the layout's address in hex, the row count and each print.* or zoom attribute,
    // for example 5a10/12/zoom=100. Any difference rebuilds the preview; an edited value alone
    // does not alter the key.
    QString key = QString::number(quintptr(&l), 16) + u'/' + QString::number(m_store->rowCount());
    for (const LayoutAttribute& a : l.root().items()) {
        if (a.name.startsWith(u"print.", Qt::CaseInsensitive) || a.name.compare(u"zoom", Qt::CaseInsensitive) == 0)
            key += u'/' + a.name.toLower() + u'=' + a.value;
    }
    if (m_preview && key == m_previewKey)
        return m_preview.get();
    if (m_preview)
        m_previewSheet = m_preview->sheet();
    auto source = std::make_unique<DataStoreRenderSource>(*m_store);
    source->setKeepAggregates(true); // every change drops the preview
    m_preview = std::make_unique<DwPreview>(std::move(source));
    m_preview->setSheet(m_previewSheet);
    // Read back, not assumed: the rebuilt preview may not show the sheet asked for.
    m_previewSheet = m_preview->sheet();
    m_previewKey = key;
    return m_preview.get();
}

int DataWindow::previewSheet() const
{
    const DwPreview* pv = preview();
    // Sheets count from 0 inside and from 1 here, which leaves 0 to mean no preview.
    return pv ? pv->sheet() + 1 : 0;
}

int DataWindow::previewSheetCount() const
{
    const DwPreview* pv = preview();
    return pv ? pv->sheetCount() : 0;
}

void DataWindow::showSheet(int sheet)
{
    DwPreview* pv = preview();
    if (!pv)
        return;
    // Callers pass sheet() + 1 or - 1 without checking the ends, so the range is left to
    // setSheet(). The view jumps to the top only when it returns true.
    if (pv->setSheet(sheet)) {
        m_previewSheet = pv->sheet();
        verticalScrollBar()->setValue(0);
    }
    if (m_redraw)
        repaintRows();
}

// Down (pixels > 0) or up over the sheet in view; past its end the next
// sheet shows from its top, past its top the prior one from its end.
void DataWindow::previewScroll(int pixels)
{
    // Call only while the preview is on, as wheelEvent() does.
    DwPreview* pv = preview();
    QScrollBar* v = verticalScrollBar();
    // A sheet that fits the view has a scroll range of 0 to 0, so every step down turns the sheet.
    if (pixels > 0 && v->value() >= v->maximum()) {
        showSheet(pv->sheet() + 1);
    } else if (pixels < 0 && v->value() <= v->minimum()) {
        if (pv->sheet() == 0)
            return;
        showSheet(pv->sheet() - 1);
        // The bars still have the range of the sheet just left; without this, maximum() would not
        // be the end of the prior sheet.
        updateScrollBars();
        v->setValue(v->maximum());
    } else {
        // The scroll bar clamps the value: at 90 of 100, a step of 60 stops at 100, and only the
        // next step turns the sheet.
        v->setValue(v->value() + pixels);
    }
}

// The keys of a page viewer: Page Down and Up turn sheets, Home and End go
// to the first and last, the arrows move over a sheet larger than the view.
bool DataWindow::previewKey(QKeyEvent* event)
{
    DwPreview* pv = preview();
    const int key = event->key();
    switch (key) {
    case Qt::Key_PageDown: showSheet(pv->sheet() + 1); return true;
    case Qt::Key_PageUp: showSheet(pv->sheet() - 1); return true;
    case Qt::Key_Home: showSheet(0); return true;
    case Qt::Key_End: showSheet(pv->sheetCount() - 1); return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Left: {
        QScrollBar* bar = key == Qt::Key_Down || key == Qt::Key_Up ? verticalScrollBar() : horizontalScrollBar();
        const int sign = key == Qt::Key_Down || key == Qt::Key_Right ? 1 : -1;
        bar->setValue(bar->value() + sign * bar->singleStep());
        return true;
    }
    case Qt::Key_Space:
        // Down a screen, then on to the next sheet.
        previewScroll(verticalScrollBar()->pageStep());
        return true;
    default: return false;
    }
}

// The wheel of a page viewer: it scrolls the sheet and, at its end, turns
// to the next or prior sheet, a notch at a time. The preview's zoom is the
// caller's (print.preview.zoom), so Ctrl with the wheel does nothing here.
void DataWindow::wheelEvent(QWheelEvent* event)
{
    if (!isPreview()) {
        // A part notch gathered in preview must not count when preview comes back.
        m_wheelRest = {};
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    if (event->modifiers() & Qt::ControlModifier)
        return;
    QPoint delta = event->angleDelta();
    // Shift makes the wheel scroll sideways, unless the platform has already swapped the axes.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    // Fine-grained wheels (touchpads) add up to whole notches of 120.
    m_wheelRest += delta;
    // Division drops the fraction and the rest is kept: -200 gives down = 1 and leaves -80, so a
    // further -40 completes the next notch.
    const int down = -m_wheelRest.y() / 120;
    const int right = -m_wheelRest.x() / 120;
    m_wheelRest += QPoint(right * 120, down * 120);
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* h = horizontalScrollBar();
    if (right != 0)
        h->setValue(h->value() + right * lines * h->singleStep());
    // One call per notch, so that reaching the sheet's end and turning it stay separate steps.
    for (int i = 0; i < std::abs(down); ++i)
        previewScroll((down > 0 ? 1 : -1) * lines * verticalScrollBar()->singleStep());
}

int DataWindow::firstRowInView() const
{
    int first = 0, last = 0;
    rowsInView(&first, &last);
    return first;
}

int DataWindow::lastRowInView() const
{
    int first = 0, last = 0;
    rowsInView(&first, &last);
    return last;
}

// Both values must come in as 0: they stay untouched when no row shows, and a first of 0 means
// none found yet.
void DataWindow::rowsInView(int* first, int* last) const
{
    ensureView();
    if (!m_view || m_store->rowCount() == 0)
        return;
    const int body = std::max(0, viewport()->height() - m_view->headerPx() - m_view->footerPx());
    // Page positions include the header. With scroll 300, a header of 40 pixels, sy 2 and a body
    // of 200 pixels, the range is 170 to 270 units.
    const qreal top = (verticalScrollBar()->value() + m_view->headerPx()) / m_view->m.sy;
    const qreal bottom = top + body / m_view->m.sy;
    for (int b : m_view->bodyIn(top, bottom)) {
        const PageBand band = m_view->band(b);
        // A row partly in view counts; one that only touches an edge does not.
        if (band.kind != PageBand::Detail || band.rect.bottom() <= top || band.rect.top() >= bottom)
            continue;
        if (*first == 0)
            *first = band.row;
        *last = band.row;
    }
}

QString DataWindow::describe(const QString& request) const
{
    if (!m_store->hasLayout())
        return m_store->describe(request);
    const DwPreview* pv = preview();
    // Set before any request is answered, since the store has no preview of its own to ask.
    m_store->setPagesAcross(pv ? pv->pagesAcross() : 1);
    if (!request.contains(u"rowonpage", Qt::CaseInsensitive))
        return m_store->describe(request);
    // The request is split because only the two row-on-page items depend on what is shown; the
    // store answers the others one by one, and order is kept.
    const QStringList items = DataStore::describeItems(request);
    QStringList answers;
    for (const QString& item : items) {
        const QString path = item.toLower();
        if (path == u"rizazarori.firstrowonpage")
            answers.append(QString::number(pv ? pv->firstRowOnPage() : firstRowInView()));
        else if (path == u"rizazarori.lastrowonpage")
            answers.append(QString::number(pv ? pv->lastRowOnPage() : lastRowInView()));
        else
            answers.append(m_store->describe(item));
    }
    return answers.join(u'\n');
}

int DataWindow::print(bool cancelDialog)
{
    const Layout* l = m_store->layout();
    if (!l)
        return -1;
    if (acceptText() < 0)
        return -1;
    QPrinter printer(QPrinter::HighResolution);
    const QString doc = l->root().text(u"print.documentname");
    if (!setUpPrinter(printer, *l, l->root().text(u"print.printername"), doc.isEmpty() ? dataObject() : doc))
        return -1;

    std::unique_ptr<QProgressDialog> dialog;
    if (cancelDialog) {
        dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在打印…"), QStringLiteral("取消"), 0, 1, this);
        dialog->setWindowTitle(QStringLiteral("打印"));
        dialog->setWindowModality(Qt::WindowModal);
        // Shown at once; by default Qt waits a few seconds.
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
    }
    QPointer<DataWindow> self(this);
    DataStoreRenderSource source(*m_store);
    source.setKeepAggregates(true); // the rows stand still for the job
    const bool ok = printSource(source, printer, {}, [&](int sheet, int sheets) {
        if (dialog) {
            // The sheet number starts at 0: the first of 5 reads as 1 of 5 while the bar stands at
            // 0.
            dialog->setMaximum(sheets);
            dialog->setLabelText(QStringLiteral("正在打印第 %1 页，共 %2 页").arg(sheet + 1).arg(sheets));
            dialog->setValue(sheet);
            dialog->show();
        }
        if (self)
            Q_EMIT printProgress(sheet + 1, sheets);
        if (!dialog)
            return true;
        // Without this the Cancel click would not be delivered while the job runs.
        QApplication::processEvents();
        return self && !dialog->wasCanceled();
    });
    if (!ok) {
        // The job may fail before printing begins, and then there is nothing to abort.
        if (printer.printerState() == QPrinter::Active)
            printer.abort();
        return -1;
    }
    // The sheets can all be drawn and the printer still report a failure.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return -1;
    return 1;
}

int DataWindow::saveAs(const QString& path, DataStore::SaveAsType type, bool headings)
{
    if (acceptText() < 0)
        return -1;
    return m_store->saveAs(path, type, headings);
}

int DataWindow::saveAsPdf(const QString& path)
{
    // acceptText() comes last, so it does not run when there is no layout or path.
    if (!m_store->hasLayout() || path.isEmpty() || acceptText() < 0)
        return -1;
    // Written next to the target and renamed, so that a failed job leaves
    // no half file under the name asked for.
    const QString part = path + QStringLiteral(".part");
    bool ok = false;
    {
        // The inner block destroys the writer, and so closes its file, before the file is removed
        // or renamed.
        QPdfWriter writer(part);
        writer.setCreator(QStringLiteral("tarvo"));
        DataStoreRenderSource source(*m_store);
        source.setKeepAggregates(true);
        ok = printSource(source, writer);
    }
    if (!ok) {
        QFile::remove(part);
        return -1;
    }
    // QFile::rename() does not overwrite, so the old file goes first, and only once the new one is
    // complete.
    QFile::remove(path);
    return QFile::rename(part, path) ? 1 : -1;
}

// Returns 1 when saved, 0 when no file was chosen and -1 on failure.
int DataWindow::saveAs()
{
    QString path, name;
    const QString filter = QStringLiteral("Excel 文件 (*.xlsx),*.xlsx,文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv,"
                                          "HTML 文件 (*.htm;*.html),*.htm;*.html,PDF 文件 (*.pdf),*.pdf,");
    if (getFileSaveName(QStringLiteral("另存为"), path, name, QStringLiteral("xlsx"), filter) != 1)
        return 0;
    // The extension of the path decides, not the filter picked: list.old.CSV is saved as CSV, and
    // an unknown or missing extension as text.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf")
        return saveAsPdf(path);
    DataStore::SaveAsType type = DataStore::SaveAsType::Text;
    if (ext == u"xlsx" || ext == u"xls")
        type = DataStore::SaveAsType::XLSX;
    else if (ext == u"csv")
        type = DataStore::SaveAsType::CSV;
    else if (ext == u"htm" || ext == u"html")
        type = DataStore::SaveAsType::HTML;
    return saveAs(path, type) == 1 ? 1 : -1;
}

} // namespace rt
