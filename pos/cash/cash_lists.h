#pragma once

#include "business/till/till_report.h"
#include "pos/service/office_shops.h"

#include <QDate>

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class StaticText;
} // namespace rt

namespace pos {

// What the handover's figure opens the movement list with: the figure's
// kind ("1" deposits, "2" withdrawals) and the period it counted.
struct st_movements {
    QString payflag;
    QDate from, to;
};

// The mid-shift deposits ("1"), withdrawals (any other text) or both (""),
// of every cashier of the shop in the period; open rows in blue. Opened
// with an st_movements, over its period.
class w_pos_xjcr_list : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_xjcr_list, bizcore::TillReport)
public:
    w_pos_xjcr_list();

    void open() override;
    void ue_refresh();

    QString is_payflag;
    rt::StaticText *st_1 = nullptr, *st_2 = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
};

// The cashier's sale payments no handover has closed yet.
class w_pos_case_list : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_case_list, bizcore::TillReport)
public:
    w_pos_case_list();

    void open() override;
    void ue_refresh();

    rt::CommandButton *cb_ok = nullptr, *cb_export = nullptr, *cb_close = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;
};

// The shop's handovers of a period, of one cashier or all, and the takings
// the chosen one closed, to print or export. The chain's office chooses
// 全部门店 (every shop's handovers, each with its shop) or a shop; a
// handover's takings are its own shop's, and their print names that shop.
class w_pos_accend_rpt : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_accend_rpt, bizcore::TillReport)
public:
    w_pos_accend_rpt();

    void open() override;
    // Both grids as wide as the strip; the takings below take the height
    // the strip and the list of handovers leave.
    void resize(int sizeType, int newWidth, int newHeight) override;
    void ue_refresh();
    // The handover of a row of dw_main into dw_det.
    void chooseHandover(int row);
    void st_print_clicked();
    void st_export_clicked();
    // The cashiers of the shops chosen, their handovers at once.
    void ddlb_shop_selectionchanged();

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_4 = nullptr, *st_refresh = nullptr, *st_print = nullptr,
                   *st_export = nullptr, *st_shop = nullptr;
    rt::DropDownListBox *ddlb_ywy = nullptr, *ddlb_shop = nullptr;
    rt::DataWindow* dw_det = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void fillCashiers();
    OfficeShops m_shops;
};

} // namespace pos
