/*
 * Sets up the generic document list for waybills: listSpec names the table, layouts and editor,
 * and the constructor hands it to the base class. The small overrides supply the wording and the
 * delete call. Most of the work is in ue_print, which first settles the rows and the printer, then
 * sends the template reads together and runs one print job per row. The hidden grid dw_print lends
 * its data store to the printer prompt and to each job.
 */
#include "business/delivery/w_bill_exp_list.h"

#include "business/delivery/waybill_store.h"
#include "business/documents/list_number.h"
#include "runtime/platform/traditional/traditional.h"

#include "business/documents/print_pipeline.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "common/client_settings.h"
#include "common/f_print.h"
#include "frame/list_menu.h"
#include "runtime/app/classregistry.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using rt::Value;

namespace {

bizcore::DocumentListSpec listSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("快递单管理");
    s.menu = QStringLiteral("m_bill_exp_list");
    s.listLayout = QStringLiteral("dw_bill_exp_brow");
    s.headTable = QStringLiteral("T_Bill_Exp");
    s.dateColumn = QStringLiteral("NDate");
    s.editor = QStringLiteral("w_bill_exp");
    // Waybill keys are whole numbers above 0, so "0" names no stored waybill and the editor starts
    // a new one.
    s.newParm = QStringLiteral("0");
    s.dateRange = true;
    s.dateRangeCaption = QStringLiteral("开单日期：");
    s.headerSort = false;
    s.refreshAfterEdit = true;
    return s;
}

} // namespace

const rt::EventTable<w_bill_exp_list>& w_bill_exp_list::userEvents()
{
    // Built on the first call and kept, so the returned reference stays valid for each window of
    // the class.
    static const rt::EventTable<w_bill_exp_list> table{{"ue_print", &w_bill_exp_list::ue_print},
                                                       {"ue_view", &w_bill_exp_list::ue_view},
                                                       {"ue_sj", &w_bill_exp_list::ue_sj},
                                                       {"ue_sk", &w_bill_exp_list::ue_sk}};
    return table;
}

w_bill_exp_list::w_bill_exp_list() : DocumentList(listSpec())
{
    frame::hideToolbarStrip(*this);
    // Clears only the maximized bit and leaves the other state bits alone; the fixed size below is
    // meant for a normal window.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    resizeUnits(4686, 2416);
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Grid, "dw_print", "dw_exp_01", 1733, 1116, 686, 400, 0, Hidden},
    };
    rt::ControlSet(this, client(), controls).bind("dw_print", dw_print);
}

void w_bill_exp_list::translateCaptions() { st_1->setText(f_lang(st_1->text())); }

QString w_bill_exp_list::deleteRefusal() const { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }

QString w_bill_exp_list::deleteQuestion() const { return QStringLiteral("您确定要删除当前单据吗？"); }

bool w_bill_exp_list::deleteDocument(int row, QString* message)
{
    return bizcore::waybill::deleteWaybill(dw_bill->getItem(row, QStringLiteral("iid")).toLong(), message);
}

void w_bill_exp_list::ue_print()
{
    // Emptied before the early returns, so a run that ends without printing does not leave the
    // previous run's templates here.
    printedTemplates.clear();
    // Takes in a cell still being edited, so that a tick just made is counted by tickedRows.
    dw_bill->acceptText();
    const int current = currentRow();
    if (current < 1)
        return;
    QList<int> rows = tickedRows();
    if (rows.isEmpty()) {
        // With nothing ticked, the current row is ticked and printed alone. The tick is set in the
        // list itself and is not taken off here afterwards.
        dw_bill->setItem(current, spec().tickColumn, Value(1));
        dw_bill->acceptText();
        rows << current;
    }
    // The waybill printer, or the one chosen once for the whole run.
    QString printer = brix::printSetting(QStringLiteral("ExpPrinter"), QString());
    if (printer.isEmpty()) {
        DataStorePrintGrid job(dw_print->dataStore());
        // An answer of 0 ends the run before the first job. Otherwise the chosen name is read back
        // from the same data store and given to each job.
        if (askJobPrinter(job) == 0)
            return;
        printer = dw_print->dataStore().describe(QStringLiteral("DataWindow.Print.PrinterName"));
    }
    bizcore::TemplateStore store;
    auto formOf = [this](int row) { return dw_bill->getItemString(row, QStringLiteral("billtype")).trimmed(); };
    // The waybills' own templates read together, and the first one for a
    // waybill whose own is gone; each job then reads its waybill.
    rt::ReadAhead forms(rt::sqlca());
    // Three ticked rows make four reads: the fallback template plus one per row, even when two
    // rows share a template.
    QList<rt::Transaction::Query> reads{store.firstWaybillRead()};
    for (int row : rows)
        reads << store.printRowByKindAndNameRead(bizcore::kinds::Waybill, formOf(row));
    for (const rt::Transaction::Query& q : reads)
        forms.add(q.sql, q.params);
    forms.send();
    for (int row : rows) {
        // Each in the template it was made with; one whose template is gone
        // in the first waybill template.
        bizcore::PrintRequest rq;
        rq.kind = bizcore::kinds::Waybill;
        // A row without an id above 0 means that the waybill's template was not found; the next
        // choices are the first waybill template and then the built-in layout.
        if (const bizcore::TemplateRow own = store.printRowByKindAndName(rq.kind, formOf(row)); own.iid > 0) {
            rq.choice = bizcore::TemplateChoice::KindAndName;
            rq.reportDw = formOf(row);
        } else if (const int first = store.firstWaybill(); first > 0) {
            rq.choice = bizcore::TemplateChoice::Fixed;
            rq.templateId = first;
        } else {
            rq.choice = bizcore::TemplateChoice::BuiltIn;
            rq.builtInLayout = QStringLiteral("dw_exp_01");
        }
        rq.retrieveArgs = {dw_bill->getItem(row, QStringLiteral("iid"))};
        rq.filler = bizcore::FillerRule::None;
        rq.marginTop = 0;
        // Describe answers "!" for an object the layout does not have, so p_back is hidden only in
        // templates that contain it.
        rq.prepare = [](rt::DataStore& grid) {
            if (grid.describe(QStringLiteral("p_back.Visible")) != QLatin1String("!"))
                grid.modify(QStringLiteral("p_back.Visible='0'"));
        };
        rq.printer = printer;
        rq.paper = QStringLiteral("快递单");
        rq.jobTitle =
            bizcore::jobTitle(QStringLiteral("快递单"), dw_bill->getItemString(row, QStringLiteral("billno")));
        rq.preview = false;
        const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(rq, dw_print->dataStore());
        // A job that did not print adds no id, and the loop goes on with the next row: three rows
        // with one failure leave two ids.
        if (out.printed())
            printedTemplates << out.templateId;
    }
}

int w_bill_exp_list::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    return bizcore::listGetNo(ls_rtnbillno, ls_rtnshowno);
}

QString w_bill_exp_list::fu_gbtobig(const QString& ls_src) { return rt::toTraditional(ls_src); }
