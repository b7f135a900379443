#pragma once

#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class GroupBox;
} // namespace rt

namespace bizcore {
// How a till opens the recall dialog (object parameter): the layout its
// held sales were written with and their folder ("" for the default).
struct HeldSaleView {
    QString previewLayout = QStringLiteral("dw_pos_det");
    QString folder;
};
} // namespace bizcore

// The held-sale recall dialog of both tills: lists the held sales newest
// first, previews the one clicked, deletes on request and hands back the
// chosen file's full path ("" when none is taken). The working folder is
// left where it is.
class w_pos_qd : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_pos_qd();

    void open() override;
    void close() override;
    int fu_getfile();
    void fu_preview(int row);
    void cb_ok_clicked();
    void cb_del_clicked();

    QString pathOf(int row) const;

    QString is_billno;
    QString is_folder;
    bool ib_listed = false;

    rt::GroupBox* gb_1 = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_del = nullptr, *cb_close = nullptr;
    rt::DataWindow *dw_gd = nullptr, *dw_det = nullptr;
};
