#pragma once

// Shared by the label window and reader dialog tests: the libraries, a
// fresh installation, and acting on the next modal window of a class.

#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/client/client_fixture.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace devtest {

using mdtest::loadLibraries;
using mdtest::rows;
using mdtest::run;

// What waits for a modal window that has not come: dropped by
// cancelPending(), so that it never acts on the next test's windows.
inline QObject& pending()
{
    static QObject holder;
    return holder;
}
inline void cancelPending() { qDeleteAll(pending().findChildren<QTimer*>(Qt::FindDirectChildrenOnly)); }

// Runs act on the next modal window of class T once it is up (gives up
// after a few seconds, so a window that never opens fails the test).
template <class T> void whenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(&pending());
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (++*tries > 500) {
            timer->deleteLater();
        }
    });
    timer->start();
}

// Opens a response window by name and runs script inside it once its
// posted events have run; a window still open afterwards is closed by its
// close box. The class's result is then in rt::message().
template <class W> void runDialog(const QString& className, const std::function<void(W*)>& script)
{
    whenModal<W>([script](W* w) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        script(w);
        if (w->isLive())
            w->QWidget::close();
    });
    rt::open(className);
}

} // namespace devtest
