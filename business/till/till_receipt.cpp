#include "business/till/till_receipt.h"

#include "business/till/till_settings.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/sql/transaction.h"

namespace bizcore::till {

PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, bool interactive)
{
    PrintOutcome none;
    none.result = PrintResult::Cancelled;
    const QString model = TillSettings::value(QStringLiteral("ModelName"));
    if (model.isEmpty())
        return none;
    QList<rt::Value> row;
    if (rt::sqlca().selectInto(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE ReportDw = ?"), {model}, row) != 0)
        return none;

    PrintRequest rq;
    rq.choice = TemplateChoice::ByName;
    rq.reportDw = model;
    rq.retrieveArgs = {billNo};
    rq.title = TillSettings::value(QStringLiteral("Title"));
    rq.lineKey = QStringLiteral("t_billdetail_iid");
    rq.filler = FillerRule::WholePages;
    rq.formats = {{QStringLiteral("price"), gs_priceformat}, {QStringLiteral("amount"), gs_amountformat}};
    rq.printer = TillSettings::value(QStringLiteral("Printer"));
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"));
    rq.preview = f_getcs(QStringLiteral("42")) == QStringLiteral("是");
    rq.interactive = interactive;
    rq.markPrinted = [billNo, interactive] {
        return markDocumentPrinted(QStringLiteral("T_Bill"), QStringLiteral("BillNO"), billNo, QStringLiteral("1"),
                                   interactive);
    };
    rq.afterPrinted = [interactive] {
        if (interactive && f_getoption(QStringLiteral("32")) == QStringLiteral("是"))
            brix::openByNameOrSay(QStringLiteral("w_sendmsg"), rt::Value(QString()));
    };
    return PrintPipeline::run(rq, grid);
}

} // namespace bizcore::till
