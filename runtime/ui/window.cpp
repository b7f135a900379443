#include "runtime/ui/window.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/core/error.h"
#include "runtime/core/units.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/keys.h"
#include "runtime/ui/serverwait.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <optional>
#include <utility>

namespace rt {

namespace {

// The window system's word that a window of ours was destroyed by another
// program (a window manager's or a tool's kill of the window, which sends
// no close request first). X only; elsewhere it never comes.
class OutsideDestroyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        // The X protocol's DestroyNotify (event 17): type, pad, sequence,
        // the window selected on, the window destroyed.
        struct DestroyNotify {
            quint8 responseType, pad0;
            quint16 sequence;
            quint32 event, window;
        };
        const auto* d = static_cast<const DestroyNotify*>(message);
        if ((d->responseType & 0x7f) != 17)
            return false;
        const quintptr id = d->window;
        // Not inside the window system's dispatch: the close runs events.
        QTimer::singleShot(0, qApp, [id] { windowDestroyedOutside(id); });
        return false;
    }
};

void watchOutsideDestroys()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    static OutsideDestroyFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

} // namespace

Window::Window(WindowKind kind) : m_kind(kind)
{
    watchOutsideDestroys();
    watchServerWaits();
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    // Closing goes through closeWindow; the toolkit must not end the program
    // on its own when the last window goes.
    setAttribute(Qt::WA_QuitOnClose, false);
}

Window::~Window()
{
    if (m_modalLoop)
        m_modalLoop->exit(0);
    if (m_state != State::Created && m_state != State::Closed) {
        m_state = State::Closed;
        Session::instance().windowClosed(this);
    }
}

QString Window::className() const
{
    return m_className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_className;
}

void Window::setBackColor(const QColor& colour)
{
    QPalette p = m_client->palette();
    p.setColor(QPalette::Window, colour);
    m_client->setPalette(p);
    m_client->setAutoFillBackground(true);
}

void Window::setGeometryUnits(int x, int y, int width, int height)
{
    moveUnits(x, y);
    resizeUnits(width, height);
}

void Window::moveUnits(int x, int y)
{
    m_unitsGeometry.moveTo(x, y);
    m_hasUnitsPosition = true;
    if (isVisible())
        move(unitsToPixels(x, Axis::X), unitsToPixels(y, Axis::Y));
}

void Window::resizeUnits(int width, int height)
{
    m_unitsGeometry.setSize(QSize(std::max(0, width), std::max(0, height)));
    m_hasUnitsSize = true;
    if (isVisible())
        QMainWindow::resize(unitsToPixels(m_unitsGeometry.width(), Axis::X),
                            unitsToPixels(m_unitsGeometry.height(), Axis::Y));
}

void Window::setFixedSizeUnits(int width, int height)
{
    resizeUnits(width, height);
    setFixedSize(unitsToPixels(m_unitsGeometry.width(), Axis::X), unitsToPixels(m_unitsGeometry.height(), Axis::Y));
}

int Window::xUnits() const { return pixelsToUnits(pos().x(), Axis::X); }
int Window::yUnits() const { return pixelsToUnits(pos().y(), Axis::Y); }
int Window::widthUnits() const { return pixelsToUnits(QMainWindow::width(), Axis::X); }
namespace {

// A top strip of the design the client hides under the frame toolbar
// (frame::hideToolbarStrip): sizes count it, as the design does.
int hiddenStrip(const QWidget* w) { return w->property("rt_hiddenStrip").toInt(); }

} // namespace

int Window::heightUnits() const { return pixelsToUnits(QMainWindow::height() + hiddenStrip(this), Axis::Y); }

int Window::clientHeightUnits() const
{
    const QWidget* central = centralWidget();
    const int top = central ? central->y() : 0;
    return pixelsToUnits(QMainWindow::height() - top + hiddenStrip(this), Axis::Y);
}

