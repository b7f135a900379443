/*
 * Turns a text and a barcode type into a symbol, a list of bar rectangles in the symbol's own
 * units, and then paints it or writes it to a picture file. Encoding goes through the current
 * encoder, zint unless another was set. Layout objects reach it through a painter hook installed
 * at program start and a cache shared by all of them; picture files are encoded without the cache.
 * A symbol that is not ok carries an error text in place of usable bars.
 */
#include "runtime/platform/barcode/barcode.h"

#include "runtime/core/barcodehook.h"
#include "runtime/core/lazylibrary.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QTemporaryFile>
#include <zint.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace rt {

BarcodeEncoder::~BarcodeEncoder() = default;

namespace {

struct LibZint {
    decltype(&::ZBarcode_Create) create = nullptr;
    decltype(&::ZBarcode_Delete) destroy = nullptr;
    decltype(&::ZBarcode_Encode_and_Buffer_Vector) encode = nullptr;
};

// zint loads at the first barcode, not with every start of the program;
// the file of the version built against, whose structures the code reads.
const LibZint& zint()
{
    static const LibZint lib = [] {
        LibZint l;
        rt::loadFunctions(TARVO_ZINT_SONAME, std::pair{"ZBarcode_Create", &l.create},
                          std::pair{"ZBarcode_Delete", &l.destroy},
                          std::pair{"ZBarcode_Encode_and_Buffer_Vector", &l.encode});
        return l;
    }();
    return lib;
}

// Hands out the pointer itself by reference, so that setInstance can assign to it. Null means the
// zint encoder.
BarcodeEncoder*& current()
{
    static BarcodeEncoder* e = nullptr;
    return e;
}

ZintBarcodeEncoder& zintEncoder()
{
    static ZintBarcodeEncoder e;
    return e;
}

// A label sheet draws the same value dozens of times: encode it once.
struct SymbolCache {
    QMutex lock;
    BarcodeEncoder* encoder = nullptr;
    QHash<QPair<QString, int>, BarcodeSymbol> symbols;

    // The lock is held while encoding, so an encoder must not call back into the cache. Refused
    // texts are kept as well and are not tried again until the table is cleared.
    BarcodeSymbol get(const QString& text, int type)
    {
        QMutexLocker l(&lock);
        BarcodeEncoder* e = &BarcodeEncoder::instance();
        // Symbols made by one encoder must not be served for another.
        if (e != encoder) {
            symbols.clear();
            encoder = e;
        }
        const auto key = qMakePair(text, type);
        auto it = symbols.constFind(key);
        if (it != symbols.constEnd())
            return *it;
        // Emptied as a whole rather than by age: it holds at most 257 symbols.
        if (symbols.size() > 256)
            symbols.clear();
        return *symbols.insert(key, e->encode(text, type));
    }
};

SymbolCache& cache()
{
    static SymbolCache c;
    return c;
}

// The layouts' barcode objects are drawn through this module.
const bool kInstalled = [] {
    // Runs during static initialisation and only registers the function; zint is not touched until
    // something is drawn. False tells the caller that nothing was painted.
    setBarcodePainter(
        [](QPainter& p, const QRectF& r, const QString& value, int type, const QColor& bars, const QColor& ground) {
            const BarcodeSymbol s = cache().get(value, type);
            if (!s.ok)
                return false;
            paintBarcode(p, r, s, bars, ground);
            return true;
        });
    return true;
}();

} // namespace

BarcodeEncoder& BarcodeEncoder::instance()
{
    BarcodeEncoder* e = current();
    return e ? *e : zintEncoder();
}

// Ownership does not change hands. The result is null if zint was in use, and passing that back
// restores it.
BarcodeEncoder* BarcodeEncoder::setInstance(BarcodeEncoder* encoder)
{
    BarcodeEncoder* old = current();
    current() = encoder;
    return old;
}

