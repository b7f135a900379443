#pragma once

// Shared by the control sources: how a control's handler runs as an event of
// the window that holds it.

#include "runtime/app/events.h"

#include <QString>
#include <QWidget>
#include <utility>

namespace rt::detail {

// The class name of the window holding w ("" when none).
QString ownerClass(const QWidget* w);
// "sle_user.getfocus", or the bare event name for an unnamed control.
QString controlEvent(const QWidget* control, const char* event);

// A handler reached from the toolkit (a click, a key): a runtime error stops
// here, it must not unwind through Qt.
template <class F> void raiseEvent(const QWidget* control, const char* event, F&& fn)
{
    runEventBoundary(ownerClass(control), controlEvent(control, event), std::forward<F>(fn));
}

// A handler reached from a script's call (expandItem, selectTab): inside a
// running event an error goes on up and stops the calling script too.
template <class F> void raiseEventFromCode(const QWidget* control, const char* event, F&& fn)
{
    runEvent(ownerClass(control), controlEvent(control, event), std::forward<F>(fn));
}

} // namespace rt::detail
