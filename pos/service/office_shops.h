#pragma once

#include "business/reports/report_base.h"

#include <QList>
#include <QString>

namespace rt {
class DataStore;
class DropDownListBox;
class ReadAhead;
class StaticText;
} // namespace rt

namespace pos {

// The 门店 choice of the shops' lists the chain's office opens from its
// desk (the payment list, the handover records, the repair statistics):
// 全部门店 or one shop by code and name (bizcore::report::officeShops), read
// through ShopDataService(chosen()) or inside brix::ReportRead(chosen()).
// Any other session is offered nothing: it reads its own shop, as before.
class OfficeShops {
public:
    // For the chain's office: fills the box, 全部门店 chosen, and shows it
    // with its label (translated). Both stay hidden for any other session.
    // True when shown.
    bool offer(rt::StaticText& label, rt::DropDownListBox& box);
    // offer's read, for an opening's declared reads.
    static void readAhead(rt::ReadAhead& ahead) { bizcore::report::officeShopsAhead(ahead); }
    bool offered() const { return !m_shops.isEmpty(); }
    // The key the box chose (a shop's or brix::kEveryShop); 0, the
    // session's own shop, when nothing is offered.
    qint32 chosen() const;
    bool everyShop() const;
    // A shop's code and name as the box shows it ("全部门店", "3 东门店");
    // "" when nothing is offered.
    QString label() const { return labelOf(chosen()); }
    QString labelOf(qint32 key) const;
    // The shop of a row the office read (its regid column); 0 when nothing
    // is offered, so that a shop's login reads its own.
    qint32 rowShop(const rt::DataStore& rows, int row) const;
    // Shows the layout's shop column (regid, regid_t) for every shop, where
    // rows of several shops stand in one list, each named as the box names
    // it; hides it otherwise.
    void showShopColumn(rt::DataStore& layout) const;
    // What a print names as its shop: "店名：" and the label.
    QString printedName() const { return QStringLiteral("店名：") + label(); }

private:
    QList<bizcore::report::ShopChoice> m_shops;
    const rt::DropDownListBox* m_box = nullptr;
};

} // namespace pos
