#pragma once

#include "runtime/ui/stockpictures.h"
#include "runtime/ui/window.h"

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace rt {

// One row of a menu's item table.
struct MenuItem {
    QString name;           // the item's name ("m_首条"): how code reaches it
    QString text;           // caption with "&" access key; "-" is a separator
    QString toolbarPicture; // stock picture ("vcrfirst!") or file ("icons\\candle.gif"); empty: no toolbar button
    QString menuPicture;
    QString event;       // the user event the item relays to the menu target ("ue_First"); empty: none
    int printBig = -1;   // 0 or 1: the print flag set before the relay; -1: not touched
    bool visible = true; // shown on the menu bar (a hidden item may still be a toolbar button)
    bool enabled = true;
    QString toolbarText;   // empty: the caption without its access key
    QList<MenuItem> items; // a cascading item's own items
    bool checked = false;
    bool toolbarVisible = true; // false: no toolbar button even with a picture
    int toolbarOrder = 0;       // buttons go in ascending order across all groups; equal orders keep table order
    int toolbarSpace = 0;       // > 0: a gap (separator) before the button
    QString shortcut;           // key sequence in portable text ("Ctrl+S", "F5")
    // A cascade shown on the toolbar as one drop-down button holding its
    // items' pictures, in dropDownColumns columns (0 or 1: a plain list).
    bool dropDown = false;
    int dropDownColumns = 0;
    // The item's own clicked script; without one the item relays event.
    std::function<void()> onClicked;
};

// How a menu and its toolbar look: colour codes (see colour.h; system
// colours and the button face come from the palette), the menu text's size
// (negative: points), weight and face. Every item of a menu carries the
// menu's values.
struct MenuAppearance {
    qint64 menuTextColor = 134217735;
    qint64 menuBackColor = 134217732;
    qint64 menuHighlightColor = 134217741;
    int textSize = -9;
    int weight = 400;
    QString faceName = QStringLiteral("宋体");
    qint64 titleBackColor = 134217730;
    qint64 bitmapBackColor = 12632256;
    qint64 toolbarTextColor = 134217746;
    qint64 toolbarBackColor = 67108864;
    qint64 toolbarHighlightColor = 134217741;
    bool toolbarGradient = true;
    bool operator==(const MenuAppearance&) const = default;
};

// A menu: a menu bar and a toolbar built from an item table, one instance
// per window. A click runs clicked(), which by default is the menu relay:
// when the relay target (gv_window) holds an open window, set the print flag
// of print items, then trigger the item's event on that window.
class Menu : public QObject {
    Q_OBJECT
public:
    explicit Menu(QList<MenuItem> items = {}, QObject* parent = nullptr);

    QString className() const;
    void setClassName(const QString& name) { m_className = name; }
    const QList<MenuItem>& items() const { return m_items; }
    // An item by name, also inside cascades (case-insensitive); nullptr when none.
    const MenuItem* item(const QString& name) const;

    // Set before attach; without one the platform's look stays.
    void setAppearance(const MenuAppearance& a) { m_appearance = a; }
    const std::optional<MenuAppearance>& appearance() const { return m_appearance; }
    // The style sheets attach gives the menu bar (its menus too) and the
    // toolbar from the appearance ("" without one).
    QString menuStyleSheet() const;
    QString toolbarStyleSheet() const;

    // Builds the menu bar and toolbar of the window (once).
    void attach(QMainWindow* window);
    QAction* menuAction(const QString& itemName) const;
    QAction* toolbarAction(const QString& itemName) const;
    QToolBar* toolbar() const { return m_toolbar; }

    // Captions and toolbar texts change at run time (translation).
    void setItemText(const QString& itemName, const QString& text);
    void setToolbarItemText(const QString& itemName, const QString& text);
    void setItemEnabled(const QString& itemName, bool enabled);
    // On the menu bar only: a hidden item keeps its toolbar button.
    void setItemVisible(const QString& itemName, bool visible);
    void setToolbarItemVisible(const QString& itemName, bool visible);
    void setItemChecked(const QString& itemName, bool checked);
    bool itemChecked(const QString& itemName) const;

    // A click on the item, as from the menu bar or the toolbar.
    void click(const QString& itemName);

protected:
    virtual void clicked(const MenuItem& item);

private:
    void build(QMainWindow* window);
    void addItems(QMenu* menu, const QList<MenuItem>& items);
    QAction* newAction(const MenuItem& item, QObject* owner, bool forToolbar);
    QAction* newDropDown(const MenuItem& cascade);
    void applyToolbarText();
    friend void setToolbarText(bool on);
    MenuItem* findItem(const QString& name);
    QList<const MenuItem*> allItems() const;

    QString m_className;
    QList<MenuItem> m_items;
    QHash<QString, QAction*> m_menuActions;    // by small name
    QHash<QString, QAction*> m_toolbarActions; // by small name
    QHash<QString, QString> m_lastChosen;      // drop-down cascade -> the item its button runs
    QToolBar* m_toolbar = nullptr;
    bool m_attached = false;
    std::optional<MenuAppearance> m_appearance;
};

// The keys of a toolbar's buttons, in their order: the item's own shortcut;
// else 新增 Ctrl+N, 保存 Ctrl+S, 删除 Ctrl+D, 查找 Ctrl+F, 打印 Ctrl+P,
// 退出/关闭 Ctrl+W; else Alt and the caption's access letter; else Alt+1…
// Alt+0 among the rest. No key twice, none of taken. A button's tooltip
// shows its key; a button whose item is on the menu bar leaves the key to
// the menu bar.
QList<QKeySequence> toolbarKeys(const QList<const MenuItem*>& buttons, QSet<QKeySequence> taken = {});

// Where relaying items send their events: the client's gv_window, and how
// the print flag (gi_isprintbig) is set. Without a target nothing is relayed.
void setMenuRelayTarget(std::function<WindowRef()> target);
void setPrintFlagHandler(std::function<void(int)> handler);
// The relay of one item by the hooks above; true when it triggered.
bool relayMenuEvent(const QString& eventName, int printBig = -1);

// The application's toolbartext flag: toolbar buttons show their text under
// the picture (on, the default) or the picture only. Applies to every menu.
void setToolbarText(bool on);
bool toolbarText();

// Makes the menu class registered under name; UnknownClass when none.
Menu* createMenu(const QString& name, QObject* parent = nullptr);

} // namespace rt
