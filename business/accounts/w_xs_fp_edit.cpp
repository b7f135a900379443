/*
 * Records an invoice for the customer whose key arrives in the message's text parameter. open()
 * fills the salesman list, date and customer name, then starts tracking changes from that state.
 * ue_save() checks the entry and hands it to PaymentBook, and marks the form as saved before
 * closing. Every close is subject to closeQuery(), which asks about unsaved input as long as the
 * tracker m_changes exists; the cancel button removes it first.
 */
#include "business/accounts/w_xs_fp_edit.h"

#include "business/accounts/payment_book.h"
#include "business/documents/number_service.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

#include <QKeyEvent>
#include <QPointer>

using rt::Value;

namespace {

using namespace rt::ctl;

constexpr unsigned kLabel = AlignRight;

// The group box below the rest.
const rt::ControlRow kControls[] = {
    {Group, "gb_1", "", 23, 32, 2615, 808},
    {Text, "st_2", "客户名称：", 23, 168, 407, 68, 0, kLabel},
    {Text, "st_supp", "", 443, 160, 2075, 80},
    {Text, "senddate_t", "开票日期：", 41, 340, 407, 64, 0, kLabel},
    {Date, "dp_date", "", 434, 324, 690, 100, 10},
    {Text, "billno_t", "NO：", 1445, 340, 375, 64, 0, kLabel},
    {Edit, "sle_billno", "", 1819, 324, 690, 100, 0, ClickFocus},
    {Text, "st_1", "开票金额：", 41, 496, 407, 64, 0, kLabel},
    {Masked, "em_paymoney", "###,###,###.00", 434, 496, 690, 92, 20, AllowNegative | AlignRight | SelectOnFocus},
    {Text, "salesmanname_t", "经办人：", 1445, 496, 375, 64, 0, kLabel},
    {DropDown, "ddlb_ywy", "", 1819, 496, 581, 100, 30},
    {Text, "rem_t", "备 注：", 37, 672, 384, 64, 0, kLabel},
    {Edit, "sle_rem", "", 411, 660, 2098, 92, 40, SelectOnFocus},
    {Button, "cb_ok", "确定(&O)", 1522, 892, 480, 112, 50},
    {Button, "cb_cancel", "取消(&C)", 2043, 892, 480, 112, 60},
    {Grid, "dw_ywy", "dw_ywy_list", 818, 892, 485, 120, 0, Hidden},
};

// Enter in the date picker moves on to the invoice number, which Tab skips.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, QWidget* to) : QObject(parent), m_to(to) {}
    // Returning true swallows the Enter key, so the date picker does not handle it too. Other
    // keys, and Enter once the target is gone, take the normal way.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_to) {
                m_to->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    // Becomes null when the target is destroyed, so the filter never uses a dead widget.
    QPointer<QWidget> m_to;
};

} // namespace

const rt::EventTable<w_xs_fp_edit>& w_xs_fp_edit::userEvents()
{
    static const rt::EventTable<w_xs_fp_edit> table{{"ue_save", &w_xs_fp_edit::ue_save},
                                                    {"ue_close", &w_xs_fp_edit::ue_close}};
    return table;
}

w_xs_fp_edit::w_xs_fp_edit()
{
    setTitle(QStringLiteral("开票管理"));
    setFixedSizeUnits(2683, 1140);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("gb_1", gb_1)
        .bind("st_2", st_2)
        .bind("st_supp", st_supp)
        .bind("senddate_t", senddate_t)
        .bind("dp_date", dp_date)
        .bind("billno_t", billno_t)
        .bind("sle_billno", sle_billno)
        .bind("st_1", st_1)
        .bind("em_paymoney", em_paymoney)
        .bind("salesmanname_t", salesmanname_t)
        .bind("ddlb_ywy", ddlb_ywy)
        .bind("rem_t", rem_t)
        .bind("sle_rem", sle_rem)
        .bind("cb_ok", cb_ok)
        .bind("cb_cancel", cb_cancel)
        .bind("dw_ywy", dw_ywy);
    cb_ok->onClicked = [this] { ue_save(); };
    // Key 13 is Enter; it presses the button, so the walk through the fields ends in a save.
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_cancel->onClicked = [this] {
        // Without a tracker closeQuery() answers 0, so cancelling closes with no question and
        // drops the input.
        m_changes.reset();
        rt::close(this);
    };
    // Enter walks date, number, amount, salesman, remark, OK.
    dp_date->installEventFilter(new EnterFilter(dp_date, sle_billno));
    rt::enterMovesFocus(sle_billno, em_paymoney);
    rt::enterMovesFocus(em_paymoney, ddlb_ywy);
    // The handler keeps this guarded pointer by value and tests it before use.
    QPointer<QWidget> rem(sle_rem);
    ddlb_ywy->onKey = [rem](int key, int) {
        if (key == 13 && rem)
            rem->setFocus(Qt::OtherFocusReason);
    };
    rt::enterMovesFocus(sle_rem, cb_ok);
}

