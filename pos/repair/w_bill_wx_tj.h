#pragma once

#include "business/reports/report_base.h"
#include "pos/service/office_shops.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DropDownListBox;
class DataWindow;
class GroupBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "维修统计": the shop's repair lines of a period, oldest first, narrowed by
// the beginning of the sender's name, the repairer's code and the item's
// name (compared without regard to case; typed "%" and "_" stay
// wildcards), with totals of quantity, amount and profit; printed through
// the preview on paper "P". Nothing runs until 查询. The chain's office
// chooses 全部门店 (every shop's lines, each with its shop, totalled over the
// chain) or a shop, refreshed at once; the print names the choice.
class w_bill_wx_tj : public bizcore::ReportBase<rt::ResponseWindow> {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_tj, bizcore::ReportBase<rt::ResponseWindow>)
public:
    w_bill_wx_tj();

    void open() override;
    void ue_refresh();
    void cb_print_clicked();

    rt::GroupBox* gb_1 = nullptr;
    rt::StaticText *st_rq = nullptr, *st_rq2 = nullptr, *st_3 = nullptr, *st_1 = nullptr, *st_2 = nullptr,
                   *st_shop = nullptr;
    rt::DropDownListBox* ddlb_shop = nullptr;
    rt::SingleLineEdit *sle_kdy = nullptr, *sle_wxy = nullptr, *sle_xm = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_print = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_rpt = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    bool m_confined = false;
    OfficeShops m_shops;
    QString m_select; // the layout's statement, before a shop's condition
};

} // namespace pos
