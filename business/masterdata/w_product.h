#pragma once

#include "business/masterdata/category_tree.h"
#include "frame/list_nav.h"
#include "runtime/ui/window.h"

#include <memory>

class m_product;

namespace rt {
class DataWindow;
class PictureButton;
class SingleLineEdit;
class StaticText;
class TabControl;
class TreeView;
} // namespace rt

// The product list: the category tree with its maintenance, a search over
// code, name, pinyin code and dimensions (规格) within the chosen category, and
// the commands of the menu.
class w_product : public frame::CloseEvent<rt::MainWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_product, frame::CloseEvent<rt::MainWindow>)
public:
    w_product();

    // The laid-out size, which the window keeps whenever it is not maximised.
    static constexpr int kWidth = 3351;
    static constexpr int kHeight = 1920;

    void open() override;
    void close() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    void ue_refresh();
    void ue_add();
    void ue_edit();
    void ue_del();
    void ue_delall();
    void ue_export();
    void ue_print();
    void ue_barcodeprint();
    void ue_import();
    // The catalogue of a workbook file into the table, then the list reloads.
    void importFile(const QString& path);
    // One A4 sheet of 36 labels per ticked product the list shows.
    void ue_barcodeprintall();

    void pb_add_clicked();
    void pb_edit_clicked();
    void pb_del_clicked();

    // The list filter of a category code and a search key ("" for neither).
    static QString listFilter(const QString& typeCode, const QString& key);

    m_product* menu = nullptr;
    rt::PictureButton* pb_edit = nullptr;
    rt::PictureButton* pb_del = nullptr;
    rt::PictureButton* pb_add = nullptr;
    rt::TabControl* tab_1 = nullptr;
    rt::DataWindow* dw_type2 = nullptr;
    rt::DataWindow* dw_type = nullptr;
    rt::TreeView* tv_1 = nullptr;
    rt::DataWindow* dw_dict = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit* sle_name = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::DataWindow* dw_list = nullptr;
    QFrame* ln_1 = nullptr;
    rt::DataWindow* dw_tm_a4 = nullptr;
    rt::DataWindow* dw_tm = nullptr;
    std::unique_ptr<bizcore::CategoryTree> tree;
};
