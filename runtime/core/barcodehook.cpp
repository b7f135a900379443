/*
 * Keeps one process-wide painter function in a static slot, which setBarcodePainter replaces and
 * paintBarcode calls.
 */
#include "runtime/core/barcodehook.h"

namespace rt {

namespace {
BarcodePainter& installed()
{
    static BarcodePainter p;
    return p;
}
} // namespace

void setBarcodePainter(BarcodePainter painter) { installed() = std::move(painter); }

bool paintBarcode(QPainter& p, const QRectF& r, const QString& value, int type, const QColor& bars,
                  const QColor& ground)
{
    const BarcodePainter& f = installed();
    // An empty slot gives false here; calling an empty std::function would throw.
    return f && f(p, r, value, type, bars, ground);
}

} // namespace rt
