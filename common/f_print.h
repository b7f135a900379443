#pragma once

#include "common/uo_printer.h"
#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <cstdint>

namespace rt {
class DataStore;
}

// What a print job came to. Only Printed counts as printed: a caller marks a
// document printed on Printed alone, never on a preview closed without
// printing, a cancelled job or a failed one.
enum class PrintResult { Printed, PreviewedOnly, Cancelled, Failed };

QString printResultName(PrintResult result);

// The result of the last job of f_print, f_printds, the preview's print
// button or f_printview (PreviewedOnly when the preview closed without
// printing).
PrintResult lastPrintResult();
void setLastPrintResult(PrintResult result);
// Why the last failed job did not print, as the printing system tells it
// (see rt::setUpPrinter); "" when it did not say or the job did not fail.
QString lastPrintFailure();

// A data store seen as the grid that the print functions set up: describe,
// modify and print properties by path ("rizazarori.print.paper.size").
class DataStorePrintGrid : public uo_printgrid {
public:
    explicit DataStorePrintGrid(rt::DataStore& store) : m_store(store) {}
    QString describe(const QString& request) override;
    QString modify(const QString& command) override;
    rt::Value objectProperty(const QString& path) override;
    void setObjectProperty(const QString& path, const rt::Value& value) override;
    void setRedraw(bool) override {}

private:
    rt::DataStore& m_store;
};

// The text a direct property assignment hands to modify: numbers as they
// are, other texts quoted.
QString propertyAssignment(const QString& path, const rt::Value& value);

// The paper name the print functions work with: "A4" for an empty name, a
// null name stays null.
rt::Value printPaperName(const rt::Value& ps_paper);

// The code of the paper called `name` among the papers of the printer that
// uo_printer::of_getdefaultprinter names: exact text, case counting, first
// match; 0 when none matches (or the printer reports no papers); null when
// the match lies beyond the codes the printer reported. Fills the printer's
// name and port and its code list for callers that keep them.
rt::Value lookupPaperCode(const rt::Value& name, QString* printerName = nullptr, QString* portName = nullptr,
                          QString* driverName = nullptr, QString* comment = nullptr, QList<int16_t>* codes = nullptr);

// A print template's page geometry: the six texts of T_Bill_Style
// (centimetres) after normalisation. Width and height are whole
// millimetres, margins and shifts layout units along their axis.
struct TemplateGeometry {
    rt::Value width;
    rt::Value height;
    rt::Value top;
    rt::Value left;
    rt::Value moveTop;
    rt::Value moveLeft;

    // From the raw centimetre texts: widths x 10 whole millimetres, margins
    // and shifts x 38 whole pixels, then layout units.
    static TemplateGeometry normalise(const rt::Value& billWidth, const rt::Value& billHeight, const rt::Value& billTop,
                                      const rt::Value& billLeft, const rt::Value& moveTop, const rt::Value& moveLeft);
    // The template row of `styleId` through sqlca; empty texts when there is
    // no such row or the query fails.
    static TemplateGeometry read(int styleId);

    bool hasCustomPage() const;
    bool hasShift() const;

    // A row's page as the caller holds it (the till's copy of its receipt
    // template, found unchanged): read() answers it for that row while the
    // scope lives, without asking the database.
    class Held {
    public:
        Held(int styleId, const TemplateGeometry& page);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    };
    // Width and height both above 0: a page of its own in both directions.
    bool hasWholePage() const { return hasCustomPage() && !height.isNull() && height.toLong() > 0; }
};

// Applies a template's custom page, margins and (with shiftObjects) object
// shift to a grid (nothing when its width is not a whole number above 0).
// True when the custom page was applied.
bool applyTemplateGeometry(uo_printgrid& grid, const TemplateGeometry& geometry, bool shiftObjects = true);
// Moves every visible object of the grid by the template's two shifts.
void shiftTemplateObjects(uo_printgrid& grid, const TemplateGeometry& geometry);

// While a RollPage lives, the template page that f_print and the preview
// lay a document on (gv_styleid's custom page) is a roll: as long as the
// document when that is longer than the template's page, so that it never
// breaks (a till's receipt).
class RollPage {
public:
    RollPage();
    ~RollPage();
    RollPage(const RollPage&) = delete;
    RollPage& operator=(const RollPage&) = delete;
    static bool active();

private:
    bool m_was;
};

// While a TemplatePageOnly lives, a template page that f_print and the
// preview lay a document on (gv_styleid's custom page) is its page size
// alone: the layout keeps its margins and its objects their places (a job
// on the layout's own side margins still needs a page the document fits).
class TemplatePageOnly {
public:
    TemplatePageOnly();
    ~TemplatePageOnly();
    TemplatePageOnly(const TemplatePageOnly&) = delete;
    TemplatePageOnly& operator=(const TemplatePageOnly&) = delete;
    static bool active();

private:
    bool m_was;
};

// The length in whole millimetres a document takes on one page: its
// margins, its header, every row's bands, its summary and footer; 0 for a
// store without layout.
int documentLengthMm(const rt::DataStore& store);

// A roll's page (RollPage): the custom page the grid was given grown to the
// document's length. Nothing outside a RollPage or on a page of no length.
void growRollPage(uo_printgrid& grid, const rt::DataStore& store);

// One print job of a data store on a printer of its own: the layout's
// print.printername when it names one, else the application's current
// printer (the system's default until one is set), or the PDF file of an
// rt::PrintFileScope. The application's current printer is never changed.
// Failed for a store without layout, an unknown printer or output that
// cannot be written.
PrintResult printDataStore(const rt::DataStore& store);

// The printer set-up of one job before it prints: the dialog starts from the
// grid's printer and copies and writes what the user chose back into the
// grid's print properties (printer, copies, and the paper when changed;
// without a choice the printer it will print on). 1 OK, 0 Cancel (the job
// must not print), -1 no dialog (the job prints as it is set up).
int askJobPrinter(uo_printgrid& grid);
// Whether the job names its printer (set up, or given by its caller).
bool hasOwnPrinter(uo_printgrid& grid);

// Prints a laid-out document at once with the page geometry of the print
// template gv_styleid, or on the paper named ps_paper ("" is "A4"). 1 when
// the document printed, -1 when the job failed: a failed job never reads as
// printed. The grid's print properties stay set; the template's object
// shift moves a copy printed for this job only.
int f_print(const rt::Value& ps_paper, rt::DataStore& dw_print);
// Sets the page f_print and f_printview lay the grid on into its print
// properties, as they do: for a caller that lays the document out first.
void setJobPage(const rt::Value& ps_paper, rt::DataStore& dw_print);

// Prints a grid or datastore on the paper named ps_paper, without template.
// 1 printed, -1 failed.
int f_printds(const rt::Value& ps_paper, rt::DataStore& dw_print);
