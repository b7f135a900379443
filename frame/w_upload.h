#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"

// The online-upgrade entry: runs its progress bar once and says the system
// is up to date. It fetches and starts nothing.
class w_upload : public rt::ResponseWindow {
    Q_OBJECT
public:
    w_upload();

    void open() override;

    void cb_backup_clicked();
    void cb_restore_clicked();

    rt::GroupBox* gb_1 = nullptr;
    rt::ProgressBar* hpb_1 = nullptr;
    rt::CommandButton* cb_backup = nullptr;
    rt::CommandButton* cb_restore = nullptr;
};
