/*
 * Shows a private copy of a data store as printed sheets in a modal window and runs zoom, rulers,
 * page setup, printing and export on that copy. f_printview() leaves the paper name and the fit
 * request in globals and opens the window; open() then copies layout and rows into the preview
 * control's own store and sets the page geometry with the redraw off. Later property changes go
 * into the same store and end in refresh(), which builds a new DwPreview; repaintPage() draws one
 * sheet of it into the image the canvas shows and signals the page number. The outcome goes back
 * to the caller through setLastPrintResult().
 */
#include "common/w_printview.h"

#include "client/globals.h"
#include "common/w_pagesetup.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/dwpreview.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <optional>
#include <utility>

namespace {

// The fit f_printview asks of the preview it opens: the zoom it stays above.
std::optional<int16_t> g_fitAbove;

} // namespace

// --- the preview control ---

class PrintPreviewControl::Canvas : public QWidget {
public:
    explicit Canvas(PrintPreviewControl* owner) : QWidget(owner), m_owner(owner) {}
    // Filled by repaintPage(). Painting only copies it, so scrolling or uncovering the canvas does
    // not lay out the sheet again.
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image);
    }

private:
    PrintPreviewControl* m_owner;
};

PrintPreviewControl::PrintPreviewControl(QWidget* parent) : QScrollArea(parent)
{
    m_canvas = new Canvas(this);
    setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false); // the preview image covers it
    // The canvas keeps the size repaintPage() gives it, which is what the scroll bars go by; a
    // resizable widget would be fitted to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setBackgroundRole(QPalette::Dark);
}

// Defined here because the header only forward-declares rt::DwPreview, and unique_ptr needs the
// complete type to delete it.
PrintPreviewControl::~PrintPreviewControl() = default;

QString PrintPreviewControl::describe(const QString& request)
{
    // PageCountAcross() counts the sheets across the copy prints on as its
    // print properties stand, also while the redraw is off: the best scale
    // searches the zoom by it.
    if (const rt::Layout* layout = m_store.layout())
        m_store.setPagesAcross(rt::pagesAcross(*layout, rt::printGeometry(*layout)));
    return m_store.describe(request);
}

QString PrintPreviewControl::modify(const QString& command)
{
    const QString reply = m_store.modify(command);
    // The pages are laid out again whatever the reply says, and the reply goes to the caller
    // unread.
    refresh();
    return reply;
}

rt::Value PrintPreviewControl::objectProperty(const QString& path) { return rt::Value(m_store.describe(path)); }

void PrintPreviewControl::setObjectProperty(const QString& path, const rt::Value& value)
{
    // Null leaves the property alone. open() relies on this: a null paper code from fu_setpaper()
    // keeps the paper size that came with the copied layout.
    if (value.isNull())
        return;
    m_store.modify(propertyAssignment(path, value));
    refresh();
}

void PrintPreviewControl::setRedraw(bool on)
{
    // Switching does not nest: one call with true ends any number of calls with false. Changes
    // made in between cost a single refresh.
    m_redraw = on;
    if (on && m_dirty)
        refresh();
}

int PrintPreviewControl::create(const QString& layoutText)
{
    // The preview reads the store through its render source, so it goes before the layout under it
    // is replaced. While the redraw is off no new one is built, and pageCount() stays 0 until it
    // is on again.
    m_preview.reset();
    const int rc = m_store.create(layoutText);
    refresh();
    return rc;
}

void PrintPreviewControl::refresh()
{
    if (!m_redraw) {
        // Only noted here; setRedraw(true) makes up for it.
        m_dirty = true;
        return;
    }
    m_dirty = false;
    // A new preview takes the layout's print properties as they are now.
    m_preview.reset();
    // Without a layout the preview stays null, and repaintPage() then shows an empty canvas and
    // reports 0 pages.
    if (m_store.hasLayout()) {
        m_preview = std::make_unique<rt::DwPreview>(std::make_unique<rt::DataStoreRenderSource>(m_store));
        // The page shown survives a rebuild as far as it can: on page 8, a smaller print scale
        // that leaves 5 sheets moves the view to page 5.
        m_page = std::clamp(m_page, 1, m_preview->sheetCount());
    }
    repaintPage();
}

int PrintPreviewControl::pageCount() const { return m_preview ? m_preview->sheetCount() : 0; }

