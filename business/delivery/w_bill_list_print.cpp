#include "business/delivery/w_bill_list.h"

#include "business/documents/print_pipeline.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"

#include <QSet>

using rt::Value;

bizcore::PrintRequest w_bill_list::noteRequest(int row, const bizcore::delivery::DeliveryPrintChoice& choice)
{
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    bizcore::PrintRequest rq = bizcore::delivery::deliveryNoteRequest(billNo, choice);
    // The list prints the note as stored, with no text message after it.
    rq.traditional = false;
    rq.afterPrinted = {};
    // The list row shows the mark as soon as the note's own job printed.
    const auto mark = rq.markPrinted;
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    rq.markPrinted = [this, mark, iid] {
        if (mark && !mark())
            return false;
        for (int r = 1; r <= dw_bill->rowCount(); ++r) {
            if (dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid) {
                dw_bill->setItem(r, QStringLiteral("isprint"), Value(QStringLiteral("1")));
                dw_bill->resetUpdate();
            }
        }
        return true;
    };
    return rq;
}

void w_bill_list::ue_print()
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    // Whether lines may be left out goes with the print's options.
    rt::ReadAhead along(rt::sqlca());
    keyAhead(along, Value(QStringLiteral("打印项目可选")));
    along.sendWithNextTrip();
    bizcore::PrintRequest rq = noteRequest(row, printChoice);
    // The list asks for the template whenever it does not print direct,
    // whatever "IsDefault" tells the editor.
    if (rq.choice == bizcore::TemplateChoice::FromSettings)
        rq.choice = bizcore::TemplateChoice::Picker;
    // Direct: top 30 and bottom 0, the layout's own sides; else no margins.
    if (rq.direct)
        rq.layoutSideMargins = true;
    else
        rq.marginTop = 0;
    // The lines the user leaves out go after the note is read, before it
    // prints; nothing is deleted in the database.
    rq.fill = [billNo](rt::DataStore& grid) {
        grid.setTransObject(rt::sqlca());
        if (grid.retrieve(Value(billNo)) < 0)
            return -1;
        const QSet<qint64> out = bizcore::delivery::linesLeftOut(printSelectParm(billNo));
        for (int r = grid.rowCount(); r >= 1; --r)
            if (out.contains(grid.getItem(r, QStringLiteral("t_billdetail_iid")).toLong()))
                grid.rowsDiscard(r, r, rt::Buffer::Primary);
        return grid.rowCount();
    };
    // The lines' choice's switch goes with the note's lines.
    rq.fillReads = [](rt::ReadAhead& ahead) { keyAhead(ahead, Value(QStringLiteral("打印项目可选"))); };
    bizcore::PrintPipeline::run(rq, dw_print->dataStore());
}

void w_bill_list::ue_mprint()
{
    const QList<int> ticked = tickedRows();
    // A batch is the ticked notes: with none there is nothing to choose a
    // template for.
    if (ticked.isEmpty()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("请先选择一张单据！")));
        return;
    }
    // One template for the batch, chosen once.
    bizcore::PrintRequest first = bizcore::delivery::deliveryNoteRequest(QString(), printChoice);
    // The batch always asks, and prints through the template's regular path.
    if (first.direct || first.choice == bizcore::TemplateChoice::FromSettings)
        first.choice = bizcore::TemplateChoice::Picker;
    const int styleId = bizcore::PrintPipeline::chooseTemplate(first);
    if (styleId <= 0)
        return;
    gv_styleid = styleId;
    // The printer is settled once: the one set up for the first note takes
    // the rest.
    QString printer = printChoice.printer;
    bool settled = false;
    for (int row : ticked) {
        bizcore::delivery::DeliveryPrintChoice choice = printChoice;
        choice.styleId = styleId;
        choice.printer = printer;
        bizcore::PrintRequest rq = noteRequest(row, choice);
        if (settled)
            rq.askPrinter = false;
        rq.marginTop = 0;
        rq.preview = false;
        // A short note is filled up to one page, a longer one not.
        rq.filler = bizcore::FillerRule::UpToRow;
        dw_bill->setRow(row);
        const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(rq, dw_print->dataStore());
        if (printer.isEmpty()) {
            const QString used =
                dw_print->dataStore().describe(QStringLiteral("rizazarori.print.printername")).trimmed();
            if (!used.isEmpty() && used != u"!" && used != u"?")
                printer = used;
        }
        settled = true;
        // A failed or cancelled job, or a mark that could not be set, ends
        // the batch.
        if (out.result == PrintResult::Failed || out.result == PrintResult::Cancelled || (out.printed() && !out.marked))
            return;
    }
}
