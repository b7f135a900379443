#pragma once

#include "common/paged_picker.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
} // namespace rt

namespace pos {

// "项目选择": the items of one dictionary (the parameter, a DictName of the
// shop's dictionary cache) in one scrolling list with a tick box each; 确定
// answers the ticked names in list order joined by one space, "" when
// cancelled. The message's object slot holds a brix::PickerResult, so that a
// caller tells a cancel from a confirmed empty choice.
class w_bill_wx_select : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_bill_wx_select();

    void open() override;
    void close() override;

    QString is_result;

    rt::DataWindow* dw_list = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_cancel = nullptr;

private:
    brix::PickerResult m_result;
};

} // namespace pos
