#pragma once

// Arranging and formatting the selection: what a key held on the design
// page does, moves and resizes by keys, the row or column Ctrl and an arrow
// select, the ten alignment words of the menu, the formatting requests
// translated per kind of object, the menu marks and the status-bar texts of
// a pressed object. All pure: each answers from the layout and the
// selection, a change as one modify command for the document to apply.
//
// Positions are those of the design page (a band's objects below its top),
// so that objects line up as the page shows them; an object whose new top
// falls in another band goes there, as a drag would take it.

#include "designer/model/bands.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace designer {

// Key codes the design page tests.
namespace keys {
constexpr int Shift = 16, Ctrl = 17, Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46;
constexpr int A = 65, C = 67, V = 86, X = 88, Z = 90;
} // namespace keys

// The rows of the key table, in the order they are tested.
enum class KeyCommand {
    None,
    MoveRight100,
    MoveLeft100,
    MoveUp100,
    MoveDown100,
    Cut,
    Copy,
    Paste,
    Delete,
    RowRight,
    RowLeft,
    ColumnUp,
    ColumnDown,
    Widen,
    Narrow,
    Shorten,
    Heighten,
    MoveRight,
    MoveLeft,
    MoveUp,
    MoveDown,
    SelectAll,
    Undo,
};

// Whether a key is held now (rt::keyDown on the page).
using KeyState = std::function<bool(int code)>;

// The one command a key event runs: the first row whose keys are held
// (the combinations), or whose key raised the event (the plain arrows).
KeyCommand keyCommand(int key, const KeyState& down);

// The step of a move or resize command (dx, dy) and whether it is one.
struct KeyStep {
    int dx = 0, dy = 0;
};
std::optional<KeyStep> moveStep(KeyCommand c);
std::optional<KeyStep> resizeStep(KeyCommand c);

// The largest x or y a key moves an object to.
constexpr int MaxCoordinate = 32562;

// The command moving the selection by dx, dy (lines by both ends); nothing
// when one object would leave 0 to MaxCoordinate: moving left or right
// tests a line's x1 only, up or down both its ends. "" when nothing is
// selected.
std::optional<QString> keyMoveCommand(const rt::Layout& layout, const QList<BandRecord>& bands,
                                      const QStringList& selection, int dx, int dy);

// The command making the selection wider or taller by dw, dh (a line moves
// its second end); a width or height is never taken below 1.
QString resizeCommand(const rt::Layout& layout, const QStringList& selection, int dw, int dh);

// Ctrl and an arrow: the last selected object and every object in the
// arrow's direction (left or top edge at or beyond its own) whose extent
// across touches or overlaps its own, in stacking order. Nothing when
// nothing is selected.
std::optional<QStringList> rowColumnSelection(const rt::Layout& layout, const QList<BandRecord>& bands,
                                              const QStringList& selection, KeyCommand c);

// The alignment words: "x", "xpos", "xcenter", "ycenter", "y", "ypos",
// "ymid", "xmid", "width", "height". The first selected object is the
// reference (for centring and spacing the first that is no line) and does
// not change; lines go by their ends and are passed over by centring and
// spacing. "" for any other word or too few objects.
QString alignCommand(const rt::Layout& layout, const QList<BandRecord>& bands, const QStringList& selection,
                     const QString& word);

// A property request of the formatting menu on every selected object,
// translated by kind: shapes take a colour as a solid fill and a
// transparent background as the transparent hatch; a line's background
// colour is its pen; pictures and shapes take no fonts or alignment, group
// boxes no alignment; a barcode takes the colours as bars and ground. A
// clause the kind does not take is left out.
QString formatCommand(const rt::Layout& layout, const QStringList& selection, const QString& property,
                      const QString& value);

// The menu marks the last selected object gives (nothing when none).
struct Marks {
    bool bold = false, italic = false, underline = false;
    int border = 0;    // the item marked, 1 to 7; 0 none
    int alignment = 0; // 1 to 4; 0 none
    QString size;      // the size caption to mark ("12" for -12)
    QString face;
};
std::optional<Marks> marksFor(const rt::Layout& layout, const QStringList& selection);

// The status bar after a press on an object: all empty for empty space, a
// surface object, the layout itself or a kind without a label.
struct StatusTexts {
    QString type, name, x, y, width, height;
    bool isEmpty() const { return type.isEmpty(); }
};
StatusTexts statusTexts(const rt::Layout& layout, const QString& pressed);
// The label of a kind ("" when none).
QString kindLabel(const QString& kind);

} // namespace designer
