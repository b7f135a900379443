/*
 * Sets title, size, centring, background colour and icon in the constructor and adds no controls
 * of its own.
 */
#include "business/devices/w_barcode_print_num.h"

#include "runtime/core/colour.h"
#include "runtime/ui/stockpictures.h"

w_barcode_print_num::w_barcode_print_num()
{
    setTitle(QStringLiteral("打印份数"));
    resizeUnits(3378, 1408);
    setCentered(true);
    setBackColor(rt::colorFromCode(67108864)); // button face
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
}
