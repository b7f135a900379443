#pragma once

#include "runtime/ui/window.h"

// "打印份数": an empty window the label library holds; nothing opens it
// but its name.
class w_barcode_print_num : public rt::MainWindow {
    Q_OBJECT
public:
    w_barcode_print_num();
};
