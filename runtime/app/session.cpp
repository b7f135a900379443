/*
 * Drives the application from its create event to its end, keeping the state, the open windows,
 * the modal loops and the idle timer in one object. Application events go through
 * runEventBoundary, so a script error in one does not unwind into the event loop. Each way of
 * ending leads to finish(), which is entered only while ended() is false, so the exit code is set
 * once per run. Closing the last top-level window leads there through a queued check.
 */
#include "runtime/app/session.h"

#include "runtime/app/events.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace rt {

namespace {
void defaultQuit(int code)
{
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

QString classOf(const QObject* o) { return o ? QString::fromLatin1(o->metaObject()->className()) : QString(); }
} // namespace

Session& Session::instance()
{
    // Never destroyed: windows and timers may still report to it while the
    // program winds down.
    static Session* s = new Session;
    return *s;
}

Session::Session() : m_quit(defaultQuit)
{
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &Session::onIdleTimer);
}

bool Session::start(ApplicationObject* application, const QString& commandLine)
{
    m_application = application;
    m_state = State::Starting;
    m_exitCode = 0;
    const QString cls = classOf(application);
    if (application)
        runEventBoundary(cls, QStringLiteral("create"), [&] { application->create(); });
    // Only an ended session stops the start. A runtime error in create is reported at the
    // boundary, and open still runs.
    if (ended())
        return false;
    if (application)
        runEventBoundary(cls, QStringLiteral("open"), [&] { application->open(commandLine); });
    if (ended())
        return false;
    m_state = State::Running;
    // While the state was Starting, windowClosed() queued no check, so a start that leaves no
    // top-level window has to be noticed here.
    if (openTopLevelCount() == 0) {
        endNormally();
        return false;
    }
    return true;
}

int Session::run(ApplicationObject* application, const QString& commandLine)
{
    if (!start(application, commandLine))
        return m_exitCode;
    const int rc = QCoreApplication::exec();
    // The event loop can also be left without finish(); then its own return code counts.
    return ended() ? m_exitCode : rc;
}

void Session::runClosingEvents()
{
    ApplicationObject* app = m_application;
    if (!app)
        return;
    const QString cls = classOf(app);
    runEventBoundary(cls, QStringLiteral("close"), [&] { app->close(); });
    // The close event may itself halt, or delete the application object, which clears the
    // QPointer. In both cases destroy must not run.
    if (halted() || !m_application)
        return;
    runEventBoundary(cls, QStringLiteral("destroy"), [&] { app->destroy(); });
}

void Session::endNormally()
{
    if (ended() || m_state == State::Closing)
        return;
    // Set before the events run, so that a window closed by them, or a nested endNormally(), does
    // not start the ending again.
    m_state = State::Closing;
    m_idleTimer.stop();
    runClosingEvents();
    if (!ended())
        finish(State::Ended, 0);
}

void Session::halt(int code)
{
    if (!ended())
        finish(State::Halted, code);
    // Thrown even if the session had already ended: the calling script must stop in any case.
    throw Halted{};
}

void Session::haltClose()
{
    if (!ended()) {
        // Called from within close or destroy, this skips the closing events instead of running
        // them a second time, and goes straight to Halted.
        if (m_state != State::Closing) {
            m_state = State::Closing;
            m_idleTimer.stop();
            runClosingEvents();
        }
        if (!ended())
            finish(State::Halted, 0);
    }
    throw Halted{};
}

void Session::quit(int code)
{
    if (!ended())
        finish(State::Halted, code);
}

void Session::finish(State state, int code)
{
    // The state changes first, so that code resumed by a returning loop, a slot of finished() or
    // the quit handler already sees ended() as true.
    m_state = state;
    m_exitCode = code;
    m_idleTimer.stop();
    // exit() only asks a loop to return; execModal() takes it off the list later, so the list does
    // not change during this walk.
    for (QEventLoop* loop : std::as_const(m_modalLoops))
        loop->exit(code);
    Q_EMIT finished(code);
    if (m_quit)
        m_quit(code);
}

void Session::setQuitHandler(std::function<void(int)> handler)
{
    m_quit = handler ? std::move(handler) : std::function<void(int)>(defaultQuit);
}

