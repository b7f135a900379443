/*
 * Reports on and changes printers, and fits a print grid to the page. The printer functions ask
 * the shared PrinterSystem and copy its answers into the caller's lists and strings; a positive
 * return is a count or success, zero or less a failure. Settings pass through str_devmode on their
 * way in and out. The grid functions drive a uo_printgrid through property texts: they switch
 * redraw off and preview on, change and measure, then put the saved preview state back.
 */
#include "common/uo_printer.h"

#include "runtime/core/builtins.h"
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/platform/printers/printersystem.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMap>
#include <cmath>

namespace {

rt::PrinterSystem& printing() { return rt::PrinterSystem::instance(); }

// Writes logical position `position` (1-based) of a caller's array, growing
// it when it is shorter; what lies beyond stays.
template <typename T> void put(QList<T>& list, qsizetype position, const T& value)
{
    if (list.size() < position)
        list.resize(position);
    list[position - 1] = value;
}

// The runtime's own conversion reads the text; the cast then keeps 16 bits, the width of most
// str_devmode fields and of the font properties read below.
int16_t toInt16(const QString& text) { return int16_t(rt::integer(rt::Value(text)).toLong()); }

int32_t toInt32(const QString& text) { return int32_t(rt::longValue(rt::Value(text)).toLong()); }

// Narrows each setting to its 16-bit field while the field mask is taken over as it is. Paper
// size, paper measures and orientation become unsigned, the others signed, so a negative print
// quality keeps its sign. A setting added here needs its counterpart in fromDevmode, or it is lost
// when settings are written back.
str_devmode toDevmode(const rt::DeviceSettings& s)
{
    str_devmode dm;
    dm.dmfields = s.fields;
    dm.dmorientation = uint16_t(s.orientation);
    dm.dmpapersize = uint16_t(s.paperSize);
    dm.dmpaperlength = uint16_t(s.paperLength);
    dm.dmpaperwidth = uint16_t(s.paperWidth);
    dm.dmscale = int16_t(s.scale);
    dm.dmcopies = int16_t(s.copies);
    dm.dmdefaultsource = int16_t(s.defaultSource);
    dm.dmprintquality = int16_t(s.printQuality);
    dm.dmcolor = int16_t(s.color);
    dm.dmduplex = int16_t(s.duplex);
    dm.dmyresolution = int16_t(s.yResolution);
    dm.dmcollate = int16_t(s.collate);
    return dm;
}

rt::DeviceSettings fromDevmode(const str_devmode& dm)
{
    rt::DeviceSettings s;
    s.fields = dm.dmfields;
    s.orientation = dm.dmorientation;
    s.paperSize = dm.dmpapersize;
    s.paperLength = dm.dmpaperlength;
    s.paperWidth = dm.dmpaperwidth;
    s.scale = dm.dmscale;
    s.copies = dm.dmcopies;
    s.defaultSource = dm.dmdefaultsource;
    s.printQuality = dm.dmprintquality;
    s.color = dm.dmcolor;
    s.duplex = dm.dmduplex;
    s.yResolution = dm.dmyresolution;
    s.collate = dm.dmcollate;
    return s;
}

// Rounds up, so that a part of a unit counts as a whole one: 2100 gives 210, 2101 gives 211.
// Dividing by 10.0 matters, as an integer division would drop the fraction before ceil sees it.
int32_t ceilTenths(int tenths) { return int32_t(std::ceil(tenths / 10.0)); }

} // namespace

uo_printer::uo_printer() : uo_numbitoper(std::make_unique<uo_numericbitoperation>()) {}

uo_printer::~uo_printer() = default;

// A copy takes nothing from its source: it delegates to the default constructor and so gets a
// bit-operation object of its own.
uo_printer::uo_printer(const uo_printer&) : uo_printer() {}

uo_printer& uo_printer::operator=(const uo_printer&)
{
    return *this; // nothing but the own bit-operation object, which stays
}

// Moving hands the bit-operation object over, which leaves the source without one until another
// uo_printer is moved into it.
uo_printer::uo_printer(uo_printer&& other) noexcept = default;
uo_printer& uo_printer::operator=(uo_printer&& other) noexcept = default;

// ---------------------------------------------------------------- printers

