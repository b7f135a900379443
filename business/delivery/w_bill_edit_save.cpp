// New note, save, delete, line removal, numbering and totals of the
// delivery-note editor. The database side is bill_store.cpp.

#include "business/delivery/bill_store.h"
#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_removal.h"
#include "business/documents/document_saved.h"
#include "business/documents/lost_answer.h"
#include "business/documents/number_service.h"
#include "common/open_by_name.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/core/clock.h"
#include "runtime/dw/reread_after.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

namespace {

Decimal gridTotal(rt::DataWindow* dw, const QString& computed)
{
    if (dw->rowCount() < 1)
        return Decimal(0);
    const Value v = dw->getItem(1, computed);
    return v.isNull() ? Decimal(0) : v.toDecimal();
}

} // namespace

int w_bill_edit::fu_js()
{
    dw_det->acceptText();
    setEm(em_billmoney, gridTotal(dw_det, QStringLiteral("s_billmoney")));
    const Decimal r = em(em_billmoney);
    const Decimal p = em(em_qqhk);
    const Decimal d = em(em_yf);
    if (em(em_yhje).isZero())
        setEm(em_yhje, discountAmount(r, boundedRate(em(em_zk))));
    const Decimal y = em(em_yhje);
    const Decimal s = em(em_ssje);
    const Decimal q = r - y - d - s;
    setEm(em_qkje, q);
    setEm(em_lqhk, p + q);
    return 1;
}

// A new note is numbered by its picker's date as it opens.
QDate w_bill_edit::openingNumberDate() const { return openedNew() ? dp_date->value().toDate() : QDate(); }

int w_bill_edit::fu_getno()
{
    const bizcore::ProposedNumber n = bizcore::NumberService::propose(spec().numbers, dp_date->value().toDate());
    sle_billno->setText(n.billNo);
    sle_showno->setText(n.showNo);
    return 1;
}

void w_bill_edit::ue_new()
{
    if (!mayReplaceDocument())
        return;
    // The line limit read in the trip of the new number's proposal.
    rt::ReadAhead ahead(rt::sqlca());
    bizcore::NumberService::proposalAhead(ahead, spec().numbers, dp_date->value().toDate());
    optionAhead(ahead, Value(QStringLiteral("39")));
    ahead.send();
    startNew();
    readLineLimit();
}

void w_bill_edit::readLineLimit()
{
    bool read = false;
    const int limit = f_getcs(QStringLiteral("39")).trimmed().toInt(&read);
    ii_maxrow = read && limit > 0 ? limit : 0;
}

void w_bill_edit::startNew()
{
    ii_isnew = 1;
    sle_cust->setText(QString());
    sle_custname->setText(QString());
    for (rt::MaskedEdit* e : {em_billmoney, em_zk, em_yhje, em_ssje, em_qkje, em_qqhk, em_yf, em_lqhk})
        e->setText(QStringLiteral("0.00"));
    ddlb_paytype->setText(ddlb_paytype->totalItems() > 0 ? ddlb_paytype->itemText(0) : QString());
    for (rt::SingleLineEdit* e : {sle_address, sle_linkman, sle_tel, sle_orderno, sle_rem})
        e->setText(QString());
    st_msg->setText(QString());
    for (int r = 1; r <= dw_col_m->rowCount(); ++r) {
        const QString col = dw_col_m->getItemString(r, QStringLiteral("colname")).trimmed();
        const QString def = dw_col_m->getItemString(r, QStringLiteral("coldefault")).trimmed();
        if (col == QStringLiteral("CustName"))
            sle_custname->setText(def);
        else if (col == QStringLiteral("Rem"))
            sle_rem->setText(def);
    }
    selectSalesman(ddlb_ywy, gs_ywy);
    fu_getno();
    fu_setdefault();
    dw_det->reset();
    // The orders an earlier import brought are not this note's to mark.
    dw_dd_d->reset();
    for (int i = 0; i < 20; ++i)
        dw_det->insertRow(0);
    sle_cust->setFocus(Qt::OtherFocusReason);
    markUnchanged();
}

void w_bill_edit::ue_delrow()
{
    const int row = dw_det->getRow();
    if (row <= 0)
        return;
    // The totals follow every removed line, stored or not.
    dw_det->deleteRow(row);
    fu_js();
}

