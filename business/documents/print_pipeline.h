#pragma once

// The one document print pipeline. Every print of a document from a stored
// template goes through PrintPipeline::run: the delivery note after saving,
// the list's current-note and batch prints, the till receipt, the receipts
// of a current account and the other documents' prints are configurations
// of it, each a PrintRequest filled by its caller.
//
// A run: choose the template; read it through the template store and check
// that it parses (a missing or broken template is named and nothing
// prints); move the objects tagged fore to the foreground band on the parsed
// layout; build the grid and retrieve the document (or let the caller fill
// it); then, unless the job is direct: margins, title, sort by the line key,
// line numbers and filler lines by the template's Row and IsShowSort, column
// formats, traditional characters, the caller's own set-up; then the output
// on a printer of the job's own (or the preview), gv_styleid set to the
// template just before it. Only a job that printed is marked printed and
// goes on to what follows a print (a text message, …).
//
// Configuring it, for a new document print:
//   PrintRequest rq;
//   rq.kind = kinds::Order;                          // which templates
//   rq.choice = TemplateChoice::FromSettings;        // or Fixed/ByName/KindDefault/Picker, or
//                                                    // BuiltIn with rq.builtInLayout (a fixed form)
//   rq.retrieveArgs = {billNo};                      // or rq.fill = [&](rt::DataStore& g) { … }
//   rq.title = gv_reguser;                           // t_title, when the template shows it
//   rq.lineKey = "t_bill_dd_det_iid";                // line order; filler lines sort last
//   rq.formats = {{"price", documentFormat("2", "Price", kPriceFormat)}};
//   rq.printer = printSetting("Printer", "");  rq.paper = printSetting("OutPage", "出库单");
//   rq.preview = f_getoption("42") == "是";
//   rq.jobTitle = jobTitle("订单", billNo);
//   rq.markPrinted = [&] { return markDocumentPrinted("T_Bill_Dd", "BillNO", billNo); };
//   PrintOutcome out = PrintPipeline::run(rq, dw_print->dataStore());
// A batch chooses the template once (chooseTemplate) and runs one Fixed
// request per document, so that each is marked after its own job.

#include "business/templates/template_store.h"
#include "common/f_print.h"
#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace rt {
class DataStore;
class ReadAhead;
} // namespace rt

namespace bizcore {

enum class TemplateChoice {
    Fixed,        // templateId
    ByName,       // the template whose ReportDw is reportDw (the till's "ModelName")
    KindAndName,  // the kind's template whose ReportDw is reportDw (a waybill's own form)
    ByStyle,      // the first template whose StyleName is styleName (a waybill form, a
                  // shop's copy of a shipped template)
    KindDefault,  // the kind's default (IsDefault '1'), else templateId
    Picker,       // the template picker w_bill_style for the kind; none chosen is Cancelled
    OnlyOrPicker, // the kind's only template when it has exactly one, else the picker
                  // (not interactive: the kind's default)
    FromSettings, // [Print] "IsDefault": "1" KindDefault, anything else Picker
    BuiltIn,      // no stored template: the built-in layout builtInLayout (a fixed form);
                  // gv_styleid is left alone and no template is named in the outcome
};

enum class FillerRule {
    None,       // no line numbers, no filler lines
    WholePages, // with Row above 0: lines numbered when IsShowSort is 1, and filler lines
                // up to the next multiple of Row (none for an empty document)
    UpToRow,    // the same numbering; a document shorter than Row is filled up to Row
    ByRows,     // with Row above 0: lines always numbered (IsShowSort plays no part), and
                // filler lines up to the next multiple of Row
};

// The line key filler lines carry, so that they sort after every real line.
constexpr qint64 kFillerLineKey = 999999999;

struct PrintRequest {
    // --- the template
    TemplateChoice choice = TemplateChoice::FromSettings;
    QString kind = kinds::Delivery; // T_Bill_Style.BillType
    int templateId = 1;             // Fixed; the fallback of KindDefault
    QString reportDw;               // ByName, KindAndName
    QString styleName;              // ByStyle
    QString builtInLayout;          // BuiltIn: the registered layout ("dw_bill_db_print")
    int builtInRows = 0;            // BuiltIn: lines per page for the filler rule (the template's Row)
    int builtInPageOf = 0;          // BuiltIn: the template row whose page (size, margins, shift) it keeps; 0 none
    std::optional<TemplateGeometry> builtInPage; // BuiltIn: that row's page as read with it (not read again)

