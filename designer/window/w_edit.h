#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

class m_dwdyntax;
class uo_report;
class uo_showpmpt_meter;
class uo_report_statusbar;
class QFrame;

// The template designer: one template of T_Bill_Style, by its name, shown
// as its design page for editing, or with the rows of its own query;
// saved, saved under a new name, exported to a file.
class w_edit : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_edit, rt::MainWindow)
public:
    w_edit();
    ~w_edit() override;

    void open() override;
    int closeQuery() override;
    void close() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    void ue_postopen();
    void ue_init();
    void ue_retrieve();
    void ue_dwdyn_save();
    void ue_dwdyn_saveas();
    void ue_dwdyn_saveasfile();
    // The name panel's 确定.
    void cb_1_clicked();
    void ue_pop_cut();
    void ue_pop_copy();
    void ue_pop_paste();
    void ue_pop_delete();
    void ue_pop_bringtofront();
    void ue_pop_sendtoback();
    void ue_pop_undo();
    void ue_pop_selectall();
    void ue_property();
    void ue_pop_properties();
    void ue_append();
    void ue_delete();
    // The layout's filter in the expression builder (filter mode); reached
    // by name only.
    void ue_dwfilter();
    void wf_add_object(const QString& obj);
    void wf_dwdyntax_modify(const QString& as_string, const QString& as_modify, const QString& as_value,
                            bool ab_modify);
    void wf_multi_modify(const QString& context);
    void wf_set_statusbar();
    void wf_dwdyntax_clickobject();

    QString is_dwname;
    // The kind a template without row is made as (empty: none is made).
    QString is_kind;
    // The built-in layout such a template starts from (empty: bands only).
    QString is_basedw;
    m_dwdyntax* menu = nullptr;
    uo_report_statusbar* uo_statusbar = nullptr;
    uo_showpmpt_meter* uo_process = nullptr;
    QFrame* dw_saveas = nullptr;
    rt::SingleLineEdit* reportdw = nullptr;
    rt::CheckBox* grid = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    uo_report* uo_1 = nullptr;

private:
    // The question before a change would be dropped; false: Cancel.
    bool askSave(const QString& text);
    void reload();
};
