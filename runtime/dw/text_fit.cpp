/*
 * Makes room for text in a DataStore's layout by changing sizes, positions or font heights. The
 * grid functions read properties through describe(), convert units to pixels, measure with fonts
 * built by textFont() and write the outcome back with modify(). They return -1, with the grid
 * untouched, for an object of the wrong type or without the numbers they need. Positions are read
 * before the object is resized, because what must move is judged by its old edge.
 */
#include "runtime/dw/text_fit.h"

#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The single source of measuring fonts, so every width and height here rests on the same style
// strategy. Size and weight are brought into range because they come from layout text that may
// hold anything.
QFont textFont(const QString& face, qreal points, int weight)
{
    QFont font(face.isEmpty() ? QStringLiteral("宋体") : face);
    font.setPointSizeF(std::max<qreal>(1, points));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return font;
}

QString unquoted(QString text)
{
    // Strips one pair, and only when both ends carry the same quote. The size check keeps a lone
    // quote character, which is its own front and back, from being cut.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

qreal wrappedTextHeight(const QString& text, const QString& face, qreal points, int weight, qreal widthPx)
{
    if (text.isEmpty() || widthPx <= 0)
        return 0;
    const QFont font = textFont(face, points, weight);
    // The renderer's spacing: lines 1.15 em apart, the first baseline one em
    // down, the ideographs reaching 0.12 em below it.
    const qreal em = font.pointSizeF() * ScreenDpi / 72.0;
    QString lines = text;
    // The pair goes first; otherwise its two characters would become two breaks and add a blank
    // line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int count = 0;
    for (const QString& paragraph : lines.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        // A line needs its width before the next one is created, since the width decides where the
        // text goes on. An empty paragraph still yields one line, so blank lines take up height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            ++count;
        }
        layout.endLayout();
    }
    // The first line counts one em, each further one 1.15 em, and the part below the last baseline
    // 0.12 em. Three lines at an em of 12 pixels need 12 + 27.6 + 1.44 = 41.04 pixels.
    return count == 0 ? 0 : em + 1.15 * em * (count - 1) + 0.12 * em;
}

