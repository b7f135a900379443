#pragma once

#include "business/documents/document_list.h"
#include "runtime/ui/window.h"

#include <QStringList>

namespace rt {
class CheckBox;
class CommandButton;
class DataWindow;
} // namespace rt

class QGroupBox;

// What the order picker hands back beside its text "no,no…": whether OK
// closed it, and the ticked order numbers unjoined.
struct DdPickResult {
    bool cancelled = true;
    QStringList billNos;
};

// Opens the order picker over parent and gives the numbers picked, in the
// order handed back; none when it is missing (said), closed, or nothing was
// ticked: what a caller replaces happens only after a pick.
QStringList pickSalesOrders(rt::Window* parent);

// "订单选择": the sales orders of a period that no delivery note was made
// from yet (all with "显示已开单记录"), on the order list's grid; OK or a
// double click hands back the ticked ones in the grid's order, the close
// box nothing.
class w_bill_dd_select : public rt::ResponseWindow, public bizcore::ListGrid {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_dd_select, rt::ResponseWindow)
public:
    w_bill_dd_select();

    void openingReads(rt::ReadAhead& ahead) override;
    void open() override;
    void activate() override;
    void close() override;
    void ue_refresh() override;
    void ue_find();
    void cb_ok_clicked();

    rt::CheckBox* cbx_all = nullptr;
    QGroupBox *gb_1 = nullptr, *gb_2 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_ok = nullptr;

private:
    DdPickResult m_result;
};
