#pragma once

#include "business/accounts/partner_search.h"
#include "business/documents/document_editor.h"
#include "business/menus/m_bill_in_edit.h"

#include <QString>
#include <memory>

namespace rt {
class DatePicker;
class DropDownListBox;
class MaskedEdit;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The quotation editor "报价管理": prices offered to a customer, typed from
// the keyboard and saved in one unit of work through the quotation store;
// the window stays open on the saved quotation, which a further save
// replaces. Opened with "0" it takes a new quotation; with a key it shows
// that quotation only (viewing mode). It carries the purchase editor's menu;
// 首条 … 末条 move between its lines.
class w_bill_bj_edit : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_bj_edit, bizcore::DocumentEditor)
public:
    w_bill_bj_edit();

    static bizcore::DocumentSpec quotationSpec();
    static bizcore::LineEntrySpec lineEntry();

    void open() override;
    void activate() override;

    // User events.
    void ue_new();
    void ue_save();
    void ue_del();
    void ue_print() {} // quotations print from their list
    void ue_close();

    // Window functions.
    int fu_js() override;
    int fu_getno();
    QDate openingNumberDate() const override;
    int fu_loadbill(qint64 ll_iid);
    rt::DataWindow* headGrid() const override { return dw_bill_m; }
    // No column settings, and no store or pay way to choose.
    BaseReads baseReads() const override { return {false, true, false}; }
    // Lays out nothing: the quotation's lines take no column settings.
    int fu_setdw() { return 1; }

    // The line amount of a quantity and a price: their product to cents,
    // null when either is.
    static rt::Value lineMoney(const rt::Value& amount, const rt::Value& price);

    // Instance variables (ii_show is the base's).
    int ii_isnew = 0;
    QString is_isscan; // "是": codes are scanned (option 29)

    m_bill_in_edit* menu = nullptr;

    // Header.
    rt::StaticText* suppid_t = nullptr;
    rt::SingleLineEdit* sle_cust = nullptr;
    rt::PictureButton* pb_search = nullptr;
    rt::StaticText* suppname_t = nullptr;
    rt::SingleLineEdit* sle_custname = nullptr;
    rt::StaticText* billno_t = nullptr;
    rt::SingleLineEdit* sle_showno = nullptr;
    rt::StaticText* senddate_t = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::StaticText* salesmanname_t = nullptr;
    rt::DropDownListBox* ddlb_ywy = nullptr;
    rt::StaticText* rem_t = nullptr;
    rt::SingleLineEdit* sle_rem = nullptr;

    // Money row.
    rt::StaticText* st_inbillno = nullptr;
    rt::MaskedEdit* em_billmoney = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::MaskedEdit* em_paymoney = nullptr;
    rt::StaticText* st_3 = nullptr;
    rt::MaskedEdit* em_yhmoney = nullptr;
    rt::StaticText* st_qkje = nullptr;
    rt::MaskedEdit* em_qkmoney = nullptr;

    // Hidden working controls.
    rt::SingleLineEdit* sle_iid = nullptr;
    rt::SingleLineEdit* sle_billno = nullptr;
    rt::DataWindow* dw_bill_m = nullptr;

    // The line entry's view of the head.
    QString linePartner() const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }
    int lineItemChanged(int row, const QString& dwo) override;

private:
    // 欠款金额 from the money boxes.
    void showOwed();
    void buildHeader();
    void buildMoney();
    void wireHeader();
    void sle_cust_enter();
    void pb_search_clicked();
    std::unique_ptr<bizcore::PartnerSearch> m_customers;
};
