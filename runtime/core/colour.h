#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace rt {

// Colour codes of layouts and window properties: red + 256 * green +
// 65536 * blue, plus special codes for the system's colours and for
// transparency. One decoder serves windows and the layout renderer.
namespace ColorCode {
constexpr qint64 Black = 0;
constexpr qint64 White = 16777215;
constexpr qint64 WindowText = 33554432;
constexpr qint64 ButtonFace = 67108864;
constexpr qint64 ButtonFaceAlt = 79741120;
constexpr qint64 AppWorkspace = 268435456;
constexpr qint64 Transparent = 536870912;
constexpr qint64 TransparentBackground = 553648127;
constexpr qint64 WindowBackground = 1073741824;
constexpr qint64 SystemBase = 0x08000000; // + index of a system colour
// The designer's colour-list entry for a band bar whose band is transparent;
// it is an ordinary grey on the bar and turns into Transparent when saved.
constexpr qint64 TransparentBandBar = 12632255;
} // namespace ColorCode

// The colour a code stands for. System colours come from the palette given,
// or from the application's palette (a classic light one without a GUI
// application); transparent codes give Qt::transparent. Only the low 32 bits
// of a code count, so a code read back as a negative 32-bit number decodes
// as the unsigned one.
QColor colorFromCode(qint64 code);
QColor colorFromCode(qint64 code, const QPalette& palette);

// Transparent codes: 536870912, 553648127 and every other code with the
// high byte 0x20. As a picture mask colour, window background means "no
// mask"; that is the caller's to decide.
bool isTransparentCode(qint64 code);

// The RGB code of a colour; a transparent or invalid colour gives
// ColorCode::Transparent. The alpha of a visible colour is dropped.
qint64 codeFromColor(const QColor& color);

// The code a band gets from its bar's colour when a layout is saved.
qint64 bandColorFromBarColor(qint64 barCode);

} // namespace rt
