#pragma once

class QWidget;

// Moves the window to the middle of its screen, in whole layout units; a
// window larger than the screen gets a negative place. A null window is a
// runtime error.
void f_sys_centerwindow(QWidget* targetwin);
