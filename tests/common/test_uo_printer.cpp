/*
 * Checks uo_printer against two fakes: a FakePrinterSystem for the printers and, for scale and
 * column widths, the FakeGrid defined here. init() sets up a fresh program folder and printer
 * system before each test or data row, cleanup() takes them down, and addOffice() adds printers
 * where a test needs them. FakeGrid answers request strings, changes its own state on commands and
 * keeps logs, so tests can compare the steps as well as the end state. The list tests share one
 * rule: only entries a printer supplies are overwritten, and a failed call leaves the lists as
 * they were.
 */
#include "common/uo_printer.h"
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/platform/printers/fakeprintersystem.h"
#include "tests/support/program_folder.h"

#include <QFont>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

using rt::FakePrinterSystem;
using rt::PrinterInfo;

Q_DECLARE_METATYPE(QList<int>)

namespace {

// Both ends are included: descending(100, 73) has 28 entries, one for each zoom tried. When from
// is below to, the list is empty.
QList<int> descending(int from, int to)
{
    QList<int> list;
    for (int z = from; z >= to; --z)
        list.append(z);
    return list;
}

// A grid as the scale and width functions see it. Its print is printWidth
// layout units wide at zoom 100; a page takes portraitPage or landscapePage
// of them, by the print orientation (1 landscape, 0 default and 2 portrait).
class FakeGrid : public uo_printgrid {
public:
    // One column as describe() reports it and modify() moves it, with x and width in the grid's
    // layout units.
    struct Column {
        QString name;
        int x = 0;
        int width = 0;
        int maxLen = 0; // longest value, in characters
        QString face = QStringLiteral("宋体");
        int height = -10;
        int weight = 400;
        int italic = 0;
        int underline = 0;
        int strike = 0;
        int fontWidth = 0;
    };
    // Position and width written to a header text. Only modify() fills these, apart from a test
    // that seeds one to show it stays untouched.
    struct Header {
        int x = 0;
        int width = 0;
    };

    int printWidth = 10000;
    int portraitPage = 10000;
    int landscapePage = 10000;
    int orientation = 2;
    bool preview = false;
    // Starts away from 100, so a zoom put back on failure can be told from the 100 that a search
    // tries first.
    int zoom = 120;
    bool redraw = true;
    QString processing = QStringLiteral("0");
    QList<Column> columns;
    QMap<QString, Header> headers;

    QList<int> zooms;     // every zoom set through modify
    QStringList counts;   // "blank" / "plain": how each page count was asked
    QStringList requests; // every describe
    // Counts the page counts asked while redraw was off, not the zoom changes. When it equals
    // counts.size(), none was asked with redraw on.
    int redrawOffWhileZooming = 0;

    // Rounds up, so a print that is one unit too wide needs a second page: width 10000 at zoom 73
    // takes 7300 and fits a page of 7300, at 74 it takes 7400 and needs two.
    int pagesAcross() const
    {
        const int page = orientation == 1 ? landscapePage : portraitPage;
        return int(std::ceil(double(printWidth) * zoom / 100.0 / page));
    }

