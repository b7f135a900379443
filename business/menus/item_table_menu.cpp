/*
 * Turns a table of entries into a runtime menu and toolbar, and relays clicks to the current
 * window as events. The constructors convert the entries to MenuItems, keep the table for later
 * lookups and register the menu as the latest of its class. attachTo() builds it on a window,
 * after which applyWindowChanges() hides and translates items according to the class of the window
 * carrying it. Items are addressed by name throughout, so the names made by nameOf() link the
 * table to the change lists.
 */
#include "business/menus/item_table_menu.h"

#include "client/f_lang.h"
#include "client/globals.h"
#include "frame/list_menu.h"
#include "frame/menu_look.h"
#include "frame/menu_relay.h"

#include <QHash>

namespace bizcore {

namespace {

// Keys are class names in small letters. The QPointer values do not own the menus and turn null
// when a menu is destroyed.
QHash<QString, QPointer<ItemTableMenu>>& lastOfClass()
{
    static QHash<QString, QPointer<ItemTableMenu>> menus;
    return menus;
}

rt::MenuItem itemOf(const ItemTableMenu::Entry& e, bool olderForm, bool toolbarOnly, const QString& name)
{
    rt::MenuItem i;
    i.text = QString::fromUtf8(e.caption);
    i.name = name;
    // A given text wins even when it is "". With a null text the button takes the caption if there
    // is a picture, and stays empty if there is none.
    if (e.toolbarText)
        i.toolbarText = QString::fromUtf8(e.toolbarText);
    else
        i.toolbarText = QString::fromUtf8(e.picture).isEmpty() ? QString() : i.text;
    i.toolbarPicture = QString::fromUtf8(e.picture);
    // The older form takes the toolbar picture and ignores menuImage; the other form uses
    // menuImage alone, so a null there means no menu picture.
    i.menuPicture = olderForm ? i.toolbarPicture : QString::fromUtf8(e.menuImage ? e.menuImage : "");
    i.event = QString::fromUtf8(e.event);
    i.printBig = e.printBig;
    // In the toolbar-only form an item stays off the menu bar unless its entry sets menuBar;
    // otherwise every item is visible.
    i.visible = !toolbarOnly || e.menuBar;
    i.toolbarVisible = e.button;
    i.toolbarOrder = e.order;
    i.toolbarSpace = e.space;
    return i;
}

} // namespace

QString ItemTableMenu::nameOf(const Entry& e)
{
    return e.name ? QString::fromUtf8(e.name) : itemName(QString::fromUtf8(e.caption));
}

namespace {

// Calls itself for an entry's drop-down items, passing the same form flags and naming function
// down, so groups follow the rules of the top level.
QList<rt::MenuItem> itemTable(const QList<ItemTableMenu::Entry>& entries, bool olderForm, bool toolbarOnly,
                              const std::function<QString(const ItemTableMenu::Entry&)>& name)
{
    QList<rt::MenuItem> out;
    for (const ItemTableMenu::Entry& e : entries) {
        rt::MenuItem i = itemOf(e, olderForm, toolbarOnly, name(e));
        if (!e.items.empty())
            i.items = itemTable(QList<ItemTableMenu::Entry>(e.items.begin(), e.items.end()), olderForm,
                                toolbarOnly, name);
        out << i;
    }
    return out;
}

const ItemTableMenu::Entry* findEntry(const QList<ItemTableMenu::Entry>& entries, const QString& name,
                                      const std::function<QString(const ItemTableMenu::Entry&)>& nameOf)
{
    for (const ItemTableMenu::Entry& e : entries) {
        if (nameOf(e).compare(name, Qt::CaseInsensitive) == 0)
            return &e;
        if (const auto* inner =
                findEntry(QList<ItemTableMenu::Entry>(e.items.begin(), e.items.end()), name, nameOf))
            return inner;
    }
    return nullptr;
}

} // namespace

ItemTableMenu::ItemTableMenu(const QString& className, const QList<Entry>& entries)
    : rt::Menu(itemTable(entries, true, false, &ItemTableMenu::nameOf)), m_entries(entries)
{
    lastOfClass().insert(className.toLower(), this);
    setClassName(className);
    for (const Entry& e : entries)
        m_captions << QString::fromUtf8(e.caption);
}

// The Form's changes are copied, but look is kept as a bare pointer, so the MenuLook it points to
// must outlive the menu.
ItemTableMenu::ItemTableMenu(const QString& className, const QList<Entry>& entries, const Form& form)
    : rt::Menu(itemTable(entries, false, form.toolbarOnly, &ItemTableMenu::nameOf)), m_entries(entries),
      m_text(QStringLiteral("m_tool")), m_look(form.look), m_changes(form.changes)
{
    // Keys are put in small letters because windowChanges() looks them up that way.
    for (auto it = form.carrierChanges.cbegin(); it != form.carrierChanges.cend(); ++it)
        m_carrierChanges.insert(it.key().toLower(), it.value());
    lastOfClass().insert(className.toLower(), this);
    setClassName(className);
    for (const Entry& e : entries)
        m_captions << QString::fromUtf8(e.caption);
}

ItemTableMenu::~ItemTableMenu()
{
    // QPointer has let go of this one already when a later menu replaced it.
    auto& menus = lastOfClass();
    // Drops this menu's entry and any that have gone null. A newer menu registered under the same
    // class matches neither test and stays. erase() already returns the next position, so the
    // iterator advances just once per pass.
    for (auto it = menus.begin(); it != menus.end();)
        it = it.value().isNull() || it.value() == this ? menus.erase(it) : std::next(it);
}

ItemTableMenu* ItemTableMenu::lastCreated(const QString& className)
{
    return lastOfClass().value(className.toLower()).data();
}

QStringList ItemTableMenu::itemNames() const
{
    QStringList names;
    for (const Entry& e : m_entries)
        names << nameOf(e);
    return names;
}

const ItemTableMenu::Entry* ItemTableMenu::entry(const QString& itemName) const
{
    return findEntry(m_entries, itemName, &ItemTableMenu::nameOf);
}

const frame::MenuLook& ItemTableMenu::look() const { return m_look ? *m_look : frame::toolMenuLook(); }

void ItemTableMenu::attachTo(QMainWindow* window)
{
    attach(window);
    frame::applyMenuLook(*this, window, look());
}

void ItemTableMenu::translate(const QStringList& captions)
{
    for (const QString& c : captions)
        for (const Entry& e : m_entries)
            if (QString::fromUtf8(e.caption) == c) {
                const QString text = f_lang(c);
                setItemText(nameOf(e), text);
                setToolbarItemText(nameOf(e), text);
            }
}

// A carrier's own set replaces the menu's changes as a whole; the two are not merged, so anything
// both need must stand in both.
const ItemTableMenu::WindowChanges& ItemTableMenu::windowChanges(const QString& carrierClass) const
{
    const auto it = m_carrierChanges.constFind(carrierClass.toLower());
    return it == m_carrierChanges.constEnd() ? m_changes : *it;
}

void ItemTableMenu::applyWindowChanges()
{
    // A parent that is not an rt::Window gives an empty class name, which normally selects the
    // menu's general changes.
    const auto* window = qobject_cast<const rt::Window*>(parent());
    applyWindowChanges(window ? window->className() : QString());
}

void ItemTableMenu::applyWindowChanges(const QString& carrierClass)
{
    const WindowChanges& changes = windowChanges(carrierClass);
    for (const QString& name : changes.hideButtons)
        setToolbarItemVisible(name, false);
    if (changes.translate) {
        // An empty translateOnly means all top-level items in table order, not none.
        QStringList names = changes.translateOnly;
        if (names.isEmpty())
            names = itemNames();
        for (const QString& name : names) {
            const Entry* e = entry(name);
            if (!e || changes.untranslated.contains(name, Qt::CaseInsensitive))
                continue;
            // The text to translate is the caption unless translateFrom has an entry for this item
            // name, compared without regard to case.
            QString from = QString::fromUtf8(e->caption);
            for (auto it = changes.translateFrom.cbegin(); it != changes.translateFrom.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    from = it.value();
            const QString text = f_lang(from);
            setItemText(name, text);
            setToolbarItemText(name, text);
        }
    }
    if (gv_systype == QLatin1String("3"))
        for (const QString& name : changes.hideInEdition3) {
            setItemVisible(name, false);
            setToolbarItemVisible(name, false);
        }
}

// An item's own onClicked handler takes precedence and its event is then not relayed. A printBig
// of 0 or 1 takes the print relay, and the default of -1 the plain one.
void ItemTableMenu::clicked(const rt::MenuItem& item)
{
    if (item.onClicked) {
        item.onClicked();
        return;
    }
    if (item.event.isEmpty())
        return;
    if (item.printBig >= 0)
        frame::relayPrintToWindow(item.event, item.printBig);
    else
        frame::relayToWindow(item.event);
}

} // namespace bizcore
