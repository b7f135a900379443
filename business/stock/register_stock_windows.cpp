#include "business/menus/m_store.h"
#include "business/stock/w_chg_price.h"
#include "business/stock/w_store.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The stock query, its price dialog and its menu.
void registerStockWindows(rt::Registrar& r)
{
    r.window<w_store>(QStringLiteral("w_store"));
    r.window<w_chg_price>(QStringLiteral("w_chg_price"));
    r.menu<m_store>(QStringLiteral("m_store"));
}

} // namespace bizcore
