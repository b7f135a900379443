/*
 * Chooses a receipt template and either prints a receipt on it or opens it in the designer. The
 * choice is described once, in receiptChoice(), and shared by the read-ahead, the selection and
 * the designer. printReceipt() goes in two stages: it settles the template first, then runs the
 * pipeline with that template fixed.
 */
#include "business/accounts/receipt_print.h"

#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"

namespace bizcore::accounts {

namespace {

PrintRequest receiptChoice(const TemplatePicker& pick)
{
    PrintRequest rq;
    rq.kind = kinds::Receipt;
    rq.choice = TemplateChoice::OnlyOrPicker;
    rq.pickTemplate = pick;
    return rq;
}

} // namespace

int receiptTemplate(const TemplatePicker& pick, QString* message)
{
    QString why;
    const int iid = PrintPipeline::chooseTemplate(receiptChoice(pick), &why);
    if (iid < 0 && !why.isEmpty()) {
        if (message)
            *message = why;
        return -1;
    }
    // A negative result without a reason counts as no choice and becomes 0; a template key such as
    // 12 passes unchanged.
    return std::max(iid, 0);
}

PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, const TemplatePicker& pick)
{
    // The kind's templates and the options the receipt prints with, in one
    // round trip.
    rt::ReadAhead ahead(rt::sqlca());
    // Queued with the same request that receiptTemplate() uses below; send() must come before
    // those reads for them to profit from the single trip.
    PrintPipeline::chooseAhead(receiptChoice(pick), ahead);
    keyAhead(ahead, rt::Value(QStringLiteral("公司名称")));
    optionAhead(ahead, rt::Value(QStringLiteral("42")));
    ahead.send();
    QString message;
    const int iid = receiptTemplate(pick, &message);
    PrintOutcome out;
    if (iid <= 0) {
        // Zero means the user chose nothing and ends silently; a negative value is a failure and
        // is also shown in a message box.
        out.result = iid == 0 ? PrintResult::Cancelled : PrintResult::Failed;
        out.message = message;
        if (iid < 0)
            rt::messageBox(gs_msgtitle, message, rt::Icon::Exclamation);
        return out;
    }
    PrintRequest rq;
    rq.kind = kinds::Receipt;
    // Fixed to the key just chosen, so the pipeline does not have to choose a template again.
    rq.choice = TemplateChoice::Fixed;
    rq.templateId = iid;
    rq.retrieveArgs = {rt::Value(billNo)};
    rq.title = rt::Value(f_getkey(rt::Value(QStringLiteral("公司名称"))));
    rq.filler = FillerRule::None;
    rq.marginTop = 0;
    rq.printer = brix::printSetting(QStringLiteral("Printer"), QString());
    rq.paper = QStringLiteral("收据");
    rq.jobTitle = jobTitle(QStringLiteral("收据"), billNo);
    rq.preview = f_getcs(rt::Value(QStringLiteral("42"))) == QStringLiteral("是");
    return PrintPipeline::run(rq, grid);
}

bool designReceipt(const TemplatePicker& pick) { return PrintPipeline::design(receiptChoice(pick)) > 0; }

} // namespace bizcore::accounts
