/*
 * Lays a document on a page and prints it as one job, the page coming from a print template or
 * from a named paper. The page travels through the grid's print properties: putJobPage writes
 * them, and printDataStore then prints from the store that holds them. Centimetre texts become
 * whole numbers once, in normalise, and later steps use only those. Result and failure text are
 * kept in file-wide variables. The scope objects alter how a template page is applied, so they
 * must live while it is set.
 */
#include "common/f_print.h"

#include <optional>
#include <utility>

#include "runtime/app/dialogs.h"

#include "client/globals.h"
#include "runtime/core/units.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/viewgeometry.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace {

PrintResult g_lastResult = PrintResult::PreviewedOnly;
QString g_lastFailure;

// The runtime's text-to-number conversion: a text that is no number is 0.
double number(const rt::Value& v)
{
    if (v.isNull())
        return 0;
    if (v.isNumber())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0;
}

// Whole numbers of the 16-bit pixel count: what does not fit is clamped
// rather than wrapped into a nonsense margin.
int pixels16(double cm)
{
    // Rounded and clamped while still a double, since converting an out-of-range double to int is
    // undefined. At 38 pixels per cm, 2.5 gives 95, and 1000 gives 38000, clamped to 32767.
    const double px = std::round(cm * rt::PixelsPerCm);
    return int(std::clamp(px, -32768.0, 32767.0));
}

rt::Value unitsFromCm(const rt::Value& text, rt::Axis axis)
{
    if (text.isNull())
        return {};
    return rt::Value(rt::pixelsToUnits(pixels16(number(text)), axis));
}

// Rounds to the nearest millimetre: "21.5" gives 215, and "0.04" gives 0, which hasCustomPage
// takes as no page.
rt::Value millimetresFromCm(const rt::Value& text)
{
    if (text.isNull())
        return {};
    return rt::Value(int64_t(std::llround(number(text) * 10)));
}

bool describedNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QString printResultName(PrintResult result)
{
    switch (result) {
    case PrintResult::Printed: return QStringLiteral("Printed");
    case PrintResult::PreviewedOnly: return QStringLiteral("PreviewedOnly");
    case PrintResult::Cancelled: return QStringLiteral("Cancelled");
    case PrintResult::Failed: return QStringLiteral("Failed");
    }
    return {};
}

PrintResult lastPrintResult() { return g_lastResult; }
// A failed result keeps the failure text printDataStore left, so the result is stored after the
// job; any other result clears the text.
void setLastPrintResult(PrintResult result)
{
    g_lastResult = result;
    if (result != PrintResult::Failed)
        g_lastFailure.clear();
}
QString lastPrintFailure() { return g_lastFailure; }

// Numeric text stays bare and other text is quoted: "256" gives path=256, it's gives path='it~'s'.
// Tildes are doubled first; the other order would also double the tilde put before each quote.
QString propertyAssignment(const QString& path, const rt::Value& value)
{
    QString text = value.toString();
    if (!value.isNumber()) {
        bool ok = false;
        text.toDouble(&ok);
        if (!ok)
            text = QLatin1Char('\'')
                + text.replace(QLatin1Char('~'), QStringLiteral("~~")).replace(QLatin1Char('\''), QStringLiteral("~'"))
                + QLatin1Char('\'');
    }
    return path + QLatin1Char('=') + text;
}

QString DataStorePrintGrid::describe(const QString& request) { return m_store.describe(request); }
QString DataStorePrintGrid::modify(const QString& command) { return m_store.modify(command); }
rt::Value DataStorePrintGrid::objectProperty(const QString& path) { return rt::Value(m_store.describe(path)); }
void DataStorePrintGrid::setObjectProperty(const QString& path, const rt::Value& value)
{
    // A null value has no text form: the property keeps what it had.
    if (!value.isNull())
        m_store.modify(propertyAssignment(path, value));
}

rt::Value printPaperName(const rt::Value& ps_paper)
{
    if (ps_paper.isNull())
        return {};
    const QString name = ps_paper.toString();
    return rt::Value(name.isEmpty() ? QStringLiteral("A4") : name);
}

rt::Value lookupPaperCode(const rt::Value& name, QString* printerName, QString* portName, QString* driverName,
                          QString* comment, QList<int16_t>* codes)
{
    uo_printer lnvo_printer;
    QString printer, port, driver, note;
    lnvo_printer.of_getdefaultprinter(printer, port, driver, note);
    QList<QString> names;
    QList<int16_t> localCodes;
    QList<int16_t>& list = codes ? *codes : localCodes;
    const int n = lnvo_printer.of_getpapernamelist(printer, port, names);
    lnvo_printer.of_getpapercodelist(printer, port, list);
    if (printerName)
        *printerName = printer;
    if (portName)
        *portName = port;
    if (driverName)
        *driverName = driver;
    if (comment)
        *comment = note;
    if (name.isNull())
        return rt::Value(0);
    const QString wanted = name.toString();
    // Names and codes are separate lists that may differ in length: with 3 names and 2 codes, a
    // match on the third gives null. Written as a property, null leaves the paper size alone,
    // whereas the 0 for no match is written.
    for (int i = 0; i < n && i < names.size(); ++i) {
        if (names[i] == wanted)
            return i < list.size() ? rt::Value(int(list[i])) : rt::Value();
    }
    return rt::Value(0);
}