void Window::applyGeometry()
{
    // A window its open event set to show maximised still gets its designed
    // size and place, as the size it is restored to. (One shown already
    // keeps what the window manager took.)
    const Qt::WindowStates states = windowState();
    const Qt::WindowStates whole =
        isVisible() ? Qt::WindowStates() : states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (whole)
        setWindowState(states & ~whole);
    if (m_hasUnitsSize) {
        // The menu bar and toolbar come on top of the designed size: the
        // controls were placed for the area below them.
        int bars = 0;
        if (QWidget* m = menuWidget(); m && !m->isHidden())
            bars += m->sizeHint().height();
        for (QToolBar* t : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (!t->isHidden() && toolBarArea(t) == Qt::TopToolBarArea)
                bars += t->sizeHint().height();
        QMainWindow::resize(unitsToPixels(m_unitsGeometry.width(), Axis::X),
                            unitsToPixels(m_unitsGeometry.height(), Axis::Y) + bars);
    }
    if (m_centered) {
        QRect area;
        if (m_kind == WindowKind::Child && parentWidget())
            area = parentWidget()->rect();
        else if (QScreen* s = screen())
            area = s->availableGeometry();
        if (area.isValid()) {
            QRect r(QPoint(0, 0), size());
            r.moveCenter(area.center());
            move(r.topLeft());
        }
    } else if (m_hasUnitsPosition) {
        move(unitsToPixels(m_unitsGeometry.x(), Axis::X), unitsToPixels(m_unitsGeometry.y(), Axis::Y));
    }
    // Maximised again once the designed size has reached the window
    // system, which keeps it as the size to restore.
    if (whole) {
        QPointer<Window> self(this);
        QTimer::singleShot(0, this, [self, states] {
            if (self && self->isLive())
                self->setWindowState(states);
        });
    }
}

Value Window::triggerEvent(const QString& name, const QList<Value>& args) { return rt::triggerEvent(this, name, args); }

void Window::postEvent(const QString& name, const QList<Value>& args) { rt::postEvent(this, name, args); }

bool Window::closeWindow(bool askCloseQuery, const std::function<void()>& writeResult)
{
    if (m_state != State::Open && m_state != State::Opening)
        return false;
    if (askCloseQuery) {
        int keep = 0;
        {
            EventScope scope(className(), QStringLiteral("closequery"));
            keep = closeQuery();
        }
        if (keep == 1 || m_state == State::Closing || m_state == State::Closed)
            return false;
    }
    m_state = State::Closing;
    QPointer<Window> self(this);
    std::exception_ptr error;
    // Windows it owns go first, without asking them.
    for (Window* w : findChildren<Window*>()) {
        if (w->parentWidget() && w->isLive()) {
            try {
                w->closeWindow(false);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
    }
    if (writeResult)
        writeResult();
    try {
        EventScope scope(className(), QStringLiteral("close"));
        close();
    } catch (...) {
        // The window closes all the same; the error then stops the caller.
        if (!error)
            error = std::current_exception();
    }
    if (!self) {
        if (error)
            std::rethrow_exception(error);
        return true;
    }
    m_state = State::Closed;
    // However it closed (close box, rt::close, its own button, the program),
    // nothing of it may hold the program: it keeps no modality, the loop it
    // waits in ends, the window it was opened over is active again (the
    // next dialog opened from there needs an owner) and it is destroyed.
    hide();
    if (windowModality() != Qt::NonModal)
        setWindowModality(Qt::NonModal);
    if (m_modalLoop)
        m_modalLoop->exit(0);
    Q_EMIT windowClosed();
    Session::instance().windowClosed(this);
    if (m_kind != WindowKind::Child && m_openedOver && m_openedOver->isVisible()) {
        QWidget* active = QApplication::activeWindow();
        if (!active || active == this || active == m_openedOver)
            m_openedOver->activateWindow();
    }
    deleteLater();
    if (error)
        std::rethrow_exception(error);
    return true;
}

void Window::closeEvent(QCloseEvent* event)
{
    // The toolkit never closes a window by itself: the close box asks
    // closequery and closes through closeWindow like every other way.
    event->ignore();
    if (isLive() && m_state != State::Closing)
        runEventBoundary(className(), QStringLiteral("close"), [this] { closeWindow(true); });
}

bool Window::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        if (m_state == State::Open)
            runEventBoundary(className(), QStringLiteral("activate"), [this] { activate(); });
        break;
    case QEvent::WindowDeactivate:
        if (m_state == State::Open)
            runEventBoundary(className(), QStringLiteral("deactivate"), [this] { deactivate(); });
        break;
    default: break;
    }
    return QMainWindow::event(e);
}

void Window::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (m_state != State::Open && m_state != State::Opening)
        return;
    const int sizeType = isMinimized() ? 1 : (isMaximized() ? 2 : 0);
    const int w = pixelsToUnits(e->size().width(), Axis::X);
    const int h = pixelsToUnits(e->size().height() + hiddenStrip(this), Axis::Y);
    runEventBoundary(className(), QStringLiteral("resize"), [&] { resize(sizeType, w, h); });
}

