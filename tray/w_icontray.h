#pragma once

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"
#include "runtime/ui/trayicon.h"
#include "runtime/ui/window.h"
#include "tray/m_popmenu.h"

#include <QByteArray>

// The tray program's window: the progress lines of the package download and
// a button that hides it. It starts hidden behind its tray icon; without a
// notification area it shows at start, so that it can be closed. Closing it
// removes the icon and ends the program.
class w_icontray : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_icontray, rt::MainWindow)
public:
    // publicKey: the key the package must be signed with (the publisher's
    // unless a test brings its own).
    explicit w_icontray(const QByteArray& publicKey = {});

    void open() override;
    // While the download runs the window stays; it closes when it is over.
    int closeQuery() override;
    void close() override;
    // The tray notification: lparam 515 (double-click) shows the window,
    // 517 (right button released) pops the menu up; anything else nothing.
    void restore(int wparam, int lparam);
    // 61472 (minimise) hides the window while the icon is there: 1, and the
    // window is not minimised.
    int syscommand(int commandtype);
    void cb_hide_clicked();
    // The package download (posted by open); 1 when the package is complete.
    int fu_upgrade();

    rt::MultiLineEdit* mle_msg = nullptr;
    rt::CommandButton* cb_hide = nullptr;
    rt::DataWindow* dw_file = nullptr;
    rt::DataWindow* dw_upgrade = nullptr;

    rt::TrayIcon* iuo_tray = nullptr;
    m_popmenu* im_popmenu = nullptr;

    // Tests shorten the wait for a stalled server.
    int stallMs = 30000;
    // Unattended runs (TARVO_UNATTENDED=1): the window closes, and the
    // program ends, once the posted download has run.
    static inline bool endAfterDownload = false;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ue_fu_upgrade() { fu_upgrade(); }
    QByteArray m_key;
    bool m_downloading = false;
    bool m_closeAfterDownload = false;
};
