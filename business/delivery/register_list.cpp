/*
 * Maps class names to factories in the registrar, so that code opening a window by name need not
 * include its class.
 */
#include "business/delivery/w_bill_find.h"
#include "business/delivery/w_bill_list.h"
#include "business/delivery/w_bill_print_select.h"
#include "business/delivery/w_billstatus.h"
#include "business/documents/w_pwd.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The delivery-note list, its dialogs and the password prompt, by name.
void registerDeliveryList(rt::Registrar& r)
{
    r.window<w_bill_list>(QStringLiteral("w_bill_list"));
    r.window<w_billstatus>(QStringLiteral("w_billstatus"));
    r.window<w_bill_find>(QStringLiteral("w_bill_find"));
    // The same class under a second name, set up with orders(); a factory is given because the
    // constructor takes an argument here.
    r.add(rt::ClassKind::Window, QStringLiteral("w_bill_find_tj"),
          [] { return static_cast<QObject*>(new w_bill_find(w_bill_find::orders())); });
    r.window<w_bill_print_select>(QStringLiteral("w_bill_print_select"));
    r.window<w_pwd>(QStringLiteral("w_pwd"));
}

} // namespace bizcore
