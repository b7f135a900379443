#pragma once

#include <QString>

class QMainWindow;

namespace rt {
class Menu;
}

// The look a menu object and each of its items carry, kept as the values are
// stored and drawn through one style sheet. Colours are 32-bit numbers:
// 134217728 + n is the desktop's system colour n, 67108864 the button face,
// anything else red, green and blue in the low three bytes (red lowest).

namespace frame {

struct MenuLook {
    int menuStyle = 0; // 0: not set
    qint64 menuTextColor = -1; // -1: not set
    qint64 menuBackColor = -1;
    qint64 menuHighlightColor = -1;
    int textSize = 0; // negative: points
    int weight = 400;
    const char* faceName = "";
    qint64 titleBackColor = -1;
    qint64 bitmapBackColor = -1;
    bool menuBitmaps = false;
    bool titleGradient = false;
    int toolbarStyle = 0;
    qint64 toolbarTextColor = -1;
    qint64 toolbarBackColor = -1;
    qint64 toolbarHighlightColor = -1;
    bool toolbarGradient = false;
    bool bitmapGradient = false;
};

// The toolbar menus of the document, list and stock windows: thirteen values.
const MenuLook& toolMenuLook();
// The same with the strip behind the menu pictures in the menu's own colour
// (32890309 for 33354732): the master-data, report and invoice menus.
const MenuLook& toolMenuLookMenuColourBitmaps();
// The till's menu bar: fifteen values of its own.
const MenuLook& tillMenuLook();

// A stored colour as a style-sheet colour: "rgb(197,221,245)" or a palette
// role ("palette(highlight)") for the desktop's colours.
QString styleColor(qint64 stored);
// The colours of the menu bar, its drop-downs and the toolbar in that look.
QString menuStyleSheet(const MenuLook& look);

// Puts the look on the menu bar and the toolbar the menu built on window:
// the style sheet, and the look's face and size as the runtime draws them.
void applyMenuLook(rt::Menu& menu, QMainWindow* window, const MenuLook& look);

} // namespace frame
