#include "business/till/w_pos_zk.h"

#include "business/till/dialog_parts.h"
#include "common/options.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/maskededit.h"

using namespace bizcore::tillui;

namespace {

rt::Decimal decimalOf(const QString& text) { return rt::Value(text.trimmed()).toDecimal(); }

} // namespace

w_pos_zk::w_pos_zk()
{
    frameDialog(this, QStringLiteral("修改价格"), 1499, 1060);
    QWidget* c = client();
    using namespace rt::ctl;
    const rt::ControlRow rows[] = {
        {Group, "gb_1", "", 37, 16, 1410, 690, 0, 0, 12},
        {Text, "st_inprice", "成本价：", 110, 84, 420, 84, 0, Hidden, 14},
        {Masked, "em_inprice", "########0.00", 530, 72, 780, 100, 0, SelectOnFocus | Hidden, 12},
        {Text, "st_1", "商品单价：", 110, 236, 420, 84, 0, 0, 14},
        {Text, "st_price", "0.00", 530, 236, 780, 84, 0, 0, 14, nullptr, 700, 255},
        {Text, "st_zk", "折扣：", 110, 388, 420, 84, 0, 0, 14},
        {Edit, "em_zk", "", 530, 376, 780, 100, 0, SelectOnFocus, 12},
        {Text, "st_zhdj", "销售价格：", 110, 540, 420, 84, 0, 0, 14},
        {Masked, "em_zhdj", "########0.00", 530, 528, 780, 100, 0, SelectOnFocus, 12},
        {Button, "cb_ok", "确定", 420, 770, 440, 120, 0, 0, 12},
        {Button, "cb_close", "关闭", 990, 770, 440, 120, 0, 0, 12},
    };
    rt::ControlSet(this, c, rows)
        .bind("gb_1", gb_1)
        .bind("st_inprice", st_inprice)
        .bind("em_inprice", em_inprice)
        .bind("st_1", st_1)
        .bind("st_price", st_price)
        .bind("st_zk", st_zk)
        .bind("em_zk", em_zk)
        .bind("st_zhdj", st_zhdj)
        .bind("em_zhdj", em_zhdj)
        .bind("cb_ok", cb_ok)
        .bind("cb_close", cb_close);

    em_zhdj->onKey = [this](int key, int) {
        if (key == 13)
            fu_rate();
    };
    em_zhdj->onLoseFocus = [this] { em_zhdj_losefocus(); };
    em_inprice->onKey = [this](int key, int) {
        if (key == 13)
            fu_rate();
    };
    em_zk->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->setFocus(Qt::TabFocusReason);
    };
    // Only the user's own typing counts as a changed rate: the rate the
    // dialog works out from a typed price must not price the line again.
    em_zk->onGetFocus = [this] { ib_rateEdited = false; };
    connect(em_zk, &QLineEdit::textEdited, this, [this] { ib_rateEdited = true; });
    em_zk->onLoseFocus = [this] { em_zk_losefocus(); };
    cb_ok->onKey = [this](int key, int) {
        if (key == 13)
            cb_ok->triggerClicked();
    };
    cb_ok->onClicked = [this] { cb_ok_clicked(); };
    cb_close->onClicked = [this] {
        is_result.clear();
        ib_ok = false;
        rt::close(this);
    };
    setTabOrder(em_zhdj, em_zk);
    setTabOrder(em_zk, em_inprice);
    setTabOrder(em_inprice, cb_ok);
    setTabOrder(cb_ok, cb_close);
}

rt::Decimal w_pos_zk::rateFor(const rt::Decimal& list, const rt::Decimal& sale)
{
    if (list > sale && list > rt::Decimal(0))
        return boundRate((sale / list).round(2));
    return rt::Decimal(1);
}

rt::Decimal w_pos_zk::boundRate(const rt::Decimal& rate)
{
    if (rate < rt::Decimal(0))
        return rt::Decimal(0);
    return rate > rt::Decimal(1) ? rt::Decimal(1) : rate;
}

rt::Decimal w_pos_zk::listPrice() const { return decimalOf(st_price->text()); }
rt::Decimal w_pos_zk::rate() const { return decimalOf(em_zk->text()); }

void w_pos_zk::open()
{
    is_result.clear();
    const rt::Value parm = rt::message().stringParm;
    const QStringList f = parm.isNull() ? QStringList() : parm.toString().split(u',');
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    em_inprice->setValue(field(0).isEmpty() ? rt::Value() : rt::Value(decimalOf(field(0))));
    st_price->setText(field(1));
    em_zk->setText(field(2));
    if (!field(1).isEmpty() && !field(2).isEmpty())
        em_zhdj->setValue(rt::Value((listPrice() * rate()).round(2)));
    // Checked as the dialog opens, by login id.
    const bool seesCost = f_getright(rt::Value(QStringLiteral("100103"))) != 0;
    st_inprice->setVisible(seesCost);
    em_inprice->setVisible(seesCost);
    em_zhdj->setFocus(Qt::OtherFocusReason);
}

void w_pos_zk::em_zk_losefocus()
{
    // Passing through the rate (a price typed, Tab, 确定) keeps the price.
    if (!ib_rateEdited || em_zk->text().trimmed().isEmpty())
        return;
    ib_rateEdited = false;
    // A rate outside 0 to 1 would price the line above its list price or
    // below nothing: it is brought back to the nearest bound.
    const rt::Decimal r = boundRate(rate());
    if (r != rate())
        em_zk->setText(r.toShortString());
    em_zhdj->setValue(rt::Value((listPrice() * r).round(2)));
}

void w_pos_zk::em_zhdj_losefocus()
{
    // The rate shown follows a typed price as soon as the price is left, so
    // that what stands beside the price when 确定 is pressed is what is kept.
    if (em_zhdj->text().trimmed().isEmpty())
        return;
    const rt::Decimal sale = em_zhdj->decimal();
    if ((listPrice() * rate()).round(2) != sale)
        em_zk->setText(rateFor(listPrice(), sale).toShortString());
}

void w_pos_zk::fu_rate()
{
    em_zk->setText(rateFor(listPrice(), em_zhdj->decimal()).toShortString());
    cb_ok->setFocus(Qt::TabFocusReason);
}

void w_pos_zk::cb_ok_clicked()
{
    // A sale price typed and confirmed by mouse goes back with its own rate,
    // not with the one shown before it was typed.
    // What goes back is what the fields show once left: the masks' form.
    em_inprice->setValue(em_inprice->value());
    em_zhdj->setValue(em_zhdj->value());
    const rt::Decimal sale = em_zhdj->decimal();
    if ((listPrice() * rate()).round(2) != sale)
        em_zk->setText(rateFor(listPrice(), sale).toShortString());
    is_result = em_inprice->text() + u',' + em_zhdj->text() + u',' + em_zk->text();
    ib_ok = true;
    rt::close(this);
}

void w_pos_zk::close()
{
    bizcore::handBack({!ib_ok, ib_ok ? is_result : QString(),
                       ib_ok ? QStringList{em_inprice->text(), em_zhdj->text(), em_zk->text()} : QStringList{}});
}
