#include "runtime/ui/trayicon.h"

#include "runtime/core/paths.h"
#include "runtime/core/textfile.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QSystemTrayIcon>

namespace rt {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() { delIcon(); }

bool TrayIcon::trayExists() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QIcon TrayIcon::iconFor(const QString& iconName)
{
    if (!iconName.isEmpty()) {
        const QString path = resolvePath(iconName);
        if (QFileInfo(path).isFile()) {
            const QIcon icon(path);
            if (!icon.availableSizes().isEmpty() || !icon.pixmap(16, 16).isNull())
                return icon;
        }
    }
    return QApplication::windowIcon();
}

QString TrayIcon::cutTip(const QString& text, int maxBytes)
{
    QString out;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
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
    m_owner = owner;
    m_tip = cutTip(tip);
    m_icon = iconFor(iconName);
    if (!trayExists())
        return;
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
    m_system->setIcon(m_icon);
    m_system->setToolTip(m_tip);
    m_system->show();
}

void TrayIcon::delIcon()
{
    if (m_system)
        m_system->hide();
}

bool TrayIcon::isShown() const { return m_system && m_system->isVisible(); }

void TrayIcon::notify(Notice notice)
{
    switch (notice) {
    case Notice::DoubleClick: Q_EMIT doubleClicked(); break;
    case Notice::RightRelease: Q_EMIT rightReleased(QCursor::pos()); break;
    case Notice::Other: break;
    }
}

} // namespace rt
