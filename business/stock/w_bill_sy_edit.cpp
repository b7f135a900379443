/*
 * Configures the shared stock document editor for the loss kind and fills its second drop-down
 * with the two loss types.
 */
#include "business/stock/w_bill_sy_edit.h"

#include "runtime/ui/controls_lists.h"

namespace {

bizcore::StockDocumentEditor::Setup lossSetup()
{
    bizcore::StockDocumentEditor::Setup s;
    s.title = QStringLiteral("损益管理");
    s.storeCaption = QStringLiteral("仓库：");
    s.dateCaption = QStringLiteral("报损日期：");
    s.secondName = QStringLiteral("ddlb_sylx");
    s.secondCaption = QStringLiteral("损益类型：");
    return s;
}

} // namespace

w_bill_sy_edit::w_bill_sy_edit() : bizcore::StockDocumentEditor(bizcore::StockKind::loss(), lossSetup())
{
    // These alias the base's own second caption and drop-down; fillSecond works through ddlb_sylx,
    // so it can run only after this.
    st_1 = st_second;
    ddlb_sylx = ddlb_second;
}

void w_bill_sy_edit::fillSecond()
{
    // Stored texts, never translated.
    ddlb_sylx->addItem(QStringLiteral("报损"));
    ddlb_sylx->addItem(QStringLiteral("报溢"));
    // Items count from 1, so 报损 is preselected.
    ddlb_sylx->selectItem(1);
}