int PrintPreviewControl::previewZoom() const { return m_preview ? m_preview->zoom() : 100; }

bool PrintPreviewControl::rulersShown() const { return m_preview && m_preview->rulers(); }

int PrintPreviewControl::scrollToRow(int row)
{
    if (!m_preview)
        return -1;
    // ue_end() passes the row count, which is 0 for an empty store. The page then stays as it is
    // and the call still counts as done.
    if (row < 1)
        return 1;
    // A row past the end counts as the last one. Sheets count from 0 and m_page from 1, so a row
    // on sheet 4 shows page 5; a negative sheet leaves the page unchanged.
    const int sheet = m_preview->sheetOfRow(std::min(row, m_store.rowCount()));
    if (sheet >= 0 && sheet + 1 != m_page) {
        m_page = sheet + 1;
        repaintPage();
    }
    return 1;
}

int PrintPreviewControl::scrollNextPage()
{
    // On the last page, or with no preview and so a count of 0, nothing is repainted and no signal
    // goes out, yet the result is still 1.
    if (m_page < pageCount()) {
        ++m_page;
        repaintPage();
    }
    return 1;
}

int PrintPreviewControl::scrollPriorPage()
{
    if (m_page > 1) {
        --m_page;
        repaintPage();
    }
    return 1;
}

QImage PrintPreviewControl::pageImage() const { return m_canvas->image; }

void PrintPreviewControl::repaintPage()
{
    QImage img;
    if (m_preview) {
        m_preview->setSheet(m_page - 1);
        const QSize size = m_preview->contentSize();
        // QImage does not initialise its pixels, so the drawing below has to cover the whole size.
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        m_preview->paint(p, size, QPoint(0, 0), palette());
    }
    m_canvas->image = img;
    // A null image has size 0 by 0; the canvas is kept at one pixel instead.
    m_canvas->resize(img.isNull() ? QSize(1, 1) : img.size());
    m_canvas->update();
    // Sent on every repaint, also when the page is the same, because a new scale or paper can
    // change the count alone. Without a preview the count is 0, which empties the page label.
    Q_EMIT pageChanged(m_page, pageCount());
}

PrintResult PrintPreviewControl::print() { return printDataStore(m_store); }

int PrintPreviewControl::saveAs()
{
    QString path, name;
    const QString filter = QStringLiteral("Excel 文件 (*.xlsx),*.xlsx,文本文件 (*.txt),*.txt,CSV 文件 (*.csv),*.csv,"
                                          "HTML 文件 (*.htm;*.html),*.htm;*.html,");
    if (rt::getFileSaveName(QStringLiteral("另存为"), path, name, QStringLiteral("xlsx"), filter) != 1)
        return 0;
    // The format follows the suffix of the chosen path, not the filter picked in the dialog. Case
    // does not matter, so "LIST.CSV" is written as CSV; a suffix not tested below, such as .txt or
    // none at all, gives plain text.
    const QString ext = QFileInfo(path).suffix().toLower();
    rt::DataStore::SaveAsType type = rt::DataStore::SaveAsType::Text;
    if (ext == u"xlsx" || ext == u"xls")
        type = rt::DataStore::SaveAsType::XLSX;
    else if (ext == u"csv")
        type = rt::DataStore::SaveAsType::CSV;
    else if (ext == u"htm" || ext == u"html")
        type = rt::DataStore::SaveAsType::HTML;
    return m_store.saveAs(path, type) == 1 ? 1 : -1;
}

// --- the window ---

