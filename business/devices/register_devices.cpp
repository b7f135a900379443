#include "business/devices/w_barcode_print.h"
#include "business/devices/w_barcode_print_num.h"
#include "business/devices/w_readcard.h"

#include "runtime/app/classregistry.h"

namespace bizcore {

// The label window and the identity-card reader dialog.
void registerDevices(rt::Registrar& r)
{
    r.window<w_barcode_print>(QStringLiteral("w_barcode_print"));
    r.window<w_barcode_print_num>(QStringLiteral("w_barcode_print_num"));
    r.window<w_readcard>(QStringLiteral("w_readcard"));
}

} // namespace bizcore