    // The template row as the caller holds it (the till's copy, found
    // unchanged by the save): its layout, line layout and page are not read
    // again when it is the one printed.
    struct HeldTemplate {
        int iid = 0;
        QString syntax;
        int rows = 0, isShowSort = 0;
        TemplateGeometry page;
    };
    std::optional<HeldTemplate> held;

    // --- the document
    QList<rt::Value> retrieveArgs; // the layout's retrieval arguments (the note's key)
    // Fills the grid's rows instead of retrieving (data the caller holds);
    // a result below 0 fails the job.
    std::function<int(rt::DataStore& grid)> fill;
    // The fill's reads, sent in the template's round trip: each answers
    // the fill's read of the same text and values.
    std::function<void(rt::ReadAhead& ahead)> fillReads;

    // --- preparation (none of it in a direct job)
    bool direct = false; // print at once as laid out, on the application's printer
    rt::Value title;     // text of t_title when "T_Title.Visible" is 1; null leaves it
    QString lineKey;     // rows sort ascending by it (filler lines last); "" keeps their order
    FillerRule filler = FillerRule::WholePages;
    QString sortColumn = QStringLiteral("SortID"); // where line numbers go
    int marginTop = 30;                            // layout units; bottom, left and right are 0
    // The layout's own left and right margins stay and its objects their
    // places: of the template row's geometry the job takes the page size
    // alone (a direct job keeps its sides and its template page).
    bool layoutSideMargins = false;
    QList<std::pair<QString, QString>> formats; // column or computed field, display format
    bool traditional = false;                   // text objects and char columns in traditional characters
    // The document's own set-up, last before the output.
    std::function<void(rt::DataStore& grid)> prepare;

    // --- output
    QString printer; // the job's printer; "" asks with the printer set-up (interactive)
    // false: "" prints on the application's current printer (the system's
    // default), without asking.
    bool askPrinter = true;
    // A roll (the till's receipt): the template's page grows to the
    // document's length, so that the document is never broken into pages.
    bool rollPage = false;
    QString paper; // paper (form) name for f_print / the preview
    // The template's page only when it gives both width and height; else
    // the job prints on paper (the first edition's prints take a width alone).
    bool pageNeedsHeight = false;
    QString jobTitle; // the job's name in the printer queue: the kind and number ("送货单 XS…")
    bool preview = false;
    // false (the console, a server job): no picker (KindDefault instead), no
    // set-up dialog, no preview, no message boxes; what went wrong is in the
    // outcome's message.
    bool interactive = true;

    // --- after a job that printed
    // Marks the document printed; false when it could not (it has told the
    // user why): what follows is then skipped.
    std::function<bool()> markPrinted;
    std::function<void()> afterPrinted; // e.g. the text-message dialog

    // The picker; by default w_bill_style opened modally with the kind. Its
    // answer is the chosen IID, 0 for none.
    std::function<int(const QString& kind)> pickTemplate;
};

struct PrintOutcome {
    PrintResult result = PrintResult::Failed; // Printed, PreviewedOnly, Cancelled, Failed
    QString message;                          // why it did not print ("" when it did)
    int templateId = 0;                       // the template used; 0 when none was
    bool marked = false;                      // markPrinted ran and succeeded
    bool loaded = false;                      // the template was built and the document filled
    int lines = 0;                            // the document's own lines
    int fillers = 0;                          // filler lines added

    bool printed() const { return result == PrintResult::Printed; }
};

class PrintPipeline {
public:
    static PrintOutcome run(const PrintRequest& request, rt::DataStore& grid);

    // The reads a run makes that depend on none other: a named or fixed
    // template's row, the kind's count and its only template whole
    // (OnlyOrPicker) and the fill's reads. A run sends them in one round
    // trip; a caller adds them to a ReadAhead of its own, with the options
    // it reads for the request, so that one trip serves both.
    static void readAhead(const PrintRequest& request, rt::ReadAhead& ahead);

