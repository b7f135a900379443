#pragma once

#include "runtime/ui/window.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

namespace tarvo::test {

// Closes the next response window that goes modal with its close box (no
// choice made), noting its class name in *opened. Gives up after a few
// seconds, so a window that never opens leaves the test to fail, not hang.
inline void closeNextModal(QStringList* opened)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, opened, tries] {
        if (auto* w = qobject_cast<rt::Window*>(QApplication::activeModalWidget())) {
            *opened << w->className();
            w->QWidget::close();
            timer->deleteLater();
        } else if (++*tries > 250) {
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace tarvo::test
