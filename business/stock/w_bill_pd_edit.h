#pragma once

#include "business/stock/stock_document_editor.h"

// The stocktaking editor "盘点管理": what was counted in one store against
// its book stock. A line starts with the book quantity of its store,
// product and batch as counted; the difference is what the save books.
class w_bill_pd_edit : public bizcore::StockDocumentEditor {
    Q_OBJECT
public:
    w_bill_pd_edit();

    // The current line's difference (counted less book) and its cost and
    // price values, exact; an empty operand empties what depends on it.
    // 0 without a current line.
    int fu_calc();

protected:
    int lineCalc() override { return fu_calc(); }
    bool lineCalcOn(const QString& column) const override;
    void lineFilled(int row, const QString& store, const QString& productId, const QString& batch,
                    const std::function<rt::Value(const char*)>& product) override;
};
