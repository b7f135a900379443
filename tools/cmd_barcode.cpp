// tarvo-dw barcode: a barcode picture as the label windows write them.

#include "tools/command.h"

#include "runtime/platform/barcode/barcode.h"

namespace {

using tarvo::dw::err;

// Exit code 2 stands for wrong usage, 1 for a picture that could not be written.
int cmdBarcode(const QStringList& a)
{
    QString text, file;
    int type = int(rt::Symbology::Code128);
    int width = 0, height = 0;
    // TEXT has to come first, and one that starts with two hyphens is refused as a misplaced
    // option.
    bool ok = !a.isEmpty() && !a.first().startsWith(QStringLiteral("--"));
    if (ok)
        text = a.first();
    // Options are read in pairs from the second argument on, so a last name without its value is
    // an error.
    for (int i = 1; ok && i < a.size(); i += 2) {
        if (i + 1 >= a.size()) {
            ok = false;
            break;
        }
        // Goes false for an unknown option as well as for an unreadable number: "--width 12x" ends
        // in the usage line.
        bool num = true;
        if (a[i] == u"--type")
            type = a[i + 1].toInt(&num);
        else if (a[i] == u"--out")
            file = a[i + 1];
        else if (a[i] == u"--width")
            width = a[i + 1].toInt(&num);
        else if (a[i] == u"--height")
            height = a[i + 1].toInt(&num);
        else
            num = false;
        ok = num;
    }
    if (!ok || file.isEmpty()) {
        err(QStringLiteral("usage: tarvo-dw barcode TEXT [--type N] [--width PX --height PX] --out FILE"));
        return 2;
    }
    QString why;
    if (!rt::writeBarcodeImage(file, text, type, QSize(width, height), &why)) {
        err(QStringLiteral("cannot write %1: %2").arg(file, why));
        return 1;
    }
    return 0;
}

} // namespace

TARVO_DW_COMMAND("barcode", "barcode TEXT [--type N] [--width PX --height PX] --out FILE", cmdBarcode);
