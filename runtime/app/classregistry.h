#pragma once

#include "runtime/app/sourceanchor.h"
#include "runtime/core/calladapter.h"
#include "runtime/core/functionhook.h"
#include "runtime/core/layoutstore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <source_location>
#include <type_traits>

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
    QString file; // the source file, for the names index
};

// One line of the names index: what a library registered and where it is
// written (the source file below the project folder; a layout's resource).
struct NameEntry {
    enum class Kind { Application, Window, Menu, Function, Layout };
    Kind kind = Kind::Function;
    QString name;
    QString library;
    QString file;
};
// "application", "window", "menu", "function", "layout"; and back (false
// for an unknown word).
QString nameKindText(NameEntry::Kind kind);
bool nameKindOf(const QString& text, NameEntry::Kind* kind);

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
    // reported on stderr): within one library a name means one thing. A
    // name another library registered too is reported as well, with the
    // library that wins.
    void addClass(ClassEntry entry);
    // file: the source file, for the names index.
    void addFunction(const QString& library, const QString& name, GlobalFunction fn, const QString& file = QString());
    // One form of a function overloaded by argument count: a call takes the
    // form of its number of arguments, and throws RuntimeError
    // UnknownFunction when the name has no form of that count. All forms of
    // a name come from the same library; a plain entry of the same name and
    // library rules the overloads out (and the other way round).
    void addFunction(const QString& library, const QString& name, int argCount, GlobalFunction fn,
                     const QString& file = QString());
    void addLayout(const QString& library, const QString& name, const QString& text, const QString& file = QString());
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

    // The names index: every class, function and layout registered, in
    // search order of the libraries and, within one, as registered.
    QList<NameEntry> names() const;
    // Every entry of a name (any kind; unqualified), the one an unqualified
    // lookup finds first, then those it shadows.
    QList<NameEntry> which(const QString& name) const;

    // Enters a library into the search order (once); registering does it too.
    // Libraries are ranked in the order they were entered.
    void addLibrary(const QString& library);
    QStringList libraries() const { return m_libraries; }
    void clear();

private:
    template <class T> struct Named {
        QString library;
        std::shared_ptr<T> item;
    };
    template <class T> using Table = QHash<QString, QList<Named<T>>>;

    int rank(const QString& library) const;
    template <class T>
    bool add(Table<T>& table, const QString& library, const QString& name, std::shared_ptr<T> item, const char* what);
    template <class T> const T* find(const Table<T>& table, const QString& name) const;
    template <class T> const T* find(const Table<T>& table, const QString& name, const QString& library) const;

    QStringList m_libraries;
    Table<ClassEntry> m_classes;
    Table<GlobalFunction> m_functions;
    // The forms of overloaded functions by "library::name" in small letters;
    // the entry in m_functions dispatches into them.
    QHash<QString, std::shared_ptr<QHash<int, GlobalFunction>>> m_overloads;
    QHash<QString, NameEntry> m_functionNames; // by "library::name" in small letters
    std::unique_ptr<LayoutStore> m_ownLayouts;
    LayoutStore* m_layouts;
};

// Splits "library::name"; library is empty for an unqualified name.
void splitQualifiedName(const QString& qualified, QString& library, QString& name);

// The project-relative form of a compiler's source file name
// ("business/stock/f_store.cpp").
QString projectSourceFile(const char* file);

// What a library's entry point receives: registrations through it are tagged
// with the library's name and, for the names index, with the source file
// that registers them (or the one a TARVO_DEFINES marks).
//
// A global function is a plain C++ function or lambda: its parameters are
// converted from the call's values by position (a missing argument is
// null), its result back to a value.
//   r.function(QStringLiteral("f_store"), f_store);
//   r.overload(QStringLiteral("f_bqqk"), Bqqk2(f_bqqk)); // the form of 2 arguments
// A callable that takes the argument list (const QList<rt::Value>&) gets it
// as it comes.
class Registrar {
public:
    Registrar(ClassRegistry& registry, const QString& library) : m_registry(registry), m_library(library)
    {
        registry.addLibrary(library);
    }

    const QString& library() const { return m_library; }

    using Where = std::source_location;

    template <class T> void application(const QString& name, Where where = Where::current())
    {
        add(
            ClassKind::Application, name, [] { return static_cast<QObject*>(new T); }, OpenMode::NewInstance, where);
    }
    template <class T>
    void window(const QString& name, OpenMode mode = OpenMode::ActivateOpen, Where where = Where::current())
    {
        add(
            ClassKind::Window, name, [] { return static_cast<QObject*>(new T); }, mode, where);
    }
    template <class T> void menu(const QString& name, Where where = Where::current())
    {
        add(
            ClassKind::Menu, name, [] { return static_cast<QObject*>(new T); }, OpenMode::NewInstance, where);
    }
    void add(ClassKind kind, const QString& name, ClassFactory factory, OpenMode mode = OpenMode::ActivateOpen,
             Where where = Where::current());
    void function(const QString& name, GlobalFunction fn, Where where = Where::current());
    void function(const QString& name, int argCount, GlobalFunction fn, Where where = Where::current());
    template <class F>
    requires(!std::is_convertible_v<F, GlobalFunction>) void function(const QString& name, F fn,
                                                                      Where where = Where::current())
    {
        function(name, GlobalFunction(adaptCall(std::move(fn))), where);
    }
    // One form of a function overloaded by argument count, the count being
    // its number of parameters.
    template <class F> void overload(const QString& name, F fn, Where where = Where::current())
    {
        function(name, callArity<F>, GlobalFunction(adaptCall(std::move(fn))), where);
    }
    void layout(const QString& name, const QString& text, Where where = Where::current());

private:
    QString fileOf(const QString& name, const Where& where) const;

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
#define TARVO_REGISTER(r) extern "C" __attribute__((visibility("default"))) void tarvo_register(::rt::Registrar& r)
