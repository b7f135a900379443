#pragma once

#include "runtime/app/appobject.h"

// The client's application object: start-up in open, the re-login after
// idle time, the backup on exit in close.
class delivo : public rt::ApplicationObject {
    Q_OBJECT
public:
    void create() override;
    void open(const QString& commandline) override;
    void idle() override;
    void close() override;
    void destroy() override;

private:
    // The window the start-up opened last: w_frame, or w_pos for the till.
    QString m_mainWindow;
};
