#pragma once

// Shared by the tests of the networked returns, lists and labels windows:
// the client libraries and pos registered, and screens for docs/screens.

#include "runtime/app/libraries.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/renderdatastore.h"
#include "runtime/dw/renderer.h"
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

// What a person sees, as <name>.png in the screens folder (tarvo::test::screensFolder).
inline bool screen(QWidget* w, const char* name)
{
    return w->grab().save(tarvo::test::screenPath(QStringLiteral("%1.png").arg(QString::fromLatin1(name))));
}

// What a grid's column shows on its first page, row by row, as the screen
// draws it: through its display format.
inline QStringList shownTexts(const rt::DataStore& grid, const QString& column)
{
    rt::DataStoreRenderSource source(grid);
    rt::RenderOptions options;
    options.screen = true;
    rt::Renderer renderer(source, options);
    QStringList out;
    if (renderer.pageCount() < 1)
        return out;
    for (const rt::PlacedObject& po : renderer.pageObjects(0))
        if (po.object->kind == u"column" && po.object->name().compare(column, Qt::CaseInsensitive) == 0)
            out << renderer.objectText(po);
    return out;
}

} // namespace rettest
