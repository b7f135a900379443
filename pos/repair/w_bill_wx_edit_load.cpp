// The repair order editor's stored order (load and save in place), the
// import from sales orders, the head defaults, the line layout and the
// production order's print.

#include "pos/repair/repair_order_process.h"
#include "pos/repair/repair_print.h"
#include "pos/repair/w_bill_wx_edit.h"

#include "business/delivery/w_bill_dd_select.h"
#include "business/documents/head_layout.h"
#include "business/documents/print_big.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "common/text_utils.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/dw/datastore.h"
#include "runtime/platform/traditional/traditional.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

// A null column becomes empty text, so a field filled through this is cleared of what an earlier
// order left in it.
QString textOf(const Value& v) { return v.isNull() ? QString() : v.toString(); }

// An amount as its field shows it; nothing for none.
QString amountText(const Value& v, const QString& picture)
{
    // The value is turned into a decimal first so that the picture applies to a number: 12.5 under
    // "########0.00" shows 12.50. A null shows as an empty box, which keeps it apart from a stored
    // zero, shown as 0.00.
    return v.isNull() ? QString() : rt::format(Value(v.toDecimal()), picture);
}

// Every item of list whose text (as match reads it) is value becomes the
// list's text: the last one wins; none keeps what the list shows.
void selectMatching(rt::DropDownListBox* list, const QString& value,
                    const std::function<QString(const QString&)>& match = {})
{
    // Null, not empty, is the test: a stored empty text still goes through the loop and can select
    // a blank item.
    if (value.isNull())
        return;
    // Items count from 1, so the last one is totalItems() itself.
    for (int i = 1; i <= list->totalItems(); ++i) {
        const QString item = list->text(i);
        if ((match ? match(item) : item) == value)
            list->setText(item);
    }
}

// The sales-order line's columns a repair line takes as they are.
const char* const kOrderColumns[] = {
    "productid", "productname", "gg",          "unit",       "amount",      "inprice",  "price", "billmoney", "rem",
    "zk",        "zkmoney",     "bz",          "ys",         "sl",          "ph",       "zl",    "zzl",       "js",
    "rem1",      "rem2",        "rem3",        "rem4",       "rem5",        "rem6",     "rem7",  "rem8",      "rem9",
    "rem10",     "rem11",       "rem12",       "rem13",      "rem14",       "rem15",    "rem16", "rem17",     "rem18",
    "rem19",     "rem20",       "goodslength", "goodswidth", "goodsheigth", "goodsarea"};

} // namespace