QString uo_printer::of_getwindowsversion()
{
    // The printing system here names its default printer and lets it be set
    // by name, which is what that family's branches of the functions do.
    return QStringLiteral("Windows 2000 Or Later");
}

// Fills four parallel lists: entry i of each describes the same printer. With no printer the lists
// stay untouched and the result is -1, not 0.
int16_t uo_printer::of_getprinterlist(QList<QString>& as_printernamelist, QList<QString>& as_portnamelist,
                                      QList<QString>& as_drivernamelist, QList<QString>& as_commentlist)
{
    const QList<rt::PrinterInfo> printers = printing().printers();
    const qsizetype n = printers.size();
    if (n < 1)
        return -1;
    // put() never shortens a list, so a caller that reuses longer lists finds old entries after
    // the first n and has to go by the returned count.
    for (qsizetype i = 1; i <= n; ++i) {
        const rt::PrinterInfo& p = printers[i - 1];
        put(as_printernamelist, i, p.name);
        put(as_portnamelist, i, p.port);
        put(as_drivernamelist, i, p.driver);
        put(as_commentlist, i, p.comment);
    }
    return int16_t(n);
}

// The list function reports "none" as -1, so the test has to be for more than 0 rather than for
// not 0.
bool uo_printer::of_isprinterinstalled()
{
    uo_printer lister;
    QList<QString> names, ports, drivers, comments;
    return lister.of_getprinterlist(names, ports, drivers, comments) > 0;
}

int16_t uo_printer::of_getdefaultprinter(QString& as_defaultprintername, QString& as_portname, QString& as_drivername,
                                         QString& as_comment)
{
    rt::PrinterSystem& system = printing();
    // The current printer is a tab-separated text whose first part is the name. When that is empty
    // the system default stands in. The name is handed to the caller before the lookup, so it is
    // set even when the result is -1; driver, port and comment are then left alone.
    const QString current = system.currentPrinter().section(QLatin1Char('\t'), 0, 0);
    as_defaultprintername = current.isEmpty() ? system.defaultPrinterName().trimmed() : current;
    const std::optional<rt::PrinterInfo> p = system.printer(as_defaultprintername);
    if (!p)
        return -1;
    as_drivername = p->driver;
    as_portname = p->port;
    as_comment = p->comment;
    return 1;
}

int16_t uo_printer::of_setprintertodefault(const QString& as_printername)
{
    return printing().setDefaultPrinter(as_printername) ? 1 : -1;
}

int16_t uo_printer::of_getprinterjobs(const QString& as_printername)
{
    const int jobs = printing().jobCount(as_printername);
    if (jobs < 0)
        return -1;
    // Capped at 99, so 250 waiting jobs are reported as 99; a negative count has already become
    // -1.
    return int16_t(qMin(jobs, 99));
}

int16_t uo_printer::of_getprinterproperty(quintptr al_parentwinhandle, const QString& as_printername)
{
    rt::PrinterSystem& system = printing();
    // The name is checked first, so that no dialog opens for an unknown printer.
    if (!system.printer(as_printername))
        return -1;
    const int r = system.propertiesDialog(al_parentwinhandle, as_printername);
    // Any positive answer becomes 1, while 0 and negative answers reach the caller unchanged.
    return r > 0 ? 1 : int16_t(r);
}

// ------------------------------------------------- settings and capabilities

