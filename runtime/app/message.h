#pragma once

#include "runtime/core/value.h"

#include <any>

namespace rt {

// The message object: the parameter of a window opened with a parameter, and
// the result a dialog hands back to its opener when it closes. Text and
// number travel together (a dialog that returns a key is read as text by some
// callers and as a number by others).
class Message {
public:
    Value stringParm;         // null when no text was handed over
    Value doubleParm;         // null when no number was handed over
    std::any powerObjectParm; // an object or a structure (st_parm, a grid pointer, ...)

    void clear()
    {
        stringParm = Value();
        doubleParm = Value();
        powerObjectParm.reset();
    }
    // A text or a number: sets both slots, the number of a text being its
    // numeric value (0 for a text that is no number). Null clears both.
    void setParm(const Value& v)
    {
        if (v.isNull()) {
            stringParm = Value();
            doubleParm = Value();
        } else {
            stringParm = Value(v.toString());
            doubleParm = Value(v.toDouble());
        }
    }
    void setObject(std::any object) { powerObjectParm = std::move(object); }

    // The object slot as a T, or nullptr when it holds no T.
    template <class T> T* object() { return std::any_cast<T>(&powerObjectParm); }
    template <class T> const T* object() const { return std::any_cast<T>(&powerObjectParm); }
};

// The process's message object.
Message& message();

} // namespace rt
