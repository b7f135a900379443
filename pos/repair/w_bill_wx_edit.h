#pragma once

#include "business/documents/document_editor.h"
#include "pos/repair/repair_order_process.h"
#include "pos/service/shop_data_service.h"

#include <QString>

namespace rt {
class CommandButton;
class DataWindow;
class DatePicker;
class DropDownListBox;
class MaskedEdit;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "手机维修单": the desk's modal form for a repair order: a new one, or the
// shop's stored order whose key it is opened with; the phone's sale found
// by its serial, the customer, fourteen custom fields, the parts priced by
// the shop's stock and the customer's member level, lines taken from sales
// orders, and one save of head, lines, stock and payment (saveRepairOrder;
// a stored order through saveProcessedOrder). The window and its controls
// are w_bill_wx_edit.cpp; the header's keys, the customer, the serial
// lookup and the save w_bill_wx_edit_entry.cpp; the stored order, the
// sales-order import, the head defaults and printing w_bill_wx_edit_load.cpp.
class w_bill_wx_edit : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_edit, bizcore::DocumentEditor)
public:
    w_bill_wx_edit();

    static bizcore::DocumentSpec repairSpec();

    void open() override;
    void activate() override;
    // Its products, stores and salesmen are the session's and its open
    // reads the head settings in the shop's form: none of the base's reads.
    BaseReads baseReads() const override { return {false, false, false}; }

    // User events.
    // 新增: a new order in place of the one shown, once its unsaved
    // changes are settled; startNew asks nothing (after a save or a delete).
    void ue_new();
    void startNew();
    void ue_open();
    void ue_save();
    void ue_delrow();
    void ue_set();
    void ue_close();
    // Lines from the shop's sales orders picked in "订单选择"; the head and
    // the customer's figures from the first. A cancelled pick, or one of
    // nothing, changes nothing.
    void ue_dd();

    // Window functions.
    int fu_js() override;
    // A line's money is its quantity by its price, whatever its size.
    int lineCalc() override;
    int fu_getno();
    // The shop's stored order of that key: head, lines as stored, totals;
    // the editor then holds a stored order. A key the shop has no order of
    // changes nothing. Returns 0.
    int fu_loadbill(const QString& ls_iid);
    // The head settings' defaults (dw_col_m) into the head fields, for the
    // customer sle_cust names among those found (dw_cust). Returns 1.
    int fu_setdefault();
    // The parts grid laid out by the chain's line settings. Returns 1.
    int fu_setdw();
    // The shop's production order of that number on its "生产单".
    int fu_print(const QString& ls_billno);
    int fu_setbig();
    QString fu_gbtobig(const QString& ls_src) const;

    // The buttons and the lookups.
    void cb_ins_clicked();
    void pb_find_clicked();
    void pb_search_clicked();
    void sle_cust_enter();
    // The field Enter moves to from the given one, as the fields stand now.
    QWidget* nextField(QWidget* from) const;

    int ii_isnew = 0;
    // The user may not see costs (right 100103): none is loaded into a grid.
    bool m_costHidden = false;
    // The order as loaded, for its save's reads with the lock.
    std::optional<ProcessedOrder::Loaded> m_loaded;
    int ii_iseditno = 0;
    int ii_isfind = 0; // 1 while a line's find picture is being answered
    QString is_isscan;

    rt::StaticText *st_1 = nullptr, *custid_t = nullptr, *custname_t = nullptr, *billno_t = nullptr,
                   *address_t = nullptr, *linkman_t = nullptr, *tel_t = nullptr, *senddate_t = nullptr,
                   *ck_t = nullptr, *salesmanname_t = nullptr, *paytype_t = nullptr, *orderno_t = nullptr,
                   *rem_t = nullptr, *st_msg = nullptr;
    rt::StaticText* rem_captions[15] = {}; // rem1_t .. rem15_t
    rt::SingleLineEdit *sle_ph = nullptr, *sle_cust = nullptr, *sle_custname = nullptr, *sle_showno = nullptr,
                       *sle_address = nullptr, *sle_linkman = nullptr, *sle_tel = nullptr, *sle_orderno = nullptr,
                       *sle_rem = nullptr, *sle_billno = nullptr, *sle_iid = nullptr;
    rt::SingleLineEdit* sle_rems[15] = {}; // sle_rem1 .. sle_rem15
    rt::DropDownListBox* ddlb_rems[15] = {};
    rt::DropDownListBox *ddlb_ck = nullptr, *ddlb_ywy = nullptr, *ddlb_paytype = nullptr, *ddlb_orderno = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::PictureButton *pb_find = nullptr, *pb_search = nullptr;
    rt::CommandButton *cb_ins = nullptr, *cb_del = nullptr, *cb_1 = nullptr, *cb_close = nullptr;
    // The settlement block: hidden for the window's life, never stored.
    rt::MaskedEdit *em_billmoney = nullptr, *em_zk = nullptr, *em_yhje = nullptr, *em_yf = nullptr,
                   *em_ssje = nullptr, *em_qkje = nullptr, *em_qqhk = nullptr, *em_lqhk = nullptr;
    rt::DataWindow *dw_bill_det = nullptr, *dw_dd_d = nullptr, *dw_print = nullptr;
    // The stored head row fu_loadbill read (dw_bill_m); none for a new order.
    Rows dw_bill_m;
    rt::StaticText *st_ysje = nullptr, *st_yhje = nullptr, *st_zk = nullptr, *st_yf = nullptr, *st_ssje = nullptr,
                   *st_bcqk = nullptr, *st_qqhk = nullptr, *st_lqhk = nullptr;

private:
    void wireHeader();
    // The customer of that code among the rows dw_cust holds: header,
    // discount, arrears and summary; false (nothing changed) when none is.
    bool showCustomer(const QString& code);
    // dw_cust holds the shop's customers the text finds.
    bool searchCustomers(const QString& text);
    void pickCaption(const QString& dictName, rt::SingleLineEdit* field);
    void say(const QString& text);
    // "客户信息：" with the name and the customer's three running figures.
    void showSummary(const QString& name, const rt::Value& sell, const rt::Value& pay, const rt::Value& acc);
    void saveStored();
    // A grid left without lines gets one, numbered 1, current at its code.
    void keepOneLine();
    // Copies one sales-order line of dw_dd_d into a new line and prices it.
    void takeOrderLine(int from);
    QString lineStore() const override;
    QString linePartner() const override;
    // The level of the customer the header shows, from the shop's rows found.
    QString partnerLevel(const QString& partner) const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }

    // A part filled from its code or a pick is one piece.
    void lineFilled(int row, const QString& store, const QString& productId, const QString& batch,
                    const std::function<rt::Value(const char*)>& product) override;
};

} // namespace pos
