#include "pos/till/figure_room.h"

#include "runtime/core/units.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

namespace pos {

namespace {

// What a control takes beside its text, in pixels: an entry field's frame
// and margins, a pixel each side of a label's glyphs.
int chrome(const QWidget* w) { return qobject_cast<const QLineEdit*>(w) ? 12 : 4; }

} // namespace

QList<QRect> roomForFigures(const QList<RowPlace>& row)
{
    QList<QRect> out;
    int shift = 0;
    int textEnd = -1; // where the last widened figure's text ends
    for (const RowPlace& p : row) {
        QRect r = p.units.translated(shift, 0);
        // A design's next control may reach back over a figure: it starts
        // after the figure's text.
        if (textEnd > r.x()) {
            shift += textEnd - r.x();
            r.moveLeft(textEnd);
        }
        textEnd = -1;
        if (!p.widest.isEmpty() && p.control) {
            const int px = QFontMetrics(p.control->font()).horizontalAdvance(p.widest) + chrome(p.control);
            const int need = rt::pixelsToUnits(px, rt::Axis::X) + 1;
            if (need > r.width()) {
                shift += need - r.width();
                r.setWidth(need);
            }
            textEnd = r.x() + need;
        }
        out << r;
    }
    return out;
}

} // namespace pos