void Window::keyPressEvent(QKeyEvent* e)
{
    QPointer<Window> self(this);
    if (m_state == State::Open) {
        const int code = virtualKeyCode(e);
        const int flags = keyFlags(e->modifiers());
        runEventBoundary(className(), QStringLiteral("key"), [&] { key(code, flags); });
    }
    if (!self)
        return;
    // Esc that no control and no key event took is the window's cancel or
    // close button, as a dialog's Esc is; a dialog without one closes as by
    // its close box.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && m_state == State::Open) {
        if (CommandButton* b = cancelButton(this)) {
            e->accept();
            b->click();
            return;
        }
        // A dialog without such a button: Esc is its close box.
        if (m_kind == WindowKind::Response) {
            e->accept();
            runEventBoundary(className(), QStringLiteral("close"), [this] { closeWindow(true); });
            return;
        }
    }
    QMainWindow::keyPressEvent(e);
}

CommandButton* cancelButton(const Window* window)
{
    if (!window)
        return nullptr;
    for (CommandButton* b : window->client()->findChildren<CommandButton*>()) {
        if (b->isCancel() && b->isVisibleTo(window) && b->isEnabled()) {
            // A button of a window inside this one belongs to that window.
            QWidget* owner = b->parentWidget();
            while (owner && !qobject_cast<Window*>(owner))
                owner = owner->parentWidget();
            if (owner == window)
                return b;
        }
    }
    return nullptr;
}

Window* WindowRef::operator->() const
{
    Window* w = get();
    if (!w)
        throw RuntimeError(QStringLiteral("窗口不存在或已关闭"), RuntimeError::NullObject);
    return w;
}

Window* activeWindow()
{
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
        if (auto* rw = qobject_cast<Window*>(w); rw && rw->isLive())
            return rw;
    return nullptr;
}

namespace {
// The active window, else (the program has no focus, or the window that had
// it just closed) the latest opened top-level window still shown.
Window* activeOrLatestWindow()
{
    if (Window* w = activeWindow())
        return w;
    const QList<QObject*> open = Session::instance().openWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        auto* w = qobject_cast<Window*>(*it);
        if (w && w->state() == Window::State::Open && w->isWindow() && w->isVisible())
            return w;
    }
    return nullptr;
}
} // namespace

struct OpeningAhead::Private {
    QString key;
    std::optional<rt::OpeningReads> reads;
    OpeningAhead* outer = nullptr;
    std::function<bool()> check;
};

namespace {
// The key a class's opening learns its reads under.
QString openingKey(const ClassEntry& entry)
{
    return entry.library.isEmpty() ? entry.name : entry.library + QStringLiteral("::") + entry.name;
}

// The innermost opening an opener began.
OpeningAhead* g_openingAhead = nullptr;
} // namespace

OpeningAhead::OpeningAhead(const QString& className) : d(std::make_unique<Private>())
{
    const ClassEntry* entry = ClassRegistry::global().findClass(className);
    if (!entry || entry->kind != ClassKind::Window)
        return;
    d->key = openingKey(*entry);
    d->reads.emplace(rt::sqlca(), d->key);
    d->outer = g_openingAhead;
    g_openingAhead = this;
}

OpeningAhead::OpeningAhead(const QString& className, std::function<bool()> check) : OpeningAhead(className)
{
    d->check = std::move(check);
}

OpeningAhead::~OpeningAhead()
{
    if (g_openingAhead == this)
        g_openingAhead = d->outer;
    // No window took it over: an opening of nothing teaches nothing.
    if (d->reads)
        d->reads->giveUp();
}

