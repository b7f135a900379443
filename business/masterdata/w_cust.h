#pragma once

#include "frame/list_nav.h"
#include "runtime/ui/window.h"

class m_cust;

namespace rt {
class DataWindow;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The customer list: columns from the customer column settings, a search
// over code, name and pinyin code, the menu's commands and the spreadsheet
// import.
class w_cust : public frame::CloseEvent<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_cust, frame::CloseEvent<rt::MainWindow>)
public:
    w_cust();

    void open() override;
    void activate() override;

    int fu_setdw();
    void ue_refresh();
    void ue_add();
    void ue_edit();
    void ue_del();
    void ue_delall();
    void ue_print();
    void ue_export();
    void ue_set();
    void ue_import();
    // Imports the first sheet of a file; the closing message is shown.
    void importFile(const QString& path);
    void pb_find_clicked();
    void st_1_clicked();

    static QString searchFilter(const QString& text);
    // The setting's value of the maintenance code ("71430").
    static QString maintenanceCode();

    m_cust* menu = nullptr;
    rt::DataWindow* dw_bg = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit* sle_find = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow* dw_list = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
};