    // "#2" is the second column, counted from 1, and other references are names compared without
    // regard to case. The pointer reaches into columns and lasts only until that list changes.
    // nullptr means no such column; "#" with no number reads as 0 and ends there too.
    Column* column(const QString& ref)
    {
        if (ref.startsWith(QLatin1Char('#'))) {
            const int n = ref.mid(1).toInt();
            return n >= 1 && n <= columns.size() ? &columns[n - 1] : nullptr;
        }
        for (Column& c : columns)
            if (c.name.compare(ref, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }

    // Requests are logged first, then matched from the fixed ones to the patterns; whatever is
    // left gets "!". The fixed requests are compared with their exact case, so a change in how
    // uo_printer spells one shows up as "!" instead of a value.
    QString describe(const QString& request) override
    {
        requests.append(request);
        // The optional leading blank is captured because it is the only trace of which search
        // asked: a blank marks the first search, none any other count.
        static const QRegularExpression count(QStringLiteral(R"(^( ?)evaluate\('PageCountAcross\(\)',(\d+)\)$)"));
        static const QRegularExpression maxLen(
            QStringLiteral(R"(^ evaluate\(' max\(Len\(trim\(string\(#(\d+)\)\)\) \)', 1\)$)"));
        static const QRegularExpression property(QStringLiteral(R"(^([#\w]+)\.(\w+(?:\.\w+)?)$)"));
        if (request == QLatin1String("RizaZarori.Print.Preview"))
            return preview ? QStringLiteral("yes") : QStringLiteral("no");
        if (request == QLatin1String("rizazarori.zoom"))
            return QString::number(zoom);
        if (request == QLatin1String("RizaZarori.Column.Count"))
            return QString::number(columns.size());
        if (request == QLatin1String("RizaZarori.Processing"))
            return processing;
        if (auto m = count.match(request); m.hasMatch()) {
            // Only row 1 is answered, the row objectProperty() reports as the first on the page.
            if (m.captured(2) != QLatin1String("1"))
                return QStringLiteral("!");
            counts.append(m.captured(1).isEmpty() ? QStringLiteral("plain") : QStringLiteral("blank"));
            if (!redraw)
                ++redrawOffWhileZooming;
            return QString::number(pagesAcross());
        }
        if (auto m = maxLen.match(request); m.hasMatch()) {
            const Column* c = column(QLatin1Char('#') + m.captured(1));
            return c ? QString::number(c->maxLen) : QStringLiteral("!");
        }
        if (auto m = property.match(request); m.hasMatch()) {
            const Column* c = column(m.captured(1));
            if (!c)
                return QStringLiteral("!");
            const QString p = m.captured(2).toLower();
            if (p == QLatin1String("x"))
                return QString::number(c->x);
            if (p == QLatin1String("width"))
                return QString::number(c->width);
            if (p == QLatin1String("name"))
                return c->name;
            if (p == QLatin1String("font.face"))
                return c->face;
            if (p == QLatin1String("font.height"))
                return QString::number(c->height);
            if (p == QLatin1String("font.weight"))
                return QString::number(c->weight);
            if (p == QLatin1String("font.italic"))
                return QString::number(c->italic);
            if (p == QLatin1String("font.underline"))
                return QString::number(c->underline);
            if (p == QLatin1String("font.strikethrough"))
                return QString::number(c->strike);
            if (p == QLatin1String("font.charset"))
                return QStringLiteral("134");
            if (p == QLatin1String("font.width"))
                return QString::number(c->fontWidth);
        }
        return QStringLiteral("!");
    }

    // An empty answer means the command was carried out; a command that matches no pattern or
    // names no column gets an error text and changes nothing.
    QString modify(const QString& command) override
    {
        // The blanks round the equals sign are part of the pattern. A zoom command spelt without
        // them would leave zoom and zooms untouched and fall through to the error.
        static const QRegularExpression zoomSet(QStringLiteral(R"(^rizazarori\.zoom = (\d+)$)"));
        static const QRegularExpression assign(QStringLiteral(R"(^([#\w]+)\.(X|Width)='?(-?\d+)'?$)"));
        if (auto m = zoomSet.match(command); m.hasMatch()) {
            zoom = m.captured(1).toInt();
            zooms.append(zoom);
            return {};
        }
        if (command.startsWith(QLatin1String("RizaZarori.Print.Preview="))) {
            preview = command.section(QLatin1Char('='), 1).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
            return {};
        }
        if (auto m = assign.match(command); m.hasMatch()) {
            const QString target = m.captured(1);
            const int value = m.captured(3).toInt();
            const bool isX = m.captured(2) == QLatin1String("X");
            // Names ending in _t go to headers before the columns are tried, and headers[target]
            // creates the entry. A headers map that is still empty therefore proves that no header
            // was moved.
            if (target.endsWith(QLatin1String("_t"))) {
                Header& h = headers[target];
                (isX ? h.x : h.width) = value;
                return {};
            }
            if (Column* c = column(target)) {
                (isX ? c->x : c->width) = value;
                return {};
            }
        }
        return QStringLiteral("Line 1: unknown");
    }

    // Paths are compared exactly, and an unknown one gives a null Value. The first row is a
    // constant 1, which describe() expects in a page count.
    rt::Value objectProperty(const QString& path) override
    {
        if (path == QLatin1String("rizazarori.firstrowonpage"))
            return rt::Value(1);
        if (path == QLatin1String("rizazarori.print.orientation"))
            return rt::Value(orientation);
        if (path == QLatin1String("rizazarori.print.preview"))
            return rt::Value(preview);
        return rt::Value();
    }

    // A new orientation takes effect at the next pagesAcross(), which is how turning the page
    // changes the count. Unknown paths are ignored.
    void setObjectProperty(const QString& path, const rt::Value& value) override
    {
        if (path == QLatin1String("rizazarori.print.orientation"))
            orientation = int(value.toLong());
        else if (path == QLatin1String("rizazarori.print.preview"))
            preview = value.toBool();
    }

    void setRedraw(bool on) override { redraw = on; }
};

} // namespace

class TestUoPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void ownsItsBitOperation();
    void windowsVersion();
    void printerList();
    void printerListNone();
    void defaultPrinter();
    void defaultPrinterMissing();
    void setPrinterToDefault();
    void printerJobs_data();
    void printerJobs();
    void printerProperty();
    void paperLists();
    void listsNeverShorten();
    void listsOfUnknownPrinter();
    void bins();
    void resolutions();
    void printerSettings_data();
    void printerSettings();
    void printerSettingsFailures();
    void setPrinterSettings_data();
    void setPrinterSettings();
    void setPrinterSettingsFailures();
    void paperByNameOnAPrinter_data();
    void paperByNameOnAPrinter();

    void betterScale_data();
    void betterScale();
    void betterScaleRestoresPreview();
    void betterScaleNullGrid();
    void logFontHeight_data();
    void logFontHeight();
    void textWidth();
    void betterColWidth();
    void betterColWidthWidthsOnly();
    void betterColWidthNullGrid();

private:
    // Created in init() and deleted in cleanup(), which run around each test and each of its rows.
    // A _data slot is called outside that pair and must not use them.
    FakePrinterSystem* fake = nullptr;
    FakePrinterSystem::Scope* scope = nullptr;
    tarvo::test::ProgramFolder* folder = nullptr;

