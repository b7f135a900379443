#pragma once

#include "business/masterdata/coded_editor.h"

// One supplier: ten text fields of T_Supplier. The duplicate-code text says
// "客户编码": users know it so.
class w_supp_edit : public bizcore::CodedEditor {
    Q_OBJECT
public:
    w_supp_edit();

    rt::SingleLineEdit *sle_code = nullptr, *sle_name = nullptr, *sle_pym = nullptr, *sle_address = nullptr,
                       *sle_phoneno = nullptr, *sle_tel = nullptr, *sle_man = nullptr, *sle_zipcode = nullptr,
                       *sle_bank = nullptr, *sle_accno = nullptr;
};

// One salesman: code (all digits), name, search code, telephone.
class w_sale_edit : public bizcore::CodedEditor {
    Q_OBJECT
public:
    w_sale_edit();

    rt::SingleLineEdit *sle_code = nullptr, *sle_name = nullptr, *sle_pym = nullptr, *sle_tel = nullptr;
};
