#pragma once

#include "runtime/app/message.h"
#include "runtime/core/error.h"
#include "runtime/core/value.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow.h"

#include <type_traits>

namespace rt {

// A grid argument of a global function called by name: a value cannot carry
// one, so callers hand it over in the message object's object slot, as an
// rt::DataWindow* or an rt::DataStore*. fn gets the control when it takes
// one and a control was handed over, else the data store (a control's own
// store). Without a grid there the call is the runtime's null-object error.
template <class Fn> Value withMessageGrid(const char* function, Fn fn)
{
    if (DataWindow* const* dw = message().object<DataWindow*>(); dw && *dw) {
        if constexpr (std::is_invocable_v<Fn, DataWindow&>)
            return Value(fn(**dw));
        else
            return Value(fn((*dw)->dataStore()));
    }
    if (DataStore* const* ds = message().object<DataStore*>(); ds && *ds)
        return Value(fn(**ds));
    throw RuntimeError(QStringLiteral("%1: no grid").arg(QLatin1String(function)), RuntimeError::NullObject);
}

} // namespace rt
