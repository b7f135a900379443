/*
 * Runs events at once or posted, and turns the errors that escape them into reports. An event
 * either gets a boundary of its own or lets its error travel to the one already active; on the way
 * the innermost event scope notes its names, which the handler then puts into the report. Posted
 * work waits in one queue and is run item by item from the toolkit's event loop, each item in its
 * own boundary. Boundary depth and error context are kept per thread, while the queue, the error
 * count and the last report are shared by the process.
 */
#include "runtime/app/events.h"

#include "runtime/app/dialogs.h"
#include "runtime/app/posthold.h"
#include "runtime/app/session.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQueue>
#include <cstdio>

namespace rt {

namespace {

// > 0 while a boundary that catches runtime errors is active with no event
// loop in between: runEvent then lets errors go on up to it.
thread_local int g_boundaryDepth = 0;

struct ErrorContext {
    bool set = false;
    QString className;
    QString eventName;
};
thread_local ErrorContext g_errorContext;

int g_errorCount = 0;
RuntimeErrorReport g_lastError;
bool g_reporting = false;

// One queued item per posted event, each carried by its own toolkit event so
// that the order among everything posted meanwhile is kept.
class PostQueue : public QObject {
public:
    // Holds either a target with an event name or a call; a filled call decides which one runs.
    // The QPointer turns null when the context object is destroyed, which is what keeps the raw
    // target from being used afterwards.
    struct Item {
        QPointer<QObject> context;
        EventTarget* target = nullptr; // alive while context is
        QString className;
        QString name;
        QList<Value> args;
        std::function<void()> call;
    };

    static PostQueue& instance()
    {
        // Never deleted, so no destructor of the queue runs while the process shuts down.
        static PostQueue* q = new PostQueue;
        return *q;
    }

    void enqueue(Item item)
    {
        // The item goes in before its event is posted, so each event finds an item to take.
        m_items.enqueue(std::move(item));
        QCoreApplication::postEvent(this, new QEvent(type()));
    }

