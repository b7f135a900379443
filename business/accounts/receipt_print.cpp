#include "business/accounts/receipt_print.h"

#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/sql/transaction.h"

namespace bizcore::accounts {

int receiptTemplate(const TemplatePicker& pick, QString* message)
{
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*), MAX(IID) FROM T_Bill_Style WHERE BillType = ?"),
                               {rt::Value(kinds::Receipt)}, row)
            != 0
        || row.size() != 2) {
        if (message)
            *message = QStringLiteral("打印模板读取没有成功！") + rt::sqlca().sqlErrText();
        return -1;
    }
    if (row.at(0).toLong() == 1)
        return int(row.at(1).toLong());
    PrintRequest rq;
    rq.kind = kinds::Receipt;
    rq.choice = TemplateChoice::Picker;
    rq.pickTemplate = pick;
    return std::max(PrintPipeline::chooseTemplate(rq, message), 0);
}

PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, const TemplatePicker& pick)
{
    QString message;
    const int iid = receiptTemplate(pick, &message);
    PrintOutcome out;
    if (iid <= 0) {
        out.result = iid == 0 ? PrintResult::Cancelled : PrintResult::Failed;
        out.message = message;
        if (iid < 0)
            rt::messageBox(gs_msgtitle, message, rt::Icon::Exclamation);
        return out;
    }
    PrintRequest rq;
    rq.kind = kinds::Receipt;
    rq.choice = TemplateChoice::Fixed;
    rq.templateId = iid;
    rq.retrieveArgs = {rt::Value(billNo)};
    rq.title = rt::Value(f_getkey(rt::Value(QStringLiteral("公司名称"))));
    rq.filler = FillerRule::None;
    rq.marginTop = 0;
    rq.printer = brix::printSetting(QStringLiteral("Printer"), QString());
    rq.paper = QStringLiteral("收据");
    rq.preview = f_getcs(rt::Value(QStringLiteral("42"))) == QStringLiteral("是");
    return PrintPipeline::run(rq, grid);
}

bool designReceipt(const TemplatePicker& pick)
{
    QString message;
    const int iid = receiptTemplate(pick, &message);
    if (iid < 0)
        rt::messageBox(gs_msgtitle, message, rt::Icon::Exclamation);
    if (iid <= 0)
        return false;
    const rt::Value name = TemplateStore().nameOf(iid);
    brix::openByNameOrSay(QStringLiteral("w_edit"), rt::Value(name.isNull() ? QString() : name.toString()));
    return true;
}

} // namespace bizcore::accounts
