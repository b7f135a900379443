#pragma once

#include "runtime/ui/window.h"

// "送货单打印": a window of the delivery-note print layouts that holds no
// control and runs no code; nothing in the system opens it.
class w_bill_print : public rt::MainWindow {
    Q_OBJECT
public:
    w_bill_print();
};
