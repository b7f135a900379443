/*
 * Finds a client library's file, loads it and enters its layouts and classes in a registry. Each
 * step runs only if the one before it succeeded, and a failure comes back as text in the result's
 * error, not as an exception. The library must name itself correctly before anything is
 * registered.
 */
#include "runtime/app/libraries.h"

#include "runtime/core/libraryfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <exception>

namespace rt {

int registerLayouts(const QString& library, ClassRegistry& registry, const QString& root)
{
    return registry.layouts().loadLibrary(library, root);
}

LibraryLoad locateLibrary(const QString& name, const QString& folder)
{
    LibraryLoad result;
    result.name = name;
    result.path = QDir(folder).filePath(libraryFile(name));
    if (!QFileInfo::exists(result.path))
        result.error = QStringLiteral("file not found");
    return result;
}

LibraryLoad loadLibrary(const QString& name, const QString& folder, ClassRegistry& registry)
{
    LibraryLoad result = locateLibrary(name, folder);
    if (!result.error.isEmpty())
        return result;
    // Never unloaded: registered factories and functions point into it.
    QLibrary lib(result.path);
    // The library's symbols become visible to libraries loaded after it. When lib goes out of
    // scope the file stays loaded, since QLibrary unloads only on request.
    lib.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    if (!lib.load()) {
        result.error = lib.errorString();
        return result;
    }
    using NameFn = const char* (*)();
    auto libraryName = reinterpret_cast<NameFn>(lib.resolve("tarvo_library_name"));
    if (!libraryName) {
        result.error = QStringLiteral("not a client library (no tarvo_library_name)");
        return result;
    }
    const QString declared = QString::fromUtf8(libraryName());
    // Case is ignored: a file declaring "POS" passes for "pos", while one declaring "frame" is
    // refused before the registry is touched.
    if (declared.compare(name, Qt::CaseInsensitive) != 0) {
        result.error = QStringLiteral("the file holds library %1").arg(declared);
        return result;
    }
    result.loaded = true;
    registry.addLibrary(name);
    result.layouts = registerLayouts(name, registry);
    using EntryFn = void (*)(Registrar&);
    if (auto entry = reinterpret_cast<EntryFn>(lib.resolve("tarvo_register"))) {
        result.hasEntryPoint = true;
        Registrar registrar(registry, name);
        try {
            entry(registrar);
        } catch (const std::exception& e) {
            // loaded stays true here, because the library and its layouts are already registered.
            // Callers have to look at error as well.
            result.error = QStringLiteral("registration failed: %1").arg(QString::fromUtf8(e.what()));
        }
    }
    return result;
}

const QStringList& clientSearchList()
{
    static const QStringList list = {QStringLiteral("delivo"),  QStringLiteral("frame"), QStringLiteral("brix_public"),
                                     QStringLiteral("bizcore"), QStringLiteral("pos"),   QStringLiteral("repdesign")};
    return list;
}

} // namespace rt
