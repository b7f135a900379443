/*
 * Forwards to the global LayoutStore and keeps no state of its own, so a change made here, clear()
 * included, shows to other users of that store.
 */
#include "runtime/dw/layoutregistry.h"

#include "runtime/core/layoutstore.h"

namespace rt {

namespace {

// A null string means "not found" and becomes nullopt; a layout that is present but has empty,
// non-null text still counts as found.
std::optional<QString> present(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

LayoutRegistry& LayoutRegistry::instance()
{
    static LayoutRegistry registry;
    return registry;
}

bool LayoutRegistry::registerLayout(const QString& name, const QString& text, const QString& library)
{
    // Any outcome other than New comes back as plain false.
    return LayoutStore::global().add(name, text, library) == LayoutStore::Added::New;
}

std::optional<QString> LayoutRegistry::find(const QString& name) const
{
    return present(LayoutStore::global().find(name));
}

std::optional<QString> LayoutRegistry::find(const QString& name, const QString& library) const
{
    return present(LayoutStore::global().find(name, library));
}

QString LayoutRegistry::libraryOf(const QString& name) const { return LayoutStore::global().libraryOf(name); }

QStringList LayoutRegistry::names(const QString& library) const { return LayoutStore::global().names(library); }

int LayoutRegistry::loadLibrary(const QString& library) { return LayoutStore::global().loadLibrary(library); }

int LayoutRegistry::loadResources() { return LayoutStore::global().loadResources(); }

void LayoutRegistry::clear() { LayoutStore::global().clear(); }

} // namespace rt
