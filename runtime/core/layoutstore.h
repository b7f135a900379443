#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace rt {

// Layout texts (data-window objects) by name, tagged with the library that
// registered them. Names match without regard to case; the first
// registration of a name wins a plain lookup (libraries register in their
// load order, which is the search order), and "library::name",
// "library/name" or find(name, library) reach one library's own.
//
// global() is the process's one store: the class registry of app registers
// the libraries' layouts into it, and dw's LayoutRegistry and the core hook
// findLayoutText read it. Thread-safe.
class LayoutStore {
public:
    static LayoutStore& global();

    // resourcesOnMiss: a plain name not found loads every library folder
    // under ":/layouts/" not loaded yet and looks again (for programs and
    // tests that use layouts without the library loader).
    explicit LayoutStore(bool resourcesOnMiss = false);
    ~LayoutStore();
    LayoutStore(const LayoutStore&) = delete;
    LayoutStore& operator=(const LayoutStore&) = delete;

    enum class Added {
        New,       // the name now answers with this text
        Shadowed,  // kept for the library, but an earlier library's text answers the plain name
        Duplicate, // the library registered the name already; the first text stays
        Invalid,   // empty name
    };
    // file: where the text came from, for the names index.
    Added add(const QString& name, const QString& text, const QString& library = QString(),
              const QString& file = QString());

    // The layout text; a null QString when unknown.
    QString find(const QString& name) const;
    QString find(const QString& name, const QString& library) const;
    bool contains(const QString& name) const { return !find(name).isNull(); }
    // The library the plain name resolves to; "" when unknown.
    QString libraryOf(const QString& name) const;
    // Names as registered, in registration order; of one library or all.
    QStringList names(const QString& library = QString()) const;
    struct Source {
        QString name;
        QString library;
        QString file;
    };
    // Every registration with its library and file, in registration order.
    QList<Source> sources() const;

    // Registers every "*.dwo" below "<root>/<library>/" (sub-folders too;
    // the folder's name is matched without regard to case) by file name
    // without ".dwo", tagged with library. A file that is no text is left
    // out. A library's folder is read once; returns how many names are new.
    int loadLibrary(const QString& library, const QString& root = QStringLiteral(":/layouts"));
    // loadLibrary for every folder under ":/layouts/" (name order).
    int loadResources();

    void clear();

private:
    // Splits "library::name" and "library/name"; library empty when plain.
    static void split(const QString& qualified, QString* library, QString* name);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rt
