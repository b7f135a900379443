#pragma once

#include "business/devices/w_barcode_print.h"

namespace pos {

// The networked label window: the first edition's, listing the shop's
// products through the shop data service, one row per colour and size
// where the product has them, with the shop's stock for the copies.
class w_barcode_print : public ::w_barcode_print {
    Q_OBJECT
    RT_USER_EVENTS(w_barcode_print, ::w_barcode_print)
public:
    w_barcode_print();

    void ue_refresh();
    // Copies from the row's stock, made whole half away from zero; rows
    // without stock left out of view.
    void copiesFromStock();

protected:
    int fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const override;
};

} // namespace pos
