/*
 * Centers a widget by working out the free space around its frame in layout units and moving it by
 * half of that.
 */
#include "designer/window/f_sys_centerwindow.h"

#include "runtime/core/error.h"
#include "runtime/core/units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void f_sys_centerwindow(QWidget* targetwin)
{
    if (!targetwin)
        throw rt::RuntimeError(QStringLiteral("窗口对象不存在"), rt::RuntimeError::NullObject);
    const QScreen* screen = targetwin->screen() ? targetwin->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int sw = rt::pixelsToUnits(area.width(), rt::Axis::X), sh = rt::pixelsToUnits(area.height(), rt::Axis::Y);
    // The frame size counts title bar and borders, so the window as seen is centered, not just its
    // client area.
    const QSize frame = targetwin->frameGeometry().size();
    const int ww = rt::pixelsToUnits(frame.width(), rt::Axis::X), wh = rt::pixelsToUnits(frame.height(), rt::Axis::Y);
    // Cut toward zero, as a whole number of units.
    const int x = int((sw - ww) * 0.5), y = int((sh - wh) * 0.5);
    // The offset is relative to the screen, so the screen's own origin is added; with a screen
    // starting at pixel 1920, leaving it out would put the window on another screen.
    targetwin->move(area.left() + rt::unitsToPixels(x, rt::Axis::X), area.top() + rt::unitsToPixels(y, rt::Axis::Y));
}
