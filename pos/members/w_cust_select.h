#pragma once

#include "business/masterdata/w_cust_select.h"

namespace pos {

// The till's member picker: it lists the members of the shop that the
// till's member search finds for its text, so that the cashier chooses
// among what the card field's Enter found.
class w_cust_select : public ::w_cust_select {
    Q_OBJECT
public:
    w_cust_select() = default;

protected:
    bool fillRows(rt::DataStore& rows, const QString& parm) override;
    QString searchFilter(const QString&) const override { return {}; }
};

} // namespace pos