w_printview::w_printview()
{
    setTitle(QStringLiteral("打印预览"));
    setCentered(true);
    resizeUnits(4453, 2584);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    QWidget* c = client();
    c->setBackgroundRole(QPalette::Button);
    c->setAutoFillBackground(true);

    uo_export = makeButton(QStringLiteral("导出"), QStringLiteral("res\\RULE.BMP"), 2802, 338);
    uo_exit = makeButton(QStringLiteral("关闭"), QStringLiteral("res\\exit.bmp"), 3163, 338);
    uo_print = makeButton(QStringLiteral("打印"), QStringLiteral("res\\print.bmp"), 2478, 302);
    uo_setup = makeButton(QStringLiteral("页面设置"), QStringLiteral("res\\pagesetup2.BMP"), 2062, 375);
    uo_role = makeButton(QStringLiteral("标尺"), QStringLiteral("res\\RULE.BMP"), 1499, 238);
    uo_role->ii_buttonstyle = 1;
    uo_end = makeButton(QStringLiteral("末页"), QStringLiteral("res\\vcrlst.bmp"), 1143, 338);
    uo_next = makeButton(QStringLiteral("下一页"), QStringLiteral("res\\vcrnxt.bmp"), 777, 338);
    uo_prev = makeButton(QStringLiteral("上一页"), QStringLiteral("res\\vcrpri.bmp"), 402, 338);
    uo_first = makeButton(QStringLiteral("首页"), QStringLiteral("res\\vcrfst.bmp"), 46, 338);
    dw_print = new PrintPreviewControl(c);
    dw_print->setObjectName(QStringLiteral("dw_print"));

    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {DropDown, "ddlb_pre", "", 1751, 24, 274, 100, 0, 0, 10},
        {Plain, "dw_print", "", 14, 164, 4411, 2160, 0, Inherited},
        {Plain, "ln_1", "", 9, 4, 4430, 6, 0, 0, 0, nullptr, 400, -1, 16777215},
        {Plain, "ln_2", "", 9, 144, 4430, 4, 0, 0, 0, nullptr, 400, -1, 33554432},
        {Plain, "ln_3", "", 14, 4, 7, 136, 0, 0, 0, nullptr, 400, -1, 16777215},
        {Text, "st_page", "", 3540, 40, 880, 70, 0, 0, 10},
    };
    rt::ControlSet(this, c, rows)
        .bind("ddlb_pre", ddlb_pre)
        .bind("ln_1", ln_1)
        .bind("ln_2", ln_2)
        .bind("ln_3", ln_3)
        .bind("st_page", st_page);
    ddlb_pre->addItems({QStringLiteral("500%"), QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("125%"),
                        QStringLiteral("100%"), QStringLiteral("75%"), QStringLiteral("50%"), QStringLiteral("25%"),
                        QStringLiteral("10%")});
    // Filling an empty combo box selects its first entry. Clearing that keeps the box from showing
    // 500% while the preview stands at its own zoom.
    ddlb_pre->setCurrentIndex(-1);

    // Connected before open() runs its first refresh, so that the label is filled from the start.
    connect(dw_print, &PrintPreviewControl::pageChanged, this, &w_printview::showPageNumber);

    // Tab order: page buttons and the preview, rulers, zoom and setup and
    // print, export and close.
    QWidget::setTabOrder(uo_first, uo_prev);
    QWidget::setTabOrder(uo_prev, dw_print);
    QWidget::setTabOrder(dw_print, uo_next);
    QWidget::setTabOrder(uo_next, uo_end);
    QWidget::setTabOrder(uo_end, ddlb_pre);
    QWidget::setTabOrder(ddlb_pre, uo_export);

    uo_first->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_first(); });
    };
    uo_prev->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_prev(); });
    };
    uo_next->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_next(); });
    };
    uo_end->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_end(); });
    };
    uo_role->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_role(); });
    };
    // The page setup opens on the press, not on the release.
    uo_setup->onLButtonDown = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttondown"), [this] { ue_setup(); });
    };
    uo_print->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_print(); });
    };
    uo_export->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_export(); });
    };
    uo_exit->onLButtonUp = [this] {
        rt::runEventBoundary(className(), QStringLiteral("lbuttonup"), [this] { ue_exit(); });
    };
    // activated comes only from the user's choice, and also when the same entry is picked again;
    // setting the index in code does not run ue_zoom().
    rt::connectEvent(ddlb_pre, qOverload<int>(&QComboBox::activated), this, QStringLiteral("modified"),
                     [this] { ue_zoom(); });

    // Printing by keys alone: Ctrl+P anywhere, Enter on 打印, which has the
    // focus when the preview opens; Esc closes as 关闭 does.
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    printKey->setContext(Qt::WindowShortcut);
    connect(printKey, &QShortcut::activated, this, [this] {
        rt::runEventBoundary(className(), QStringLiteral("ue_print"), [this] { ue_print(); });
    });
}

uo_button* w_printview::makeButton(const QString& caption, const QString& bitmap, int x, int width)
{
    auto* b = new uo_button(client());
    // The button keeps its place in units: its type's size is set from it.
    b->setGeometryUnits(x, 28, width, 84);
    b->ii_buttontype = 1;
    b->is_buttontext = caption;
    b->is_picnormal = b->is_picdisabled = b->is_picmouseover = b->is_picclickdown = bitmap;
    b->constructor();
    return b;
}

