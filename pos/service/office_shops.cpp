/*
 * Keeps the office's shop choice for a list window. offer fills the box and remembers it with its
 * shops, and the other methods translate the selected position into a key, a label or the
 * visibility of the shop column.
 */
#include "pos/service/office_shops.h"

#include "client/f_lang.h"
#include "common/shop_scope.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controls_lists.h"

namespace pos {

bool OfficeShops::offer(rt::StaticText& label, rt::DropDownListBox& box)
{
    // Only the pointer is kept, so the box must live as long as chosen may be called.
    m_box = &box;
    m_shops = bizcore::report::officeShops();
    const bool shown = bizcore::report::fillShopChoice(box, m_shops);
    if (shown)
        label.setText(f_lang(label.text()));
    label.setVisible(shown);
    box.setVisible(shown);
    return shown;
}

qint32 OfficeShops::chosen() const
{
    const int at = m_box ? m_box->selectedIndex() : 0;
    // Box positions count from 1 and the list from 0: position 3 reads m_shops.at(2). No box, no
    // selection or no shops gives 0.
    return m_shops.isEmpty() || at < 1 || at > m_shops.size() ? 0 : m_shops.at(at - 1).key;
}

bool OfficeShops::everyShop() const { return chosen() == brix::kEveryShop; }

QString OfficeShops::labelOf(qint32 key) const
{
    for (const bizcore::report::ShopChoice& s : m_shops)
        if (s.key == key)
            return s.label;
    return QString();
}

qint32 OfficeShops::rowShop(const rt::DataStore& rows, int row) const
{
    return bizcore::report::rowShop(rows, row, m_shops);
}

void OfficeShops::showShopColumn(rt::DataStore& layout) const
{
    const QString shown = everyShop() ? QStringLiteral("1") : QStringLiteral("0");
    layout.modify(QStringLiteral("regid.visible=%1 regid_t.visible=%1").arg(shown));
    bizcore::report::nameShopColumn(layout, m_shops);
}

} // namespace pos
