#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class QSystemTrayIcon;
#include <QWidget>

namespace rt {

// An icon in the notification area on behalf of one window: add it with an
// icon and a tooltip (and a balloon), change its icon or tooltip, show a
// balloon at it, be told of a double-click and of the right button's
// release, remove it. The icon's fields are kept as one record, each call
// writing only its own; without a notification area the calls that would
// reach it return at once and leave the record as it was (adding keeps its
// owner, icon and tip all the same, so that the window can show them).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // The tooltip's limit: bytes of GB18030, as the notification area held;
    // the balloon's text and title.
    static constexpr int MaxTipBytes = 127;
    static constexpr int MaxInfoBytes = 255;
    static constexpr int MaxInfoTitleBytes = 63;

    // Which fields the last call gave the notification area.
    enum Field : unsigned { Message = 1, Icon = 2, Tip = 4, Info = 16 };
    // The icon's record: its owner and id, the fields of the last call, the
    // notification message, icon and tooltip, the balloon's text, title,
    // time-out in milliseconds and kind (1, information).
    struct Record {
        QPointer<QWidget> owner;
        unsigned id = 0;
        unsigned fields = 0;
        unsigned callbackMessage = 0;
        QIcon icon;
        QString tip;
        unsigned state = 0, stateMask = 0;
        QString info;
        unsigned timeoutMs = 0;
        QString infoTitle;
        unsigned infoFlags = 0;
    };

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area to put the icon in.
    static bool trayExists();

    // Adds the icon for owner: iconName is a picture file (a relative name
    // is taken from the program folder, "SysTray.ico"); when it cannot be
    // read, the program's own icon. The tip is cut to MaxTipBytes.
    void addIcon(const QString& iconName, const QString& tip, QWidget* owner);
    // The same with a balloon of title and text, shown for 15 seconds.
    void addIcon(const QString& iconName, const QString& tip, QWidget* owner, const QString& balloonTitle,
                 const QString& balloonTip);
    // A balloon at the icon for 10 seconds, the icon and tip unchanged.
    void showBalloonTip(const QString& title, const QString& tip);
    // Another icon (found as addIcon finds it), or another tooltip.
    void modifyIcon(const QString& iconName);
    void modifyTip(const QString& tip);
    // Removes the icon; nothing when there is none (also twice).
    void delIcon();

    bool isShown() const;
    QString tip() const { return m_data.tip; }
    QIcon icon() const { return m_data.icon; }
    QWidget* owner() const { return m_data.owner; }
    // A copy of the record.
    Record notifyIconData() const { return m_data; }

    // An icon let go of: 1 when it held a picture, else 0.
    static int destroyIcon(QIcon& icon);
    // A minimised or hidden window shown again in its normal size and
    // brought to the front: 1, or 0 without a window.
    static int openIcon(QWidget* window);
    // Tests on a desktop without a notification area pretend one (true),
    // none (false), or go back to asking the desktop (nullopt).
    static void assumeTray(std::optional<bool> exists);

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
    // A balloon as the notification area was asked to show it.
    void balloonShown(const QString& title, const QString& text, int timeoutMs);

private:
    void send();

    QSystemTrayIcon* m_system = nullptr;
    Record m_data;
};

} // namespace rt
