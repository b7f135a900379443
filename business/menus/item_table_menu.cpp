#include "business/menus/item_table_menu.h"

#include "client/f_lang.h"
#include "frame/list_menu.h"

namespace bizcore {

namespace {

QList<rt::MenuItem> itemTable(const QList<ItemTableMenu::Entry>& entries)
{
    QList<rt::MenuItem> out;
    for (const ItemTableMenu::Entry& e : entries) {
        rt::MenuItem i;
        i.text = QString::fromUtf8(e.caption);
        i.name = ItemTableMenu::itemName(i.text);
        i.toolbarText = i.text;
        i.toolbarPicture = QString::fromUtf8(e.picture);
        i.menuPicture = i.toolbarPicture;
        i.event = QString::fromUtf8(e.event);
        i.printBig = e.printBig;
        out << i;
    }
    return out;
}

} // namespace

ItemTableMenu::ItemTableMenu(const QString& className, const QList<Entry>& entries) : rt::Menu(itemTable(entries))
{
    setClassName(className);
    for (const Entry& e : entries)
        m_captions << QString::fromUtf8(e.caption);
}

QStringList ItemTableMenu::itemNames() const
{
    QStringList names;
    for (const QString& c : m_captions)
        names << itemName(c);
    return names;
}

void ItemTableMenu::attachTo(QMainWindow* window) { frame::styleListToolbar(*this, window); }

void ItemTableMenu::translate(const QStringList& captions)
{
    for (const QString& c : captions) {
        const QString text = f_lang(c);
        setItemText(itemName(c), text);
        setToolbarItemText(itemName(c), text);
    }
}

} // namespace bizcore
