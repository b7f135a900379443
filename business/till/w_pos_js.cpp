/*
 * Builds the till's payment dialog and carries it from the opening amounts to the stored sale.
 * open() copies the sale record from the message object and puts the whole amount due into cash;
 * leaving a field then recomputes tax, amount due and change from the field texts. The OK button
 * and F5 both end in ue_save(), which has the payment checked, stores the sale and closes the
 * window only when that succeeded. close() passes is_save on as the answer, so is_save has to be
 * set before rt::close() is called.
 */
#include "business/till/w_pos_js.h"

#include "business/documents/lost_answer.h"
#include "business/till/dialog_parts.h"
#include "business/till/till_receipt.h"
#include "business/till/till_sale.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/core/profile.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

#include <QDir>
#include <QKeyEvent>
#include <QTimer>

using rt::Decimal;
using rt::Value;

namespace {

// These colour numbers hold red in the lowest byte and blue in the third, the reverse of the
// 0xRRGGBB order: blue is 255 * 65536 = 16711680.
constexpr qint64 kRed = 255;
constexpr qint64 kBlue = 255 * 65536;

// Text that Decimal::parse does not accept counts as 0, so a field that holds no number adds
// nothing and stops no calculation.
Decimal amount(const QString& t)
{
    const std::optional<Decimal> d = Decimal::parse(t.trimmed());
    return d ? *d : Decimal(0);
}

// The mask writes two decimals and no thousands separators, because amount() reads these texts
// back: 1234.5 becomes "1234.50".
QString money(const Decimal& d) { return rt::format(Value(d), QStringLiteral("########0.00")); }

} // namespace

