/*
 * Lists the stored documents of one stock kind and lets the user view, print or delete them.
 * listSpec describes the list to the DocumentList base, which calls back into the overrides here
 * for captions and the stages of a delete. Viewing passes the row's id as text to the kind's
 * editor window, while printing and the stock test work by document number. Deleting goes through
 * three overrides: lockedDeleteReads prepares the reads, checkDelete judges the ticked rows as one
 * set, and deleteDocument removes a single one.
 */
#include "business/stock/stock_document_list.h"

#include "business/documents/opened_from_row.h"
#include "business/documents/print_pipeline.h"
#include "business/stock/recalcset.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layouttext.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

namespace bizcore {

namespace {

// Differences between kinds come in through the arguments; the rest is the same for every stock
// list.
DocumentListSpec listSpec(const StockKind& kind, const QString& title, const QString& menu, const QString& editor)
{
    DocumentListSpec s;
    s.title = title;
    s.menu = menu;
    s.listLayout = kind.listLayout;
    s.headTable = kind.headTable;
    s.dateColumn = QStringLiteral("NDate");
    s.yearColumn = QStringLiteral("NYear");
    s.monthColumn = QStringLiteral("NMonth");
    s.editor = editor;
    // The editor's open takes \"0\" as a new document, and ue_view sends an id in the same
    // parameter.
    s.newParm = QStringLiteral("0");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    s.headerSort = false;
    s.shortSetCol = true;
    // Viewing is the menu's: a double click on a row opens nothing.
    s.doubleClickEdits = false;
    return s;
}

} // namespace

const rt::EventTable<StockDocumentList>& StockDocumentList::userEvents()
{
    static const rt::EventTable<StockDocumentList> table{
        {"ue_view", &StockDocumentList::ue_view},
        {"ue_print", &StockDocumentList::ue_print},
    };
    return table;
}

// The kind is held by reference and must outlive the list.
StockDocumentList::StockDocumentList(const StockKind& kind, const QString& title, const QString& menu,
                                     const QString& editor)
    : DocumentList(listSpec(kind, title, menu, editor)), m_kind(kind)
{
    frame::hideToolbarStrip(*this);
    // The list opens as a window of its normal size.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // This grid and the next are children of the client area, so Qt deletes them with it. They are
    // hidden and only hold data.
    dw_bill_det = new rt::DataWindow(client());
    dw_bill_det->setObjectName(QStringLiteral("dw_bill_det"));
    dw_bill_det->setDataObject(kind.lineLayout);
    dw_bill_det->hide();
    dw_print = new rt::DataWindow(client());
    dw_print->setObjectName(QStringLiteral("dw_print"));
    dw_print->setDataObject(kind.printLayout);
    dw_print->hide();
}

void StockDocumentList::open()
{
    // The base goes first, so the title set below is the one that stays. A blank menu name keeps
    // the title from the spec.
    DocumentList::open();
    // The desk entry that opened the list names it.
    if (!gs_menuname.trimmed().isEmpty())
        setTitle(f_lang(gs_menuname));
}

void StockDocumentList::translateCaptions()
{
    st_1->setText(f_lang(st_1->text()));
    // The states show through their code tables in the interface language;
    // the grid keeps the stored codes.
    if (gv_lang == QLatin1String("1"))
        return;
    // Code tables are translated in the layout itself, so the stored codes in the rows are not
    // touched.
    for (const char* column : {"billstatus", "isprint", "ischeck"}) {
        const QString name = QString::fromLatin1(column);
        const QString values = dw_bill->describe(name + QStringLiteral(".values"));
        // describe answers \"!\" for an unknown column or property and \"?\" for no single value.
        // Neither is a code table, so the column is skipped.
        if (values.isEmpty() || values == QStringLiteral("!") || values == QStringLiteral("?"))
            continue;
        QString translated;
        // An entry is its text, a tab and its code, and a slash ends it. For
        // \"Yes<tab>1/No<tab>0/\" the first entry has its tab at 3, so \"Yes\" is translated and
        // \"<tab>1\" is put back as it was. An entry without a tab is kept whole.
        for (const QString& entry : values.split(u'/', Qt::SkipEmptyParts)) {
            const int tab = entry.indexOf(u'\t');
            translated += tab < 0 ? entry + u'/' : f_lang(entry.left(tab)) + entry.mid(tab) + u'/';
        }
        // The table is written back as one quoted value, so quotes inside a translation must go
        // through writeLayoutValue.
        dw_bill->modify(name + QStringLiteral(".values=") + rt::writeLayoutValue(translated, rt::Quote::Double));
    }
}

void StockDocumentList::ue_view()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    // A named object, so that it is still alive while the editor is being opened on the next line.
    const bizcore::OpenedFromRow from(dw_bill->dataStore(), row, iid);
    rt::openWithParm(spec().editor, rt::Value(QString::number(iid)));
}

void StockDocumentList::ue_print()
{
    const int row = currentRow();
    if (row < 1)
        return;
    // Number and id are read before printing, because the row index may no longer fit once the
    // preview has closed.
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    PrintRequest rq;
    rq.choice = TemplateChoice::BuiltIn;
    rq.builtInLayout = m_kind.printLayout;
    rq.retrieveArgs = {rt::Value(billNo)};
    rq.filler = FillerRule::None;
    rq.printer = printer;
    rq.paper = QStringLiteral("送货单");
    rq.jobTitle = jobTitle(m_kind.name, billNo);
    rq.preview = preview;
    // Captures by reference, so it may only be called before this method returns.
    rq.markPrinted = [&] { return markDocumentPrinted(m_kind.headTable, QStringLiteral("BillNO"), rt::Value(billNo)); };
    const PrintOutcome out = PrintPipeline::run(rq, dw_print->dataStore());
    // Without a mark, for instance when nothing was printed, the row keeps its state.
    if (!out.marked)
        return;
    // The mark shows at once; the list is not read again. The row is found
    // by its key: the preview may have let the list change.
    for (int r = 1; r <= dw_bill->rowCount(); ++r)
        if (dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid)
            dw_bill->setItem(r, QStringLiteral("isprint"), rt::Value(QStringLiteral("1")));
}

void StockDocumentList::lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead)
{
    // Gathers the numbers in the order of the rows, just as checkDelete does, so that both ask for
    // the same stock read.
    QStringList numbers;
    for (int row : rows) {
        numbers << dw_bill->getItemString(row, QStringLiteral("billno"));
        removeStockDocumentAhead(m_kind, unit, ahead, dw_bill->getItem(row, QStringLiteral("iid")).toLong(),
                                 numbers.last());
    }
    // The stock test's read (checkDelete's), after the rows are locked.
    UnitWrites::of(unit).readAfterLock(stockDeleteRead(m_kind, numbers));
}

// All ticked documents are tested together in one call, so their joint effect on the stock can be
// judged, not each one by itself.
bool StockDocumentList::checkDelete(const QList<int>& rows, brix::ShopUnit& unit, QString* message)
{
    QStringList numbers;
    for (int row : rows)
        numbers << dw_bill->getItemString(row, QStringLiteral("billno"));
    return testStockDelete(m_kind, numbers, UnitWrites::of(unit), message);
}

// message is written only on failure and must then point to a string. The result tells the base
// whether this row's document is gone.
bool StockDocumentList::deleteDocument(int row, QString* message)
{
    const StoreOutcome out = removeStockDocument(m_kind, dw_bill->getItem(row, QStringLiteral("iid")).toLong());
    if (!out.ok)
        *message = out.message;
    return out.ok;
}

} // namespace bizcore
