#pragma once

#include "runtime/core/value.h"
#include "runtime/ui/window.h"

#include <QString>

namespace brix {

// Windows of another area or library are opened by class name. A class that
// no library registered is not the caller's error: a message box names it
// ("<class>：该功能暂未提供！", translated) and nothing opens.
bool windowClassOrSay(const QString& className);

// Opens the class with a text parameter (none when null); an invalid
// reference when it is not registered. For a response window the call
// returns after it closed, with its result in rt::message().
rt::WindowRef openByNameOrSay(const QString& className, const rt::Value& parm = rt::Value(),
                              rt::Window* parent = nullptr);

} // namespace brix
