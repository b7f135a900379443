#pragma once

#include "runtime/ui/window.h"

#include <QStringList>

namespace rt {
class CommandButton;
class DataStore;
class DropDownListBox;
class GroupBox;
class MultiLineEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The receipt printer settings: the receipt printer, shop name, footer,
// address, contact, width, copies and template of the till. OK stores
// them as one action: the company rows of the options and "PosSet.txt"
// change together or not at all.
class w_print_set : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_print_set();

    void open() override;
    int fu_getprint();
    // The templates into ddlb_model's list, for a window that has one.
    virtual int fu_getmodels();
    void cb_ok_clicked();

    // The settings OK stores, in the order it stores them.
    static const QStringList& settingNames();

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_print = nullptr, *st_1 = nullptr, *st_2 = nullptr, *st_4 = nullptr, *st_3 = nullptr,
                   *st_5 = nullptr, *st_6 = nullptr, *st_8 = nullptr;
    rt::DropDownListBox* ddplb_printer = nullptr;
    rt::SingleLineEdit *sle_title1 = nullptr, *sle_title2 = nullptr, *sle_width = nullptr, *sle_printnum = nullptr,
                       *sle_model = nullptr;
    // In place of sle_model in a window built on this one with a list.
    rt::DropDownListBox* ddlb_model = nullptr;
    rt::MultiLineEdit *mle_rem1 = nullptr, *mle_rem2 = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;

protected:
    // For a window built on this one that offers the templates in a list,
    // ddlb_model, where this one has the single-line sle_model.
    struct WithTemplateList {};
    explicit w_print_set(WithTemplateList);

    QString modelText() const;
    void setModelText(const QString& text);

private:
    explicit w_print_set(bool templateList);
    QStringList values() const;
};
