#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/deferredload.h"
#include "runtime/core/loadnotes.h"
#include "runtime/core/startuptrace.h"
#include "runtime/core/textfile.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/application.h"
#include "runtime/ui/fontpreload.h"
#include "runtime/ui/window.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs once after the first paint of a window, from the event loop: a
// window paints all it shows in one pass, so the first widget of it that
// paints starts that pass. Then it goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(std::function<void()> after, QWidget* window) : m_after(std::move(after)), m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
        // A window gone before it painted ends the wait as well.
        connect(window, &QObject::destroyed, this, &FirstPaintWatch::fire);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_queued || !watched->isWidgetType())
            return false;
        if (m_window && static_cast<QWidget*>(watched)->window() == m_window)
            fire();
        return false;
    }

private:
    void fire()
    {
        if (m_queued)
            return;
        m_queued = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            m_after();
            deleteLater();
        });
    }

    std::function<void()> m_after;
    QPointer<QWidget> m_window;
    bool m_queued = false;
};

} // namespace

// The client host: loads the client libraries of the search list by name
// from the folder of this program, in order (a class registered by an
// earlier library wins), creates the application object that delivo
// registers and runs it with the command line. The program folder is the
// current folder. The libraries the login does not need load once the first
// window has painted (see below). TARVO_STARTUP_TRACE=1 prints where the
// start-up's time goes.
//
// Switch (removed from the command line the application sees):
//   --quit-after-first-window  as soon as the first window of the
//       application shows, print "tarvo: first window: <class>: <title>"
//       to stdout; once it has painted, exit with 0, running no close
//       event. For the start-up test and the start-up benchmark. Message
//       boxes are then written to stderr and answered with their default
//       button instead of waiting.
int main(int argc, char** argv)
{
    rt::startupMark("main");
    rt::startFontConfigRead();
    rt::Application app(argc, argv);
    rt::startupMark("application");
    // The login's first text needs the font list; it is read meanwhile.
    rt::FontListPreload fonts;
    QStringList args = app.arguments().mid(1);
    const bool quitAfterFirstWindow = args.removeAll(QStringLiteral("--quit-after-first-window")) > 0;
    const QString commandLine = args.join(QLatin1Char(' '));
    if (quitAfterFirstWindow)
        rt::setDialogService(nullptr);

    // Which of two libraries' same-named entries answers goes to the
    // client's log (the start-up writes it anew, before the libraries the
    // login does not need load).
    rt::setLoadNoteSink([](const QString& note) { rt::appendLine(QStringLiteral("c:\\TarvoLog.txt"), note); });

    const QStringList& searchList = rt::clientSearchList();
    const QString binDir = QCoreApplication::applicationDirPath();
    auto notLoaded = [](const QString& name, const QString& path, const QString& error, QStringList& failed) {
        std::fprintf(stderr, "tarvo: library %s could not be loaded from %s: %s\n", qPrintable(name),
                     qPrintable(path), qPrintable(error));
        failed << name + QStringLiteral(": ") + error;
    };
    auto load = [&](const QStringList& names) {
        QStringList failed;
        for (const QString& name : names) {
            const rt::LibraryLoad load = rt::loadLibrary(name, binDir);
            if (!load.loaded) {
                notLoaded(name, load.path, load.error, failed);
            } else if (!load.error.isEmpty()) {
                std::fprintf(stderr, "tarvo: library %s: %s\n", qPrintable(name), qPrintable(load.error));
                failed << name + QStringLiteral(": ") + load.error;
            }
            rt::startupMark(qPrintable(QStringLiteral("library ") + name));
        }
        return failed;
    };
    // A box would wait for an answer nobody gives in an unattended run.
    auto report = [quitAfterFirstWindow](const QStringList& failed) {
        if (!failed.isEmpty() && !quitAfterFirstWindow)
            rt::messageBox(QStringLiteral("tarvo"),
                           QStringLiteral("以下程序库无法加载：\n") + failed.join(QLatin1Char('\n')),
                           rt::Icon::StopSign);
    };
    // The start-up up to the login needs the application library alone; the
    // others, the public functions and the main window's frame among them,
    // load once the first window has painted, while the user logs in. A name
    // asked for earlier that the loaded ones do not register loads them at
    // once, and every library is ranked in the search order before any
    // loads, so the search order answers as if all were there. A library
    // whose file is missing is told at start all the same.
    for (const QString& name : searchList)
        rt::ClassRegistry::global().addLibrary(name);
    const QStringList atStart{QStringLiteral("delivo")};
    QStringList later;
    QStringList missing;
    for (const QString& name : searchList) {
        if (atStart.contains(name))
            continue;
        const rt::LibraryLoad found = rt::locateLibrary(name, binDir);
        if (found.error.isEmpty())
            later << name;
        else
            notLoaded(name, found.path, found.error, missing);
    }
    report(load(atStart) + missing);
    QStringList lateFailures;
    rt::deferLoad([&] {
        lateFailures = load(later);
        // The connect came before these libraries, so it made none of the
        // tables and indexes they add: made now, outside any pending work.
        rt::sqlca().applySchemaAdditions();
    });
    // Nothing deferred may run once main's frame is gone.
    struct DropDeferred {
        ~DropDeferred() { rt::deferLoad({}); }
    } dropDeferred;

    const rt::ClassEntry* appClass =
        rt::ClassRegistry::global().findClass(QStringLiteral("delivo"), QStringLiteral("delivo"));
    std::unique_ptr<QObject> object(
        appClass && appClass->kind == rt::ClassKind::Application && appClass->factory ? appClass->factory() : nullptr);
    auto* application = qobject_cast<rt::ApplicationObject*>(object.get());
    if (!application) {
        std::fprintf(stderr, "tarvo: the application library delivo registers no application object\n");
        return 1;
    }

    rt::Session& session = rt::Session::instance();
    bool shown = false;
    QObject::connect(&session, &rt::Session::windowShown, &app, [&](QObject* window) {
        if (shown)
            return;
        shown = true;
        rt::startupMark("first window shown");
        if (quitAfterFirstWindow) {
            auto* w = qobject_cast<rt::Window*>(window);
            std::printf("tarvo: first window: %s: %s\n", w ? qPrintable(w->className()) : "?",
                        w ? w->title().toUtf8().constData() : "");
            std::fflush(stdout);
        }
        // The window paints once the platform has shown it, after this
        // signal: the start-up ends when that paint is done, and only then
        // load the libraries put off (while the user logs in); a program
        // already ending loads nothing more.
        auto painted = [&, quitAfterFirstWindow] {
            rt::startupMark("first window painted");
            if (quitAfterFirstWindow)
                rt::Session::instance().quit(0);
            if (rt::Session::instance().ended() || !rt::finishDeferredLoad())
                return;
            rt::startupMark("deferred libraries");
            report(lateFailures);
        };
        if (auto* widget = qobject_cast<QWidget*>(window))
            new FirstPaintWatch(painted, widget->window());
        else
            QTimer::singleShot(0, &app, painted);
    });
    const int rc = session.run(application, commandLine);
    rt::startupMark("run returned");
    return rc;
}