void Session::setIdle(int seconds)
{
    m_idleSeconds = seconds > 0 ? seconds : 0;
    if (m_idleSeconds == 0 || ended()) {
        m_idleTimer.stop();
        return;
    }
    m_sinceInput.start();
    m_idleTimer.start(m_idleSeconds * 1000);
}

void Session::inputHappened()
{
    // Only the moment is noted; the timer checks it when it runs out, so
    // that a stream of mouse moves costs no timer restarts.
    if (m_idleSeconds > 0)
        m_sinceInput.restart();
}

void Session::onIdleTimer()
{
    if (m_idleSeconds <= 0 || ended())
        return;
    const qint64 period = qint64(m_idleSeconds) * 1000;
    const qint64 quiet = m_sinceInput.isValid() ? m_sinceInput.elapsed() : period;
    // With a period of 60 s and the last input at 45 s, the timer runs out at 60 s with quiet at
    // 15 s. It is set for the remaining 45 s and runs out again at 105 s, a full period after that
    // input.
    if (quiet < period) {
        m_idleTimer.start(int(period - quiet));
        return;
    }
    // Armed again before the event runs: the idle event may wait in a modal
    // dialog, and further idle periods still come meanwhile.
    m_sinceInput.restart();
    m_idleTimer.start(int(period));
    if (ApplicationObject* app = m_application)
        runEventBoundary(classOf(app), QStringLiteral("idle"), [&] { app->idle(); });
}

void Session::windowOpened(QObject* window, const QString& className, bool topLevel, const QString& library)
{
    if (!window)
        return;
    m_windows.append(OpenWindow{window, className.toLower(), library.toLower(), topLevel});
    // A window deleted without windowClosed() is caught here. Its QPointer is already null when
    // destroyed is emitted, so passing nullptr is enough to remove the entry.
    connect(window, &QObject::destroyed, this, [this] { windowClosed(nullptr); });
}

void Session::windowShowing(QObject* window) { Q_EMIT windowShown(window); }

void Session::windowClosed(QObject* window)
{
    m_windows.removeIf([window](const OpenWindow& w) { return !w.window || w.window == window; });
    if (m_state == State::Running && openTopLevelCount() == 0 && !m_endCheckQueued) {
        // After the current event: the closing window's own handling ends
        // first, and a window opened meanwhile keeps the application alive.
        m_endCheckQueued = true;
        QMetaObject::invokeMethod(this, &Session::checkLastWindow, Qt::QueuedConnection);
    }
}

void Session::checkLastWindow()
{
    m_endCheckQueued = false;
    // Counted again, because a window may have opened, or the session ended, since the check was
    // queued.
    if (m_state == State::Running && openTopLevelCount() == 0)
        endNormally();
}

QObject* Session::findOpenWindow(const QString& className) const
{
    // "Pos::W_Main" gives library "pos" and class "w_main"; a name without "::" matches a class
    // from any library. The walk runs backwards to meet the latest opened window first.
    const int at = className.indexOf(QLatin1String("::"));
    const QString library = at < 0 ? QString() : className.left(at).toLower();
    const QString lower = (at < 0 ? className : className.mid(at + 2)).toLower();
    for (auto it = m_windows.crbegin(); it != m_windows.crend(); ++it)
        if (it->window && it->lowerClass == lower && (library.isEmpty() || it->lowerLibrary == library))
            return it->window;
    return nullptr;
}

QList<QObject*> Session::openWindows() const
{
    QList<QObject*> out;
    for (const auto& w : m_windows)
        if (w.window)
            out << w.window;
    return out;
}

int Session::openTopLevelCount() const
{
    int n = 0;
    for (const auto& w : m_windows)
        if (w.window && w.topLevel)
            ++n;
    return n;
}

void Session::execModal(QEventLoop& loop)
{
    if (ended())
        return;
    // Listed only while it runs, so finish() can make it return. The loop belongs to the caller
    // and must outlive this call.
    m_modalLoops.append(&loop);
    loop.exec(QEventLoop::DialogExec);
    m_modalLoops.removeOne(&loop);
}

void Session::reset()
{
    m_idleTimer.stop();
    m_idleSeconds = 0;
    m_state = State::NotStarted;
    m_application = nullptr;
    m_exitCode = 0;
    m_windows.clear();
    m_modalLoops.clear();
    m_quit = defaultQuit;
    m_endCheckQueued = false;
}

} // namespace rt
