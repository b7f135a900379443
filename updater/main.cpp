#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "updater/upgrade_app.h"

#include <QIcon>

// The updater: installs a package the downloader completed, starts the
// client and ends. Started in the program folder, without arguments.
// TARVO_UNATTENDED=1 writes message boxes to stderr and answers them with
// their default button (tests).
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/updater/image/update.png")));
    if (qEnvironmentVariableIntValue("TARVO_UNATTENDED") == 1)
        rt::setDialogService(nullptr);
    upgrade application;
    return rt::Session::instance().run(&application, {});
}
