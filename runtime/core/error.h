#pragma once

#include <QString>
#include <stdexcept>

namespace rt {

// A failed runtime operation (a call through a missing object, a bad row or
// column, an unknown class, a failed outside call). It stops the running
// script; the event dispatcher catches it at the event boundary, shows the
// runtime's message and goes on. Business code never catches it.
class RuntimeError : public std::runtime_error {
public:
    // Codes the runtime reports; callers compare with them.
    enum Code {
        General = 0,
        NullObject = 20502, // member access through a missing object
        FailedCall = 25015, // a call into an outside library failed or is missing
        BadIndex = 20503,   // row, column or array index out of range
        DivideByZero = 20504,
        UnknownClass = 20506,    // open or create of a class nobody registered
        UnknownFunction = 20507, // late-bound call of a function the object lacks
    };

    explicit RuntimeError(const QString& message, int code = General)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }

    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

} // namespace rt