void w_printview::resize(int, int width, int height)
{
    // The preview fills the window below the buttons, as far from the foot
    // and the right edge as from the left: no empty strip under it.
    if (!dw_print)
        return;
    // kX is the margin at the left, the right and the foot. A client area of 4400 by 2500 units
    // gives a preview of 4372 (4400 - 28) by 2322 (2500 - 164 - 14). The max() calls keep a very
    // small window from giving negative sizes.
    constexpr int kX = 14, kY = 164;
    rt::setGeometryUnits(dw_print, kX, kY, std::max(0, width - 2 * kX), std::max(0, height - kY - kX));
    for (QWidget* rule : {ln_1, ln_2})
        if (rule) {
            // The horizontal rules keep their left inset on the right as well: at x 9 the width is
            // the window's less 18. ln_3 is vertical and stays as placed.
            const QRect r = rt::geometryUnits(rule);
            rt::setGeometryUnits(rule, r.x(), r.y(), std::max(0, width - 2 * r.x()), r.height());
        }
}

void w_printview::showPageNumber(int page, int count)
{
    st_page->setText(count > 0 ? QStringLiteral("第 %1 页 / 共 %2 页").arg(page).arg(count) : QString());
}

void w_printview::open()
{
    // The message holds a DataStore pointer, and object() answers with a pointer to that; it is
    // null when no such object was passed, which ends in the exception below.
    rt::DataStore* const* parm = rt::message().object<rt::DataStore*>();
    rt::DataStore* source = parm ? *parm : nullptr;
    if (!source || !source->hasLayout())
        throw rt::RuntimeError(QStringLiteral("w_printview: no data window to preview"), rt::RuntimeError::NullObject);

    // Every step up to setRedraw(true) changes the layout or the rows; with the redraw off the
    // sheets are not laid out after each of them.
    dw_print->setRedraw(false);
    // The layout travels as its syntax text and the rows are copied separately, so page setup and
    // zoom in this window leave the caller's data store as it was.
    dw_print->create(source->describe(QStringLiteral("rizazarori.syntax")));
    dw_print->store().setTransObject(rt::sqlca());
    // Only the primary buffer is copied, so filtered and deleted rows do not appear. The test
    // keeps an empty store from asking for the range 1 to 0.
    if (source->rowCount() > 0)
        source->rowsCopy(1, source->rowCount(), rt::Buffer::Primary, dw_print->store(), 0, rt::Buffer::Primary);

    bool custom = false;
    // A template in use sets the page geometry itself. When it does, both the paper named in
    // gs_paper and the best-scale fit further down are passed over.
    if (gv_styleid > 0)
        custom = applyTemplateGeometry(*dw_print, TemplateGeometry::read(gv_styleid));
    if (custom)
        growRollPage(*dw_print, dw_print->store());
    if (!custom) {
        const rt::Value code = fu_setpaper(gs_paper);
        ii_papersize = code.isNull() ? 0 : int16_t(code.toLong());
        dw_print->setObjectProperty(QStringLiteral("rizazarori.print.paper.size"), code);
    }
    dw_print->store().modify(QStringLiteral("rizazarori.print.preview=yes rizazarori.print.preview.rulers=yes"));
    // Asked for, a copy wider than its paper is zoomed to the paper's width
    // as the page set-up's best scale zooms it; a template's page is a form
    // and prints as laid out.
    const std::optional<int16_t> fit = std::exchange(g_fitAbove, std::nullopt);
    if (fit && !custom) {
        // The request has already been taken out of the global, so a later preview does not
        // inherit it. The sheets across are worked out from the layout because no preview exists
        // while the redraw is off. A copy that fits on one sheet across keeps its scale.
        const rt::Layout* layout = dw_print->store().layout();
        if (layout && rt::pagesAcross(*layout, rt::printGeometry(*layout)) > 1)
            uo_printer().of_getbetterscale(dw_print, *fit);
    }
    // The copy's job keeps the name of the one it shows.
    const QString doc = source->describe(QStringLiteral("rizazarori.print.documentname"));
    // "?" is the describe answer for a property without a value and "!" the one for an invalid
    // request. In these cases the name of the data object serves, if there is one.
    if ((doc.isEmpty() || doc == u"?" || doc == u"!") && !source->dataObject().isEmpty())
        dw_print->setObjectProperty(QStringLiteral("rizazarori.print.documentname"), rt::Value(source->dataObject()));
    dw_print->setRedraw(true);
    // rowsCopy() and store().modify() go straight to the store and leave no mark in the control,
    // so this refresh does not depend on one.
    dw_print->refresh();
    uo_print->setFocus(Qt::OtherFocusReason);
}

