#include "business/orders/w_bill_dd_list.h"

#include "business/delivery/delivery_print.h"
#include "business/orders/order_store.h"
#include "business/templates/column_settings.h"
#include "business/templates/open_designer.h"
#include "business/templates/template_store.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "common/options.h"
#include "frame/list_menu.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/buffers.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/layouttext.h"
#include "runtime/sql/schema_additions.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"

using rt::Value;

bizcore::DocumentListSpec w_bill_dd_list::orderListSpec()
{
    bizcore::DocumentListSpec s;
    s.title = QStringLiteral("订单管理");
    s.menu = QStringLiteral("m_bill_dd_list");
    s.listLayout = QStringLiteral("dw_bill_dd_brow");
    s.headTable = QStringLiteral("T_Bill_Dd");
    s.dateColumn = QStringLiteral("SendDate");
    s.yearColumn = QStringLiteral("NYear");
    s.monthColumn = QStringLiteral("NMonth");
    s.ownerColumn = QStringLiteral("RcdMan");
    s.allRight = QStringLiteral("100102");
    s.editor = QStringLiteral("w_bill_dd_edit");
    s.newParm = QString();
    s.findDialog = QStringLiteral("w_bill_find_tj");
    s.findFlag = QStringLiteral("5");
    s.spareFlag = QStringLiteral("5");
    s.spareColumns << QStringLiteral("OrderNO");
    for (int i = 1; i <= 15; ++i)
        s.spareColumns << QStringLiteral("Rem%1").arg(i);
    s.quantityFlag = QStringLiteral("6");
    s.quantityColumn = QStringLiteral("billnum");
    s.exportTitle = QStringLiteral("订单");
    return s;
}

namespace {

// The list reads a month by its year and month columns: an older database
// gains the index at its next connect.
const bool periodIndexRegistered = [] {
    rt::registerIndexAddition({QStringLiteral("ix_billdd_period"), QStringLiteral("T_Bill_Dd"),
                               QStringLiteral("CREATE INDEX ix_billdd_period ON T_Bill_Dd (NYear, NMonth)")});
    return true;
}();

void inform(const QString& text) { rt::messageBox(gs_msgtitle, text); }

} // namespace

const rt::EventTable<w_bill_dd_list>& w_bill_dd_list::userEvents()
{
    static const rt::EventTable<w_bill_dd_list> table{
        {"ue_ok", &w_bill_dd_list::ue_ok},
        {"ue_sj", &w_bill_dd_list::ue_sj},
        {"ue_print", &w_bill_dd_list::ue_print},
        {"ue_mprint", &w_bill_dd_list::ue_mprint},
    };
    return table;
}

void w_bill_dd_list::close() { gv_styleid = 0; }

w_bill_dd_list::w_bill_dd_list() : DocumentList(orderListSpec())
{
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Check, "cbx_all", "显示已开单记录", 2900, 236, 700, 76, 0, 0, 12, "Tahoma"},
        {Grid, "dw_print", "", 0, 0, 0, 0, 0, Hidden | NoFocus},
    };
    rt::ControlSet(this, client(), controls).bind("cbx_all", cbx_all).bind("dw_print", dw_print);
    cbx_all->onClicked = [this] { ue_refresh(); };
    frame::hideToolbarStrip(*this);
}

void w_bill_dd_list::translateCaptions()
{
    DocumentList::translateCaptions();
    cbx_all->setText(f_lang(cbx_all->text()));
    // After the spare columns: a configured order-number caption is
    // translated as the fixed headers are.
    dw_bill->modify(
        QStringLiteral("orderno_t.text=")
        + rt::writeLayoutValue(f_lang(dw_bill->describe(QStringLiteral("orderno_t.text"))), rt::Quote::Double));
}