namespace {
// Shared by the queued read and open(), so that both issue the same statement.
const QString kCustomerName = QStringLiteral("SELECT CustName FROM T_Customer WHERE CustID = ?");

// The whole text is the key, with no cut at a comma; a null parameter gives an empty key.
QString customerOf(const Value& parm) { return parm.isNull() ? QString() : parm.toString(); }
} // namespace

void w_xs_fp_edit::openingReads(rt::ReadAhead& ahead)
{
    dw_ywy->setTransObject(rt::sqlca());
    dw_ywy->dataStore().readAhead(ahead);
    ahead.add(kCustomerName, {Value(customerOf(rt::message().stringParm))});
}

void w_xs_fp_edit::open()
{
    setTitle(f_lang(title()));
    for (rt::StaticText* s : {st_2, senddate_t, st_1, salesmanname_t, rem_t})
        s->setText(f_lang(s->text()));
    cb_ok->setText(f_lang(cb_ok->text()));
    cb_cancel->setText(f_lang(cb_cancel->text()));

    rt::Transaction& t = rt::sqlca();
    dw_ywy->setTransObject(t);
    dw_ywy->retrieve();
    ddlb_ywy->reset();
    // The blank first entry is selected below, so the user must choose a salesman: ue_save()
    // refuses an empty one.
    ddlb_ywy->addItem(QString());
    for (int r = 1; r <= dw_ywy->rowCount(); ++r)
        ddlb_ywy->addItem(dw_ywy->getItemString(r, QStringLiteral("name")));
    ddlb_ywy->selectItem(1);

    // The invoice is dated today unless another day is picked.
    dp_date->setValue(rt::now());
    is_custid = customerOf(rt::message().stringParm);
    is_custname.clear();
    QList<Value> row;
    // No customer found or a null name leaves the name empty; the window opens all the same.
    if (t.selectInto(kCustomerName, {Value(is_custid)}, row) == 0 && !row.isEmpty() && !row.first().isNull())
        is_custname = row.first().toString();
    st_supp->setText(is_custname);
    dp_date->setFocus();
    // Comes last, so that the date and list filled in above count as the starting state and not as
    // the user's changes. emplace also replaces a tracker left from an earlier opening.
    m_changes.emplace(this);
    m_changes->mark();
}

int w_xs_fp_edit::closeQuery()
{
    // The tracker gets ue_save() as its way to save; 0, the answer without one, lets the window
    // close.
    return m_changes ? m_changes->closeQuery([this] { ue_save(); }) : 0;
}

void w_xs_fp_edit::say(const QString& text) { rt::messageBox(gs_msgtitle, text); }

// Stores the form as an invoice entry. Unlike a receipt, it carries the number the user typed. The
// checks run in the order amount, number, salesman, and each refusal returns to its field before
// anything is stored.
void w_xs_fp_edit::ue_save()
{
    const QDateTime now = rt::now();
    bizcore::PaymentEntry e;
    e.kind = bizcore::PaymentEntry::Kind::Invoice;
    e.partnerId = is_custid;
    e.partnerName = is_custname; // as read when the window opened
    e.billNo = sle_billno->text();
    e.at = now;
    // The picked day with the present time of day: the 5th saved at 9:15 is dated the 5th, 9:15.
    // Year and month below come from the globals instead.
    e.billDate = QDateTime(dp_date->value().toDate(), now.time());
    e.year = gv_year;
    e.month = gv_month;
    e.salesman = ddlb_ywy->text();
    e.rem = sle_rem->text().trimmed();
    e.amount = em_paymoney->decimal();
    e.recordedBy = gs_username;

    if (e.amount.isZero()) {
        say(QStringLiteral("开票金额不能等于0！"));
        em_paymoney->setFocus();
        return;
    }
    if (e.billNo.isEmpty()) {
        say(QStringLiteral("发票号码不能为空！"));
        sle_billno->setFocus();
        return;
    }
    if (e.salesman.isEmpty()) {
        say(QStringLiteral("经办人不能为空！"));
        ddlb_ywy->setFocus();
        return;
    }
    // A credit invoice lowers the invoiced total: asked first.
    if (e.amount.sign() < 0
        && rt::messageBox(gs_msgtitle, f_lang(QStringLiteral("开票金额为负数，您确定要保存吗？")), rt::Icon::Question,
                          rt::Buttons::YesNo, 2)
            != 1) {
        em_paymoney->setFocus();
        return;
    }

    const bizcore::StoreOutcome w = bizcore::PaymentBook::save(e);
    if (!w.ok) {
        // f_log has shown the database's text; the save's says which step.
        say(w.message);
        return;
    }
    if (m_changes)
        m_changes->mark();
    rt::close(this);
}

// Leaves the tracker in place, so unlike the cancel button this way out can still bring the
// question about unsaved input.
void w_xs_fp_edit::ue_close() { rt::close(this); }

int w_xs_fp_edit::fu_getno()
{
    const bizcore::ProposedNumber n = bizcore::NumberService::propose(bizcore::NumberRule::receipt(), rt::today());
    // A failed proposal leaves the number box as it is; the result is 1 all the same.
    if (n.ok)
        sle_billno->setText(n.billNo);
    return 1;
}
