#pragma once

#include "runtime/app/appobject.h"

#include <QString>

// The tray program's one global: the program folder (set by w_icontray's
// open event to the current folder).
extern QString gv_path;

// The application object "icontray": opens w_icontray. The command line is
// not read; the program ends when its window has closed.
class icontray : public rt::ApplicationObject {
    Q_OBJECT
public:
    void open(const QString& commandline) override;
};
