/*
 * Turns a table of menu items into a window's menu bar and toolbar, and keeps both in step with
 * that table afterwards. attach() runs build() once, which makes separate Qt actions for the bar
 * and the toolbar and files them by lower-case item name. The setters change the stored row first
 * and then whichever action exists, so they also work before attach(). A triggered action carries
 * just its item's name: click() looks the row up again and clicked() runs its script or relays its
 * event to the target window. The relay target, the print flag handler and the toolbar text flag
 * are shared by all menus in the process.
 */
#include "runtime/ui/menu.h"

#include "runtime/app/classregistry.h"
#include "runtime/core/colour.h"
#include "runtime/core/error.h"
#include "runtime/core/paths.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace rt {

namespace {

// A function-local static is built on first use, so the target can be set from another unit's
// static initialiser. The reference serves both the setter and the readers.
std::function<WindowRef()>& relayTarget()
{
    static std::function<WindowRef()> t;
    return t;
}

bool& toolbarTextFlag()
{
    static bool on = true;
    return on;
}

} // namespace

// Menus with a toolbar, for the application's toolbartext flag.
static QList<QPointer<Menu>>& liveMenus()
{
    // build() appends each menu it finishes. A QPointer turns null when its menu is destroyed, so
    // a menu need not take itself off the list; setToolbarText() clears the nulls.
    static QList<QPointer<Menu>> menus;
    return menus;
}

