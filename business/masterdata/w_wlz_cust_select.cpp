/*
 * Lets the user tick a customer's unpaid delivery notes and returns their total and numbers.
 * open() takes the customer id from the shared message object and loads the grid, ticks refresh
 * the total shown, and OK stores the choice in is_billno and m_result. close() then publishes both
 * through the same message object, with an empty is_billno standing for a cancel.
 */
#include "business/masterdata/w_wlz_cust_select.h"

#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/stockpictures.h"

#include <QTimer>

w_wlz_cust_select::w_wlz_cust_select()
{
    setTitle(QStringLiteral("送货单选择"));
    resizeUnits(4494, 1956);
    setCentered(true);
    setWindowIcon(rt::stockPicture(QStringLiteral("AppIcon!")));
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        {Text, "st_1", "金额：", 110, 1740, 233, 80},
        {Button, "cb_2", "取消(&C)", 3863, 1684, 457, 132, 30},
        {Grid, "dw_bill", "dw_bill_wlz_sele", 32, 32, 4416, 1632, 10},
        {Button, "cb_1", "确定(&O)", 3383, 1684, 457, 132, 20},
        {Text, "st_money", "", 302, 1744, 654, 88},
    };
    rt::ControlSet(this, client(), controls, {"Tahoma", 12})
        .bind("st_1", st_1)
        .bind("cb_2", cb_2)
        .bind("dw_bill", dw_bill)
        .bind("cb_1", cb_1)
        .bind("st_money", st_money);
    cb_2->onClicked = [this] { rt::close(this); };
    cb_1->onClicked = [this] { cb_1_clicked(); };
    // The recount runs once the grid holds the new tick.
    dw_bill->on(QStringLiteral("itemchanged"), [this](int, const QString&, const QString&) {
        // With this as its context object the queued call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            if (isLive())
                fu_select();
        });
        return 0;
    });
}

// Clears the previous choice first, so closing without OK hands back an empty text and a cancelled
// result.
void w_wlz_cust_select::open()
{
    is_billno.clear();
    m_result = UnpaidPickResult();
    is_custid = rt::message().stringParm.toString();
    dw_bill->setTransObject(rt::sqlca());
    dw_bill->retrieve(rt::Value(is_custid));
}

// Rows count from 1. A ticked row with null arrears adds nothing to the sum, yet its number is
// still listed: ticks of 120 and null give 120 and two numbers. Pass nullptr when only the sum is
// wanted.
rt::Decimal w_wlz_cust_select::tickedTotal(QStringList* billNos) const
{
    rt::Decimal total;
    for (int r = 1; r <= dw_bill->rowCount(); ++r) {
        if (dw_bill->getItemNumber(r, QStringLiteral("checkit")) == 0)
            continue;
        // Arrears not recorded count as nothing owed.
        const rt::Value owed = dw_bill->getItem(r, QStringLiteral("qkmoney"));
        if (!owed.isNull())
            total = total + owed.toDecimal();
        if (billNos)
            *billNos << dw_bill->getItemString(r, QStringLiteral("billno"));
    }
    return total;
}

int w_wlz_cust_select::fu_select()
{
    dw_bill->acceptText();
    st_money->setText(tickedTotal(nullptr).toShortString());
    return 1;
}

void w_wlz_cust_select::cb_1_clicked()
{
    dw_bill->acceptText();
    QStringList notes;
    const rt::Decimal total = tickedTotal(&notes);
    // A zero total leaves is_billno empty, which close() reports as cancelled. This covers no
    // ticks at all as well as ticked amounts that cancel out, such as 50 and -50.
    if (total.isZero()) {
        is_billno.clear();
    } else {
        // The total comes first, then the numbers: notes A1 and A2 give "total,A1,A2".
        is_billno = total.toShortString() + u',' + notes.join(u',');
        m_result.total = total;
        m_result.billNos = notes;
        m_result.cancelled = false;
    }
    rt::close(this);
}

void w_wlz_cust_select::close()
{
    if (is_billno.isEmpty())
        m_result = UnpaidPickResult();
    m_result.text = is_billno;
    // The message still holds what the caller passed in, so it is cleared before the text and the
    // object are set.
    rt::message().clear();
    rt::message().setParm(rt::Value(is_billno));
    rt::message().setObject(m_result);
}
