/*
 * Configures the shared stock document editor for transfers, with its second store box choosing
 * the receiving store.
 */
#include "business/stock/w_bill_db_edit.h"

namespace {

bizcore::StockDocumentEditor::Setup transferSetup()
{
    bizcore::StockDocumentEditor::Setup s;
    s.title = QStringLiteral("调拔管理");
    s.storeCaption = QStringLiteral("发货仓库：");
    s.dateCaption = QStringLiteral("调拔日期：");
    s.secondName = QStringLiteral("ddlb_drck");
    s.secondCaption = QStringLiteral("收货仓库：");
    return s;
}

} // namespace

w_bill_db_edit::w_bill_db_edit() : bizcore::StockDocumentEditor(bizcore::StockKind::transfer(), transferSetup())
{
    // These point at the base's own controls; no further ones are made.
    st_1 = st_second;
    ddlb_drck = ddlb_second;
}
