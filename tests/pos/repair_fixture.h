#pragma once

// The repair windows' tests: the client libraries and pos loaded as the
// client loads them, so that the windows open by name.

#include "runtime/app/libraries.h"
#include "tests/business/templates/templates_fixture.h"

namespace postest {

inline bool loadRepairLibraries()
{
    if (!tmpltest::loadLibraries())
        return false;
    const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (!load.loaded)
        qWarning().noquote() << load.error;
    return load.loaded;
}

} // namespace postest
