#pragma once

#include "runtime/ui/window.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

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
    QString event;          // the user event the item relays to the menu target ("ue_First"); empty: none
    int printBig = -1;      // 0 or 1: the print flag set before the relay; -1: not touched
    bool visible = true;    // shown on the menu bar (a hidden item may still be a toolbar button)
    bool enabled = true;
    QString toolbarText;    // empty: the caption without its access key
    QList<MenuItem> items;  // a cascading item's own items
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

    // Builds the menu bar and toolbar of the window (once).
    void attach(QMainWindow* window);
    QAction* menuAction(const QString& itemName) const;
    QAction* toolbarAction(const QString& itemName) const;
    QToolBar* toolbar() const { return m_toolbar; }

    // Captions and toolbar texts change at run time (translation).
    void setItemText(const QString& itemName, const QString& text);
    void setToolbarItemText(const QString& itemName, const QString& text);
    void setItemEnabled(const QString& itemName, bool enabled);

    // A click on the item, as from the menu bar or the toolbar.
    void click(const QString& itemName);

protected:
    virtual void clicked(const MenuItem& item);

private:
    void build(QMainWindow* window);
    void addItems(QMenu* menu, const QList<MenuItem>& items);
    QAction* newAction(const MenuItem& item, QObject* owner, bool forToolbar);
    MenuItem* findItem(const QString& name);

    QString m_className;
    QList<MenuItem> m_items;
    QHash<QString, QAction*> m_menuActions;    // by small name
    QHash<QString, QAction*> m_toolbarActions; // by small name
    QToolBar* m_toolbar = nullptr;
    bool m_attached = false;
};

// Where relaying items send their events: the client's gv_window, and how
// the print flag (gi_isprintbig) is set. Without a target nothing is relayed.
void setMenuRelayTarget(std::function<WindowRef()> target);
void setPrintFlagHandler(std::function<void(int)> handler);
// The relay of one item by the hooks above; true when it triggered.
bool relayMenuEvent(const QString& eventName, int printBig = -1);

// Makes the menu class registered under name; UnknownClass when none.
Menu* createMenu(const QString& name, QObject* parent = nullptr);

// A stock picture ("Print!", any case) or a picture file below the program
// folder ("icons\\candle.gif"); a null icon when there is none.
QIcon pictureIcon(const QString& picture);

} // namespace rt
