#pragma once

#include "common/paged_picker.h"

// The supplier picker: names that begin with the text and pinyin codes that
// hold it. The text result is the chosen SuppID.
class w_supp_select : public brix::PagedPicker {
    Q_OBJECT
public:
    w_supp_select();

protected:
    QString searchFilter(const QString& parm) const override;
    QString resultColumn() const override { return QStringLiteral("SuppID"); }
};
