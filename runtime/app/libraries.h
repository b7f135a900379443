#pragma once

#include "runtime/app/classregistry.h"

#include <QString>
#include <QStringList>

namespace rt {

struct LibraryLoad {
    QString name;
    QString path; // the file that was tried
    bool loaded = false;
    bool hasEntryPoint = false;
    int layouts = 0; // layouts registered from the library's resources
    QString error;   // why it could not be loaded; empty when loaded
};

// Loads the client library "name" (its file rt::libraryFile(name)) from folder, keeps it
// loaded for the life of the process, registers its built-in layouts
// (":/layouts/<name>/<layout>.dwo", by file name without extension) and then
// calls its entry point tarvo_register, if it has one, with a Registrar
// tagged with the library's name. A file that does not carry
// tarvo_library_name() is no client library and is not registered.
// The client libraries in search-list order: delivo (the application
// library) first; a class registered by an earlier one wins.
const QStringList& clientSearchList();

LibraryLoad loadLibrary(const QString& name, const QString& folder, ClassRegistry& registry = ClassRegistry::global());

// The file loadLibrary(name, folder) loads, in path; error "file not found"
// when it is missing. Nothing is loaded.
LibraryLoad locateLibrary(const QString& name, const QString& folder);

// Registers the layouts under "<root>/<library>/" (the library's resources by
// default) in the registry's layout store; returns how many names are new.
// A file that is no text is skipped.
int registerLayouts(const QString& library, ClassRegistry& registry = ClassRegistry::global(),
                    const QString& root = QStringLiteral(":/layouts"));

} // namespace rt
