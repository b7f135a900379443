#include "business/stock/w_bill_pd_list.h"

w_bill_pd_list::w_bill_pd_list()
    : bizcore::StockDocumentList(bizcore::StockKind::stocktaking(), QStringLiteral("盘点管理"),
                                 QStringLiteral("m_bill_sy_list"), QStringLiteral("w_bill_pd_edit"))
{
}
