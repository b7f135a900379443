#pragma once

#include "runtime/ui/menu.h"

#include <QStringList>

class QMainWindow;

// What the toolbar menus of the list windows share: items that show only as
// toolbar buttons and relay their event to gv_window, and one toolbar look.

namespace frame {

// An item "m_" + caption, hidden on the menu bar, with its caption as
// toolbar text.
rt::MenuItem toolItem(const char* caption, const char* picture, const char* menuPicture, const char* event);

// "m_" + each caption.
QStringList itemNamesOf(const QStringList& captions);

// Builds the menu's toolbar on window in the toolbar menus' look.
void styleListToolbar(rt::Menu& menu, QMainWindow* window);

} // namespace frame
