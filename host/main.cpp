#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"
#include "runtime/app/libraries.h"
#include "runtime/app/session.h"
#include "runtime/core/startuptrace.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"

#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

// The client host: loads the client libraries of the search list by name
// from the folder of this program, in order (a class registered by an
// earlier library wins), creates the application object that delivo
// registers and runs it with the command line. The program folder is the
// current folder.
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
    QStringList failed;
    for (const QString& name : searchList) {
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
    // A box would wait for an answer nobody gives in an unattended run.
    if (!failed.isEmpty() && !quitAfterFirstWindow)
        rt::messageBox(QStringLiteral("tarvo"),
                       QStringLiteral("以下程序库无法加载：\n") + failed.join(QLatin1Char('\n')), rt::Icon::StopSign);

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
    if (quitAfterFirstWindow) {
        QObject::connect(&session, &rt::Session::windowShown, &app, [](QObject* window) {
            static bool seen = false;
            if (seen)
                return;
            seen = true;
            rt::startupMark("first window shown");
            auto* w = qobject_cast<rt::Window*>(window);
            std::printf("tarvo: first window: %s: %s\n", w ? qPrintable(w->className()) : "?",
                        w ? w->title().toUtf8().constData() : "");
            std::fflush(stdout);
            QTimer::singleShot(0, [] {
                rt::startupMark("first window painted");
                rt::Session::instance().quit(0);
            });
        });
    }
    const int rc = session.run(application, commandLine);
    rt::startupMark("run returned");
    return rc;
}