    bool event(QEvent* e) override
    {
        if (e->type() != type())
            return QObject::event(e);
        if (m_items.isEmpty())
            return true;
        // A statement is still waiting on the server: the script that posted
        // has not returned yet.
        if (held) {
            // The item stays at the head and only its event goes to the back, so there is still
            // one event per item and the items keep their order.
            QCoreApplication::postEvent(this, new QEvent(type()));
            return true;
        }
        // Taken out before it runs: if the script enters a nested event loop, the next event gets
        // the next item and not this one again.
        const Item item = m_items.dequeue();
        if (!item.context || Session::instance().ended())
            return true;
        // Checked again at delivery, since the target may have stopped accepting events after the
        // post. Items from postCall have no target and skip this.
        if (item.target && !item.target->acceptsEvents())
            return true;
        // Catches everything, as no exception may leave through the toolkit's event dispatch.
        runEventBoundary(item.className, item.name, [&] {
            if (item.call) {
                item.call();
            } else {
                Value ignored;
                item.target->runUserEvent(item.name.toLower(), item.args, ignored);
            }
        });
        return true;
    }

private:
    static QEvent::Type type()
    {
        // Registered once, so that posting and comparing use the same number.
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    QQueue<Item> m_items;

public:
    bool held = false;
};

EventTarget* checkedTarget(EventTarget* target, const QString& name)
{
    if (!target || !target->acceptsEvents())
        throw RuntimeError(QStringLiteral("事件 %1 的对象不存在").arg(name), RuntimeError::NullObject);
    return target;
}

} // namespace

// Remembers how many exceptions are already in flight. A scope opened in a destructor during
// unwinding starts at 1 and, ending normally, still sees 1, so it records nothing.
EventScope::EventScope(const QString& className, const QString& eventName)
    : m_class(className), m_event(eventName), m_uncaught(std::uncaught_exceptions())
{
}

EventScope::~EventScope()
{
    // Unwinding: the innermost event on the way names the error.
    if (std::uncaught_exceptions() > m_uncaught && !g_errorContext.set) {
        g_errorContext.set = true;
        g_errorContext.className = m_class;
        g_errorContext.eventName = m_event;
    }
}

// The old value is put back rather than counted down: with two nested boundaries the depth goes 0,
// 1, 1, then back to 1 and 0.
BoundaryScope::BoundaryScope() : m_saved(g_boundaryDepth) { g_boundaryDepth = 1; }

BoundaryScope::~BoundaryScope() { g_boundaryDepth = m_saved; }

void handleEventException(std::exception_ptr error, const QString& className, const QString& eventName)
{
    RuntimeErrorReport report;
    report.className = className;
    report.eventName = eventName;
    if (g_errorContext.set) {
        report.className = g_errorContext.className;
        report.eventName = g_errorContext.eventName;
    }
    // Cleared once copied, so that the next error cannot inherit these names.
    g_errorContext = ErrorContext{};
    try {
        // Rethrown to sort the error by type. Halted is no error: it returns before anything is
        // counted or shown.
        std::rethrow_exception(error);
    } catch (const Halted&) {
        return;
    } catch (const RuntimeError& e) {
        report.code = e.code();
        report.reason = e.message();
    } catch (const std::exception& e) {
        report.code = RuntimeError::General;
        report.reason = QString::fromUtf8(e.what());
    } catch (...) {
        report.code = RuntimeError::General;
        report.reason = QStringLiteral("未知错误");
    }
    reportRuntimeError(report);
}

bool runEventBoundary(const QString& className, const QString& eventName, const std::function<void()>& fn)
{
    // A context left by an error that some inner code swallowed is stale.
    g_errorContext = ErrorContext{};
    BoundaryScope boundary;
    try {
        // Must stand inside the try: its destructor has to run before the catch reads the error
        // context.
        EventScope scope(className, eventName);
        fn();
        return true;
    } catch (...) {
        handleEventException(std::current_exception(), className, eventName);
        return false;
    }
}

// Returns false only when it had to open a boundary itself and the event failed. Under an active
// boundary the exception passes through to the caller instead.
bool runEvent(const QString& className, const QString& eventName, const std::function<void()>& fn)
{
    if (g_boundaryDepth == 0)
        return runEventBoundary(className, eventName, fn);
    EventScope scope(className, eventName);
    fn();
    return true;
}

Value triggerEvent(EventTarget* target, const QString& name, const QList<Value>& args)
{
    const QString lower = name.toLower();
    Value result;
    bool declared = false;
    const QString cls = target ? target->eventClassName() : QString();
    runEvent(cls, name, [&] {
        // Checked inside the event, so a missing target is reported under this event's name.
        checkedTarget(target, name);
        declared = target->runUserEvent(lower, args, result);
    });
    // If the event threw, declared is still false, so a failed event gives an empty Value just as
    // an undeclared one does.
    return declared ? result : Value();
}

void postEvent(EventTarget* target, const QString& name, const QList<Value>& args)
{
    // Covers the checks and the queuing only; the event itself runs later in the queue's own
    // boundary.
    runEvent(target ? target->eventClassName() : QString(), name, [&] {
        checkedTarget(target, name);
        PostQueue::Item item;
        item.context = target->eventObject();
        item.target = target;
        item.className = target->eventClassName();
        item.name = name;
        item.args = args;
        PostQueue::instance().enqueue(std::move(item));
    });
}

void postCall(QObject* context, const QString& className, const QString& functionName, std::function<void()> call)
{
    // Thrown straight to the caller, with no event scope added as postEvent does.
    if (!context || !call)
        throw RuntimeError(QStringLiteral("函数 %1 的对象不存在").arg(functionName), RuntimeError::NullObject);
    PostQueue::Item item;
    item.context = context;
    item.className = className;
    item.name = functionName;
    item.call = std::move(call);
    PostQueue::instance().enqueue(std::move(item));
}

// Releasing needs no wake-up, because the events of held items keep being posted again.
void holdPosted(bool hold) { PostQueue::instance().held = hold; }

QString runtimeErrorTitle() { return QStringLiteral("运行错误"); }

QString runtimeErrorText(const RuntimeErrorReport& r)
{
    // The three texts are filled in by one arg call, so a reason that itself contains "%3" is not
    // replaced by the class name.
    return QStringLiteral("错误号：%1\n错误信息：%2\n对象：%3\n事件：%4")
        .arg(r.code)
        .arg(r.reason, r.className, r.eventName);
}

void reportRuntimeError(const RuntimeErrorReport& report)
{
    // Counted, stored and logged before the check below, so errors that show no box are recorded
    // too.
    ++g_errorCount;
    g_lastError = report;
    std::fprintf(stderr, "rt: runtime error %d in %s.%s: %s\n", report.code, qPrintable(report.className),
                 qPrintable(report.eventName), qPrintable(report.reason));
    // An error while the message of another is up (a paint that fails again)
    // is only logged; so is one while the application is ending.
    if (g_reporting || Session::instance().ended())
        return;
    g_reporting = true;
    MessageBoxRequest box;
    box.title = runtimeErrorTitle();
    box.text = runtimeErrorText(report);
    box.icon = Icon::StopSign;
    box.buttons = Buttons::Ok;
    try {
        // Goes to the service directly, since the messageBox built-in would throw Halted after a
        // halt. Whatever the service throws is dropped, so that the flag below is reset.
        dialogs().messageBox(box);
    } catch (...) {
    }
    g_reporting = false;
}

int runtimeErrorCount() { return g_errorCount; }

RuntimeErrorReport lastRuntimeError() { return g_lastError; }

} // namespace rt
