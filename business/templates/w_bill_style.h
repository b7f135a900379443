#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// The template picker: the templates of one kind with the kind's default
// preselected; hands back the chosen template's IID (0 for none) and can
// make a template the default. Ctrl + double-click on any cell opens the
// layout import for the row's style name.
class w_bill_style : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_style();

    void open() override;
    void close() override;

    void cb_ok_clicked();
    void cb_cancel_clicked();
    void cb_default_clicked();
    void dw_style_doubleclicked(int row);

protected:
    void openingReads(rt::ReadAhead& ahead) override;
    // A double-click with Ctrl held on a cell being edited reaches the
    // cell's editor, not the grid: it opens the import all the same.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openImport();

public:
    QString is_billtype;
    int ii_styleid = 0;

    rt::StaticText* st_msg = nullptr;
    rt::CommandButton* cb_cancel = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    rt::CommandButton* cb_default = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::DataWindow* dw_style = nullptr;
    rt::DataWindow* dw_1 = nullptr;
};
