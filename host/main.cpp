#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/deferredload.h"
#include "runtime/core/startuptrace.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

// The client host: loads the client libraries of the search list by name
// from the folder of this program, in order (a class registered by an
// earlier library wins), creates the application object that delivo
// registers and runs it with the command line. The program folder is the
// current folder. The libraries the login does not need load once the first
// window shows (see below). TARVO_STARTUP_TRACE=1 prints where the start-up's
// time goes.
//
// Switch (removed from the command line the application sees):
//   --quit-after-first-window  as soon as the first window of the
//       application shows, print "tarvo: first window: <class>: <title>"
//       to stdout and exit with 0, running no close event. For the start-up
//       test and the start-up benchmark. Message boxes are then written to
//       stderr and answered with their default button instead of waiting.
int main(int argc, char** argv)
{
    rt::startupMark("main");
    rt::Application app(argc, argv);
    rt::startupMark("application");
    QStringList args = app.arguments().mid(1);
    const bool quitAfterFirstWindow = args.removeAll(QStringLiteral("--quit-after-first-window")) > 0;
    const QString commandLine = args.join(QLatin1Char(' '));
    if (quitAfterFirstWindow)
        rt::setDialogService(nullptr);

    const QStringList& searchList = rt::clientSearchList();
    const QString binDir = QCoreApplication::applicationDirPath();
    auto load = [&](qsizetype from, qsizetype to) {
        QStringList failed;
        for (qsizetype i = from; i < to; ++i) {
            const QString& name = searchList.at(i);
            const rt::LibraryLoad load = rt::loadLibrary(name, binDir);
            if (!load.loaded) {
                std::fprintf(stderr, "tarvo: library %s could not be loaded from %s: %s\n", qPrintable(name),
                             qPrintable(load.path), qPrintable(load.error));
                failed << name + QStringLiteral(": ") + load.error;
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
    // The start-up up to the login needs the application library and the two
    // after it; the others load once the first window shows, while the user
    // logs in. A name asked for earlier that the loaded ones do not register
    // loads them at once, so the search order answers as if all were there.
    const qsizetype atStart = std::min<qsizetype>(3, searchList.size());
    report(load(0, atStart));
    QStringList lateFailures;
    rt::deferLoad([&] { lateFailures = load(atStart, searchList.size()); });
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
            QTimer::singleShot(0, [] {
                rt::startupMark("first window painted");
                rt::Session::instance().quit(0);
            });
        }
        // After the window's first paint; a program already ending loads nothing more.
        QTimer::singleShot(0, &app, [&] {
            if (rt::Session::instance().ended() || !rt::finishDeferredLoad())
                return;
            rt::startupMark("deferred libraries");
            report(lateFailures);
        });
    });
    const int rc = session.run(application, commandLine);
    rt::startupMark("run returned");
    return rc;
}
