#pragma once

#include "runtime/app/appobject.h"

#include <QString>

// The updater's one global: the program folder, the current folder at start.
extern QString gv_path;

// The application object "upgrade": sets gv_path and opens w_upgrade. The
// command line is not read.
class upgrade : public rt::ApplicationObject {
    Q_OBJECT
public:
    void open(const QString& commandline) override;
};
