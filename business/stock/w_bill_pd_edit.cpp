#include "business/stock/w_bill_pd_edit.h"

#include "runtime/ui/datawindow.h"

using rt::Decimal;
using rt::Value;

namespace {

bizcore::StockDocumentEditor::Setup stocktakingSetup()
{
    bizcore::StockDocumentEditor::Setup s;
    s.title = QStringLiteral("盘点管理");
    s.storeCaption = QStringLiteral("盘点仓库：");
    s.dateCaption = QStringLiteral("盘点日期：");
    return s;
}

Value times(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return Value();
    return Value(a.toDecimal() * b.toDecimal());
}

} // namespace

w_bill_pd_edit::w_bill_pd_edit() : bizcore::StockDocumentEditor(bizcore::StockKind::stocktaking(), stocktakingSetup())
{
}

int w_bill_pd_edit::fu_calc()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return 0;
    auto v = [&](const char* c) { return dw_det->getItem(row, QString::fromLatin1(c)); };
    const Value book = v("accamount"), counted = v("pdamount");
    const Value diff = book.isNull() || counted.isNull() ? Value() : Value(counted.toDecimal() - book.toDecimal());
    dw_det->setItem(row, QStringLiteral("amount"), diff);
    dw_det->setItem(row, QStringLiteral("inmoney"), times(diff, v("inprice")));
    dw_det->setItem(row, QStringLiteral("billmoney"), times(diff, v("price")));
    return 1;
}

bool w_bill_pd_edit::lineCalcOn(const QString& column) const
{
    // The book quantity takes no input: it is the stock as the line was counted.
    return column == QStringLiteral("pdamount") || column == QStringLiteral("price")
        || column == QStringLiteral("inprice");
}

void w_bill_pd_edit::lineFilled(int row, const QString& store, const QString& productId, const QString& batch,
                                const std::function<Value(const char*)>& product)
{
    // The book quantity of the counted store exactly, read now: the
    // difference keeps whatever moves the stock after this moment. A line
    // counts the stock row of its colour and size, which its difference moves.
    Decimal book;
    const Value b =
        bizcore::stockQuantity(store.trimmed(), productId, batch, dw_det->getItemString(row, QStringLiteral("ys")),
                               dw_det->getItemString(row, QStringLiteral("size")), &book)
        ? Value(book)
        : Value();
    dw_det->setItem(row, QStringLiteral("accamount"), b);
    dw_det->setItem(row, QStringLiteral("pdamount"), b);
    dw_det->setItem(row, QStringLiteral("amount"), Decimal(0));
    const Value rem = product("rem");
    dw_det->setItem(row, QStringLiteral("rem"), rem.isNull() ? QString() : rem.toString().trimmed());
}