// Keeps width and font and grows only the height, together with the band's. Returns the units
// added, or 0 when the text already fits. Other objects in the band stay where they are.
int fitTextHeight(DataStore& grid, const QString& object)
{
    auto number = [&](const QString& property, bool* ok) { return grid.describe(object + u'.' + property).toDouble(ok); };
    bool okW = false, okH = false, okF = false;
    const qreal width = number(QStringLiteral("Width"), &okW);
    const qreal height = number(QStringLiteral("Height"), &okH);
    const qreal fontHeight = number(QStringLiteral("Font.Height"), &okF);
    if (!okW || !okH || !okF || grid.describe(object + QStringLiteral(".Type")) != u"text")
        return -1;
    bool okWeight = false;
    int weight = grid.describe(object + QStringLiteral(".Font.Weight")).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    const QString text = unquoted(grid.describe(object + QStringLiteral(".Text")));
    const qreal needed = wrappedTextHeight(text, grid.describe(object + QStringLiteral(".Font.Face")),
                                           fontPointsFromHeight(int(fontHeight)), weight,
                                           unitsToPixelsF(width, Axis::X));
    // The extra unit makes up for what the conversion to whole units may drop.
    const int units = pixelsToUnits(needed, Axis::Y) + 1;
    if (units <= height)
        return 0;
    // The band grows by the same difference, so the space below the object is kept: from 60 to 85
    // units is 25, and a band of 80 becomes 105.
    const int grow = units - int(height);
    grid.modify(object + QStringLiteral(".Height=") + QString::number(units));
    const QString band = grid.describe(object + QStringLiteral(".Band"));
    bool okBand = false;
    const int bandHeight = grid.describe(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height")).toInt(&okBand);
    if (okBand)
        grid.modify(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height=") + QString::number(bandHeight + grow));
    return grow;
}

// Tries the font first and the height second: points go down one at a time to the floor, and only
// text still too wide there is wrapped, which pushes lower objects down. Returns the point size in
// use.
int fitTextWidth(DataStore& grid, const QString& object, int minPoints)
{
    auto number = [&](const QString& path, bool* ok) { return grid.describe(path).toDouble(ok); };
    bool okX = false, okY = false, okW = false, okH = false, okF = false;
    const qreal width = number(object + QStringLiteral(".Width"), &okW);
    const qreal height = number(object + QStringLiteral(".Height"), &okH);
    const qreal y = number(object + QStringLiteral(".Y"), &okY);
    const qreal fontHeight = number(object + QStringLiteral(".Font.Height"), &okF);
    // Only whether X is a number matters here; its value is not used.
    number(object + QStringLiteral(".X"), &okX);
    if (!okX || !okY || !okW || !okH || !okF || grid.describe(object + QStringLiteral(".Type")) != u"text")
        return -1;
    bool okWeight = false;
    int weight = grid.describe(object + QStringLiteral(".Font.Weight")).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    const QString face = grid.describe(object + QStringLiteral(".Font.Face"));
    const QString text = unquoted(grid.describe(object + QStringLiteral(".Text")));
    // A pixel each side for the glyphs' edges.
    const qreal widthPx = unitsToPixelsF(width, Axis::X) - 2;
    int points = int(std::lround(fontPointsFromHeight(int(fontHeight))));
    // Never above the present size, so a large minPoints cannot enlarge the text: with 9 points
    // and a minimum of 12 the floor is 9.
    const int floor = std::min(points, std::max(1, minPoints));
    // Each line of the text must fit without wrapping; breaks already in the text are kept.
    auto fits = [&](int p) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        for (const QString& part : line.split(u'\n'))
            if (QFontMetricsF(textFont(face, p, weight)).horizontalAdvance(part) > widthPx)
                return false;
        return true;
    };
    // Stops at the floor whether or not the text fits there, hence the second test after the font
    // is set.
    while (points > floor && !fits(points))
        --points;
    grid.modify(object + QStringLiteral(".Font.Height=") + QString::number(fontHeightFromPoints(points)));
    if (fits(points))
        return points;

    // Measured at the size just chosen and at the width less its margin, so the height agrees with
    // the test that failed.
    const int units = pixelsToUnits(wrappedTextHeight(text, face, points, weight, widthPx), Axis::Y) + 1;
    const int grow = units - int(height);
    if (grow <= 0)
        return points;
    const QString band = grid.describe(object + QStringLiteral(".Band"));
    // The lower edge before growing. Anything in the band that starts at or below it moves by
    // grow; objects beside the text stay.
    const qreal bottom = y + height;
    QString moves;
    for (const QString& other : grid.describe(QStringLiteral("RizaZarori.Objects")).split(u'\t', Qt::SkipEmptyParts)) {
        if (other.compare(object, Qt::CaseInsensitive) == 0 || grid.describe(other + QStringLiteral(".Band")) != band)
            continue;
        // Covers boxes, which have Y, and lines, which have Y1 and Y2; a property that is not a
        // number is skipped. With the bottom at 70 and a growth of 25, an object at 90 goes to 115
        // and one at 60 stays.
        for (const char* axis : {"Y", "Y1", "Y2"}) {
            bool ok = false;
            const QString path = other + u'.' + QLatin1String(axis);
            const qreal at = grid.describe(path).toDouble(&ok);
            if (ok && at >= bottom)
                moves += path + u'=' + QString::number(qint64(at) + grow) + u' ';
        }
    }
    // Moves and new height go in one modify(), after all positions have been read, so no object is
    // judged by a shifted value.
    grid.modify(moves + object + QStringLiteral(".Height=") + QString::number(units));
    bool okBand = false;
    const int bandHeight =
        grid.describe(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height")).toInt(&okBand);
    if (okBand)
        grid.modify(QStringLiteral("rizazarori.") + band + QStringLiteral(".Height=")
                    + QString::number(bandHeight + grow));
    return points;
}

// Widens a column to its widest text and shifts what stands to its right. Returns the units added,
// or 0 when there is nothing to measure or the width suffices. The font is never changed.
int fitColumnWidth(DataStore& grid, const QString& column, const QStringList& texts)
{
    auto number = [&](const QString& path, bool* ok) { return unquoted(grid.describe(path)).toDouble(ok); };
    bool okX = false, okW = false, okF = false;
    const qreal x = number(column + QStringLiteral(".X"), &okX);
    const qreal width = number(column + QStringLiteral(".Width"), &okW);
    const qreal fontHeight = number(column + QStringLiteral(".Font.Height"), &okF);
    if (!okX || !okW || grid.describe(column + QStringLiteral(".Type")) != u"column")
        return -1;
    bool okWeight = false;
    int weight = unquoted(grid.describe(column + QStringLiteral(".Font.Weight"))).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    // An unreadable font height is no failure here, unlike a missing X or Width; a default height
    // stands in.
    const QFontMetricsF fm(textFont(unquoted(grid.describe(column + QStringLiteral(".Font.Face"))),
                                    fontPointsFromHeight(okF ? int(fontHeight) : -9), weight));
    qreal widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, fm.horizontalAdvance(text));
    if (widest <= 0)
        return 0;
    // The renderer's frames: a box of border 5 or 6 takes two pixels each
    // side, a line border one.
    const int border = unquoted(grid.describe(column + QStringLiteral(".Border"))).toInt();
    const int frame = (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
    // Frame on both sides plus a pixel each for the glyphs: 100 pixels of text in border 5 need
    // 100 + 4 + 2 = 106. Rounding up keeps the box from ending short.
    const int units = int(std::ceil(pixelsToUnitsF(widest + 2 * frame + 2, Axis::X)));
    if (units <= width)
        return 0;
    const int grow = units - int(width);
    const qreal right = x + width;
    const QString heading = column + QStringLiteral("_t");
    QString moves;
    for (const QString& other : grid.describe(QStringLiteral("RizaZarori.Objects")).split(u'\t', Qt::SkipEmptyParts)) {
        if (other.compare(column, Qt::CaseInsensitive) == 0)
            continue;
        // The heading, found by the column's name with "_t", widens by the same amount and keeps
        // its position, so it stays over its column.
        if (other.compare(heading, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qreal w = number(other + QStringLiteral(".Width"), &ok);
            if (ok)
                moves += other + QStringLiteral(".Width=") + QString::number(qint64(w) + grow) + u' ';
            continue;
        }
        // Bands are not compared, so objects right of the column move in all of them and stay in
        // line. With the old right edge at 300 and a growth of 30, an X of 300 becomes 330 while
        // 250 stays.
        for (const char* axis : {"X", "X1", "X2"}) {
            bool ok = false;
            const QString path = other + u'.' + QLatin1String(axis);
            const qreal at = number(path, &ok);
            if (ok && at >= right)
                moves += path + u'=' + QString::number(qint64(at) + grow) + u' ';
        }
    }
    grid.modify(moves + column + QStringLiteral(".Width=") + QString::number(units));
    return grow;
}

// Only measures: the width in units that fitColumnWidth() would ask for, with the same frame and
// margin, at the object's present font. Without texts it is still the frame and margin, not 0.
int figureTextUnits(DataStore& grid, const QString& object, const QStringList& texts)
{
    const QString type = grid.describe(object + QStringLiteral(".Type"));
    if (type != u"column" && type != u"compute")
        return -1;
    bool okF = false, okWeight = false;
    const qreal fontHeight = unquoted(grid.describe(object + QStringLiteral(".Font.Height"))).toDouble(&okF);
    int weight = unquoted(grid.describe(object + QStringLiteral(".Font.Weight"))).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    const int border = unquoted(grid.describe(object + QStringLiteral(".Border"))).toInt();
    const int frame = (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
    const QFontMetricsF fm(textFont(unquoted(grid.describe(object + QStringLiteral(".Font.Face"))),
                                    fontPointsFromHeight(okF ? int(fontHeight) : -9), weight));
    qreal widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, fm.horizontalAdvance(t));
    return int(std::ceil(pixelsToUnitsF(widest + 2 * frame + 2, Axis::X)));
}

// Widens the object into free space at its present size, then shrinks the font for what is still
// missing. Neighbours are never moved. Returns the final point size, which at the floor may still
// be too large for the text.
int fitFigureText(DataStore& grid, const QString& object, const QStringList& texts, int minPoints)
{
    const QString type = grid.describe(object + QStringLiteral(".Type"));
    bool okW = false, okF = false;
    qreal width = unquoted(grid.describe(object + QStringLiteral(".Width"))).toDouble(&okW);
    const qreal fontHeight = unquoted(grid.describe(object + QStringLiteral(".Font.Height"))).toDouble(&okF);
    if ((type != u"column" && type != u"compute") || !okW)
        return -1;
    bool okWeight = false;
    int weight = unquoted(grid.describe(object + QStringLiteral(".Font.Weight"))).toInt(&okWeight);
    if (!okWeight)
        weight = 400;
    const QString face = unquoted(grid.describe(object + QStringLiteral(".Font.Face")));
    // The renderer's frames, as fitColumnWidth counts them, and a pixel each side.
    const int border = unquoted(grid.describe(object + QStringLiteral(".Border"))).toInt();
    const int frame = (border == 5 || border == 6) ? 2 : (border >= 1 && border <= 3) ? 1 : 0;
    int points = int(std::lround(fontPointsFromHeight(okF ? int(fontHeight) : -9)));
    const int floor = std::min(points, std::max(1, minPoints));
    auto needPx = [&](int p) {
        const QFontMetricsF fm(textFont(face, p, weight));
        qreal widest = 0;
        for (const QString& t : texts)
            widest = std::max(widest, fm.horizontalAdvance(t));
        return widest + 2 * frame + 2;
    };
    // First the room beside it on its line, on the side its text leaves
    // free: a left-aligned figure grows rightwards, a right-aligned one
    // leftwards, up to a gap before its neighbour or the band's edge.
    const qreal x = unquoted(grid.describe(object + QStringLiteral(".X"))).toDouble();
    const qreal y = unquoted(grid.describe(object + QStringLiteral(".Y"))).toDouble();
    const qreal height = unquoted(grid.describe(object + QStringLiteral(".Height"))).toDouble();
    const QString band = grid.describe(object + QStringLiteral(".Band"));
    const int alignment = unquoted(grid.describe(object + QStringLiteral(".Alignment"))).toInt();
    const qreal needUnits = pixelsToUnitsF(needPx(points), Axis::X);
    // Other alignments skip the widening and go straight to the font.
    if (needUnits > width && (alignment == 0 || alignment == 1)) {
        constexpr qreal kGap = 18;
        const qreal right = x + width;
        // The band's extent, and the nearest neighbour on its line on the free side.
        qreal bandLeft = x, bandRight = right, limitLeft = -1, limitRight = -1;
        for (const QString& other :
             grid.describe(QStringLiteral("RizaZarori.Objects")).split(u'\t', Qt::SkipEmptyParts)) {
            if (other.compare(object, Qt::CaseInsensitive) == 0 || grid.describe(other + QStringLiteral(".Band")) != band)
                continue;
            auto at = [&](const char* what, bool* ok) {
                return unquoted(grid.describe(other + u'.' + QLatin1String(what))).toDouble(ok);
            };
            bool okX = false, okW = false, okY = false, okH = false;
            const qreal ox = at("X", &okX), ow = at("Width", &okW), oy = at("Y", &okY), oh = at("Height", &okH);
            // Objects without a full box, such as lines given by X1 and X2, neither limit the
            // growth nor count towards the band's extent.
            if (!okX || !okW || !okY || !okH)
                continue;
            bandLeft = std::min(bandLeft, ox);
            bandRight = std::max(bandRight, ox + ow);
            // Boxes that merely touch above or below are not on the same line. They have already
            // counted towards the band's extent, which is why this test comes after it.
            if (oy >= y + height || oy + oh <= y)
                continue;
            // A negative limit means no neighbour yet; after that the nearest one wins. A
            // neighbour at 400 sets the limit to 382. An object overlapping the figure sideways
            // limits neither side.
            if (ox >= right)
                limitRight = limitRight < 0 ? ox - kGap : std::min(limitRight, ox - kGap);
            if (ox + ow <= x)
                limitLeft = std::max(limitLeft, ox + ow + kGap);
        }
        // The free side first; then, the text moving, the other side.
        const qreal freeLeft = limitLeft < 0 ? bandLeft : limitLeft;
        const qreal freeRight = limitRight < 0 ? bandRight : limitRight;
        const qreal need = std::ceil(needUnits);
        qreal newRight = right, newX = x;
        // For x 100, width 80, need 150, freeRight 222 and freeLeft 50: the right edge goes to
        // 222, 28 short of the need, so x moves back to 72. The outer min and max keep the old box
        // inside the new one, so it cannot shrink even when a limit lies within it.
        if (alignment == 0) {
            newRight = std::max(right, std::min(freeRight, x + need));
            newX = std::min(x, std::max(freeLeft, newRight - need));
        } else {
            // The mirror case: leftwards as far as allowed, then rightwards for the remainder.
            newX = std::min(x, std::max(freeLeft, right - need));
            newRight = std::max(right, std::min(freeRight, newX + need));
        }
        if (newRight - newX > width) {
            width = newRight - newX;
            grid.modify(object + QStringLiteral(".X=") + QString::number(qint64(newX)) + u' ' + object
                        + QStringLiteral(".Width=") + QString::number(qint64(width)));
        }
    }
    // Uses the width after any widening, less the same frame and margin that needPx adds, so an
    // object that got its full need keeps its size.
    const qreal widthPx = unitsToPixelsF(width, Axis::X) - 2 * frame - 2;
    auto fits = [&](int p) {
        const QFontMetricsF fm(textFont(face, p, weight));
        return std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return fm.horizontalAdvance(t) <= widthPx; });
    };
    const int own = points;
    while (points > floor && !fits(points))
        --points;
    // The font height is written only when the size changed, so a figure that fits keeps the exact
    // height it had, without rounding to whole points.
    if (points != own)
        grid.modify(object + QStringLiteral(".Font.Height=") + QString::number(fontHeightFromPoints(points)));
    return points;
}

} // namespace rt
