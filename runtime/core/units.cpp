/*
 * Converts between layout units, pixels, centimetres and font points; the whole-number forms scale
 * as reals first and then share one clamping round.
 */
#include "runtime/core/units.h"

#include <climits>
#include <cmath>

namespace rt {

namespace {

// Pixels per unit at 96 dpi.
constexpr qreal pixelsPerUnit(Axis axis) { return axis == Axis::X ? 7.0 / 32.0 : 1.0 / 4.0; }

// std::round takes halves away from zero (-2.5 gives -3). Values outside int are clamped, since
// casting them would be undefined.
int roundToInt(qreal v)
{
    const qreal r = std::round(v);
    if (!(r > qreal(INT_MIN)))
        return r < 0 ? INT_MIN : 0; // NaN gives 0
    if (r >= qreal(INT_MAX))
        return INT_MAX;
    return int(r);
}

} // namespace

qreal unitsToPixelsF(qreal units, Axis axis, qreal dpi) { return units * pixelsPerUnit(axis) * (dpi / ScreenDpi); }

qreal pixelsToUnitsF(qreal pixels, Axis axis, qreal dpi)
{
    if (dpi <= 0)
        return 0;
    return pixels / pixelsPerUnit(axis) * (ScreenDpi / dpi);
}

int unitsToPixels(qreal units, Axis axis, qreal dpi) { return roundToInt(unitsToPixelsF(units, axis, dpi)); }

int pixelsToUnits(qreal pixels, Axis axis, qreal dpi) { return roundToInt(pixelsToUnitsF(pixels, axis, dpi)); }

// 1 cm across is 38 pixels, and 38 * 32 / 7 = 173.7 gives 174 units.
int cmToUnits(qreal cm, Axis axis) { return pixelsToUnits(roundToInt(cmToPixels(cm)), axis); }

int cmToMillimetres(qreal cm) { return roundToInt(cm * 10.0); }

qreal fontPointsFromHeight(int height)
{
    if (height <= 0)
        return -qreal(height);
    // A height of 16 units is 4 pixels, so 3 points.
    return unitsToPixelsF(height, Axis::Y) * 72.0 / ScreenDpi;
}

int fontHeightFromPoints(qreal points) { return -roundToInt(points); }

} // namespace rt
