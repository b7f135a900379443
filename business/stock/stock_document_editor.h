#pragma once

#include "business/documents/document_editor.h"
#include "business/stock/stock_documents.h"

#include <QString>

#include <functional>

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
    void ue_first() { fu_seek(1); }
    void ue_prev() { fu_seek(2); }
    void ue_next() { fu_seek(3); }
    void ue_end() { fu_seek(4); }

    // Window functions.
    int fu_getno();
    int fu_loadbill(qint64 ll_iid);
    // Moves the current line (not the document): 1 first, 2 previous, 3 next,
    // 4 last, the reached line the only selected one. 1; 0 when there are
    // lines but none is current.
    int fu_seek(int li_flag);
    int fu_js() override { return 1; } // the grid's summary holds the totals

    // Instance variables.
    int ii_show = 0;  // 1: opened on a stored document, view only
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
    // The second list's entries when it does not hold the stores.
    virtual void fillSecond() {}
    // The head the save hands the store, from the controls.
    virtual StockDocument document();
    // The line computation of the current line, and the columns whose
    // change runs it: by default the fixed formula on quantity, price and
    // cost price.
    virtual int calcLine() { return fu_calc(); }
    virtual bool calcOn(const QString& column) const;
    // What a kind writes into a line filled from a pick beside the
    // product's columns (a stocktaking's book quantity); product reads the
    // picked product's columns by their small-letter names.
    virtual void fillPicked(int /*row*/, const QString& /*store*/, const QString& /*productId*/,
                            const QString& /*batch*/, const std::function<rt::Value(const char*)>& /*product*/)
    {
    }

private:
    void build(const Setup& setup);
    void wire();
    int dw_det_keyenter();
    int productEntry(int row);
    void fillLines(const QList<PickedProduct>& items, int row, const QString& store);
    int dw_det_itemchanged(int row, const QString& dwo);
    void markLine(int row);
    void readOnly();

    const StockKind& m_kind;
    QString m_lastRefusal;
    int m_remX = 0; // where the remark field starts
};

} // namespace bizcore