TemplateGeometry TemplateGeometry::normalise(const rt::Value& billWidth, const rt::Value& billHeight,
                                             const rt::Value& billTop, const rt::Value& billLeft,
                                             const rt::Value& moveTop, const rt::Value& moveLeft)
{
    TemplateGeometry g;
    g.width = millimetresFromCm(billWidth);
    g.height = millimetresFromCm(billHeight);
    g.top = unitsFromCm(billTop, rt::Axis::Y);
    g.left = unitsFromCm(billLeft, rt::Axis::X);
    g.moveTop = unitsFromCm(moveTop, rt::Axis::Y);
    g.moveLeft = unitsFromCm(moveLeft, rt::Axis::X);
    return g;
}

namespace {
// One slot per thread: read() sees a held page only on the thread that made the Held, and only for
// the same style id.
thread_local std::optional<std::pair<int, TemplateGeometry>> heldPage;
} // namespace

TemplateGeometry::Held::Held(int styleId, const TemplateGeometry& page) { heldPage.emplace(styleId, page); }

TemplateGeometry::Held::~Held() { heldPage.reset(); }

TemplateGeometry TemplateGeometry::read(int styleId)
{
    if (heldPage && heldPage->first == styleId)
        return heldPage->second;
    QList<rt::Value> row;
    const rt::Value empty{QString()};
    const int rc = rt::sqlca().selectInto(
        QStringLiteral(
            "SELECT BillWidth, BillHeight, BillTop, BillLeft, MoveTop, MoveLeft FROM T_Bill_Style WHERE IID = ?"),
        {rt::Value(styleId)}, row);
    // A failed query and a missing row both end in a width not above 0, so hasCustomPage refuses
    // it and the named paper is used.
    if (rc != 0 || row.size() < 6)
        return normalise(empty, empty, empty, empty, empty, empty);
    return normalise(row[0], row[1], row[2], row[3], row[4], row[5]);
}

bool TemplateGeometry::hasCustomPage() const { return !width.isNull() && width.toLong() > 0; }

bool applyTemplateGeometry(uo_printgrid& grid, const TemplateGeometry& g, bool shiftObjects)
{
    if (!g.hasCustomPage())
        return false;
    grid.setObjectProperty(QStringLiteral("rizazarori.print.custompage.width"), g.width);
    grid.setObjectProperty(QStringLiteral("rizazarori.print.custompage.length"), g.height);
    grid.setObjectProperty(QStringLiteral("rizazarori.print.paper.size"), rt::Value(QStringLiteral("256")));
    if (TemplatePageOnly::active())
        return true;
    // A null top or left leaves the grid's own margin; bottom and right are set to 0 whatever the
    // template holds.
    grid.setObjectProperty(QStringLiteral("rizazarori.print.margin.top"), g.top);
    grid.setObjectProperty(QStringLiteral("rizazarori.print.margin.left"), g.left);
    grid.setObjectProperty(QStringLiteral("rizazarori.print.margin.bottom"), rt::Value(0));
    grid.setObjectProperty(QStringLiteral("rizazarori.print.margin.right"), rt::Value(0));
    if (shiftObjects)
        shiftTemplateObjects(grid, g);
    return true;
}

// Tests the rounded shifts: 0.01 cm is 0.38 pixels, rounds to 0 and counts as none. A negative
// shift counts.
bool TemplateGeometry::hasShift() const
{
    return (!moveTop.isNull() && moveTop.toLong() != 0) || (!moveLeft.isNull() && moveLeft.toLong() != 0);
}

