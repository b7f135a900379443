#pragma once

#include "business/documents/document_list.h"
#include "business/menus/item_table_menu.h"
#include "runtime/ui/window.h"

#include <QDateTime>

namespace rt {
class CommandButton;
class DatePicker;
class DropDownListBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The shop's daily income and expenses: a list of a period's entries of one
// kind with its total, and the entry dialog. A cash entry moves the drawer
// (the shop data service decides how).
namespace pos {

// The list of one kind: 1 income (w_rcsr), 2 expenses (w_rczc).
class DailyBook : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(DailyBook, bizcore::DocumentList)
public:
    explicit DailyBook(int kind);

    void ue_refresh() override;
    void ue_edit();
    void ue_print();

    const int ii_kind;

protected:
    bool deleteDocument(int row, QString* message) override;
};

class w_rcsr : public DailyBook {
    Q_OBJECT
public:
    w_rcsr() : DailyBook(1) {}
};

class w_rczc : public DailyBook {
    Q_OBJECT
public:
    w_rczc() : DailyBook(2) {}
};

class m_pos_rcsz : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_pos_rcsz();
};

// The entry dialog: opened with "K1" or "K2" (or nothing: income) for a new entry,
// with an entry's key to change it.
class w_rcsz_edit : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_rcsz_edit();

    void open() override;
    void cb_ok_clicked();

    int ii_kind = 1;
    qint64 il_iid = 0;
    // When the entry being changed was entered: it keeps that moment unless
    // its date is changed.
    QDateTime idt_entered;

    rt::StaticText *st_date = nullptr, *st_item = nullptr, *st_money = nullptr, *st_paytype = nullptr, *st_ck = nullptr,
                   *st_handler = nullptr, *st_rem = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::DropDownListBox *ddlb_item = nullptr, *ddlb_paytype = nullptr, *ddlb_ck = nullptr;
    rt::MaskedEdit* em_money = nullptr;
    rt::SingleLineEdit *sle_handler = nullptr, *sle_rem = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;

private:
    void say(const QString& text);
};

} // namespace pos