int16_t uo_printer::of_setprintersettings(const QString& as_printername, int16_t ai_dmfields,
                                          const QString& as_printerparameter)
{
    // Changes one setting by reading them all, replacing a single field and merging the outcome
    // back. The order matters: the read supplies the values of every field that the switch below
    // leaves alone.
    rt::PrinterSystem& system = printing();
    if (!system.printer(as_printername))
        return -1;
    rt::DeviceSettings current;
    const int read = system.readSettings(as_printername, current);
    // Without the printer's own settings there is nothing to change; an
    // unread mode is never handed on.
    if (read <= 0)
        return int16_t(read);
    str_devmode dm = toDevmode(current);
    // ai_dmfields is a plain selector from 1 to 5, not one of the dm_ flags; each case translates
    // it into its flag. The mask is overwritten rather than added to, so it names just the chosen
    // setting. Any other selector keeps the mask and the values as they were read.
    switch (ai_dmfields) {
    case 1:
        dm.dmfields = dm_papersize;
        dm.dmpapersize = uint16_t(toInt16(as_printerparameter));
        break;
    case 2:
        dm.dmfields = dm_orientation;
        // The match is exact and in capitals. Any other text keeps the orientation that was read,
        // though the mask still names orientation.
        if (as_printerparameter == QLatin1String("PORTRAIT"))
            dm.dmorientation = dmorient_portrait;
        else if (as_printerparameter == QLatin1String("LANDSCAPE"))
            dm.dmorientation = dmorient_landscape;
        break;
    case 3:
        dm.dmfields = dm_printquality;
        dm.dmprintquality = toInt16(as_printerparameter);
        break;
    case 4:
        dm.dmfields = dm_scale;
        dm.dmscale = toInt16(as_printerparameter);
        break;
    case 5:
        dm.dmfields = dm_defaultsource;
        dm.dmdefaultsource = toInt16(as_printerparameter);
        break;
    default: break;
    }
    rt::DeviceSettings changed = fromDevmode(dm);
    const int r = system.mergeSettings(as_printername, changed);
    return r > 0 ? 1 : int16_t(r);
}

int16_t uo_printer::of_getpapernamelist(const QString& as_printername, const QString& as_portname,
                                        QList<QString>& as_papernameslist)
{
    const QList<rt::PrinterPaper> papers = printing().papers(as_printername);
    const qsizetype n = papers.size();
    if (n < 1)
        return -1;
    for (qsizetype i = 1; i <= n; ++i)
        put(as_papernameslist, i, papers[i - 1].name);
    return int16_t(n);
}

// Walks the papers in the same order as of_getpapernamelist, which is what lets a caller pair code
// i with name i.
int16_t uo_printer::of_getpapercodelist(const QString& as_printername, const QString& as_portname,
                                        QList<int16_t>& ai_papercodelist)
{
    const QList<rt::PrinterPaper> papers = printing().papers(as_printername);
    const qsizetype n = papers.size();
    if (n < 1)
        return -1;
    for (qsizetype i = 1; i <= n; ++i)
        put(ai_papercodelist, i, int16_t(papers[i - 1].code));
    return int16_t(n);
}

int16_t uo_printer::of_getpapersizelist(const QString& as_printername, const QString& as_portname,
                                        QList<int32_t>& ai_paperlength, QList<int32_t>& ai_paperwidth)
{
    const QList<rt::PrinterPaper> papers = printing().papers(as_printername);
    const qsizetype n = papers.size();
    if (n < 1)
        return -1;
    for (qsizetype i = 1; i <= n; ++i) {
        // Width and length go to separate lists under one index, in whole units rounded up: a
        // paper of 2159 by 2794 tenths gives width 216 and length 280.
        put(ai_paperwidth, i, ceilTenths(papers[i - 1].size.width()));
        put(ai_paperlength, i, ceilTenths(papers[i - 1].size.height()));
    }
    return int16_t(n);
}

int16_t uo_printer::of_getpaperbinnameslist(const QString& as_printername, const QString& as_portname,
                                            QList<QString>& as_paperbinnameslist)
{
    const QList<rt::PrinterBin> bins = printing().bins(as_printername);
    const qsizetype n = bins.size();
    if (n < 1)
        return -1;
    for (qsizetype i = 1; i <= n; ++i)
        put(as_paperbinnameslist, i, bins[i - 1].name);
    return int16_t(n);
}

// Bin codes follow the order of of_getpaperbinnameslist, so code i belongs to bin name i.
int16_t uo_printer::of_getpaperbincodelist(const QString& as_printername, const QString& as_portname,
                                           QList<int16_t>& ai_paperbincodelist)
{
    const QList<rt::PrinterBin> bins = printing().bins(as_printername);
    const qsizetype n = bins.size();
    if (n < 1)
        return -1;
    for (qsizetype i = 1; i <= n; ++i)
        put(ai_paperbincodelist, i, int16_t(bins[i - 1].code));
    return int16_t(n);
}

int16_t uo_printer::of_getresolutionslist(const QString& as_printername, const QString& as_portname,
                                          QList<int32_t>& al_resolutionslist_x, QList<int32_t>& al_resolutionslist_y)
{
    const QList<rt::PrinterResolution> resolutions = printing().resolutions(as_printername);
    const qsizetype n = resolutions.size();
    if (n < 1)
        return -1;
    // Each resolution is a pair, and x and y must be written at the same position for the caller
    // to join them again.
    for (qsizetype i = 1; i <= n; ++i) {
        put(al_resolutionslist_x, i, int32_t(resolutions[i - 1].x));
        put(al_resolutionslist_y, i, int32_t(resolutions[i - 1].y));
    }
    return int16_t(n);
}

