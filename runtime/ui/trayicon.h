#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;
#include <QWidget>

namespace rt {

// An icon in the notification area on behalf of one window. What a program
// of the suite uses of it: add it with an icon and a tooltip, be told of a
// double-click and of the right button's release, remove it.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The tooltip's limit: bytes of GB18030, as the notification area held.
    static constexpr int MaxTipBytes = 127;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area to put the icon in.
    static bool trayExists();

    // Adds the icon for owner: iconName is a picture file (a relative name
    // is taken from the program folder, "SysTray.ico"); when it cannot be
    // read, the program's own icon. The tip is cut to MaxTipBytes.
    void addIcon(const QString& iconName, const QString& tip, QWidget* owner);
    // Removes the icon; nothing when there is none (also twice).
    void delIcon();

    bool isShown() const;
    QString tip() const { return m_tip; }
    QIcon icon() const { return m_icon; }
    QWidget* owner() const { return m_owner; }

    // The icon for a name as addIcon finds it.
    static QIcon iconFor(const QString& iconName);
    // text cut to at most maxBytes of GB18030, never inside a character.
    static QString cutTip(const QString& text, int maxBytes = MaxTipBytes);

    // What the notification area reports, also for tests: a double-click,
    // the release of the right button (at the pointer), anything else.
    enum class Notice { DoubleClick, RightRelease, Other };
    void notify(Notice notice);

Q_SIGNALS:
    void doubleClicked();
    void rightReleased(const QPoint& globalPos);

private:
    QSystemTrayIcon* m_system = nullptr;
    QPointer<QWidget> m_owner;
    QString m_tip;
    QIcon m_icon;
};

} // namespace rt
