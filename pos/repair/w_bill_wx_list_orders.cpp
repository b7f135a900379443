/*
 * Carries the repair list's commands: opening waybills, finding, placing spare columns, and
 * marking, printing, importing and exporting production orders. The check, uncheck and payment
 * commands pass through markProduction and act on the current row, while batch printing walks the
 * ticked rows. A mark goes to storage first and into the grid afterwards, so the list shows it
 * only once it is stored. Printing and export both fill their grid with fillProductionOrder and
 * share the store of dw_print as working space.
 */
#include "business/documents/authorisation.h"
#include "business/documents/document_list.h"
#include "business/documents/number_service.h"
#include "business/documents/print_pipeline.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "pos/repair/production_order.h"
#include "pos/repair/w_bill_wx_list.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/app/classregistry.h"
#include "runtime/core/clock.h"
#include "runtime/core/paths.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/workbook/workbook_reader.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QDir>
#include <QFileInfo>

using rt::Value;

namespace pos {

namespace {

const QString kProduction = QStringLiteral("生产单");

} // namespace

// --- commands of the list itself ----------------------------------------------

QList<int> w_bill_wx_list::chosenRows() const
{
    // Rows count from 1, and without a current row the answer is empty even if some rows are
    // ticked. With row 3 current, ticks on rows 2 and 5 give 2 and 5; with no ticks the answer is
    // row 3 alone.
    const int current = currentRow();
    if (current < 1)
        return {};
    const QList<int> ticked = tickedRows();
    return ticked.isEmpty() ? QList<int>{current} : ticked;
}

void w_bill_wx_list::ue_exp()
{
    const QList<int> rows = chosenRows();
    // The waybill window is opened by its name, so the name is looked up first; where it is not
    // registered the command ends without a message.
    if (rows.isEmpty() || !rt::ClassRegistry::global().findClass(QStringLiteral("w_bill_exp")))
        return;
    // The waybill window takes waybill keys. A repair order has no waybill
    // of its own, so each opens as "0": a new waybill.
    QStringList keys;
    // Just the number of chosen rows matters here: three rows give "0,0,0".
    for (int i = 0; i < rows.size(); ++i)
        keys << QStringLiteral("0");
    rt::openWithParm(QStringLiteral("w_bill_exp"), Value(keys.join(u',')));
}

void w_bill_wx_list::ue_find()
{
    // The message is shared by all windows. Clearing it keeps an earlier window's answer from
    // being read as the answer to this find.
    rt::message().clear();
    rt::openWithObject(QStringLiteral("w_bill_find"), bizcore::FindFor{QStringLiteral("T_Bill_Wx"), QStringLiteral("13")}, this);
    // The delivery notes' conditions do not apply to repair orders: a
    // confirmed find brings the list back to its beginning.
    const bizcore::ListFind* find = rt::message().object<bizcore::ListFind>();
    const Value text = rt::message().stringParm;
    // When the find window leaves an object, its cancelled flag alone decides, so a confirmed find
    // with empty text still counts. The string is consulted only if there is no object, and then
    // it must not be null or empty.
    const bool confirmed = find ? !find->cancelled : !text.isNull() && !text.toString().isEmpty();
    if (!confirmed)
        return;
    // An empty list has no row 1 to go to, yet the seek below still runs.
    if (dw_bill->rowCount() > 0)
        dw_bill->setRow(1);
    fu_seek(1);
}

int w_bill_wx_list::fu_setcol()
{
    QStringList columns{QStringLiteral("OrderNO")};
    for (int i = 1; i <= 15; ++i)
        columns << QStringLiteral("Rem%1").arg(i);
    auto shown = [this](const QString& name) {
        return dw_bill->describe(name + QStringLiteral(".visible")) == QStringLiteral("1");
    };
    // Visibility is noted before showSpareColumns changes it. Without this the loop below could
    // not tell a column just switched on from one that already had its place, and would move both.
    QStringList hidden;
    for (const QString& c : columns)
        if (!shown(c.toLower()))
            hidden << c.toLower();
    showSpareColumns(QStringLiteral("13"), columns);
    // The spare columns the layout keeps out of sight lie beyond its right
    // edge; one switched on takes its place after the shown ones.
    for (const QString& name : std::as_const(hidden)) {
        if (!shown(name))
            continue;
        // The edge is measured anew for each column, so one placed a moment ago counts for the
        // next. If the shown columns end at 1500, the first goes to x 1509; with a width of 200 it
        // ends at 1709 and the next goes to 1718.
        int right = 0;
        // The object list is separated by tabs. Only visible columns of the detail band count, and
        // the column being placed is left out, since its own far position would otherwise be taken
        // for the edge.
        for (const QString& o : dw_bill->describe(QStringLiteral("rizazarori.objects")).split(u'\t', Qt::SkipEmptyParts))
            if (o.compare(name, Qt::CaseInsensitive) != 0 && dw_bill->describe(o + QStringLiteral(".type")) == u"column"
                && dw_bill->describe(o + QStringLiteral(".band")) == u"detail" && shown(o))
                right = std::max(right, dw_bill->describe(o + QStringLiteral(".x")).toInt()
                                            + dw_bill->describe(o + QStringLiteral(".width")).toInt());
        const QString x = QString::number(right + 9);
        // The heading is the object of the same name with "_t" added; it gets the same x so that
        // it stays above its column.
        dw_bill->modify(QStringLiteral("%1.x=%2 %1_t.x=%2").arg(name, x));
    }
    return 1;
}

// --- production orders ----------------------------------------------------------

int w_bill_wx_list::fu_getno(QString& ls_rtnbillno, QString& ls_rtnshowno)
{
    // The current day goes into the proposal, and both numbers leave through the reference
    // arguments; the return value is 1 in each case.
    const bizcore::ProposedNumber no = bizcore::NumberService::propose(bizcore::NumberRule::production(), rt::today());
    ls_rtnbillno = no.billNo;
    ls_rtnshowno = no.showNo;
    return 1;
}

// Sets one mark on the current row's order. The argument brings the grid column, the stored
// column, the target word and the three messages, so the commands below differ only in data.
void w_bill_wx_list::markProduction(const Mark& m)
{
    const int row = currentRow();
    if (row < 1)
        return;
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    // The test reads the grid as loaded, not the database: a row already showing the target word
    // is refused before storage is touched.
    if (dw_bill->getItemString(row, m.column) == m.target) {
        say(m.refusal);
        return;
    }
    QString error;
    // A missing order and a failed update both leave here, so the grid keeps its old word when
    // nothing was stored.
    switch (setProductionMark(billNo, m.stored, m.target, &error)) {
    case MarkOutcome::NotFound: say(QStringLiteral("没有找到生产单") + billNo); return;
    case MarkOutcome::Failed: say(m.failure + error); return;
    case MarkOutcome::Done: break;
    }
    dw_bill->setItem(row, m.column, m.target);
    dw_bill->acceptText();
    say(m.success);
}

void w_bill_wx_list::ue_check()
{
    // The values are positional: grid column, stored column, target word, then the refusal,
    // success and failure texts. The last three are all strings, so a swap would compile and show
    // the wrong message.
    markProduction({QStringLiteral("ischeck"), QStringLiteral("IsCheck"), QStringLiteral("已审核"),
                    QStringLiteral("该单据已经审核，不能重复审核！"), QStringLiteral("审核成功！"), QStringLiteral("审核失败！")});
}

void w_bill_wx_list::ue_uncheck()
{
    // The password comes before the row is looked at.
    if (!bizcore::askAuthorisationPassword()) {
        say(QStringLiteral("您输入的反审核密码不正确，请重试！"));
        return;
    }
    // A row is refused only if it shows exactly 未审核. An empty cell differs from that word and goes
    // on to storage.
    markProduction({QStringLiteral("ischeck"), QStringLiteral("IsCheck"), QStringLiteral("未审核"),
                    QStringLiteral("该单据未经审核，不需要进行反审核！"), QStringLiteral("反审核成功！"),
                    QStringLiteral("反审核失败！")});
}

void w_bill_wx_list::ue_sk()
{
    markProduction({QStringLiteral("issk"), QStringLiteral("IsSk"), QStringLiteral("已收款"),
                    QStringLiteral("该单据已经收款，不能重复收款！"), QStringLiteral("收款成功！"),
                    QStringLiteral("收款没有成功，请重试！")});
}

void w_bill_wx_list::ue_mprint()
{
    // A tick still being edited is committed first, otherwise the check below could miss it.
    dw_bill->acceptText();
    // Unlike chosenRows, a batch does not fall back to the current row; something must be ticked.
    if (tickedRows().isEmpty()) {
        say(f_lang(QStringLiteral("请先选择一张单据！")));
        return;
    }
    // One delivery-note template for the batch, chosen once.
    bizcore::PrintRequest first;
    first.kind = bizcore::kinds::Delivery;
    first.choice = bizcore::TemplateChoice::Picker;
    const int styleId = bizcore::PrintPipeline::chooseTemplate(first);
    if (styleId <= 0)
        return;
    dw_bill->acceptText();
    for (int row = 1; row <= dw_bill->rowCount(); ++row) {
        if (!isTicked(row))
            continue;
        dw_bill->setRow(row);
        const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
        bizcore::PrintRequest rq;
        rq.kind = bizcore::kinds::Delivery;
        rq.choice = bizcore::TemplateChoice::Fixed;
        // The template picked before the loop is passed on as fixed, so the picker does not come
        // up again for each order.
        rq.templateId = styleId;
        // This closure and markPrinted below capture by reference. That holds because the request
        // is run before the iteration, and with it billNo and row, ends.
        rq.fill = [&](rt::DataStore& grid) { return fillProductionOrder(grid, billNo); };
        rq.lineKey = QStringLiteral("t_billscdetail_sortid");
        rq.sortColumn.clear();
        rq.marginTop = 0;
        rq.formats = {{QStringLiteral("price"), bizcore::kPriceFormat}, {QStringLiteral("amount"), bizcore::kAmountFormat}};
        // The preview prints: on the settings' printer, else the application's.
        rq.printer = brix::printSetting(QStringLiteral("Printer"), QString(), brix::SettingSource::FileOnly);
        rq.askPrinter = false;
        rq.paper = brix::printSetting(QStringLiteral("OutPage"), QStringLiteral("出库单"), brix::SettingSource::FileOnly);
        rq.preview = true;
        rq.jobTitle = bizcore::jobTitle(kProduction, billNo);
        // The answer steers the batch: false after a print stops it, true lets it go on. A key of
        // 0 means no order was found and is not an error, while a negative key means the lookup
        // failed.
        rq.markPrinted = [&] {
            // Marked by its own key; a number without an order has none to mark.
            const qint64 key = productionOrderKey(billNo);
            if (key == 0)
                return true;
            if (key < 0) {
                say(QStringLiteral("打印没有成功！") + rt::sqlca().sqlErrText());
                return false;
            }
            if (!bizcore::markDocumentPrinted(QStringLiteral("t_bill_sc"), QStringLiteral("IID"), Value(key),
                                              QStringLiteral("已打印")))
                return false;
            dw_bill->setItem(row, QStringLiteral("isprint"), QStringLiteral("已打印"));
            dw_bill->acceptText();
            return true;
        };
        const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(rq, dw_print->dataStore());
        // A failed job or a mark that could not be set ends the batch; an
        // order only previewed stays unmarked and the next goes on.
        if (out.result == PrintResult::Failed || out.result == PrintResult::Cancelled || (out.printed() && !out.marked))
            return;
    }
}

void w_bill_wx_list::ue_import()
{
    QString path, name;
    // Any answer but 1 means no file was chosen, and the command ends quietly.
    if (rt::getFileOpenName(QStringLiteral("选择文件"), path, name, QStringLiteral("xls"),
                            QStringLiteral("Excel 文件 (*.xls;*.xlsx),*.xls;*.xlsx"))
        != 1)
        return;
    rt::WorkbookReader book;
    if (!book.open(path)) {
        say(f_lang(QStringLiteral("表格文件无法读取：")) + QDir::toNativeSeparators(path) + u' ' + book.error());
        return;
    }
    const ProductionImport r = importProductionOrders(book, rt::now(), gv_year, gv_month);
    if (!r.ok) {
        QString text = r.message;
        // A positive sheetRow puts the row on a line of its own ahead of the message; otherwise
        // the failure is shown without a row.
        if (r.sheetRow > 0)
            text = f_lang(QStringLiteral("表格行：")) + QString::number(r.sheetRow) + u'\n' + text;
        say(text);
        return;
    }
    say(QStringLiteral("数据导入成功"));
}

// Returns 0 when export is switched off, -1 when it is refused or fails, and otherwise the result
// of exportProductionOrder.
int w_bill_wx_list::fu_export(const QString& ls_billno)
{
    // One setting is both switch and start row: "5" exports from row 5, while "0", a missing entry
    // or text that is no number converts to 0 and turns export off.
    const int startRow =
        brix::printSetting(QStringLiteral("Bill01"), QStringLiteral("0"), brix::SettingSource::FileOnly).trimmed().toInt();
    if (startRow <= 0)
        return 0;
    // The number names the file: one that could leave the folder is none.
    if (ls_billno.isEmpty() || ls_billno.contains(u'/') || ls_billno.contains(u'\\') || ls_billno.contains(QStringLiteral("..")))
        return -1;
    const QString model = rt::resolvePath(QStringLiteral("Model/bill01.xlsx"));
    if (!QFileInfo::exists(model)) {
        say(QStringLiteral("导出模板文件不存在：") + QDir::toNativeSeparators(model));
        return -1;
    }
    // The shop's default delivery-note template places the cells.
    bizcore::PrintRequest rq;
    rq.kind = bizcore::kinds::Delivery;
    rq.choice = bizcore::TemplateChoice::KindDefault;
    rq.templateId = 1;
    rq.fill = [&](rt::DataStore& grid) { return fillProductionOrder(grid, ls_billno); };
    QString message;
    // Choosing and loading the template both write to the same message, so whichever step fails
    // supplies the text shown below.
    const int iid = bizcore::PrintPipeline::chooseTemplate(rq, &message);
    rt::DataStore& grid = dw_print->dataStore();
    if (iid <= 0 || !bizcore::PrintPipeline::loadTemplate(rq, iid, grid, nullptr, nullptr, &message)) {
        say(message);
        return -1;
    }
    // The lines are put in ascending order before the grid is handed to the export.
    grid.setSort(QStringLiteral("t_billscdetail_sortid A"));
    grid.sort();
    const QString folder = rt::resolvePath(QStringLiteral("Export"));
    // An existing folder is no error for mkpath, so it can run before each export.
    QDir().mkpath(folder);
    const ProductionExport out =
        exportProductionOrder(grid, model, QDir(folder).filePath(ls_billno + QStringLiteral(".xlsx")), startRow);
    if (out.result < 0) {
        say(out.message);
        return -1;
    }
    say(QStringLiteral("单据导出成功！"));
    return out.result;
}

} // namespace pos