namespace {

std::function<void(int)>& printFlag()
{
    static std::function<void(int)> h;
    return h;
}

QString withoutAccessKey(QString text)
{
    // "退出(&X)" shows "退出" on a toolbar; "&&" is a real ampersand.
    static const QRegularExpression accel(QStringLiteral("\\(&[^)]\\)"));
    // Must run before the single "&" is removed, or "保存(&S)" would become "保存(S)" instead of "保存".
    text.remove(accel);
    // Doubled ampersands are parked as a control character while the single ones go: "R&&D &List"
    // ends as "R&D List".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// Depth first, a row before its own children, so the first match in table order wins. The caller
// passes the name already in lower case. The pointer leads into the list and holds only while the
// list is unchanged.
const MenuItem* find(const QList<MenuItem>& items, const QString& lower)
{
    for (const MenuItem& i : items) {
        if (i.name.toLower() == lower)
            return &i;
        if (const MenuItem* inner = find(i.items, lower))
            return inner;
    }
    return nullptr;
}

// Flattens the tree in table order, with separators and cascade rows included. The pointers lead
// into the list itself.
void collect(const QList<MenuItem>& items, QList<const MenuItem*>& out)
{
    for (const MenuItem& i : items) {
        out << &i;
        collect(i.items, out);
    }
}

} // namespace

// An empty function switches relaying off: relayMenuEvent() then returns false.
void setMenuRelayTarget(std::function<WindowRef()> target) { relayTarget() = std::move(target); }

void setPrintFlagHandler(std::function<void(int)> handler) { printFlag() = std::move(handler); }

// The print flag is set in a callback handed to relayEvent(), not here, so an item without an
// event or a missing target leaves the flag as it was. A printBig of -1 skips the handler.
bool relayMenuEvent(const QString& eventName, int printBig)
{
    if (eventName.isEmpty() || !relayTarget())
        return false;
    return relayEvent(relayTarget()(), eventName, [printBig] {
        if (printBig >= 0 && printFlag())
            printFlag()(printBig);
    });
}

// With no parent given, the caller owns the menu until attach() makes the window its parent.
Menu* createMenu(const QString& name, QObject* parent)
{
    QObject* object = ClassRegistry::global().create(name, ClassKind::Menu);
    auto* menu = qobject_cast<Menu*>(object);
    // Reached both for a null object, where delete does nothing, and for an object that is no
    // Menu, which must be freed before the throw.
    if (!menu) {
        delete object;
        throw RuntimeError(QStringLiteral("类 %1 不是菜单").arg(name), RuntimeError::UnknownClass);
    }
    const ClassEntry* entry = ClassRegistry::global().findClass(name);
    // Takes the registry's own spelling of the name when there is an entry, since className()
    // appears in error contexts and as the toolbar's title.
    menu->setClassName(entry ? entry->name : name);
    if (parent)
        menu->setParent(parent);
    return menu;
}

Menu::Menu(QList<MenuItem> items, QObject* parent) : QObject(parent), m_items(std::move(items)) {}

QString Menu::className() const
{
    return m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className;
}

const MenuItem* Menu::item(const QString& name) const { return find(m_items, name.toLower()); }

// The cast is sound because m_items is a non-const member of a non-const menu; it spares a second
// copy of the search.
MenuItem* Menu::findItem(const QString& name) { return const_cast<MenuItem*>(find(m_items, name.toLower())); }

QAction* Menu::newAction(const MenuItem& item, QObject* owner, bool forToolbar)
{
    auto* a = new QAction(owner);
    // A separator returns before the connect below, so it can never click.
    if (item.text == QLatin1String("-")) {
        a->setSeparator(true);
        return a;
    }
    a->setText(forToolbar ? (item.toolbarText.isEmpty() ? withoutAccessKey(item.text) : item.toolbarText) : item.text);
    a->setIcon(pictureIcon(forToolbar ? item.toolbarPicture : item.menuPicture));
    a->setEnabled(item.enabled);
    if (item.checked) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    // The same key on two actions of one window is ambiguous to Qt and triggers neither. The
    // toolbar action therefore gets none here; build() decides which of the two holds it.
    if (!forToolbar && !item.shortcut.isEmpty())
        a->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
    const QString name = item.name;
    // The name is captured by value, not the row, so the slot stays valid when the table changes.
    // setChecked() does not emit triggered, so restoring the mark cannot start a second click.
    connect(a, &QAction::triggered, this, [this, a, name] {
        // A check mark is the script's to set: undo Qt's own toggle.
        if (a->isCheckable())
            if (const MenuItem* i = this->item(name))
                a->setChecked(i->checked);
        click(name);
    });
    return a;
}

// Needs m_toolbar to exist, as the button and popup are its children; build() creates it first.
// Only the cascade's direct children go into the popup.
QAction* Menu::newDropDown(const MenuItem& cascade)
{
    auto* button = newAction(cascade, m_toolbar, true);
    auto* popup = new QMenu(m_toolbar);
    QList<QAction*> children;
    for (const MenuItem& child : cascade.items) {
        if (child.text == QLatin1String("-") || !child.toolbarVisible)
            continue;
        QAction* c = newAction(child, popup, true);
        if (c->icon().isNull())
            c->setIcon(pictureIcon(child.menuPicture));
        // Filing the children too lets setItemEnabled() and the other setters reach them inside
        // the popup.
        m_toolbarActions.insert(child.name.toLower(), c);
        children << c;
        const QString cascadeName = cascade.name.toLower();
        const QString childName = child.name;
        // newAction() connected its slot first and Qt calls slots in connection order, so the
        // child's click runs before it is recorded as the last chosen.
        connect(c, &QAction::triggered, this, [this, button, c, cascadeName, childName] {
            // The button takes the picture of the item last chosen and runs it next.
            m_lastChosen.insert(cascadeName, childName);
            button->setIcon(c->icon());
        });
    }
    if (cascade.dropDownColumns > 1) {
        // A palette of the items' pictures in n columns.
        auto* grid = new QWidget(popup);
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(1);
        for (int i = 0; i < children.size(); ++i) {
            auto* tb = new QToolButton(grid);
            tb->setDefaultAction(children.at(i));
            tb->setAutoRaise(true);
            tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
            tb->setToolTip(children.at(i)->text());
            // A button embedded in a menu does not close it when pressed, so the popup is closed
            // here.
            connect(tb, &QToolButton::triggered, popup, &QMenu::close);
            // Fills row by row: with 3 columns, child 4 (counted from 0) lands in row 1, column 1.
            layout->addWidget(tb, i / cascade.dropDownColumns, i % cascade.dropDownColumns);
        }
        auto* palette = new QWidgetAction(popup);
        palette->setDefaultWidget(grid);
        popup->addAction(palette);
    } else {
        popup->addActions(children);
    }
    if (button->icon().isNull() && !children.isEmpty())
        button->setIcon(children.first()->icon());
    if (!children.isEmpty() && !cascade.items.isEmpty())
        for (const MenuItem& child : cascade.items)
            if (child.text != QLatin1String("-") && child.toolbarVisible) {
                // Before any choice the button runs its first shown child. This loop must skip the
                // same rows as the one above, so that the command matches the borrowed picture of
                // children.first().
                m_lastChosen.insert(cascade.name.toLower(), child.name);
                break;
            }
    // The button itself runs the item last chosen; it never relays the cascade.
    disconnect(button, &QAction::triggered, this, nullptr);
    const QString cascadeName = cascade.name.toLower();
    // Must follow the disconnect, which would drop this slot as well. The choice is read at click
    // time, so the button follows later picks.
    connect(button, &QAction::triggered, this, [this, cascadeName] {
        const QString chosen = m_lastChosen.value(cascadeName);
        if (!chosen.isEmpty())
            click(chosen);
    });
    button->setMenu(popup);
    return button;
}

// Recurses for cascades and files each action by name at every depth. Names should be unique
// ignoring case: a repeated one replaces the earlier action here, while find() returns the first
// row.
void Menu::addItems(QMenu* menu, const QList<MenuItem>& items)
{
    for (const MenuItem& i : items) {
        QAction* a = newAction(i, menu, false);
        a->setVisible(i.visible);
        if (!i.items.isEmpty()) {
            auto* sub = new QMenu(i.text, menu);
            addItems(sub, i.items);
            a->setMenu(sub);
        }
        menu->addAction(a);
        m_menuActions.insert(i.name.toLower(), a);
    }
}

namespace {

// The toolbar's items: those naming a picture, drop-down cascades as one
// (their items are inside the button), in ascending order, ties in table order.
void toolbarItems(const QList<MenuItem>& items, QList<const MenuItem*>& out)
{
    for (const MenuItem& i : items) {
        if (i.text == QLatin1String("-"))
            continue;
        const bool dropDown = i.dropDown && !i.items.isEmpty();
        if (i.toolbarVisible && (dropDown || !i.toolbarPicture.isEmpty()))
            out << &i;
        // A plain cascade is searched even if it has no button itself. A drop-down is not, so one
        // with toolbarVisible off keeps its children off the toolbar too.
        if (!dropDown)
            toolbarItems(i.items, out);
    }
}

// A toolbar command's key, when its item gives none: a few commands every
// document window has, by the item's name or caption.
QKeySequence namedKey(const MenuItem& item)
{
    static const QHash<QString, QString> named{
        {QStringLiteral("新增"), QStringLiteral("Ctrl+N")}, {QStringLiteral("保存"), QStringLiteral("Ctrl+S")},
        {QStringLiteral("删除"), QStringLiteral("Ctrl+D")}, {QStringLiteral("查找"), QStringLiteral("Ctrl+F")},
        {QStringLiteral("打印"), QStringLiteral("Ctrl+P")}, {QStringLiteral("退出"), QStringLiteral("Ctrl+W")},
        {QStringLiteral("关闭"), QStringLiteral("Ctrl+W")},
    };
    // The name is tried before the caption, and the whole word must match: "m_保存" gives "保存" and
    // so Ctrl+S, while "保存并退出" gives no key.
    for (QString word : {item.name.startsWith(QStringLiteral("m_"), Qt::CaseInsensitive) ? item.name.mid(2) : item.name,
                         withoutAccessKey(item.text)}) {
        const auto it = named.constFind(word.trimmed());
        if (it != named.constEnd())
            return QKeySequence(*it, QKeySequence::PortableText);
    }
    return {};
}

// The letter after the caption's "&" ("退出(&X)": X), as Alt+letter.
QKeySequence accessKey(const QString& caption)
{
    // Stops one short of the end, so a trailing "&" is ignored. In "A&&B(&x)" the pair is skipped
    // and x gives Alt+X. The first real access mark decides: if its character is not an ASCII
    // letter or digit, no later one is tried.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        const QChar c = caption.at(i + 1).toUpper();
        if (c.isLetterOrNumber() && c.unicode() < 128)
            return QKeySequence(QStringLiteral("Alt+") + c, QKeySequence::PortableText);
        return {};
    }
    return {};
}

} // namespace