    void addOffice();
};

void TestUoPrinter::init()
{
    folder = new tarvo::test::ProgramFolder;
    fake = new FakePrinterSystem;
    scope = new FakePrinterSystem::Scope(*fake);
}

// Reverse order of init(): the scope goes while the fake it was built on still exists. Qt Test
// calls this after a failed test too, so nothing carries over to the next row.
void TestUoPrinter::cleanup()
{
    delete scope;
    delete fake;
    delete folder;
}

// Three printers with different ports, drivers and comments, so mixed-up fields show. Only Office
// has papers, and the default is Kitchen, the second one added, so a lookup that just took the
// first printer would give the wrong name.
void TestUoPrinter::addOffice()
{
    FakePrinterSystem::Printer& office = fake->addPrinter(PrinterInfo{"Office", "LPT1:", "DRV5", "2nd floor"});
    // Each size is width, then length, in tenths of a millimetre: A4 is 2100 by 2970. The
    // reference is used up before the next addPrinter(), so it need not stay valid beyond that.
    office.papers = {
        {1, "Letter", {2159, 2794}}, {9, "A4", {2100, 2970}}, {11, "A5", {1480, 2100}}, {258, "送货单", {2410, 1400}}};
    fake->addPrinter(PrinterInfo{"Kitchen", "usb://k", "POS-58", ""});
    fake->addPrinter(PrinterInfo{"财务室", "ipp://10.0.0.9", "Laser 3", "财务"});
    fake->setDefault(QStringLiteral("Kitchen"));
}

// Each uo_printer has a bit operation object of its own. A copy is given a new one, and assignment
// keeps the one the target already has, so the two printers never share it.
void TestUoPrinter::ownsItsBitOperation()
{
    uo_printer a;
    QVERIFY(a.uo_numbitoper);
    uo_printer b = a;
    QVERIFY(b.uo_numbitoper);
    QVERIFY(b.uo_numbitoper.get() != a.uo_numbitoper.get());
    uo_numericbitoperation* own = b.uo_numbitoper.get();
    b = a;
    QCOMPARE(b.uo_numbitoper.get(), own);
}

void TestUoPrinter::windowsVersion()
{
    QCOMPARE(uo_printer().of_getwindowsversion(), QStringLiteral("Windows 2000 Or Later"));
}

// The return value is the number of printers, not the length of the lists, which can be longer
// when they were filled before.
void TestUoPrinter::printerList()
{
    addOffice();
    uo_printer printer;
    QList<QString> names, ports, drivers, comments;
    QCOMPARE(printer.of_getprinterlist(names, ports, drivers, comments), int16_t(3));
    QCOMPARE(names, (QList<QString>{"Office", "Kitchen", "财务室"}));
    QCOMPARE(ports, (QList<QString>{"LPT1:", "usb://k", "ipp://10.0.0.9"}));
    QCOMPARE(drivers, (QList<QString>{"DRV5", "POS-58", "Laser 3"}));
    QCOMPARE(comments, (QList<QString>{"2nd floor", "", "财务"}));
    QVERIFY(printer.of_isprinterinstalled());

    // Five entries from before: 1 to 3 are new, 4 and 5 stay.
    QList<QString> old{"a", "b", "c", "d", "e"};
    names = ports = drivers = comments = old;
    QCOMPARE(printer.of_getprinterlist(names, ports, drivers, comments), int16_t(3));
    QCOMPARE(names, (QList<QString>{"Office", "Kitchen", "财务室", "d", "e"}));
    QCOMPARE(comments, (QList<QString>{"2nd floor", "", "财务", "d", "e"}));
}

// Without printers the answer is -1, not 0, and lists of different lengths all come back as they
// were.
void TestUoPrinter::printerListNone()
{
    uo_printer printer;
    QList<QString> names{"x", "y"}, ports{"p"}, drivers, comments{"c"};
    QCOMPARE(printer.of_getprinterlist(names, ports, drivers, comments), int16_t(-1));
    QCOMPARE(names, (QList<QString>{"x", "y"}));
    QCOMPARE(ports, (QList<QString>{"p"}));
    QVERIFY(drivers.isEmpty());
    QCOMPARE(comments, (QList<QString>{"c"}));
    QVERIFY(!printer.of_isprinterinstalled());
}

void TestUoPrinter::defaultPrinter()
{
    addOffice();
    uo_printer printer;
    QString name, port, driver, comment;
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(1));
    QCOMPARE(name, QStringLiteral("Kitchen"));
    QCOMPARE(port, QStringLiteral("usb://k"));
    QCOMPARE(driver, QStringLiteral("POS-58"));
    QCOMPARE(comment, QString());

    // The application's current printer comes before the system's default.
    QVERIFY(fake->setCurrentPrinter(QStringLiteral("Office")));
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(1));
    QCOMPARE(name, QStringLiteral("Office"));
    QCOMPARE(port, QStringLiteral("LPT1:"));
    QCOMPARE(driver, QStringLiteral("DRV5"));
    QCOMPARE(comment, QStringLiteral("2nd floor"));
    // An unknown name leaves the current printer as it was.
    fake->setCurrentPrinter(QStringLiteral("Nowhere"));
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(1));
    QCOMPARE(name, QStringLiteral("Office"));
}

void TestUoPrinter::defaultPrinterMissing()
{
    uo_printer printer;
    QString name = "n", port = "p", driver = "d", comment = "c";
    // No printer at all: only the (empty) name is written.
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(-1));
    QCOMPARE(name, QString());
    QCOMPARE(port, QStringLiteral("p"));
    QCOMPARE(driver, QStringLiteral("d"));
    QCOMPARE(comment, QStringLiteral("c"));

    // A default name with blanks around it is trimmed and found.
    fake->addPrinter(PrinterInfo{"Office", "LPT1:", "DRV5", ""});
    fake->setDefault(QStringLiteral(" Office "));
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(1));
    QCOMPARE(name, QStringLiteral("Office"));
    QCOMPARE(driver, QStringLiteral("DRV5"));

    // A default that is not installed.
    fake->setDefault(QStringLiteral("Gone"));
    port = "p";
    // The configured name is handed back even though no printer has it; the port is written only
    // for a printer that was found, so callers have to look at the result first.
    QCOMPARE(printer.of_getdefaultprinter(name, port, driver, comment), int16_t(-1));
    QCOMPARE(name, QStringLiteral("Gone"));
    QCOMPARE(port, QStringLiteral("p"));
}

// Names must match exactly, including case: "office" is refused although "Office" is installed.
// The default survives an unknown name, and an accepted name is what of_getdefaultprinter() then
// reports.
void TestUoPrinter::setPrinterToDefault()
{
    addOffice();
    uo_printer printer;
    QCOMPARE(printer.of_setprintertodefault(QStringLiteral("Nowhere")), int16_t(-1));
    QCOMPARE(fake->defaultPrinterName(), QStringLiteral("Kitchen"));
    QCOMPARE(printer.of_setprintertodefault(QStringLiteral("office")), int16_t(-1));
    QCOMPARE(printer.of_setprintertodefault(QStringLiteral("财务室")), int16_t(1));
    QCOMPARE(fake->defaultPrinterName(), QStringLiteral("财务室"));
    QString name, port, driver, comment;
    printer.of_getdefaultprinter(name, port, driver, comment);
    QCOMPARE(name, QStringLiteral("财务室"));
}

