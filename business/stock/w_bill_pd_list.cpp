/*
 * Configures the shared document list for the stocktaking kind, giving its menu and editor by
 * name, and adds conversions to traditional characters for the print grid or a single text.
 */
#include "business/stock/w_bill_pd_list.h"

#include "business/documents/print_big.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/ui/datawindow.h"

w_bill_pd_list::w_bill_pd_list()
    : bizcore::StockDocumentList(bizcore::StockKind::stocktaking(), QStringLiteral("盘点管理"),
                                 QStringLiteral("m_bill_sy_list"), QStringLiteral("w_bill_pd_edit"))
{
}

int w_bill_pd_list::fu_setbig() { return bizcore::setBig(dw_print->dataStore()); }

QString w_bill_pd_list::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }
