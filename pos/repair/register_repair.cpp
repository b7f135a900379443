/*
 * Binds five repair window classes and the list's menu class to the strings they are registered
 * under, through the registrar the caller passes in; each string repeats its class name, so a
 * rename has to touch both.
 */
#include "pos/repair/m_bill_wx_list.h"
#include "pos/repair/w_bill_wx_list.h"
#include "pos/repair/w_bill_wx_reg.h"
#include "pos/repair/w_bill_wx_select.h"
#include "pos/repair/w_bill_wx_status.h"
#include "pos/repair/w_bill_wx_wxgl.h"

#include "runtime/app/classregistry.h"

namespace pos {

// The repair desk's windows.
void registerRepair(rt::Registrar& r)
{
    r.window<w_bill_wx_reg>(QStringLiteral("w_bill_wx_reg"));
    r.window<w_bill_wx_status>(QStringLiteral("w_bill_wx_status"));
    r.window<w_bill_wx_select>(QStringLiteral("w_bill_wx_select"));
    r.window<w_bill_wx_list>(QStringLiteral("w_bill_wx_list"));
    r.window<w_bill_wx_wxgl>(QStringLiteral("w_bill_wx_wxgl"));
    r.menu<m_bill_wx_list>(QStringLiteral("m_bill_wx_list"));
}

} // namespace pos
