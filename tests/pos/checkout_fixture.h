#pragma once

// The checkout's windows for tests: the client's libraries and pos, whose
// window names the tests open.

#include "runtime/app/libraries.h"
#include "tests/pos/pos_fixture.h"

namespace postest {

inline bool loadCheckoutLibraries()
{
    if (!tmpltest::loadLibraries())
        return false;
    static const rt::LibraryLoad load =
        rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (!load.loaded || !load.hasEntryPoint)
        qWarning("pos: %s", qPrintable(load.error));
    return load.loaded && load.hasEntryPoint;
}

} // namespace postest
