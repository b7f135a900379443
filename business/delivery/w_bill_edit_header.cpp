// The header of the delivery-note editor: the Enter chain, the customer
// lookup and its account summary, the money fields and the typed number.

#include "business/delivery/w_bill_edit.h"
#include "business/documents/document_loader.h"
#include "business/stock/st_readcard.h"
#include "common/open_by_name.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "common/options.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/core/format.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using rt::Decimal;
using rt::Value;
namespace load = bizcore::load;

// Connects the head and money controls to their handlers, and turns a customer code, a picked
// customer or a read card into a filled head. The customer paths narrow dw_cust to one row before
// showCustomer copies that row into the controls, applies the head defaults and has fu_js
// recompute the money. The card path fills the controls itself and never touches dw_cust.
// Cancelled or empty lookups leave the head as it was.
void w_bill_edit::wireHeader()
{
    // Key code 13 is Enter; other keys start no lookup here.
    sle_cust->onKey = [this](int key, int) {
        if (key == 13)
            sle_cust_enter();
    };
    pb_search->onClicked = [this] { pb_search_clicked(); };
    sle_showno->onModified = [this] { sle_showno_modified(); };

    // Typing order of a note; an order-number or custom field that is
    // hidden hands on to the remark.
    auto pair = [this](int n) -> QWidget* {
        // Field 0 is the order number and field n sits at index n - 1, so pair(4) tests
        // sle_rems[3] and ddlb_rems[3]. With both hidden it answers sle_rem, without trying field
        // 5.
        QWidget* e = n == 0 ? static_cast<QWidget*>(sle_orderno) : sle_rems[n - 1];
        QWidget* d = n == 0 ? static_cast<QWidget*>(ddlb_orderno) : ddlb_rems[n - 1];
        return firstVisible({e, d}, sle_rem);
    };
    chain(sle_custname, [this] { return sle_address; });
    chain(sle_address, [this] { return sle_linkman; });
    chain(sle_linkman, [this] { return sle_tel; });
    chain(sle_tel, [this] { return dp_date; });
    chain(dp_date, [this] { return ddlb_ck; });
    chain(ddlb_ck, [this] { return ddlb_ywy; });
    chain(ddlb_ywy, [this] { return ddlb_paytype; });
    chain(ddlb_paytype, [pair] { return pair(0); });
    chain(sle_orderno, [pair] { return pair(1); });
    chain(ddlb_orderno, [pair] { return pair(1); });
    for (int n = 1; n <= 15; ++n) {
        // The last field must not ask for pair(16), which would read sle_rems[15], one past the
        // end of the 15 entries. The lambda copies pair because it runs after wireHeader has
        // returned.
        auto next = [pair, n, this]() -> QWidget* { return n == 15 ? sle_rem : pair(n + 1); };
        chain(sle_rems[n - 1], next);
        chain(ddlb_rems[n - 1], next);
    }
    chain(
        sle_rem, [this] { return dw_det; },
        [this] {
            sle_cust->setFocus(Qt::OtherFocusReason);
            // An empty grid gets its first line here so there is a row to type in; a note that
            // already has lines gains none.
            if (dw_det->rowCount() == 0)
                dw_det->insertRow(0);
        });

    // The money block: each Enter, and leaving a box changed, recomputes the
    // totals; the rate first replaces the discount amount.
    chainRecomputing(
        em_zk, [this] { return em_yhje; },
        [this] {
            // The bounded rate is written back so the box shows the rate used. The discount amount
            // must be in em_yhje before fu_js recomputes.
            const Decimal rate = boundedRate(em(em_zk));
            em_zk->setText(rt::format(Value(rate), QStringLiteral("#0.00")));
            setEm(em_yhje, discountAmount(em(em_billmoney), rate));
            fu_js();
        });
    chainRecomputing(
        em_yhje, [this] { return em_yf; }, [this] { fu_js(); });
    chainRecomputing(
        em_yf, [this] { return em_ssje; }, [this] { fu_js(); });
    chainRecomputing(
        em_ssje, [this] { return em_qkje; }, [this] { fu_js(); });
    chainRecomputing(
        em_lqhk, [this] { return em_yf; }, [this] { fu_js(); });
    // The last box has no successor; its change still recomputes the totals.
    chainRecomputing(em_qqhk, {}, [this] { fu_js(); });
}

void w_bill_edit::sle_showno_modified()
{
    // Marks the number as typed by hand. The shown text stays as entered, while sle_billno takes
    // the bare number: with prefix A and suffix B, A0012B gives 0012.
    ii_iseditno = 1;
    // A typed shown number loses the configured prefix and suffix only where
    // it starts and ends with them.
    bizcore::NumberSettings s;
    s.prefix = f_getcs(QStringLiteral("6"));
    s.suffix = f_getcs(QStringLiteral("7"));
    sle_billno->setText(bizcore::NumberService::fromShown(sle_showno->text(), s));
}

