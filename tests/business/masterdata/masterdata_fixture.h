#pragma once

// Shared by the master-data tests: every client library registered as the
// host registers them, a fresh installation per test, and writers of rows.

#include "runtime/app/libraries.h"
#include "tests/client/client_fixture.h"

#include <QtTest>

namespace mdtest {

inline bool loadLibraries()
{
    static bool loaded = [] {
        if (!clienttest::loadClientLibraries())
            return false;
        const rt::LibraryLoad load =
            rt::loadLibrary(QStringLiteral("bizcore"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
        if (!load.loaded || !load.hasEntryPoint)
            qWarning("bizcore: %s", qPrintable(load.error));
        return load.loaded && load.hasEntryPoint;
    }();
    return loaded;
}

// Statements separated by ";", committed.
inline bool run(clienttest::Installation& db, const QString& script)
{
    if (rt::sqlca().executeScript(script) != 0) {
        qWarning().noquote() << "fixture:" << rt::sqlca().sqlErrText();
        rt::sqlca().rollback();
        return false;
    }
    return rt::sqlca().commit() == 0;
}

// Opens a modal window by name with parm; script runs inside it (it may
// close the window); a window still open afterwards is closed by its close
// box. The text result.
template <class W>
QString runModal(const QString& className, const rt::Value& parm, const std::function<void(W*)>& script)
{
    clienttest::whenModal([className, script] {
        W* w = clienttest::openWindow<W>(className);
        if (!w)
            return;
        script(w);
        if (w->isLive())
            rt::close(w);
    });
    rt::openWithParm(className, parm);
    return rt::message().stringParm.toString();
}

} // namespace mdtest
