// A stored note into the delivery-note editor: loading, find, copy, the
// column settings and the lines of chosen sales orders. Navigation and the
// new line are the document editor's.

#include "business/delivery/w_bill_dd_select.h"
#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_loader.h"
#include "business/documents/zk.h"
#include "common/open_by_name.h"

#include "client/globals.h"
#include "common/options.h"
#include "common/text_utils.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;
namespace load = bizcore::load;

namespace {

// The columns an order line hands to a note line, by name, as they are.
const QStringList& orderLineColumns()
{
    static const QStringList kColumns = [] {
        QStringList c{"productid", "productname", "producttype", "gg",  "unit",    "amount", "inprice",
                      "price",     "billmoney",   "rem",         "zk",  "zkmoney", "bz",     "ys",
                      "sl",        "ph",          "zl",          "zzl", "js"};
        for (int i = 1; i <= 20; ++i)
            c << QStringLiteral("rem%1").arg(i);
        c << QStringLiteral("goodslength") << QStringLiteral("goodswidth") << QStringLiteral("goodsheigth")
          << QStringLiteral("goodsarea");
        return c;
    }();
    return kColumns;
}

} // namespace

namespace {
// Whether the note is a till's sale.
rt::Transaction::Query tillSaleRead(qint64 iid)
{
    return {QStringLiteral("SELECT IsPos FROM T_Bill WHERE IID = ?"), {Value(iid)}};
}
} // namespace

void w_bill_edit::loadDocumentAhead(rt::ReadAhead& ahead, qint64 iid)
{
    DocumentEditor::loadDocumentAhead(ahead, iid);
    const rt::Transaction::Query q = tillSaleRead(iid);
    ahead.add(q.sql, q.params);
}

void w_bill_edit::loadDocumentRowAhead(rt::ReadAhead& ahead, const rt::DataStore& list, int row)
{
    // The lines and the customer's figures, by the number and the customer.
    DocumentEditor::loadDocumentRowAhead(ahead, list, row);
    load::customerTotalsAhead(ahead, list.getItemString(row, QStringLiteral("custid")));
}

int w_bill_edit::fu_loadbill(qint64 ll_iid)
{
    const std::optional<qint64> stamp = readStamp(ll_iid);
    if (headRead(ll_iid).retrieve() < 1)
        return -1;
    keepStamp(stamp);
    auto item = [&](const char* c) { return dw_bill_m->getItem(1, QString::fromLatin1(c)); };
    auto text = [&](const char* c) { return dw_bill_m->getItemString(1, QString::fromLatin1(c)); };
    auto dec = [&](const char* c) {
        const Value v = item(c);
        return v.isNull() ? Decimal(0) : v.toDecimal();
    };
    sle_iid->setText(QString::number(ll_iid));
    sle_billno->setText(text("billno"));
    sle_showno->setText(text("showno"));
    // The date the save writes from the picker is SendDate; NDate keeps the
    // first save's, so a date changed later shows, and stays at the next save.
    QDateTime date = dw_bill_m->getItemDateTime(1, QStringLiteral("senddate"));
    if (!date.isValid())
        date = dw_bill_m->getItemDateTime(1, QStringLiteral("ndate"));
    if (date.isValid())
        dp_date->setValue(date);
    const QString custId = text("custid");
    const QString custName = text("custname");
    // The lines and the customer's figures by the head's keys, together.
    rt::ReadAhead byHead(rt::sqlca());
    loadDocumentRowAhead(byHead, dw_bill_m->dataStore(), 1);
    byHead.send();
    sle_cust->setText(custId);
    sle_custname->setText(custName);
    sle_address->setText(text("address"));
    // A till sale's YfMoney is its amount due, not a deposit: shown as one,
    // the payment would count twice in what is owed.
    QList<Value> posRow;
    const rt::Transaction::Query tillRead = tillSaleRead(ll_iid);
    const bool tillSale = rt::sqlca().selectInto(tillRead.sql, tillRead.params, posRow) == 0 && !posRow.isEmpty()
        && posRow.first().toLong() == 1;
    auto showStoredMoney = [&] {
        setEm(em_yhje, dec("zkmoney"));
        setEm(em_yf, tillSale ? Decimal(0) : dec("yfmoney"));
        setEm(em_ssje, dec("paymoney"));
        setEm(em_qkje, dec("qkmoney"));
        setEm(em_qqhk, dec("prearrears"));
        setEm(em_lqhk, dec("sumarrears"));
    };
    setEm(em_billmoney, dec("billmoney"));
    em_zk->setText(rt::format(Value(dec("zk")), QStringLiteral("#0.00")));
    showStoredMoney();

    // A stored pay way that is no longer in the list shows under its stored name.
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

    linesRead(text("billno")).retrieve();
    // The orders marked at the next save are those of an order import made
    // into this note, not of one made into a note shown before.
    dw_dd_d->reset();
    fu_js();
    // The figures shown are those the note was saved with; the recount
    // only takes the lines' total.
    showStoredMoney();
    const load::CustomerTotals totals = load::customerTotals(custId);
    st_msg->setText(load::customerLine(custName, totals.billed, totals.received, totals.owed));
    ii_isnew = 0;
    is_prodtext = load::linesBefore(dw_det);
    markUnchanged();
    return 1;
}