// The count is capped at 99, so 120 and 99 queued jobs look alike. An empty queue is 0 and an
// unknown printer -1, which tells idle from absent.
void TestUoPrinter::printerJobs_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("result");
    QTest::newRow("120 jobs") << "Office" << 120 << 99;
    QTest::newRow("99 jobs") << "Office" << 99 << 99;
    QTest::newRow("3 jobs") << "Office" << 3 << 3;
    QTest::newRow("empty queue") << "Office" << 0 << 0;
    QTest::newRow("not installed") << "Nowhere" << 5 << -1;
}

void TestUoPrinter::printerJobs()
{
    QFETCH(QString, printer);
    QFETCH(int, queued);
    QFETCH(int, result);
    addOffice();
    // The jobs are always put on Office, so in the "not installed" row the 5 belong to another
    // printer and must not leak into the answer.
    fake->find("Office")->jobs = queued;
    QCOMPARE(int(uo_printer().of_getprinterjobs(printer)), result);
}

void TestUoPrinter::printerProperty()
{
    addOffice();
    uo_printer printer;
    // An unknown printer is turned down before the dialog is opened, which the empty dialog log
    // confirms.
    QCOMPARE(printer.of_getprinterproperty(4711, QStringLiteral("Nowhere")), int16_t(-1));
    QVERIFY(fake->calls.filter("dialog:").isEmpty());

    QCOMPARE(printer.of_getprinterproperty(4711, QStringLiteral("Office")), int16_t(1));
    QCOMPARE(fake->calls.filter("dialog:"), QStringList{"dialog:4711:Office"});
    // Any positive answer counts as shown; a refusal is passed on.
    fake->find("Office")->dialogResult = 2;
    QCOMPARE(printer.of_getprinterproperty(0, QStringLiteral("Office")), int16_t(1));
    fake->find("Office")->dialogResult = 0;
    QCOMPARE(printer.of_getprinterproperty(0, QStringLiteral("Office")), int16_t(0));
}

void TestUoPrinter::paperLists()
{
    addOffice();
    uo_printer printer;
    QList<QString> names;
    QList<int16_t> codes;
    QList<int32_t> lengths, widths;
    QCOMPARE(printer.of_getpapernamelist("Office", "LPT1:", names), int16_t(4));
    QCOMPARE(names, (QList<QString>{"Letter", "A4", "A5", "送货单"}));
    QCOMPARE(printer.of_getpapercodelist("Office", "LPT1:", codes), int16_t(4));
    QCOMPARE(codes, (QList<int16_t>{1, 9, 11, 258}));
    // Lengths come first; tenths of a millimetre are rounded up.
    QCOMPARE(printer.of_getpapersizelist("Office", "LPT1:", lengths, widths), int16_t(4));
    // 2159 becomes 216 and 2794 becomes 280, while 2100 stays 210. Rounding down would give 215
    // and 279, a little less than the real sheet.
    QCOMPARE(widths, (QList<int32_t>{216, 210, 148, 241}));
    QCOMPARE(lengths, (QList<int32_t>{280, 297, 210, 140}));

    // A printer without papers.
    QList<QString> kept{"x"};
    QCOMPARE(printer.of_getpapernamelist("Kitchen", "usb://k", kept), int16_t(-1));
    QCOMPARE(kept, QList<QString>{"x"});
}

void TestUoPrinter::listsNeverShorten()
{
    FakePrinterSystem::Printer& p = fake->addPrinter(PrinterInfo{"Office", "LPT1:", "DRV5", ""});
    // All twelve forms share code 256 and differ in name and size, so a list that dropped repeated
    // codes would not return 12.
    for (int i = 1; i <= 12; ++i)
        p.papers.append({256, QStringLiteral("Form %1").arg(i), {1000 + i, 2000}});
    QList<QString> names;
    QList<int16_t> codes;
    for (int i = 1; i <= 30; ++i) {
        names.append(QStringLiteral("old %1").arg(i));
        codes.append(int16_t(-i));
    }
    uo_printer printer;
    QCOMPARE(printer.of_getpapernamelist("Office", "LPT1:", names), int16_t(12));
    QCOMPARE(printer.of_getpapercodelist("Office", "LPT1:", codes), int16_t(12));
    QCOMPARE(names.size(), 30);
    QCOMPARE(codes.size(), 30);
    QCOMPARE(names[0], QStringLiteral("Form 1"));
    QCOMPARE(names[11], QStringLiteral("Form 12"));
    QCOMPARE(names[12], QStringLiteral("old 13"));
    QCOMPARE(names[29], QStringLiteral("old 30"));
    QCOMPARE(codes[11], int16_t(256));
    // Index 12 is the thirteenth entry, the first that the printer did not supply, so it still
    // holds -13. A caller has to use the returned count, not size(), to know which entries are
    // current.
    QCOMPARE(codes[12], int16_t(-13));
}

