#pragma once

#include "runtime/app/events.h"
#include "runtime/core/value.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <any>
#include <functional>
#include <memory>
#include <type_traits>

class QEventLoop;

namespace rt {

class CommandButton;
class ReadAhead;

enum class WindowKind {
    Main,     // top-level window with its own menu bar and toolbar
    Popup,    // top-level window that stays above its parent
    Child,    // lives inside its parent's client area
    Response, // modal dialog: open returns when it has closed
};

// The base of every window. Controls are children of client() placed in
// layout units. Window events are the virtual functions open, closeQuery,
// close, activate, deactivate, resize and key; user events are listed in
// the class's table (RT_USER_EVENTS) and reached by name.
//
// Closing a window is rt::close(w), not QWidget::close(): close() here is
// the close event, as in the runtime's scripts.
class Window : public QMainWindow, public EventTarget {
    Q_OBJECT
public:
    enum class State { Created, Opening, Open, Closing, Closed };

    explicit Window(WindowKind kind = WindowKind::Main);
    ~Window() override;

    WindowKind kind() const { return m_kind; }
    State state() const { return m_state; }
    // Opening, open or closing: what a window reference tests.
    bool isLive() const { return m_state == State::Opening || m_state == State::Open || m_state == State::Closing; }
    bool isClosed() const { return m_state == State::Closed; }
    // The class name it was opened by (the registered spelling), else the C++ class name.
    QString className() const;
    // The client area: below the menu bar and toolbar, where controls go.
    QWidget* client() const { return m_client; }
    // The colour of the client area behind the controls.
    void setBackColor(const QColor& colour);

    // Window events.
    virtual void open() {}
    // Returning 1 keeps the window open.
    virtual int closeQuery() { return 0; }
    // Runs however the window is closed; dialogs write their result here.
    virtual void close() {}
    virtual void activate() {}
    virtual void deactivate() {}
    // sizeType: 0 restored, 1 minimised, 2 maximised; sizes in layout units.
    virtual void resize(int sizeType, int newWidth, int newHeight) {}
    // A key pressed that no control took; key code and flags as in keys.h.
    virtual void key(int key, int keyFlags) {}

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }
    // Position and size in layout units (a child window's position is
    // relative to its parent's client area). The size is the window's own,
    // without the frame the window manager adds.
    void setGeometryUnits(int x, int y, int width, int height);
    void moveUnits(int x, int y);
    void resizeUnits(int width, int height);
    // A size the user cannot change.
    void setFixedSizeUnits(int width, int height);
    int xUnits() const;
    int yUnits() const;
    int widthUnits() const;
    int heightUnits() const;
    // The client's height in layout units: the window's below its menu bar
    // and toolbar, a top strip it hides under the toolbar counted.
    int clientHeightUnits() const;
    // Centred on the screen (or its parent) when it opens.
    void setCentered(bool centered) { m_centered = centered; }

    // User events by name on this window (see rt::triggerEvent/postEvent).
    Value triggerEvent(const QString& name, const QList<Value>& args = {});
    void postEvent(const QString& name, const QList<Value>& args = {});

    // EventTarget
    QString eventClassName() const override { return className(); }
    QObject* eventObject() override { return this; }
    bool acceptsEvents() const override { return isLive(); }

Q_SIGNALS:
    // The window has closed (its close event has run); it is deleted later.
    void windowClosed();

protected:
    // The reads of its opening that need no earlier answer (its layouts'
    // retrieves, options, dictionaries, rights and lookups), added before
    // its open event runs: they go in the opening's first round trip with
    // what earlier openings learnt, so that an opening nothing learnt yet
    // for costs no more trips than a later one. What needs an earlier
    // answer is read by open() as it goes.
    virtual void openingReads(ReadAhead& ahead) {}

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class WindowOpener;
    // The close sequence: closequery (when asked), then the close of child
    // and popup windows, the result, the close event, and the end.
    bool closeWindow(bool askCloseQuery, const std::function<void()>& writeResult = {});
    void applyGeometry();

    WindowKind m_kind;
    State m_state = State::Created;
    QString m_className;
    QWidget* m_client = nullptr;
    QEventLoop* m_modalLoop = nullptr;
    // The window that was active when it opened: active again once it closes.
    QPointer<QWidget> m_openedOver;
    QRect m_unitsGeometry;
    bool m_hasUnitsPosition = false;
    bool m_hasUnitsSize = false;
    bool m_centered = false;
};

class MainWindow : public Window {
    Q_OBJECT
public:
    MainWindow() : Window(WindowKind::Main) {}
};