// Adds to the positions the objects have now, so a second call on the same grid moves them again.
// A null shift counts as 0.
void shiftTemplateObjects(uo_printgrid& grid, const TemplateGeometry& g)
{
    const int64_t dy = g.moveTop.isNull() ? 0 : g.moveTop.toLong();
    const int64_t dx = g.moveLeft.isNull() ? 0 : g.moveLeft.toLong();
    if (dx == 0 && dy == 0)
        return;
    const QStringList names =
        grid.describe(QStringLiteral("RizaZarori.Objects")).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        double visible = 0;
        // Only a Visible described as the plain number 1 passes; an expression or an error answer
        // is no number, and the object stays put.
        if (!describedNumber(grid.describe(name + QStringLiteral(".Visible")), visible) || visible != 1)
            continue;
        double x = 0, y = 0;
        // Lines have no X and Y: the engine refuses them and they stay.
        if (!describedNumber(grid.describe(name + QStringLiteral(".X")), x)
            || !describedNumber(grid.describe(name + QStringLiteral(".Y")), y))
            continue;
        // Fractions are cut off before the shift is added: 100.7 shifted by 10 becomes 110.
        grid.modify(name + QStringLiteral(".X=") + QString::number(int64_t(x) + dx));
        grid.modify(name + QStringLiteral(".Y=") + QString::number(int64_t(y) + dy));
    }
}

bool hasOwnPrinter(uo_printgrid& grid)
{
    const QString v = grid.describe(QStringLiteral("rizazarori.print.printername")).trimmed();
    return !v.isEmpty() && v != u"!" && v != u"?";
}

// Nothing is written to the grid until the dialog has answered, so Cancel leaves it unchanged.
// Without a dialog (-1) the printer name is still written, but copies and paper only after OK.
int askJobPrinter(uo_printgrid& grid)
{
    auto text = [&](const char* path) {
        const QString v = grid.describe(QString::fromLatin1(path));
        return v == u"!" || v == u"?" ? QString() : v;
    };
    rt::PrinterChoice choice;
    choice.printer = text("rizazarori.print.printername").trimmed();
    choice.copies = std::max(1, text("rizazarori.print.copies").toInt());
    const int r = rt::printSetup(choice);
    if (r == 0)
        return 0;
    // Set up, the job names its printer, so that a preview after this does
    // not ask again.
    if (choice.printer.isEmpty())
        choice.printer = rt::PrinterSystem::instance().currentPrinter().section(u'\t', 0, 0);
    if (!choice.printer.isEmpty())
        grid.setObjectProperty(QStringLiteral("rizazarori.print.printername"), rt::Value(choice.printer));
    if (r != 1)
        return r;
    grid.setObjectProperty(QStringLiteral("rizazarori.print.copies"), rt::Value(std::max(1, choice.copies)));
    if (choice.paperCode > 0)
        grid.setObjectProperty(QStringLiteral("rizazarori.print.paper.size"), rt::Value(choice.paperCode));
    return 1;
}

namespace {
bool rollPageActive = false;
bool pageOnlyActive = false;
} // namespace

// The earlier state is kept and put back, so scopes can nest: the inner end restores true, the
// outer end false. They must end in reverse order of their start, as local variables do.
RollPage::RollPage() : m_was(rollPageActive) { rollPageActive = true; }

RollPage::~RollPage() { rollPageActive = m_was; }

bool RollPage::active() { return rollPageActive; }

TemplatePageOnly::TemplatePageOnly() : m_was(pageOnlyActive) { pageOnlyActive = true; }

TemplatePageOnly::~TemplatePageOnly() { pageOnlyActive = m_was; }

bool TemplatePageOnly::active() { return pageOnlyActive; }

// Counts header, summary and footer once and each row at the same perRow height; negative margins
// count as 0. Were the total 960 pixels at 96 to the inch, that would be 10 inches or 254 mm, and
// the result 255.
int documentLengthMm(const rt::DataStore& store)
{
    const rt::Layout* layout = store.layout();
    if (!layout)
        return 0;
    const rt::ViewGeometry g = rt::ViewGeometry::of(*layout);
    const qreal units = std::max<qreal>(0, layout->root().number(u"print.margin.top", 0))
        + std::max<qreal>(0, layout->root().number(u"print.margin.bottom", 0)) + g.header + store.rowCount() * g.perRow
        + g.summary + g.footer;
    // A millimetre to spare: the page must not end a hair above the last band.
    return int(std::ceil(rt::unitsToPixelsF(units, rt::Axis::Y) / rt::ScreenDpi * 25.4)) + 1;
}

// Reads the length applyTemplateGeometry has written, so it must run after it. It only lengthens:
// a 100 mm page becomes 180 for a 180 mm document and stays 100 for an 80 mm one.
void growRollPage(uo_printgrid& grid, const rt::DataStore& store)
{
    if (!RollPage::active())
        return;
    const rt::Value length = grid.objectProperty(QStringLiteral("rizazarori.print.custompage.length"));
    const qint64 has = length.isNull() ? 0 : length.toLong();
    const int needs = documentLengthMm(store);
    if (has > 0 && needs > has)
        grid.setObjectProperty(QStringLiteral("rizazarori.print.custompage.length"), rt::Value(needs));
}