void TestUoPrinter::listsOfUnknownPrinter()
{
    addOffice();
    uo_printer printer;
    // Every list starts with one value of its own, so clearing, overwriting or swapping any of
    // them on failure would show.
    QList<QString> names{"n"}, bins{"b"};
    QList<int16_t> codes{7}, binCodes{8};
    QList<int32_t> lengths{1}, widths{2}, xs{3}, ys{4};
    QCOMPARE(printer.of_getpapernamelist("Nowhere", "LPT1:", names), int16_t(-1));
    QCOMPARE(printer.of_getpapercodelist("Nowhere", "LPT1:", codes), int16_t(-1));
    QCOMPARE(printer.of_getpapersizelist("Nowhere", "LPT1:", lengths, widths), int16_t(-1));
    QCOMPARE(printer.of_getpaperbinnameslist("Nowhere", "LPT1:", bins), int16_t(-1));
    QCOMPARE(printer.of_getpaperbincodelist("Nowhere", "LPT1:", binCodes), int16_t(-1));
    QCOMPARE(printer.of_getresolutionslist("Nowhere", "LPT1:", xs, ys), int16_t(-1));
    QCOMPARE(names, QList<QString>{"n"});
    QCOMPARE(codes, QList<int16_t>{7});
    QCOMPARE(lengths, QList<int32_t>{1});
    QCOMPARE(widths, QList<int32_t>{2});
    QCOMPARE(bins, QList<QString>{"b"});
    QCOMPARE(binCodes, QList<int16_t>{8});
    QCOMPARE(xs, QList<int32_t>{3});
    QCOMPARE(ys, QList<int32_t>{4});
}

void TestUoPrinter::bins()
{
    addOffice();
    fake->find("Office")->bins = {{7, "Automatically Select"}, {4, "Manual Feed"}, {256, "Tray 3"}};
    uo_printer printer;
    QList<QString> names;
    // The fourth entry is there to outlive both calls: three bins overwrite three places, and the
    // failed call for Kitchen changes nothing.
    QList<int16_t> codes{0, 0, 0, 99};
    QCOMPARE(printer.of_getpaperbinnameslist("Office", "LPT1:", names), int16_t(3));
    QCOMPARE(names, (QList<QString>{"Automatically Select", "Manual Feed", "Tray 3"}));
    QCOMPARE(printer.of_getpaperbincodelist("Office", "LPT1:", codes), int16_t(3));
    QCOMPARE(codes, (QList<int16_t>{7, 4, 256, 99}));
    // A printer without bins has neither list.
    QCOMPARE(printer.of_getpaperbinnameslist("Kitchen", "usb://k", names), int16_t(-1));
    QCOMPARE(printer.of_getpaperbincodelist("Kitchen", "usb://k", codes), int16_t(-1));
    QCOMPARE(codes, (QList<int16_t>{7, 4, 256, 99}));
}

void TestUoPrinter::resolutions()
{
    addOffice();
    fake->find("Office")->resolutions = {{600, 600}, {300, 300}, {1200, 600}};
    QList<int32_t> xs, ys;
    QCOMPARE(uo_printer().of_getresolutionslist("Office", "LPT1:", xs, ys), int16_t(3));
    QCOMPARE(xs, (QList<int32_t>{600, 300, 1200}));
    QCOMPARE(ys, (QList<int32_t>{600, 300, 600}));
}

// Orientation 1 and 2 have names and others read UNDEFINED. Quality -1 to -4 read DRAFT, LOW,
// MEDIUM and HIGH, while other values, such as 600 or -7, come back as digits. Scale 0 reads NONE;
// paper and source are plain numbers.
void TestUoPrinter::printerSettings_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("A4 portrait 600 dpi") << 9 << 1 << 600 << 100 << 7
                                         << QStringList{"9", "PORTRAIT", "600", "100", "7"};
    QTest::newRow("landscape medium") << 1 << 2 << -3 << 0 << 4 << QStringList{"1", "LANDSCAPE", "MEDIUM", "NONE", "4"};
    QTest::newRow("undefined draft") << 11 << 0 << -1 << 75 << 1 << QStringList{"11", "UNDEFINED", "DRAFT", "75", "1"};
    QTest::newRow("orientation 3 low") << 258 << 3 << -2 << 100 << 15
                                       << QStringList{"258", "UNDEFINED", "LOW", "100", "15"};
    QTest::newRow("high") << 5 << 1 << -4 << 100 << 256 << QStringList{"5", "PORTRAIT", "HIGH", "100", "256"};
    QTest::newRow("other negative quality")
        << 9 << 1 << -7 << 100 << 7 << QStringList{"9", "PORTRAIT", "-7", "100", "7"};
}

void TestUoPrinter::printerSettings()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(int, quality);
    QFETCH(int, scale);
    QFETCH(int, source);
    QFETCH(QStringList, texts);
    addOffice();
    rt::DeviceSettings& s = fake->find("Office")->settings;
    s.paperSize = paper;
    s.orientation = orientation;
    s.printQuality = quality;
    s.scale = scale;
    s.defaultSource = source;
    QString size, orient, q, sc, src;
    QCOMPARE(uo_printer().of_getprintersettings("Office", size, orient, q, sc, src), int16_t(1));
    QCOMPARE((QStringList{size, orient, q, sc, src}), texts);
}

void TestUoPrinter::printerSettingsFailures()
{
    addOffice();
    uo_printer printer;
    QString size = "s", orient = "o", q = "q", sc = "c", src = "d";
    QCOMPARE(printer.of_getprintersettings("Nowhere", size, orient, q, sc, src), int16_t(-1));
    QCOMPARE((QStringList{size, orient, q, sc, src}), (QStringList{"s", "o", "q", "c", "d"}));

    // A printer that gives no settings: the texts describe an empty device mode.
    fake->find("Office")->settings.paperSize = 9;
    // A read that fails returns 0 and, unlike an unknown printer, does overwrite the texts. The
    // paper 9 set above must not appear: the size reads "0".
    fake->find("Office")->readResult = 0;
    QCOMPARE(printer.of_getprintersettings("Office", size, orient, q, sc, src), int16_t(0));
    QCOMPARE((QStringList{size, orient, q, sc, src}), (QStringList{"0", "UNDEFINED", "0", "NONE", "0"}));
}

