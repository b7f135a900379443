#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace rt {

// The symbology numbers the label windows and layouts use.
enum class Symbology {
    None = 0,
    EAN13 = 1,
    EAN8,
    EAN5,
    EAN2,
    UPCE,
    Code39,
    Code39Ext,
    Code128,
    Code128A,
    Code128B,
    Code128C,
    EAN128,
    ISSN,
    ISBN,
    Codebar,
    Custom,
    Interleave25,
    Code25,
    POSTnet,
    Post25,
    Code93,
    Plessey,
    MSI,
    PDF417,
};

// An encoded symbol: dark rectangles in module units, inside a size that
// includes the quiet zones. No human-readable text: the layouts print it
// themselves where they want it.
struct BarcodeSymbol {
    bool ok = false;
    QString error;
    QSizeF size;
    QList<QRectF> bars;
};

// The encoder of the workstation: zint unless a test installed another.
class BarcodeEncoder {
public:
    virtual ~BarcodeEncoder();

    static BarcodeEncoder& instance();
    // Installs an encoder for the process (nullptr: back to zint) and returns
    // the one it replaces. The caller keeps ownership.
    static BarcodeEncoder* setInstance(BarcodeEncoder* encoder);

    // type: a symbology number (0 and numbers without their own symbology
    // give Code 128).
    virtual BarcodeSymbol encode(const QString& text, int type) = 0;
};

class ZintBarcodeEncoder : public BarcodeEncoder {
public:
    BarcodeSymbol encode(const QString& text, int type) override;
    // The zint symbology a number maps to, and the data zint is given.
    static int zintSymbology(int type);
    static QByteArray zintData(const QString& text, int type);
};

// For tests: one bar per character (its width the character's code modulo
// 4, plus 1), counting the calls; texts in `refuse` fail to encode.
class FakeBarcodeEncoder : public BarcodeEncoder {
public:
    BarcodeSymbol encode(const QString& text, int type) override;
    int calls = 0;
    QList<QPair<QString, int>> seen;
    QStringList refuse;
};

// Draws a symbol stretched over r: the ground first, then the bars.
void paintBarcode(QPainter& p, const QRectF& r, const BarcodeSymbol& symbol, const QColor& bars = Qt::black,
                  const QColor& ground = Qt::white);

// A picture file of the barcode, size pixels, black on white (PNG unless
// the name says another format). False with the reason in error.
bool writeBarcodeImage(const QString& file, const QString& text, int type, QSize size, QString* error = nullptr);

// The picture size for a symbol asked to fill `wanted` pixels, widened so
// that every module is a whole number of pixels: a picture narrower than
// the symbol's modules would lose bars. Stacked symbols (PDF417) get whole
// pixels per row unit the same way; a linear symbol keeps the wanted
// height. A side of 0 or less takes one pixel per module (the symbol's own
// height for a linear one).
QSize wholeModuleSize(const BarcodeSymbol& symbol, QSize wanted);

// Writes an encoded symbol as a picture of exactly size pixels (format by
// the file's suffix: ".bmp" a BMP, else PNG). The picture is written under
// a temporary name beside the file and renamed over it only when complete,
// so a failed write leaves an earlier picture as it was (the picture is not
// synced to the disk: a label run writes thousands). False with the
// reason in error.
bool writeBarcodePicture(const QString& file, const BarcodeSymbol& symbol, QSize size, QString* error = nullptr);

} // namespace rt