int16_t uo_printer::of_getprintersettings(const QString& printername, QString& as_papersize, QString& as_orientation,
                                          QString& as_printquality, QString& as_scale, QString& as_defaultsource)
{
    rt::PrinterSystem& system = printing();
    if (!system.printer(printername))
        return -1;
    rt::DeviceSettings settings;
    const int r = system.readSettings(printername, settings);
    // A failed read still fills all five texts, from a default str_devmode, and only the return
    // value tells the two cases apart. An unknown printer has returned earlier with the texts
    // untouched.
    const str_devmode dm = r > 0 ? toDevmode(settings) : str_devmode{};

    as_papersize = QString::number(dm.dmpapersize);
    switch (dm.dmorientation) {
    case dmorient_portrait: as_orientation = QStringLiteral("PORTRAIT"); break;
    case dmorient_landscape: as_orientation = QStringLiteral("LANDSCAPE"); break;
    default: as_orientation = QStringLiteral("UNDEFINED"); break;
    }
    // The four named grades become words; any other value is written as digits, so a caller must
    // expect both forms.
    switch (dm.dmprintquality) {
    case dmres_draft: as_printquality = QStringLiteral("DRAFT"); break;
    case dmres_high: as_printquality = QStringLiteral("HIGH"); break;
    case dmres_low: as_printquality = QStringLiteral("LOW"); break;
    case dmres_medium: as_printquality = QStringLiteral("MEDIUM"); break;
    default: as_printquality = QString::number(dm.dmprintquality); break;
    }
    // A scale of 0 is reported as the word NONE, while 80 gives "80".
    as_scale = dm.dmscale == 0 ? QStringLiteral("NONE") : QString::number(dm.dmscale);
    as_defaultsource = QString::number(dm.dmdefaultsource);
    return r > 0 ? 1 : int16_t(r);
}

// ------------------------------------------------------------- grid fitting

int32_t uo_printer::logFontHeight(int16_t fontHeight)
{
    // The nearest whole number to |height| * 96 / 72, halves away from zero.
    const int32_t points = std::abs(int32_t(fontHeight));
    // Adding 36, half of 72, before the whole-number division does the rounding: 11 gives (1056 +
    // 36) / 72 = 15. The result is negative for either sign of the input, which in a Windows
    // logical font asks for character height rather than cell height. Widening to 32 bits first
    // keeps abs() valid for -32768.
    return -((points * 96 + 36) / 72);
}