// Selectors 1 to 5 change paper, orientation, quality, scale and source, and reduce fields to the
// bit of that one setting. The other settings keep the values that were read, but their bits are
// gone from fields.
void TestUoPrinter::setPrinterSettings_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<uint>("fields");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("source");
    // Read: fields 0xBF1F, A4 (9), portrait, 300 dpi, 100 %, bin 7.
    QTest::newRow("paper") << 1 << "11" << 2u << 11 << 1 << 300 << 100 << 7;
    // Text that is no number is taken as 0 and still sent, with the paper bit set.
    QTest::newRow("paper no number") << 1 << "A5" << 2u << 0 << 1 << 300 << 100 << 7;
    QTest::newRow("landscape") << 2 << "LANDSCAPE" << 1u << 9 << 2 << 300 << 100 << 7;
    // The word is matched by case, so the lower-case form gives 1, portrait, and still sets the
    // orientation bit.
    QTest::newRow("landscape lower case") << 2 << "landscape" << 1u << 9 << 1 << 300 << 100 << 7;
    QTest::newRow("quality") << 3 << "600" << 1024u << 9 << 1 << 600 << 100 << 7;
    QTest::newRow("quality draft") << 3 << "-1" << 1024u << 9 << 1 << -1 << 100 << 7;
    QTest::newRow("scale") << 4 << "80" << 16u << 9 << 1 << 300 << 80 << 7;
    QTest::newRow("source") << 5 << "4" << 512u << 9 << 1 << 300 << 100 << 4;
    // An unknown selector changes nothing, so fields keeps everything read, and the merge takes
    // place all the same.
    QTest::newRow("selector 7") << 7 << "2" << 0xBF1Fu << 9 << 1 << 300 << 100 << 7;
}

void TestUoPrinter::setPrinterSettings()
{
    QFETCH(int, selector);
    QFETCH(QString, parameter);
    QFETCH(uint, fields);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(int, quality);
    QFETCH(int, scale);
    QFETCH(int, source);
    addOffice();
    rt::DeviceSettings& s = fake->find("Office")->settings;
    s.fields = 0xBF1F;
    s.paperSize = 9;
    s.orientation = 1;
    s.printQuality = 300;
    s.scale = 100;
    s.defaultSource = 7;
    QCOMPARE(uo_printer().of_setprintersettings("Office", int16_t(selector), parameter), int16_t(1));
    const rt::DeviceSettings& m = fake->lastMerged;
    QCOMPARE(uint(m.fields), fields);
    QCOMPARE(m.paperSize, paper);
    QCOMPARE(m.orientation, orientation);
    QCOMPARE(m.printQuality, quality);
    QCOMPARE(m.scale, scale);
    QCOMPARE(m.defaultSource, source);
    // Nothing is stored: the printer's own settings are as they were.
    QCOMPARE(fake->find("Office")->settings.paperSize, 9);
    QCOMPARE(fake->find("Office")->settings.orientation, 1);
}

void TestUoPrinter::setPrinterSettingsFailures()
{
    addOffice();
    uo_printer printer;
    QCOMPARE(printer.of_setprintersettings("Nowhere", 1, "9"), int16_t(-1));
    QVERIFY(fake->calls.filter("merge:").isEmpty());

    // The printer's answer to the merge: positive is accepted, else passed on.
    FakePrinterSystem::Printer& office = *fake->find("Office");
    office.mergeResult = 5;
    QCOMPARE(printer.of_setprintersettings("Office", 4, "90"), int16_t(1));
    office.mergeResult = 0;
    QCOMPARE(printer.of_setprintersettings("Office", 4, "90"), int16_t(0));
    office.mergeResult = -3;
    QCOMPARE(printer.of_setprintersettings("Office", 4, "90"), int16_t(-3));

    // Settings that cannot be read are never merged.
    fake->calls.clear();
    office.readResult = 0;
    QCOMPARE(printer.of_setprintersettings("Office", 4, "90"), int16_t(0));
    // The three merges above were logged too; clearing the log before the last call removes them,
    // otherwise the filter would find them.
    QVERIFY(fake->calls.filter("merge:").isEmpty());
}

void TestUoPrinter::paperByNameOnAPrinter_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("code");
    QTest::newRow("A5") << "A5" << 11;
    QTest::newRow("A4") << "A4" << 9;
    QTest::newRow("form") << "送货单" << 258;
    QTest::newRow("A3 not offered") << "A3" << 0;
    QTest::newRow("a4") << "a4" << 0;
}

void TestUoPrinter::paperByNameOnAPrinter()
{
    // How the print paths use the lists: the code at the position of the
    // first name that equals the paper's exactly.
    QFETCH(QString, paper);
    QFETCH(int, code);
    addOffice();
    uo_printer printer;
    QString name, port, driver, comment;
    fake->setDefault(QStringLiteral("Office"));
    printer.of_getdefaultprinter(name, port, driver, comment);
    QList<QString> names;
    QList<int16_t> codes;
    const int n = printer.of_getpapernamelist(name, port, names);
    printer.of_getpapercodelist(name, port, codes);
    int found = 0;
    // The loop runs to the returned count, not to names.size(), because entries past it can be
    // left from an earlier call. Stopping at the first hit takes the earlier paper when two share
    // a name; 0 means not offered.
    for (int i = 1; i <= n && !found; ++i)
        if (names[i - 1] == paper)
            found = codes[i - 1];
    QCOMPARE(found, code);
}

