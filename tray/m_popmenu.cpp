/*
 * Builds a three-item menu whose actions work on the parent window through a guarded pointer, so
 * an action triggered after that window is gone does nothing.
 */
#include "tray/m_popmenu.h"

#include "runtime/ui/window.h"

#include <QAction>

m_popmenu::m_popmenu(QWidget* parent) : QObject(parent), m_parent(parent), m_menu(new QMenu)
{
    m_setup1 = m_menu->addAction(QStringLiteral("显示"));
    m_setup1->setObjectName(QStringLiteral("m_setup1"));
    m_隐藏 = m_menu->addAction(QStringLiteral("隐藏"));
    m_隐藏->setObjectName(QStringLiteral("m_隐藏"));
    m_setup2 = m_menu->addAction(QStringLiteral("退出"));
    m_setup2->setObjectName(QStringLiteral("m_setup2"));
    connect(m_setup1, &QAction::triggered, this, [this] {
        if (m_parent) {
            m_parent->showNormal();
            m_parent->activateWindow();
        }
    });
    connect(m_隐藏, &QAction::triggered, this, [this] {
        if (m_parent)
            m_parent->hide();
    });
    connect(m_setup2, &QAction::triggered, this, [this] {
        // The cast gives null for a missing parent and for one that isn't an rt::Window; neither
        // is closed.
        if (auto* w = qobject_cast<rt::Window*>(m_parent.data()))
            rt::close(w);
    });
}

// The menu was created without a parent, so nothing else deletes it.
m_popmenu::~m_popmenu() { delete m_menu; }

void m_popmenu::popMenu(const QPoint& globalPos) { m_menu->popup(globalPos); }
