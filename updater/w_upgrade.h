#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/window.h"

#include <QByteArray>
#include <QLabel>
#include <functional>

// The updater's only window: a banner asking the user to wait, a progress
// bar and the file being installed. Its open event posts ue_upgrade, which
// installs the package and ends the program.
class w_upgrade : public rt::ResponseWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_upgrade, rt::ResponseWindow)
public:
    // publicKey: the key the package must be signed with (the publisher's
    // unless a test brings its own).
    explicit w_upgrade(const QByteArray& publicKey = {});

    void open() override;
    void ue_upgrade();

    rt::StaticText* st_file = nullptr;
    rt::ProgressBar* hpb_1 = nullptr;
    rt::DataWindow* dw_upgrade = nullptr;
    rt::StaticText* st_msg = nullptr;
    QLabel* p_sj = nullptr;
    rt::StaticText* st_back = nullptr;
    rt::GroupBox* gb_1 = nullptr;

    // How the installation ends the program (at once, by default) and starts
    // the client (detached, by default); tests replace them.
    std::function<void()> endProgram;
    std::function<bool(const QString& program, const QString& folder)> startProgram;

private:
    QByteArray m_key;
};