namespace {

QString css(qint64 code) { return colorFromCode(code).name(QColor::HexRgb); }

} // namespace

QString Menu::menuStyleSheet() const
{
    if (!m_appearance)
        return QString();
    const MenuAppearance& a = *m_appearance;
    // The sign of textSize is dropped: -9 becomes 9pt.
    const QString font = QStringLiteral("font-family: \"%1\"; font-size: %2pt; font-weight: %3;")
                             .arg(a.faceName)
                             .arg(std::abs(a.textSize))
                             .arg(a.weight);
    // One arg() call with several strings fills all markers in a single pass, so text inside the
    // font part is not taken for a marker.
    return QStringLiteral("QMenuBar, QMenu { color: %1; background: %2; %3 }"
                          " QMenuBar::item:selected, QMenu::item:selected { background: %4; }"
                          " QMenu::icon { background: %5; }")
        .arg(css(a.menuTextColor), css(a.menuBackColor), font, css(a.menuHighlightColor), css(a.bitmapBackColor));
}

QString Menu::toolbarStyleSheet() const
{
    if (!m_appearance)
        return QString();
    const MenuAppearance& a = *m_appearance;
    const QColor back = colorFromCode(a.toolbarBackColor);
    // The gradient runs from a 15% lighter shade at the top to the colour itself at the bottom.
    const QString background = a.toolbarGradient
        ? QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 %1, stop: 1 %2)")
              .arg(back.lighter(115).name(), back.name())
        : back.name();
    return QStringLiteral("QToolBar { background-color: %1; border: none; color: %2; }"
                          " QToolBar QToolButton { color: %2; }"
                          " QToolBar QToolButton:hover, QToolBar QToolButton:checked { background: %3; }")
        .arg(background, css(a.toolbarTextColor), css(a.toolbarHighlightColor));
}

