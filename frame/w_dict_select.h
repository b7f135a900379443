#pragma once

#include "common/paged_picker.h"

// The entries of one dictionary, by its name or its type code; the text
// result is the chosen entry's name.
class w_dict_select : public brix::PagedPicker {
    Q_OBJECT
public:
    w_dict_select();

protected:
    QString searchFilter(const QString&) const override { return {}; }
    QString resultColumn() const override { return QStringLiteral("name"); }
    QList<rt::Value> retrieveArgs(const QString& parm) const override { return {rt::Value(parm)}; }
    void beforeRetrieve(const QString& parm) override { setTitle(parm); }
};
