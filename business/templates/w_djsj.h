#pragma once

#include "frame/list_nav.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

class m_djsj;

// The template list: the templates of one kind per tab page; add, copy,
// rename, delete, save geometry, make default and open in the designer.
class w_djsj : public frame::CloseEvent<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_djsj, frame::CloseEvent<rt::MainWindow>)
public:
    w_djsj();

    void open() override;
    void activate() override;

    void ue_add();
    void ue_save();
    void ue_edit();
    void ue_del();
    void ue_rename();
    void ue_copy();
    void ue_setdefault();
    void ue_refresh();

    // A new template from template ll_iid under ls_name; 1 or 0.
    int fu_copy(long ll_iid, const QString& ls_name);
    int fu_filter();

    // The filter of each tab page, in page order.
    static QStringList filters();
    static QStringList captions();

    m_djsj* menu = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::DataWindow* dw_list = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    // The templates locked (option 28 "6.2"), read anew by every command
    // that it stops, so that a lock set while the window is open holds.
    static bool locked();
    void tell(const QString& text);
};
