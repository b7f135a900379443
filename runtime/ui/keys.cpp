/*
 * Turns Qt key events into the runtime's key codes, follows which keys are held, and tells whether
 * a line edit would turn a typed character down. Key state comes from an event filter on the
 * application object, which translates key events through the same table as direct callers. The
 * filter only watches: it lets events pass on. Its state and the beep count are globals without a
 * lock, so they belong to the GUI thread.
 */
#include "runtime/ui/keys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QValidator>

namespace rt {

int virtualKeyCode(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Keypad digits have codes of their own: 5 gives 48 + 5 = 53 on the main row and 96 + 5 = 101
    // on the keypad.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (keypad ? 96 : 48) + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Has to come before the general switch, where the same Qt keys stand for the main keyboard:
    // plus gives 107 here and 187 there, asterisk 106 here and 56 there. Keypad keys not listed,
    // such as Enter, go on to the shared codes.
    if (keypad) {
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Shifted digits arrive as their symbols; the key is still the digit's.
    case Qt::Key_ParenRight: return 48;
    case Qt::Key_Exclam: return 49;
    case Qt::Key_At: return 50;
    case Qt::Key_NumberSign: return 51;
    case Qt::Key_Dollar: return 52;
    case Qt::Key_Percent: return 53;
    case Qt::Key_AsciiCircum: return 54;
    case Qt::Key_Ampersand: return 55;
    case Qt::Key_Asterisk: return 56;
    case Qt::Key_ParenLeft: return 57;
    // Both characters of a punctuation key give one code, so Shift does not change it.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

int virtualKeyCode(const QKeyEvent* event) { return event ? virtualKeyCode(event->key(), event->modifiers()) : 0; }

int keyFlags(Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= 1;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= 2;
    return flags;
}

namespace {

// The keys held, from the key events the application delivers. An event
// handed on to a parent widget passes here again; that changes nothing.
class KeyTracker : public QObject {
public:
    QSet<int> held;
    Qt::KeyboardModifiers modifiers;

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool press = e->type() == QEvent::KeyPress;
            modifiers = k->modifiers();
            // Shift+1 can arrive as an exclamation mark and its release as a plain 1, when Shift
            // went up first. Both give 49, so the release removes what the press put in.
            const int code = virtualKeyCode(k->key(), Qt::NoModifier);
            // For Shift and Ctrl themselves the direction of the event decides, whatever its
            // modifiers report.
            if (code == 16)
                modifiers.setFlag(Qt::ShiftModifier, press);
            if (code == 17)
                modifiers.setFlag(Qt::ControlModifier, press);
            if (code != 0) {
                // Auto-repeat can deliver releases while the key is still down; skipping them
                // keeps it held.
                if (press)
                    held.insert(code);
                else if (!k->isAutoRepeat())
                    held.remove(code);
            }
            break;
        }
        // Keys let go while another application is active send no release here and would otherwise
        // stay held.
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                held.clear();
                modifiers = {};
            }
            break;
        default: break;
        }
        return false;
    }
};

KeyTracker* tracker = nullptr;

} // namespace

void trackKeys()
{
    // A call made before the application object exists leaves the pointer null, so a later call
    // can still install the filter.
    if (tracker || !QCoreApplication::instance())
        return;
    tracker = new KeyTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

bool keyDown(int code)
{
    if (!tracker)
        return false;
    // The modifiers also show a Shift whose own press was not seen, such as one already down when
    // tracking began.
    if (code == 16 && tracker->modifiers.testFlag(Qt::ShiftModifier))
        return true;
    if (code == 17 && tracker->modifiers.testFlag(Qt::ControlModifier))
        return true;
    return tracker->held.contains(code);
}

void releaseAllKeys()
{
    if (!tracker)
        return;
    tracker->held.clear();
    tracker->modifiers = {};
}

namespace {
int g_beeps = 0;
} // namespace

void beep()
{
    ++g_beeps;
    QApplication::beep();
}

int beepCount() { return g_beeps; }

bool refusesKey(const QLineEdit* line, const QKeyEvent* event)
{
    const QString typed = event->text();
    if (!line->validator() || line->isReadOnly() || typed.isEmpty() || !typed.at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // Tried on a copy, so the line keeps its text. With "1234", "23" selected and 9 typed, the
    // copy becomes "14", then "194", with the caret at 2.
    QString candidate = line->text();
    int pos = line->cursorPosition();
    if (line->hasSelectedText()) {
        pos = line->selectionStart();
        candidate.remove(pos, line->selectedText().size());
    }
    candidate.insert(pos, typed);
    pos += int(typed.size());
    return line->validator()->validate(candidate, pos) == QValidator::Invalid;
}

} // namespace rt