// firstSearchTrials is the number of zooms the first search tries, and zooms lists each one set
// from start to end, including a zoom put back at the end. A false result puts back the 120 of
// entry, but the orientation can stay turned to 1.
void TestUoPrinter::betterScale_data()
{
    QTest::addColumn<int>("printWidth");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("portraitPage");
    QTest::addColumn<int>("landscapePage");
    QTest::addColumn<int>("minScale"); // -1: null
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("finalOrientation");
    QTest::addColumn<QList<int>>("zooms");
    QTest::addColumn<int>("firstSearchTrials");

    // The print is printWidth units wide at 100 %; the grid enters at zoom 120.
    QTest::newRow("fits at 100") << 10000 << 2 << 10000 << 10000 << 40 << true << 100 << 2 << QList<int>{100} << 1;
    QTest::newRow("fits first at 73") << 10000 << 2 << 7300 << 7300 << 40 << true << 73 << 2 << descending(100, 73)
                                      << 28;
    // The minimum itself is not tried: the first search ends at 41, where 4100 still needs two
    // pages of 4000. The page is then turned, checked once at 100, and searched again down to 60,
    // where 6000 fits exactly.
    QTest::newRow("landscape after portrait fails at 41")
        << 10000 << 2 << 4000 << 6000 << 40 << true << 60 << 1
        << descending(100, 41) + QList<int>{100} + descending(100, 60) << 60;
    QTest::newRow("printer default orientation turns too")
        << 10000 << 0 << 4000 << 6000 << 40 << true << 60 << 1
        << descending(100, 41) + QList<int>{100} + descending(100, 60) << 60;
    QTest::newRow("landscape does not fit either")
        << 10000 << 2 << 4000 << 4000 << 40 << false << 120 << 1
        << descending(100, 41) + QList<int>{100} + descending(100, 41) + QList<int>{120} << 60;
    QTest::newRow("landscape one page at 100 skips the second search")
        << 10000 << 2 << 4000 << 10000 << 40 << false << 120 << 1 << descending(100, 41) + QList<int>{100, 120} << 60;
    // With landscape already set there is nothing left to turn, so the failed first search is
    // followed only by the zoom of entry.
    QTest::newRow("already landscape") << 10000 << 1 << 4000 << 4000 << 40 << false << 120 << 1
                                       << descending(100, 41) + QList<int>{120} << 60;
    // With the minimum at 100 neither search has a zoom to try. What remains is the one check at
    // 100 after turning the page and the return to 120.
    QTest::newRow("minimum 100 tries nothing")
        << 10000 << 0 << 4000 << 6000 << 100 << false << 120 << 1 << QList<int>{100, 120} << 0;
    QTest::newRow("null minimum") << 10000 << 2 << 4000 << 4000 << -1 << false << 120 << 1 << QList<int>{100, 120} << 0;
    // 3000 at zoom 120 takes 3600, one page of 4000, so the page is not turned and 120 is the only
    // zoom set.
    QTest::newRow("one page at the zoom of entry")
        << 3000 << 2 << 4000 << 4000 << 100 << false << 120 << 2 << QList<int>{120} << 0;
}

void TestUoPrinter::betterScale()
{
    QFETCH(int, printWidth);
    QFETCH(int, orientation);
    QFETCH(int, portraitPage);
    QFETCH(int, landscapePage);
    QFETCH(int, minScale);
    QFETCH(bool, result);
    QFETCH(int, zoom);
    QFETCH(int, finalOrientation);
    QFETCH(QList<int>, zooms);
    QFETCH(int, firstSearchTrials);
    FakeGrid grid;
    grid.printWidth = printWidth;
    grid.orientation = orientation;
    grid.portraitPage = portraitPage;
    grid.landscapePage = landscapePage;
    const std::optional<int16_t> min = minScale < 0 ? std::nullopt : std::optional<int16_t>(minScale);

    QCOMPARE(uo_printer().of_getbetterscale(&grid, min), result);
    QCOMPARE(grid.zoom, zoom);
    QCOMPARE(grid.orientation, finalOrientation);
    QCOMPARE(grid.zooms, zooms);
    QVERIFY(grid.redraw);
    // Without this check the loop below would also pass when the first search asked too few times,
    // as it only looks at the counts that were made.
    QVERIFY(grid.counts.size() >= firstSearchTrials);
    // Every count has to come while redraw is off, so the grid is not redrawn for the trial zooms.
    QCOMPARE(grid.redrawOffWhileZooming, grid.counts.size());
    // The first search asks with a leading blank, every other count without.
    for (int i = 0; i < grid.counts.size(); ++i)
        QCOMPARE(grid.counts[i], i < firstSearchTrials ? QStringLiteral("blank") : QStringLiteral("plain"));
}

void TestUoPrinter::betterScaleRestoresPreview()
{
    FakeGrid grid;
    grid.preview = false;
    grid.portraitPage = 7300;
    QVERIFY(uo_printer().of_getbetterscale(&grid, int16_t(40)));
    QVERIFY(!grid.preview);
    grid.preview = true;
    grid.zooms.clear();
    QVERIFY(uo_printer().of_getbetterscale(&grid, int16_t(40)));
    QVERIFY(grid.preview);
}

// A null grid is answered with false here, while of_getbettercolwidth() throws for it.
void TestUoPrinter::betterScaleNullGrid() { QVERIFY(!uo_printer().of_getbetterscale(nullptr, int16_t(40))); }

// The rows fit points times 96 / 72, rounded to the nearest pixel and made negative: 10 gives
// 13.33 and so -13, 8 gives 10.67 and so -11, 11 gives 14.67 and so -15. The sign of the input
// does not matter.
void TestUoPrinter::logFontHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("logHeight");
    QTest::newRow("-10 points") << -10 << -13;
    QTest::newRow("10 with a positive sign") << 10 << -13;
    QTest::newRow("9") << 9 << -12;
    QTest::newRow("-9") << -9 << -12;
    QTest::newRow("-8") << -8 << -11;
    QTest::newRow("11") << 11 << -15;
    QTest::newRow("12") << -12 << -16;
    QTest::newRow("0") << 0 << 0;
}

void TestUoPrinter::logFontHeight()
{
    QFETCH(int, height);
    QFETCH(int, logHeight);
    QCOMPARE(uo_printer::logFontHeight(int16_t(height)), logHeight);
}

