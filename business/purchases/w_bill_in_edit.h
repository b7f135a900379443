#pragma once

#include "business/accounts/partner_search.h"
#include "business/documents/document_editor.h"
#include "business/documents/head_layout.h"
#include "business/menus/m_bill_in_edit.h"

#include <QFrame>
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

// The purchase editor "采购管理": goods received from a supplier (or
// returned to it with negative quantities) typed from the keyboard, saved
// in one unit of work through the purchase store, after which the editor
// closes. Opened with "0" it takes a new purchase; with a key it shows that
// purchase only (viewing mode). Its .cpp files follow its concerns: the
// window and its header (w_bill_in_edit.cpp), the layout from the column
// settings, loading and defaults (w_bill_in_edit_layout.cpp), the commands,
// the save and the totals (w_bill_in_edit_save.cpp).
class w_bill_in_edit : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_in_edit, bizcore::DocumentEditor)
public:
    w_bill_in_edit();

    static bizcore::DocumentSpec purchaseSpec();
    static constexpr int kDesignedHeight = 2476; // layout units

    void open() override;
    void activate() override;

    // User events.
    void ue_new();
    void ue_save();
    void ue_del();
    void ue_print() {} // no menu item reaches it
    void ue_close();
    void ue_set();

    // Window functions.
    int fu_js() override;
    int fu_getno();
    QDate openingNumberDate() const override;
    int fu_loadbill(qint64 ll_iid);
    rt::DataWindow* headGrid() const override { return dw_bill_m; }
    int fu_setdw();
    int fu_set_det_default();
    // The head defaults of the column settings ("3") for the current
    // supplier: a text as it stands, "[Col]" / "<Col>" the supplier's text
    // or number column where the field is shown. Run when a new purchase is
    // laid out and once its supplier is taken. 1.
    int fu_setdefault();

    // Instance variables (ii_show is the base's).
    int ii_isnew = 0;
    // Opened from the purchase returns: a line above 0 is refused.
    bool returnsOnly = false;
    QString is_isscan; // "是": codes are scanned (option 29)

    m_bill_in_edit* menu = nullptr;

    // Header.
    QFrame* ln_1 = nullptr; // the rule above the head
    rt::StaticText* suppid_t = nullptr;
    rt::SingleLineEdit* sle_supp = nullptr;
    rt::PictureButton* pb_search = nullptr;
    rt::StaticText* suppname_t = nullptr;
    rt::SingleLineEdit* sle_suppname = nullptr;
    rt::StaticText* billno_t = nullptr;
    rt::SingleLineEdit* sle_showno = nullptr;
    rt::StaticText* senddate_t = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::StaticText* ck_t = nullptr;
    rt::DropDownListBox* ddlb_ck = nullptr;
    rt::StaticText* salesmanname_t = nullptr;
    rt::DropDownListBox* ddlb_ywy = nullptr;
    rt::StaticText* paytype_t = nullptr;
    rt::DropDownListBox* ddlb_paytype = nullptr;
    rt::StaticText* inbillno_t = nullptr;
    rt::SingleLineEdit* sle_inbillno = nullptr;
    rt::StaticText* rem_t = nullptr;
    rt::SingleLineEdit* sle_rem = nullptr;
    rt::StaticText* rem_captions[15] = {}; // rem1_t .. rem15_t
    rt::SingleLineEdit* sle_rems[15] = {};
    rt::DropDownListBox* ddlb_rems[15] = {};

    // Money row.
    rt::StaticText* st_inbillno = nullptr;
    rt::MaskedEdit* em_billmoney = nullptr;
    rt::StaticText* st_sfje = nullptr;
    rt::MaskedEdit* em_paymoney = nullptr;
    rt::StaticText* st_yhje = nullptr;
    rt::MaskedEdit* em_yhmoney = nullptr;
    rt::StaticText* st_qkje = nullptr;
    rt::MaskedEdit* em_qkmoney = nullptr;

    // Hidden working controls.
    rt::SingleLineEdit* sle_iid = nullptr;
    rt::SingleLineEdit* sle_billno = nullptr;
    rt::DataWindow* dw_bill_m = nullptr;
    rt::DataWindow* dw_bill_det = nullptr;
    rt::DataWindow*& dw_supp = dw_cust; // the base's partner list holds the suppliers

    bizcore::HeadLayout head;

    // The line entry's view of the head.
    QString lineStore() const override;
    QString linePartner() const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }
    int lineDefaults(const QString&, const QString&) override { return fu_set_det_default(); }

private:
    void buildHeader();
    void buildMoney();
    void wireHeader();
    void sle_supp_enter();
    void pb_search_clicked();
    // Selects the entry of list whose text (trimmed, or its code part with
    // byCode) equals value; a stored value the list lacks is added.
    static void selectStored(rt::DropDownListBox* list, const QString& value, bool byCode = false);
    rt::Decimal em(rt::MaskedEdit* e) const;
    std::unique_ptr<bizcore::PartnerSearch> m_suppliers;
};