// Looks for the largest zoom at which the grid is one page wide, first in its present orientation
// and then, under the conditions below, in landscape. True means that the zoom found is left set
// in the grid; on false the old zoom is put back. A null grid gives false, unlike in the two
// functions below, which throw.
bool uo_printer::of_getbetterscale(uo_printgrid* adw_print, std::optional<int16_t> ai_minscale)
{
    if (!adw_print)
        return false;
    uo_printgrid& dw = *adw_print;

    // Read before preview is switched on, since it is the state put back at the end. From here on
    // there must be no early return: redraw would stay off and preview on.
    const QString ls_ispreview = dw.describe(QStringLiteral("RizaZarori.Print.Preview"));
    dw.setRedraw(false);
    dw.modify(QStringLiteral("RizaZarori.Print.Preview=Yes"));
    const QString ls_oldscale = dw.describe(QStringLiteral("rizazarori.zoom"));
    bool lb_isok = false;

    // Pages across at the first row of the current page. The first search
    // asks with a leading blank, every other count without.
    const auto pageCountAcross = [&](bool blanked) {
        // Asked anew for every count, because a new zoom can put another row first on the page.
        // For row 1 the text sent is evaluate('PageCountAcross()',1).
        const QString row = dw.objectProperty(QStringLiteral("rizazarori.firstrowonpage")).toString();
        const QString prefix = blanked ? QStringLiteral(" evaluate('PageCountAcross()',")
                                       : QStringLiteral("evaluate('PageCountAcross()',");
        return toInt16(dw.describe(prefix + row + QLatin1Char(')')));
    };
    // The zoom is set before counting and stays set afterwards, so a search that succeeds leaves
    // the fitting zoom in the grid without a further step.
    const auto tryZoom = [&](int zoom, bool blanked) {
        dw.modify(QStringLiteral("rizazarori.zoom = ") + QString::number(zoom));
        return pageCountAcross(blanked);
    };
    const auto search = [&](bool blanked) {
        if (!ai_minscale)
            return false;
        // The lower limit itself is not tried: with 50 the zooms run from 100 down to 51, and with
        // 100 or more none is tried. Counting down makes the first fit the largest. A null limit
        // ends the search before it touches the zoom.
        for (int zoom = 100; zoom > *ai_minscale; --zoom)
            if (tryZoom(zoom, blanked) == 1)
                return true;
        return false;
    };

    lb_isok = search(true);
    // After a failed search the grid still stands at the last zoom tried, so this asks whether
    // even the smallest one needs several pages across. A count of 0 or less does not lead to
    // landscape.
    if (!lb_isok && pageCountAcross(false) > 1) {
        const int16_t li_org =
            int16_t(rt::integer(dw.objectProperty(QStringLiteral("rizazarori.print.orientation"))).toLong());
        // 2 portrait, 0 the printer's default: try landscape (1).
        if (li_org == 2 || li_org == 0) {
            // Landscape is set before preview goes off and on again, so that preview is entered
            // with the new orientation already in place; the counts that follow depend on it.
            dw.setObjectProperty(QStringLiteral("rizazarori.print.orientation"), rt::Value(1));
            dw.setObjectProperty(QStringLiteral("rizazarori.print.preview"), rt::Value(false));
            dw.setObjectProperty(QStringLiteral("rizazarori.print.preview"), rt::Value(true));
            if (tryZoom(100, false) > 1)
                lb_isok = search(false);
        }
    }
    // The old zoom was saved as text and goes back as text, with no conversion between.
    if (!lb_isok)
        dw.modify(QStringLiteral("rizazarori.zoom = ") + ls_oldscale);
    dw.modify(QStringLiteral("RizaZarori.Print.Preview=") + ls_ispreview);
    dw.setRedraw(true);
    return lb_isok;
}

// Rebuilds the column's font from its described properties and measures the text with it, giving
// layout units. as_colname is only a prefix to the property names, so a column name and a number
// form such as #3 both work.
int32_t uo_printer::of_gettextwidth(uo_printgrid* adw_requestor, const QString& as_colname, const QString& as_text)
{
    if (!adw_requestor)
        throw rt::RuntimeError(QStringLiteral("Null object reference"), rt::RuntimeError::NullObject);
    uo_printgrid& dw = *adw_requestor;
    const auto number = [&](const char* property) {
        return toInt16(dw.describe(as_colname + QLatin1String(property)));
    };
    // The character set is left to font matching, which picks glyphs by script.
    number(".Font.CharSet");
    const QString face = dw.describe(as_colname + QLatin1String(".Font.Face"));
    const int16_t height = number(".Font.Height");
    const int16_t italic = number(".Font.Italic");
    const int16_t strikethrough = number(".Font.Strikethrough");
    const int16_t underline = number(".Font.Underline");
    const int16_t weight = number(".Font.Weight");
    const int16_t width = number(".Font.Width");

    // Measured on the screen, as the column is shown: the face goes through
    // the font aliases, the height is the character height in pixels.
    QFont font(face);
    // logFontHeight gives a negative height, so the sign is turned: a font height of 10 becomes 13
    // pixels. QFont accepts only sizes above 0, so a height of 0 keeps the font's default size.
    const int pixels = -logFontHeight(height);
    if (pixels > 0)
        font.setPixelSize(pixels);
    // Qt weights run from 1 to 1000; larger values are cut to 1000, and 0 or less counts as
    // normal.
    font.setWeight(weight > 0 ? QFont::Weight(qMin<int>(weight, 1000)) : QFont::Normal);
    font.setItalic(italic == 1);
    font.setUnderline(underline == 1);
    font.setStrikeOut(strikethrough == 1);
    // Has to come after size, weight and style, because the natural average depends on them.
    // Stretch is a percentage: a wanted width of 6 against an average of 8 gives 75. It is held to
    // 1 ... 4000, the range setStretch accepts, and a width of 0 leaves the face as it is.
    if (width > 0) {
        // A given average character width narrows or widens the face.
        const qreal average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(qBound(1, qRound(width * 100 / average), 4000));
    }
    const int extent = QFontMetrics(font).horizontalAdvance(as_text);
    return rt::pixelsToUnits(extent, rt::Axis::X);
}

