#include "runtime/app/dialogs.h"
#include "runtime/app/session.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "tray/icontray_app.h"
#include "tray/w_icontray.h"

#include <QIcon>

// The tray program: fetches the upgrade package "UpGrade\file.txt" lists.
// Started in the program folder, without arguments. With
// TARVO_UNATTENDED=1 message boxes go to stderr and the program ends once
// the download has run (tests).
int main(int argc, char** argv)
{
    rt::Application app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/tray/image/tray.png")));
    if (qEnvironmentVariableIntValue("TARVO_UNATTENDED") == 1) {
        rt::setDialogService(nullptr);
        w_icontray::endAfterDownload = true;
    }
    icontray application;
    return rt::Session::instance().run(&application, {});
}
