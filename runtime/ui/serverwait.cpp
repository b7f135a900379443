#include "runtime/ui/serverwait.h"

#include "runtime/app/posthold.h"
#include "runtime/sql/transaction.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace rt {

namespace {

// The road's waits and its own work between them summed, the wall time
// since the event loop woke for it, past which the cursor shows. A single
// wait past a second lets the windows repaint, then this often.
constexpr int kShowAfterMs = 300;
constexpr int kLookAfterMs = 1000;
constexpr int kLookEveryMs = 50;

// One road: from the event that started work on the server until the
// event loop is idle again (a modal loop inside it that waits ends it too).
struct Road {
    bool open = false;
    // Since its last wait ended (the first: since the event loop woke for
    // the event that began it, the click).
    QElapsedTimer since;
    // Its waits that ended and its own work between them, in milliseconds.
    int waited = 0;
    // The wait going on now, if any.
    bool inWait = false;
    bool shows = false;
    // The keys taken from its first wait on, in their order: the focused
    // field takes them once the road ends (in the window it opened), so
    // that a scanner's code or a code and Return typed as a window opens
    // arrives whole there, and no script runs under a statement that still
    // waits.
    std::vector<std::unique_ptr<QEvent>> keys;
    // The windows up as the cursor showed (kept until its keys found a
    // field). One the road brought up since (its own print progress) is
    // clicked as the user sees it.
    std::vector<QPointer<QWindow>> upBefore;
    // The windows up as it began: one it brought up since is the window it
    // opened, where its keys go.
    std::vector<QPointer<QWindow>> upAtStart;
};

Road g_road;
bool g_looking = false;
std::function<void(bool)> g_longWait;
bool g_longWaitTold = false;
// When the event loop last woke: a road begun by what it woke for counts
// its wall time from then.
QElapsedTimer g_awake;

bool upBefore(QObject* window)
{
    return std::find(g_road.upBefore.begin(), g_road.upBefore.end(), window) != g_road.upBefore.end();
}

// From the road's first wait until it ends (and its keys found a field),
// the user's keys are taken, its clicks too once the cursor shows: the
// window system's, which the event
// loop hands on during a look or once the road's script returned (input
// given during short waits comes then, before the loop is idle). The window
// system's input comes to a window first; what the road's own work sends a
// widget passes. During a look everything the loop delivers came from
// outside.
class RoadInput : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!g_looking && !(event->spontaneous() && watched->isWindowType()))
            return QObject::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        switch (type) {
        // Overridden, so that the key comes as a key press and is kept, not
        // run now as a shortcut.
        case QEvent::ShortcutOverride: event->accept(); return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod: g_road.keys.emplace_back(event->clone()); return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: return g_looking || upBefore(watched);
        case QEvent::Shortcut:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick: return true;
        // A window's own close comes through the window system too: only
        // while a statement waits is it held off.
        case QEvent::Close: return g_looking;
        default: return QObject::eventFilter(watched, event);
        }
    }
};

RoadInput* g_input = nullptr;
bool g_taking = false;

void takeInput(bool take)
{
    if (take == g_taking)
        return;
    g_taking = take;
    if (take) {
        qApp->installEventFilter(g_input);
    } else {
        qApp->removeEventFilter(g_input);
        g_road.upBefore.clear();
    }
}

const QEvent::Type kRoadEnd = QEvent::Type(QEvent::registerEventType());
bool g_endPosted = false;

// Keys that wait for a field to take them: the window that had the focus
// closed as the road ended and the next is not active yet. Meanwhile the
// input that comes after them is taken too.
bool g_keysWait = false;
int g_focusTries = 0;

// Painting and the input taken, kept or dropped by the filter: timers, sockets
// and what the scripts posted wait, as the script that started the
// statement has not returned. (The toolkit's own queued calls still run.)
void look()
{
    if (g_looking)
        return;
    g_looking = true;
    holdPosted(true);
    takeInput(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    holdPosted(false);
    g_looking = false;
}

// None while the focus is still in a window that went.
QObject* focused()
{
    QObject* o = QGuiApplication::focusObject();
    if (!o)
        o = QApplication::focusWidget();
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isVisible())
        return nullptr;
    if (auto* w = qobject_cast<QWindow*>(o); w && !w->isVisible())
        return nullptr;
    return o;
}

