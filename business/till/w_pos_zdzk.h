#pragma once

#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

#include <functional>
#include <memory>

namespace rt {
class CommandButton;
class DataStore;
class GroupBox;
class MaskedEdit;
class StaticText;
} // namespace rt

// The whole-bill discount dialog: takes "amount before discount,rate", turns
// a rate into the amount to pay and an amount into its rate, and hands back
// "amount after discount,rate" ("" when closed without OK). Opened with an
// st_parm whose dw_value is the till's sale grid, it reprices a copy of the
// lines as the till will and shows what they come to.
class w_pos_zdzk : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_zdzk();

    void open() override;
    void close() override;

    // Amount from the rate, when the rate field is left.
    void em_zk_losefocus();
    // Rate from the amount (Enter in, or leaving, the amount field).
    void fu_rate();

    // What the bill costs at a rate: the amount rounded to two decimals, or
    // what chargeAt says the till will charge for it.
    rt::Decimal amountAt(const rt::Decimal& rate) const;
    // The rate an amount after discount gives: eight decimals, 1 when the
    // amount is not below the amount before discount or that is not above 0.
    static rt::Decimal rateFor(const rt::Decimal& before, const rt::Decimal& after);

    // The till's own sum of its repriced lines at a rate, when the opener
    // handed its lines over: the amount shown is then what will be charged.
    std::function<rt::Decimal(const rt::Decimal& rate)> chargeAt;

    QString is_result;
    bool ib_ok = false;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_1 = nullptr, *st_zqje = nullptr, *st_zk = nullptr, *st_zhdj = nullptr;
    rt::MaskedEdit *em_zk = nullptr, *em_zhje = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;

    // The till's repricing of a sale at a rate: every line but a gift at its
    // shop price times the rate (cents), recomputed; the sum of the lines.
    static rt::Decimal repriced(rt::DataStore& lines, const rt::Decimal& rate);

private:
    bool m_hasBefore = false;
    std::shared_ptr<rt::DataStore> m_lines;
};
