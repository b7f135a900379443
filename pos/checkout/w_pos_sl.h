#pragma once

#include "business/till/w_pos_sl.h"

namespace pos {

// The chain till's quantity dialog: the first edition's, in this till's
// frame and places. The quantity keeps its decimals; Esc presses 关闭.
class w_pos_sl : public ::w_pos_sl {
    Q_OBJECT
public:
    w_pos_sl();
};

} // namespace pos