class PopupWindow : public Window {
    Q_OBJECT
public:
    PopupWindow() : Window(WindowKind::Popup) {}
};

class ChildWindow : public Window {
    Q_OBJECT
public:
    ChildWindow() : Window(WindowKind::Child) {}
};

class ResponseWindow : public Window {
    Q_OBJECT
public:
    ResponseWindow() : Window(WindowKind::Response) {}
};

// A reference to a window that tests invalid once the window has closed
// (gv_window). Calling through an invalid reference is the null-object
// runtime error.
class WindowRef {
public:
    WindowRef() = default;
    WindowRef(Window* window) : m_window(window) {}

    bool isValid() const { return m_window && m_window->isLive(); }
    explicit operator bool() const { return isValid(); }
    // nullptr when invalid.
    Window* get() const { return isValid() ? m_window.data() : nullptr; }
    Window* operator->() const;
    template <class T> T* as() const { return qobject_cast<T*>(get()); }
    void clear() { m_window.clear(); }
    bool operator==(const WindowRef& o) const { return get() == o.get(); }

private:
    QPointer<Window> m_window;
};

inline bool isValid(const WindowRef& ref) { return ref.isValid(); }

// Opens a window class by name. A top-level window returns right after its
// open event has run; a response window returns once it has closed (its
// result is then in message()). The message object is cleared and takes the
// parameter before the window's open event runs. When an instance of the
// class is already open and its class activates open instances (the
// default), that instance comes to the front and nothing else happens. An
// unknown class is the UnknownClass runtime error. parent: the owner of a
// child or popup window; a child window without one goes into the active
// window.
WindowRef open(const QString& className, Window* parent = nullptr);
WindowRef openWithParm(const QString& className, const Value& parm, Window* parent = nullptr);
WindowRef openWithObject(const QString& className, std::any object, Window* parent = nullptr);
// Opens a window made in code (the runtime's open of a window variable).
WindowRef open(Window* window, Window* parent = nullptr);
WindowRef openWithParm(Window* window, const Value& parm, Window* parent = nullptr);

// The opening of a window class begun by its opener before it asks for the
// window (open(className) then takes it over): what the opener reads first
// (which entry it is, whether its user may open it) belongs to the window's
// opening, learnt with its reads and sent with them in one round trip. It
// ends with the window's open event; where no window opened (the user may
// not, or one was open already) nothing of it is learnt.
class OpeningAhead {
public:
    explicit OpeningAhead(const QString& className);
    // check: what the opener reads to decide whether the window opens, run
    // once the window is made and its reads declared, before its open
    // event, so that its reads go in the same round trip; false: the window
    // is not opened (check has said why). Not run where the window was open
    // already.
    OpeningAhead(const QString& className, std::function<bool()> check);
    ~OpeningAhead();
    OpeningAhead(const OpeningAhead&) = delete;
    OpeningAhead& operator=(const OpeningAhead&) = delete;

private:
    friend class WindowOpener;
    struct Private;
    std::unique_ptr<Private> d;
};

// Closes a window: 1 when it closed, -1 when it was not open or its
// closequery kept it open.
int close(Window* window);
// Closes a dialog with a result: text and number (message().setParm),
// written before the window's close event runs.
int closeWithReturn(Window* window, const Value& result);
int closeWithObject(Window* window, std::any result);

// The menu relay: when target holds an open window, runs before (the print
// items' flag) and then triggers the user event; otherwise does nothing.
// Returns whether it triggered.
bool relayEvent(const WindowRef& target, const QString& eventName, const std::function<void()>& before = {});

// The window that is active (has the input focus), or nullptr.
Window* activeWindow();

// A window's native window was destroyed by someone else (another program
// killed it without a close request): the window closes without asking, so
// that its modal state and its caller's wait end with it. The window system
// reports it here; true when it was one of ours.
bool windowDestroyedOutside(quintptr nativeId);

// The button Esc presses in the window: a shown, enabled cancel or close
// button of its own (CommandButton::isCancel); nullptr when it has none.
CommandButton* cancelButton(const Window* window);

// Connects a control's signal to an event handler of its window: the
// handler runs as the window's event eventName (runtime errors stop there),
// with the signal's arguments when it takes them.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connectEvent(Sender* sender, Signal signal, Window* owner, const QString& eventName,
                                     Handler handler)
{
    QPointer<Window> guard(owner);
    return QObject::connect(sender, signal, owner, [guard, eventName, handler](auto&&... args) {
        if (!guard || !guard->isLive())
            return;
        runEventBoundary(guard->className(), eventName, [&] {
            if constexpr (std::is_invocable_v<Handler, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

} // namespace rt