// The window the road opened: up now, not as it began; null when none.
QWindow* openedWindow()
{
    QWindow* opened = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->type() != Qt::ToolTip
            && std::find(g_road.upAtStart.begin(), g_road.upAtStart.end(), w) == g_road.upAtStart.end())
            opened = w;
    return opened;
}

void giveKeys()
{
    // Until the window the road opened is the active one: its field takes them.
    const QWindow* opened = g_road.keys.empty() ? nullptr : openedWindow();
    const bool toOpened = !opened || QGuiApplication::focusWindow() == opened;
    if (!g_road.keys.empty() && (!focused() || !toOpened) && ++g_focusTries <= 50) {
        g_keysWait = true;
        QTimer::singleShot(10, g_input, [] {
            if (!g_road.shows)
                giveKeys();
        });
        return;
    }
    g_keysWait = false;
    g_focusTries = 0;
    g_road.upAtStart.clear();
    takeInput(false);
    std::vector<std::unique_ptr<QEvent>> keys;
    keys.swap(g_road.keys);
    for (const auto& e : keys)
        if (QObject* to = focused())
            QCoreApplication::sendEvent(to, e.get());
}

void endRoad()
{
    const bool showed = g_road.shows;
    g_road.open = false;
    g_road.waited = 0;
    g_road.shows = false;
    if (showed)
        QGuiApplication::restoreOverrideCursor();
    if (std::exchange(g_longWaitTold, false) && g_longWait)
        g_longWait(false);
    giveKeys();
}

class RoadEnd : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kRoadEnd)
            return QObject::event(e);
        g_endPosted = false;
        // A road begun since, by a timer, goes on.
        if (!g_road.inWait && !g_looking)
            endRoad();
        return true;
    }

    // The event loop found nothing to do: the road ends at its next turn.
    void idle()
    {
        if (!g_road.open || g_endPosted || g_road.inWait || g_looking)
            return;
        g_endPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kRoadEnd));
    }
};

RoadEnd* g_end = nullptr;

int serverWait(bool waiting, int waitedMs)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The engine is also used off the interface's thread (the console, tests).
    if (!app || QThread::currentThread() != app->thread())
        return -1;
    if (!waiting) {
        g_road.inWait = false;
        g_road.waited = int(std::min<qint64>(qint64(g_road.waited) + waitedMs, INT_MAX));
        g_road.since.start();
        // What came in since the last look is kept or dropped too.
        if (waitedMs >= kLookAfterMs)
            look();
        return -1;
    }
    const bool begins = !g_road.inWait;
    g_road.inWait = true;
    if (!g_road.open) {
        g_road.open = true;
        g_road.since = g_awake;
        // What the user types from now on waits for the road's end.
        g_road.upAtStart.clear();
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                g_road.upAtStart.emplace_back(w);
        takeInput(true);
    }
    // The wall time from the click: the work before this wait counts too,
    // every stretch of it, however short (a road of many statements does a
    // little between each, and the cursor came late by their sum).
    if (begins && g_road.since.isValid())
        g_road.waited = int(std::min<qint64>(qint64(g_road.waited) + g_road.since.elapsed(), INT_MAX));
    const qint64 road = qint64(g_road.waited) + waitedMs;
    if (!g_road.shows && road >= kShowAfterMs) {
        g_road.shows = true;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        g_road.upBefore.clear();
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                g_road.upBefore.emplace_back(w);
        takeInput(true);
    }
    // Only a wait this long services the windows: what it runs (the
    // toolkit's queued calls among them) runs under a statement that has
    // not returned.
    if (waitedMs >= kLookAfterMs) {
        if (!g_longWaitTold && g_longWait) {
            g_longWaitTold = true;
            g_longWait(true);
        }
        look();
        return kLookEveryMs;
    }
    const qint64 toLook = kLookAfterMs - waitedMs;
    return int(g_road.shows ? toLook : std::min<qint64>(toLook, kShowAfterMs - road));
}

} // namespace

void forgetKeysTyped() { g_road.keys.clear(); }

void setLongWaitNotice(std::function<void(bool)> notice) { g_longWait = std::move(notice); }

void watchServerWaits()
{
    if (g_input || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    g_input = new RoadInput;
    g_end = new RoadEnd;
    if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread())) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, g_end, [] { g_end->idle(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, g_end, [] {
            if (!g_road.open)
                g_awake.start();
        });
    }
    setServerWaitSignal(&serverWait);
}

} // namespace rt