// The head is read first, and nothing in the window is touched until it is found. The fields are
// then filled, the lines go into both dw_det and dw_bill_det, and the state flags are set last.
// The result is 0 whether or not an order was found, so a caller cannot tell the two apart by it.
int w_bill_wx_edit::fu_loadbill(const QString& ls_iid)
{
    const ShopDataService service;
    // Read ahead of the head and the lines: if the order is changed between these reads, the stamp
    // kept is from before that change, never from after what is shown.
    const std::optional<qint64> stamp = readStamp(ls_iid);
    const Rows head = service.repairOrder(ls_iid);
    if (!head.found())
        return 0;
    // Kept only once the head is found, so an unknown key leaves the stamp of the order already
    // shown. saveStored() hands it on through loadedStamp().
    keepStamp(stamp);
    dw_bill_m = head;
    sle_iid->setText(ls_iid);
    auto s = [&](const QString& c) { return head.first(c); };
    sle_billno->setText(textOf(s(QStringLiteral("BillNO"))));
    sle_showno->setText(textOf(s(QStringLiteral("ShowNO"))));
    // A head without a date leaves the picker at the date it has.
    if (const Value date = s(QStringLiteral("NDate")); !date.isNull())
        dp_date->setValue(date);
    sle_cust->setText(textOf(s(QStringLiteral("CustID"))));
    sle_custname->setText(textOf(s(QStringLiteral("CustName"))));
    sle_address->setText(textOf(s(QStringLiteral("Address"))));
    const QString money2 = QStringLiteral("########0.00");
    const std::pair<rt::MaskedEdit*, const char*> amounts[] = {
        {em_billmoney, "BillMoney"}, {em_zk, "Zk"},        {em_yhje, "ZkMoney"},    {em_yf, "YfMoney"},
        {em_ssje, "PayMoney"},       {em_qkje, "QkMoney"}, {em_qqhk, "PreArrears"}, {em_lqhk, "SumArrears"}};
    // The rate has its own picture, the other amounts share money2. The boxes are filled before
    // the fu_js() below, which recomputes the totals.
    for (const auto& [field, column] : amounts)
        field->setText(amountText(s(QString::fromLatin1(column)), field == em_zk ? QStringLiteral("#0.00") : money2));
    // The pay way by its code, the last ten characters of an item.
    selectMatching(ddlb_paytype,
                   s(QStringLiteral("PayType")).isNull() ? QString() : textOf(s(QStringLiteral("PayType"))),
                   [](const QString& item) { return item.right(10).trimmed(); });
    if (!s(QStringLiteral("SalesmanName")).isNull())
        selectMatching(ddlb_ywy, textOf(s(QStringLiteral("SalesmanName"))));
    if (!s(QStringLiteral("Ck")).isNull())
        selectMatching(ddlb_ck, textOf(s(QStringLiteral("Ck"))));
    sle_linkman->setText(textOf(s(QStringLiteral("LinkMan"))));
    sle_tel->setText(textOf(s(QStringLiteral("Tel"))));
    sle_rem->setText(textOf(s(QStringLiteral("Rem"))));
    // Each field's edit box when it is shown, else the list's item of the value.
    auto put = [&](rt::SingleLineEdit* edit, rt::DropDownListBox* list, const QString& column) {
        const Value v = s(column);
        // isHidden() tells whether the box itself was hidden, so the choice is also right before
        // the window is on screen, when isVisible() would be false for every control. A null
        // clears an edit box but leaves a list at its present item.
        if (!edit->isHidden())
            edit->setText(textOf(v));
        else if (!v.isNull())
            selectMatching(list, v.toString());
    };
    put(sle_orderno, ddlb_orderno, QStringLiteral("OrderNO"));
    // Index 0 takes Rem1 and index 14 takes Rem15.
    for (int i = 0; i < 15; ++i)
        put(sle_rems[i], ddlb_rems[i], QStringLiteral("Rem%1").arg(i + 1));

    // The lines hang on the head's BillNO, not on the key the order was opened with.
    const Rows lines = service.repairOrderLines(textOf(s(QStringLiteral("BillNO"))));
    // Both grids and m_loaded are emptied before the read is tested, so the previous order's lines
    // cannot remain under the new head.
    dw_det->reset();
    dw_bill_det->reset();
    m_loaded.reset();
    if (lines.ok) {
        copyRows(lines, dw_det->dataStore());
        copyRows(lines, dw_bill_det->dataStore());
        // Built from the rows as read, not from the grid, so the blanking of costs below does not
        // reach it.
        m_loaded = loadedOrder(head, lines);
    }
    // A user without the cost right gets no stored cost in either grid; the
    // save takes it from the stored lines, stock or product.
    if (m_costHidden)
        for (rt::DataWindow* grid : {dw_det, dw_bill_det})
            for (int r = 1; r <= grid->rowCount(); ++r)
                for (const char* c : {"inprice", "inmoney", "lr"})
                    grid->setItem(r, QString::fromLatin1(c), Value());
    // Copying the rows and blanking the costs marked the lines as modified; this clears those
    // marks, leaving only later edits to count.
    dw_det->resetUpdate();
    // The totals are recomputed before markUnchanged(), so that what this writes is not taken for
    // an unsaved change of the user's.
    fu_js();
    // From here ue_save() goes to saveStored() instead of storing a new order.
    ii_isnew = 0;
    markUnchanged();
    return 0;
}

// Reached from ue_save(), which has already accepted the text still being edited in the grid.
// Lines are tidied, totalled and checked, then the fields are gathered into one ProcessedOrder;
// the window closes only when the save succeeds.
void w_bill_wx_edit::saveStored()
{
    // The lines the save drops go before their codes are checked, and the
    // totals follow them.
    tidyRepairLines(dw_det->dataStore());
    fu_js();
    // The user has been told through the callback by the time this returns true. The window stays
    // open, with the lines already tidied.
    if (refusedLineCode([this](const QString& t) { say(t); }))
        return;
    ProcessedOrder o;
    o.iid = sle_iid->text();
    // The stamp from loading, not one read now: a fresh one would match the stored order whatever
    // had been changed since it was opened.
    o.stamp = loadedStamp();
    o.loaded = m_loaded;
    o.billNo = sle_billno->text();
    o.showNo = sle_showno->text();
    o.date = dp_date->value().toDate();
    o.now = rt::now();
    o.custId = sle_cust->text().trimmed();
    o.custName = sle_custname->text().trimmed();
    o.address = sle_address->text();
    o.linkMan = sle_linkman->text().trimmed();
    o.tel = sle_tel->text().trimmed();
    o.salesman = ddlb_ywy->text().trimmed();
    // The same hidden test as in fu_loadbill(), so the value is taken from the control it was
    // loaded into.
    o.orderNo = (sle_orderno->isHidden() ? ddlb_orderno->text() : sle_orderno->text()).trimmed();
    o.rem = sle_rem->text().trimmed();
    for (int i = 0; i < 14; ++i)
        o.rems[static_cast<size_t>(i)] =
            (sle_rems[i]->isHidden() ? ddlb_rems[i]->text() : sle_rems[i]->text()).trimmed();
    // The store, pay way and repair date are this window's; the processing
    // window's own columns stay as stored.
    o.editor = ProcessedOrder::EditorHead{ddlb_ck->text(), ddlb_paytype->text(), dp_date->value().toDate()};
    // Tells the save that empty costs in the grid were withheld from the user, not cleared by
    // them.
    o.costHidden = m_costHidden;
    // The salesman is remembered whether or not the save then goes through.
    gs_ywy = o.salesman;
    // A pointer to the grid's own store, not a copy: the grid must stay alive and filled until
    // saveProcessedOrder() returns.
    o.lines = &dw_det->dataStore();
    const bizcore::StoreOutcome out = saveProcessedOrder(o);
    if (!out.ok) {
        say(out.translate ? f_lang(out.message) : out.message);
        if (!out.focus.isEmpty())
            sle_cust->setFocus();
        // The stamp and m_loaded stay as loaded, so another try is measured against the same state
        // of the order.
        return;
    }
    documentSaved();
    rt::close(this);
}

