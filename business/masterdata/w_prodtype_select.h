#pragma once

#include "business/masterdata/category_tree.h"
#include "common/paged_picker.h"
#include "runtime/ui/window.h"

#include <memory>

namespace rt {
class CommandButton;
class DataWindow;
class TreeView;
} // namespace rt

// The category picker: a tree of the product categories; OK hands back
// "code,name" ("" for the top item). Closing without OK is a cancel.
class w_prodtype_select : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_prodtype_select();

    void open() override;
    void close() override;
    void cb_ok_clicked();

    QString is_value;
    const brix::PickerResult& result() const { return m_result; }

    rt::CommandButton* cb_ok = nullptr;
    rt::DataWindow* dw_type2 = nullptr;
    rt::DataWindow* dw_type = nullptr;
    rt::TreeView* tv_1 = nullptr;
    std::unique_ptr<bizcore::CategoryTree> tree;

private:
    brix::PickerResult m_result;
};