// Each source is a full pass over the buttons, so a later button's stronger claim beats an earlier
// one's weaker claim. If the second button has Ctrl+S as its own shortcut, a first button named 保存
// falls back to its access letter. taken is a copy, so the caller's set is unchanged.
QList<QKeySequence> toolbarKeys(const QList<const MenuItem*>& buttons, QSet<QKeySequence> taken)
{
    // The item's own key, else its named one, else its access letter, else
    // Alt and its place among the rest; a key is given once.
    QList<QKeySequence> out(buttons.size());
    auto give = [&](qsizetype n, const QKeySequence& k) {
        if (k.isEmpty() || !out.at(n).isEmpty() || taken.contains(k))
            return;
        out[n] = k;
        taken.insert(k);
    };
    for (qsizetype n = 0; n < buttons.size(); ++n)
        if (!buttons.at(n)->shortcut.isEmpty()) {
            // Set without asking taken, because build() has already put the shortcuts of visible
            // items there, this one's included.
            out[n] = QKeySequence(buttons.at(n)->shortcut, QKeySequence::PortableText);
            taken.insert(out[n]);
        }
    for (qsizetype n = 0; n < buttons.size(); ++n)
        give(n, namedKey(*buttons.at(n)));
    for (qsizetype n = 0; n < buttons.size(); ++n)
        give(n, accessKey(buttons.at(n)->text));
    int digit = 1;
    for (qsizetype n = 0; n < buttons.size(); ++n) {
        // A digit is used up even when its key is refused: with Alt+1 taken, the button gets
        // Alt+2. The tenth try is Alt+0, and after it the remaining buttons stay without a key.
        while (out.at(n).isEmpty() && digit <= 10) {
            give(n, QKeySequence(QStringLiteral("Alt+%1").arg(digit % 10), QKeySequence::PortableText));
            ++digit;
        }
    }
    return out;
}

