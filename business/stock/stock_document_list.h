#pragma once

#include "business/documents/document_list.h"
#include "business/stock/stock_documents.h"

namespace rt {
class DataWindow;
}

namespace bizcore {

// The list of a stock document kind: the documents recorded in a period of
// two dates (the working month's first day to today at opening), sorted by
// number; new and view open the kind's editor (a window per document), print
// sends the current one to its fixed layout, delete removes the ticked ones
// in one unit once the stores they filled still hold what they brought.
class StockDocumentList : public DocumentList {
    Q_OBJECT
    RT_USER_EVENTS(StockDocumentList, DocumentList)
public:
    StockDocumentList(const StockKind& kind, const QString& title, const QString& menu, const QString& editor);

    const StockKind& kind() const { return m_kind; }

    void open() override;
    // The editor on the current row's document; nothing without one.
    void ue_view();
    // The current row's document on the kind's print layout, marked printed
    // once it printed.
    void ue_print();

    // The print's printer ("" asks with the printer set-up) and whether it
    // previews first; tests print straight to a queue.
    QString printer;
    bool preview = true;

    rt::DataWindow* dw_bill_det = nullptr; // hidden: lines of one document
    rt::DataWindow* dw_print = nullptr;    // hidden: the print layout

protected:
    QString deleteRight() const override { return QStringLiteral("100203"); }
    QString deleteRefusal() const override { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
    QString deleteQuestion() const override { return QStringLiteral("您确定要删除当前单据吗？"); }
    QString deleteSuccess() const override { return m_kind.deleted; }
    void lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead) override;
    bool checkDelete(const QList<int>& rows, brix::ShopUnit& unit, QString* message) override;
    bool deleteDocument(int row, QString* message) override;
    void translateCaptions() override;

private:
    const StockKind& m_kind;
};

} // namespace bizcore
