#pragma once

#include <QtGlobal>

namespace rt {

// Layout units. At 96 dpi 32 units across are 7 pixels and 4 units down are
// 1 pixel; at another resolution the same units cover the same length, so
// the pixel counts scale with dpi / 96. The whole-number forms round half
// away from zero, as the runtime's conversions did.
enum class Axis { X, Y };

constexpr qreal ScreenDpi = 96.0;

qreal unitsToPixelsF(qreal units, Axis axis, qreal dpi = ScreenDpi);
qreal pixelsToUnitsF(qreal pixels, Axis axis, qreal dpi = ScreenDpi);
int unitsToPixels(qreal units, Axis axis, qreal dpi = ScreenDpi);
int pixelsToUnits(qreal pixels, Axis axis, qreal dpi = ScreenDpi);

// Centimetres on screen and in print templates go through a fixed 38 screen
// pixels per centimetre (not 96 / 2.54).
constexpr qreal PixelsPerCm = 38.0;
constexpr qreal cmToPixels(qreal cm) { return cm * PixelsPerCm; }
constexpr qreal pixelsToCm(qreal pixels) { return pixels / PixelsPerCm; }
// Centimetres to layout units along an axis: whole screen pixels first, then units.
int cmToUnits(qreal cm, Axis axis);
// Template page sizes are whole millimetres.
int cmToMillimetres(qreal cm);

// A layout font's height: negative is points, positive is layout units
// (vertical) of the character cell, read at 96 dpi as 72 points per inch.
qreal fontPointsFromHeight(int height);
// The height a layout stores for a size in points.
int fontHeightFromPoints(qreal points);

} // namespace rt
