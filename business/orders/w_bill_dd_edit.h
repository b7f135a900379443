#pragma once

#include "business/documents/document_editor.h"
#include "business/documents/head_layout.h"

#include <QString>

class QFrame;

namespace rt {
class DatePicker;
class DropDownListBox;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace bizcore {
class ItemTableMenu;
}

// The sales-order editor "订单管理": an order typed from the keyboard, head
// and lines, priced from stock, the customer's last order and member level,
// saved in one unit of work (order_store.h). Its .cpp files follow its
// concerns: the window and its layout (w_bill_dd_edit.cpp), the head and the
// lines (w_bill_dd_edit_lines.cpp), new, load, save, delete, find and
// numbering (w_bill_dd_edit_save.cpp).
class w_bill_dd_edit : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_dd_edit, bizcore::DocumentEditor)
public:
    w_bill_dd_edit();

    static bizcore::DocumentSpec orderSpec();
    static constexpr int kDesignedHeight = 2648; // layout units

    void open() override;
    void activate() override;

    // User events.
    // 新增: a new order in place of the one shown, once its unsaved
    // changes are settled; startNew asks nothing (after a save or a delete).
    void ue_new();
    void startNew();
    void ue_save();
    void ue_del();
    void ue_delrow();
    void ue_find();
    void ue_set();
    void ue_close();

    // Window functions.
    int fu_js() override;
    int fu_getno();
    QDate openingNumberDate() const override;
    int fu_loadbill(qint64 ll_iid);
    int fu_setdw();
    // Whatever dw_print holds, in traditional characters (the caller decides
    // whether to convert; orders print from their list). 1.
    int fu_setbig();
    QString fu_gbtobig(const QString& ls_src);
    rt::DataWindow* navigationGrid() const override { return dw_bill; }
    int loadDocument(qint64 iid) override { return fu_loadbill(iid); }
    rt::DataWindow* headGrid() const override { return dw_bill_m; }
    void loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row) override;

    // Instance variables.
    int ii_isnew = 0;
    int ii_iseditno = 0;
    QString is_sql;
    QString is_isscan;
    QString is_prodtext;
    // Whether the last ue_save stored the order (the window closes then).
    bool ib_saved = false;

    bizcore::ItemTableMenu* menu = nullptr;

    // Head.
    rt::SingleLineEdit* sle_cust = nullptr;
    rt::PictureButton* pb_search = nullptr;
    rt::SingleLineEdit* sle_custname = nullptr;
    rt::SingleLineEdit* sle_showno = nullptr;
    rt::SingleLineEdit* sle_address = nullptr;
    rt::SingleLineEdit* sle_linkman = nullptr;
    rt::SingleLineEdit* sle_tel = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::DropDownListBox* ddlb_ck = nullptr;
    rt::DropDownListBox* ddlb_ywy = nullptr;
    rt::DropDownListBox* ddlb_paytype = nullptr;
    rt::SingleLineEdit* sle_orderno = nullptr;
    rt::DropDownListBox* ddlb_orderno = nullptr;
    rt::SingleLineEdit* sle_rems[15] = {}; // sle_rem1 .. sle_rem15
    rt::DropDownListBox* ddlb_rems[15] = {};
    rt::StaticText* rem_captions[16] = {}; // orderno_t, rem1_t .. rem15_t
    rt::SingleLineEdit* sle_rem = nullptr;
    QFrame* ln_1 = nullptr; // the rule above the head
    rt::StaticText* st_msg = nullptr;
    rt::StaticText* custid_t = nullptr;
    rt::StaticText* custname_t = nullptr;
    rt::StaticText* billno_t = nullptr;
    rt::StaticText* senddate_t = nullptr;
    rt::StaticText* ck_t = nullptr;
    rt::StaticText* salesmanname_t = nullptr;
    rt::StaticText* paytype_t = nullptr;
    rt::StaticText* address_t = nullptr;
    rt::StaticText* linkman_t = nullptr;
    rt::StaticText* tel_t = nullptr;
    rt::StaticText* rem_t = nullptr;

    // Hidden working controls.
    rt::SingleLineEdit* sle_iid = nullptr;
    rt::SingleLineEdit* sle_billno = nullptr;
    rt::DataWindow* dw_bill = nullptr;
    rt::DataWindow* dw_bill_m = nullptr;
    rt::DataWindow* dw_bill_det = nullptr;
    rt::DataWindow* dw_print = nullptr;

    bizcore::HeadLayout head;

    // The field Enter moves to from the given one, as the fields stand now.
    QWidget* nextField(QWidget* from) const;

private:
    void buildHeader();
    void wireHeader();
    void wireLines();
    void sle_cust_enter();
    void pb_search_clicked();
    // Shows the customer of that code; false when neither the loaded list
    // nor the table holds it.
    bool showCustomer(const QString& code, bool translateLabels);
    void sle_showno_modified();
    // Lines: the base's line entry reads these.
    QString lineStore() const override;
    QString linePartner() const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }
};
