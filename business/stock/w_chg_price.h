#pragma once

#include "runtime/ui/window.h"

class QGroupBox;

namespace rt {
class CommandButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

// The price change of one stock row (parameter: its IID, a row of the
// session's own shop): cost and retail price. A price whose right (cost
// 100103, retail 100104) the user lacks shows empty, cannot be edited and is
// not written. Only numbers are stored; a refused or empty update keeps the
// dialog open and says why.
class w_chg_price : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_chg_price();

    void open() override;
    void cb_ok_clicked();

    long long ii_iid = 0;
    rt::StaticText *st_1 = nullptr, *st_price = nullptr;
    rt::SingleLineEdit *em_inprice = nullptr, *em_price = nullptr;
    rt::CommandButton* cb_ok = nullptr;
    QGroupBox* gb_1 = nullptr; // the frame of the two price lines

    static const QString kFailed;
};
