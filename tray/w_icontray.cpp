/*
 * Keeps a window behind a tray icon and runs the package download from it. The constructor builds
 * the controls and picks the key; open stores the current folder in gv_path, puts up the icon and
 * posts fu_upgrade if UpGrade/file.txt is there. Events can still arrive while fu_upgrade waits in
 * run, so m_downloading makes closeQuery refuse a close and remember it, and fu_upgrade carries it
 * out afterwards. The hidden grids lend the download their data stores.
 */
#include "tray/w_icontray.h"

#include "runtime/core/files.h"
#include "runtime/ui/controltable.h"
#include "tray/icontray_app.h"
#include "updater/core/download.h"
#include "updater/core/manifest.h"
#include "updater/core/package_list.h"
#include "updater/core/path_rule.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTextCursor>
#include <QWindowStateChangeEvent>

namespace {
constexpr int kDoubleClick = 515;
constexpr int kRightRelease = 517;
constexpr int kMinimise = 61472;
} // namespace

const rt::EventTable<w_icontray>& w_icontray::userEvents()
{
    // The name must stay equal to the one open passes to postEvent, which is how the download gets
    // started.
    static const rt::EventTable<w_icontray> table{{"fu_upgrade", &w_icontray::ue_fu_upgrade}};
    return table;
}

w_icontray::w_icontray(const QByteArray& publicKey) : m_key(publicKey.isEmpty() ? upd::publisherKey() : publicKey)
{
    upd::registerLayouts();
    setTitle(QStringLiteral("Corvane后台服务器"));
    setGeometryUnits(1056, 484, 2185, 1216);
    QWidget* c = client();

    using namespace rt::ctl;
    // Both grids show the same layout and are there for their data: they are hidden and, at x 2235
    // and 2464, lie outside the window's width of 2185. The names must match the bind calls below.
    const rt::ControlRow rows[] = {
        {MultiEdit, "mle_msg", "", 46, 44, 2039, 832, 1, DisplayOnly, 12, nullptr, 400, 33554432},
        {Button, "cb_hide", "隐藏窗口", 855, 920, 407, 132, 2, 0, 12},
        {Grid, "dw_file", "dw_upgrade", 2464, 44, 197, 120, 0, Hidden},
        {Grid, "dw_upgrade", "dw_upgrade", 2235, 44, 197, 120, 0, Hidden},
    };
    rt::ControlSet(this, c, rows)
        .bind("mle_msg", mle_msg)
        .bind("cb_hide", cb_hide)
        .bind("dw_file", dw_file)
        .bind("dw_upgrade", dw_upgrade);
    mle_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cb_hide->onClicked = [this] { cb_hide_clicked(); };
}

void w_icontray::open()
{
    // Resizable, with a control menu, no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowIcon(rt::TrayIcon::iconFor(QStringLiteral("SysTray.ico")));
    gv_path = rt::currentDirectory();
    iuo_tray = new rt::TrayIcon(this);
    iuo_tray->addIcon(QStringLiteral("SysTray.ico"), QStringLiteral("Corvane后台服务"), this);
    connect(iuo_tray, &rt::TrayIcon::doubleClicked, this, [this] { restore(100, kDoubleClick); });
    connect(iuo_tray, &rt::TrayIcon::rightReleased, this, [this] { restore(100, kRightRelease); });
    // Without a notification area nothing could show the window again, nor
    // end the program.
    if (!iuo_tray->isShown())
        QMetaObject::invokeMethod(
            this, [this] { show(); }, Qt::QueuedConnection);
    const QString list = upd::entryPath(upd::entryPath(gv_path, QStringLiteral("UpGrade")), QStringLiteral("file.txt"));
    // Posted, not called, so that open returns before the download begins; gv_path is set by then.
    // With no list fu_upgrade never runs, so an unattended run has to be closed from here.
    if (QFileInfo(list).isFile())
        postEvent(QStringLiteral("fu_upgrade"));
    else if (endAfterDownload)
        QMetaObject::invokeMethod(
            this, [this] { rt::close(this); }, Qt::QueuedConnection);
}

int w_icontray::closeQuery()
{
    // The download's fetch waits in a loop of its own: the window closes
    // once it has come back.
    if (m_downloading) {
        m_closeAfterDownload = true;
        return 1;
    }
    return 0;
}

void w_icontray::close()
{
    if (iuo_tray)
        iuo_tray->delIcon();
}

void w_icontray::restore(int, int lparam)
{
    // Made at the first click on the icon and kept for later ones.
    if (!im_popmenu)
        im_popmenu = new m_popmenu(this);
    if (lparam == kDoubleClick) {
        showNormal();
        activateWindow();
    } else if (lparam == kRightRelease) {
        activateWindow();
        im_popmenu->popMenu(QCursor::pos());
    }
}

// Returns 1 when it has dealt with the command. Hiding depends on a visible tray icon, since the
// icon is the way back to the window; otherwise 0 lets the ordinary minimise go ahead.
int w_icontray::syscommand(int commandtype)
{
    if (commandtype == kMinimise && iuo_tray && iuo_tray->isShown()) {
        hide();
        return 1;
    }
    return 0;
}

void w_icontray::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        if (syscommand(kMinimise) == 1) {
            // Clears only the minimised bit, so a maximised window keeps that state when it is
            // shown again. The state change this causes comes back here without the bit and goes
            // on to the base class.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            return;
        }
    }
    rt::MainWindow::changeEvent(event);
}

void w_icontray::cb_hide_clicked() { hide(); }

int w_icontray::fu_upgrade()
{
    upd::PackageDownload download(gv_path, m_key, dw_file->dataStore(), dw_upgrade->dataStore(),
                                  [this](const QString& line) {
                                      // A line end, then the line: the box begins with an empty line.
                                      mle_msg->setText(mle_msg->text() + u'\n' + line);
                                      // setText replaces the whole text, so the cursor is moved to
                                      // the end again to keep the newest line in view. repaint
                                      // draws at once, without waiting for the event loop.
                                      mle_msg->moveCursor(QTextCursor::End);
                                      mle_msg->ensureCursorVisible();
                                      mle_msg->repaint();
                                  });
    download.setStallMs(stallMs);
    m_downloading = true;
    const int result = download.run();
    m_downloading = false;
    // m_downloading is already false, so closeQuery lets this close through. It is queued so that
    // fu_upgrade has returned before the window closes.
    if (m_closeAfterDownload || endAfterDownload)
        QMetaObject::invokeMethod(
            this, [this] { rt::close(this); }, Qt::QueuedConnection);
    return result;
}
