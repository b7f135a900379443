#pragma once

#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class GroupBox;
class MaskedEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The line price and discount dialog of both tills: takes
// "cost,list price,rate", keeps sale price and rate consistent both ways and
// hands back "cost,sale price,rate" ("" when closed without OK). The cost
// row shows only for a user holding right 100103.
class w_pos_zk : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_zk();

    void open() override;
    void close() override;

    // Sale price from the rate, when the rate field is left after the user
    // changed the rate in it.
    void em_zk_losefocus();
    void em_zhdj_losefocus();
    // Rate from the sale price (Enter in the price or cost field).
    void fu_rate();
    void cb_ok_clicked();

    // The rate a sale price gives on a list price: two decimals, 1 when the
    // price is not below the list price or there is no list price.
    static rt::Decimal rateFor(const rt::Decimal& list, const rt::Decimal& sale);
    // A rate brought into 0 to 1.
    static rt::Decimal boundRate(const rt::Decimal& rate);

    QString is_result;
    bool ib_ok = false;
    // The rate was typed in since the rate field took the focus.
    bool ib_rateEdited = false;

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_inprice = nullptr, *st_1 = nullptr, *st_price = nullptr, *st_zk = nullptr, *st_zhdj = nullptr;
    rt::MaskedEdit *em_inprice = nullptr, *em_zhdj = nullptr;
    rt::SingleLineEdit* em_zk = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;

private:
    rt::Decimal listPrice() const;
    rt::Decimal rate() const;
};
