#pragma once

#include "business/documents/document_editor.h"
#include "business/documents/head_layout.h"
#include "business/menus/m_bill.h"

#include <QString>

class QFrame;

namespace rt {
class CommandButton;
class DatePicker;
class DropDownListBox;
class MaskedEdit;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The delivery-note editor "开单管理": a note typed from the keyboard,
// header, lines and money block, saved in one unit of work. Its .cpp files
// follow its concerns: the window (w_bill_edit.cpp), the header
// (w_bill_edit_header.cpp), the lines (w_bill_edit_lines.cpp), new, save,
// delete and totals (w_bill_edit_save.cpp), printing (w_bill_edit_print.cpp).
class w_bill_edit : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_edit, bizcore::DocumentEditor)
public:
    w_bill_edit();

    static bizcore::DocumentSpec deliverySpec();
    static constexpr int kDesignedHeight = 2648; // layout units

    void open() override;
    void activate() override;
    void close() override;

    // User events.
    // 新增: a new note in place of the one shown, once its unsaved
    // changes are settled; startNew asks nothing (after a save or a delete).
    void ue_new();
    void startNew();
    void ue_save();
    void ue_del();
    void ue_delrow();
    void ue_close();
    // The open note through a template picked each time, always in the
    // preview; marked printed once the preview printed it.
    void ue_print();

    // Window functions.
    int fu_js() override;
    int fu_getno();
    QDate openingNumberDate() const override;
    int fu_loadbill(qint64 ll_iid);
    int fu_setdw();
    int fu_setdefault();
    int fu_set_det_default(const QString& ls_pid, const QString& ls_ph);
    int fu_getin(const QString& ls_pid);
    int fu_print(const QString& ls_billno);
    int fu_setsys();

    // Instance variables.
    int ii_isnew = 0;
    int ii_iseditno = 0;
    int ii_isimport = 0;
    int ii_isfind = 0;
    QString is_sql;
    QString is_isscan;
    QString is_prodtext;
    // The line limit (option 39; 0: none), read with the editor's own reads:
    // its opening's, 新增's number and each save's commit. A save over it is
    // refused before any blank row goes.
    int ii_maxrow = 0;
    void readLineLimit();

    m_bill* menu = nullptr;

    // Loading, navigation, find, copy, settings and the order import
    // (w_bill_edit_load.cpp); the spreadsheet import (bill_import.cpp).
    void ue_find();
    void ue_copy();
    void ue_set();
    void ue_dd();
    void ue_import();
    rt::DataWindow* navigationGrid() const override { return dw_bill; }
    int loadDocument(qint64 iid) override { return fu_loadbill(iid); }
    rt::DataWindow* headGrid() const override { return dw_bill_m; }
    // The base's, and whether the note is a till's sale.
    void loadDocumentAhead(rt::ReadAhead& ahead, qint64 iid) override;
    void loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row) override;
    // Whether the last ue_save stored the note; while importing, the refusal
    // it did not show.
    bool ib_saved = false;
    QString is_refusal;

    // Header.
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
    // Captions of the fixed head fields and of the remark.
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

    // Money block.
    rt::MaskedEdit* em_billmoney = nullptr;
    rt::MaskedEdit* em_zk = nullptr;
    rt::MaskedEdit* em_yhje = nullptr;
    rt::MaskedEdit* em_yf = nullptr;
    rt::MaskedEdit* em_ssje = nullptr;
    rt::MaskedEdit* em_qkje = nullptr;
    rt::MaskedEdit* em_qqhk = nullptr;
    rt::MaskedEdit* em_lqhk = nullptr;
    rt::StaticText* st_ysje = nullptr;
    rt::StaticText* st_zk = nullptr;
    rt::StaticText* st_yhje = nullptr;
    rt::StaticText* st_yf = nullptr;
    rt::StaticText* st_ssje = nullptr;
    rt::StaticText* st_bcqk = nullptr;
    rt::StaticText* st_qqhk = nullptr;
    rt::StaticText* st_lqhk = nullptr;
    QList<QWidget*> moneyControls; // captions and values, for the right

    // Hidden working controls.
    rt::SingleLineEdit* sle_iid = nullptr;
    rt::SingleLineEdit* sle_billno = nullptr;
    rt::DataWindow* dw_dd_d = nullptr;
    rt::DataWindow* dw_bill = nullptr;
    rt::DataWindow* dw_bill_m = nullptr;
    rt::DataWindow* dw_bill_det = nullptr;
    rt::DataWindow* dw_qk = nullptr;
    rt::DataWindow* dw_print = nullptr;  // rebuilt from the template at every print
    rt::DataWindow* dw_billin = nullptr; // purchase lines of a product and batch

    // The head as the column settings shape it.
    bizcore::HeadLayout head;

private:
    void buildHeader();
    void buildMoney();
    void wireHeader();
    void wireLines();
    // Header.
    void sle_cust_enter();
    void pb_search_clicked();
    void showCustomer(bool translateLabels);
    void sle_showno_modified();
    // Lines: the base's line entry reads these.
    QString lineStore() const override;
    QString linePartner() const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }
    int lineDefaults(const QString& productId, const QString& batch) override
    {
        return fu_set_det_default(productId, batch);
    }
    void lineDefaultsAhead(rt::ReadAhead& ahead, const QString& productId, const QString& batch) override;
    rt::Decimal em(rt::MaskedEdit* e) const;
    void setEm(rt::MaskedEdit* e, const rt::Decimal& d);
};
