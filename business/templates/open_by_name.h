#pragma once

#include "runtime/core/value.h"
#include "runtime/ui/window.h"

namespace bizcore {

// Opens a window of another area by class name with a text parameter. A
// class that no library registered is not an error of the caller: a message
// box names it and the result is an invalid reference.
rt::WindowRef openByName(const QString& className, const rt::Value& parm, rt::Window* parent = nullptr);

// A modal dialog by class name: false when no library registered it (after
// the message box naming it); else its result is in rt::message().
bool openDialogByName(const QString& className, const rt::Value& parm);

} // namespace bizcore
