#pragma once

#include "common/f_print.h"
#include "common/uo_button.h"
#include "common/uo_printer.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/window.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <memory>
#include <optional>

namespace rt {
class DwPreview;
}

// The preview control: a data store of its own shown as printed sheets at
// the preview zoom, one sheet at a time, with rulers in centimetres along
// the top and left when print.preview.rulers is on (the runtime's preview
// pages, so that it shows what printing puts on paper, wide layouts on
// sheets side by side). It is the grid the page setup dialog and the print
// functions work on.
class PrintPreviewControl : public QScrollArea, public uo_printgrid {
    Q_OBJECT
public:
    explicit PrintPreviewControl(QWidget* parent = nullptr);
    ~PrintPreviewControl() override;

    rt::DataStore& store() { return m_store; }
    const rt::DataStore& store() const { return m_store; }

    // uo_printgrid: a change shows at once unless the redraw is off.
    QString describe(const QString& request) override;
    QString modify(const QString& command) override;
    rt::Value objectProperty(const QString& path) override;
    void setObjectProperty(const QString& path, const rt::Value& value) override;
    void setRedraw(bool on) override;

    // Rebuilds from layout text (the engine's create). 1 or -1.
    int create(const QString& layoutText);

    // Sheets: pages times the sheets across of a wide layout.
    int pageCount() const;
    int currentPage() const { return m_page; } // from 1
    // Preview zoom in percent (print.preview.zoom; 100 when unset).
    int previewZoom() const;
    bool rulersShown() const;

    // Page navigation as the engine does it in preview mode.
    int scrollToRow(int row);
    int scrollNextPage();
    int scrollPriorPage();

    // The page shown now, as drawn on screen (rulers included).
    QImage pageImage() const;

    // Prints on a printer object of its own. See printDataStore.
    PrintResult print();
    // Asks for a file name and a format and writes the rows. 1 written, 0
    // cancelled, -1 failed.
    int saveAs();

    // Lays out the pages again after the layout or the rows changed.
    void refresh();

Q_SIGNALS:
    void pageChanged(int page, int pageCount);

private:
    class Canvas;
    void repaintPage();

    rt::DataStore m_store;
    std::unique_ptr<rt::DwPreview> m_preview;
    Canvas* m_canvas = nullptr;
    int m_page = 1;
    bool m_redraw = true;
    bool m_dirty = false;
};

// The print preview: a copy of the caller's data store with the page
// geometry of the template in use or the paper named in gs_paper, shown in
// preview mode with rulers, with page buttons, zoom, page setup, print,
// export and close.
class w_printview : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_printview();

    void open() override;
    void close() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    // The code of the paper called ps_paper on the printer of
    // of_getdefaultprinter; 0 when not found, null beyond its codes.
    rt::Value fu_setpaper(const QString& ps_paper);
    // The name of the application's current printer.
    QString fu_getprinter();

    // Toolbar actions, as the buttons run them after their own handling.
    void ue_first();
    void ue_prev();
    void ue_next();
    void ue_end();
    void ue_role();
    void ue_zoom();
    void ue_setup();
    void ue_print();
    void ue_export();
    void ue_exit();

    // Controls, in creation order.
    uo_button* uo_export = nullptr;
    uo_button* uo_exit = nullptr;
    uo_button* uo_print = nullptr;
    uo_button* uo_setup = nullptr;
    QComboBox* ddlb_pre = nullptr;
    uo_button* uo_role = nullptr;
    uo_button* uo_end = nullptr;
    uo_button* uo_next = nullptr;
    uo_button* uo_prev = nullptr;
    uo_button* uo_first = nullptr;
    PrintPreviewControl* dw_print = nullptr;
    QWidget* ln_1 = nullptr;
    QWidget* ln_2 = nullptr;
    QWidget* ln_3 = nullptr;
    // The page shown and the number of pages.
    QLabel* st_page = nullptr;

    int16_t ii_papersize = 0;
    QString is_printername;
    QString is_portname;
    QString is_drivername;
    QString is_comment;
    QList<int16_t> ii_paperslist;

    // What the preview came to: Printed after a print that printed, else
    // PreviewedOnly or Failed.
    PrintResult printResult() const { return m_result; }

private:
    uo_button* makeButton(const QString& caption, const QString& bitmap, int x, int width);
    void showPageNumber(int page, int count);

    PrintResult m_result = PrintResult::PreviewedOnly;
};

// Sets gs_paper ("" is "A4"), opens the preview modally on a copy of
// dw_print and returns 1 once it has closed. What the preview came to is
// lastPrintResult(): Printed only when its print button printed. With
// fitAbove, a copy wider than its paper (not on a template's page) takes
// the page set-up's best scale above that zoom (uo_printer::of_getbetterscale).
int f_printview(const rt::Value& ps_paper, rt::DataStore& dw_print, std::optional<int16_t> fitAbove = std::nullopt);
