#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace pos {

// One control of a row, its place in layout units, and the widest text it
// is to show whole ("": it keeps its width).
struct RowPlace {
    QWidget* control = nullptr;
    QRect units;
    QString widest;
};

// The row's places (left to right) with each figure as wide as its widest
// text needs in the control's own font, and what stands right of a widened
// one moved right by as much, so that gaps and overlaps of the design stay.
// The controls themselves are not moved.
QList<QRect> roomForFigures(const QList<RowPlace>& row);

} // namespace pos