// The pick yields only order numbers; heads and lines are read here. Lines are added in the order
// of the pick and, within an order, by IID: picking one of three lines and then one of two gives
// five rows, the last two from the second order.
void w_bill_wx_edit::ue_dd()
{
    const QStringList ls_arr = pickSalesOrders(this);
    // The pick comes first, so a cancelled one never raises the question about unsaved changes.
    if (ls_arr.isEmpty() || !mayReplaceDocument())
        return;
    dw_det->reset();
    for (qsizetype i = 0; i < ls_arr.size(); ++i) {
        const QString billNo = ls_arr.at(i);
        if (i == 0) {
            const Rows head = readInShop(QStringLiteral("SELECT CustID, CustName, Address, LinkMan, Tel, SendDate, "
                                                        "OrderNO FROM T_Bill_Dd WHERE BillNO = ?%1"),
                                         {billNo});
            if (head.found()) {
                const QString custId = textOf(head.first(QStringLiteral("CustID")));
                const QString custName = textOf(head.first(QStringLiteral("CustName")));
                sle_cust->setText(custId);
                sle_custname->setText(custName);
                sle_address->setText(textOf(head.first(QStringLiteral("Address"))));
                sle_linkman->setText(textOf(head.first(QStringLiteral("LinkMan"))));
                sle_tel->setText(textOf(head.first(QStringLiteral("Tel"))));
                // Without a valid SendDate the picker keeps its date.
                if (const QDateTime send = head.first(QStringLiteral("SendDate")).toDateTime(); send.isValid())
                    dp_date->setValue(send);
                sle_orderno->setText(textOf(head.first(QStringLiteral("OrderNO"))));
                // The customer's figures, when a search found the customer.
                dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), custId));
                dw_cust->filter();
                // No search is made here; only rows dw_cust already holds can match. When none
                // does, the rate, the arrears and the summary line are left alone.
                if (dw_cust->rowCount() > 0) {
                    const Value acc = dw_cust->getItem(1, QStringLiteral("AccMoney"));
                    const Value zk = dw_cust->getItem(1, QStringLiteral("Zk"));
                    em_qqhk->setText(money(acc.isNull() ? Decimal(0) : acc.toDecimal()));
                    em_zk->setText(
                        rt::format(Value(zk.isNull() ? Decimal(0) : zk.toDecimal()), QStringLiteral("0.00")));
                    fu_js();
                    showSummary(custName, dw_cust->getItem(1, QStringLiteral("SellMoney")),
                                dw_cust->getItem(1, QStringLiteral("PayMoney")), acc);
                }
            }
        }
        const Rows lines =
            readInShop(QStringLiteral("SELECT * FROM T_BillDdDetail WHERE BillNO = ?%1 ORDER BY IID"), {billNo});
        // Emptied for each order, or the earlier lines would be taken again: orders of three and
        // two lines would give eight rows instead of five.
        dw_dd_d->reset();
        if (lines.ok)
            copyRows(lines, dw_dd_d->dataStore());
        for (int r = 1; r <= dw_dd_d->rowCount(); ++r)
            takeOrderLine(r);
    }
    dw_det->acceptText();
    // takeOrderLine() totals after each line, but when the picked orders have no lines this is the
    // call that brings the totals in step with the emptied grid.
    fu_js();
}

