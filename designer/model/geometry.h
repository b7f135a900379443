#pragma once

// Objects on the design page: where each stands, its selection handles, what
// a rubber band takes, the order a drag direction gives, and the command that
// moves objects (across bars too). All pure, in layout units of the page.

#include "designer/model/bands.h"

#include <QLine>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <optional>

namespace designer {

// Names that belong to the design surface itself, never to a template.
// A position or size of an object as the page reckons with it. A stored
// text may hold any number; the page's sums stay within int, so a number
// beyond half a billion counts as that.
int pageNumber(const rt::LayoutObject& o, QStringView attr);

inline bool isSurfaceName(const QString& name) { return name.startsWith(QLatin1String("sz__"), Qt::CaseInsensitive); }

// An object's place on the page: a line by its ends, anything else by its
// box. Foreground and background objects stand at their own y.
struct DesignShape {
    bool line = false;
    QRect box;  // lines: the box of their ends
    QLine ends; // lines only
};
DesignShape designShape(const QList<BandRecord>& bands, const rt::LayoutObject& object);

// The four handles' top-left corners: a line's two ends twice, a box's
// corners (10 units out at the left and top).
QList<QPoint> handlePoints(const DesignShape& shape);
constexpr int HandleWidth = 14;
constexpr int HandleHeight = 16;

// The object under a point: the frontmost whose box holds it (lines within a
// few units of their segment); "" over empty space.
QString objectAt(const rt::Layout& layout, const QList<BandRecord>& bands, QPoint p);
// The bar under a point; -1 when none.
int barAt(const QList<BandRecord>& bands, QPoint p);

// What a rubber band between two corners takes, in stacking order: boxes
// that overlap it with an area, lines with an end inside (edges count) or
// crossing it from side to side (either way) or from top to bottom.
QStringList rubberBandSelection(const rt::Layout& layout, const QList<BandRecord>& bands, QPoint a, QPoint b);

enum class DragDirection { None, RightDown, RightUp, LeftDown, LeftUp };
// The direction from begin to end; a drag without movement on an axis
// counts as right or down.
DragDirection dragDirection(QPoint begin, QPoint end);
// The selection with one object first: towards the side the drag began, the
// smallest left edge (drag to the right) or greatest right edge (to the
// left); lines never go first; ties keep the first.
QStringList resortSelection(const rt::Layout& layout, const QStringList& names, DragDirection direction);

// The box around several objects' shapes; empty when none.
QRect boundingBox(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& names);

// One modify command moving the named objects by dx, dy on the page: each
// lands in the band the page shows at its new top (foreground and background
// objects keep theirs), with its y inside it. Lines move by both ends.
// Unknown names are left out; "" when nothing is left.
QString moveCommand(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& names, int dx, int dy);

// The popup menu's item states after a right press.
struct PopupState {
    bool properties = true;
    bool editing = true; // cut, copy, delete, bring to front, send to back
    bool paste = false;
    bool undo = false; // the undo item and the separator above it shown
    QString undoCaption;
};
// underPointer: the object name, "rizazarori" over empty space, a surface
// name (bar "sz__band…") otherwise.
PopupState popupState(int selected, const QString& underPointer, const QString& lastUndoAction, bool clipboardHasEntry);

} // namespace designer
