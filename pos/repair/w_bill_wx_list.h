#pragma once

#include "business/documents/document_list.h"

namespace rt {
class DataWindow;
class DropDownListBox;
class PictureButton;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

// "维修管理": the shop's repair orders fifteen at a time by number, opening
// on the last page of the working month; store and sender filters; new
// (the intake), edit, progress, pick-up, payment, delete and export.
class w_bill_wx_list : public bizcore::DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_wx_list, bizcore::DocumentList)
public:
    w_bill_wx_list();

    void open() override;
    // 退出: the list grid's column widths are kept for the next opening,
    // then the window closes (the title bar's close keeps none).
    void ue_close();
    // The page on show again with the filters as they stand, on the count
    // made last; the first refresh counts and shows the last page.
    void ue_refresh() override;
    // 1 first, 2 previous, 3 next, 4 last page: 0 at that bound, nothing
    // read; any other flag shows the page again. 1 also for an empty list.
    int fu_seek(int li_flag) override;
    // The intake; an order it stored is shown on its page.
    void ue_new() override;
    // The current page with the filters as they stand.
    void loadPage();
    // Counts the rows under the filters and shows the last page (the period
    // buttons, the opening).
    void countToLastPage();

    void ue_status(); // 维修进度
    void ue_khlj();   // 客户领机
    void ue_jz();     // 收款
    void ue_print();  // 打印: the current order on the shop's "维修单"
    void ue_msg();    // 短信通知: the ready text to the message dialog
    void ue_sj();     // 单据设计: the designer on "维修单"
    void ue_wxtj();   // 维修统计
    // 导出: the page as the grid shows it, without the tick boxes.
    void ue_export();
    // The find dialog: confirmed, the list goes to its first page.
    void ue_find();
    void ue_copy() {}
    // The waybill window with the chosen orders' waybills (ticked, else
    // the current one).
    void ue_exp();

    // Production orders (w_bill_wx_list_orders.cpp): the ticked ones
    // previewed one by one on one template, marked when printed; the
    // spreadsheet import; approval, its reversal and the receipt mark of
    // the one carrying the current row's number.
    void ue_mprint();
    void ue_import();
    void ue_check();
    void ue_uncheck();
    void ue_sk();
    // A new production order's number and shown number. 1.
    int fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno);
    // Shows the serial and spare columns the repair head's column settings
    // switch on, with their captions. 1.
    int fu_setcol();
    // The production order ls_billno into "Export/<number>.xlsx", made from
    // the model workbook. 1 written, 0 without a start row, -1 refused
    // (the reason shown).
    int fu_export(const QString& ls_billno);

    rt::StaticText *st_ck = nullptr, *st_sxr = nullptr;
    rt::DropDownListBox* ddlb_ck = nullptr;
    rt::SingleLineEdit* sle_sxr = nullptr;
    rt::PictureButton* pb_cx = nullptr;
    rt::DataWindow* dw_print = nullptr; // hidden: the last order printed

protected:
    bool mayEdit(int row) override;
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
    QString deleteQuestion() const override { return QStringLiteral("您确定要删除当前维修单吗？"); }
    // Orders that received money name it: their payment rows go with them.
    QString deleteQuestionFor(const QList<int>& rows) override;
    bool deleteDocument(int row, QString* message) override;
    void deleteReads(const QList<int>& rows, rt::ReadAhead& ahead) override;
    void refreshReads(rt::ReadAhead& ahead) override;
    // Its refresh counts the pages first, over the stores its open chooses.
    void listOpeningReads(rt::ReadAhead& ahead) override;
    QString commitFailed(const QString& reason) const override { return QStringLiteral("删除失败！") + reason; }
    void translateCaptions() override;

private:
    // The store list as open offers it, the first chosen.
    void fillStores();
    struct Mark {
        QString column, stored, target, refusal, success, failure;
    };
    void markProduction(const Mark& m);
    // The rows a command works on: the ticked ones, else the current one.
    QList<int> chosenRows() const;
    bizcore::ListStatement statement() const;
    void say(const QString& text);
    // Counts the rows under the filters; false (said) when the read fails.
    bool recount();
    // Counts again and shows the page holding the order of that key, or,
    // when the filters leave it out, the page shown (within the count).
    void showOrder(const QString& iid);

    bool m_counted = false;
};

} // namespace pos