void w_bill_dd_list::ue_refresh()
{
    bizcore::ListStatement s(baseSql());
    s.where(periodCondition(rt::now().date()));
    // Orders already taken into a delivery note carry a status.
    if (!cbx_all->checked())
        s.where(QStringLiteral("BillStatus IS NULL"));
    addOwnRecords(s);
    retrieveList(s, QString(), true);
}

bool w_bill_dd_list::mayEdit(int)
{
    if (f_getright(Value(QStringLiteral("100202"))) == 0) {
        inform(QStringLiteral("您没有修改权限，请联系管理员授权！"));
        return false;
    }
    return true;
}

QString w_bill_dd_list::deleteRefusal() const { return QStringLiteral("您没有删除权限，请联系管理员授权！"); }
QString w_bill_dd_list::deleteQuestion() const { return QStringLiteral("您确定要删除当前订单吗？"); }
QString w_bill_dd_list::deleteSuccess() const { return QStringLiteral("订单删除成功！"); }

void w_bill_dd_list::lockedDeleteReads(const QList<int>& rows, brix::ShopUnit& unit, rt::ReadAhead& ahead)
{
    for (int row : rows)
        bizcore::orders::deleteOrderAhead(unit, ahead, dw_bill->getItem(row, QStringLiteral("iid")).toLong());
}

bool w_bill_dd_list::deleteDocument(int row, QString* message)
{
    // An order taken into a delivery note is deleted all the same: the
    // note keeps its own copy of the lines.
    const bizcore::StoreOutcome out =
        bizcore::orders::deleteOrder(dw_bill->getItem(row, QStringLiteral("iid")).toLong());
    if (out.ok)
        return true;
    *message = out.translate ? f_lang(out.message) : out.message;
    return false;
}

void w_bill_dd_list::ue_ok()
{
    dw_bill->acceptText();
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("请先选择一张单据！")));
        return;
    }
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要将这些订单标记为已完成吗？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2)
        != 1)
        return;
    // The ticked orders in one unit: their marks go with its commit.
    QStringList billNos;
    for (int row : ticked)
        billNos << dw_bill->getItemString(row, QStringLiteral("billno"));
    const bizcore::CommandOutcome out = bizcore::orders::completeOrders(billNos);
    bizcore::tellLostAnswer(bizcore::LostUnit::Command, out.lost, QStringLiteral("标记完成"));
    switch (out.kind) {
    case bizcore::CommandOutcome::Kind::Done: break;
    case bizcore::CommandOutcome::Kind::Refused: inform(QStringLiteral("订单标记完成没有成功！") + out.refusal); return;
    case bizcore::CommandOutcome::Kind::Failed: inform(QStringLiteral("订单标记完成没有成功！") + out.reason); return;
    case bizcore::CommandOutcome::Kind::NotKnown: ue_refresh(); return;
    }
    ue_refresh();
    inform(QStringLiteral("订单已标记为完成！"));
}

void w_bill_dd_list::ue_sj() { bizcore::openDesigner(QStringLiteral("订单"), bizcore::kinds::Order); }

namespace {
const bizcore::ShippedTemplate kOrderTemplate{71, QStringLiteral("dw_bill_dd_print")};
} // namespace

void w_bill_dd_list::orderPrintAhead(rt::ReadAhead& ahead)
{
    bizcore::templateOrBaseLayoutAhead(ahead, kOrderTemplate);
    keyAhead(ahead, Value(QStringLiteral("公司名称")));
    bizcore::colFormatAhead(ahead, QStringLiteral("6"), QStringLiteral("Price"));
    bizcore::colFormatAhead(ahead, QStringLiteral("6"), QStringLiteral("Amount"));
    optionAhead(ahead, Value(QStringLiteral("42")));
    // Whether the fill asks which lines to leave out.
    keyAhead(ahead, Value(QStringLiteral("打印项目可选")));
}

