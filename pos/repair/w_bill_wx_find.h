#pragma once

#include "common/paged_picker.h"
#include "runtime/ui/window.h"

namespace rt {
class CommandButton;
class DataWindow;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "商品查找": the shop's 500 newest sale lines whose serial is the text or
// whose product name contains it (typed "%" and "_" stay wildcards there).
// 确定 or a double click answers the line as "custid,custname,productname,ph"
// and, in the message's object slot, a brix::PickerResult whose fields are
// the line's columns (ys and size among them), so that nothing depends on
// splitting the text; "" and cancelled otherwise.
class w_bill_wx_find : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_find, rt::ResponseWindow)
public:
    w_bill_wx_find();

    void open() override;
    void close() override;

    void ue_refresh();
    void cb_ok_clicked();

    QString is_result;

    rt::StaticText* st_1 = nullptr;
    rt::SingleLineEdit* sle_value = nullptr;
    rt::PictureButton* pb_1 = nullptr;
    rt::CommandButton *cb_ok = nullptr, *cb_close = nullptr;
    rt::DataWindow* dw_find = nullptr;

private:
    brix::PickerResult m_result;
    bool m_confined = false;
};

} // namespace pos
