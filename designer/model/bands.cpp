/*
 * Lays a layout's bands out as a stack of records and converts between page and band coordinates.
 * bandList runs down the page once: an area starts under the bar before it, and its own bar
 * follows its height. The lookup and placing functions read only that list, so it must be rebuilt
 * when the layout changes. The bar functions go the other way, from bar positions back to heights,
 * which bandHeightCommand writes as a modify command.
 */
#include "designer/model/bands.h"

#include "runtime/dw/pagination.h"

#include <algorithm>

namespace designer {

namespace {

const QChar Up(0x2191);

// A colour above the transparent code, or none at all, reads as transparent;
// the summary keeps a high code (only "none" becomes transparent there).
QString colourRule(const QString& text, bool full)
{
    if (text.isEmpty() || text == u"?")
        return QString::number(TransparentColour);
    if (full) {
        bool ok = false;
        // Read as 64 bits so that a number beyond the int range still compares as above the code;
        // text that is no number passes unchanged.
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (ok && v > TransparentColour)
            return QString::number(TransparentColour);
    }
    return text;
}

QString byText(const rt::LayoutGroup& g)
{
    QStringList out;
    for (const QString& c : g.by)
        out.append(rt::writeLayoutValue(c, rt::Quote::Double));
    return out.join(u' ');
}

} // namespace

QString bandSortText(const QString& sort)
{
    QString s = sort;
    // A match needs a space on both sides: "a A b D " becomes "a A, b D, ", but a closing "D" with
    // no space after it gets no comma.
    s.replace(QStringLiteral(" A "), QStringLiteral(" A, "));
    s.replace(QStringLiteral(" D "), QStringLiteral(" D, "));
    return s;
}

QList<BandRecord> bandList(const rt::Layout& layout)
{
    QList<BandRecord> out;
    QList<const rt::LayoutGroup*> groups;
    for (const rt::LayoutGroup& g : layout.groups())
        groups.append(&g);
    std::sort(groups.begin(), groups.end(), [](auto* a, auto* b) { return a->level < b->level; });
    int pos = 0;
    auto add = [&](BandRecord r, const QString& colour, bool full) {
        r.height = int(rt::layoutBandHeight(layout, r.bband));
        // With a header 100 high, its bar stands at 100 and the next area starts at 160; a height
        // of 50 there puts the next bar at 210.
        r.top = out.isEmpty() ? 0 : out.last().bbpos + BarHeight;
        r.bbpos = r.top + r.height;
        pos = r.bbpos;
        r.bcolor = colourRule(colour, full);
        out.append(r);
    };
    auto fixed = [&](const char* band, const char* bar, const QString& caption, bool full) {
        BandRecord r;
        r.bband = QString::fromLatin1(band);
        r.bname = QString::fromLatin1(bar);
        r.bcname = Up + caption + Up;
        // A band the layout does not hold still gets its record, with an empty colour that
        // colourRule turns into transparent.
        const rt::LayoutBand* b = layout.band(r.bband);
        add(r, b ? b->attrs.value(u"color") : QString(), full);
    };
    fixed("header", "sz__bandheader", QStringLiteral("表头区"), true);
    for (const rt::LayoutGroup* g : groups) {
        BandRecord r;
        r.level = g->level;
        r.bband = QStringLiteral("header.%1").arg(g->level);
        r.bname = QStringLiteral("sz__bandheader_%1").arg(g->level);
        r.bby = byText(*g);
        r.bcname = Up + QString::number(g->level) + QStringLiteral(":分组之组头区 ") + r.bby + Up;
        if (g->attrs.contains(u"sort"))
            r.bsort = bandSortText(g->attrs.value(u"sort"));
        add(r, g->attrs.value(u"header.color"), true);
    }
    fixed("detail", "sz__banddetail", QStringLiteral("明细区"), true);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const rt::LayoutGroup* g = *it;
        BandRecord r;
        r.level = g->level;
        r.bband = QStringLiteral("trailer.%1").arg(g->level);
        r.bname = QStringLiteral("sz__bandtrailer_%1").arg(g->level);
        r.bcname = Up + QString::number(g->level) + QStringLiteral(":分组之组尾区 ") + byText(*g) + Up;
        add(r, g->attrs.value(u"trailer.color"), true);
    }
    fixed("summary", "sz__bandsummary", QStringLiteral("汇总区"), false);
    fixed("footer", "sz__bandfooter", QStringLiteral("脚注区"), true);
    Q_UNUSED(pos);
    return out;
}

int bandIndex(const QList<BandRecord>& bands, const QString& band)
{
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].bband.compare(band, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int bandTop(const QList<BandRecord>& bands, const QString& band)
{
    const int i = bandIndex(bands, band);
    return i < 0 ? 0 : bands[i].top;
}

BandPlace placeAt(const QList<BandRecord>& bands, int designY)
{
    if (bands.isEmpty())
        return {QStringLiteral("detail"), designY};
    if (designY < 0)
        return {bands.first().bband, designY};
    // The ranges are half open and include the bar, so y can exceed the band's height: with the
    // first bar at 100, 130 gives y 130 in the first band, and 160 gives y 0 in the second.
    for (const BandRecord& b : bands)
        if (designY >= b.top && designY < b.bbpos + BarHeight)
            return {b.bband, designY - b.top};
    return {bands.last().bband, designY - bands.last().top};
}

int barDragTop(const QList<BandRecord>& bands, int index, int pointerY)
{
    // With the bar above at 100 the floor is 160, the top of this bar's own band, so a pointer at
    // 140 gives height 0. The first band keeps at least 2.
    const int floor = index <= 0 ? 2 : (index < bands.size() ? bands[index - 1].bbpos + BarHeight : 0);
    return std::max(pointerY, floor);
}

int barBandHeight(const QList<BandRecord>& bands, int index, int barTop)
{
    if (index < 0 || index >= bands.size())
        return 0;
    return std::max(0, barTop - bands[index].top);
}

QList<int> heightsFromBars(const QList<int>& barTops)
{
    QList<int> out;
    // Undoes the stacking of bandList: bars at 100 and 210 give heights 100 and 50. Nothing is
    // clamped, so bars closer than 60 give a negative height.
    for (int i = 0; i < barTops.size(); ++i)
        out.append(i == 0 ? barTops[0] : barTops[i] - barTops[i - 1] - BarHeight);
    return out;
}

QString bandHeightCommand(const QString& band, int height)
{
    // Document::apply takes the empty command as nothing to do and reports success.
    if (band.isEmpty() || band.startsWith(u"fore") || band.startsWith(u"back"))
        return QString();
    return QStringLiteral("RizaZarori.%1.height=%2").arg(band).arg(height);
}

} // namespace designer