void w_bill_edit::ue_find() { findDocuments(QStringLiteral("w_bill_find"), is_sql); }

void w_bill_edit::ue_copy()
{
    const QString className = QStringLiteral("w_bill_copy");
    if (!brix::windowClassOrSay(className))
        return;
    rt::message().clear();
    rt::openWithParm(className, Value(sle_custname->text().trimmed()), this);
    const Value answer = rt::message().stringParm;
    bool ok = false;
    const qint64 iid = answer.isNull() ? 0 : answer.toString().trimmed().toLongLong(&ok);
    if (!ok || iid == 0)
        return;
    // Without the all-notes right only the user's own notes are copied,
    // whatever the dialog handed back.
    if (!ownDocumentsClause().isEmpty()) {
        QList<Value> row;
        if (rt::sqlca().selectInto(QStringLiteral("SELECT RcdMan FROM T_Bill WHERE IID = ?"), {iid}, row) != 0
            || row.isEmpty() || row.first().toString() != gs_username)
            return;
    }
    if (!mayReplaceDocument())
        return;
    sle_iid->setText(QString());
    fu_loadbill(iid);
    dp_date->setEnabled(true);
    fu_getno();
    ii_isnew = 1;
}

void w_bill_edit::ue_set() { brix::openByNameOrSay(QStringLiteral("w_bill_set"), Value(QStringLiteral("OUT")), this); }

void w_bill_edit::ue_dd()
{
    const QStringList ls_arr = pickSalesOrders(this);
    if (ls_arr.isEmpty() || !mayReplaceDocument())
        return;

    rt::Transaction& t = rt::sqlca();
    dw_det->reset();
    dw_dd_d->reset();
    rt::DataStore order;
    order.setDataObject(QStringLiteral("dw_bill_dd_det"));
    order.setTransObject(t);
    for (qsizetype i = 0; i < ls_arr.size(); ++i) {
        const QString billNo = ls_arr.at(i);
        if (i == 0) {
            QList<Value> head;
            t.selectInto(QStringLiteral("SELECT CustID, CustName, Address, LinkMan, Tel, SendDate, OrderNO "
                                        "FROM T_Bill_Dd WHERE BillNO = ?"),
                         {billNo}, head);
            auto col = [&](int k) {
                return k < head.size() && !head.at(k).isNull() ? head.at(k).toString() : QString();
            };
            const QString custId = col(0);
            sle_cust->setText(custId);
            sle_custname->setText(col(1));
            sle_address->setText(col(2));
            sle_linkman->setText(col(3));
            sle_tel->setText(col(4));
            if (head.size() > 5 && !head.at(5).isNull())
                dp_date->setValue(head.at(5).toDateTime());
            sle_orderno->setText(col(6));
            dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), custId));
            dw_cust->filter();
            if (dw_cust->rowCount() > 0) {
                auto item = [&](const char* c) { return dw_cust->getItem(1, QString::fromLatin1(c)); };
                // The same previous arrears and customer line as typing the
                // customer's code gives.
                const load::CustomerTotals totals =
                    load::customerTotals(item("sellmoney"), item("paymoney"), item("accmoney"), item("yszk"));
                setEm(em_qqhk, totals.owed);
                // The customer record may hold its discount as a factor (0.9)
                // or in tenths (9.5); the note keeps tenths.
                em_zk->setText(rt::format(Value(bizcore::zk::asTenths(dw_cust->getItem(1, QStringLiteral("zk")))),
                                          QStringLiteral("0.00")));
                fu_js();
                st_msg->setText(load::customerLine(col(1), totals.billed, totals.received, totals.owed));
            }
        }
        order.retrieve(Value(billNo));
        for (int j = 1; j <= order.rowCount(); ++j) {
            const int line = dw_det->insertRow(0);
            for (const QString& c : orderLineColumns())
                dw_det->setItem(line, c, order.getItem(j, c));
            takeProductTypes(line);
            dw_det->setRow(line);
            fu_calc();
        }
        // Every chosen order's lines stay, so that the save marks each order.
        order.rowsCopy(1, order.rowCount(), rt::Buffer::Primary, dw_dd_d->dataStore(), dw_dd_d->rowCount() + 1,
                       rt::Buffer::Primary);
    }
    dw_det->acceptText();
    fu_js();
}
