#pragma once

#include "frame/list_nav.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

class m_log;

// The operation log, newest entry first: step through it, delete one entry,
// preview and print the list; a double click shows an entry in full.
class w_log : public frame::ListNav<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_log, frame::ListNav<rt::MainWindow>)
public:
    w_log();

    void open() override;
    void activate() override;

    void ue_del();
    void ue_refresh();
    void ue_print();
    int fu_seek(int li_flag) override;

    void dw_list_doubleclicked(int row);

    m_log* menu = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::DataWindow* dw_list = nullptr;
};
