#pragma once

#include "business/till/till_report.h"
#include "business/till/w_pos_hk.h"
#include "business/till/w_pos_hycz.h"
#include "business/till/w_pos_hyjf.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class PictureButton;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The member services of the networked till: the first edition's dialogs
// over the shop's rows, where the networked till's behaviour differs.
namespace pos {

// Top-up: amounts to the cent and never negative, a remark that fits its
// column; a balance never stored shows as 0.00.
class w_pos_hycz : public ::w_pos_hycz {
    Q_OBJECT
public:
    w_pos_hycz();

    void open() override;
};

// Points: the shop's history, newest first; the failed total says
// "充值没有成功，请重试1！"; points never stored show as 0.
class w_pos_hyjf : public ::w_pos_hyjf {
    Q_OBJECT
public:
    w_pos_hyjf();

    void open() override;

protected:
    void loadHistory(const QString& card) override;
    QString failedText(int step) const override;
};

// Card change: the new number as typed, letters and leading zeros kept, up
// to the 50 characters its columns hold; closes without a message once done.
class w_pos_hk : public ::w_pos_hk {
    Q_OBJECT
public:
    w_pos_hk();
};

// Points to redeem against the till's line: a whole number from 1 up to
// the balance handed in; "0" when none is taken.
class w_pos_jfdh : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_jfdh();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_jf = QStringLiteral("0");

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_2 = nullptr, *st_jfye = nullptr, *st_1 = nullptr;
    rt::SingleLineEdit* sle_jf = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;
};

// The top-ups the logged-in cashier recorded in the shop over a period,
// newest first, to print or export.
class w_pos_hycz_list : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_hycz_list, bizcore::TillReport)
public:
    w_pos_hycz_list();

    void ue_refresh();
    void cb_export_clicked();
    // The export's second title line for the pickers as they stand.
    QString exportTitle2() const;

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr;
    rt::PictureButton* pb_refresh = nullptr;
    rt::CommandButton *cb_print = nullptr, *cb_export = nullptr, *cb_exit = nullptr;
};

} // namespace pos
