#pragma once

#include "runtime/ui/window.h"

#include <memory>
#include <span>

namespace bizcore {
class CategoryTree;
class LabelRun;
} // namespace bizcore

namespace rt {
struct ControlRow;
class CommandButton;
class DataStore;
class DataWindow;
class DropDownListBox;
class GroupBox;
class MaskedEdit;
class PictureButton;
class SingleLineEdit;
class StaticText;
class TreeView;
} // namespace rt

// "条码打印": every product with its copies (one each at first), narrowed by
// the category tree or found by the search box; the copies set one each,
// none or from the stock; then one label per copy, printed through the
// print pipeline with a label template (kind "11") on the label printer.
class w_barcode_print : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_barcode_print, rt::ResponseWindow)
public:
    w_barcode_print();
    ~w_barcode_print() override;

    void open() override;

    void ue_refresh();
    // The label template for the next run: 1 when one was chosen, 0 when
    // the picker was cancelled (the last one stays).
    virtual int fu_setdw();

    void cb_print_clicked();
    void cb_pm_clicked();
    void cb_3_clicked();
    void cb_kc_clicked();
    void cb_1_clicked();
    void pb_find_clicked();
    void dw_product_clicked(int row, const QString& object);

    // The search over the rows shown: code or name as typed, or the
    // pinyin code without regard to case; typed text only as literals
    // (its % and _ stay wildcards).
    static QString searchExpression(const QString& typed);
    // The copies a stock quantity gives: rounded half away from zero; a
    // null quantity gives null.
    static rt::Value copiesOfStock(const rt::Value& quantity);

    rt::MaskedEdit *em_width = nullptr, *em_height = nullptr;
    rt::StaticText *st_4 = nullptr, *st_3 = nullptr, *st_2 = nullptr, *st_1 = nullptr;
    rt::DropDownListBox* ddlb_type = nullptr;
    rt::DataWindow *dw_print = nullptr, *dw_type2 = nullptr, *dw_type = nullptr, *dw_product = nullptr;
    rt::CommandButton *cb_1 = nullptr, *cb_print = nullptr, *cb_3 = nullptr, *cb_pm = nullptr, *cb_kc = nullptr;
    rt::TreeView* tv_1 = nullptr;
    rt::PictureButton* pb_find = nullptr;
    rt::GroupBox* gb_1 = nullptr;
    rt::SingleLineEdit* sle_find = nullptr;

    QString is_precol;
    QString is_sorttype;
    // The label template chosen last in this window; 0 before any: the
    // built-in label dw_pos_lable prints.
    int ii_styleid = 0;

protected:
    // The window over a table of its own controls: rows naming every member
    // above, the print button under printButton (the networked window's has
    // another name), tab places in the rows.
    w_barcode_print(std::span<const rt::ControlRow> rows, const char* printButton);

    // The template kind the window chooses from, the layout printed without
    // a template and how the labels go onto it; the networked window has its own.
    QString m_templateKind;
    QString m_builtInLabel;
    // The grid the labels are laid on and printed from (dw_print unless set).
    rt::DataWindow* m_sheet = nullptr;
    // A chosen template whose layout does not parse: said, and the built-in
    // label printed instead (else the pipeline names it and prints nothing).
    bool m_brokenTemplateTakesBuiltIn = false;
    virtual int fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const;

private:
    void setAllCopies(int copies);
    void say(const QString& text);

    std::unique_ptr<bizcore::CategoryTree> m_tree;
};
