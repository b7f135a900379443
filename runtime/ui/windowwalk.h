#pragma once

#include "runtime/core/value.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>

namespace rt {

// The ways a user or a caller closes a window.
enum class CloseWay {
    CloseBox, // the close box of the title bar: the close event the window system sends
    Close,    // rt::close, as the window's own buttons and its callers do
    Escape,   // the Esc key, where the window binds it
};
QString closeWayName(CloseWay way);

// How one window class opens: what its callers pass, or why it cannot be
// opened by name at all.
struct WalkEntry {
    std::optional<Value> parm;
    // Makes the object its callers pass (std::any of the pointer the window reads).
    std::function<std::any()> object;
    // Not empty: the walk does not open it, and says this instead.
    QString notWalked;
    // A window without controls by design: what it shows may be one colour.
    bool blank = false;
};

// What the walk knows of the application around the windows.
struct WalkPlan {
    // By class name in small letters.
    QHash<QString, WalkEntry> entries;
    // Whether the main window still takes input: empty when it does, else
    // what went wrong. Unset: not checked.
    std::function<QString()> mainWindowAnswers;
};

// One window opened and closed one way.
struct WalkStep {
    QString className;
    CloseWay way = CloseWay::Close;
    bool shown = false;       // it opened and was visible
    QImage shot;              // what it showed
    bool painted = false;     // the grab is not empty: more than one colour
    bool closed = false;      // the way closed it (false for Esc where it is not bound)
    bool offered = true;      // the window offers that way (a child window has no close box)
    bool escapeBound = false; // Esc closes it: a dialog, or a window with a 取消 or 关闭 button
    QStringList boxes;        // message boxes it raised, "title: text", answered with their default button
    QStringList faults;       // what went wrong or was left behind
};

// Opens className as its callers do (with the plan's parameter), lets it
// paint, grabs it, closes it by way (by rt::close when that way is not bound
// or did not close it) and checks that nothing stays behind: the window is
// destroyed, no other window it opened is left, no modal state, the window
// that was active is active again, no open unit of work, no runtime error,
// and the main window takes input. look, when given, sees the window as it
// was grabbed.
class Window;
WalkStep walkWindow(const QString& className, CloseWay way, const WalkPlan& plan,
                    const std::function<void(Window&)>& look = {});

// The window classes every library registered, by name.
QStringList registeredWindows();

} // namespace rt
