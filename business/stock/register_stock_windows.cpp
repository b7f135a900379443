#include "business/menus/m_store.h"
#include "business/stock/w_store.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The stock query and its menu.
void registerStockWindows(rt::Registrar& r)
{
    r.window<w_store>(QStringLiteral("w_store"));
    r.menu<m_store>(QStringLiteral("m_store"));
}

} // namespace bizcore
