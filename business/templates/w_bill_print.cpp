/*
 * Gives the delivery-note print window its title and its icon.
 */
#include "business/templates/w_bill_print.h"

#include "runtime/ui/stockpictures.h"

w_bill_print::w_bill_print()
{
    setTitle(QStringLiteral("送货单打印"));
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
}
