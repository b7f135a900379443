#pragma once

#include "runtime/app/appobject.h"

// The client's application object.
class delivo : public rt::ApplicationObject {
    Q_OBJECT
public:
    void open(const QString& commandline) override;
};
