#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The member points dialog: adds points to the swiped member or takes them
// away, with the member's points history below. Hands back the card number
// after a committed change, "" otherwise.
class w_pos_hyjf : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_hyjf();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_result;
    bool ib_done = false;

    rt::GroupBox *gb_1 = nullptr, *gb_2 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_kh = nullptr, *st_5 = nullptr, *st_name = nullptr, *st_2 = nullptr,
                   *st_jf = nullptr, *st_zk = nullptr, *st_3 = nullptr, *st_4 = nullptr;
    rt::MaskedEdit* em_cz = nullptr;
    rt::SingleLineEdit* sle_rem = nullptr;
    rt::DataWindow* dw_jf = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;

protected:
    // The member's history into dw_jf.
    virtual void loadHistory(const QString& card);
    // What a failed step of the change says (1 the total, 2 the history row).
    virtual QString failedText(int step) const;
};
