#pragma once

#include "business/till/till_report.h"
#include "pos/service/office_shops.h"

namespace rt {
class DropDownListBox;
class ReadAhead;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// The networked till's payment list: the shop's sale payments of a period
// with their split and totals, narrowed by store, member card, salesman,
// cashier and shift closing; a click on a payment lists its lines below,
// a click on a heading sorts by that column; a printable copy. The chain's
// office chooses 全部门店 (every shop's payments, each with its shop) or a
// shop, whose stores and names the boxes then offer.
class w_pos_paylist : public bizcore::TillReport {
    Q_OBJECT
    RT_USER_EVENTS(w_pos_paylist, bizcore::TillReport)
public:
    w_pos_paylist();

    void open() override;
    void ue_refresh();
    void ddlb_ywy_selectionchanged();
    void dw_main_clicked(int row, const QString& dwo);
    void st_print_clicked();
    // The stores and names of the shops chosen, their payments at once.
    void ddlb_shop_selectionchanged();

    rt::StaticText *st_1 = nullptr, *st_2 = nullptr, *st_ck = nullptr, *st_3 = nullptr, *st_refresh = nullptr,
                   *st_print = nullptr, *st_6 = nullptr, *st_4 = nullptr, *st_5 = nullptr, *st_shop = nullptr;
    rt::SingleLineEdit* sle_hykh = nullptr;
    rt::DropDownListBox *ddlb_ck = nullptr, *ddlb_xsy = nullptr, *ddlb_ywy = nullptr, *ddlb_jzsj = nullptr,
                        *ddlb_shop = nullptr;
    rt::DataWindow *dw_det = nullptr, *dw_print = nullptr;

protected:
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void offerShopChoices();
    OfficeShops m_shops;
};

} // namespace pos
