#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace rt {

// The process's layouts by name, as dw code sees them: a view of
// LayoutStore::global(), the one store that the library loader fills too.
// Names match without regard to case; the first registration of a name wins
// (libraries register in their load order), and "library/name",
// "library::name" or find(name, library) reach one library's own.
class LayoutRegistry {
public:
    static LayoutRegistry& instance();

    // False when the name is taken (in that library, or — for the plain
    // name — by an earlier library); the first text stays.
    bool registerLayout(const QString& name, const QString& text, const QString& library = QString());
    // The layout text; "lib/name" looks only in that library.
    std::optional<QString> find(const QString& name) const;
    std::optional<QString> find(const QString& name, const QString& library) const;
    // The library the plain name resolves to; "" when unknown.
    QString libraryOf(const QString& name) const;
    QStringList names(const QString& library = QString()) const;

    // Registers every "*.dwo" below ":/layouts/<library>/" by file name
    // (without ".dwo"); returns how many were new.
    int loadLibrary(const QString& library);
    // Loads every library folder under ":/layouts/" not loaded yet (name
    // order): the fallback for lookups before the loader ran.
    int loadResources();

    // Tests only: empties the whole store.
    void clear();

private:
    LayoutRegistry() = default;
};

} // namespace rt
