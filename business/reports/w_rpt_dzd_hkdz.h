#pragma once

#include "business/reports/report_base.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/window.h"

#include <QDateTime>
#include <QStringList>
#include <memory>

class QGroupBox;

namespace rt {
class CommandButton;
class DataWindow;
class DropDownListBox;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace bizcore {

class PartnerSearch;

// "货款对账单": one customer's account sheet to sign and return. On the
// left the notes summed per month of their date (the notes counted, each
// by what it is due, as the customer's account takes it: its lines less the
// head's discount and the deposit; a till sale its credit alone), on the
// right every payment, newest first: the receipts and what each note was
// paid on delivery (the note's date, contact, pay way and amount). Both run
// up to the end of today; voided notes, a till sale's payments and the
// till's cash drawer do not count. So the closing balance is the one the
// customer's current account gives from the first document to today.
// Row i pairs the i-th month with the i-th payment; the totals and the
// closing balance come from the sums. A search or pick that takes no
// customer empties the boxes and the sheet, so that no earlier customer's
// sheet is left to print.
class w_rpt_dzd_hkdz : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_rpt_dzd_hkdz();
    ~w_rpt_dzd_hkdz() override;

    void open() override;

    // Enter in the customer box: the search.
    void ue_key(int key, int keyflags);
    void pb_1_clicked();
    void cb_refresh_clicked();
    void cb_print_clicked();

    // The end of the sheet's day: today 23:59:59.
    static QDateTime sheetEnd();
    // The retrieve texts of the work lists dw_fh and dw_sk (arguments: the
    // customer's code, the sheet's end).
    static QString deliveriesSql();
    static QString paymentsSql();

    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit *sle_cust = nullptr, *sle_cust_id = nullptr;
    rt::PictureButton* pb_1 = nullptr;
    rt::CommandButton *cb_refresh = nullptr, *cb_print = nullptr, *cb_close = nullptr;
    QGroupBox* gb_1 = nullptr;
    rt::DataWindow *dw_dz = nullptr, *dw_cust = nullptr;
    rt::DataStore dw_fh, dw_sk;
    // The chain's office chooses the shop whose customer it is (each shop,
    // no 全部门店: a code names one customer in one shop); shown for it only.
    rt::StaticText* st_shop = nullptr;
    rt::DropDownListBox* ddlb_shop = nullptr;
    // The shop key chosen; 0 where no choice is shown.
    qint32 chosenShop() const;
    // The customer search of the box and the picker button.
    std::unique_ptr<PartnerSearch> custSearch;

private:
    // Both boxes and the sheet emptied.
    void forget();
    void take(int row);
    // The customers the box searches: the chosen shop's for the office.
    void loadCustomers();
    // "客户：name", and the shop for the office.
    QString customerLine() const;

    // A statement of the office's (the layout's, in select) held to the
    // chosen shop's rows.
    void shopOnly(rt::DataStore& ds, const QString& select) const;

    QList<report::ShopChoice> m_shops;
    QStringList m_selects; // the layouts' statements: customers, notes, payments
};

} // namespace bizcore
