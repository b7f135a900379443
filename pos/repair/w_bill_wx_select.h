#pragma once

#include "common/paged_picker.h"

namespace pos {

// "项目选择": the items of one dictionary (the parameter, a DictName of the
// shop's dictionary cache) with a tick box each; 确定 answers the ticked
// names in list order joined by one space, "" when cancelled.
class w_bill_wx_select : public brix::PagedPicker {
    Q_OBJECT
public:
    w_bill_wx_select();

protected:
    QString searchFilter(const QString&) const override { return {}; }
    QString resultColumn() const override { return QStringLiteral("DictName"); }
    bool fillRows(rt::DataStore& rows, const QString& dictName) override;
    void beforeRetrieve(const QString& parm) override;
};

} // namespace pos
