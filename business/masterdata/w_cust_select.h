#pragma once

#include "common/paged_picker.h"

// The customer picker: a numeric text finds the code itself, any other text
// the names that begin with it and the pinyin codes that hold it. The text
// result is the chosen CustID.
class w_cust_select : public brix::PagedPicker {
    Q_OBJECT
public:
    w_cust_select();

    rt::StaticText* st_prev = nullptr;
    rt::StaticText* st_next = nullptr;

protected:
    QString searchFilter(const QString& parm) const override;
    QString resultColumn() const override { return QStringLiteral("CustID"); }
    void beforeRetrieve(const QString& parm) override;
    bool shortLabelAtOpen() const override { return true; }
};