// Runs however the window is closed. Unless ue_print() has stored something else, the result is
// still PreviewedOnly.
void w_printview::close() { setLastPrintResult(m_result); }

// A null name and an empty one are kept apart: null goes on as a null value, "" as an empty
// string. The lookup also fills the window's printer fields and its list of paper codes.
rt::Value w_printview::fu_setpaper(const QString& ps_paper)
{
    return lookupPaperCode(ps_paper.isNull() ? rt::Value() : rt::Value(ps_paper), &is_printername, &is_portname,
                           &is_drivername, &is_comment, &ii_paperslist);
}

QString w_printview::fu_getprinter()
{
    // The name ends at the first tab if there is one: "Laser", a tab and further text give
    // "Laser".
    const QString current = rt::PrinterSystem::instance().currentPrinter();
    return current.contains(QLatin1Char('\t')) ? current.section(QLatin1Char('\t'), 0, 0) : current;
}

// First and last go by row, previous and next by sheet.
void w_printview::ue_first() { dw_print->scrollToRow(1); }
void w_printview::ue_prev() { dw_print->scrollPriorPage(); }
void w_printview::ue_next() { dw_print->scrollNextPage(); }
void w_printview::ue_end() { dw_print->scrollToRow(dw_print->store().rowCount()); }

void w_printview::ue_role()
{
    // The button has handled the click before this runs, so ib_buttonchecked already holds the new
    // state.
    dw_print->setObjectProperty(QStringLiteral("rizazarori.print.preview.rulers"),
                                rt::Value(uo_role->ib_buttonchecked ? QStringLiteral("Yes") : QStringLiteral("No")));
}

void w_printview::ue_zoom()
{
    const QString text = ddlb_pre->currentText();
    // "75%" has its sign at position 2, which leaves "75" and a zoom of 75. Text without a percent
    // sign, or with nothing before it, gives 0.
    const int pos = int(text.indexOf(QLatin1Char('%')));
    const int zoom = (pos > 0 ? text.left(pos) : QString()).toInt();
    dw_print->setObjectProperty(QStringLiteral("rizazarori.print.preview.zoom"), rt::Value(zoom));
}

void w_printview::ue_setup()
{
    // The dialog looks for a uo_printgrid*, so the pointer is converted to that base first; with
    // two base classes the type and possibly the address differ. What the dialog sets comes back
    // through the control's overrides and shows at once.
    rt::openWithObject(QStringLiteral("w_pagesetup"), static_cast<uo_printgrid*>(dw_print), this);
}

void w_printview::ue_print()
{
    // The printer, paper and copies of this job, unless its caller set them
    // up; Cancel stays in the preview.
    if (!hasOwnPrinter(*dw_print) && askJobPrinter(*dw_print) == 0)
        return;
    m_result = dw_print->print();
    setLastPrintResult(m_result);
    // "P" tells the opener that the document printed; a failed job closes
    // the preview all the same but says nothing of the kind.
    if (m_result == PrintResult::Printed)
        rt::closeWithReturn(this, QStringLiteral("P"));
    else
        rt::close(this);
}

void w_printview::ue_export() { dw_print->saveAs(); }

void w_printview::ue_exit() { rt::close(this); }

int f_printview(const rt::Value& ps_paper, rt::DataStore& dw_print, std::optional<int16_t> fitAbove)
{
    // The message carries only the data store, so the fit and the paper name go through globals,
    // which must be set before the window opens.
    g_fitAbove = fitAbove;
    const rt::Value paper = printPaperName(ps_paper);
    gs_paper = paper.isNull() ? QString() : paper.toString();
    // Set beforehand, so that a Printed left from an earlier job cannot be taken for this one if
    // open() throws.
    setLastPrintResult(PrintResult::PreviewedOnly);
    rt::openWithObject(QStringLiteral("w_printview"), &dw_print);
    return 1;
}
