#pragma once

#include "runtime/ui/menu.h"

class QMainWindow;

namespace bizcore {

// One row of a master-data menu: caption, toolbar and menu picture, and the
// event it relays to gv_window.
struct MenuRow {
    const char* caption;
    const char* picture;
    const char* event;
};

// A menu over an item table whose captions the window translates; items are
// named "m_" + caption.
class MenuTable : public rt::Menu {
    Q_OBJECT
public:
    MenuTable(const QString& className, const QList<MenuRow>& rows);

    QStringList captions() const { return m_captions; }
    QStringList itemNames() const;
    // Builds the menu bar and the toolbar on window, in the frame's look.
    void attachTo(QMainWindow* window);
    // Item text and toolbar text become f_lang of the caption, for the
    // captions given (the others keep their designed text).
    void translate(const QStringList& captions);

private:
    QStringList m_captions;
};

} // namespace bizcore
