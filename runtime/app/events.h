#pragma once

#include "runtime/core/calladapter.h"
#include "runtime/core/error.h"
#include "runtime/core/value.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace rt {

// Thrown by ending the application at once: it unwinds the running script up
// to the event boundary, which swallows it, so that no later step runs.
// Deliberately no std::exception: nothing but a boundary may catch it.
struct Halted {};

// Anything that has user events by name (windows).
class EventTarget {
public:
    virtual ~EventTarget() = default;
    // The class name for messages ("w_log").
    virtual QString eventClassName() const = 0;
    // The object whose life decides whether a posted event still runs.
    virtual QObject* eventObject() = 0;
    // False once the target is closed: its events no longer run.
    virtual bool acceptsEvents() const { return true; }
    // Runs the user event lowerName (small letters) when the target declares
    // it and returns true; false for an undeclared name.
    virtual bool runUserEvent(const QString& lowerName, const QList<Value>& args, Value& result) { return false; }
    // Whether the target declares the user event lowerName (small letters),
    // without running it.
    virtual bool declaresUserEvent(const QString& lowerName) const { return false; }
};

// The user events of one class: a static table of name -> member function,
// looked up without regard to case. A handler takes no argument, the whole
// argument list (const QList<Value>&), or typed arguments converted by
// position (a missing argument is null converted); it returns nothing
// (the event's value is then 0) or a value.
//
//   const rt::EventTable<w_log>& w_log::userEvents()
//   {
//       static const rt::EventTable<w_log> table{
//           {"ue_del", &w_log::ue_del},
//           {"ue_key", &w_log::ue_key}, // Value ue_key(int key, int keyflags)
//       };
//       return table;
//   }
template <class T> class EventTable {
public:
    using Handler = std::function<Value(T&, const QList<Value>&)>;

    struct Entry {
        QString name;
        Handler handler;

        template <class R, class... A>
        Entry(const char* n, R (T::*member)(A...)) : name(QString::fromUtf8(n)), handler(adapt(member))
        {
        }

    private:
        template <class R, class... A> static Handler adapt(R (T::*member)(A...))
        {
            if constexpr (sizeof...(A) == 1 && (std::is_same_v<std::decay_t<A>, QList<Value>> && ...)) {
                return [member](T& t, const QList<Value>& args) -> Value {
                    if constexpr (std::is_void_v<R>) {
                        (t.*member)(args);
                        return Value(0);
                    } else {
                        return detail::eventResult((t.*member)(args));
                    }
                };
            } else {
                return [member](T& t, const QList<Value>& args) -> Value {
                    return call(t, member, args, std::index_sequence_for<A...>{});
                };
            }
        }
        template <class R, class... A, std::size_t... I>
        static Value call(T& t, R (T::*member)(A...), const QList<Value>& args, std::index_sequence<I...>)
        {
            if constexpr (std::is_void_v<R>) {
                (t.*member)(detail::eventArg<A>(args, static_cast<qsizetype>(I))...);
                return Value(0);
            } else {
                return detail::eventResult((t.*member)(detail::eventArg<A>(args, static_cast<qsizetype>(I))...));
            }
        }
    };

    EventTable(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            m_handlers.insert(e.name.toLower(), e.handler);
    }

    bool has(const QString& name) const { return m_handlers.contains(name.toLower()); }

    // lowerName must already be in small letters.
    bool run(T& target, const QString& lowerName, const QList<Value>& args, Value& result) const
    {
        const auto it = m_handlers.constFind(lowerName);
        if (it == m_handlers.constEnd())
            return false;
        result = (*it)(target, args);
        return true;
    }

private:
    QHash<QString, Handler> m_handlers;
};

// Records which class and event were running when a runtime error went
// through, so that the boundary can name them.
class EventScope {
public:
    EventScope(const QString& className, const QString& eventName);
    ~EventScope();
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    QString m_class;
    QString m_event;
    int m_uncaught;
};

// Runs one event of the runtime. Inside another running event (a trigger
// from a script) a runtime error goes on up, so that it stops the calling
// script too; as the outermost event it is caught here: the runtime's error
// message is shown and the call returns false.
bool runEvent(const QString& className, const QString& eventName, const std::function<void()>& fn);
// Runs an event entered from the event loop (window events, posted events,
// timers): a runtime error always stops here, because it must not unwind
// through the toolkit. Returns false when the event did not run to its end.
bool runEventBoundary(const QString& className, const QString& eventName, const std::function<void()>& fn);

// For boundaries written out by hand (the application's event delivery):
// while it lives, runEvent calls propagate to it.
class BoundaryScope {
public:
    BoundaryScope();
    ~BoundaryScope();
    BoundaryScope(const BoundaryScope&) = delete;
    BoundaryScope& operator=(const BoundaryScope&) = delete;

private:
    int m_saved;
};
// Handles an exception caught at a boundary: a runtime error (or any other
// std::exception) is reported, Halted is swallowed. The names are used when
// no event scope recorded better ones.
void handleEventException(std::exception_ptr error, const QString& className, const QString& eventName);

// Triggers a user event by name: it runs now, to its end, and its value is
// returned; a name the target does not declare does nothing and returns
// null. A missing or closed target is the null-object runtime error.
Value triggerEvent(EventTarget* target, const QString& name, const QList<Value>& args = {});
// Posts a user event: it runs after the current event and after the
// runtime's own handling of the current input, in the order posted. It is
// dropped when the target has closed by then.
void postEvent(EventTarget* target, const QString& name, const QList<Value>& args = {});
// Posts a function call (a window function with its arguments) the same
// way; dropped when context has been destroyed by then.
void postCall(QObject* context, const QString& className, const QString& functionName, std::function<void()> call);

// The runtime's error message; what the boundary shows and logs.
struct RuntimeErrorReport {
    int code = 0;
    QString reason;
    QString className;
    QString eventName;
};
QString runtimeErrorTitle();
QString runtimeErrorText(const RuntimeErrorReport& report);
// Shows the message through the dialog service and logs it on stderr.
void reportRuntimeError(const RuntimeErrorReport& report);
// How many runtime errors were reported so far, and the last one (tests).
int runtimeErrorCount();
RuntimeErrorReport lastRuntimeError();

} // namespace rt

// Declares the user-event table of a class (inside the class body, like
// Q_OBJECT; leaves private access). Events the class does not declare are
// looked up in Base's table.
#define RT_USER_EVENTS(Class, Base)                                                                                    \
public:                                                                                                                \
    static const ::rt::EventTable<Class>& userEvents();                                                                \
    bool runUserEvent(const QString& lowerName, const QList<::rt::Value>& args, ::rt::Value& result) override          \
    {                                                                                                                  \
        return userEvents().run(*this, lowerName, args, result) || Base::runUserEvent(lowerName, args, result);        \
    }                                                                                                                  \
    bool declaresUserEvent(const QString& lowerName) const override                                                    \
    {                                                                                                                  \
        return userEvents().has(lowerName) || Base::declaresUserEvent(lowerName);                                      \
    }                                                                                                                  \
                                                                                                                       \
private:
