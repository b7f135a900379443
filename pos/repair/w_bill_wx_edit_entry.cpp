// The repair order editor's header by keyboard and its lookups: the Enter
// order, the customer, the serial's sale, the caption pickers, the typed
// number; and the save.

#include "pos/repair/repair_order_rules.h"
#include "pos/repair/repair_order_save.h"
#include "pos/repair/repair_texts.h"
#include "pos/repair/w_bill_wx_edit.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/open_by_name.h"
#include "pos/service/shop_data_service.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;

namespace pos {

QWidget* w_bill_wx_edit::nextField(QWidget* from) const
{
    // A tested step towards field m: its edit box, else its list, else the note.
    auto towards = [this](int m) -> QWidget* {
        if (m == 0)
            return firstVisible({sle_orderno, ddlb_orderno}, sle_rem);
        return firstVisible({sle_rems[m - 1], ddlb_rems[m - 1]}, sle_rem);
    };
    const std::pair<QWidget*, QWidget*> fixed[] = {
        {sle_custname, sle_address},
        {sle_address, sle_linkman},
        {sle_linkman, sle_tel},
        {sle_tel, dp_date},
        {dp_date, ddlb_ck},
        {ddlb_ck, ddlb_ywy},
        {ddlb_ywy, ddlb_paytype},
        {sle_orderno, sle_rems[0]},
        // The first six edit boxes follow the layout's rows, not their numbers.
        {sle_rems[0], sle_rems[4]},
        {sle_rems[4], sle_rems[5]},
        {sle_rems[5], sle_rems[1]},
        {sle_rems[1], sle_rems[2]},
        {sle_rems[2], sle_rems[3]},
        {sle_rems[3], sle_rem},
        {sle_rems[14], sle_rem},
        {ddlb_rems[14], sle_rem}};
    for (const auto& [f, to] : fixed)
        if (from == f)
            return to;
    if (from == ddlb_paytype)
        return towards(0);
    if (from == ddlb_orderno)
        return towards(1);
    for (int n = 1; n <= 14; ++n)
        if (from == ddlb_rems[n - 1] || (n >= 7 && from == sle_rems[n - 1]))
            return towards(n + 1);
    return nullptr;
}

void w_bill_wx_edit::wireHeader()
{
    sle_ph->onKey = [this](int key, int) {
        if (key == 13)
            pb_find_clicked();
    };
    pb_find->onClicked = [this] { pb_find_clicked(); };
    sle_cust->onKey = [this](int key, int) {
        if (key == 13)
            sle_cust_enter();
    };
    pb_search->onClicked = [this] { pb_search_clicked(); };
    sle_showno->onModified = [this] {
        ii_iseditno = 1;
        sle_billno->setText(editorNumberFromShown(sle_showno->text()));
    };
    QList<QWidget*> fields{sle_custname, sle_address, sle_linkman,  sle_tel,     dp_date,
                           ddlb_ck,      ddlb_ywy,    ddlb_paytype, sle_orderno, ddlb_orderno};
    for (int n = 0; n < 15; ++n)
        fields << sle_rems[n] << ddlb_rems[n];
    for (QWidget* f : std::as_const(fields))
        chain(f, [this, f] { return nextField(f); });
    // The note leads into the lines, with a first one when there is none.
    chain(
        sle_rem, [this] { return static_cast<QWidget*>(dw_det); }, [this] { keepOneLine(); });
    // The settlement block: each Enter, and leaving a box changed,
    // recomputes the totals; the rate first replaces the rebate, whatever it
    // held.
    chainRecomputing(
        em_zk, [this] { return static_cast<QWidget*>(em_yhje); },
        [this] {
            em_yhje->setText(
                money(discountAmount(amountOf(em_billmoney->text()), boundedRate(amountOf(em_zk->text())))));
            fu_js();
        });
    const std::pair<rt::MaskedEdit*, rt::MaskedEdit*> amounts[] = {
        {em_yhje, em_yf}, {em_yf, em_ssje}, {em_ssje, em_qkje}, {em_lqhk, em_yf}, {em_qqhk, nullptr}};
    for (const auto& [from, to] : amounts)
        chainRecomputing(
            from, [to] { return static_cast<QWidget*>(to); }, [this] { fu_js(); });
    const std::pair<int, const char*> pickers[] = {{2, "送修状态"}, {3, "故障描述"}, {4, "维修措施"},
                                                   {6, "外观"},     {9, "是否保修"}, {11, "检测结果"}};
    for (const auto& [n, dict] : pickers) {
        rt::SingleLineEdit* field = sle_rems[n - 1];
        const QString name = QString::fromUtf8(dict);
        rem_captions[n - 1]->onClicked = [this, name, field] { pickCaption(name, field); };
    }
}

void w_bill_wx_edit::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

void w_bill_wx_edit::pickCaption(const QString& dictName, rt::SingleLineEdit* field)
{
    pickRepairText(dictName, field, this);
}

bool w_bill_wx_edit::searchCustomers(const QString& text)
{
    dw_cust->reset();
    dw_cust->setFilter(QString());
    dw_cust->filter();
    const Rows found = ShopDataService().deskCustomers(text);
    if (!found.ok) {
        say(found.error);
        return false;
    }
    copyRows(found, dw_cust->dataStore());
    return true;
}

bool w_bill_wx_edit::showCustomer(const QString& code)
{
    // Exactly the chosen code among the rows found.
    dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), code));
    dw_cust->filter();
    if (dw_cust->rowCount() < 1)
        return false;
    auto text = [this](const char* c) { return dw_cust->getItemString(1, QString::fromLatin1(c)); };
    auto amount = [this](const char* c) {
        const Value v = dw_cust->getItem(1, QString::fromLatin1(c));
        return v.isNull() ? Decimal(0) : v.toDecimal();
    };
    sle_cust->setText(text("custid"));
    sle_custname->setText(text("custname"));
    sle_address->setText(text("address"));
    sle_tel->setText(text("tel"));
    sle_linkman->setText(text("linkman"));
    em_zk->setText(rt::format(Value(amount("zk")), QStringLiteral("0.00")));
    em_qqhk->setText(money(amount("accmoney")));
    fu_setdefault();
    fu_js();
    showSummary(text("custname"), Value(amount("sellmoney")), Value(amount("paymoney")), Value(amount("accmoney")));
    return true;
}

void w_bill_wx_edit::showSummary(const QString& name, const Value& sell, const Value& pay, const Value& acc)
{
    auto figure = [](const Value& v) { return v.isNull() ? money(Decimal(0)) : money(v.toDecimal()); };
    st_msg->setText(f_lang(QStringLiteral("客户信息：")) + name + u' ' + f_lang(QStringLiteral("累计应收金额："))
                    + figure(sell) + QStringLiteral("  ") + f_lang(QStringLiteral("累计实收金额：")) + figure(pay)
                    + QStringLiteral("  ") + f_lang(QStringLiteral("累计欠款金额：")) + figure(acc));
}

void w_bill_wx_edit::sle_cust_enter()
{
    const QString text = sle_cust->text().trimmed();
    if (searchCustomers(text) && dw_cust->rowCount() > 0) {
        QString code = dw_cust->getItemString(1, QStringLiteral("custid"));
        if (dw_cust->rowCount() > 1) {
            rt::message().clear();
            brix::openByNameOrSay(QStringLiteral("w_cust_select"), Value(text), this);
            const Value answer = rt::message().stringParm;
            code = answer.isNull() ? QString() : answer.toString();
        }
        if (!code.isEmpty())
            showCustomer(code);
    }
    sle_custname->setFocus(Qt::OtherFocusReason);
}

