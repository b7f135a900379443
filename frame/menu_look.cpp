/*
 * Turns stored menu looks into Qt style sheets and puts them on a menu's toolbar and menu bar.
 * Three fixed looks are built on first use and shared by reference. applyMenuLook() asks
 * menuStyleSheet() for the text, which turns each colour that is set into a rule through
 * styleColor(), while lookFont() supplies the font separately.
 */
#include "frame/menu_look.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/menu.h"

#include <QColor>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace frame {

namespace {

constexpr qint64 kSystem = 134217728; // bit 27: a desktop colour by index
constexpr qint64 kButtonFace = 67108864;

// Which palette role stands for a desktop colour index.
QString systemRole(int index)
{
    switch (index) {
    case 2:  // active caption
    case 13: // highlight
        return QStringLiteral("highlight");
    case 7: // menu text
        return QStringLiteral("window-text");
    case 14: // highlighted text
        return QStringLiteral("highlighted-text");
    case 15: // button face
        return QStringLiteral("button");
    case 18: // button text
        return QStringLiteral("button-text");
    default: // 4 menu and the rest: the window background
        return QStringLiteral("window");
    }
}

// The look's font as the runtime draws that face and size.
QFont lookFont(const MenuLook& look)
{
    // The size is passed on as a negative number whatever its stored sign: both -9 and 9 go out as
    // -9.
    return rt::runtimeFont(QString::fromUtf8(look.faceName), look.textSize < 0 ? look.textSize : -look.textSize,
                           look.weight);
}

// Gives one background declaration, flat or shaded. Desktop colours and the button face stay flat
// even when a gradient is asked for, because they are only palette names here and have no red,
// green and blue to lighten.
QString background(qint64 colour, bool gradient)
{
    const QString c = styleColor(colour);
    if (!gradient || colour >= kSystem || colour == kButtonFace)
        return QStringLiteral(" background: %1;").arg(c);
    // Drawn from a lighter top down to the colour itself.
    const QColor base = QColor::fromRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // Stop 0 is the top edge and stop 1 the bottom.
    return QStringLiteral(" background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2);")
        .arg(base.lighter(106).name(), c);
}

} // namespace

const MenuLook& toolMenuLook()
{
    static const MenuLook look{.menuStyle = 1,
                               .menuBackColor = 32890309,
                               .menuHighlightColor = 134217741,
                               .textSize = -9,
                               .weight = 400,
                               .faceName = "宋体",
                               .titleBackColor = 134217730,
                               .bitmapBackColor = 33354732,
                               .toolbarStyle = 1,
                               .toolbarTextColor = 134217746,
                               .toolbarBackColor = 33354732,
                               .toolbarHighlightColor = 134217741,
                               .toolbarGradient = true};
    return look;
}

// Copies toolMenuLook() and changes one field, so an edit to that look carries over here as well.
const MenuLook& toolMenuLookMenuColourBitmaps()
{
    static const MenuLook look = [] {
        MenuLook l = toolMenuLook();
        l.bitmapBackColor = 32890309;
        return l;
    }();
    return look;
}

const MenuLook& tillMenuLook()
{
    static const MenuLook look{.menuTextColor = 134217735,
                               .menuBackColor = 134217732,
                               .menuHighlightColor = 134217741,
                               .textSize = 8,
                               .weight = 400,
                               .faceName = "Tahoma",
                               .titleBackColor = 134217730,
                               .bitmapBackColor = 12632256,
                               .menuBitmaps = true,
                               .titleGradient = true,
                               .toolbarTextColor = 134217746,
                               .toolbarBackColor = 67108864,
                               .toolbarHighlightColor = 134217741,
                               .toolbarGradient = true,
                               .bitmapGradient = true};
    return look;
}

QString styleColor(qint64 stored)
{
    // An unset colour gives an empty string, which would make a broken rule; menuStyleSheet()
    // therefore tests for a negative value before each call.
    if (stored < 0)
        return {};
    // Needs its own test: 67108864 does not contain bit 27 and its low three bytes are zero, so it
    // would otherwise come out as black.
    if (stored == kButtonFace)
        return QStringLiteral("palette(button)");
    // The low byte is the index: 134217741 is 134217728 + 13, which gives palette(highlight).
    if (stored & kSystem)
        return QStringLiteral("palette(%1)").arg(systemRole(int(stored & 0xFF)));
    // Bits above the low three bytes are masked off: 33354732 is 0x1FCF3EC, giving
    // rgb(236,243,252).
    return QStringLiteral("rgb(%1,%2,%3)").arg(stored & 0xFF).arg((stored >> 8) & 0xFF).arg((stored >> 16) & 0xFF);
}

// A colour left at -1 adds no rule, so that part keeps the look it already has. The toolbar loses
// its border in every case.
QString menuStyleSheet(const MenuLook& look)
{
    QString menu = QStringLiteral("QMenuBar, QMenu {");
    if (look.menuBackColor >= 0)
        menu += QStringLiteral(" background: %1;").arg(styleColor(look.menuBackColor));
    if (look.menuTextColor >= 0)
        menu += QStringLiteral(" color: %1;").arg(styleColor(look.menuTextColor));
    menu += QStringLiteral(" }\n");
    if (look.menuHighlightColor >= 0)
        menu += QStringLiteral("QMenuBar::item:selected, QMenu::item:selected { background: %1; }\n")
                    .arg(styleColor(look.menuHighlightColor));
    QString bar = QStringLiteral("QToolBar { border: none;");
    if (look.toolbarBackColor >= 0)
        bar += background(look.toolbarBackColor, look.toolbarGradient);
    bar += QStringLiteral(" }\n");
    if (look.toolbarTextColor >= 0)
        bar += QStringLiteral("QToolBar QToolButton { color: %1; }\n").arg(styleColor(look.toolbarTextColor));
    if (look.toolbarHighlightColor >= 0)
        bar += QStringLiteral("QToolBar QToolButton:hover { background: %1; }\n")
                   .arg(styleColor(look.toolbarHighlightColor));
    return menu + bar;
}

// Call it once the menu has built its bars, since a bar that does not exist yet is passed over.
// Both bars get the whole sheet, and the selectors decide which rules take effect.
void applyMenuLook(rt::Menu& menu, QMainWindow* window, const MenuLook& look)
{
    const QString sheet = menuStyleSheet(look);
    // An empty face name leaves the fonts alone. The pointer itself must not be null, as its first
    // character is read here.
    const bool font = *look.faceName;
    if (QToolBar* bar = menu.toolbar()) {
        bar->setStyleSheet(sheet);
        if (font)
            bar->setFont(lookFont(look));
    }
    // menuWidget() is asked first because QMainWindow::menuBar() creates an empty menu bar when
    // the window has none.
    if (window && window->menuWidget()) {
        window->menuBar()->setStyleSheet(sheet);
        if (font)
            window->menuBar()->setFont(lookFont(look));
    }
}

} // namespace frame
