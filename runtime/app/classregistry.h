#pragma once

#include "runtime/core/functionhook.h"
#include "runtime/core/layoutstore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rt {

// Classes share one name space across kinds, as the runtime's libraries did.
enum class ClassKind { Application, Window, Menu };

// What an open of a top-level class does while an instance is open.
enum class OpenMode {
    ActivateOpen, // bring the open instance to the front; its open event does not run again
    NewInstance,  // every open makes a new window
};

using ClassFactory = std::function<QObject*()>;

struct ClassEntry {
    QString name;    // as registered
    QString library; // the library that registered it
    ClassKind kind = ClassKind::Window;
    ClassFactory factory;
    OpenMode openMode = OpenMode::ActivateOpen;
};

// The registry of everything that crosses a library boundary by name:
// classes (application objects, windows, menus), global functions and
// layouts. Names compare without regard to case. When two libraries register
// the same class or function name, the earlier library of the search list
// wins an unqualified lookup; "library::name" or the two-argument forms reach
// a given library's entry. Layouts live in a LayoutStore, where the first
// registration wins (libraries register their layouts as they load, in
// search order).
class ClassRegistry {
public:
    // The process's registry; it answers the global-function hook of core,
    // and its layouts are LayoutStore::global(), which answers the layout hook.
    static ClassRegistry& global();

    // With a layout store of its own.
    ClassRegistry();
    // Its layouts are kept in layouts, which must outlive it.
    explicit ClassRegistry(LayoutStore& layouts);
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // A second entry of the same name from the same library is ignored (and
    // reported on stderr): within one library a name means one thing.
    void addClass(ClassEntry entry);
    void addFunction(const QString& library, const QString& name, GlobalFunction fn);
    // One form of a function overloaded by argument count: a call takes the
    // form of its number of arguments, and throws RuntimeError
    // UnknownFunction when the name has no form of that count. All forms of
    // a name come from the same library; a plain entry of the same name and
    // library rules the overloads out (and the other way round).
    void addFunction(const QString& library, const QString& name, int argCount, GlobalFunction fn);
    void addLayout(const QString& library, const QString& name, const QString& text);
    LayoutStore& layouts() { return *m_layouts; }

    // nullptr when unknown. The name may be qualified: "frame::dw_dict".
    const ClassEntry* findClass(const QString& name) const;
    const ClassEntry* findClass(const QString& name, const QString& library) const;
    // The classes of a kind that unqualified names reach, ordered by name.
    QList<const ClassEntry*> classes(ClassKind kind) const;
    const GlobalFunction* findFunction(const QString& name) const;
    const GlobalFunction* findFunction(const QString& name, const QString& library) const;
    // The layout text; a null QString when unknown.
    QString layout(const QString& name) const;
    QString layout(const QString& name, const QString& library) const;

    // Makes an instance of a registered class of the given kind. Throws
    // RuntimeError UnknownClass when no library registered the name (or it
    // names a class of another kind).
    QObject* create(const QString& name, ClassKind kind) const;

    // Calls a global function by name; throws RuntimeError UnknownFunction
    // when no library registered it.
    Value call(const QString& name, const QList<Value>& args = {}) const;

    // Enters a library into the search order (once); registering does it too.
    // Libraries are ranked in the order they were entered.
    void addLibrary(const QString& library);
    QStringList libraries() const { return m_libraries; }
    void clear();

private:
    template <class T>
    struct Named {
        QString library;
        std::shared_ptr<T> item;
    };
    template <class T>
    using Table = QHash<QString, QList<Named<T>>>;

    int rank(const QString& library) const;
    template <class T>
    bool add(Table<T>& table, const QString& library, const QString& name, std::shared_ptr<T> item, const char* what);
    template <class T>
    const T* find(const Table<T>& table, const QString& name) const;
    template <class T>
    const T* find(const Table<T>& table, const QString& name, const QString& library) const;

    QStringList m_libraries;
    Table<ClassEntry> m_classes;
    Table<GlobalFunction> m_functions;
    // The forms of overloaded functions by "library::name" in small letters;
    // the entry in m_functions dispatches into them.
    QHash<QString, std::shared_ptr<QHash<int, GlobalFunction>>> m_overloads;
    std::unique_ptr<LayoutStore> m_ownLayouts;
    LayoutStore* m_layouts;
};

// Splits "library::name"; library is empty for an unqualified name.
void splitQualifiedName(const QString& qualified, QString& library, QString& name);

// What a library's entry point receives: registrations through it are tagged
// with the library's name.
class Registrar {
public:
    Registrar(ClassRegistry& registry, const QString& library) : m_registry(registry), m_library(library)
    {
        registry.addLibrary(library);
    }

    const QString& library() const { return m_library; }

    template <class T>
    void application(const QString& name)
    {
        add(ClassKind::Application, name, [] { return static_cast<QObject*>(new T); }, OpenMode::NewInstance);
    }
    template <class T>
    void window(const QString& name, OpenMode mode = OpenMode::ActivateOpen)
    {
        add(ClassKind::Window, name, [] { return static_cast<QObject*>(new T); }, mode);
    }
    template <class T>
    void menu(const QString& name)
    {
        add(ClassKind::Menu, name, [] { return static_cast<QObject*>(new T); }, OpenMode::NewInstance);
    }
    void add(ClassKind kind, const QString& name, ClassFactory factory, OpenMode mode = OpenMode::ActivateOpen);
    void function(const QString& name, GlobalFunction fn);
    void function(const QString& name, int argCount, GlobalFunction fn);
    void layout(const QString& name, const QString& text);

private:
    ClassRegistry& m_registry;
    QString m_library;
};

// Global functions by name, for code of any library.
inline Value callGlobalFunction(const QString& name, const QList<Value>& args = {})
{
    return ClassRegistry::global().call(name, args);
}

} // namespace rt

// The entry point a client library defines to register its classes. The
// host calls it once, right after loading the library and registering the
// library's layouts:
//   TARVO_REGISTER(r) { r.application<delivo>("delivo"); r.window<w_login>("w_login"); }
#define TARVO_REGISTER(r) \
    extern "C" __attribute__((visibility("default"))) void tarvo_register(::rt::Registrar& r)
