/*
 * Turns a note number and the caller's choices into a PrintRequest and hands it to the print
 * pipeline. printDeliveryNote first makes sure that the note is stored, then deliveryNoteRequest
 * gathers options, formats and printer settings. Marking the note and opening the text-message
 * dialog travel in the request as callbacks. linesLeftOut stands apart: it asks by dialog which
 * lines to omit and returns their keys.
 */
#include "business/delivery/delivery_print.h"
#include "business/templates/column_settings.h"

#include "client/globals.h"
#include "common/client_settings.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/sql/transaction.h"

namespace bizcore::delivery {

namespace {

bool isYes(const QString& optionId) { return f_getoption(rt::Value(optionId)) == u"是"; }

// Option 26 is read straight from the table, as the direct mode always was.
const QString kDirectMode = QStringLiteral("SELECT KeyData FROM T_Sys_Option WHERE IID = '26'");
bool directMode()
{
    QList<rt::Value> row;
    // A failed read, no row, a null and any text other than "是" all count as off; the template
    // then goes by the settings.
    if (rt::sqlca().selectInto(kDirectMode, {}, row) != 0)
        return false;
    return !row.isEmpty() && !row.first().isNull() && row.first().toString() == u"是";
}

} // namespace

QString dispatchMessage(const QString& tel)
{
    return tel + QStringLiteral("|您好，您的货物已经发出，请注意查收，谢谢！ --") + gv_reguser + QStringLiteral("  ")
        + rt::format(rt::Value(f_getdate()), QStringLiteral("yyyy-mm-dd hh:mm"));
}

QList<std::pair<QString, QString>> noteFormats()
{
    const QString amount = documentFormat(QStringLiteral("2"), QStringLiteral("Amount"), kAmountFormat);
    return {{QStringLiteral("price"), documentFormat(QStringLiteral("2"), QStringLiteral("Price"), kPriceFormat)},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("s_amount"), amount}};
}

PrintRequest deliveryNoteRequest(const QString& billNo, const DeliveryPrintChoice& choice)
{
    // The options and formats it reads, in one round trip.
    rt::ReadAhead ahead(rt::sqlca());
    // What is queued here has to match what is read below: option 26, the two formats of
    // noteFormats() and options 27, 42 and 32. A read added below needs its entry here to share
    // the round trip.
    ahead.add(kDirectMode);
    colFormatAhead(ahead, QStringLiteral("2"), QStringLiteral("Price"));
    colFormatAhead(ahead, QStringLiteral("2"), QStringLiteral("Amount"));
    for (const char* option : {"27", "42", "32"})
        optionAhead(ahead, rt::Value(QString::fromLatin1(option)));
    ahead.send();
    PrintRequest rq;
    rq.kind = kinds::Delivery;
    rq.templateId = 1;
    rq.retrieveArgs = {rt::Value(billNo)};
    rq.jobTitle = jobTitle(QStringLiteral("送货单"), billNo);
    rq.interactive = choice.interactive;
    rq.pickTemplate = choice.pickTemplate;
    // Captures copies, because the callback is kept in the request and runs after this function
    // has returned, when choice may be gone.
    rq.markPrinted = [billNo, tell = choice.interactive] {
        return markDocumentPrinted(QStringLiteral("T_Bill"), QStringLiteral("BillNO"), rt::Value(billNo),
                                   QStringLiteral("1"), tell);
    };
    // The caller's template wins over option 26: styleId 5 gives template 5 with the full settings
    // below, even when the option is "是".
    if (choice.styleId > 0) {
        rq.choice = TemplateChoice::Fixed;
        rq.templateId = choice.styleId;
    } else if (directMode()) {
        rq.choice = TemplateChoice::Fixed;
        rq.direct = true;
        // Title, line key, filler, formats, paper, preview and text message keep the request's
        // defaults. The mark callback is already set above, so a direct print carries it too.
        return rq;
    } else {
        rq.choice = TemplateChoice::FromSettings;
    }
    rq.title = rt::Value(gv_reguser);
    rq.lineKey = QStringLiteral("t_billdetail_iid");
    rq.filler = FillerRule::WholePages;
    rq.formats = noteFormats();
    rq.traditional = choice.traditional || isYes(QStringLiteral("27"));
    rq.printer = choice.printer.isEmpty() ? brix::printSetting(QStringLiteral("Printer"), QString()) : choice.printer;
    rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"));
    rq.preview = isYes(QStringLiteral("42"));
    if (choice.interactive && isYes(QStringLiteral("32"))) {
        const QString tel = choice.tel;
        // The text is built when the callback runs, so the time in it is that of the dispatch and
        // not of the request.
        rq.afterPrinted = [tel] {
            brix::openByNameOrSay(QStringLiteral("w_sendmsg"), rt::Value(dispatchMessage(tel)));
        };
    }
    return rq;
}

PrintOutcome printDeliveryNote(const QString& billNo, rt::DataStore& grid, const DeliveryPrintChoice& choice)
{
    QList<rt::Value> row;
    // Asked before the request is built, so that an unknown number never reaches the pipeline. 100
    // means no such row; any other non-zero code is a database error, whose text is added to the
    // message.
    const int rc =
        rt::sqlca().selectInto(QStringLiteral("SELECT BillNO FROM T_Bill WHERE BillNO = ?"), {rt::Value(billNo)}, row);
    if (rc != 0) {
        PrintOutcome out;
        out.message = rc == 100 ? QStringLiteral("没有找到送货单%1，没有打印！").arg(billNo)
                                : QStringLiteral("打印没有成功！") + rt::sqlca().sqlErrText();
        // The message stays in the outcome either way, so a caller without message boxes can still
        // report it.
        if (choice.interactive)
            rt::messageBox(gs_msgtitle, out.message, rt::Icon::Exclamation);
        return out;
    }
    return PrintPipeline::run(deliveryNoteRequest(billNo, choice), grid);
}

QSet<qint64> linesLeftOut(const QString& parm)
{
    QSet<qint64> keys;
    if (f_getkey(rt::Value(QStringLiteral("打印项目可选"))) != u"是")
        return keys;
    rt::openWithParm(QStringLiteral("w_bill_print_select"), rt::Value(parm));
    const QString answer = rt::message().stringParm.isNull() ? QString() : rt::message().stringParm.toString();
    // Pieces that are not whole numbers are skipped and repeated keys fold into one: "12,,x,12"
    // gives just 12.
    for (const QString& piece : answer.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 key = piece.toLongLong(&ok);
        if (ok)
            keys.insert(key);
    }
    return keys;
}

} // namespace bizcore::delivery
