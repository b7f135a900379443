// Printing of the delivery-note editor: the saved note through the document
// print pipeline, configured in delivery_print.cpp, and the print command.
#include "business/delivery/delivery_print.h"
#include "business/delivery/w_bill_edit.h"

#include "client/globals.h"
#include "common/client_settings.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

// 1 when the note printed and was marked printed; 0 otherwise (no template
// chosen, only previewed, a missing or broken template, a failed job).
int w_bill_edit::fu_print(const QString& ls_billno)
{
    bizcore::delivery::DeliveryPrintChoice choice;
    choice.tel = sle_tel->text();
    const bizcore::PrintOutcome out = bizcore::delivery::printDeliveryNote(ls_billno, dw_print->dataStore(), choice);
    return out.printed() && out.marked ? 1 : 0;
}

namespace {

// The company name as the title, shown whatever the template says, black
// and large enough to read, near the top of the page.
void forceTitle(rt::DataStore& grid)
{
    // A template without a title prints without one.
    if (bizcore::forceTitleLook(grid))
        grid.modify(QStringLiteral("t_title.Text=") + rt::writeLayoutValue(gv_reguser, rt::Quote::Single));
}

} // namespace

void w_bill_edit::ue_print()
{
    const int row = dw_bill_m->getRow();
    if (row < 1)
        return;
    // A new note has nothing stored: it prints as the template with its
    // filler lines, and there is no note to mark.
    const QString billNo =
        ii_isnew == 1 ? sle_billno->text().trimmed() : dw_bill_m->getItemString(row, QStringLiteral("billno"));
    using namespace bizcore;
    PrintRequest rq;
    rq.kind = kinds::Delivery;
    rq.choice = TemplateChoice::Picker;
    rq.retrieveArgs = {rt::Value(billNo)};
    rq.jobTitle = jobTitle(QStringLiteral("送货单"), billNo);
    rq.lineKey = QStringLiteral("t_billdetail_iid");
    rq.filler = FillerRule::UpToRow;
    rq.marginTop = 0;
    rq.formats = delivery::noteFormats();
    rq.prepare = forceTitle;
    // The preview prints on the current printer, or where its set-up sends it.
    rq.askPrinter = false;
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"), brix::SettingSource::FileOnly);
    rq.preview = true;
    rq.markPrinted = [billNo] {
        QList<rt::Value> found;
        if (rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE BillNO = ?"), {rt::Value(billNo)},
                                   found)
                == 0
            && !found.isEmpty() && found.first().toLong() == 0)
            return true;
        return markDocumentPrinted(QStringLiteral("T_Bill"), QStringLiteral("BillNO"), rt::Value(billNo));
    };
    PrintPipeline::run(rq, dw_print->dataStore());
}
