#pragma once

#include "runtime/ui/window.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace tarvo::test {

// Closes the next response window that goes modal with its close box (no
// choice made), noting its class name in *opened. Gives up after a few
// seconds, so a window that never opens leaves the test to fail, not hang.
// How long a watcher waits for the modal window it is meant for: on a loaded
// machine one can take seconds to come up, and one that shows after its
// watcher gave up would wait for a click forever.
inline constexpr int modalWaitTicks = 3000; // of 20 ms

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
        } else if (++*tries > modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
}

// Runs keys in the next modal window once it shows. A window the keys leave
// open is closed after a while, so that the test fails instead of hanging.
inline void inModal(std::function<void(QWidget*)> keys)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    auto focusWait = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, keys, tries, focusWait] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // On a loaded machine the window can go modal before it has the
            // focus; keys sent then would reach the window below it.
            QWidget* focus = QApplication::focusWidget();
            if ((!focus || (focus != w && !w->isAncestorOf(focus))) && ++*focusWait < 250)
                return;
            timer->stop();
            timer->deleteLater();
            keys(w);
            QPointer<QWidget> left(w);
            QTimer::singleShot(3000, [left] {
                if (left && left->isVisible())
                    left->QWidget::close();
            });
        } else if (++*tries > modalWaitTicks) {
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace tarvo::test
