#include "business/documents/print_pipeline.h"

#include "business/documents/print_big.h"
#include "business/templates/column_settings.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "common/shop_scope.h"
#include "common/w_printview.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layout.h"
#include "runtime/dw/layouttext.h"
#include "runtime/dw/pagination.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
#include "runtime/platform/printers/printersystem.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/dwpreview.h"

#include <QRegularExpression>

#include <optional>

namespace bizcore {

namespace {

PrintOutcome failed(const PrintRequest& rq, const QString& message, int iid = 0)
{
    PrintOutcome out;
    out.result = PrintResult::Failed;
    out.message = message;
    out.templateId = iid;
    if (rq.interactive && !message.isEmpty())
        rt::messageBox(gs_msgtitle, message, rt::Icon::Exclamation);
    return out;
}

int pickWithWindow(const QString& kind)
{
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_bill_style"), rt::Value(kind));
    const rt::Value answer = rt::message().doubleParm;
    return answer.isNull() ? 0 : int(answer.toDouble()); // a fraction is cut
}

void setProperty(rt::DataStore& grid, const QString& path, const rt::Value& value)
{
    DataStorePrintGrid(grid).setObjectProperty(path, value);
}

void setMargins(rt::DataStore& grid, int top, bool keepSides = false)
{
    setProperty(grid, QStringLiteral("rizazarori.print.margin.top"), rt::Value(top));
    setProperty(grid, QStringLiteral("rizazarori.print.margin.bottom"), rt::Value(0));
    if (keepSides)
        return;
    for (const char* side : {"left", "right"})
        setProperty(grid, QStringLiteral("rizazarori.print.margin.") + QLatin1String(side), rt::Value(0));
}

void sortByLineKey(rt::DataStore& grid, const QString& lineKey)
{
    if (lineKey.isEmpty() || grid.columnNumber(lineKey) <= 0)
        return;
    grid.setSort(lineKey + QStringLiteral(" A"));
    grid.sort();
}

// The template a name found: its IID; -1 with why when there is none.
int namedTemplate(int iid, const QString& name, const TemplateStore& store, QString* message)
{
    if (iid > 0)
        return iid;
    if (message)
        *message = iid < 0 ? QStringLiteral("打印模板读取没有成功！") + store.lastError()
                           : QStringLiteral("没有找到打印模板“%1”，没有打印！").arg(name);
    return -1;
}

// Whether the request names its template before any read (its row, and
// the fill's reads, then go in the first round trip).
bool templateKnownFirst(const PrintRequest& rq)
{
    return rq.choice == TemplateChoice::ByName || rq.choice == TemplateChoice::KindAndName
        || rq.choice == TemplateChoice::Fixed || rq.choice == TemplateChoice::BuiltIn;
}

// The options a template's fields print (f_getkey('…') in its computed
// fields), by their names.
QStringList optionFieldKeys(rt::DataStore& grid)
{
    static const QRegularExpression key(QStringLiteral(R"(f_getkey\s*\(\s*'([^'~]*)'\s*\))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList keys;
    const QString objects = grid.describe(QLatin1String(rt::Layout::rootName) + QStringLiteral(".objects"));
    for (const QString& object : objects.split(u'\t', Qt::SkipEmptyParts)) {
        if (grid.describe(object + QStringLiteral(".type")) != QLatin1String("compute"))
            continue;
        const QString expression = grid.describe(object + QStringLiteral(".expression"));
        for (QRegularExpressionMatchIterator it = key.globalMatch(expression); it.hasNext();)
            if (const QString k = it.next().captured(1); !keys.contains(k))
                keys << k;
    }
    return keys;
}

// The grid filled by the request: its fill, else its retrieve.
bool fillGrid(const PrintRequest& rq, rt::DataStore& grid, QString* message)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    // The document (the fill's retrieve of the request's arguments too),
    // the fill's reads where the template was chosen first, and the options
    // the template's fields print, in one round trip: the fields take their
    // answers as the pages are laid out, the print's included, until the
    // job ends (the pipeline's outermost read-ahead lives through it).
    rt::ReadAhead ahead(rt::sqlca());
    grid.setTransObject(rt::sqlca());
    if (!rq.fill || !rq.retrieveArgs.isEmpty())
        grid.readAhead(ahead, rq.retrieveArgs);
    if (rq.fillReads && !templateKnownFirst(rq))
        rq.fillReads(ahead);
    for (const QString& k : optionFieldKeys(grid))
        keyAhead(ahead, rt::Value(k));
    ahead.send();
    if (rq.fill) {
        if (rq.fill(grid) < 0)
            return fail(QStringLiteral("打印没有成功！"));
        return true;
    }
    grid.setTransObject(rt::sqlca());
    if (grid.retrieve(rq.retrieveArgs) < 0)
        return fail(QStringLiteral("打印没有成功！") + rt::sqlca().sqlErrText());
    return true;
}

} // namespace

void PrintPipeline::readAhead(const PrintRequest& rq, rt::ReadAhead& ahead)
{
    const TemplateStore store;
    std::optional<rt::Transaction::Query> row;
    if (rq.choice == TemplateChoice::ByName)
        row = store.printRowByNameRead(rq.reportDw);
    else if (rq.choice == TemplateChoice::KindAndName)
        row = store.printRowByKindAndNameRead(rq.kind, rq.reportDw);
    else if (rq.choice == TemplateChoice::ByStyle)
        row = store.printRowByStyleRead(rq.styleName);
    else if (rq.choice == TemplateChoice::Fixed && !(rq.held && rq.held->iid == rq.templateId))
        row = store.printRowRead(rq.templateId);
    if (row)
        ahead.add(row->sql, row->params);
    // The kind's only template comes whole with the count that finds it.
    if (rq.choice == TemplateChoice::OnlyOrPicker) {
        chooseAhead(rq, ahead);
        const rt::Transaction::Query only = store.onlyPrintRowOfKindRead(rq.kind);
        ahead.add(only.sql, only.params);
    }
    // A template chosen later takes the fill's reads with its document.
    if (rq.fillReads && templateKnownFirst(rq))
        rq.fillReads(ahead);
}

QString PrintPipeline::templateLabel(int iid)
{
    const rt::Value name = TemplateStore().nameOf(iid);
    if (name.isNull() || name.toString().trimmed().isEmpty())
        return QString::number(iid);
    return QStringLiteral("“%1”(%2)").arg(name.toString().trimmed()).arg(iid);
}

namespace {
const QString kKindTemplates = QStringLiteral("SELECT COUNT(*), MAX(IID) FROM T_Bill_Style WHERE BillType = ?");
} // namespace

void PrintPipeline::chooseAhead(const PrintRequest& rq, rt::ReadAhead& ahead)
{
    if (rq.choice == TemplateChoice::OnlyOrPicker)
        ahead.add(kKindTemplates, {rt::Value(rq.kind)});
}

int PrintPipeline::chooseTemplate(const PrintRequest& rq, QString* message)
{
    TemplateStore store;
    TemplateChoice choice = rq.choice;
    if (choice == TemplateChoice::FromSettings)
        choice = brix::printSetting(QStringLiteral("IsDefault"), QStringLiteral("1")) == u"1"
            ? TemplateChoice::KindDefault
            : TemplateChoice::Picker;
    if (choice == TemplateChoice::OnlyOrPicker) {
        QList<rt::Value> row;
        if (rt::sqlca().selectInto(kKindTemplates, {rt::Value(rq.kind)}, row) != 0 || row.size() != 2) {
            if (message)
                *message = QStringLiteral("打印模板读取没有成功！") + rt::sqlca().sqlErrText();
            return -1;
        }
        if (row.at(0).toLong() == 1)
            return int(row.at(1).toLong());
        choice = TemplateChoice::Picker;
    }
    if (choice == TemplateChoice::Picker && !rq.interactive)
        choice = TemplateChoice::KindDefault;

    switch (choice) {
    case TemplateChoice::Fixed: return rq.templateId;
    case TemplateChoice::ByName: return namedTemplate(store.idByName(rq.reportDw), rq.reportDw, store, message);
    case TemplateChoice::KindAndName:
        return namedTemplate(store.idByKindAndName(rq.kind, rq.reportDw), rq.reportDw, store, message);
    case TemplateChoice::ByStyle: {
        const int iid = store.idByStyle(rq.styleName);
        if (iid > 0)
            return iid;
        if (message)
            *message = iid < 0 ? QStringLiteral("打印模板读取没有成功！") + store.lastError()
                               : QStringLiteral("没有找到打印模板“%1”，没有打印！").arg(rq.styleName);
        return -1;
    }
    case TemplateChoice::KindDefault: {
        const int iid = store.defaultOf(rq.kind);
        return iid > 0 ? iid : rq.templateId;
    }
    case TemplateChoice::BuiltIn: return 0;
    case TemplateChoice::Picker:
    case TemplateChoice::OnlyOrPicker:
    case TemplateChoice::FromSettings: break;
    }
    return rq.pickTemplate ? rq.pickTemplate(rq.kind) : pickWithWindow(rq.kind);
}

int PrintPipeline::design(const PrintRequest& rq)
{
    QString message;
    const int iid = chooseTemplate(rq, &message);
    if (iid < 0 && rq.interactive && !message.isEmpty())
        rt::messageBox(gs_msgtitle, message, rt::Icon::Exclamation);
    if (iid <= 0)
        return iid;
    const rt::Value name = TemplateStore().nameOf(iid);
    brix::openByNameOrSay(QStringLiteral("w_edit"), rt::Value(name.isNull() ? QString() : name.toString()));
    return iid;
}

bool PrintPipeline::loadTemplate(const PrintRequest& rq, int iid, rt::DataStore& grid, int* rows, int* isShowSort,
                                 QString* message)
{
    if (!rq.held || rq.held->iid != iid)
        return loadRow(rq, iid, TemplateStore().printRow(iid), grid, rows, isShowSort, message);
    std::optional<rt::Layout> layout = rt::Layout::parse(rq.held->syntax);
    if (!layout || grid.create(std::move(*layout)) != 1) {
        if (message)
            *message = QStringLiteral("打印模板%1格式不正确，没有打印！").arg(templateLabel(iid));
        return false;
    }
    if (rows)
        *rows = rq.held->rows;
    if (isShowSort)
        *isShowSort = rq.held->isShowSort;
    return fillGrid(rq, grid, message);
}

bool PrintPipeline::loadRow(const PrintRequest& rq, int iid, const TemplateRow& row, rt::DataStore& grid, int* rows,
                            int* isShowSort, QString* message)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    const StoredLayout& stored = row.layout;
    switch (stored.status) {
    case StoredLayout::Status::Found: break;
    case StoredLayout::Status::Missing:
        return fail(QStringLiteral("没有找到打印模板%1，没有打印！").arg(templateLabel(iid)));
    case StoredLayout::Status::Broken:
        return fail(QStringLiteral("打印模板%1格式不正确，没有打印！\n").arg(templateLabel(iid)) + stored.error);
    case StoredLayout::Status::Failed: return fail(QStringLiteral("打印模板读取没有成功！") + stored.error);
    }
    // The fore objects move on a copy of the parsed layout; the text
    // itself is never cut.
    rt::Layout layout(*stored.layout);
    layout.moveForeTaggedToForeground();
    if (grid.create(std::move(layout)) != 1)
        return fail(QStringLiteral("打印模板%1格式不正确，没有打印！").arg(templateLabel(iid)));
    if (rows)
        *rows = row.rows;
    if (isShowSort)
        *isShowSort = row.isShowSort;
    return fillGrid(rq, grid, message);
}

int PrintPipeline::fillLines(rt::DataStore& grid, FillerRule rule, int rows, int isShowSort, const QString& sortColumn,
                             const QString& lineKey)
{
    if (rule == FillerRule::None || rows <= 0)
        return 0;
    const int n = grid.rowCount();
    const bool hasSort = grid.columnNumber(sortColumn) > 0;
    if (isShowSort == 1 && hasSort)
        for (int i = 1; i <= n; ++i)
            grid.setItem(i, sortColumn, rt::Value(i));
    if (rule == FillerRule::ByRows && hasSort)
        for (int i = 1; i <= n; ++i)
            grid.setItem(i, sortColumn, rt::Value(i));
    int add = 0;
    if (rule == FillerRule::WholePages || rule == FillerRule::ByRows) {
        const int rest = n % rows;
        add = rest > 0 ? rows - rest : 0;
    } else if (n < rows) {
        add = rows - n;
    }
    const bool hasKey = !lineKey.isEmpty() && grid.columnNumber(lineKey) > 0;
    for (int i = 0; i < add; ++i) {
        const int row = grid.insertRow(0);
        if (hasSort)
            grid.setItem(row, sortColumn, rt::Value(0));
        if (hasKey)
            grid.setItem(row, lineKey, rt::Value(kFillerLineKey));
    }
    return add;
}

int PrintPipeline::dropFillersStartingAPage(rt::DataStore& grid, int fillers, const QString& paper)
{
    const int rows = grid.rowCount();
    if (!grid.layout() || fillers <= 0 || fillers > rows)
        return 0;
    const int lines = rows - fillers;
    // A blank note (one not yet saved, one stored without lines) prints the
    // template's ruled lines: there is no line a page could name.
    if (lines <= 0)
        return 0;
    // Laid out on a copy on the job's page: a preview keeps the caller's
    // grid as it was set up.
    rt::DataStore job;
    if (job.create(grid.describe(QStringLiteral("rizazarori.syntax"))) != 1 || !job.layout())
        return 0;
    job.setTransObject(rt::sqlca());
    grid.rowsCopy(1, rows, rt::Buffer::Primary, job, 0, rt::Buffer::Primary);
    setJobPage(rt::Value(paper), job);
    // A page shows its head from its first line, a page of the summary alone
    // from the last line before it: a filler line there leaves the head
    // blank on the page that carries the totals and the signatures.
    auto headsFromAFiller = [&] {
        rt::DataStoreRenderSource source(job);
        rt::Renderer renderer(source);
        renderer.setGeometry(rt::printGeometry(*job.layout()));
        renderer.paginate();
        for (const rt::Page& page : renderer.pagination().pages())
            for (const rt::PageBand& band : page.bands)
                if (band.kind == rt::PageBand::Header && band.row > lines)
                    return true;
        return false;
    };
    int dropped = 0;
    while (dropped < fillers && headsFromAFiller()) {
        job.rowsDiscard(job.rowCount(), job.rowCount(), rt::Buffer::Primary);
        grid.rowsDiscard(grid.rowCount(), grid.rowCount(), rt::Buffer::Primary);
        ++dropped;
    }
    return dropped;
}

bool PrintPipeline::loadBuiltIn(const PrintRequest& rq, rt::DataStore& grid, QString* message)
{
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    if (rq.builtInLayout.isEmpty() || grid.setDataObject(rq.builtInLayout) != 1)
        return fail(QStringLiteral("没有找到打印格式“%1”，没有打印！").arg(rq.builtInLayout));
    return fillGrid(rq, grid, message);
}

PrintOutcome PrintPipeline::run(const PrintRequest& rq, rt::DataStore& grid)
{
    QString message;
    // The template's whole row and the document in one round trip.
    rt::ReadAhead ahead(rt::sqlca());
    readAhead(rq, ahead);
    ahead.send();
    const bool builtIn = rq.choice == TemplateChoice::BuiltIn;
    const TemplateStore store;
    // A named or fixed template is read whole, its page with it.
    std::optional<TemplateRow> row;
    int iid = 0;
    if (rq.choice == TemplateChoice::ByName || rq.choice == TemplateChoice::KindAndName) {
        row = rq.choice == TemplateChoice::ByName ? store.printRowByName(rq.reportDw)
                                                  : store.printRowByKindAndName(rq.kind, rq.reportDw);
        iid = namedTemplate(row->iid, rq.reportDw, store, &message);
    } else if (rq.choice == TemplateChoice::ByStyle) {
        row = store.printRowByStyle(rq.styleName);
        iid = namedTemplate(row->iid, rq.styleName, store, &message);
    } else if (!builtIn) {
        if (rq.choice == TemplateChoice::OnlyOrPicker)
            if (TemplateRow only = store.onlyPrintRowOfKind(rq.kind); only.iid > 0) {
                iid = only.iid;
                row = std::move(only);
            }
        if (iid == 0)
            iid = chooseTemplate(rq, &message);
        // A chosen template is read whole as a fixed one is: its page is
        // then held for the job, not read again as it prints.
        if (rq.held && rq.held->iid == iid)
            row.reset();
        else if (iid > 0 && !row)
            row = store.printRow(iid);
    }
    if (!builtIn && iid == 0) {
        PrintOutcome out;
        out.result = PrintResult::Cancelled;
        return out;
    }
    if (iid < 0)
        return failed(rq, message);

    // The page of a template the caller holds is its copy's; of one read
    // whole, the row's.
    std::optional<TemplateGeometry::Held> heldPage;
    if (!builtIn && rq.held && rq.held->iid == iid)
        heldPage.emplace(iid, rq.held->page);
    else if (builtIn && rq.builtInPage && rq.builtInPageOf > 0)
        heldPage.emplace(rq.builtInPageOf, *rq.builtInPage);
    else if (row && row->iid == iid)
        heldPage.emplace(
            iid,
            TemplateGeometry::normalise(row->width, row->height, row->top, row->left, row->moveTop, row->moveLeft));
    int rows = 0, isShowSort = 0;
    if (builtIn) {
        if (!loadBuiltIn(rq, grid, &message))
            return failed(rq, message);
        rows = rq.builtInRows;
        isShowSort = 1;
    } else if (row ? !loadRow(rq, iid, *row, grid, &rows, &isShowSort, &message)
                   : !loadTemplate(rq, iid, grid, &rows, &isShowSort, &message)) {
        return failed(rq, message, iid);
    }

    PrintOutcome out;
    out.templateId = iid;
    out.loaded = true;
    out.lines = grid.rowCount();

    const bool preview = rq.preview && rq.interactive && !rq.direct;
    if (!rq.jobTitle.isEmpty())
        setProperty(grid, QStringLiteral("rizazarori.print.documentname"), rt::Value(rq.jobTitle));
    if (rq.direct) {
        setMargins(grid, rq.marginTop, rq.layoutSideMargins);
        if (const int page = builtIn ? rq.builtInPageOf : iid; page > 0)
            gv_styleid = page;
        out.result = printDataStore(grid);
        setLastPrintResult(out.result);
    } else {
        setMargins(grid, 0, rq.layoutSideMargins);
        if (!rq.title.isNull()) {
            bool ok = false;
            const int visible = grid.describe(QStringLiteral("T_Title.Visible")).toInt(&ok);
            if (ok && visible == 1)
                grid.modify(QStringLiteral("t_title.Text=")
                            + rt::writeLayoutValue(rq.title.toString(), rt::Quote::Single));
        }
        sortByLineKey(grid, rq.lineKey);
        out.fillers = fillLines(grid, rq.filler, rows, isShowSort, rq.sortColumn, rq.lineKey);

        // The job's own printer; the application's printer stays as it is.
        // Cancel in the set-up ends the job before anything is printed.
        if (!rq.printer.isEmpty()) {
            setProperty(grid, QStringLiteral("rizazarori.print.printername"), rt::Value(rq.printer));
        } else if (!rq.askPrinter) {
            // Named, so that the preview's print does not ask either.
            const QString current = rt::PrinterSystem::instance().currentPrinter().section(u'\t', 0, 0);
            if (!current.isEmpty())
                setProperty(grid, QStringLiteral("rizazarori.print.printername"), rt::Value(current));
        } else if (rq.interactive) {
            // Set up, the job names its printer: a preview prints there
            // without asking again.
            DataStorePrintGrid job(grid);
            if (askJobPrinter(job) == 0) {
                out.result = PrintResult::Cancelled;
                return out;
            }
        }
        setMargins(grid, rq.marginTop, rq.layoutSideMargins);
        if (rq.traditional)
            setBig(grid);
        // A column's totals print as its lines; a total named itself
        // takes its own.
        for (const auto& [object, format] : rq.formats)
            if (grid.columnNumber(object) > 0)
                showFigureFormat(grid, object, format);
        for (const auto& [object, format] : rq.formats)
            if (grid.columnNumber(object) <= 0
                && grid.describe(object + QStringLiteral(".type")).compare(u"compute", Qt::CaseInsensitive) == 0)
                grid.modify(object + QStringLiteral(".Format=") + rt::writeLayoutValue(format, rt::Quote::Single));
        if (rq.prepare)
            rq.prepare(grid);
        sortByLineKey(grid, rq.lineKey);

        // Without its page the job goes on paper: no template geometry for
        // the output to apply.
        // A template row without a layout of its own prints its base layout
        // on its own page and margins all the same.
        // A job on the layout's own side margins takes the template's page
        // size alone: on the named paper a page wider than it runs over.
        if (const int page = builtIn ? rq.builtInPageOf : iid; page > 0)
            gv_styleid = !rq.pageNeedsHeight || TemplateGeometry::read(page).hasWholePage() ? page : 0;
        std::optional<RollPage> roll;
        if (rq.rollPage)
            roll.emplace();
        std::optional<TemplatePageOnly> pageOnly;
        if (rq.layoutSideMargins)
            pageOnly.emplace();
        out.fillers -= dropFillersStartingAPage(grid, out.fillers, rq.paper);
        if (preview)
            f_printview(rt::Value(rq.paper), grid);
        else
            f_print(rt::Value(rq.paper), grid);
        out.result = lastPrintResult();
    }

    if (out.result == PrintResult::Failed) {
        out.message = QStringLiteral("打印没有成功！") + lastPrintFailure();
        if (rq.interactive)
            rt::messageBox(gs_msgtitle, out.message, rt::Icon::Exclamation);
        return out;
    }
    if (out.result != PrintResult::Printed)
        return out;
    out.marked = rq.markPrinted ? rq.markPrinted() : true;
    if (out.marked && rq.afterPrinted)
        rq.afterPrinted();
    return out;
}

QString outcomeReport(const PrintOutcome& o)
{
    QString report = printResultName(o.result);
    if (o.loaded)
        report += QStringLiteral("\ttemplate %1\tlines %2\tfiller lines %3")
                      .arg(o.templateId > 0 ? PrintPipeline::templateLabel(o.templateId) : QStringLiteral("built-in"))
                      .arg(o.lines)
                      .arg(o.fillers);
    if (o.printed())
        report += o.marked ? QStringLiteral("\tmarked printed") : QStringLiteral("\tnot marked printed");
    if (!o.message.isEmpty())
        report += u'\t' + o.message;
    return report;
}

QString documentFormat(const QString& tableFlag, const QString& colName, const QString& fallback)
{
    const QString f = colFormat(tableFlag, colName);
    if (f.isEmpty())
        return fallback;
    return f + QStringLiteral(";-") + f + QStringLiteral("; ");
}

namespace {
const QString kBaseLayout = QStringLiteral("SELECT BaseDw, Row FROM T_Bill_Style WHERE IID = ?");
const QString kBaseLayoutByStyle =
    QStringLiteral("SELECT BaseDw, Row FROM T_Bill_Style WHERE StyleName = ?%1 ORDER BY IID LIMIT 1");

// Within a chain's shop the seeded key names the chain's row, which the
// shop does not read: its own copy is the one that bears the style name.
bool byStyle()
{
    const brix::ShopScope shop = brix::shopScope();
    return shop.active && !shop.regId.isEmpty();
}

rt::Transaction::Query baseLayoutRead(const ShippedTemplate& shipped)
{
    if (!byStyle())
        return {kBaseLayout, {rt::Value(shipped.iid)}};
    const brix::ShopScope shop = brix::shopScope();
    return {kBaseLayoutByStyle.arg(shop.andCond()), shop.bound({rt::Value(shipped.styleName)})};
}
} // namespace

void templateOrBaseLayoutAhead(rt::ReadAhead& ahead, const ShippedTemplate& shipped)
{
    // The row the run prints from is the one whose layout is looked at.
    const TemplateStore store;
    const rt::Transaction::Query row =
        byStyle() ? store.printRowByStyleRead(shipped.styleName) : store.printRowRead(shipped.iid);
    ahead.add(row.sql, row.params);
    const rt::Transaction::Query base = baseLayoutRead(shipped);
    ahead.add(base.sql, base.params);
}

void templateOrBaseLayout(PrintRequest& rq, const ShippedTemplate& shipped)
{
    const TemplateStore store;
    TemplateRow row;
    if (byStyle()) {
        rq.choice = TemplateChoice::ByStyle;
        rq.styleName = shipped.styleName;
        row = store.printRowByStyle(shipped.styleName);
    } else {
        rq.choice = TemplateChoice::Fixed;
        rq.templateId = shipped.iid;
        row = store.printRow(shipped.iid);
    }
    if (row.iid <= 0 || row.layout.status != StoredLayout::Status::Missing)
        return;
    QList<rt::Value> style;
    const rt::Transaction::Query base = baseLayoutRead(shipped);
    if (rt::sqlca().selectInto(base.sql, base.params, style) != 0 || style.size() != 2 || style.at(0).isNull()
        || style.at(0).toString().trimmed().isEmpty())
        return;
    rq.choice = TemplateChoice::BuiltIn;
    rq.builtInLayout = style.at(0).toString().trimmed();
    rq.builtInPageOf = row.iid;
    rq.builtInPage = TemplateGeometry::normalise(row.width, row.height, row.top, row.left, row.moveTop, row.moveLeft);
    bool ok = false;
    const int perPage = style.at(1).isNull() ? 0 : style.at(1).toString().trimmed().toInt(&ok);
    rq.builtInRows = ok ? perPage : 0;
}

bool forceTitleLook(rt::DataStore& grid)
{
    bool ok = false;
    const int y = grid.describe(QStringLiteral("T_Title.Y")).toInt(&ok);
    if (!ok)
        return false;
    const int width = grid.describe(QStringLiteral("T_Title.Width")).toInt();
    const int height = grid.describe(QStringLiteral("T_Title.Height")).toInt();
    grid.modify(QStringLiteral("T_Title.Color = 0"));
    if (height < 80)
        grid.modify(QStringLiteral("T_Title.Height = 100"));
    if (width < 200)
        grid.modify(QStringLiteral("T_Title.Width = 1500"));
    if (y > 500)
        grid.modify(QStringLiteral("T_Title.Y = 100"));
    grid.modify(QStringLiteral("T_Title.Visible = 1"));
    return true;
}

bool markDocumentPrinted(const QString& table, const QString& keyColumn, const rt::Value& key, const QString& mark,
                         bool tell)
{
    rt::Transaction& t = rt::sqlca();
    const QString sql = QStringLiteral("UPDATE %1 SET IsPrint = ? WHERE %2 = ?").arg(table, keyColumn);
    // The mark goes with its commit, one round trip; a document gone
    // meanwhile fails it as a mark that changed nothing did.
    if (rt::UnitOfWork::run(t, [&] { return t.executeLater(sql, {rt::Value(mark), key}, 1, 1) != -1; }))
        return true;
    const QString error = t.sqlErrText();
    if (tell)
        rt::messageBox(gs_msgtitle, QStringLiteral("打印没有成功！") + error, rt::Icon::Exclamation);
    return false;
}

} // namespace bizcore