// Here from is a row of dw_dd_d, counted from 1. The listed columns are copied first and the money
// columns are then worked out anew, so the copied billmoney does not survive.
void w_bill_wx_edit::takeOrderLine(int from)
{
    // Row 0 asks for a new row at the end; its number is returned.
    const int row = dw_det->insertRow(0);
    for (const char* c : kOrderColumns) {
        const QString column = QString::fromLatin1(c);
        dw_det->setItem(row, column, dw_dd_d->getItem(from, column));
    }
    // Emptied before the pricing below, so that inmoney and lr are not worked out from a cost the
    // user may not see.
    if (m_costHidden)
        dw_det->setItem(row, QStringLiteral("inprice"), Value());
    dw_det->setRow(row);
    // Quantity by price and by cost, whatever amount the order held.
    auto v = [&](const char* c) { return dw_det->getItem(row, QString::fromLatin1(c)); };
    // A quantity of 3 at price 20 and cost 12 gives a billmoney of 60 and an inmoney of 36, even
    // if the order held 54. The copied zk and zkmoney are not passed in.
    const LineAmounts a = lineAmounts(v("amount"), v("inprice"), v("price"), Value(), Value(), Value());
    dw_det->setItem(row, QStringLiteral("inmoney"), a.inMoney);
    dw_det->setItem(row, QStringLiteral("billmoney"), a.billMoney);
    dw_det->setItem(row, QStringLiteral("lr"), a.lr);
    dw_det->acceptText();
    fu_js();
}

// Each row of dw_col_m names a head column and its default. "[tel]" stands for the customer's tel
// as text, "<zk>" for the customer's zk as a plain number, "date" and "datetime" for the present
// moment, and other text for itself. A default that applies replaces what the field holds.
int w_bill_wx_edit::fu_setdefault()
{
    const QString ls_custid = sle_cust->text();
    // The filter stays on afterwards. showCustomer() reads row 1 again after this call, so that
    // row must still be the same customer.
    dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), ls_custid));
    dw_cust->filter();
    // The fields a head setting's default goes into: always the edit box.
    auto target = [this](const QString& col) -> rt::SingleLineEdit* {
        // Column names are compared with their case: "OrderNo" would find no field.
        if (col == u"OrderNO")
            return sle_orderno;
        if (col == u"Rem")
            return sle_rem;
        for (int n = 1; n <= 15; ++n)
            if (col == QStringLiteral("Rem%1").arg(n))
                return sle_rems[n - 1];
        return nullptr;
    };
    for (int i = 1; i <= dw_col_m->rowCount(); ++i) {
        const QString ls_col = dw_col_m->getItemString(i, QStringLiteral("colname")).trimmed();
        const Value ll_len = dw_col_m->getItem(i, QStringLiteral("collen"));
        Value ls_default = Value(dw_col_m->getItemString(i, QStringLiteral("coldefault")).trimmed());
        const QString d = ls_default.toString();
        // The bracket forms are looked up only when the setting has a length above 0; otherwise
        // the text is used as it stands, brackets included.
        if (!ll_len.isNull() && ll_len.toDouble() > 0 && !d.isEmpty() && (d.startsWith(u'[') || d.startsWith(u'<'))) {
            // Drops the first and last character: "[tel]" has five, and the three from position 1
            // are "tel".
            const QString ls_custcol = d.mid(1, d.size() - 2);
            // No customer row, or no such column: nothing to write.
            if (dw_cust->rowCount() < 1 || dw_cust->dataStore().columnNumber(ls_custcol) < 1)
                continue;
            const Value v = dw_cust->getItem(1, ls_custcol);
            // A null customer value stays null here instead of becoming empty text, and the next
            // test treats the two differently.
            if (d.startsWith(u'['))
                ls_default = v.isNull() ? Value() : Value(v.toString());
            else
                ls_default = v.isNull() ? Value() : Value(bizcore::plainNumber(v));
        }
        // Empty text leaves the field as it is, while a null goes on and clears it through
        // textOf().
        if (!ls_default.isNull() && ls_default.toString().isEmpty())
            continue;
        const QDateTime now = rt::now();
        if (ls_default.toString() == u"date")
            ls_default = Value(now.date().toString(QStringLiteral("yyyy-MM-dd")));
        else if (ls_default.toString() == u"datetime")
            ls_default = Value(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // A setting for a column without a field here is passed over.
        if (rt::SingleLineEdit* field = target(ls_col))
            field->setText(textOf(ls_default));
    }
    return 1;
}

// The settings in dw_col are applied to dw_det in place, and the result is handed straight back.
int w_bill_wx_edit::fu_setdw() { return layRepairLines(*dw_col, *dw_det); }

int w_bill_wx_edit::fu_print(const QString& ls_billno)
{
    return printProductionOrder(ls_billno, dw_print->dataStore());
}

// Works on the same dw_print store that fu_print() passes on for the production order.
int w_bill_wx_edit::fu_setbig() { return bizcore::setBig(dw_print->dataStore()); }

QString w_bill_wx_edit::fu_gbtobig(const QString& ls_src) const { return rt::toTraditional(ls_src); }

} // namespace pos
