#pragma once

#include "frame/list_nav.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

class m_bill_set;

// The column settings of one document kind: head columns on the first tab,
// line columns on the second; captions, widths, formats and defaults edited
// in place, line columns reordered, expressions edited in a dialog.
class w_bill_set : public frame::CloseEvent<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_set, frame::CloseEvent<rt::MainWindow>)
public:
    w_bill_set();

    void open() override;
    void activate() override;

    void ue_save();
    void ue_up();
    void ue_down();
    void ue_exp();
    void ue_refresh();

    // The table flags of the two grids for a kind; empty for other kinds.
    static QPair<QString, QString> flagsOf(const QString& kind);

    QString is_type;

    m_bill_set* menu = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::DataWindow* dw_main = nullptr;
    rt::DataWindow* dw_det = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void confineToChain();
    void move(int from, int to);
    bool m_confined = false;
};
