#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

namespace rt {

// The `barcode` object of layouts is drawn by the barcode platform (which
// the layout module must not depend on): it installs the painter here.
// Arguments: the target rectangle in device coordinates, the text, the
// symbology number, bar and ground colours. False when nothing was drawn.
using BarcodePainter = std::function<bool(QPainter&, const QRectF&, const QString& value, int type, const QColor& bars,
                                          const QColor& ground)>;

void setBarcodePainter(BarcodePainter painter);
bool paintBarcode(QPainter& p, const QRectF& r, const QString& value, int type, const QColor& bars,
                  const QColor& ground);

} // namespace rt
