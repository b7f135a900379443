#pragma once

#include "runtime/ui/menu.h"

#include <QStringList>

class QMainWindow;

namespace rt {
class Window;
}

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

// The module windows' designs keep a strip at their top for a toolbar inside
// the window; the frame toolbar stands above the client instead, so that the
// strip would show as an empty band under it. When window first shows, its
// client is shown from its topmost shown control (less a small gap) and the
// window is made that much lower, its designed bottom kept; its heights in
// layout units (heightUnits, the resize event) count the hidden strip, so that
// what it places from its bottom stays where the design has it.
void hideToolbarStrip(rt::Window& window);

} // namespace frame
