#pragma once

#include <Qt>

class QKeyEvent;
class QLineEdit;

namespace rt {

// Key codes as the runtime's scripts know them (the Windows virtual-key
// codes): 9 Tab, 13 Enter, 27 Esc, 37-40 arrows, 48-57 digits, 65-90
// letters, 96-105 keypad digits, 112-123 F1-F12, 187 "=+", 189 "-_", ...
// 0 for a key without a code.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int virtualKeyCode(const QKeyEvent* event);
// The keyflags argument of key events: 1 Shift, 2 Ctrl (added).
int keyFlags(Qt::KeyboardModifiers modifiers);

// Whether the key with that code is held down now, whatever key raised the
// event being handled: the application's key presses and releases are
// followed from the first call of trackKeys() on (Shift and Ctrl also from
// the modifiers of the latest key event). Nothing is held after the
// application lost the focus.
bool keyDown(int code);
// Starts following the keys (once; needs a QCoreApplication).
void trackKeys();
// Forgets every held key (tests; focus lost).
void releaseAllKeys();

// The system's beep for a key that was refused. Each one is counted, so
// that a refusal is seen where no speaker is (tests).
void beep();
int beepCount();

// Whether a typed character is one the line's validator refuses (a digit
// past a mask's places, a letter in a figure), as the line would put it in:
// in place of the selection, at the caret. Such a key leaves the text as it
// was and beeps: dropped without a sign, a digit too many went unnoticed and
// the figure was kept short.
bool refusesKey(const QLineEdit* line, const QKeyEvent* event);

} // namespace rt
