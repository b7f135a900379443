#pragma once

#include "business/documents/document_editor.h"
#include "business/stock/stock_documents.h"

#include <QString>

namespace rt {
class DatePicker;
class DropDownListBox;
class SingleLineEdit;
class StaticText;
} // namespace rt

class QFrame;

namespace bizcore {

class ItemTableMenu;

// The editor of one stock document (a transfer, a loss or overflow, a
// stocktaking): a header of store, a second value of the kind (the
// receiving store, the loss type), salesman, number, date and remark,
// passed through by Enter into the line grid; lines typed by product code,
// name, pinyin or dimensions with the stock batches of the chosen store;
// amounts by the fixed line formula; saved by the kind's store. New and
// delete act on lines and the four steps move between lines: a document
// opened from its list is shown read-only, and only one saved in the same
// window is saved again.
class StockDocumentEditor : public DocumentEditor {
    Q_OBJECT
    RT_USER_EVENTS(StockDocumentEditor, DocumentEditor)
public:
    // What the kinds' windows differ in.
    struct Setup {
        QString title;         // "调拔管理"
        QString storeCaption;  // "发货仓库："
        QString dateCaption;   // "调拔日期："
        QString secondName;    // "ddlb_drck"; "" for none
        QString secondCaption; // "收货仓库："
        const char* secondCaptionName = "st_1";
    };
    StockDocumentEditor(const StockKind& kind, const Setup& setup);

    static DocumentSpec stockSpec(const StockKind& kind);
    const StockKind& kind() const { return m_kind; }

    void open() override;
    void activate() override;
    void resize(int sizeType, int newWidth, int newHeight) override;

    // User events.
    void ue_new();
    void ue_del();
    void ue_save();
    void ue_print() {} // nothing sends it: documents print from their list
    void ue_close();

    // Window functions.
    int fu_getno();
    int fu_loadbill(qint64 ll_iid);
    int fu_js() override { return 1; } // the grid's summary holds the totals

    // Instance variables.
    int ii_isnew = 1; // 1 until the document is stored
    QString is_isscan;

    ItemTableMenu* menu = nullptr;
    rt::StaticText *ck_t = nullptr, *st_second = nullptr, *salesmanname_t = nullptr, *billno_t = nullptr;
    rt::StaticText *senddate_t = nullptr, *rem_t = nullptr;
    rt::DropDownListBox* ddlb_ck = nullptr;
    rt::DropDownListBox* ddlb_second = nullptr; // the kind's second list, if any
    rt::DropDownListBox* ddlb_ywy = nullptr;
    rt::SingleLineEdit* sle_showno = nullptr;
    rt::DatePicker* dp_date = nullptr;
    rt::SingleLineEdit* sle_rem = nullptr;
    rt::SingleLineEdit* sle_billno = nullptr; // hidden
    rt::SingleLineEdit* sle_iid = nullptr;    // hidden
    rt::DataWindow* dw_bill_m = nullptr;      // hidden: the stored head
    rt::DataWindow* dw_bg = nullptr;
    QFrame* ln_1 = nullptr;

    // The message of the last save that did not store ("" after one that did).
    QString lastRefusal() const { return m_lastRefusal; }

protected:
    // Besides an editor's: the number proposed, the stores' dictionary and a
    // stored document's stamp and head; its lines read by the head's number.
    void openingReads(rt::ReadAhead& ahead) override;
    rt::DataWindow* headGrid() const override { return dw_bill_m; }
    void loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row) override;
    // The second list's entries when it does not hold the stores.
    virtual void fillSecond() {}
    // The head the save hands the store, from the controls.
    virtual StockDocument document();
    // The lines leave (or are counted in) the first store.
    QString lineStore() const override;
    // By default the fixed formula runs on a change of quantity, price and
    // cost price.
    bool lineCalcOn(const QString& column) const override;

private:
    void build(const Setup& setup);
    void wire();
    void readOnly();

    const StockKind& m_kind;
    QString m_lastRefusal;
    int m_remX = 0; // where the remark field starts
};

} // namespace bizcore
