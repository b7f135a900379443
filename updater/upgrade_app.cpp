#include "updater/upgrade_app.h"

#include "runtime/core/files.h"
#include "runtime/ui/window.h"
#include "updater/w_upgrade.h"

QString gv_path;

void upgrade::open(const QString&)
{
    gv_path = rt::currentDirectory();
    rt::open(new w_upgrade);
}
