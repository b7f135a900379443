/*
 * Ties the till's window and menu classes to the names the registrar knows them by.
 */
#include "pos/till/register_till.h"

#include "pos/till/m_pos.h"
#include "pos/till/w_bill_pos.h"
#include "runtime/app/classregistry.h"

namespace pos {

void registerTill(rt::Registrar& r)
{
    r.window<w_bill_pos>(QStringLiteral("w_bill_pos"));
    r.menu<m_pos>(QStringLiteral("m_pos"));
}

} // namespace pos
