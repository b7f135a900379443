#pragma once

#include "frame/n_cst_sms.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

// One SMS text to one or more numbers. Opened with "numbers|text" (split at
// the first "|"); the numbers may come from the address book, the text from
// a template. A send is one request for the whole list; its reply is shown
// as it comes, a failed request as "短信发送没有成功！" and the reason. Both
// boxes keep their text afterwards. Returns nothing.
class w_sendmsg : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_sendmsg();

    void open() override;
    int closeQuery() override;

    void cb_send_clicked();
    void cb_balance_clicked(); // cb_3 "余额"
    void cb_topup_clicked();   // cb_5 "充值"
    void cb_book_clicked();    // cb_1 "通讯录"
    void dw_mode_doubleclicked(int row);

    // The two boxes' texts of an opening parameter.
    static std::pair<QString, QString> splitParm(const QString& parm);

    n_cst_sms inv_sms;

    rt::GroupBox* gb_1 = nullptr;
    rt::MultiLineEdit* mle_no = nullptr;
    rt::StaticText* st_1 = nullptr;
    rt::CommandButton* cb_1 = nullptr;
    rt::CommandButton* cb_2 = nullptr;
    rt::GroupBox* gb_2 = nullptr;
    rt::MultiLineEdit* mle_text = nullptr;
    rt::StaticText* st_2 = nullptr;
    rt::DataWindow* dw_mode = nullptr;
    rt::CommandButton* cb_5 = nullptr;
    rt::CommandButton* cb_3 = nullptr;
    rt::CommandButton* cb_4 = nullptr;
    rt::CommandButton* cb_send = nullptr;
    rt::CommandButton* cb_cancel = nullptr;

private:
    // While a request runs the window takes nothing, closing included.
    bool m_busy = false;
};
