// The purchase editor's commands: a new line, removing a line, the column
// settings, the save through the purchase store, and the totals.
#include "business/purchases/purchase_store.h"
#include "business/purchases/w_bill_in_edit.h"
#include "client/f_lang.h"

#include "business/documents/document_saved.h"
#include "business/documents/head_layout.h"
#include "client/globals.h"
#include "common/open_by_name.h"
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

void w_bill_in_edit::ue_new()
{
    if (linesFixed())
        return;
    ue_addrow();
}

void w_bill_in_edit::ue_del()
{
    if (linesFixed())
        return;
    const int row = dw_det->getRow();
    if (row < 1)
        return;
    dw_det->deleteRow(row);
    // The totals follow the lines that are left.
    fu_js();
}

void w_bill_in_edit::ue_set()
{
    if (ii_show == 1)
        return;
    if (!brix::windowClassOrSay(QStringLiteral("w_bill_set")))
        return;
    rt::openWithParm(QStringLiteral("w_bill_set"), Value(QStringLiteral("IN")), this);
}

int w_bill_in_edit::fu_js()
{
    // An empty grid owes nothing.
    const Value v = dw_det->rowCount() > 0 ? dw_det->getItem(1, QStringLiteral("s_billmoney")) : Value();
    const Decimal total = v.isNull() ? Decimal(0) : v.toDecimal();
    em_billmoney->setText(money(total));
    em_qkmoney->setText(money(em(em_billmoney) - em(em_paymoney) - em(em_yhmoney)));
    return 1;
}

void w_bill_in_edit::ue_save()
{
    if (refusedInView())
        return;
    dw_det->acceptText();
    const QString shown = ii_isnew == 1 ? sle_showno->text() : QString();
    // The number shown goes to the save, which tells whether another took it.
    const QString shownNo = sle_billno->text();
    // Lines without a product name are dropped; a line never filled stays
    // for the check.
    dropLines(
        [](const rt::DataStore& lines, int r) {
            const Value name = lines.getItem(r, QStringLiteral("productname"));
            return !name.isNull() && name.toString().trimmed().isEmpty();
        },
        Drop::Delete);
    if (dw_det->rowCount() < 1 || refusedLineCode())
        return;
    if (returnsOnly)
        for (int i = 1; i <= dw_det->rowCount(); ++i) {
            const Value amount = dw_det->getItem(i, QStringLiteral("amount"));
            if (!amount.isNull() && amount.toDecimal() > Decimal(0)) {
                showRefusal(QStringLiteral("第%1行：采购退货的数量不能大于0！").arg(i), QString(), i);
                return;
            }
        }
    fu_js();
    // The shown number is a proposal: the save draws the number in its unit.

    bizcore::purchase::PurchaseHead h;
    h.isNew = ii_isnew == 1;
    h.iid = sle_iid->text().trimmed().toLongLong();
    h.stamp = loadedStamp();
    h.billNo = ii_isnew == 1 ? shownNo : sle_billno->text();
    h.showNo = sle_showno->text();
    h.date = dp_date->value().toDateTime().date();
    h.suppId = sle_supp->text().trimmed();
    h.suppName = sle_suppname->text().trimmed();
    h.salesman = ddlb_ywy->text();
    h.ck = ddlb_ck->text();
    h.payType = payTypeCode(ddlb_paytype->text());
    h.payTypeName = payTypeName(ddlb_paytype->text());
    h.rem = sle_rem->text().trimmed();
    h.inBillNo = sle_inbillno->text().trimmed();
    for (int i = 0; i < 15; ++i)
        h.rems[i] = (!sle_rems[i]->isHidden() ? sle_rems[i]->text() : ddlb_rems[i]->text()).trimmed();
    h.payMoney = em(em_paymoney);
    h.yhMoney = em(em_yhmoney);

    // The list that opened the editor re-reads with the save's commit.
    rt::RereadAfterCommit after({});
    bizcore::DocumentSaved::saving(this, after.ahead());
    const bizcore::StoreOutcome o = bizcore::purchase::savePurchase(h, dw_det->dataStore(), lineColumns(), rt::now());
    if (!o.ok) {
        showRefusal(o.translate ? f_lang(o.message) : o.message, o.focus, o.markRow);
        return;
    }
    sle_iid->setText(QString::number(o.iid));
    sle_billno->setText(o.billNo);
    sle_showno->setText(o.showNo);
    sle_supp->setText(o.partnerId);
    tellStoredNumber(shown, o.showNo, o.numberTaken);
    ii_isnew = 0;
    ue_new();
    documentSaved();
    inform(QStringLiteral("单据保存成功！"));
    rt::close(this);
}
