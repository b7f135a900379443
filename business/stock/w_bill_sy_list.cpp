/*
 * Configures the shared document list for the loss kind, its menu and editor given by name.
 */
#include "business/stock/w_bill_sy_list.h"

w_bill_sy_list::w_bill_sy_list()
    : bizcore::StockDocumentList(bizcore::StockKind::loss(), QStringLiteral("损溢管理"),
                                 QStringLiteral("m_bill_sy_list"), QStringLiteral("w_bill_sy_edit"))
{
}
