#pragma once

#include "business/till/w_pos_sl.h"

namespace pos {

// The chain till's quantity dialog: the first edition's, in this till's
// frame and places. The quantity keeps its decimals. Neither button is a
// cancel button: Esc leaves the dialog open.
class w_pos_sl : public ::w_pos_sl {
    Q_OBJECT
public:
    w_pos_sl();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pos
