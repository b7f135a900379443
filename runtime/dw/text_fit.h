#pragma once

#include <QString>
#include <QStringList>

namespace rt {

class DataStore;

// Makes a text object of the layout tall enough for the text it holds, as
// the renderer breaks it into lines (line ends and word wrap at the object's
// width, in its face and size), growing its band by as much. A text that
// fits leaves both as they are. Objects below it in the band do not move:
// meant for a text block at the foot of its band. The units it grew by, 0
// when it fits; -1 when the object is not a text of the layout.
int fitTextHeight(DataStore& grid, const QString& object);

// Makes a one-line text object hold its text across its width: the font is
// made smaller, a point at a time, down to minPoints; a text too wide even
// then wraps in minPoints, the object grown to its lines, the objects below
// it in its band moved down and the band grown by as much. The points the
// text is set in; -1 when the object is not a text of the layout.
int fitTextWidth(DataStore& grid, const QString& object, int minPoints);

// Makes a column's object wide enough for the widest of texts as the
// renderer draws it (its face, size and weight, inside its frame, a pixel
// each side). Its heading (the column's name + "_t") widens by as much, and
// every object of any band that starts at or right of the column's right
// edge moves right by as much (a line that reaches there is lengthened), so
// that the columns beside it keep their places to it. A column wide enough
// is left as it is. The units it grew by, 0 when it fits; -1 when the name
// is no column object of the layout.
int fitColumnWidth(DataStore& grid, const QString& column, const QStringList& texts);

// Makes a column or computed field show the widest of texts whole: a left-
// or right-aligned one first widens into the room on its line (up to a gap
// before the next object there, else the band's extent), on the side its
// text leaves free, then, the text moving, on the other; then, as fitTextWidth does for a text, its font is made smaller,
// a point at a time, down to minPoints. The points it is set in (its own
// when the texts fit); -1 when the object is neither.
int fitFigureText(DataStore& grid, const QString& object, const QStringList& texts, int minPoints);

// The width in layout units a column or computed field needs for the
// widest of texts in its face (its frame and a pixel each side counted); -1
// when the object is neither.
int figureTextUnits(DataStore& grid, const QString& object, const QStringList& texts);

// The height in pixels (at 96 dpi) that the renderer's lines of text take
// at widthPx in that face, point size and weight.
qreal wrappedTextHeight(const QString& text, const QString& face, qreal points, int weight, qreal widthPx);

} // namespace rt
