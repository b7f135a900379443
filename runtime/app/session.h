#pragma once

#include "runtime/app/appobject.h"
#include "runtime/app/message.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class QEventLoop;

namespace rt {

// The life of the application: its application object's events, the windows
// that are open, the idle timer and the ways of ending.
class Session : public QObject {
    Q_OBJECT
public:
    enum class State {
        NotStarted,
        Starting, // create and open are running
        Running,  // the event loop drives the windows
        Closing,  // the close and destroy events are running
        Ended,    // normal end
        Halted,   // ended at once
    };

    static Session& instance();

    // Raises create, then open(commandLine). Returns false when the
    // application ended during them (also when open left no window open,
    // which is a normal end).
    bool start(ApplicationObject* application, const QString& commandLine);
    // start(), then the event loop until the application ends; the exit code.
    int run(ApplicationObject* application, const QString& commandLine);

    ApplicationObject* application() const { return m_application; }
    State state() const { return m_state; }
    bool ended() const { return m_state == State::Ended || m_state == State::Halted; }
    bool halted() const { return m_state == State::Halted; }
    int exitCode() const { return m_exitCode; }

    // Normal end: close, then destroy, then the event loop ends. Runs by
    // itself once the last top-level window has closed.
    void endNormally();
    // End at once: neither close nor destroy runs; the running script stops
    // (throws Halted); open modal windows and message boxes return. code is
    // the process's exit status (not 0 when the start-up failed).
    [[noreturn]] void halt(int code = 0);
    // Halt with closing: close and destroy run, then as halt().
    [[noreturn]] void haltClose();
    // Ends the event loop without any event and without throwing (the host's
    // switches; tests).
    void quit(int code = 0);
    // What ending does to the event loop; QCoreApplication::exit by default.
    // Tests that run no event loop replace it.
    void setQuitHandler(std::function<void(int)> handler);

    // The idle timer: after seconds without keyboard or mouse input the idle
    // event of the application object runs; input restarts the count; it
    // comes again after each further period. 0 or less disarms it.
    void setIdle(int seconds);
    int idleSeconds() const { return m_idleSeconds; }
    // Fed by the user-interface layer on every keyboard or mouse input.
    void inputHappened();

    // Windows, registered by the user-interface layer. Top-level windows
    // (not child windows) keep the application running. library: the one
    // that registered the class (empty for a window made in code).
    void windowOpened(QObject* window, const QString& className, bool topLevel, const QString& library = {});
    void windowShowing(QObject* window);
    void windowClosed(QObject* window);
    // The open window of a class (case-insensitive; "library::name" asks for
    // that library's class), the latest opened one; nullptr when none.
    QObject* findOpenWindow(const QString& className) const;
    QList<QObject*> openWindows() const;
    int openTopLevelCount() const;

    // Modal loops of response windows: all of them return when the
    // application ends.
    void execModal(QEventLoop& loop);

    // Back to NotStarted with no application, no windows, the idle timer
    // disarmed and the default quit handler (tests).
    void reset();

Q_SIGNALS:
    // A window is about to show for the first time.
    void windowShown(QObject* window);
    void finished(int exitCode);

private:
    Session();
    void onIdleTimer();
    void checkLastWindow();
    void finish(State state, int code);
    void runClosingEvents();

    struct OpenWindow {
        QPointer<QObject> window;
        QString lowerClass;
        QString lowerLibrary;
        bool topLevel = false;
    };

    State m_state = State::NotStarted;
    QPointer<ApplicationObject> m_application;
    int m_exitCode = 0;
    std::function<void(int)> m_quit;
    QList<OpenWindow> m_windows;
    QList<QEventLoop*> m_modalLoops;
    QTimer m_idleTimer;
    QElapsedTimer m_sinceInput;
    int m_idleSeconds = 0;
    bool m_endCheckQueued = false;
};

// The runtime's names for the same.
inline void idle(int seconds) { Session::instance().setIdle(seconds); }
[[noreturn]] inline void halt(int code = 0) { Session::instance().halt(code); }
[[noreturn]] inline void haltClose() { Session::instance().haltClose(); }

} // namespace rt