// The EAN kinds share one zint symbology, which picks the form by the number of digits. A number
// outside the enum falls to the default.
int ZintBarcodeEncoder::zintSymbology(int type)
{
    switch (Symbology(type)) {
    case Symbology::EAN13:
    case Symbology::EAN8:
    case Symbology::EAN5:
    case Symbology::EAN2:
    case Symbology::ISSN: return BARCODE_EANX;
    case Symbology::UPCE: return BARCODE_UPCE;
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::Code39Ext: return BARCODE_EXCODE39;
    case Symbology::Code128B: return BARCODE_CODE128B;
    case Symbology::EAN128: return BARCODE_GS1_128;
    case Symbology::ISBN: return BARCODE_ISBNX;
    case Symbology::Codebar: return BARCODE_CODABAR;
    case Symbology::Interleave25: return BARCODE_C25INTER;
    case Symbology::Code25: return BARCODE_C25STANDARD;
    case Symbology::POSTnet: return BARCODE_POSTNET;
    case Symbology::Code93: return BARCODE_CODE93;
    case Symbology::Plessey: return BARCODE_PLESSEY;
    case Symbology::MSI: return BARCODE_MSI_PLESSEY;
    case Symbology::PDF417: return BARCODE_PDF417;
    // Subsets A and C are chosen by zint's automatic Code 128 where the
    // data allows; "Custom", "Post25" and no choice print Code 128.
    default: return BARCODE_CODE128;
    }
}

QByteArray ZintBarcodeEncoder::zintData(const QString& text, int type)
{
    QByteArray data = text.toUtf8();
    // An ISSN is printed as the EAN-13 of 977 + its seven digits + 00.
    if (Symbology(type) == Symbology::ISSN) {
        QByteArray digits;
        for (char c : data)
            if (c >= '0' && c <= '9')
                digits += c;
        // "0317-8471" becomes 977031784700: the ISSN's own check digit is dropped, and zint adds
        // the thirteenth digit of the EAN.
        data = "977" + digits.left(7) + "00";
    }
    return data;
}

BarcodeSymbol ZintBarcodeEncoder::encode(const QString& text, int type)
{
    BarcodeSymbol out;
    const QByteArray data = zintData(text, type);
    if (data.isEmpty()) {
        out.error = QStringLiteral("没有条码内容");
        return out;
    }
    const LibZint& z = zint();
    if (!z.create) {
        out.error = QStringLiteral("条码程序库无法加载");
        return out;
    }
    // Freed by zint's own function on every return below; error texts are copied into a QString
    // before that.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(z.create(), z.destroy);
    if (!s) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    s->symbology = zintSymbology(type);
    // A full EAN-13 or EAN-8 carries its check digit: zint then checks it.
    if (s->symbology == BARCODE_EANX && (data.size() == 13 || data.size() == 8)
        && (Symbology(type) == Symbology::EAN13 || Symbology(type) == Symbology::EAN8))
        s->symbology = BARCODE_EANX_CHK;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0;
    s->whitespace_width = 10; // quiet zones, so that a scanner finds the ends
    // Lets application identifiers be written in round brackets, as in (01), instead of zint's
    // square ones.
    if (s->symbology == BARCODE_GS1_128)
        s->input_mode = GS1_MODE | GS1PARENS_MODE;
    const int rc = z.encode(s.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings, and their symbol is still used.
    if (rc >= ZINT_ERROR || !s->vector) {
        out.error = QString::fromUtf8(s->errtxt);
        return out;
    }
    out.size = QSizeF(s->vector->width, s->vector->height);
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7)
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    // A symbol without area counts as failed, so an ok one can be divided by its size when it is
    // scaled.
    out.ok = out.size.width() > 0 && out.size.height() > 0;
    if (!out.ok)
        out.error = QString::fromUtf8(s->errtxt);
    return out;
}

// Makes predictable bars without zint and records each request, so that calls shows whether the
// cache answered. The type is recorded but does not affect the bars.
BarcodeSymbol FakeBarcodeEncoder::encode(const QString& text, int type)
{
    ++calls;
    seen.append(qMakePair(text, type));
    BarcodeSymbol out;
    if (text.isEmpty() || refuse.contains(text)) {
        out.error = QStringLiteral("refused");
        return out;
    }
    qreal x = 0;
    for (QChar c : text) {
        // "AB" (65 and 66) gives bars 2 and 3 wide at 0 and 3, and a symbol 7 wide.
        const qreal w = c.unicode() % 4 + 1;
        out.bars.append(QRectF(x, 0, w, 10));
        x += w + 1;
    }
    out.size = QSizeF(x, 10);
    out.ok = true;
    return out;
}

