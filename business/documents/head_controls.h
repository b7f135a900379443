#pragma once

#include "runtime/ui/controls_lists.h"
#include "runtime/ui/controltable.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <utility>

namespace bizcore {

// The head controls that the note, order and purchase editors name alike,
// taken from the editor's head table into its members: number, date, store,
// salesman, pay type, remark and the fifteen custom fields (rem1_t,
// sle_rem1, ddlb_rem1 ...; an editor with sixteen captions keeps the order
// number's first). The pay types start with cash and cheque.
template <class Editor> void bindSharedHead(const rt::ControlSet& head, Editor& e)
{
    head.bind("billno_t", e.billno_t)
        .bind("sle_showno", e.sle_showno)
        .bind("senddate_t", e.senddate_t)
        .bind("dp_date", e.dp_date)
        .bind("ck_t", e.ck_t)
        .bind("ddlb_ck", e.ddlb_ck)
        .bind("salesmanname_t", e.salesmanname_t)
        .bind("ddlb_ywy", e.ddlb_ywy)
        .bind("paytype_t", e.paytype_t)
        .bind("ddlb_paytype", e.ddlb_paytype)
        .bind("rem_t", e.rem_t)
        .bind("sle_rem", e.sle_rem);
    const int first = int(std::size(e.rem_captions)) - 15;
    for (int i = 1; i <= 15; ++i) {
        const QByteArray n = QByteArray::number(i);
        head.bind(("rem" + n + "_t").constData(), e.rem_captions[first + i - 1])
            .bind(("sle_rem" + n).constData(), e.sle_rems[i - 1])
            .bind(("ddlb_rem" + n).constData(), e.ddlb_rems[i - 1]);
    }
    e.ddlb_paytype->addItem(QStringLiteral("1.现金"));
    e.ddlb_paytype->addItem(QStringLiteral("2.支票"));
}

// The note's and the order's head: the customer with its lookup, address,
// contact and telephone, the order number, and the shared part.
template <class Editor> void bindCustomerHead(const rt::ControlSet& head, Editor& e)
{
    head.bind("custid_t", e.custid_t)
        .bind("sle_cust", e.sle_cust)
        .bind("pb_search", e.pb_search)
        .bind("custname_t", e.custname_t)
        .bind("sle_custname", e.sle_custname)
        .bind("address_t", e.address_t)
        .bind("sle_address", e.sle_address)
        .bind("linkman_t", e.linkman_t)
        .bind("sle_linkman", e.sle_linkman)
        .bind("tel_t", e.tel_t)
        .bind("sle_tel", e.sle_tel)
        .bind("orderno_t", e.rem_captions[0])
        .bind("sle_orderno", e.sle_orderno)
        .bind("ddlb_orderno", e.ddlb_orderno)
        .bind("ln_1", e.ln_1);
    bindSharedHead(head, e);
}

// The Tab order of the note's and the order's head by the places it was
// designed with: the customer rows, date, store and pay type, the sixteen
// custom fields (their edits and their lists each a place of their own)
// and the remark; later holds the controls outside the head with their
// places (the line grid at 320). Equal places keep their given order.
template <class Editor> void orderCustomerHeadTabs(Editor& e, const QList<std::pair<int, QWidget*>>& later)
{
    // Field 0 is the order number, field i the custom field Rem<i>.
    static constexpr int kEdit[16] = {110, 130, 140, 170, 160, 190, 220, 270, 150, 180, 210, 260, 310, 350, 390, 420};
    static constexpr int kList[16] = {100, 280, 120, 230, 250, 300, 340, 380, 240, 290, 330, 370, 410, 450, 470, 490};
    QList<std::pair<int, QWidget*>> places{{10, e.sle_cust},    {20, e.pb_search}, {30, e.sle_custname},
                                           {40, e.sle_address}, {50, e.sle_linkman}, {60, e.sle_tel},
                                           {70, e.dp_date},     {80, e.ddlb_ck},   {90, e.ddlb_paytype},
                                           {200, e.sle_rem},    {kEdit[0], e.sle_orderno}, {kList[0], e.ddlb_orderno}};
    for (int i = 1; i <= 15; ++i)
        places << std::pair<int, QWidget*>{kEdit[i], e.sle_rems[i - 1]}
               << std::pair<int, QWidget*>{kList[i], e.ddlb_rems[i - 1]};
    places << later;
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < places.size(); ++i)
        QWidget::setTabOrder(places.at(i - 1).second, places.at(i).second);
}

} // namespace bizcore
