#pragma once

#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

#include <QStringList>

namespace rt {
class CommandButton;
class DataWindow;
class StaticText;
} // namespace rt

// What the unpaid-note picker hands back beside its text "total,no,no…":
// the ticked arrears as a decimal and the note numbers, unjoined.
struct UnpaidPickResult {
    QString text;
    bool cancelled = true;
    rt::Decimal total;
    QStringList billNos;
};

// A customer's unpaid delivery notes to tick for a receipt; OK hands back
// the total of the ticked arrears and their note numbers.
class w_wlz_cust_select : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_wlz_cust_select();

    void open() override;
    void close() override;
    int fu_select();
    void cb_1_clicked();

    QString is_custid;
    QString is_billno;

    rt::StaticText* st_1 = nullptr;
    rt::CommandButton* cb_2 = nullptr;
    rt::DataWindow* dw_bill = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::StaticText* st_money = nullptr;

private:
    rt::Decimal tickedTotal(QStringList* billNos) const;
    UnpaidPickResult m_result;
};