// Sets each column's width from its longest entry and then, depending on the grid's processing,
// closes the columns up and lines up their titles. It returns true whenever it returns; a null
// grid throws before redraw is switched off.
bool uo_printer::of_getbettercolwidth(uo_printgrid* adw_print)
{
    if (!adw_print)
        throw rt::RuntimeError(QStringLiteral("Null object reference"), rt::RuntimeError::NullObject);
    uo_printgrid& dw = *adw_print;
    const QString previewPath = QStringLiteral("rizazarori.print.preview");

    const rt::Value savedPreview = dw.objectProperty(previewPath);
    dw.setRedraw(false);
    dw.setObjectProperty(previewPath, rt::Value(true));
    const int li_colcnt = toInt16(dw.describe(QStringLiteral("RizaZarori.Column.Count")));

    // Holds only the columns that get a new width; the positioning below uses a missing entry to
    // tell that a column kept its old one.
    QMap<int, int32_t> li_betterwidth;
    for (int li_index = 1; li_index <= li_colcnt; ++li_index) {
        const QString n = QString::number(li_index);
        // For column 3 the text sent is " evaluate(' max(Len(trim(string(#3))) )', 1)": the
        // character count of the longest entry, without outer blanks.
        const int li_maxlen = toInt16(
            dw.describe(QStringLiteral(" evaluate(' max(Len(trim(string(#") + n + QStringLiteral("))) )', 1)")));
        // A column with nothing to show keeps its width instead of shrinking to 0.
        if (li_maxlen < 1)
            continue;
        // The width is that of a run of the digit 1 in the column's own font: a longest entry of 5
        // characters is measured as 11111.
        const int32_t li_fontwidth =
            of_gettextwidth(adw_print, QLatin1Char('#') + n, QString(li_maxlen, QLatin1Char('1')));
        li_betterwidth.insert(li_index, li_fontwidth);
        dw.modify(QLatin1Char('#') + n + QStringLiteral(".Width='") + QString::number(li_fontwidth)
                  + QLatin1Char('\''));
    }

    const QString processing = dw.describe(QStringLiteral("RizaZarori.Processing"));
    // When processing is "1" or null, only the widths change and no column or title is moved.
    if (!processing.isNull() && processing != QLatin1String("1")) {
        // Column 1 stays where it is and the others follow without a gap: with #1.X at 10 and
        // widths of 100 and 200, column 2 goes to 110 and column 3 to 310.
        int64_t ll_startx = toInt32(dw.describe(QStringLiteral("#1.X")));
        for (int li_index = 2; li_index <= li_colcnt; ++li_index) {
            const QString previous = QString::number(li_index - 1);
            const QString n = QString::number(li_index);
            // A column that kept its width takes the room it has.
            ll_startx += li_betterwidth.contains(li_index - 1)
                ? li_betterwidth.value(li_index - 1)
                : toInt32(dw.describe(QLatin1Char('#') + previous + QStringLiteral(".Width")));
            const QString x = QString::number(ll_startx);
            dw.modify(QLatin1Char('#') + n + QStringLiteral(".X=") + x);
            // A title is found by its name, the column's name plus "_t". It takes the column's new
            // X, and its width is read back from the grid, which also covers columns that were not
            // resized.
            const QString ls_titlename =
                dw.describe(QLatin1Char('#') + n + QStringLiteral(".Name")) + QStringLiteral("_t");
            dw.modify(ls_titlename + QStringLiteral(".X='") + x + QLatin1Char('\''));
            dw.modify(ls_titlename + QStringLiteral(".Width='")
                      + dw.describe(QLatin1Char('#') + n + QStringLiteral(".Width")) + QLatin1Char('\''));
        }
    }

    // Preview goes back to the saved value while redraw is still off; redraw comes last.
    dw.setObjectProperty(previewPath, savedPreview);
    dw.setRedraw(true);
    return true;
}