// Stretches the symbol to fill r, each direction with its own scale, so proportions are not kept.
// The painter's state is restored at the end.
void paintBarcode(QPainter& p, const QRectF& r, const BarcodeSymbol& symbol, const QColor& bars, const QColor& ground)
{
    if (r.isEmpty() || symbol.size.isEmpty())
        return;
    p.save();
    if (ground.alpha() > 0)
        p.fillRect(r, ground);
    const qreal sx = r.width() / symbol.size.width();
    const qreal sy = r.height() / symbol.size.height();
    p.setPen(Qt::NoPen);
    p.setBrush(bars);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A label picture has whole pixels per module: its bars are filled as
    // runs of pixels, the same pixels the shape would cover, several times
    // faster than shapes.
    const bool untransformed = p.transform().type() == QTransform::TxNone;
    // The tolerance absorbs rounding noise from the scaling; a bar off the pixel grid is drawn as
    // a shape.
    const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-9; };
    for (const QRectF& b : symbol.bars) {
        const QRectF bar(r.x() + b.x() * sx, r.y() + b.y() * sy, b.width() * sx, b.height() * sy);
        if (untransformed && whole(bar.x()) && whole(bar.y()) && whole(bar.width()) && whole(bar.height()))
            p.fillRect(QRect(qRound(bar.x()), qRound(bar.y()), qRound(bar.width()), qRound(bar.height())), bars);
        else
            p.drawRect(bar);
    }
    p.restore();
}

bool writeBarcodeImage(const QString& file, const QString& text, int type, QSize size, QString* error)
{
    const BarcodeSymbol s = BarcodeEncoder::instance().encode(text, type);
    if (!s.ok) {
        if (error)
            *error = s.error;
        return false;
    }
    // One missing side replaces both: the picture then gets two pixels per symbol unit.
    if (size.width() <= 0 || size.height() <= 0)
        size = QSize(int(s.size.width() * 2), int(s.size.height() * 2));
    return writeBarcodePicture(file, s, size, error);
}

// Rounds a wanted size up so that each module gets the same whole number of pixels: 113 modules in
// 300 pixels need 3 each, giving 339.
QSize wholeModuleSize(const BarcodeSymbol& symbol, QSize wanted)
{
    const qreal modules = symbol.size.width();
    const qreal rows = symbol.size.height();
    if (modules <= 0 || rows <= 0)
        return wanted;
    auto whole = [](int want, qreal units) {
        // Without the small subtraction, an exact fit could round up to one more pixel per unit.
        const qreal perUnit = want <= 0 ? 1 : std::max<qreal>(1, std::ceil(want / units - 1e-9));
        return int(std::ceil(perUnit * units - 1e-9));
    };
    bool stacked = false;
    // A bar clearly shorter than the symbol means rows, whose height must scale in whole steps
    // too. Bars of full height can take any height.
    for (const QRectF& b : symbol.bars)
        if (b.height() < rows * 0.99) {
            stacked = true;
            break;
        }
    const int width = whole(wanted.width(), modules);
    const int height = stacked ? whole(wanted.height(), rows) : (wanted.height() > 0 ? wanted.height() : int(rows));
    return QSize(width, std::max(1, height));
}

bool writeBarcodePicture(const QString& file, const BarcodeSymbol& symbol, QSize size, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!symbol.ok)
        return fail(symbol.error);
    if (size.width() <= 0 || size.height() <= 0)
        return fail(QStringLiteral("图片大小不正确"));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter must be finished before the image is saved, hence the inner block.
        QPainter p(&img);
        paintBarcode(p, QRectF(QPointF(0, 0), QSizeF(size)), symbol);
    }
    // Any suffix but bmp gets PNG data. The format is passed explicitly because the temporary name
    // does not end in the target's suffix.
    const QByteArray format = QFileInfo(file).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0
        ? QByteArrayLiteral("BMP")
        : QByteArrayLiteral("PNG");
    // Beside the target ("<file>.XXXXXX"), renamed over it once complete;
    // a failure leaves the target as it was and no temporary file.
    const QString failed = QStringLiteral("无法写入文件“%1”").arg(file);
    QTemporaryFile out(file);
    if (!out.open() || !img.save(&out, format.constData()) || !out.flush())
        return fail(failed);
    // A temporary file is created for its owner alone, and the rename carries its permissions
    // over, so they are widened first.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    out.close();
    // std::rename replaces an existing target, which QFile::rename refuses to do.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(file).constData()) != 0)
        return fail(failed);
    // Until here automatic removal stays on, so each failed return deletes the temporary file.
    out.setAutoRemove(false);
    return true;
}

} // namespace rt