// Looks up the typed text among the loaded customers. No match moves on to the name box so a
// customer can be typed by hand, one match is shown at once, and several open the picker with the
// same text.
void w_bill_edit::sle_cust_enter()
{
    const QString text = sle_cust->text().trimmed();
    dw_cust->setFilter(customerSearchFilter(text));
    dw_cust->filter();
    const int n = dw_cust->rowCount();
    if (n < 1) {
        sle_custname->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (n > 1) {
        const Value code = openPicker(QStringLiteral("w_cust_select"), text);
        if (code.isNull() || code.toString().isEmpty()) {
            sle_custname->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The search may have left several rows, say three, and showCustomer reads row 1.
        // Filtering on the picked code makes that row the chosen customer; a code not among the
        // loaded rows leaves none, and the head stays unchanged.
        dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), code.toString()));
        dw_cust->filter();
        if (dw_cust->rowCount() < 1) {
            sle_custname->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    showCustomer(true);
}

void w_bill_edit::pb_search_clicked()
{
    if (gv_isreadcard == 1) {
        if (!brix::windowClassOrSay(QStringLiteral("w_readcard")))
            return;
        // Cleared first, so that an object left by an earlier window is not taken for a card when
        // the reader closes without one.
        rt::message().clear();
        rt::open(QStringLiteral("w_readcard"), this);
        const st_readcard* card = rt::message().object<st_readcard>();
        if (!card || card->name.isEmpty())
            return;
        // Nothing of the customer shown before stays under the card
        // holder's name: telephone, arrears and discount as a new note has
        // them, then the card's fields where the editor keeps them.
        sle_tel->setText(QString());
        st_msg->setText(QString());
        em_qqhk->setText(QStringLiteral("0.00"));
        em_zk->setText(QStringLiteral("0.00"));
        // The card has no boxes of its own: its number goes in the customer code, sex in the
        // contact, birth in the order number and nation in the first custom field.
        sle_cust->setText(card->idno);
        sle_custname->setText(card->name);
        sle_address->setText(card->addr);
        sle_linkman->setText(card->sex);
        sle_orderno->setText(card->birth);
        sle_rems[0]->setText(card->nation);
        // Reads the rate zeroed above, so it has to follow that reset; the totals then use the new
        // discount.
        setEm(em_yhje, discountAmount(em(em_billmoney), boundedRate(em(em_zk))));
        fu_js();
        sle_linkman->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a card reader the picker opens with no search text. A null or empty code means
    // nothing was picked.
    const Value code = openPicker(QStringLiteral("w_cust_select"), QString());
    if (code.isNull() || code.toString().isEmpty()) {
        sle_custname->setFocus(Qt::OtherFocusReason);
        return;
    }
    dw_cust->setFilter(equalsFilter(QStringLiteral("CustID"), code.toString()));
    dw_cust->filter();
    if (dw_cust->rowCount() < 1) {
        sle_custname->setFocus(Qt::OtherFocusReason);
        return;
    }
    showCustomer(false);
}

// Needs dw_cust narrowed to the wanted customer with at least one row, as row 1 is read unchecked.
// The flag decides whether the message labels go through f_lang or stay as written.
void w_bill_edit::showCustomer(bool translateLabels)
{
    auto text = [&](const char* c) { return dw_cust->getItemString(1, QString::fromLatin1(c)); };
    auto item = [&](const char* c) { return dw_cust->getItem(1, QString::fromLatin1(c)); };
    const load::CustomerTotals totals =
        load::customerTotals(item("sellmoney"), item("paymoney"), item("accmoney"), item("yszk"));
    const Decimal& receivable = totals.billed;
    const Decimal& received = totals.received;
    const Decimal& arrears = totals.owed;
    // The code must be set before fu_setdefault, which filters dw_cust again by this box. That
    // keeps the same customer in row 1 for the name read into the message below.
    sle_cust->setText(text("custid"));
    sle_custname->setText(text("custname"));
    sle_address->setText(text("address"));
    sle_tel->setText(text("tel"));
    sle_linkman->setText(text("linkman"));
    setEm(em_qqhk, arrears);
    em_zk->setText(rt::format(Value(zkAsTenths(dw_cust->getItem(1, QStringLiteral("zk")))), QStringLiteral("0.00")));
    // Defaults come after the customer's own fields and before fu_js, so the totals are computed
    // last.
    fu_setdefault();
    fu_js();
    auto label = [&](const char* t) {
        const QString s = QString::fromUtf8(t);
        return translateLabels ? f_lang(s) : s;
    };
    st_msg->setText(label("客户信息：") + text("custname") + u' ' + label("累计应收金额：") + money(receivable)
                    + QStringLiteral("  ") + label("累计实收金额：") + money(received) + QStringLiteral("  ")
                    + label("累计欠款金额：") + money(arrears));
    sle_custname->setFocus(Qt::OtherFocusReason);
}
