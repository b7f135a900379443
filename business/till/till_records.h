#pragma once

#include "runtime/core/decimal.h"

#include <QString>

namespace rt {
class DataWindow;
}

// The records the first-edition till hands between its windows; the
// networked till uses the same ones. The grid fields only refer to controls
// of the window that filled them, which keeps owning them.

// A sale handed from the till to checkout.
struct st_pos {
    QString ck;  // store, as chosen (compared trimmed)
    QString yyy; // salesperson, as chosen (compared trimmed)
    rt::DataWindow* dw_main = nullptr;
    rt::DataWindow* dw_det = nullptr; // the sale lines
    rt::Decimal zje;                  // sale total
    QString cardno;                   // member CustID; "" for a walk-in sale
    QString custname;                 // "普通顾客" for a walk-in sale
    QString tel;
    QString address;
    QString rem;
    rt::Decimal kye; // member balance
    rt::Decimal jf;  // member points
};

// The general dialog record. The returns dialog answers in value01 (the key
// of the sold line, "" for none) and value02 (the quantity as typed).
struct st_parm {
    QString value01;
    QString value02;
    QString value03;
    rt::Decimal value04;
    rt::Decimal value05;
    rt::DataWindow* dw_value = nullptr;
    QString value06;
    QString value07;
    QString value08;
    QString value09;
    QString value10;
    // Set by a dialog closed without an answer, so that a caller need not
    // read an empty text as one.
    bool cancelled = false;
};
