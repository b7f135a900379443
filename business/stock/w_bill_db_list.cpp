/*
 * Configures the shared stock document list for transfers, passing w_bill_db_edit by name only.
 */
#include "business/stock/w_bill_db_list.h"

w_bill_db_list::w_bill_db_list()
    : bizcore::StockDocumentList(bizcore::StockKind::transfer(), QStringLiteral("调拔管理"),
                                 QStringLiteral("m_bill_db_list"), QStringLiteral("w_bill_db_edit"))
{
}
