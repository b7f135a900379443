#pragma once

// The design page's bands: every band of a layout once, top to bottom, each
// closed by a bar 60 units high. Objects keep their band and their y inside
// it in the layout; the page places them by these records. All pure.

#include "runtime/dw/layout.h"

#include <QList>
#include <QString>

namespace designer {

constexpr int BarHeight = 60;
constexpr int BarWidth = 32562;
constexpr int TransparentColour = 536870912;
// The bar of a transparent band is drawn in the button face.
constexpr int BarFaceColour = 67108864;

struct BandRecord {
    QString bname;  // the bar's name: sz__bandheader, sz__bandheader_1, …
    QString bcname; // its caption
    QString bband;  // the band: header, header.1, detail, trailer.1, summary, footer
    QString bby;    // group headers: the by list as the layout text writes it
    QString bcolor; // the band's colour, after the colour rule
    QString bsort;  // group headers with a sort: "a A, b D, "
    int bbpos = 0;  // top of the bar on the design page
    int height = 0; // the band's height in the layout
    int top = 0;    // top of the band's area on the design page
    int level = 0;  // group level of group bands
};

// Header, group headers (level 1 in), detail, group trailers (innermost
// out), summary, footer: 2G + 4 records.
QList<BandRecord> bandList(const rt::Layout& layout);

// " A " → " A, " and " D " → " D, ", left to right.
QString bandSortText(const QString& sort);

// The record of a band by name (without regard to case); -1 when none.
int bandIndex(const QList<BandRecord>& bands, const QString& band);

// Top of a band's area on the design page; foreground and background (and
// unknown bands) stand at 0.
int bandTop(const QList<BandRecord>& bands, const QString& band);

struct BandPlace {
    QString band;
    int y = 0; // inside the band
};
// Where a design y falls: the first band whose area or bar holds it (a
// bar belongs to the band it closes); above the page the first band, below
// the last bar the last band.
BandPlace placeAt(const QList<BandRecord>& bands, int designY);

// A bar dragged to pointer y stops at its floor: 2 for the first bar, else
// the bar above plus its height. The bar's new top.
int barDragTop(const QList<BandRecord>& bands, int index, int pointerY);
// The band height a bar at that top gives its band (never below 0).
int barBandHeight(const QList<BandRecord>& bands, int index, int barTop);
// Band heights from the tops of all bars, in band-list order.
QList<int> heightsFromBars(const QList<int>& barTops);

// The modify command that sets a band's height ("" for an unknown band).
QString bandHeightCommand(const QString& band, int height);

} // namespace designer
