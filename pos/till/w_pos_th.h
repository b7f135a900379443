#pragma once

#include "business/till/w_pos_th.h"

namespace pos {

// The networked till's returns dialog: the first edition's, searching the
// shop's sold lines through the shop data service, with the exchange mode.
// Any opening text but "退货管理" is the exchange: the chosen line's item is
// swapped for the serial typed, in the line's store; the dialog closes once
// stored and hands nothing back.
class w_pos_th : public ::w_pos_th {
    Q_OBJECT
public:
    w_pos_th();

    void open() override;
    void find();
    void confirm();

    bool exchangeMode() const { return is_state != QStringLiteral("退货管理"); }

protected:
    // The mode a subclass always opens in, whatever the text.
    QString m_defaultState;
};

// "换货管理": the dialog in exchange mode.
class w_bill_hh_list : public w_pos_th {
    Q_OBJECT
public:
    w_bill_hh_list();
};

} // namespace pos
