/*
 * Describes the quotation list to the shared document list and supplies what differs for
 * quotations: the wording, the delete hooks and the print request. listSpec is an argument to the
 * base constructor, so the table, layout and editor are settled before this class builds anything
 * of its own. Printing runs from ue_print through quotationRequest into the pipeline, with the
 * hidden dw_print as its working grid. Deleting goes through the quotation store by IID, and
 * lockedDeleteReads queues its reads under the same key.
 */
#include "business/orders/w_bill_bj_list.h"

#include "business/menus/item_table_menu.h"
#include "business/orders/quotation_store.h"
#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "frame/list_menu.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

using rt::Value;

namespace {

// Used both by the read-ahead in ue_print and by quotationRequest; the two must name the same
// template, or the answers fetched ahead would not serve the request.
const bizcore::ShippedTemplate kTemplate{72, QStringLiteral("dw_bill_bj_print")};

} // namespace

const rt::EventTable<w_bill_bj_list>& w_bill_bj_list::userEvents()
{
    static const rt::EventTable<w_bill_bj_list> table{
        {"ue_view", &w_bill_bj_list::ue_view},
        {"ue_print", &w_bill_bj_list::ue_print},
        {"ue_sj", &w_bill_bj_list::ue_sj},
    };
    return table;
}

bizcore::DocumentListSpec w_bill_bj_list::listSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("报价管理");
    s.menu = QStringLiteral("m_bill_bj_list");
    s.listLayout = QStringLiteral("dw_bill_bj_brow");
    s.headTable = QStringLiteral("T_Bill_Bj");
    // The period is the day the quotation was recorded, not its date.
    s.dateColumn = QStringLiteral("NDate");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    s.headerSort = false;
    s.editor = QStringLiteral("w_bill_bj_edit");
    // The editor takes this key as a request for a new quotation, not for a stored one.
    s.newParm = QStringLiteral("0");
    s.enterAppendColumn = QStringLiteral("rem");
    s.shortSetCol = true;
    s.doubleClickEdits = false;
    return s;
}

w_bill_bj_list::w_bill_bj_list() : DocumentList(listSpec())
{
    frame::hideToolbarStrip(*this);
    // The list opens centred at its normal size.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    dw_print = new rt::DataWindow(client());
    dw_print->setObjectName(QStringLiteral("dw_print"));
    dw_print->setDataObject(QStringLiteral("dw_bill_bj_print"));
    dw_print->setFocusPolicy(Qt::NoFocus);
    dw_print->hide();
}

void w_bill_bj_list::open()
{
    // The cast gives null for a menu of another type, and the translation is then skipped.
    if (auto* table = qobject_cast<bizcore::ItemTableMenu*>(menu))
        table->translate();
    DocumentList::open();
    // Comes after the base's open, so the global menu name is the title that stays.
    setTitle(gs_menuname);
}

void w_bill_bj_list::translateCaptions() { st_1->setText(f_lang(st_1->text())); }

QString w_bill_bj_list::deleteRefusal() const { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
QString w_bill_bj_list::deleteQuestion() const { return QStringLiteral("您确定要删除当前单据吗？"); }

void w_bill_bj_list::lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead)
{
    for (int row : rows)
        bizcore::quotations::deleteQuotationAhead(unit, ahead, dw_bill->getItem(row, QStringLiteral("iid")).toLong());
}

// The message is written only on failure; on success the caller's text is left as it was.
bool w_bill_bj_list::deleteDocument(int row, QString* message)
{
    const bizcore::StoreOutcome out =
        bizcore::quotations::deleteQuotation(dw_bill->getItem(row, QStringLiteral("iid")).toLong());
    if (out.ok)
        return true;
    *message = out.message;
    return false;
}

void w_bill_bj_list::ue_sj() { bizcore::openDesigner(QStringLiteral("报价单"), bizcore::kinds::Quotation); }

bizcore::PrintRequest w_bill_bj_list::quotationRequest(int row)
{
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    bizcore::PrintRequest rq;
    rq.kind = bizcore::kinds::Quotation;
    // While its template holds no layout: the built-in one its row names.
    bizcore::templateOrBaseLayout(rq, kTemplate);
    rq.retrieveArgs = {Value(billNo)};
    rq.jobTitle = bizcore::jobTitle(QStringLiteral("报价单"), billNo);
    rq.lineKey = QStringLiteral("t_billbjdetail_iid");
    rq.filler = bizcore::FillerRule::ByRows;
    rq.traditional = gi_isprintbig == 1;
    // A printer set in printChoice wins; otherwise the stored setting is used, which may itself be
    // empty.
    rq.printer =
        printChoice.printer.isEmpty() ? brix::printSetting(QStringLiteral("Printer"), QString()) : printChoice.printer;
    rq.paper = QStringLiteral("送货单");
    rq.preview = printChoice.preview != 0;
    // Only a job that printed marks the quotation, in the database and its row.
    rq.markPrinted = [this, billNo, iid] {
        // The database is marked first; if that fails, the row keeps its old state and the list
        // never shows a mark the table lacks.
        if (!bizcore::markDocumentPrinted(QStringLiteral("T_Bill_Bj"), QStringLiteral("BillNO"), Value(billNo)))
            return false;
        // Looks the row up again by IID instead of using the row the request was built from, since
        // row numbers can change before the job ends. With no match the grid is left alone.
        for (int r = 1; r <= dw_bill->rowCount(); ++r)
            if (dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid) {
                dw_bill->setItem(r, QStringLiteral("isprint"), Value(QStringLiteral("1")));
                // The table already holds the mark, so the value just set must not remain as a
                // pending change.
                dw_bill->resetUpdate();
            }
        return true;
    };
    return rq;
}

void w_bill_bj_list::ue_print()
{
    const int row = currentRow();
    // Rows count from 1, so a smaller number means no current row; lastPrint then keeps the
    // outcome of the print before.
    if (row < 1)
        return;
    // The template's row and the built-in layout it may name, in one round
    // trip; the answers serve the request.
    rt::ReadAhead ahead(rt::sqlca());
    bizcore::templateOrBaseLayoutAhead(ahead, kTemplate);
    ahead.send();
    lastPrint = bizcore::PrintPipeline::run(quotationRequest(row), dw_print->dataStore());
}
