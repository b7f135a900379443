#pragma once

// Shared by the tests of the networked returns, lists and labels windows:
// the client libraries and pos registered, and screens for docs/screens.

#include "runtime/app/libraries.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QWidget>
#include <QtTest>

namespace rettest {

inline bool loadPosWindows()
{
    if (!tmpltest::loadLibraries())
        return false;
    const rt::LibraryLoad load = rt::loadLibrary(QStringLiteral("pos"), QStringLiteral(TARVO_BINARY_DIR "/bin"));
    if (!load.loaded || !load.hasEntryPoint)
        qWarning("pos: %s", qPrintable(load.error));
    return load.loaded && load.hasEntryPoint;
}

// What a person sees, as docs/screens/<name>.png.
inline bool screen(QWidget* w, const char* name)
{
    QDir().mkpath(tarvo::test::sourcePath(QStringLiteral("docs/screens")));
    return w->grab().save(
        tarvo::test::sourcePath(QStringLiteral("docs/screens/%1.png").arg(QString::fromLatin1(name))));
}

} // namespace rettest
