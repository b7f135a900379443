/*
 * Converts between a whole-bill discount rate and the amount to pay, and returns both. Leaving the
 * rate field recomputes the amount through em_zk_losefocus; leaving the amount field, or Enter in
 * it, recomputes the rate through fu_rate. Both use amountAt, which asks chargeAt when that is set
 * and otherwise multiplies the amount before discount. open sets chargeAt when the opener passes
 * its grid, so the figures then come from repricing a private copy of the lines.
 */
#include "business/till/w_pos_zdzk.h"

#include "business/till/dialog_parts.h"
#include "business/till/till_line.h"
#include "business/till/till_records.h"
#include "business/till/w_pos_zk.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

w_pos_zdzk::w_pos_zdzk()
{
    frameDialog(this, QStringLiteral("修改价格"), 1499, 920);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1410, 540, 0, 0, 12},
        {Text, "st_1", "折前金额：", 110, 88, 420, 84, 0, 0, 14},
        {Text, "st_zqje", "0.00", 530, 80, 780, 96, 0, 0, 16, nullptr, 700, 8388608},
        {Text, "st_zk", "整单折扣：", 110, 256, 420, 84, 0, 0, 14},
        {Masked, "em_zk", "#0.00######", 530, 244, 780, 100, 0, SelectOnFocus, 12},
        {Text, "st_zhdj", "折后金额：", 110, 420, 420, 84, 0, 0, 14},
        {Masked, "em_zhje", "########0.00", 530, 408, 780, 100, 0, SelectOnFocus, 12},
        {Button, "cb_ok", "确定", 420, 620, 440, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 990, 620, 440, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_1", st_1)
        .bind("st_zqje", st_zqje)
        .bind("st_zk", st_zk)
        .bind("em_zk", em_zk)
        .bind("st_zhdj", st_zhdj)
        .bind("em_zhje", em_zhje)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);

    // Moving the focus away is what fires em_zk_losefocus, so Enter also updates the amount.
    em_zk->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->setFocus(Qt::TabFocusReason);
    };
    em_zk->onLoseFocus = [this] { em_zk_losefocus(); };
    em_zhje->onKey = [this](int key, int) {
        if (key == 13) {
            fu_rate();
            cb_ok->setFocus(Qt::TabFocusReason);
        }
    };
    em_zhje->onLoseFocus = [this] { fu_rate(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_ok->onClicked = [this] {
        // Writing each value back puts the text into the mask's form before it is read into
        // is_result.
        em_zhje->setValue(em_zhje->value());
        em_zk->setValue(em_zk->value());
        is_result = em_zhje->text() + u',' + em_zk->text();
        ib_ok = true;
        rt::close(this);
    };
    cb_close->onClicked = [this] {
        is_result.clear();
        ib_ok = false;
        rt::close(this);
    };
    setTabOrder(em_zk, em_zhje);
    setTabOrder(em_zhje, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

// Eight decimals let the amount be recovered: 1 out of 3 gives 0.33333333, and 3 times that rounds
// back to 1.00, where 0.33 would give 0.99. The test for a positive before also keeps the division
// from zero. A negative after gives a negative quotient, which boundRate lifts to 0.
rt::Decimal w_pos_zdzk::rateFor(const rt::Decimal& before, const rt::Decimal& after)
{
    if (before > after && before > rt::Decimal(0))
        return w_pos_zk::boundRate((after / before).round(8));
    return rt::Decimal(1);
}

rt::Decimal w_pos_zdzk::amountAt(const rt::Decimal& rate) const
{
    if (chargeAt)
        return chargeAt(rate);
    return (rt::Value(st_zqje->text()).toDecimal() * rate).round(2);
}

// Changes the given lines in place, but starts from storeprice and not from price, so repeated
// calls at different rates do not compound. Rounding is per line: 9.99 at 0.85 becomes 8.49, and
// four such prices make 33.96, while 39.96 at 0.85 would round to 33.97.
rt::Decimal w_pos_zdzk::repriced(rt::DataStore& lines, const rt::Decimal& rate)
{
    rt::Decimal sum;
    for (int r = 1; r <= lines.rowCount(); ++r) {
        if (!lines.getItemString(r, QStringLiteral("productname")).contains(QStringLiteral("赠品"))) {
            lines.setItem(r, QStringLiteral("zk"), rt::Value(rate));
            lines.setItem(r, QStringLiteral("price"),
                          rt::Value((lines.getItemDecimal(r, QStringLiteral("storeprice")) * rate).round(2)));
            // Must follow the new zk and price, as the line is recomputed from the row and its
            // billmoney is read just below.
            bizcore::TillLine::applyRow(lines, r);
        }
        // Stands outside the gift test: a gift line keeps its price but its billmoney still
        // counts.
        sum += lines.getItemDecimal(r, QStringLiteral("billmoney"));
    }
    return sum;
}

void w_pos_zdzk::open()
{
    is_result.clear();
    rt::Value parm = rt::message().stringParm;
    m_lines.reset();
    if (const auto* p = rt::message().object<st_parm>(); p && p->dw_value) {
        // A copy: the till's own lines change only once it has the answer.
        m_lines = std::make_shared<rt::DataStore>();
        m_lines->setDataObject(p->dw_value->dataObject());
        rt::DataStore& source = p->dw_value->dataStore();
        source.rowsCopy(1, source.rowCount(), rt::Buffer::Primary, *m_lines, 1, rt::Buffer::Primary);
        // The lambda holds its own shared pointer, so the copied lines live as long as chargeAt
        // does.
        auto lines = m_lines;
        chargeAt = [lines](const rt::Decimal& rate) { return repriced(*lines, rate); };
        // The string parameter wins; value01 is used when that is null or empty.
        if (parm.isNull() || parm.toString().isEmpty())
            parm = p->value01.isEmpty() ? rt::Value() : rt::Value(p->value01);
    }
    // QStringList::value gives an empty string past the end, so a missing rate or amount needs no
    // length check.
    const QStringList f = parm.isNull() ? QStringList() : parm.toString().split(u',');
    const QString zqje = f.value(0);
    m_hasBefore = !zqje.trimmed().isEmpty();
    st_zqje->setText(zqje);
    em_zk->setValue(f.value(1).isEmpty() ? rt::Value() : rt::Value(rt::Value(f.value(1)).toDecimal()));
    // The amount starts undiscounted even when a rate was passed in; the rate takes effect once
    // em_zk, focused below, is left.
    em_zhje->setValue(m_hasBefore ? rt::Value(rt::Value(zqje).toDecimal()) : rt::Value());
    em_zk->setFocus(Qt::OtherFocusReason);
}

void w_pos_zdzk::em_zk_losefocus()
{
    if (!m_hasBefore || em_zk->text().trimmed().isEmpty()) {
        em_zhje->setValue(rt::Value());
        return;
    }
    // A rate stays a share of the price: 0 to 1.
    const rt::Decimal rate = w_pos_zk::boundRate(em_zk->decimal());
    // Writes back a corrected rate, so 1.2 typed shows as 1 and matches the amount computed from
    // it.
    if (rate != em_zk->decimal())
        em_zk->setValue(rt::Value(rate));
    em_zhje->setValue(rt::Value(amountAt(rate)));
}

// Falls back to a rate of 1 when there is no amount before discount or the edit is blank. For 100
// before and 85 typed the rate becomes 0.85; with chargeAt set, the 85 is then replaced by the sum
// of the lines at that rate, which can differ by some cents.
void w_pos_zdzk::fu_rate()
{
    rt::Decimal rate(1);
    if (m_hasBefore && !em_zhje->text().trimmed().isEmpty())
        rate = rateFor(rt::Value(st_zqje->text()).toDecimal(), em_zhje->decimal());
    em_zk->setValue(rt::Value(rate));
    // With the lines at hand, the amount shown is what the repriced lines
    // really come to.
    if (chargeAt && m_hasBefore)
        em_zhje->setValue(rt::Value(amountAt(rate)));
}

// Leaving without OK keeps ib_ok false, so the field contents are dropped and the answer is a
// cancel with empty text and list.
void w_pos_zdzk::close()
{
    bizcore::handBack(
        {!ib_ok, ib_ok ? is_result : QString(), ib_ok ? QStringList{em_zhje->text(), em_zk->text()} : QStringList{}});
}
