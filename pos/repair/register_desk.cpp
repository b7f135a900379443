#include "pos/repair/w_bill_wx_edit.h"
#include "pos/repair/w_bill_wx_find.h"
#include "pos/repair/w_bill_wx_tj.h"

#include "runtime/app/classregistry.h"

namespace pos {

// The repair desk's order editor, lookup and statistics windows.
void registerDesk(rt::Registrar& r)
{
    r.window<w_bill_wx_edit>(QStringLiteral("w_bill_wx_edit"));
    r.window<w_bill_wx_find>(QStringLiteral("w_bill_wx_find"));
    r.window<w_bill_wx_tj>(QStringLiteral("w_bill_wx_tj"));
}

} // namespace pos
