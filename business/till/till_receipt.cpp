/*
 * Turns the till's settings and options into a PrintRequest and hands it to the print pipeline
 * with the receipt grid. takeReceiptFormats has to run before printReceipt, which copies the two
 * global formats into the request as they are at that moment. upgradeSeededReceipt stands apart
 * from printing: it offers the current built-in layout to the template store in place of a
 * formerly seeded one.
 */
#include "business/till/till_receipt.h"

#include "business/templates/column_settings.h"
#include "business/templates/template_store.h"
#include "business/till/till_settings.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/dw/layoutregistry.h"
#include "runtime/sql/transaction.h"

namespace bizcore::till {

PrintOutcome printReceipt(const QString& billNo, rt::DataStore& grid, bool interactive)
{
    PrintOutcome none;
    none.result = PrintResult::Cancelled;
    // A receipt asked for and not printed is said, with why.
    auto notPrinted = [&](const QString& why) {
        // The message is kept in the outcome even when no box is shown, so a caller that prints
        // without interaction can still report it.
        none.message = why;
        if (interactive)
            rt::messageBox(gs_msgtitle, why, rt::Icon::Exclamation);
        return none;
    };
    const QString model = TillSettings::value(QStringLiteral("ModelName"));
    if (model.isEmpty())
        return notPrinted(f_lang(QStringLiteral("没有设置小票模板，小票没有打印！")));
    QList<rt::Value> row;
    // Any result but 0 stops here, a failed read as well as a missing row. The name is added to
    // the message so that the user can see which template was looked for.
    if (rt::sqlca().selectInto(QStringLiteral("SELECT IID FROM T_Bill_Style WHERE ReportDw = ?"), {model}, row) != 0)
        return notPrinted(f_lang(QStringLiteral("小票模板不存在，小票没有打印！")) + QStringLiteral("（") + model
                          + QStringLiteral("）"));

    PrintRequest rq;
    rq.choice = TemplateChoice::ByName;
    rq.reportDw = model;
    rq.retrieveArgs = {billNo};
    rq.jobTitle = jobTitle(QStringLiteral("小票"), billNo);
    rq.title = TillSettings::value(QStringLiteral("Title"));
    rq.lineKey = QStringLiteral("t_billdetail_iid");
    rq.filler = FillerRule::WholePages;
    rq.formats = {{QStringLiteral("price"), gs_priceformat}, {QStringLiteral("amount"), gs_amountformat}};
    rq.printer = TillSettings::value(QStringLiteral("Printer"));
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"));
    rq.preview = f_getcs(QStringLiteral("42")) == QStringLiteral("是");
    rq.interactive = interactive;
    // Handed over as a callback so that the pipeline decides when the sale is marked; marking it
    // here would also count a cancelled print. The bill number is captured by value.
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

bool upgradeSeededReceipt()
{
    // Without a built-in layout there is nothing to upgrade, which counts as success.
    std::optional<QString> current = rt::LayoutRegistry::instance().find(QStringLiteral("dw_pos_receipt"));
    if (!current)
        return true;
    // Stored as the seed holds it: one line end at its end.
    while (current->endsWith(u'\n'))
        current->chop(1);
    current->append(u'\n');
    // The layouts seeded before, by their SHA-1.
    static const QStringList former{QStringLiteral("7661b3c2f7fb6d556294cf1e430b3911f145bdcb"),
                                    QStringLiteral("722c9051a4a7e046100e6f8c0170677075f2c3eb")};
    return TemplateStore().upgradeSeeded(QStringLiteral("POS小票"), former, *current);
}

void takeReceiptFormats()
{
    // The formats come from the settings of the sale lines, so a change to them shows on receipts
    // after the next call.
    gs_priceformat = colFormat(QStringLiteral("2"), QStringLiteral("Price"), QStringLiteral("########0.00"));
    // A quantity in the quantity's line format, as a delivery note prints
    // it, never the money's; without one, with the decimals it has.
    gs_amountformat = documentFormat(QStringLiteral("2"), QStringLiteral("Amount"), QString());
}

} // namespace bizcore::till