// Returns the result without storing it; printOnNamedPaper passes it to setLastPrintResult. The
// failure text is emptied first, so that an earlier job's reason is not read as this one's.
PrintResult printDataStore(const rt::DataStore& store)
{
    g_lastFailure.clear();
    const rt::Layout* layout = store.layout();
    if (!layout)
        return PrintResult::Failed;

    // One printer object per job: choosing it here never touches the
    // application's current printer.
    QPrinter printer(QPrinter::HighResolution);
    QString name = store.describe(QStringLiteral("rizazarori.print.printername"));
    if (name == u"!" || name == u"?")
        name.clear();
    // The queue shows the job by the layout's document name, else its layout's.
    const QString doc = layout->root().text(u"print.documentname");
    if (!rt::setUpPrinter(printer, *layout, name, doc.isEmpty() ? store.dataObject() : doc, &g_lastFailure))
        return PrintResult::Failed;

    // The runtime's job: paper, zoom and pages across as the data window prints.
    rt::DataStoreRenderSource source(store);
    if (!rt::printSource(source, printer)) {
        // A job that broke off while active is aborted, so that its partial output is not left to
        // finish as a print.
        if (printer.printerState() == QPrinter::Active)
            printer.abort();
        return PrintResult::Failed;
    }
    // Drawing can succeed while the printer itself reports an error or an abort, so its state has
    // the last word.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return PrintResult::Failed;
    return PrintResult::Printed;
}

namespace {

// The page of the job; the template's geometry when it gave the page.
std::optional<TemplateGeometry> putJobPage(const rt::Value& paper, rt::DataStore& dw_print, bool withTemplate)
{
    const rt::Value code = lookupPaperCode(paper);
    DataStorePrintGrid grid(dw_print);
    if (withTemplate && gv_styleid > 0) {
        const TemplateGeometry geometry = TemplateGeometry::read(gv_styleid);
        // Passes false, so the objects of the caller's grid keep their places; the returned
        // geometry lets printOnNamedPaper shift a copy instead.
        if (applyTemplateGeometry(grid, geometry, false)) {
            growRollPage(grid, dw_print);
            return geometry;
        }
    }
    // Reached only without a template page; otherwise it would overwrite the size
    // applyTemplateGeometry has just set.
    grid.setObjectProperty(QStringLiteral("rizazarori.print.paper.size"), code);
    return std::nullopt;
}

int printOnNamedPaper(const rt::Value& ps_paper, rt::DataStore& dw_print, bool withTemplate)
{
    const rt::Value paper = printPaperName(ps_paper);
    gs_paper = paper.isNull() ? QString() : paper.toString();
    // Must come before the copy below is made: the copy gets its page only through the syntax, as
    // nothing sets it there again.
    const std::optional<TemplateGeometry> page = putJobPage(paper, dw_print, withTemplate);
    const bool custom = page.has_value();
    const TemplateGeometry geometry = page.value_or(TemplateGeometry());
    PrintResult result;
    if (custom && geometry.hasShift()) {
        // The template's shift moves the objects of this job's own copy, so
        // that printing the same grid again (label sheets in a loop, a
        // re-print) lands where the first print did.
        rt::DataStore job;
        job.create(dw_print.describe(QStringLiteral("rizazarori.syntax")));
        job.setTransObject(rt::sqlca());
        if (dw_print.rowCount() > 0)
            dw_print.rowsCopy(1, dw_print.rowCount(), rt::Buffer::Primary, job, 0, rt::Buffer::Primary);
        DataStorePrintGrid jobGrid(job);
        shiftTemplateObjects(jobGrid, geometry);
        // printDataStore would fall back on the copy's own dataObject, but the copy is built from
        // syntax, so the original's name is passed on as the document name.
        const QString doc = dw_print.describe(QStringLiteral("rizazarori.print.documentname"));
        if ((doc.isEmpty() || doc == u"?" || doc == u"!") && !dw_print.dataObject().isEmpty())
            jobGrid.setObjectProperty(QStringLiteral("rizazarori.print.documentname"),
                                      rt::Value(dw_print.dataObject()));
        result = printDataStore(job);
    } else {
        result = printDataStore(dw_print);
    }
    setLastPrintResult(result);
    return result == PrintResult::Printed ? 1 : -1;
}

} // namespace

int f_print(const rt::Value& ps_paper, rt::DataStore& dw_print) { return printOnNamedPaper(ps_paper, dw_print, true); }

// Drops the geometry putJobPage returns, so the template's object shift is not applied; gs_paper
// and the last result stay as they were.
void setJobPage(const rt::Value& ps_paper, rt::DataStore& dw_print)
{
    putJobPage(printPaperName(ps_paper), dw_print, true);
}

// gv_styleid is not looked at, so a template's page, margins and shift play no part.
int f_printds(const rt::Value& ps_paper, rt::DataStore& dw_print)
{
    return printOnNamedPaper(ps_paper, dw_print, false);
}