void w_bill_edit::ue_save()
{
    const QDate date = dp_date->value().toDate();
    dw_det->acceptText();
    // The line limit (option 39) counts the grid's rows as they stand, blank
    // ones too: it is said before anything else, and before a row goes, so
    // that the user deletes the rows to go. The save checks it again with its
    // first reads (another client may have changed it since it was read).
    const int gridRows = dw_det->rowCount();
    ib_saved = false;
    is_refusal.clear();
    // A number typed is stored as typed: only a proposed one may move.
    const QString shown = ii_isnew == 1 && ii_iseditno == 0 ? sle_showno->text() : QString();
    // The import stops on a refusal and names it with its sheet row.
    auto refuse = [this](const QString& text) {
        if (ii_isimport == 1)
            is_refusal = text;
        else
            inform(text);
    };
    if (ii_maxrow > 0 && gridRows > ii_maxrow) {
        refuse(f_lang(QStringLiteral("送货单超出限制行数，请删除多余行数后再保存！")));
        return;
    }
    dropLines([](const rt::DataStore& lines,
                 int r) { return lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty(); },
              Drop::Discard);
    if (refusedLineCode(refuse))
        return;
    // A note left without lines goes on to the content checks, which say
    // what is missing (the customer's name first), rather than nothing.
    // The discount amount stays once typed or computed, also when the goods
    // were lowered after it: one beyond them would store a negative
    // receivable that lowers the customer's debt.
    if (!discountFits(em(em_yhje), em(em_billmoney))) {
        showRefusal(f_lang(QStringLiteral("优惠金额不能大于应收金额！")), QStringLiteral("em_yhje"), 0, refuse);
        return;
    }

    bizcore::delivery::BillHead h;
    readPartnerHead(*this, h);
    h.date = date;
    gs_ywy = h.salesman.trimmed();
    h.zk = boundedRate(em(em_zk));
    h.zkMoney = em(em_yhje);
    h.yfMoney = em(em_yf);
    h.payMoney = em(em_ssje);
    h.qkMoney = em(em_qkje);
    h.preArrears = em(em_qqhk);
    h.sumArrears = em(em_lqhk);
    h.prodText = is_prodtext;
    h.gridRows = gridRows;
    for (int r = 1; r <= dw_dd_d->rowCount(); ++r)
        h.orderNos << dw_dd_d->getItemString(r, QStringLiteral("billno"));

    // What the editor reads once the note is stored (its customers, the
    // options that say what follows, the next number, the lists that opened
    // it) goes with the save's commit.
    rt::RereadAfterCommit after({&dw_cust->dataStore()});
    for (const char* option : {"43", "30", "31", "39"})
        optionAhead(after.ahead(), Value(QString::fromLatin1(option)));
    bizcore::NumberService::proposalAhead(after.ahead(), spec().numbers, date);
    bizcore::DocumentSaved::saving(this, after.ahead());
    const bizcore::delivery::SaveResult res =
        bizcore::delivery::saveBill(h, dw_det->dataStore(), lineColumns(), rt::now());
    if (!res.ok) {
        showRefusal(res.translate ? f_lang(res.message) : res.message, res.focus, res.markRow, refuse);
        return;
    }

    ib_saved = true;
    readLineLimit();
    if (ii_isimport == 0)
        tellStoredNumber(shown, res.showNo, res.numberTaken);
    // The browse list keeps a row for the saved document.
    keepSavedRow(res.iid, res.billNo, res.nDate, res.sendDate, res.custId, h);

    ii_iseditno = 0;
    dw_cust->setFilter(QString());
    dw_cust->filter();
    dw_cust->retrieve();
    ii_isnew = 0;
    if (ii_isimport == 0 && f_getcs(QStringLiteral("43")) == QStringLiteral("是"))
        fu_print(res.billNo);
    startNew();
    documentSaved();
    if (res.wroteWaybill && f_getcs(QStringLiteral("30")) == QStringLiteral("是")) {
        brix::openByNameOrSay(QStringLiteral("w_bill_exp"), Value(QString::number(res.waybillIid)));
    }
    if (ii_isimport == 0 && f_getcs(QStringLiteral("31")) == QStringLiteral("是"))
        rt::close(this);
}

void w_bill_edit::ue_del()
{
    const qint64 iid = sle_iid->text().trimmed().toLongLong();
    // A new note, also one started after a stored note was shown, has
    // nothing stored to delete.
    if (ii_isnew != 0 || iid <= 0) {
        startNew();
        return;
    }
    if (f_getright(spec().deleteRight) == 0) {
        inform(QStringLiteral("您没有删除权限，请联系管理员授权！"));
        return;
    }
    if (rt::messageBox(gs_msgtitle, QStringLiteral("您确定要删除当前送货单吗？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2)
        != 1)
        return;
    // As a list deletes: the note's reads in the trip that takes the lock,
    // its stock and totals planned from them, every write with the commit.
    bizcore::delivery::DeleteResult res;
    bizcore::Removal removal;
    removal.reads = [&](brix::ShopUnit& u, rt::ReadAhead& locked) {
        bizcore::delivery::deleteAhead(u, locked, iid, bizcore::delivery::DeletedFrom::Editor);
    };
    removal.remove = [&](brix::ShopUnit&, QString* message) {
        res = bizcore::delivery::deleteBill(iid, bizcore::delivery::DeletedFrom::Editor);
        if (!res.ok)
            *message = res.message;
        return res.ok;
    };
    // The editor says its own text alone, whatever the server's reason.
    removal.failedText = QStringLiteral("删除送货单失败！");
    removal.commitFailed = [&](const QString&) { return removal.failedText; };
    // The next note's number, proposed as the editor starts it, with the commit.
    removal.afterwards = [&](rt::ReadAhead& after) {
        bizcore::NumberService::proposalAhead(after, spec().numbers, dp_date->value().toDate());
    };
    removal.remaining = [&] {
        return rt::Transaction::Query{QStringLiteral("SELECT COUNT(*) FROM T_Bill WHERE IID = ?%1"), {Value(iid)}};
    };
    QString message;
    rt::ReadAhead after(rt::sqlca());
    const bizcore::RemovalOutcome outcome = bizcore::removeTogether(removal, after, &message);
    bizcore::tellLostAnswer();
    if (outcome != bizcore::RemovalOutcome::Removed) {
        if (!message.isEmpty())
            inform(message);
        return;
    }
    // Gone meanwhile: nothing was left to delete.
    if (res.billNo.isEmpty()) {
        startNew();
        return;
    }
    const int found = dw_bill->find(QStringLiteral("IID = %1").arg(iid), 1, dw_bill->rowCount());
    if (found > 0)
        dw_bill->deleteRow(found);
    dw_bill->acceptText();
    inform(QStringLiteral("送货单删除成功！"));
    startNew();
}
