#include "runtime/ui/windowwalk.h"

#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/events.h"
#include "runtime/app/message.h"
#include "runtime/app/session.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWindow>

namespace rt {

QString closeWayName(CloseWay way)
{
    switch (way) {
    case CloseWay::CloseBox: return QStringLiteral("closebox");
    case CloseWay::Close: return QStringLiteral("close");
    case CloseWay::Escape: return QStringLiteral("esc");
    }
    return {};
}

QStringList registeredWindows()
{
    QStringList out;
    for (const ClassEntry* e : ClassRegistry::global().classes(ClassKind::Window))
        out << e->name;
    return out;
}

namespace {

// Answers every box with its default button and notes it; cancels file
// dialogs and the printer set-up.
class AnsweringDialogs : public DialogService {
public:
    explicit AnsweringDialogs(QStringList& boxes) : m_boxes(boxes), m_previous(setDialogService(this)) {}
    ~AnsweringDialogs() override { setDialogService(m_previous); }
    int messageBox(const MessageBoxRequest& r) override
    {
        m_boxes << r.title + QStringLiteral(": ") + r.text;
        return std::clamp(r.defaultButton, 1, buttonCount(r.buttons));
    }
    int fileOpen(const FileDialogRequest&, QString&, QString&) override { return 0; }
    int fileSave(const FileDialogRequest&, QString&, QString&) override { return 0; }
    int printerSetup() override { return -1; }

private:
    QStringList& m_boxes;
    DialogService* m_previous;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool twoColours(const QImage& image)
{
    if (image.isNull())
        return false;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 2) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); x += 2)
            if (line[x] != first)
                return true;
    }
    return false;
}

// The window of the class that was not open before. A name qualified by
// its library ("pos::w_pos_th") opens a window of the bare name.
Window* newWindow(const QString& className, const QList<QObject*>& before)
{
    const QString bare = className.section(QStringLiteral("::"), -1);
    for (QObject* o : Session::instance().openWindows()) {
        auto* w = qobject_cast<Window*>(o);
        if (w && !before.contains(o) && w->className().compare(bare, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

// Closes by the way asked; false when the window does not offer it.
bool closeBy(Window* w, CloseWay way)
{
    switch (way) {
    case CloseWay::CloseBox:
        // A top-level window's close box: the window system's close event
        // goes to the window handle, the toolkit passes it on to the widget.
        if (!w->isWindow() || !w->windowHandle())
            return false;
        w->windowHandle()->close();
        return true;
    case CloseWay::Close: rt::close(w); return true;
    case CloseWay::Escape: {
        QWidget* target = QApplication::focusWidget();
        if (!target || !w->isAncestorOf(target))
            target = w;
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(guard, &release);
        }
        return true;
    }
    }
    return false;
}

QString describe(QWidget* w)
{
    auto* rw = qobject_cast<Window*>(w);
    const QString name = rw ? rw->className() : QString::fromLatin1(w->metaObject()->className());
    return name + (w->isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

} // namespace

WalkStep walkWindow(const QString& className, CloseWay way, const WalkPlan& plan,
                    const std::function<void(Window&)>& look)
{
    WalkStep step;
    step.className = className;
    step.way = way;
    Session& session = Session::instance();
    const QList<QObject*> before = session.openWindows();
    QSet<QWidget*> topsBefore;
    for (QWidget* w : QApplication::topLevelWidgets())
        topsBefore.insert(w);
    const int errorsBefore = runtimeErrorCount();
    QPointer<QWidget> activeBefore = QApplication::activeWindow();
    const WalkEntry entry = plan.entries.value(className.toLower());

    AnsweringDialogs dialogs(step.boxes);
    QPointer<Window> window;
    bool acted = false;
    // Runs once the window is open: inside its modal loop for a dialog.
    auto act = [&] {
        acted = true;
        window = newWindow(className, before);
        if (!window)
            return;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!window)
            return;
        step.shown = window->isVisible();
        step.shot = window->grab().toImage();
        step.painted = twoColours(step.shot);
        if (look)
            look(*window);
        if (!window)
            return;
        step.escapeBound = window->kind() == WindowKind::Response || cancelButton(window);
        step.offered = closeBy(window, way);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        step.closed = step.offered && (!window || !window->isLive());
        if (window && window->isLive()) {
            rt::close(window);
            if (window && window->isLive()) {
                // Its closequery keeps it: gone all the same, so that the
                // loop of a dialog ends and the walk goes on.
                step.faults << QStringLiteral("rt::close left it open");
                delete window.data();
            }
        }
        // Windows it opened and left: noted, and gone as well, since a dialog
        // among them would hold the walk in its loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (QObject* o : Session::instance().openWindows()) {
            auto* w = qobject_cast<Window*>(o);
            if (!w || before.contains(o) || !w->isLive())
                continue;
            step.faults << QStringLiteral("left open: %1").arg(w->className());
            QPointer<Window> guard(w);
            rt::close(w);
            if (guard && guard->isLive())
                delete guard.data();
        }
    };
    // A timer, not a queued call: a window that reads the server as it opens
    // holds timers back while it waits, as it drops a user's input, and the
    // walk must not act before the window is there.
    QTimer::singleShot(1, QCoreApplication::instance(), act);
    if (entry.object)
        openWithObject(className, entry.object());
    else if (entry.parm)
        openWithParm(className, *entry.parm);
    else
        open(className);
    const QDeadlineTimer deadline(5000);
    while (!acted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();

    if (!acted)
        step.faults << QStringLiteral("the walk never got control back");
    else if (!step.shown && step.faults.isEmpty())
        step.faults << QStringLiteral("it did not show");
    if (window) {
        step.faults << QStringLiteral("not destroyed after closing (%1)").arg(describe(window));
        delete window.data();
    }
    for (QObject* o : session.openWindows())
        if (!before.contains(o))
            step.faults << QStringLiteral("left open: %1")
                               .arg(qobject_cast<Window*>(o) ? qobject_cast<Window*>(o)->className()
                                                             : QString::fromLatin1(o->metaObject()->className()));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!topsBefore.contains(w) && qobject_cast<Window*>(w))
            step.faults << QStringLiteral("left behind: %1").arg(describe(w));
    if (QWidget* m = QApplication::activeModalWidget())
        step.faults << QStringLiteral("modal state kept by %1").arg(describe(m));
    else if (QWindow* m = QGuiApplication::modalWindow())
        step.faults << QStringLiteral("modal state kept by the window %1").arg(m->title());
    if (activeBefore && activeBefore->isVisible() && QApplication::activeWindow() != activeBefore)
        step.faults << QStringLiteral("the window it was opened over is not active again");
    if (sqlca().inUnitOfWork())
        step.faults << QStringLiteral("a unit of work is still open");
    if (session.ended())
        step.faults << QStringLiteral("the program ended");
    if (runtimeErrorCount() != errorsBefore)
        step.faults << QStringLiteral("runtime error: %1").arg(lastRuntimeError().reason);
    if (plan.mainWindowAnswers && !session.ended())
        if (const QString why = plan.mainWindowAnswers(); !why.isEmpty())
            step.faults << why;
    return step;
}

} // namespace rt