void w_bill_wx_edit::pb_search_clicked()
{
    rt::message().clear();
    brix::openByNameOrSay(QStringLiteral("w_cust_select"), Value(QString()), this);
    const Value answer = rt::message().stringParm;
    const QString code = answer.isNull() ? QString() : answer.toString();
    if (!code.isEmpty() && searchCustomers(code))
        showCustomer(code);
    sle_custname->setFocus(Qt::OtherFocusReason);
}

void w_bill_wx_edit::keepOneLine()
{
    if (dw_det->rowCount() > 0)
        return;
    dw_det->setItem(dw_det->insertRow(0), QStringLiteral("sortid"), Value(qint64(1)));
    dw_det->setRow(1);
    dw_det->setColumn(QStringLiteral("productid"));
}

void w_bill_wx_edit::pb_find_clicked()
{
    const SaleOfSerial sale = lookUpSerial(sle_ph->text(), this);
    if (!sale.found) {
        sle_ph->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The sale's customer as it stands, none too; the telephone typed stays.
    sle_cust->setText(sale.custId);
    sle_custname->setText(sale.custName);
    sle_orderno->setText(sale.ph);
    sle_rems[0]->setText(sale.productName);
    sle_rems[4]->setText(sale.ys);
    sle_rems[5]->setText(sale.size);
    sle_orderno->setFocus(Qt::OtherFocusReason);
}

void w_bill_wx_edit::ue_save()
{
    dw_det->acceptText();
    // A stored order is saved in place, never stored a second time.
    if (ii_isnew == 0) {
        saveStored();
        return;
    }
    // Rows without a name are no lines; the lines left keep their order. A
    // line whose name was emptied goes before its code is checked.
    dropLines([](const rt::DataStore& lines,
                 int r) { return lines.getItemString(r, QStringLiteral("productname")).trimmed().isEmpty(); },
              Drop::Delete);
    if (refusedLineCode([this](const QString& t) { say(t); }))
        return;
    // A refusal must leave a line to type into; having no name, it is no
    // line of the order and nothing of it is stored.
    const bool noLines = dw_det->rowCount() == 0;
    keepOneLine();
    RepairOrder o;
    o.date = dp_date->value().toDate();
    o.now = rt::now();
    o.numberTyped = ii_iseditno == 1;
    // The numbers as they stand: one of blanks is a number typed.
    o.billNo = sle_billno->text();
    o.showNo = sle_showno->text();
    o.custId = sle_cust->text().trimmed();
    o.custName = sle_custname->text().trimmed();
    o.address = sle_address->text().trimmed();
    o.linkMan = sle_linkman->text().trimmed();
    o.tel = sle_tel->text().trimmed();
    o.ck = ddlb_ck->text();
    o.orderNo = sle_orderno->text().trimmed();
    o.rem = sle_rem->text().trimmed();
    for (int i = 0; i < 14; ++i)
        o.rems[i] = sle_rems[i]->text().trimmed();
    o.salesman = ddlb_ywy->text().trimmed();
    o.payWay = ddlb_paytype->text();
    o.recordedBy = gs_username;
    o.lines = &dw_det->dataStore();
    o.columns = lineColumns();
    o.costHidden = m_costHidden;
    // The salesman is remembered whether or not the save then goes through.
    gs_ywy = o.salesman;

    const bizcore::StoreOutcome out = saveRepairOrder(o);
    if (!out.ok) {
        // The window keeps what was typed, the number included.
        showRefusal(out.translate ? f_lang(out.message) : out.message, out.focus, out.markRow,
                    [this](const QString& t) { say(t); });
        // Refused for want of lines: the one kept is ready to be typed into.
        if (noLines && out.focus.isEmpty()) {
            dw_det->setRow(1);
            dw_det->setColumn(QStringLiteral("productid"));
            dw_det->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    tellStoredNumber(o.numberTyped ? QString() : o.showNo, out.showNo, out.numberTaken,
                     [this](const QString& t) { say(t); });
    sle_billno->setText(out.billNo);
    sle_showno->setText(out.showNo);
    documentSaved();
    rt::close(this);
}

} // namespace pos
