#include "runtime/ui/serverwait.h"

#include "runtime/app/posthold.h"
#include "runtime/sql/transaction.h"

#include <QApplication>
#include <QEvent>
#include <QThread>

namespace rt {

namespace {

bool g_waiting = false;
bool g_inside = false;

class InputDrop : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close: return true;
        default: return QObject::eventFilter(watched, event);
        }
    }
};

InputDrop* g_drop = nullptr;

// Painting, with the input dropped by the filter: timers, sockets and what
// the scripts posted wait, as the script that started the statement has
// not returned. (The toolkit's own queued calls still run.)
void paintOnly()
{
    if (g_inside)
        return;
    g_inside = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    g_inside = false;
}

void serverWait(bool waiting)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The engine is also used off the interface's thread (the console, tests).
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (waiting) {
        if (!g_waiting) {
            g_waiting = true;
            holdPosted(true);
            app->installEventFilter(g_drop);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        }
        paintOnly();
        return;
    }
    if (!g_waiting)
        return;
    // What came in since the last look is dropped too.
    paintOnly();
    QGuiApplication::restoreOverrideCursor();
    app->removeEventFilter(g_drop);
    holdPosted(false);
    g_waiting = false;
}

} // namespace

void watchServerWaits()
{
    if (g_drop || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    g_drop = new InputDrop;
    setServerWaitSignal(&serverWait);
}

} // namespace rt