// The open sequence, a friend of Window.
class WindowOpener {
public:
    // out receives the reference as soon as the window is opening, so that
    // an opener outside any event still gets it when the open event fails.
    // reads: the opening's learnt reads, begun by the caller before it made
    // the window (else here); they end with the open event.
    static void open(Window* w, Window* parent, const QString& className, const QString& library,
                     const std::function<void()>& setMessage, WindowRef& out,
                     std::optional<rt::OpeningReads>* reads = nullptr)
    {
        std::optional<rt::OpeningReads> own;
        if (!reads)
            reads = &own;
        Session& session = Session::instance();
        if (!w)
            throw RuntimeError(QStringLiteral("窗口不存在"), RuntimeError::NullObject);
        if (w->m_state != Window::State::Created) {
            if (w->isLive()) {
                bringToFront(w);
                out = WindowRef(w);
                return;
            }
            throw RuntimeError(QStringLiteral("窗口 %1 已关闭").arg(w->className()), RuntimeError::NullObject);
        }
        if (session.ended()) {
            delete w;
            throw Halted{};
        }
        if (!className.isEmpty())
            w->m_className = className;
        w->m_openedOver = activeOrLatestWindow();
        place(w, parent);
        message().clear();
        if (setMessage)
            setMessage();

        // The opener's check reads with the window's declared reads.
        bool declared = false;
        if (std::function<bool()> check = takeCheck(reads, className, library)) {
            if (!*reads)
                reads->emplace(rt::sqlca(), w->className());
            (*reads)->declare([w](ReadAhead& ahead) { w->openingReads(ahead); });
            declared = true;
            if (!check()) {
                delete w;
                return;
            }
        }

        QPointer<Window> self(w);
        const bool topLevel = w->m_kind != WindowKind::Child || !w->parentWidget();
        w->m_state = Window::State::Opening;
        session.windowOpened(w, w->className(), topLevel, library);
        out = WindowRef(w);
        std::exception_ptr error;
        try {
            if (!*reads)
                reads->emplace(rt::sqlca(), w->className());
            EventScope scope(w->className(), QStringLiteral("open"));
            // Its declared reads go with the opening's first trip.
            if (!declared)
                (*reads)->declare([w](ReadAhead& ahead) { w->openingReads(ahead); });
            for (DataWindow* dw : w->findChildren<DataWindow*>())
                dw->takeLayoutDue();
            w->open();
        } catch (...) {
            error = std::current_exception();
        }
        reads->reset();
        if (session.halted()) {
            if (self && self->m_state == Window::State::Opening)
                self->deleteLater();
            throw Halted{};
        }
        // A window may close itself in its open event; then it is not shown.
        if (self && self->m_state == Window::State::Opening) {
            self->m_state = Window::State::Open;
            self->applyGeometry();
            session.windowShowing(self);
            self->show();
            if (self && self->m_kind != WindowKind::Child)
                self->activateWindow();
            if (self && self->m_kind == WindowKind::Response && self->isLive()) {
                QEventLoop loop;
                self->m_modalLoop = &loop;
                session.execModal(loop);
                if (self)
                    self->m_modalLoop = nullptr;
                if (session.halted())
                    throw Halted{};
            }
        }
        if (error)
            std::rethrow_exception(error);
    }

    // The opening its opener began for this key, still the transaction's
    // innermost; null where none (a parameter's opening is its own).
    static std::optional<rt::OpeningReads>* begun(const QString& key, const QString& variant)
    {
        OpeningAhead* a = g_openingAhead;
        if (!a || !variant.isEmpty() || a->d->key != key || !a->d->reads
            || rt::OpeningReads::current(rt::sqlca()) != &*a->d->reads)
            return nullptr;
        return &a->d->reads;
    }

    // The check of the opening its opener began for this window, once: by
    // its reads, else by its class (an opening of its own still checks).
    static std::function<bool()> takeCheck(std::optional<rt::OpeningReads>* reads, const QString& className,
                                           const QString& library)
    {
        for (OpeningAhead* a = g_openingAhead; a; a = a->d->outer)
            if (&a->d->reads == reads)
                return std::exchange(a->d->check, {});
        const QString key = library.isEmpty() ? className : library + QStringLiteral("::") + className;
        for (OpeningAhead* a = g_openingAhead; a; a = a->d->outer)
            if (a->d->check && !className.isEmpty() && a->d->key == key)
                return std::exchange(a->d->check, {});
        return {};
    }

    static bool close(Window* w, const std::function<void()>& writeResult) { return w->closeWindow(true, writeResult); }
    static bool closeGone(Window* w) { return w->closeWindow(false); }

    static void bringToFront(Window* w)
    {
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    }

private:
    static void place(Window* w, Window* parent)
    {
        switch (w->m_kind) {
        case WindowKind::Main: break;
        case WindowKind::Popup:
            if (parent)
                w->setParent(parent, Qt::Window);
            break;
        case WindowKind::Child:
            if (!parent)
                parent = activeOrLatestWindow();
            if (parent)
                w->setParent(parent->client(), Qt::Widget);
            break;
        case WindowKind::Response:
            if (!parent)
                parent = activeOrLatestWindow();
            w->setParent(parent, Qt::Dialog);
            w->setWindowModality(Qt::ApplicationModal);
            break;
        }
    }
};