namespace {

// Reads the key build() stored on the action, giving for example "保存 (Ctrl+S)". Call it again
// after each text change, since the tip is set explicitly.
void showKeyInTip(QAction* a)
{
    const QKeySequence key = a->property("tarvoKey").value<QKeySequence>();
    const QString text = withoutAccessKey(a->text());
    a->setToolTip(key.isEmpty() ? text : text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + u')');
}

} // namespace

QList<const MenuItem*> Menu::allItems() const
{
    QList<const MenuItem*> out;
    collect(m_items, out);
    return out;
}

void Menu::build(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    if (m_appearance)
        bar->setStyleSheet(menuStyleSheet());
    bool anyOnBar = false;
    for (const MenuItem& i : m_items) {
        QAction* a = newAction(i, bar, false);
        // The bar shows captions: an item with a picture would show as a
        // bare icon there, a second toolbar without words. Its picture
        // stays on the toolbar and in drop-downs.
        a->setIcon(QIcon());
        a->setVisible(i.visible);
        anyOnBar = anyOnBar || i.visible;
        if (!i.items.isEmpty()) {
            auto* sub = new QMenu(i.text, bar);
            addItems(sub, i.items);
            a->setMenu(sub);
        }
        bar->addAction(a);
        m_menuActions.insert(i.name.toLower(), a);
    }
    // With every top-level item hidden, the bar is hidden rather than left as an empty strip.
    bar->setVisible(anyOnBar);

    QList<const MenuItem*> onToolbar;
    toolbarItems(m_items, onToolbar);
    // A stable sort, so buttons of equal order keep their table order.
    std::stable_sort(onToolbar.begin(), onToolbar.end(),
                     [](const MenuItem* a, const MenuItem* b) { return a->toolbarOrder < b->toolbarOrder; });
    // Keys the menu bar already binds stay the menu bar's.
    QSet<QKeySequence> taken;
    // Hidden items are left out: their shortcut is free for their own toolbar button.
    for (const MenuItem* i : allItems())
        if (i->visible && !i->shortcut.isEmpty())
            taken.insert(QKeySequence(i->shortcut, QKeySequence::PortableText));
    const QList<QKeySequence> keys = toolbarKeys(onToolbar, taken);
    for (qsizetype n = 0; n < onToolbar.size(); ++n) {
        const MenuItem* i = onToolbar.at(n);
        // Created with the first button, so a menu without any adds no empty toolbar. It must come
        // before newDropDown(), which uses it as a parent.
        if (!m_toolbar) {
            m_toolbar = window->addToolBar(className());
            m_toolbar->setMovable(false);
            if (m_appearance)
                m_toolbar->setStyleSheet(toolbarStyleSheet());
            applyToolbarText();
        }
        if (i->toolbarSpace > 0 && !m_toolbar->actions().isEmpty())
            m_toolbar->addSeparator();
        const bool dropDown = i->dropDown && !i->items.isEmpty();
        QAction* a = dropDown ? newDropDown(*i) : newAction(*i, m_toolbar, true);
        m_toolbar->addAction(a);
        // The tool button exists only once the action is on the toolbar. This mode splits it: the
        // main part triggers the action, the arrow opens the popup.
        if (dropDown)
            if (auto* tb = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(a)))
                tb->setPopupMode(QToolButton::MenuButtonPopup);
        m_toolbarActions.insert(i->name.toLower(), a);
        const QKeySequence key = keys.at(n);
        if (!key.isEmpty()) {
            // One action holds the key. A hidden item's goes to the toolbar button. A visible item
            // with its own shortcut already has it from newAction(); without one, the derived key
            // goes to its menu action.
            QAction* onBar = i->visible ? menuAction(i->name) : nullptr;
            if (!onBar)
                a->setShortcut(key);
            else if (i->shortcut.isEmpty())
                onBar->setShortcut(key);
        }
        // The menu bar's own key shows too, though the menu bar runs it.
        a->setProperty("tarvoKey", key);
        showKeyInTip(a);
    }
    liveMenus().append(this);
}

