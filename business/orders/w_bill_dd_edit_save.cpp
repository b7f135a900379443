// New order, loading, save, delete, line removal, find, settings and
// numbering of the order editor. The database side is order_store.cpp.

#include "business/orders/order_store.h"
#include "business/orders/w_bill_dd_edit.h"

#include "business/documents/document_loader.h"
#include "business/documents/document_saved.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/options.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"

using rt::Value;
namespace load = bizcore::load;

namespace {

// No cell of the line holds a text or a figure other than 0 (the totals the
// line computes for itself are 0 while nothing was typed).
bool holdsNothing(const rt::DataStore& lines, int row)
{
    for (int c = 1; c <= lines.columnCount(); ++c) {
        const Value v = lines.getItem(row, c);
        if (v.isNull())
            continue;
        if (v.isNumber() ? !v.toDecimal().isZero() : !v.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

// The totals are the grid's own summary: all that is left is to take the
// cell being edited.
int w_bill_dd_edit::fu_js()
{
    dw_det->acceptText();
    return 1;
}

QDate w_bill_dd_edit::openingNumberDate() const { return openedNew() ? rt::now().date() : QDate(); }

int w_bill_dd_edit::fu_getno()
{
    // Orders are numbered by the clock's date, not by the delivery date.
    const bizcore::ProposedNumber n = bizcore::NumberService::propose(spec().numbers, rt::now().date());
    sle_billno->setText(n.billNo);
    sle_showno->setText(n.showNo);
    return 1;
}

void w_bill_dd_edit::ue_new()
{
    if (mayReplaceDocument())
        startNew();
}

void w_bill_dd_edit::startNew()
{
    ii_isnew = 1;
    sle_cust->setText(QString());
    sle_custname->setText(QString());
    dp_date->setValue(QDateTime(rt::now().date(), QTime(0, 0)));
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->itemText(0) : QString());
    for (rt::SingleLineEdit* e : {sle_address, sle_linkman, sle_tel, sle_orderno, sle_rem})
        e->setText(QString());
    st_msg->setText(QString());
    selectSalesman(ddlb_ywy, gs_ywy);
    fu_getno();
    dw_det->reset();
    ue_addrow();
    sle_cust->setFocus(Qt::OtherFocusReason);
    markUnchanged();
}

void w_bill_dd_edit::loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row)
{
    // The lines and the customer's figures, by the number and the customer.
    DocumentEditor::loadDocumentRowAhead(ahead, list, row);
    load::customerTotalsAhead(ahead, list.getItemString(row, QStringLiteral("custid")));
}

int w_bill_dd_edit::fu_loadbill(qint64 ll_iid)
{
    const std::optional<qint64> stamp = readStamp(ll_iid);
    if (headRead(ll_iid).retrieve() < 1)
        return 0;
    keepStamp(stamp);
    auto item = [&](const char* c) { return dw_bill_m->getItem(1, QString::fromLatin1(c)); };
    auto text = [&](const char* c) { return dw_bill_m->getItemString(1, QString::fromLatin1(c)); };
    sle_iid->setText(QString::number(ll_iid));
    const QString billNo = text("billno");
    const QString custId = text("custid");
    const QString custName = text("custname");
    sle_billno->setText(billNo);
    sle_showno->setText(text("showno"));
    const QDateTime date = dw_bill_m->getItemDateTime(1, QStringLiteral("senddate"));
    if (date.isValid())
        dp_date->setValue(date);
    sle_cust->setText(custId);
    sle_custname->setText(custName);
    sle_address->setText(text("address"));
    // A stored way or name that is no longer listed shows as stored.
    const Value payType = item("paytype");
    load::chooseItem(ddlb_paytype, payType, load::KeyRule::Code,
                     payType.isNull() ? QString() : payTypeEntry(text("paytypename"), payType.toString()));
    load::chooseItem(ddlb_ywy, item("salesmanname"), load::KeyRule::WholeText);
    load::chooseItem(ddlb_ck, item("ck"), load::KeyRule::WholeText);
    sle_linkman->setText(text("linkman"));
    sle_tel->setText(text("tel"));
    sle_rem->setText(text("rem"));
    load::setPaired(sle_orderno, ddlb_orderno, item("orderno"));
    for (int i = 0; i < 15; ++i)
        load::setPaired(sle_rems[i], ddlb_rems[i], dw_bill_m->getItem(1, QStringLiteral("rem%1").arg(i + 1)));

    // The lines and the customer's figures by the head's keys, together.
    rt::ReadAhead byHead(rt::sqlca());
    loadDocumentRowAhead(byHead, dw_bill_m->dataStore(), 1);
    byHead.send();
    linesRead(billNo).retrieve();
    fu_js();
    const load::CustomerTotals totals = load::customerTotals(custId);
    st_msg->setText(load::customerLine(custName, totals.billed, totals.received, totals.owed));
    ii_isnew = 0;
    is_prodtext = load::linesBefore(dw_det);
    markUnchanged();
    return 1;
}

void w_bill_dd_edit::ue_delrow()
{
    const int row = dw_det->getRow();
    if (row < 1)
        return;
    dw_det->deleteRow(row);
    fu_js();
}

void w_bill_dd_edit::ue_save()
{
    dw_det->acceptText();
    ib_saved = false;
    // A number typed is stored as typed: only a proposed one may move.
    const QString shown = ii_isnew == 1 && ii_iseditno == 0 ? sle_showno->text() : QString();
    // A line nothing was typed into is no line (the scan and 增行 leave one
    // for the next code); any other line without a name is refused, so that a
    // quantity typed without its product is not lost without a word.
    dropLines(holdsNothing, Drop::Discard);
    if (refusedLineCode())
        return;

    bizcore::orders::OrderHead h;
    readPartnerHead(*this, h);
    h.sendDate = dp_date->value().toDate();
    h.prodText = is_prodtext;

    // The lists that opened the editor re-read with the save's commit.
    rt::RereadAfterCommit after({});
    bizcore::DocumentSaved::saving(this, after.ahead());
    const bizcore::orders::OrderSaved res =
        bizcore::orders::saveOrder(h, dw_det->dataStore(), lineColumns(), rt::now());
    // The next new document proposes this salesman, once the save has got
    // past the stored copy and the number check.
    static const QStringList kBeforeSalesman{QStringLiteral("start"), QStringLiteral("stored"), QStringLiteral("stamp"),
                                             QStringLiteral("number")};
    if (res.ok || !kBeforeSalesman.contains(res.step))
        gs_ywy = h.salesman.trimmed();
    if (!res.ok) {
        // A refused or failed save leaves the editor, its key and number as
        // they were; the texts are shown as written, the store's own translated.
        showRefusal(res.translate ? f_lang(res.message) : res.message, res.focus, res.markRow);
        return;
    }

    ib_saved = true;
    tellStoredNumber(shown, res.showNo, res.numberTaken);
    // The browse list keeps a row for the saved document.
    keepSavedRow(res.iid, res.billNo, res.nDate, res.sendDate, res.partnerId, h);
    ii_iseditno = 0;
    documentSaved();
    inform(QStringLiteral("订单保存成功！"));
    rt::close(this);
}

void w_bill_dd_edit::ue_del()
{
    const qint64 iid = sle_iid->text().trimmed().toLongLong();
    QList<Value> row;
    // A new order, also one started after a stored order was shown, has
    // nothing stored to delete.
    if (ii_isnew != 0 || iid <= 0
        || rt::sqlca().selectInto(QStringLiteral("SELECT COUNT(*) FROM T_Bill_Dd WHERE IID = ?"), {iid}, row) != 0
        || row.isEmpty() || row.first().toLong() == 0) {
        startNew();
        return;
    }
    if (f_getright(spec().deleteRight) == 0) {
        inform(QStringLiteral("您没有删除权限，请联系管理员授权！"));
        return;
    }
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前订单吗？"), rt::Icon::Question, rt::Buttons::YesNo,
                       2)
        != 1)
        return;
    const bizcore::StoreOutcome res = bizcore::orders::deleteOrder(iid);
    if (!res.ok) {
        if (!res.message.isEmpty())
            inform(res.message);
        return;
    }
    const int found = dw_bill->find(QStringLiteral("IID = %1").arg(iid), 1, dw_bill->rowCount());
    if (found > 0)
        dw_bill->deleteRow(found);
    dw_bill->acceptText();
    inform(QStringLiteral("订单删除成功！"));
    startNew();
}

void w_bill_dd_edit::ue_find() { findDocuments(QStringLiteral("w_bill_find"), is_sql); }

void w_bill_dd_edit::ue_set()
{
    brix::openByNameOrSay(QStringLiteral("w_bill_set"), Value(QStringLiteral("DD")), this);
}