namespace {

// variant: what tells one kind of opening of a class from another (the
// parameter it is opened with), for the reads it learns.
WindowRef openByName(const QString& className, Window* parent, std::function<void()> setMessage,
                     const QString& variant = {})
{
    WindowRef ref;
    runEvent(className, QStringLiteral("open"), [&] {
        const ClassEntry* entry = ClassRegistry::global().findClass(className);
        if (!entry || entry->kind != ClassKind::Window)
            throw RuntimeError(QStringLiteral("窗口类 %1 不存在").arg(className), RuntimeError::UnknownClass);
        if (entry->openMode == OpenMode::ActivateOpen) {
            auto* openOne = qobject_cast<Window*>(
                Session::instance().findOpenWindow(entry->library + QStringLiteral("::") + entry->name));
            if (openOne && openOne->isLive()
                && (openOne->kind() == WindowKind::Main || openOne->kind() == WindowKind::Popup)) {
                WindowOpener::bringToFront(openOne);
                ref = WindowRef(openOne);
                return;
            }
        }
        // What the window's making reads belongs to its opening: the one its
        // opener began, where it began this class's.
        std::optional<rt::OpeningReads> own;
        std::optional<rt::OpeningReads>* reads = WindowOpener::begun(openingKey(*entry), variant);
        if (!reads) {
            const QString key = openingKey(*entry);
            own.emplace(rt::sqlca(), variant.isEmpty() ? key : key + u'|' + variant);
            reads = &own;
        }
        QObject* object = entry->factory ? entry->factory() : nullptr;
        auto* window = qobject_cast<Window*>(object);
        if (!window) {
            delete object;
            throw RuntimeError(QStringLiteral("类 %1 不是窗口").arg(className), RuntimeError::UnknownClass);
        }
        WindowOpener::open(window, parent, entry->name, entry->library, setMessage, ref, reads);
    });
    return ref;
}

WindowRef openInstance(Window* window, Window* parent, std::function<void()> setMessage)
{
    WindowRef ref;
    const QString cls = window ? window->className() : QString();
    runEvent(cls, QStringLiteral("open"), [&] { WindowOpener::open(window, parent, {}, {}, setMessage, ref); });
    return ref;
}

} // namespace

WindowRef open(const QString& className, Window* parent) { return openByName(className, parent, {}); }

WindowRef openWithParm(const QString& className, const Value& parm, Window* parent)
{
    const QString variant = parm.isString() || parm.isNumber() ? parm.toString().left(64) : QString();
    return openByName(
        className, parent, [parm] { message().setParm(parm); }, variant);
}

WindowRef openWithObject(const QString& className, std::any object, Window* parent)
{
    return openByName(className, parent, [object] { message().setObject(object); });
}

WindowRef open(Window* window, Window* parent) { return openInstance(window, parent, {}); }

WindowRef openWithParm(Window* window, const Value& parm, Window* parent)
{
    return openInstance(window, parent, [parm] { message().setParm(parm); });
}

namespace {
int closeWith(Window* window, const std::function<void()>& writeResult)
{
    if (!window || !window->isLive())
        return -1;
    bool closed = false;
    runEvent(window->className(), QStringLiteral("close"), [&] { closed = WindowOpener::close(window, writeResult); });
    return closed ? 1 : -1;
}
} // namespace

int close(Window* window) { return closeWith(window, {}); }

int closeWithReturn(Window* window, const Value& result)
{
    return closeWith(window, [result] {
        message().clear();
        message().setParm(result);
    });
}

int closeWithObject(Window* window, std::any result)
{
    return closeWith(window, [result] {
        message().clear();
        message().setObject(result);
    });
}

bool relayEvent(const WindowRef& target, const QString& eventName, const std::function<void()>& before)
{
    Window* w = target.get();
    if (!w)
        return false;
    if (before)
        before();
    w->triggerEvent(eventName);
    return true;
}

bool windowDestroyedOutside(quintptr nativeId)
{
    if (!nativeId)
        return false;
    for (QObject* o : Session::instance().openWindows()) {
        auto* w = qobject_cast<Window*>(o);
        if (!w || !w->isLive() || w->state() == Window::State::Closing || !w->isWindow()
            || quintptr(w->internalWinId()) != nativeId)
            continue;
        // Its window is gone: nothing is left to ask or show, but the close
        // runs as always, so that its modality and loop end with it.
        runEventBoundary(w->className(), QStringLiteral("close"), [w] { WindowOpener::closeGone(w); });
        return true;
    }
    return false;
}

} // namespace rt
