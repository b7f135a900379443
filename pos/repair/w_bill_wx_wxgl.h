#pragma once

#include "business/documents/document_editor.h"
#include "pos/repair/repair_order_process.h"

#include <QString>

namespace rt {
class CommandButton;
class DatePicker;
class DropDownListBox;
class GroupBox;
class MultiLineEdit;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "手机维修单": one stored repair order worked on after intake, opened
// modally by the repair list with the order's key. Its save writes the head
// in place, replaces the parts lines, moves their stock and closes; the
// list then reads its page again.
class w_bill_wx_wxgl : public bizcore::DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_wxgl, bizcore::DocumentEditor)
public:
    w_bill_wx_wxgl();

    static bizcore::DocumentSpec repairSpec();
    static bizcore::LineEntrySpec lineEntry();

    void open() override;
    void activate() override;
    // Its products, stores and salesmen are the session's: none of the
    // base's reads.
    BaseReads baseReads() const override { return {false, false, false}; }

    // Commands a menu may send by name; these two do nothing here.
    void ue_new() {}
    void ue_delrow() {}
    void ue_save();
    void ue_close();
    void ue_open();
    // "项目设置" for the repair kind; the shared repair settings read again.
    void ue_set();
    int fu_js() override { return 1; }
    int fu_setdefault() { return 1; }
    int fu_loadbill(const QString& ls_iid);
    // The parts grid laid out by the chain's line settings. Returns 1.
    int fu_setdw();
    // The shop's production order of that number on its "生产单".
    int fu_print(const QString& ls_billno);
    int fu_setbig();
    QString fu_gbtobig(const QString& ls_src) const;
    // The caption pickers: the item chosen from the dictionary list.
    void pick(const QString& dictName, QWidget* field);

    // The line entry's view of the head.
    QString lineStore() const override;
    QString linePartner() const override;
    bool lineScanMode() const override { return is_isscan == QStringLiteral("是"); }
    int lineCalc() override;
    // A part filled from its code or a pick is one piece.
    void lineFilled(int row, const QString& store, const QString& productId, const QString& batch,
                    const std::function<rt::Value(const char*)>& product) override;

    int ii_isnew = 0;
    int ii_iseditno = 0;
    int ii_isfind = 0;
    QString is_isscan;

    rt::StaticText *rem11_t = nullptr, *st_7 = nullptr, *rem10_t = nullptr, *st_5 = nullptr, *rem14_t = nullptr,
                   *st_4 = nullptr, *rem2_t = nullptr, *st_3 = nullptr, *senddate_t = nullptr, *orderno_t = nullptr,
                   *rem1_t = nullptr, *rem3_t = nullptr, *rem5_t = nullptr, *rem6_t = nullptr, *rem7_t = nullptr,
                   *rem8_t = nullptr, *rem9_t = nullptr, *rem12_t = nullptr, *config_t = nullptr, *st_2 = nullptr,
                   *rem4_t = nullptr, *custname_t = nullptr, *rem_t = nullptr, *linkman_t = nullptr, *tel_t = nullptr,
                   *ck_t = nullptr, *address_t = nullptr;
    rt::SingleLineEdit *sle_rem11 = nullptr, *sle_rcdman = nullptr, *sle_rem10 = nullptr, *sle_jxdw = nullptr,
                       *sle_rem14 = nullptr, *sle_rem2 = nullptr, *sle_orderno = nullptr, *sle_rem1 = nullptr,
                       *sle_rem5 = nullptr, *sle_rem6 = nullptr, *sle_rem7 = nullptr, *sle_rem8 = nullptr,
                       *sle_rem9 = nullptr, *sle_rem12 = nullptr, *sle_config = nullptr, *sle_yfmoney = nullptr,
                       *sle_rem4 = nullptr, *sle_custname = nullptr, *sle_billno = nullptr, *sle_iid = nullptr,
                       *sle_rem = nullptr, *sle_linkman = nullptr, *sle_tel = nullptr, *sle_showno = nullptr,
                       *sle_address = nullptr, *sle_cust = nullptr;
    rt::MultiLineEdit* sle_rem3 = nullptr;
    rt::DropDownListBox *ddplb_scwx = nullptr, *ddlb_ywy = nullptr, *ddlb_ck = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::CommandButton *cb_ins = nullptr, *cb_del = nullptr, *cb_close = nullptr, *cb_1 = nullptr;
    rt::DataWindow *dw_bill_det = nullptr, *dw_print = nullptr;
    rt::GroupBox *gb_1 = nullptr, *gb_2 = nullptr;

private:
    void say(const QString& text);
    void fillSalesmen(const QString& store, const QString& chosen);
    bool m_costHidden = false; // without right 100103
    QString m_loadedShowNo;
    // The order as loaded, for its save's reads with the lock.
    std::optional<ProcessedOrder::Loaded> m_loaded;
};

} // namespace pos