w_pos_js::w_pos_js()
{
    setTitle(QStringLiteral("收款"));
    setFixedSizeUnits(2981, 1592);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(QColor(0xF0, 0xF0, 0xF0));
    QWidget* c = client();

    // l1 and l2 are the left edges of the two caption columns, f1 and f2 those of the fields
    // beside them. r1 to r4 are the tops of the four payment rows, 180 units apart; the captions
    // sit 15 lower than their fields.
    constexpr int l1 = 80, f1 = 420, l2 = 1500, f2 = 1870;
    constexpr int r1 = 510, r2 = 690, r3 = 870, r4 = 1050;
    constexpr qint64 kText = 33554432;
    static constexpr char kMoney[] = "########0.00";
    using namespace rt::ctl;
    // The group boxes lowest, under the amounts.
    const rt::ControlRow rows[] = {
        {Group, "gb_2", "", 37, 450, 2898, 830, 0, KeepFont},
        {Group, "gb_1", "", 37, 16, 2898, 420, 0, KeepFont},
        {Text, "st_yfje", "0.00", f2, 250, 800, 110, 0, 0, 18, nullptr, 700, kRed},
        {Text, "st_tax", "0.00", 740, 250, 600, 110, 0, 0, 18, nullptr, 700, kBlue},
        {Text, "st_4", "应付金额:", l2, 265, 360, 80, 0, 0, 12, nullptr, 700, kText},
        {Text, "st_2", "税率(%):", l1, 265, 330, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_tax", kMoney, f1, 250, 300, 110, 30, AllowNegative, 18, nullptr, 700},
        {Masked, "em_zfb", kMoney, f2, r3, 1000, 110, 50, AllowNegative, 18, nullptr, 700},
        {Text, "st_11", "支付宝:", l2, r3 + 15, 360, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_wx", kMoney, f1, r3, 900, 110, 40, AllowNegative, 18, nullptr, 700},
        {Text, "st_7", "微信支付:", l1, r3 + 15, 330, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_yhk", kMoney, f1, r2, 900, 110, 40, AllowNegative, 18, nullptr, 700},
        {Text, "st_5", "会员卡付:", l1, r4 + 15, 330, 80, 0, 0, 12, nullptr, 700, kText},
        {Grid, "dw_print", "", 0, 0, 0, 0, 0, Hidden},
        {Grid, "dw_kc", "dw_store", 0, 0, 0, 0, 0, Hidden},
        {Check, "cbx_print", "打印小票", l1, 1340, 500, 90, 0, NoFocus, 12},
        {Button, "cb_cancel", "关闭(Esc)", 2200, 1310, 600, 130, 50, 0, 12, nullptr, 700},
        {Button, "cb_ok", "收款(F5)", 1500, 1310, 600, 130, 50, 0, 12, nullptr, 700},
        {Masked, "em_qtzf", kMoney, 2370, r4, 500, 110, 30, AllowNegative, 18, nullptr, 400},
        {DropDown, "ddplb_qt", "", f2, r4, 480, 110, 40, 0, 12},
        {Text, "st_10", "其他支付:", l2, r4 + 15, 360, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_yhq", kMoney, f2, r2, 1000, 110, 30, AllowNegative, 18, nullptr, 700},
        {Text, "st_9", "优惠券付:", l2, r2 + 15, 360, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_hyk", kMoney, f1, r4, 900, 110, 20, AllowNegative, 18, nullptr, 700},
        {Text, "st_8", "银行卡付:", l1, r2 + 15, 330, 80, 0, 0, 12, nullptr, 700, kText},
        {Text, "st_zl", "0.00", f2, r1, 1000, 110, 0, 0, 18, nullptr, 700, kBlue},
        {Text, "st_6", "找零:", l2, r1 + 15, 360, 80, 0, 0, 12, nullptr, 700, kText},
        {Masked, "em_xj", kMoney, f1, r1, 900, 110, 20, AllowNegative, 18, nullptr, 700},
        {Text, "st_3", "现金支付:", l1, r1 + 15, 330, 80, 0, 0, 12, nullptr, 700, kText},
        {Text, "st_zje", "0.00", f1, 80, 900, 110, 0, 0, 18, nullptr, 700, kBlue},
        {Text, "st_1", "总金额:", l1, 95, 330, 80, 0, 0, 12, nullptr, 700, kText},
    };
    // The names must match those in the table above. The handlers further down use the members set
    // here, so the binding has to come first.
    rt::ControlSet(this, c, rows)
        .bind("gb_2", gb_2)
        .bind("gb_1", gb_1)
        .bind("st_yfje", st_yfje)
        .bind("st_tax", st_tax)
        .bind("st_4", st_4)
        .bind("st_2", st_2)
        .bind("em_tax", em_tax)
        .bind("em_zfb", em_zfb)
        .bind("st_11", st_11)
        .bind("em_wx", em_wx)
        .bind("st_7", st_7)
        .bind("em_yhk", em_yhk)
        .bind("st_5", st_5)
        .bind("dw_print", dw_print)
        .bind("dw_kc", dw_kc)
        .bind("cbx_print", cbx_print)
        .bind("cb_cancel", cb_cancel)
        .bind("cb_ok", cb_ok)
        .bind("em_qtzf", em_qtzf)
        .bind("ddplb_qt", ddplb_qt)
        .bind("st_10", st_10)
        .bind("em_yhq", em_yhq)
        .bind("st_9", st_9)
        .bind("em_hyk", em_hyk)
        .bind("st_8", st_8)
        .bind("st_zl", st_zl)
        .bind("st_6", st_6)
        .bind("em_xj", em_xj)
        .bind("st_3", st_3)
        .bind("st_zje", st_zje)
        .bind("st_1", st_1);
    // Typing replaces the whole amount.
    for (rt::MaskedEdit* e : {em_tax, em_zfb, em_wx, em_yhk, em_qtzf, em_yhq, em_hyk, em_xj})
        e->onGetFocus = [e] { QTimer::singleShot(0, e, [e] { e->selectAll(); }); };
    ddplb_qt->addItem(QStringLiteral("分期付款"));
    ddplb_qt->addItem(QStringLiteral("欠款"));
    // The list starts with nothing chosen; ue_save() passes its text on as the way that belongs to
    // the amount in em_qtzf.
    ddplb_qt->setCurrentIndex(-1);

    // Tab reaches the eight amounts, the list and the two buttons, by their
    // tab values; of the two at 20 cash comes first, so that Tab from it
    // reaches the member card before the rate.
    for (QWidget* w : {static_cast<QWidget*>(em_xj), static_cast<QWidget*>(em_hyk), static_cast<QWidget*>(em_tax),
                       static_cast<QWidget*>(em_yhq), static_cast<QWidget*>(em_qtzf), static_cast<QWidget*>(em_yhk),
                       static_cast<QWidget*>(em_wx), static_cast<QWidget*>(ddplb_qt), static_cast<QWidget*>(em_zfb),
                       static_cast<QWidget*>(cb_ok), static_cast<QWidget*>(cb_cancel)})
        w->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(em_xj, em_hyk);

    // The Enter path: cash, bank card, coupon, WeChat, Alipay, other way,
    // other amount, OK.
    const QList<std::pair<rt::MaskedEdit*, QWidget*>> next{{em_tax, em_xj},    {em_xj, em_yhk}, {em_yhk, em_yhq},
                                                           {em_hyk, em_yhq},   {em_yhq, em_wx}, {em_wx, em_zfb},
                                                           {em_zfb, ddplb_qt}, {em_qtzf, cb_ok}};
    for (const auto& [from, to] : next) {
        // Plain copies for the lambda: C++17 does not allow a structured binding to be captured.
        QWidget* target = to;
        rt::MaskedEdit* source = from;
        from->onKey = [this, source, target](int k, int) {
            if (k != 13)
                return;
            // Moving the focus also runs the onLoseFocus of the field being left, so Enter in the
            // rate refills the cash through em_tax_losefocus().
            target->setFocus(Qt::TabFocusReason);
            // Enter in the cash field recomputes the change once more from the event loop, after
            // this key event is finished.
            if (source == em_xj)
                QTimer::singleShot(0, this, [this] { fu_zl(); });
        };
    }
    ddplb_qt->onKey = [this](int k, int) {
        if (k == 13)
            em_qtzf->setFocus(Qt::TabFocusReason);
    };
    cb_ok->onKey = [this](int k, int) {
        if (k == 13)
            cb_ok_clicked();
    };
    // The rate is not in this list: leaving a payment amount only recomputes the totals, while
    // leaving the rate starts the whole split over.
    for (rt::MaskedEdit* e : {em_xj, em_yhk, em_hyk, em_yhq, em_wx, em_zfb, em_qtzf})
        e->onLoseFocus = [this] { fu_zl(); };
    em_tax->onLoseFocus = [this] { em_tax_losefocus(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
}

// Makes ue_save reachable by its name. The table is built at the first call and shared by all
// windows of this class.
const rt::EventTable<w_pos_js>& w_pos_js::userEvents()
{
    static const rt::EventTable<w_pos_js> table{
        {"ue_save", &w_pos_js::ue_save},
    };
    return table;
}

// With gs_path set the file is System.ini inside that folder, otherwise the bare file name.
QString w_pos_js::settingsFile() const
{
    return gs_path.isEmpty() ? QStringLiteral("System.ini") : QDir(gs_path).filePath(QStringLiteral("System.ini"));
}

void w_pos_js::open()
{
    is_save = QStringLiteral("0");
    // The record is copied, but the line grid it names is the caller's and must live as long as
    // this dialog. Without a record st_data keeps its defaults.
    if (const st_pos* s = rt::message().object<st_pos>())
        st_data = *s;
    const Decimal zje = st_data.zje;
    st_zje->setText(money(zje));
    // A missing entry counts as "1", so the receipt is ticked until close() has stored another
    // choice.
    cbx_print->setChecked(
        rt::profileString(settingsFile(), QStringLiteral("Print"), QStringLiteral("IsPrintBill"), QStringLiteral("1"))
        == QLatin1String("1"));
    const QString tax =
        rt::profileString(settingsFile(), QStringLiteral("Server"), QStringLiteral("Tax"), QStringLiteral("0"));
    em_tax->setText(tax);
    // The rate is a percentage added on top of the total: 200.00 at 13 gives 200 * 0.13 = 26.00
    // tax and 226.00 due. The tax is rounded to cents before it is added.
    const Decimal taxAmount = (zje * (amount(tax) / Decimal(100))).round(2);
    st_tax->setText(rt::format(Value(taxAmount), QStringLiteral("0.00")));
    // Cash starts with the full amount due, so a plain cash sale can be confirmed without typing.
    em_xj->setText(money(zje + amount(st_tax->text())));
    st_yfje->setText(money(amount(st_zje->text()) + amount(st_tax->text())));
    em_xj->setFocus();
    em_xj->selectAll();
}

// The receipt tick is stored however the dialog ends, after a cancel too.
void w_pos_js::close()
{
    rt::setProfileString(settingsFile(), QStringLiteral("Print"), QStringLiteral("IsPrintBill"),
                         cbx_print->checked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Clearing comes first; done after setParm() it could take the answer away again.
    rt::message().clear();
    rt::message().setParm(Value(is_save));
}

// Works from the field texts alone and keeps no running sum, so it may be called after any field
// and as often as needed. The result is 1 in all cases.
int w_pos_js::fu_zl()
{
    const Decimal zje = amount(st_zje->text());
    const Decimal tax = (zje * (amount(em_tax->text()) / Decimal(100))).round(2);
    st_tax->setText(rt::format(Value(tax), QStringLiteral("0.00")));
    const Decimal due = zje + tax;
    st_yfje->setText(rt::format(Value(due), QStringLiteral("0.00")));
    Decimal pay(0);
    // All seven ways are summed; em_tax holds a rate and stays out. Cash 100 and bank card 150
    // give 250, which changeShown() sets against a due of, say, 226.
    for (rt::MaskedEdit* e : {em_xj, em_yhk, em_yhq, em_wx, em_zfb, em_hyk, em_qtzf})
        pay += amount(e->text());
    st_zl->setText(bizcore::till::changeShown(pay, due));
    return 1;
}

// Another rate means another amount due, so the six other ways go back to 0.00 and cash takes the
// whole new sum. This runs each time the rate loses the focus, changed or not, and replaces a
// split typed before.
void w_pos_js::em_tax_losefocus()
{
    st_zl->setText(QStringLiteral("0.00"));
    for (rt::MaskedEdit* e : {em_yhk, em_yhq, em_wx, em_zfb, em_hyk, em_qtzf})
        e->setText(QStringLiteral("0.00"));
    const Decimal zje = amount(st_zje->text());
    const Decimal tax = (zje * (amount(em_tax->text()) / Decimal(100))).round(2);
    st_tax->setText(rt::format(Value(tax), QStringLiteral("0.00")));
    st_yfje->setText(rt::format(Value(zje + tax), QStringLiteral("0.00")));
    em_xj->setText(rt::format(Value(zje + tax), QStringLiteral("0.00")));
}

// Taking the focus runs the leave handler of the field being edited. If that is the rate, cash is
// refilled before the payment is read; F5 does not do this.
void w_pos_js::cb_ok_clicked()
{
    // As a click would: the field holding the focus is left first.
    if (!cb_ok->hasFocus())
        cb_ok->setFocus(Qt::OtherFocusReason);
    // The totals must be current here, because ue_save() reads tax and change from their labels
    // instead of calculating them.
    fu_zl();
    ue_save();
}

void w_pos_js::cb_cancel_clicked()
{
    is_save = QStringLiteral("0");
    rt::close(this);
}

void w_pos_js::keyPressEvent(QKeyEvent* event)
{
    // The keys the two buttons name.
    if (event->key() == Qt::Key_F5) {
        // The payment as the fields stand: the focused field is not left,
        // so leaving the rate does not refill the cash first.
        fu_zl();
        ue_save();
        return;
    }
    // Escape takes the same way as the close button, so the answer is "0".
    if (event->key() == Qt::Key_Escape) {
        cb_cancel_clicked();
        return;
    }
    rt::ResponseWindow::keyPressEvent(event);
}

// Stores the sale once every check has passed. Each early return leaves the window open and
// is_save at "0", so the cashier can correct the amounts and try again.
void w_pos_js::ue_save()
{
    rt::DataWindow* lines = st_data.dw_det;
    if (!lines)
        return;
    // Takes over a cell edit still open in the line grid before the rows are counted and saved.
    lines->acceptText();
    bizcore::till::PaymentFields f;
    f.zje = st_zje->text();
    f.tax = st_tax->text();
    f.taxRate = em_tax->text();
    f.zl = st_zl->text();
    f.xj = em_xj->text();
    f.yhk = em_yhk->text();
    f.yhq = em_yhq->text();
    f.wx = em_wx->text();
    f.zfb = em_zfb->text();
    f.hyk = em_hyk->text();
    f.qt = em_qtzf->text();
    f.qtWay = ddplb_qt->text();
    // The clock is read once, so the date that is checked and the moment that is saved cannot fall
    // on different days.
    const QDateTime now = rt::now();
    const bizcore::till::Payment pay = bizcore::till::checkPayment(f, st_data.kye, lines->rowCount(), now.date());
    // The change text from the check is shown before the verdict is looked at, so it also appears
    // when the payment is refused.
    st_zl->setText(pay.zlText);
    // A silent refusal ends here without a message box.
    if (pay.silent)
        return;
    if (!pay.ok) {
        rt::messageBox(gs_msgtitle, pay.message, rt::Icon::Information, rt::Buttons::Ok);
        return;
    }
    // Without the confirmation nothing is stored and the dialog stays open.
    if (!bizcore::till::signsConfirmed(pay))
        return;
    bizcore::till::Sale sale;
    sale.ck = st_data.ck.trimmed();
    sale.yyy = st_data.yyy.trimmed();
    sale.cardno = st_data.cardno;
    // The general customer name is stored as empty when no card was given; together with a card
    // number the same name is kept.
    sale.custname =
        st_data.custname == QStringLiteral("普通顾客") && st_data.cardno.isEmpty() ? QString() : st_data.custname;
    sale.tel = st_data.tel;
    sale.address = st_data.address;
    sale.rem = st_data.rem;
    sale.zje = st_data.zje;
    const bizcore::till::SaveResult r = bizcore::till::saveSale(sale, lines->dataStore(), pay, now);
    // A lost answer the save settled: the cashier hears which way, or that
    // it is not known yet.
    if (!bizcore::tellLostAnswer() && !r.ok && !r.message.isEmpty())
        rt::messageBox(gs_msgtitle, r.message, rt::Icon::Information, rt::Buttons::Ok);
    if (!r.ok)
        return;
    // Printing comes after the sale is stored and its result is not looked at, so a receipt that
    // fails does not undo the sale or keep the dialog open.
    if (cbx_print->checked())
        fu_print(r.billNo);
    // The rate is remembered only after a stored sale; the next open() proposes it.
    rt::setProfileString(settingsFile(), QStringLiteral("Server"), QStringLiteral("Tax"), em_tax->text());
    is_save = QStringLiteral("1");
    rt::close(this);
}

// The hidden dw_print supplies the data store the receipt is built in. Returns 1 when it was
// printed, 0 otherwise.
int w_pos_js::fu_print(const QString& billNo)
{
    return bizcore::till::printReceipt(billNo, dw_print->dataStore()).printed() ? 1 : 0;
}
