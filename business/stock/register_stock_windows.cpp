#include "business/menus/m_store.h"
#include "business/stock/w_bill_db_edit.h"
#include "business/stock/w_bill_db_list.h"
#include "business/stock/w_bill_pd_edit.h"
#include "business/stock/w_bill_pd_list.h"
#include "business/stock/w_bill_sy_edit.h"
#include "business/stock/w_bill_sy_list.h"
#include "business/stock/w_chg_price.h"
#include "business/stock/w_store.h"
#include "business/stock/w_store_acc.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The stock query, its price dialog, the movement query and their menu,
// and the stock documents.
void registerStockWindows(rt::Registrar& r)
{
    r.window<w_store>(QStringLiteral("w_store"));
    r.window<w_chg_price>(QStringLiteral("w_chg_price"));
    r.window<w_store_acc>(QStringLiteral("w_store_acc"));
    r.menu<m_store>(QStringLiteral("m_store"));
    // Stock documents: a list per kind; an editor window per document.
    r.window<w_bill_db_list>(QStringLiteral("w_bill_db_list"));
    r.window<w_bill_db_edit>(QStringLiteral("w_bill_db_edit"), rt::OpenMode::NewInstance);
    r.window<w_bill_sy_list>(QStringLiteral("w_bill_sy_list"));
    r.window<w_bill_sy_edit>(QStringLiteral("w_bill_sy_edit"), rt::OpenMode::NewInstance);
    r.window<w_bill_pd_list>(QStringLiteral("w_bill_pd_list"));
    r.window<w_bill_pd_edit>(QStringLiteral("w_bill_pd_edit"), rt::OpenMode::NewInstance);
}

} // namespace bizcore
