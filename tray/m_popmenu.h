#pragma once

#include <QMenu>
#include <QPointer>

class QAction;
class QWidget;

// The tray icon's popup menu: show, hide and close its parent window.
class m_popmenu : public QObject {
    Q_OBJECT
public:
    explicit m_popmenu(QWidget* parent);
    ~m_popmenu() override;

    // Pops the menu up at a point of the screen.
    void popMenu(const QPoint& globalPos);
    QMenu* menu() const { return m_menu; }

    QAction* m_setup1 = nullptr; // 显示
    QAction* m_隐藏 = nullptr;   // 隐藏
    QAction* m_setup2 = nullptr; // 退出

private:
    QPointer<QWidget> m_parent;
    QMenu* m_menu = nullptr;
};
