#pragma once

#include "runtime/ui/menu.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <vector>

class QMainWindow;

namespace frame {
struct MenuLook;
}

namespace bizcore {

// A module window's menu given as an item table. Every click relays the
// item's event to gv_window through frame::relayToWindow (a print item sets
// gi_isprintbig first, once a window is there) and touches nothing after
// it: the event may have closed the window and destroyed the menu. Items
// are named "m_" + caption unless the table gives a numbered name; the
// window translates captions when it opens.
class ItemTableMenu : public rt::Menu {
    Q_OBJECT
public:
    struct Entry {
        const char* caption;
        const char* picture;        // toolbar picture; empty: no button
        const char* event;          // empty: no relay (groups, separators)
        int printBig = -1;          // 0 or 1: gi_isprintbig before the relay
        const char* name = nullptr; // a numbered name ("m_0"); null: "m_" + caption
        // The button's own text ("打印简体" beside "打印"); null: the caption;
        // "": none stored (the runtime then draws the caption).
        const char* toolbarText = nullptr;
        const char* downPicture = "";
        const char* menuImage = nullptr; // null: the toolbar picture (menu-bar menus)
        int mergeOption = 0;             // 1, 2 or 4 where the table stores one
        bool button = true;              // false: no toolbar button by definition
        std::vector<Entry> items = {};   // a group's drop-down
        bool menuBar = false;            // on the menu bar as well, in the toolbar-only form
        int order = 0;                   // the button's place across the menu (0: table order)
        int space = 0;                   // > 0: a gap before the button
    };

    // What the owning window changes when it opens, in this order.
    struct WindowChanges {
        QStringList hideButtons = {};   // toolbar buttons hidden
        bool translate = true;          // captions through f_lang, item by item in menu order
        QStringList translateOnly = {}; // non-empty: only these items, in this order
        QStringList untranslated = {};  // items keeping their created captions
        // Item -> the text it is translated from where that is not its
        // caption; caption and button both take the translation.
        QHash<QString, QString> translateFrom = {};
        QStringList hideInEdition3 = {}; // gv_systype "3": off the menu bar, then off the toolbar
    };

    // The form of the band's toolbar menus: own text "m_tool", every item
    // off the menu bar (but those marked menuBar), the toolbar menus' look.
    struct Form {
        bool toolbarOnly = true;
        const frame::MenuLook* look = nullptr; // null: the toolbar menus' look
        WindowChanges changes = {};
        // Window class -> its own changes, where a carrier departs from changes.
        QHash<QString, WindowChanges> carrierChanges = {};
    };

    // The module windows' older form: every item on the menu bar and the
    // toolbar, menu picture as toolbar picture.
    ItemTableMenu(const QString& className, const QList<Entry>& entries);
    ItemTableMenu(const QString& className, const QList<Entry>& entries, const Form& form);
    ~ItemTableMenu() override;

    QStringList captions() const { return m_captions; }
    QStringList itemNames() const;
    const QList<Entry>& entries() const { return m_entries; }
    // An entry by item name, in groups too; nullptr when none.
    const Entry* entry(const QString& itemName) const;
    QString text() const { return m_text; }
    const frame::MenuLook& look() const;
    // The changes of that carrying window class (any case), else the menu's.
    const WindowChanges& windowChanges(const QString& carrierClass = QString()) const;

    // Builds the menu bar and the toolbar on window, in the menu's look.
    void attachTo(QMainWindow* window);
    static QString itemName(const QString& caption) { return QStringLiteral("m_") + caption; }

    // Sets text and toolbar text of the items with these captions to their
    // translation through f_lang.
    void translate(const QStringList& captions);
    void translate() { translate(m_captions); }
    // The owning window's changes at its open: those of the class of the
    // window the menu is attached to, or of carrierClass.
    void applyWindowChanges();
    void applyWindowChanges(const QString& carrierClass);

    // The menu of that class created last (the class's global reference);
    // nullptr when none lives.
    static ItemTableMenu* lastCreated(const QString& className);

protected:
    void clicked(const rt::MenuItem& item) override;

private:
    static QString nameOf(const Entry& e);
    QStringList m_captions; // top-level captions, as created
    QList<Entry> m_entries;
    QString m_text;
    const frame::MenuLook* m_look = nullptr;
    WindowChanges m_changes;
    QHash<QString, WindowChanges> m_carrierChanges; // by small class name
};

} // namespace bizcore
