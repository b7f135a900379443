/*
 * Keeps one record of a window's notification-area icon and carries changes over to a
 * QSystemTrayIcon. The calls that add or change the icon write their fields into the record, set a
 * mask naming those fields, and then send() passes on just what the mask names. The system icon is
 * created by the first addIcon that finds a notification area, so earlier changes reach only the
 * record. Clicks come back through notify(), which turns them into signals.
 */
#include "runtime/ui/trayicon.h"

#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QSystemTrayIcon>

namespace rt {

namespace {
// Shared by every TrayIcon in the process; while empty, the desktop is asked afresh on each
// trayExists().
std::optional<bool> assumed;
// The record's fixed values: the icon's id within its window and the
// message its notifications come as.
constexpr unsigned kIconId = 100;
constexpr unsigned kCallbackMessage = 1024;
constexpr unsigned kInfoIcon = 1;
} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() { delIcon(); }

bool TrayIcon::trayExists() { return assumed ? *assumed : QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::assumeTray(std::optional<bool> exists) { assumed = exists; }

QIcon TrayIcon::iconFor(const QString& iconName)
{
    if (!iconName.isEmpty()) {
        const QString path = resolvePath(iconName);
        if (QFileInfo(path).isFile()) {
            const QIcon icon(path);
            // A QIcon made from a file need not be null when the file holds no readable picture,
            // so it must offer a size or really render before it counts.
            if (!icon.availableSizes().isEmpty() || !icon.pixmap(16, 16).isNull())
                return icon;
        }
    }
    return QApplication::windowIcon();
}

// Adds whole characters while their GB18030 length fits. Sixty-four common Chinese characters of 2
// bytes need 128, so a limit of 127 keeps 63 of them, 126 bytes.
QString TrayIcon::cutTip(const QString& text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is measured and copied as one; half of it would not be a character.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int b = int(toGb18030(ch).size());
        if (bytes + b > maxBytes)
            break;
        out += ch;
        bytes += b;
        i += n;
    }
    return out;
}

void TrayIcon::addIcon(const QString& iconName, const QString& tip, QWidget* owner)
{
    m_data.owner = owner;
    m_data.tip = cutTip(tip);
    m_data.icon = iconFor(iconName);
    if (!trayExists())
        return;
    m_data.id = kIconId;
    m_data.callbackMessage = kCallbackMessage;
    m_data.fields = Message | Icon | Tip;
    // delIcon() only hides the system icon, so a later add reuses it and the click handler is
    // connected once.
    if (!m_system) {
        m_system = new QSystemTrayIcon(this);
        connect(m_system, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                notify(Notice::DoubleClick);
            else if (reason == QSystemTrayIcon::Context)
                notify(Notice::RightRelease);
            else
                notify(Notice::Other);
        });
    }
    send();
    m_system->show();
}

void TrayIcon::addIcon(const QString& iconName, const QString& tip, QWidget* owner, const QString& balloonTitle,
                       const QString& balloonTip)
{
    // This first send carries no Info, so a balloon text left in the record is not shown again.
    addIcon(iconName, tip, owner);
    if (!trayExists())
        return;
    m_data.state = m_data.stateMask = 0;
    m_data.info = cutTip(balloonTip, MaxInfoBytes);
    m_data.timeoutMs = 15000;
    m_data.infoTitle = cutTip(balloonTitle, MaxInfoTitleBytes);
    m_data.infoFlags = kInfoIcon;
    m_data.fields = Message | Icon | Tip | Info;
    send();
}

void TrayIcon::showBalloonTip(const QString& title, const QString& tip)
{
    if (!trayExists())
        return;
    m_data.fields = Message | Icon | Tip | Info;
    m_data.info = cutTip(tip, MaxInfoBytes);
    m_data.infoTitle = cutTip(title, MaxInfoTitleBytes);
    m_data.infoFlags = kInfoIcon;
    m_data.timeoutMs = 10000;
    send();
}

void TrayIcon::modifyIcon(const QString& iconName)
{
    if (!trayExists())
        return;
    m_data.icon = iconFor(iconName);
    // Naming the icon alone keeps send() from showing the last balloon again.
    m_data.fields = Icon;
    send();
}

void TrayIcon::modifyTip(const QString& tip)
{
    if (!trayExists())
        return;
    m_data.tip = cutTip(tip);
    m_data.fields = Tip;
    send();
}

// What the record's fields say goes to the notification area.
void TrayIcon::send()
{
    if (!m_system)
        return;
    if (m_data.fields & Icon)
        m_system->setIcon(m_data.icon);
    if (m_data.fields & Tip)
        m_system->setToolTip(m_data.tip);
    if (m_data.fields & Info) {
        m_system->showMessage(m_data.infoTitle, m_data.info, QSystemTrayIcon::Information, int(m_data.timeoutMs));
        Q_EMIT balloonShown(m_data.infoTitle, m_data.info, int(m_data.timeoutMs));
    }
}

void TrayIcon::delIcon()
{
    if (m_system)
        m_system->hide();
}

bool TrayIcon::isShown() const { return m_system && m_system->isVisible(); }

int TrayIcon::destroyIcon(QIcon& icon)
{
    const bool held = !icon.isNull();
    icon = QIcon();
    return held ? 1 : 0;
}

int TrayIcon::openIcon(QWidget* window)
{
    if (!window)
        return 0;
    window->showNormal();
    window->raise();
    window->activateWindow();
    return 1;
}

void TrayIcon::notify(Notice notice)
{
    switch (notice) {
    case Notice::DoubleClick: Q_EMIT doubleClicked(); break;
    // Activation reports no position, so the pointer's current one is used.
    case Notice::RightRelease: Q_EMIT rightReleased(QCursor::pos()); break;
    case Notice::Other: break;
    }
}

} // namespace rt