void Menu::applyToolbarText()
{
    if (m_toolbar)
        m_toolbar->setToolButtonStyle(toolbarTextFlag() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void setToolbarText(bool on)
{
    // Set before the loop, as applyToolbarText() reads it; toolbars built later pick it up as
    // well.
    toolbarTextFlag() = on;
    auto& menus = liveMenus();
    // Destroyed menus must go first, because the loop uses each pointer unchecked.
    menus.removeAll(nullptr);
    for (const QPointer<Menu>& m : menus)
        m->applyToolbarText();
}

bool toolbarText() { return toolbarTextFlag(); }

// A second call does nothing, even with another window. A parent set earlier is kept.
void Menu::attach(QMainWindow* window)
{
    if (m_attached || !window)
        return;
    m_attached = true;
    if (!parent())
        setParent(window);
    build(window);
}

// Null for an unknown name and before attach(), hence the test in each setter.
QAction* Menu::menuAction(const QString& itemName) const { return m_menuActions.value(itemName.toLower()); }

QAction* Menu::toolbarAction(const QString& itemName) const { return m_toolbarActions.value(itemName.toLower()); }

void Menu::setItemText(const QString& itemName, const QString& text)
{
    if (MenuItem* i = findItem(itemName))
        i->text = text;
    if (QAction* a = menuAction(itemName))
        a->setText(text);
}

void Menu::setToolbarItemText(const QString& itemName, const QString& text)
{
    if (MenuItem* i = findItem(itemName))
        i->toolbarText = text;
    if (QAction* a = toolbarAction(itemName)) {
        a->setText(text);
        showKeyInTip(a);
    }
}

void Menu::setItemEnabled(const QString& itemName, bool enabled)
{
    if (MenuItem* i = findItem(itemName))
        i->enabled = enabled;
    if (QAction* a = menuAction(itemName))
        a->setEnabled(enabled);
    if (QAction* a = toolbarAction(itemName))
        a->setEnabled(enabled);
}

void Menu::setItemVisible(const QString& itemName, bool visible)
{
    if (MenuItem* i = findItem(itemName))
        i->visible = visible;
    if (QAction* a = menuAction(itemName))
        a->setVisible(visible);
}

void Menu::setToolbarItemVisible(const QString& itemName, bool visible)
{
    if (MenuItem* i = findItem(itemName))
        i->toolbarVisible = visible;
    if (QAction* a = toolbarAction(itemName))
        a->setVisible(visible);
}

void Menu::setItemChecked(const QString& itemName, bool checked)
{
    MenuItem* i = findItem(itemName);
    if (!i)
        return;
    // The stored mark goes first because the triggered slot restores the action from it. An action
    // becomes checkable only when its mark is first used; a separator is left alone.
    i->checked = checked;
    for (QAction* a : {menuAction(itemName), toolbarAction(itemName)})
        if (a && !a->isSeparator()) {
            a->setCheckable(true);
            a->setChecked(checked);
        }
}

bool Menu::itemChecked(const QString& itemName) const
{
    const MenuItem* i = item(itemName);
    return i && i->checked;
}

// The row's enabled flag is tested here too, so a call from code cannot run a disabled item. An
// unknown name is ignored.
void Menu::click(const QString& itemName)
{
    const MenuItem* i = item(itemName);
    if (!i || !i->enabled)
        return;
    const MenuItem copy = *i; // the click may change or destroy the menu
    // Reached from the toolkit (a toolbar button): errors stop here.
    runEventBoundary(className() + QStringLiteral(".") + copy.name, QStringLiteral("clicked"), [&] { clicked(copy); });
}

// An item's own script replaces the relay: its event is then not sent and its print flag not set.
void Menu::clicked(const MenuItem& item)
{
    if (item.onClicked)
        item.onClicked();
    else
        relayMenuEvent(item.event, item.printBig);
}

} // namespace rt