    // The template a request names: its IID; 0 when the picker was
    // cancelled; -1 when there is none (message says why).
    static int chooseTemplate(const PrintRequest& request, QString* message = nullptr);
    // The read chooseTemplate makes of the kind's templates (OnlyOrPicker),
    // for a caller sending it with reads of its own.
    static void chooseAhead(const PrintRequest& request, rt::ReadAhead& ahead);

    // Builds grid from template iid (checked, fore objects moved to the
    // foreground) and fills it by the request. Row and IsShowSort of the
    // template come back in *rows and *isShowSort. False with the reason in
    // *message; the grid is then left as it was.
    static bool loadTemplate(const PrintRequest& request, int iid, rt::DataStore& grid, int* rows = nullptr,
                             int* isShowSort = nullptr, QString* message = nullptr);

    // Builds grid from the request's built-in layout and fills it. False
    // with the reason in *message.
    static bool loadBuiltIn(const PrintRequest& request, rt::DataStore& grid, QString* message = nullptr);

    // Line numbers and filler lines (see FillerRule); the filler lines added.
    static int fillLines(rt::DataStore& grid, FillerRule rule, int rows, int isShowSort, const QString& sortColumn,
                         const QString& lineKey);

    // Takes back the last of the grid's filler lines (its last rows) while
    // one of them would give a printed page its head: a page that starts
    // with a filler line, or holds the summary after one, laid out on the
    // page f_print gives the job on paper. A grid of filler lines alone
    // keeps them all. The filler lines taken back.
    static int dropFillersStartingAPage(rt::DataStore& grid, int fillers, const QString& paper);

    // How messages name a template: “ReportDw”(IID), or the IID alone.
    static QString templateLabel(int iid);

private:
    // loadTemplate on the template's row as read (by name, or by key).
    static bool loadRow(const PrintRequest& request, int iid, const TemplateRow& row, rt::DataStore& grid, int* rows,
                        int* isShowSort, QString* message);

public:
    // The designer w_edit on the template the request chooses (its
    // ReportDw). The chosen IID; 0 when none was chosen (nothing opens);
    // -1 when the templates could not be read (the reason is shown).
    static int design(const PrintRequest& request);
};

// What a job without a window came to, on one line: the result, the
// template with the document's and the filler lines, whether it was marked
// printed, and the reason it did not print (tarvo-dw print).
QString outcomeReport(const PrintOutcome& outcome);

// A template the seed ships that a list prints on: its key where there are
// no shops (and the chain's own row's), and its style name, which each
// shop's copy of it keeps under a key from the shop's own block.
struct ShippedTemplate {
    int iid = 0;
    QString styleName;
};
// The shipped template (Fixed by its key; within a chain's shop ByStyle, the
// shop's copy); while its row holds no layout, the built-in layout the row
// names in BaseDw, paged by its Row. A missing row or a broken layout stays
// as chosen, so that the job names it and nothing prints.
void templateOrBaseLayout(PrintRequest& request, const ShippedTemplate& shipped);
// Its reads, with the run's of the template, for a caller sending them with
// the options it reads for the request.
void templateOrBaseLayoutAhead(rt::ReadAhead& ahead, const ShippedTemplate& shipped);

// The three-part display format of a stored column format F: "F;-F; "
// (positive, negative with a minus, zero blank); the ShowFormat of the
// T_Bill_Col row (tableFlag, colName), or fallback when it is empty.
QString documentFormat(const QString& tableFlag, const QString& colName, const QString& fallback);
inline const QString kPriceFormat = QStringLiteral("########0.00;-########0.00; ");
inline const QString kAmountFormat = QStringLiteral("########;-########; ");

// A job's name in the queue: the document kind and its number.
inline QString jobTitle(const QString& kind, const QString& number) { return (kind + u' ' + number).trimmed(); }

// The title of a print that shows it whatever the template says: black, at
// least 100 high and 1500 wide where smaller than 80 and 200, moved to 100
// from below 500, and visible. False (nothing changed) for a layout without
// T_Title.
bool forceTitleLook(rt::DataStore& grid);

// Sets the printed mark of one document (table and key column are the
// caller's names, the key is bound) and commits. On failure: rollback and,
// when tell, the message "打印没有成功！" with the database's text. The
// marks are the editions' own ("1", "已打印").
bool markDocumentPrinted(const QString& table, const QString& keyColumn, const rt::Value& key,
                         const QString& mark = QStringLiteral("1"), bool tell = true);

} // namespace bizcore
