/*
 * Opens the tray window and defines the global folder path.
 */
#include "tray/icontray_app.h"

#include "runtime/ui/window.h"
#include "tray/w_icontray.h"

QString gv_path;

void icontray::open(const QString&) { rt::open(new w_icontray); }
