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

    void close() override;
    void ue_refresh();
    // The chosen template is the current one (gv_styleid) as well.
    int fu_setdw() override;
    // 标签设计: the template chosen for the next run, opened in the designer.
    void cb_1_clicked();
    // Copies from the row's stock, made whole half away from zero; rows
    // without stock left out of view.
    void copiesFromStock();

    // dw_print2 holds the sheet printed (two labels a row, or the chosen
    // template's layout); dw_print the one-a-row label. The product list
    // comes joined from the shop data service and the pictures from the
    // barcode encoder, so dw_kc, dw_size, dw_prod and ole_tm stay empty.
    rt::DataWindow *dw_print2 = nullptr, *dw_kc = nullptr, *dw_size = nullptr, *dw_prod = nullptr;
    QWidget* ole_tm = nullptr;

protected:
    int fillSheet(const bizcore::LabelRun& run, rt::DataStore& sheet) const override;
};

} // namespace pos
