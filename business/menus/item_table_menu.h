#pragma once

#include "runtime/ui/menu.h"

#include <QStringList>

class QMainWindow;

namespace bizcore {

// A module window's menu given as an item table: every item is on the menu
// bar and the toolbar and relays its event to gv_window. Items are named
// "m_" + caption; the window translates captions when it opens.
class ItemTableMenu : public rt::Menu {
    Q_OBJECT
public:
    struct Entry {
        const char* caption;
        const char* picture;
        const char* event;
        int printBig = -1; // 0 or 1: gi_isprintbig before the relay
    };
    ItemTableMenu(const QString& className, const QList<Entry>& entries);

    QStringList captions() const { return m_captions; }
    QStringList itemNames() const;
    // Builds the menu bar and the toolbar on window, in the list windows' look.
    void attachTo(QMainWindow* window);
    static QString itemName(const QString& caption) { return QStringLiteral("m_") + caption; }

    // Sets text and toolbar text of the items with these captions to their
    // translation through f_lang.
    void translate(const QStringList& captions);
    void translate() { translate(m_captions); }

private:
    QStringList m_captions;
};

} // namespace bizcore
