/*
 * Takes the payment for a till sale, stores the sale and prints its receipt. open() receives the
 * sale as an st_pos through the message object, and close() hands back is_save the same way, "1"
 * only after a successful save. In between, the amounts live in the texts of the controls:
 * entering a field offers the open remainder, leaving the rounding-off sets the payable, and fu_zl
 * shows the change. ue_save has the fields checked, saves, prints and closes. w_pos_js is the same
 * dialog with some controls placed differently.
 */
#include "pos/checkout/w_pos_pay.h"

#include "business/documents/lost_answer.h"
#include "business/till/dialog_parts.h"
#include "business/till/till_sale.h"
#include "client/f_lang.h"
#include "client/globals.h"
#include "common/client_settings.h"
#include "pos/checkout/gift_cost.h"
#include "pos/checkout/shop_receipt.h"
#include "pos/service/shop_data_service.h"
#include "pos/till/figure_room.h"
#include "pos/till/receipt_template.h"
#include "pos/till/server_notice.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/message.h"
#include "runtime/core/clock.h"
#include "runtime/core/format.h"
#include "runtime/core/profile.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"
#include "runtime/ui/stockpictures.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUuid>

using rt::Decimal;
using rt::Value;

namespace pos {

namespace {

using namespace rt::ctl;

// Colours hold red in the lowest byte and blue in the third.
constexpr qint64 kRed = 255;
constexpr qint64 kBlue = 255 * 65536;
constexpr unsigned kAmount = AllowNegative;
const char* const kMoney = "########0.00";

// Creation order; the frames last, so drawn under the rest.
const rt::ControlRow kControls[] = {
    {Masked, "em_zfb", kMoney, 1865, 736, 1006, 132, 50, kAmount, 18, nullptr, 700},
    {Text, "st_11", "支付宝:", 1472, 760, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_wx", kMoney, 507, 736, 878, 132, 40, kAmount, 18, nullptr, 700},
    {Text, "st_7", "微信支付:", 114, 760, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_yhk", kMoney, 507, 568, 878, 132, 40, kAmount, 18, nullptr, 700},
    {Text, "st_5", "会员卡付:", 114, 940, 393, 80, 0, 0, 12, nullptr, 700},
    {Grid, "dw_hy", "dw_pos_hy", 2560, 28, 100, 100, 0, Hidden},
    {Grid, "dw_pay", "dw_pos_pay", 2680, 28, 100, 100, 0, Hidden},
    {Grid, "dw_print", "dw_pos_bill", 2800, 28, 100, 100, 0, Hidden},
    {Grid, "dw_kc", "dw_store", 2440, 28, 100, 100, 0, Hidden},
    {Check, "cbx_print", "打印小票", 87, 1164, 439, 80, 0, Checked | NoFocus, 12},
    {Button, "cb_cancel", "关闭(Esc)", 1390, 1128, 457, 132, 50, 0, 12, nullptr, 700},
    {Button, "cb_ok", "收款(F5)", 887, 1128, 457, 132, 50, 0, 12, nullptr, 700},
    {Masked, "em_qtzf", kMoney, 2313, 912, 558, 132, 30, kAmount, 18},
    {DropDown, "ddplb_qt", "", 1865, 928, 425, 104, 40, 0, 12}, // closed; the list drops below
    {Text, "st_10", "其他支付:", 1472, 940, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_yhq", kMoney, 1865, 568, 1006, 132, 30, kAmount, 18, nullptr, 700},
    {Text, "st_9", "优惠券付:", 1472, 592, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_hyk", kMoney, 507, 912, 878, 132, 20, kAmount, 18, nullptr, 700},
    {Text, "st_8", "银行卡付:", 114, 592, 393, 80, 0, 0, 12, nullptr, 700},
    {Text, "st_zl", "0.00", 1879, 404, 567, 132, 0, 0, 18, nullptr, 700, kBlue},
    {Text, "st_6", "找零:", 1623, 436, 224, 80, 0, 0, 12, nullptr, 700},
    {Text, "st_yfje", "0.00", 1966, 132, 567, 120, 0, 0, 18, nullptr, 700, kRed},
    {Text, "st_4", "应付金额:", 1582, 144, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_xj", kMoney, 507, 404, 878, 132, 20, kAmount, 18, nullptr, 700},
    {Text, "st_3", "现金支付:", 114, 436, 393, 80, 0, 0, 12, nullptr, 700},
    {Masked, "em_ml", "####0.00", 1125, 128, 402, 112, 20, kAmount, 18, nullptr, 700},
    {Text, "st_2", "抹零:", 878, 144, 238, 80, 0, 0, 12, nullptr, 700},
    {Text, "st_zje", "0.00", 384, 132, 526, 116, 0, 0, 18, nullptr, 700, kRed},
    {Text, "st_1", "总金额:", 96, 144, 302, 80, 0, 0, 12, nullptr, 700},
    {Group, "gb_1", "", 37, 28, 2898, 276, 0, 0, 12, "Tahoma"},
    {Group, "gb_2", "", 37, 304, 2898, 788, 0, 0, 12, "Tahoma"},
};

// An empty or unreadable text counts as 0, so a field being cleared does not upset the sums.
Decimal amount(const QString& t)
{
    const std::optional<Decimal> d = Decimal::parse(t.trimmed());
    return d ? *d : Decimal(0);
}

QString money(const Decimal& d) { return rt::format(Value(d), QString::fromLatin1(kMoney)); }

// The other ways the window is designed with, before the dictionary's.
const char* const kDesignWays[] = {"分期付款", "欠款"};

// The ways with fields of their own stay out of the list of other ways,
// under any name that holds one of theirs ("微信支付", "银联刷卡").
bool ownField(const QString& way)
{
    for (const char* w : {"现金", "刷卡", "微信", "支付宝"})
        if (way.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

} // namespace

const rt::EventTable<w_pos_pay>& w_pos_pay::userEvents()
{
    // Lets ue_save be called by its event name; the table is built once and shared by all windows
    // of this type.
    static const rt::EventTable<w_pos_pay> table{{"ue_save", &w_pos_pay::ue_save}};
    return table;
}

w_pos_pay::w_pos_pay()
{
    setTitle(QStringLiteral("收款"));
    setFixedSizeUnits(2981, 1504);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    setBackColor(palette().color(QPalette::Button));
    rt::ControlSet(this, client(), kControls, {"宋体", 12})
        .bind("em_zfb", em_zfb)
        .bind("st_11", st_11)
        .bind("em_wx", em_wx)
        .bind("st_7", st_7)
        .bind("em_yhk", em_yhk)
        .bind("st_5", st_5)
        .bind("dw_hy", dw_hy)
        .bind("dw_pay", dw_pay)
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
        .bind("st_yfje", st_yfje)
        .bind("st_4", st_4)
        .bind("em_xj", em_xj)
        .bind("st_3", st_3)
        .bind("em_ml", em_ml)
        .bind("st_2", st_2)
        .bind("st_zje", st_zje)
        .bind("st_1", st_1)
        .bind("gb_1", gb_1)
        .bind("gb_2", gb_2);
    // Keeps the entries in the order they are added, with the designed ways first.
    ddplb_qt->setSorted(false);
    for (const char* way : kDesignWays)
        ddplb_qt->addItem(QString::fromUtf8(way));
    // Nothing is preselected, so the cashier has to choose the other way.
    ddplb_qt->setCurrentIndex(-1);
    // The sums whole up to 9,999,999.99 yuan, a return's sign too; what
    // follows a widened one moves along.
    const QString widest = QStringLiteral("-9999999.99");
    // Controls with an empty text only move along; those with the widest sum are given room for
    // it. The rows are handled separately, so widening one does not shift the other.
    const QList<QList<std::pair<QWidget*, QString>>> rows{
        {{st_1, {}}, {st_zje, widest}, {st_2, {}}, {em_ml, {}}, {st_4, {}}, {st_yfje, widest}},
        {{st_3, {}}, {em_xj, widest}, {st_6, {}}, {st_zl, widest}}};
    for (const auto& row : rows) {
        QList<RowPlace> places;
        for (const auto& [control, text] : row)
            places.append({control, rt::geometryUnits(control), text});
        // Returns one rectangle per place in the same order, which is why the loop can match them
        // by index.
        const QList<QRect> fitted = roomForFigures(places);
        for (qsizetype i = 0; i < row.size(); ++i)
            rt::setGeometryUnits(row[i].first, fitted[i].x(), fitted[i].y(), fitted[i].width(), fitted[i].height());
    }

    // Enter walks rounding-off, cash, card, coupon, WeChat, Alipay, other
    // way, other amount, OK; the member card is reached by Tab or mouse.
    const QList<std::pair<QWidget*, QWidget*>> next{{em_ml, em_xj},     {em_xj, em_yhk},     {em_yhk, em_yhq},
                                                    {em_hyk, em_yhq},   {em_yhq, em_wx},     {em_wx, em_zfb},
                                                    {em_zfb, ddplb_qt}, {ddplb_qt, em_qtzf}, {em_qtzf, cb_ok}};
    for (const auto& [from, to] : next) {
        // Copied into a plain pointer for the lambda, which outlives this loop.
        QWidget* target = to;
        const bool cash = from == em_xj;
        auto onEnter = [this, target, cash](int key, int) {
            // 13 is the Enter key; other keys are left to the control.
            if (key != 13)
                return;
            target->setFocus(Qt::TabFocusReason);
            if (cash)
                postChange();
        };
        if (auto* e = qobject_cast<rt::MaskedEdit*>(from))
            e->onKey = onEnter;
        else
            ddplb_qt->onKey = onEnter;
    }
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };

    // Cash is filled in even when nothing is left to pay, so an old figure there is replaced by
    // 0.00. The other fields keep their content when the remainder is zero.
    em_xj->onGetFocus = [this] { propose(em_xj, true); };
    for (rt::MaskedEdit* e : {em_zfb, em_wx, em_yhk, em_qtzf, em_yhq, em_hyk})
        e->onGetFocus = [this, e] { propose(e, false); };
    em_ml->onLoseFocus = [this] { em_ml_losefocus(); };
    // Cash over the payable shows as change whichever control takes the
    // focus next (Tab may lead to the rounding-off or a button).
    em_xj->onLoseFocus = [this] { postChange(); };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_cancel->onClicked = [this] { cb_cancel_clicked(); };
}

void w_pos_pay::open()
{
    // Stays "0" until a save has succeeded, so closing the window in any other way reports no
    // sale.
    is_save = QStringLiteral("0");
    // One key for each opening of the window: pressing OK again after a failed save sends the same
    // key, not a new one.
    is_savekey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const st_pos* s = rt::message().object<st_pos>())
        st_data = *s;
    em_ml->setText(QStringLiteral("0.00"));
    for (rt::StaticText* t : {st_zje, st_yfje})
        t->setText(money(st_data.zje));
    // The whole total is offered as cash, the payable being the total until something is rounded
    // off.
    em_xj->setText(money(st_data.zje));
    cbx_print->setChecked(
        brix::printSetting(QStringLiteral("IsPrintBill"), QStringLiteral("1"), brix::SettingSource::FileOnly)
        == QLatin1String("1"));

    // The dictionary's ways other than those with a field of their own,
    // after the two of the design; "欠款" once.
    QStringList ways;
    // The designed ways are put in first, so the contains() test below also drops dictionary
    // entries that repeat them.
    for (const char* way : kDesignWays)
        ways << QString::fromUtf8(way);
    if (gds_dict) {
        // The dictionary is shared, and a filter left on it would hide rows. It is cleared here
        // and stays cleared.
        gds_dict->setFilter(QString());
        gds_dict->filter();
        for (int r = 1; r <= gds_dict->rowCount(); ++r) {
            if (gds_dict->getItemString(r, QStringLiteral("dictname")) != QStringLiteral("支付方式"))
                continue;
            const QString way = gds_dict->getItemString(r, QStringLiteral("name")).trimmed();
            if (!way.isEmpty() && !ownField(way) && !ways.contains(way))
                ways << way;
        }
    }
    // Drops the two entries the constructor added, as ways holds them again.
    ddplb_qt->reset();
    for (const QString& w : ways)
        ddplb_qt->addItem(w);
    ddplb_qt->setCurrentIndex(-1);
    em_xj->setFocus(Qt::OtherFocusReason);
}

void w_pos_pay::close()
{
    // The print choice is remembered however the window is closed, after a cancel as well.
    rt::setProfileString(QStringLiteral("System.ini"), QStringLiteral("Print"), QStringLiteral("IsPrintBill"),
                         cbx_print->checked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Cleared before the result is set, so that the opener finds only the result there and not the
    // st_pos handed in.
    rt::message().clear();
    rt::message().setParm(Value(is_save));
}

// Puts off the change until the current event has been dealt with, so it is worked out from the
// fields as they stand after a focus move. The window may be gone by then; the pointer is null in
// that case and nothing is done.
void w_pos_pay::postChange()
{
    QPointer<w_pos_pay> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->fu_zl();
    });
}

// The part of the payable the other fields leave open, offered in field.
void w_pos_pay::propose(rt::MaskedEdit* field, bool evenZero)
{
    // The field itself is left out of the sum. With cash 50 and card 30 entered, entering WeChat
    // gives others = 80, which is set against a payable of, say, 100.
    Decimal others;
    for (rt::MaskedEdit* e : {em_xj, em_yhk, em_yhq, em_wx, em_zfb, em_hyk, em_qtzf})
        if (e != field)
            others += amount(e->text());
    const Decimal rest = bizcore::till::remainderOffered(amount(st_yfje->text()), others);
    if (evenZero || !rest.isZero())
        field->setText(money(rest));
    postChange();
    // The offer is selected, so typing replaces it.
    field->selectText(1, 100);
}

// Adds up all seven ways and shows the change against the payable. Cash 100 and card 20 are 120,
// compared with a payable of 115.50. The return value is 1 in every case.
int w_pos_pay::fu_zl()
{
    Decimal paid;
    for (rt::MaskedEdit* e : {em_xj, em_yhk, em_yhq, em_wx, em_zfb, em_hyk, em_qtzf})
        paid += amount(e->text());
    st_zl->setText(bizcore::till::changeShown(paid, amount(st_yfje->text())));
    return 1;
}

// Sets the payable from total and rounding-off: 100.30 less 0.30 is 100.00. A rounding-off that is
// not allowed is reported and the payable is not changed.
void w_pos_pay::em_ml_losefocus()
{
    const Decimal total = amount(st_zje->text());
    const Decimal ml = amount(em_ml->text());
    if (!bizcore::till::roundingOffAllowed(ml, total)) {
        rt::messageBox(gs_msgtitle, bizcore::till::roundingOffWrong());
        return;
    }
    st_yfje->setText(money(total - ml));
}

void w_pos_pay::cb_ok_clicked()
{
    // As a click would: the field holding the focus is left first.
    if (!cb_ok->hasFocus())
        cb_ok->setFocus(Qt::OtherFocusReason);
    // F5 presses the button without moving the focus. The focus change above makes the field being
    // left run its handler first, so a rounding-off just typed is checked before saving starts.
    ue_save();
}

void w_pos_pay::cb_cancel_clicked()
{
    is_save = QStringLiteral("0");
    rt::close(this);
}

// Both keys go through the buttons' own click, so key and mouse take the same path. They are not
// passed on to the base window; all other keys are.
void w_pos_pay::keyPressEvent(QKeyEvent* event)
{
    // The keys the two buttons name.
    if (event->key() == Qt::Key_F5) {
        cb_ok->triggerClicked();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cb_cancel->triggerClicked();
        return;
    }
    rt::ResponseWindow::keyPressEvent(event);
}

// Runs strictly in order: collect, check, confirm, charge the gifts, save, print, close. Each
// early return leaves the window open with its fields as they are, so the cashier can correct them
// and press OK again.
void w_pos_pay::ue_save()
{
    rt::DataWindow* grid = st_data.dw_det;
    if (!grid)
        return;
    // Brings a cell still being edited in the till's grid into its data, so the lines saved are
    // those on screen.
    grid->acceptText();
    bizcore::till::PaymentFields f;
    f.zje = st_zje->text();
    f.ml = em_ml->text();
    f.zl = st_zl->text();
    f.xj = em_xj->text();
    f.yhk = em_yhk->text();
    f.yhq = em_yhq->text();
    f.wx = em_wx->text();
    f.zfb = em_zfb->text();
    f.hyk = em_hyk->text();
    f.qt = em_qtzf->text();
    f.qtWay = ddplb_qt->text();
    // Taken once, so the payment check and the stored sale use the same moment.
    const QDateTime now = rt::now();
    const bizcore::till::Payment p = bizcore::till::checkPayment(f, st_data.kye, grid->rowCount(), now.date());
    // Shown before the result is judged, so the change is up to date even when the payment is
    // refused.
    st_zl->setText(p.zlText);
    if (p.silent)
        return;
    if (!p.ok) {
        rt::messageBox(gs_msgtitle, p.message);
        return;
    }
    if (!bizcore::till::signsConfirmed(p))
        return;
    rt::DataStore& lines = grid->dataStore();
    // Changes the till's own lines, so it waits until the payment has been accepted and confirmed.
    // After a failed save it runs again on the same lines.
    chargeGiftsToMainLine(lines);

    Sale sale;
    sale.saveKey = is_savekey;
    sale.ck = st_data.ck.trimmed();
    sale.yyy = st_data.yyy.trimmed();
    sale.cardno = st_data.cardno;
    // The till names a walk-in "普通顾客"; stored, a walk-in is "零售".
    sale.custname =
        st_data.cardno.isEmpty() && st_data.custname == QStringLiteral("普通顾客") ? QString() : st_data.custname;
    sale.tel = st_data.tel;
    sale.address = st_data.address;
    sale.rem = st_data.rem;
    sale.zje = st_data.zje;
    // A pointer to the till's grid and not a copy; ReceiptSale::saved reads the same lines after
    // the save.
    sale.lines = &lines;
    sale.now = now;
    // Names the kept template to the save only when a receipt is wanted and the copy has a stamp
    // to compare. ReceiptSale::saved passes the id on, together with the stamp the save answered.
    if (cbx_print->checked() && ReceiptTemplate::kept().stamped)
        sale.receiptTemplate = ReceiptTemplate::kept().iid;
    SalePayment& pay = sale.pay;
    pay.zje = p.zje;
    pay.ml = p.ml;
    pay.yfje = p.yfje;
    pay.payxj = p.payxj;
    pay.zl = p.zl;
    pay.yhk = p.yhk;
    pay.yhq = p.yhq;
    pay.wx = p.wx;
    pay.zfb = p.zfb;
    pay.hyk = p.hyk;
    pay.qt = p.qt;
    pay.qtWay = p.qtWay;
    // While a lost answer is found out the till's notice says so, over this
    // window's fields (the till's lie under it).
    const bizcore::SettlingNotice finding([this](bool shown) {
        // Made at the first need and reused; most sales never show it.
        if (!m_notice)
            m_notice = makeServerNotice(this);
        if (!shown) {
            m_notice->hide();
            return;
        }
        const QString text = f_lang(bizcore::findingOutText(bizcore::LostUnit::Sale));
        // With a pair of servers set, the reconnecting text stands on a line above the other one.
        placeServerNotice(m_notice, pairServers().isEmpty() ? text : reconnectingText() + u'\n' + text, rect());
    });
    // finding was created before this call and lives until the function ends, so the notice is
    // available for the whole save.
    const SaleOutcome o = ShopDataService().saveSale(sale);
    // A lost answer the save settled: the cashier hears which way, or that
    // it is not known yet.
    if (!bizcore::tellLostAnswer(bizcore::LostUnit::Sale, o.lostAnswer) && !o.ok)
        rt::messageBox(gs_msgtitle, o.message);
    // The window stays open with the same is_savekey, ready for another attempt.
    if (!o.ok)
        return;
    // The receipt of the sale as the till holds it, with what the save
    // answered: nothing of it is read back.
    if (cbx_print->checked())
        printShopReceipt(ReceiptSale::saved(sale, o), dw_print->dataStore(), dw_pay->dataStore(), dw_hy->dataStore());
    // Set whatever became of the receipt: the sale is stored even if printing failed or was
    // cancelled, and the receipt can be printed again.
    is_save = QStringLiteral("1");
    rt::close(this);
}

// Empty both before the notice was first made and while it is hidden.
QString w_pos_pay::serverNotice() const { return m_notice && !m_notice->isHidden() ? m_notice->text() : QString(); }

int w_pos_pay::fu_print(const QString& billNo)
{
    // Works from the stored sale, unlike ue_save, and returns 1 only if the receipt was really
    // printed.
    return printShopReceipt(billNo, dw_print->dataStore(), dw_pay->dataStore(), dw_hy->dataStore()).printed() ? 1 : 0;
}

// ---------------------------------------------------------------- w_pos_js

namespace {

// Where this face differs from the payment window's.
const rt::ControlRow kJsPlaces[] = {
    {Grid, "dw_hy", "", 2011, 1120, 100, 116, 0, Hidden | Inherited},
    {Grid, "dw_pay", "", 2281, 1120, 100, 116, 0, Hidden | Inherited},
    {Grid, "dw_print", "", 2542, 1120, 100, 116, 0, Hidden | Inherited},
    {Button, "cb_cancel", "", 1431, 1128, 457, 132, 0, Inherited, 12, nullptr, 700},
    {Button, "cb_ok", "", 928, 1128, 457, 132, 0, Inherited, 12, nullptr, 700},
};

} // namespace

w_pos_js::w_pos_js()
{
    // Empty until open() sets it to "0".
    is_save.clear();
    setFixedSizeUnits(2981, 1476);
    // The payment window has already created and bound the controls; these rows only give the
    // inherited ones new places, so nothing is bound here.
    rt::ControlSet(this, client(), kJsPlaces, {"宋体", 12});
}

} // namespace pos