void TestUoPrinter::textWidth()
{
    FakeGrid grid;
    FakeGrid::Column small;
    small.name = "amount";
    small.height = -10;
    FakeGrid::Column large = small;
    large.name = "title";
    large.height = -20;
    grid.columns = {small, large};
    uo_printer printer;

    QCOMPARE(printer.of_gettextwidth(&grid, "amount", ""), 0);
    const int one = printer.of_gettextwidth(&grid, "amount", "1");
    const int four = printer.of_gettextwidth(&grid, "amount", "1111");
    QVERIFY(one > 0);
    QVERIFY(four > 3 * one);
    // By name or by number, the same column.
    QCOMPARE(printer.of_gettextwidth(&grid, "#1", "1111"), four);
    // Twice the points, about twice the width.
    const int doubled = printer.of_gettextwidth(&grid, "title", "1111");
    // By the same rounding -10 becomes 13 pixels and -20 becomes 27, so the ratio is near 2.08
    // rather than 2, and rounding of glyph widths can move it further.
    QVERIFY2(doubled > 1.7 * four && doubled < 2.3 * four,
             qPrintable(QStringLiteral("%1 / %2").arg(doubled).arg(four)));
    // Units, not pixels: 13-pixel digits measured and converted across.
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    // The whole text is measured in pixels and converted once; converting digit by digit could add
    // up rounding. If the font is absent, Qt substitutes another for the same request, so the
    // comparison still holds.
    QCOMPARE(four, rt::pixelsToUnits(QFontMetrics(f).horizontalAdvance(QStringLiteral("1111")), rt::Axis::X));
    // A Chinese text is measured whole.
    QVERIFY(printer.of_gettextwidth(&grid, "amount", "送货单") > 0);
}

// c is reused as a template: append() stores a copy, so later changes do not reach columns already
// in the grid, and what is not reassigned carries over, such as the width 200 from qty to price.
void TestUoPrinter::betterColWidth()
{
    FakeGrid grid;
    grid.preview = false;
    FakeGrid::Column c;
    c.name = "pname";
    c.x = 14;
    c.width = 500;
    c.maxLen = 6;
    grid.columns.append(c);
    c.name = "blank";
    c.x = 600;
    c.width = 333; // all values empty: keeps its width
    c.maxLen = 0;
    grid.columns.append(c);
    c.name = "qty";
    c.x = 1000;
    c.width = 200;
    c.maxLen = 3;
    grid.columns.append(c);
    c.name = "price";
    c.x = 1300;
    c.maxLen = 8;
    c.height = -12;
    grid.columns.append(c);
    // Seeded so that leaving it alone can be seen; the other headers come into being when modify()
    // writes to them.
    grid.headers["pname_t"] = {14, 500};

    uo_printer printer;
    // The expected width is that of as many digits 1 as the longest value has characters, measured
    // in the column's own font: six for pname, three for qty, eight for price.
    const int w1 = printer.of_gettextwidth(&grid, "#1", "111111");
    const int w3 = printer.of_gettextwidth(&grid, "#3", "111");
    const int w4 = printer.of_gettextwidth(&grid, "#4", "11111111");
    QVERIFY(printer.of_getbettercolwidth(&grid));

    QCOMPARE(grid.columns[0].width, w1);
    QCOMPARE(grid.columns[1].width, 333);
    QCOMPARE(grid.columns[2].width, w3);
    QCOMPARE(grid.columns[3].width, w4);
    // Side by side from column 1, which stays where it is.
    QCOMPARE(grid.columns[0].x, 14);
    // Each column starts where the one before it ends, with no gap, using the new widths. The
    // blank column takes part with its old 333.
    QCOMPARE(grid.columns[1].x, 14 + w1);
    QCOMPARE(grid.columns[2].x, 14 + w1 + 333);
    QCOMPARE(grid.columns[3].x, 14 + w1 + 333 + w3);
    // Header texts follow their columns; column 1's is not touched.
    QCOMPARE(grid.headers["pname_t"].x, 14);
    QCOMPARE(grid.headers["pname_t"].width, 500);
    QCOMPARE(grid.headers["blank_t"].x, 14 + w1);
    QCOMPARE(grid.headers["blank_t"].width, 333);
    QCOMPARE(grid.headers["qty_t"].x, 14 + w1 + 333);
    QCOMPARE(grid.headers["qty_t"].width, w3);
    QCOMPARE(grid.headers["price_t"].width, w4);
    QVERIFY(!grid.preview);
    QVERIFY(grid.redraw);
}

// With processing "1" only the widths change: column b keeps x 700 though column a has a new
// width, and no header is written.
void TestUoPrinter::betterColWidthWidthsOnly()
{
    FakeGrid grid;
    grid.processing = "1";
    FakeGrid::Column c;
    c.name = "a";
    c.x = 14;
    c.width = 500;
    c.maxLen = 2;
    grid.columns.append(c);
    c.name = "b";
    c.x = 700;
    c.maxLen = 4;
    grid.columns.append(c);
    uo_printer printer;
    QVERIFY(printer.of_getbettercolwidth(&grid));
    QCOMPARE(grid.columns[0].width, printer.of_gettextwidth(&grid, "#1", "11"));
    QCOMPARE(grid.columns[1].width, printer.of_gettextwidth(&grid, "#2", "1111"));
    QCOMPARE(grid.columns[1].x, 700);
    QVERIFY(grid.headers.isEmpty());
}

// QFAIL leaves the slot by itself and is not swallowed by the catch. The code is compared because
// the exception type alone does not say which error was raised.
void TestUoPrinter::betterColWidthNullGrid()
{
    try {
        uo_printer().of_getbettercolwidth(nullptr);
        QFAIL("no error");
    } catch (const rt::RuntimeError& e) {
        QCOMPARE(e.code(), int(rt::RuntimeError::NullObject));
    }
}

// QFontMetrics needs a GUI application object, which QTEST_MAIN creates; the guiless form would
// not do here.
QTEST_MAIN(TestUoPrinter)
#include "test_uo_printer.moc"