bizcore::PrintRequest w_bill_dd_list::orderRequest(int row)
{
    const QString billNo = dw_bill->getItemString(row, QStringLiteral("billno"));
    const qint64 iid = dw_bill->getItem(row, QStringLiteral("iid")).toLong();
    bizcore::PrintRequest rq;
    rq.kind = bizcore::kinds::Order;
    // A template row that holds no layout yet prints through the built-in
    // layout it names.
    bizcore::templateOrBaseLayout(rq, kOrderTemplate);
    // The lines the user leaves out go after the order is read, before it
    // prints; nothing is deleted in the database.
    rq.fill = [billNo](rt::DataStore& grid) {
        grid.setTransObject(rt::sqlca());
        if (grid.retrieve(Value(billNo)) < 0)
            return -1;
        const QSet<qint64> out = bizcore::delivery::linesLeftOut(QStringLiteral("DD") + billNo);
        for (int r = grid.rowCount(); r >= 1; --r)
            if (out.contains(grid.getItem(r, QStringLiteral("t_billdddetail_iid")).toLong()))
                grid.rowsDiscard(r, r, rt::Buffer::Primary);
        return grid.rowCount();
    };
    rq.title = f_getkey(Value(QStringLiteral("公司名称")));
    rq.jobTitle = bizcore::jobTitle(QStringLiteral("订单"), billNo);
    rq.lineKey = QStringLiteral("t_billdddetail_iid");
    rq.filler = bizcore::FillerRule::ByRows;
    rq.formats = {{QStringLiteral("price"),
                   bizcore::documentFormat(QStringLiteral("6"), QStringLiteral("Price"), bizcore::kPriceFormat)},
                  {QStringLiteral("amount"),
                   bizcore::documentFormat(QStringLiteral("6"), QStringLiteral("Amount"), bizcore::kAmountFormat)}};
    rq.traditional = gi_isprintbig == 1;
    rq.printer =
        printChoice.printer.isEmpty() ? brix::printSetting(QStringLiteral("Printer"), QString()) : printChoice.printer;
    rq.paper = QStringLiteral("送货单");
    rq.preview = f_getoption(Value(QStringLiteral("42"))) == u"是";
    rq.pickTemplate = printChoice.pickTemplate;
    // Only a job that printed marks the order, in the database and its row.
    rq.markPrinted = [this, billNo, iid] {
        if (!bizcore::markDocumentPrinted(QStringLiteral("T_Bill_Dd"), QStringLiteral("BillNO"), Value(billNo)))
            return false;
        for (int r = 1; r <= dw_bill->rowCount(); ++r)
            if (dw_bill->getItem(r, QStringLiteral("iid")).toLong() == iid) {
                dw_bill->setItem(r, QStringLiteral("isprint"), Value(QStringLiteral("1")));
                dw_bill->resetUpdate();
            }
        return true;
    };
    return rq;
}

void w_bill_dd_list::ue_print()
{
    const int row = currentRow();
    if (row < 1)
        return;
    // The request's reads and its template's, in one round trip; the
    // answers serve the run.
    rt::ReadAhead ahead(rt::sqlca());
    orderPrintAhead(ahead);
    ahead.send();
    // The one order goes to the preview whatever option 42 says, on the
    // template's own side margins; the batch keeps its way.
    bizcore::PrintRequest rq = orderRequest(row);
    rq.preview = true;
    rq.layoutSideMargins = true;
    bizcore::PrintPipeline::run(rq, dw_print->dataStore());
}

void w_bill_dd_list::ue_mprint()
{
    dw_bill->acceptText();
    const QList<int> ticked = tickedRows();
    if (ticked.isEmpty()) {
        rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("请先选择一张单据！")));
        return;
    }
    for (int row : ticked) {
        dw_bill->setRow(row);
        const bizcore::PrintOutcome out = bizcore::PrintPipeline::run(orderRequest(row), dw_print->dataStore());
        // A failed or cancelled job, or a mark that could not be set, ends the batch.
        if (out.result == PrintResult::Failed || out.result == PrintResult::Cancelled || (out.printed() && !out.marked))
            return;
    }
}
