/*
 * Keeps classes, global functions and layouts under their names and finds them with or without a
 * library in front. Keys are lower case, and each class or function name holds a list ordered by
 * library rank, so a plain name reaches the first entry. A library's rank is its place in the
 * order of first registration. Registrar adds the library and the source file to each registration
 * and passes it on; layouts go to a LayoutStore. A class or function lookup that misses finishes
 * the deferred loading and tries once more.
 */
#include "runtime/app/classregistry.h"

#include "runtime/core/deferredload.h"
#include "runtime/core/error.h"
#include "runtime/core/loadnotes.h"

#include <QMultiHash>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rt {

// Built at the first call, whichever file's start-up code makes it. The resolver can keep the bare
// pointer because the object lives until the process ends.
ClassRegistry& ClassRegistry::global()
{
    static ClassRegistry* registry = [] {
        // Never destroyed: libraries may call it while unloading.
        auto* r = new ClassRegistry(LayoutStore::global());
        setGlobalFunctionResolver([r](const QString& lowerName) { return r->findFunction(lowerName); });
        return r;
    }();
    return *registry;
}

// A registry with a layout store of its own. m_layouts takes its pointer from m_ownLayouts, so the
// class has to declare m_ownLayouts first.
ClassRegistry::ClassRegistry() : m_ownLayouts(std::make_unique<LayoutStore>()), m_layouts(m_ownLayouts.get()) {}

// Works on a store owned elsewhere, which has to outlive the registry; clear() empties that store
// too.
ClassRegistry::ClassRegistry(LayoutStore& layouts) : m_layouts(&layouts) {}

ClassRegistry::~ClassRegistry() = default;

namespace {
// The hooks of core must answer even before anyone asked for the registry.
[[maybe_unused]] const bool hooksInstalled = (ClassRegistry::global(), true);
} // namespace

// Splits at the first "::": "pos::dw_pos_paylist" has it at 3, which gives "pos" and, from 5 on,
// "dw_pos_paylist". Without one the library comes back empty, meaning any library.
void splitQualifiedName(const QString& qualified, QString& library, QString& name)
{
    const int at = qualified.indexOf(QLatin1String("::"));
    if (at < 0) {
        library.clear();
        name = qualified;
    } else {
        library = qualified.left(at);
        name = qualified.mid(at + 2);
    }
}

// Adding a library again, in whatever case, changes neither its place nor its spelling, so ranks
// stay fixed once given.
void ClassRegistry::addLibrary(const QString& library)
{
    for (const QString& l : m_libraries)
        if (l.compare(library, Qt::CaseInsensitive) == 0)
            return;
    m_libraries.append(library);
}

int ClassRegistry::rank(const QString& library) const
{
    for (int i = 0; i < m_libraries.size(); ++i)
        if (m_libraries.at(i).compare(library, Qt::CaseInsensitive) == 0)
            return i;
    // An unknown library ranks behind all known ones.
    return static_cast<int>(m_libraries.size());
}

template <class T>
bool ClassRegistry::add(Table<T>& table, const QString& library, const QString& name, std::shared_ptr<T> item,
                        const char* what)
{
    // First of all, so that the library has a rank when the place is looked for below.
    addLibrary(library);
    auto& list = table[name.toLower()];
    for (const auto& n : list) {
        if (n.library.compare(library, Qt::CaseInsensitive) == 0) {
            std::fprintf(stderr, "rt: %s %s registered twice by %s; the first stays\n", what, qPrintable(name),
                         qPrintable(library));
            // Callers use this result to leave their own tables untouched when the first entry
            // stays.
            return false;
        }
    }
    // Kept in search order so that the first entry is the one that wins.
    const int r = rank(library);
    // With libraries a, b and c ranked 0, 1 and 2 and entries of a and c in the list, one of b
    // passes a, stops at c and goes in at 1. Ranks decide, not the moment of registration.
    int pos = 0;
    while (pos < list.size() && rank(list.at(pos).library) <= r)
        ++pos;
    list.insert(pos, Named<T>{library, std::move(item)});
    if (list.size() > 1) {
        // Said at load: which of two libraries' entries a plain name reaches.
        const QString& winner = list.first().library;
        // At place 0 the new entry has taken over, and the one it displaced is now at 1. Otherwise
        // the first entry keeps winning and is the other party.
        const QString& other = pos == 0 ? list.at(1).library : winner;
        noteTwoLibraries(name, library, other,
                         QStringLiteral("rt: %1 %2 registered by %3 and by %4; %5's wins")
                             .arg(QString::fromLatin1(what), name, other, library, winner));
    }
    return true;
}

template <class T> const T* ClassRegistry::find(const Table<T>& table, const QString& name) const
{
    QString library, bare;
    splitQualifiedName(name, library, bare);
    // A qualified name looks in its own library only and does not fall back to the others.
    if (!library.isEmpty())
        return find(table, bare, library);
    const QString key = bare.toLower();
    auto it = table.constFind(key);
    // Looked up again after the loading, because new registrations may have changed the table and
    // made the iterator stale.
    if ((it == table.constEnd() || it->isEmpty()) && finishDeferredLoad())
        it = table.constFind(key);
    if (it == table.constEnd() || it->isEmpty())
        return nullptr;
    // The table keeps ownership; the pointer holds until clear().
    return it->first().item.get();
}

template <class T>
const T* ClassRegistry::find(const Table<T>& table, const QString& name, const QString& library) const
{
    // The second pass runs only if the deferred loading reports that it did something; otherwise
    // the answer could not change.
    for (int pass = 0; pass < 2; ++pass) {
        const auto it = table.constFind(name.toLower());
        if (it != table.constEnd())
            for (const auto& n : *it)
                if (n.library.compare(library, Qt::CaseInsensitive) == 0)
                    return n.item.get();
        if (pass == 0 && !finishDeferredLoad())
            break;
    }
    return nullptr;
}

void ClassRegistry::addClass(ClassEntry entry)
{
    // Copied before the entry is moved: arguments have no fixed order of evaluation, and a
    // moved-from entry may have lost its strings.
    const QString library = entry.library;
    const QString name = entry.name;
    add(m_classes, library, name, std::make_shared<ClassEntry>(std::move(entry)), "class");
}

void ClassRegistry::addFunction(const QString& library, const QString& name, GlobalFunction fn, const QString& file)
{
    // The name is listed only if the function went in. The key includes the library, so functions
    // of the same name from two libraries are both listed.
    if (add(m_functions, library, name, std::make_shared<GlobalFunction>(std::move(fn)), "function"))
        m_functionNames.insert(library.toLower() + QLatin1String("::") + name.toLower(),
                               {NameEntry::Kind::Function, name, library, file});
}

// Lets one name have several forms told apart by their number of arguments. The table of functions
// gets a single dispatcher for the name, and the forms are kept in m_overloads.
void ClassRegistry::addFunction(const QString& library, const QString& name, int argCount, GlobalFunction fn,
                                const QString& file)
{
    const QString key = library.toLower() + QLatin1String("::") + name.toLower();
    auto forms = m_overloads.value(key);
    if (!forms) {
        forms = std::make_shared<QHash<int, GlobalFunction>>();
        // The dispatcher holds the forms weakly, as m_overloads owns them. A copy of it that
        // outlives clear() then finds no forms and throws.
        const std::weak_ptr<QHash<int, GlobalFunction>> weak = forms;
        GlobalFunction dispatch = [weak, name](const QList<Value>& args) -> Value {
            const auto f = weak.lock();
            const auto it = f ? f->constFind(int(args.size())) : QHash<int, GlobalFunction>::const_iterator();
            // With forms for 1 and 3 arguments, a call with 2 ends here. The lock is tested first,
            // since without forms there is no end to compare the iterator with.
            if (!f || it == f->constEnd())
                throw RuntimeError(QStringLiteral("函数 %1 没有 %2 个参数的形式").arg(name).arg(args.size()),
                                   RuntimeError::UnknownFunction);
            return (*it)(args);
        };
        // The library already has a plain function of this name; it stays, and no forms are kept
        // beside it.
        if (!add(m_functions, library, name, std::make_shared<GlobalFunction>(std::move(dispatch)), "function"))
            return;
        m_overloads.insert(key, forms);
        m_functionNames.insert(key, {NameEntry::Kind::Function, name, library, file});
    }
    // The dispatcher exists by now, so a further form only needs its own number of arguments.
    if (forms->contains(argCount)) {
        std::fprintf(stderr, "rt: function %s with %d arguments registered twice by %s; the first stays\n",
                     qPrintable(name), argCount, qPrintable(library));
        return;
    }
    forms->insert(argCount, std::move(fn));
}

void ClassRegistry::addLayout(const QString& library, const QString& name, const QString& text, const QString& file)
{
    // The layout itself goes to the store, but names() sorts by the ranks kept here.
    addLibrary(library);
    // The store decides who answers: a second layout from the same library is dropped, one behind
    // another library's is only noted.
    const LayoutStore::Added added = m_layouts->add(name, text, library, file);
    if (added == LayoutStore::Added::Duplicate)
        std::fprintf(stderr, "rt: layout %s registered twice by %s; the first stays\n", qPrintable(name),
                     qPrintable(library));
    else if (added == LayoutStore::Added::Shadowed)
        noteTwoLibraries(name, library, m_layouts->libraryOf(name),
                         QStringLiteral("rt: layout %1 registered by %2 and by %3; %2's answers")
                             .arg(name, m_layouts->libraryOf(name), library));
}

const ClassEntry* ClassRegistry::findClass(const QString& name) const { return find(m_classes, name); }

QList<const ClassEntry*> ClassRegistry::classes(ClassKind kind) const
{
    // A listing has no miss that would set off the loading, so it is finished up front.
    finishDeferredLoad();
    QList<const ClassEntry*> out;
    // Only the winning entry of each name counts. If that is of another kind, a lower-ranked class
    // of the kind asked for is not listed.
    for (auto it = m_classes.cbegin(); it != m_classes.cend(); ++it)
        if (!it.value().isEmpty() && it.value().first().item->kind == kind)
            out << it.value().first().item.get();
    std::sort(out.begin(), out.end(), [](const ClassEntry* a, const ClassEntry* b) {
        return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

const ClassEntry* ClassRegistry::findClass(const QString& name, const QString& library) const
{
    return find(m_classes, name, library);
}

const GlobalFunction* ClassRegistry::findFunction(const QString& name) const { return find(m_functions, name); }

const GlobalFunction* ClassRegistry::findFunction(const QString& name, const QString& library) const
{
    return find(m_functions, name, library);
}

QString ClassRegistry::layout(const QString& name) const { return m_layouts->find(name); }

QString ClassRegistry::layout(const QString& name, const QString& library) const
{
    return m_layouts->find(name, library);
}

// Throws instead of returning null. A missing name, a class of another kind and one without a
// factory give the same error; the second error means the factory itself returned nothing.
QObject* ClassRegistry::create(const QString& name, ClassKind kind) const
{
    const ClassEntry* entry = findClass(name);
    if (!entry || entry->kind != kind || !entry->factory)
        throw RuntimeError(QStringLiteral("类 %1 不存在").arg(name), RuntimeError::UnknownClass);
    QObject* object = entry->factory();
    if (!object)
        throw RuntimeError(QStringLiteral("类 %1 无法创建").arg(name), RuntimeError::UnknownClass);
    return object;
}

Value ClassRegistry::call(const QString& name, const QList<Value>& args) const
{
    const GlobalFunction* fn = findFunction(name);
    // An entry holding an empty function counts as missing, so the call below always has a target.
    if (!fn || !*fn)
        throw RuntimeError(QStringLiteral("函数 %1 不存在").arg(name), RuntimeError::UnknownFunction);
    return (*fn)(args);
}

QString nameKindText(NameEntry::Kind kind)
{
    switch (kind) {
    case NameEntry::Kind::Application: return QStringLiteral("application");
    case NameEntry::Kind::Window: return QStringLiteral("window");
    case NameEntry::Kind::Menu: return QStringLiteral("menu");
    case NameEntry::Kind::Function: return QStringLiteral("function");
    case NameEntry::Kind::Layout: return QStringLiteral("layout");
    }
    return QString();
}

// The reverse of nameKindText(), ignoring case. On an unknown text the output is left as it was.
bool nameKindOf(const QString& text, NameEntry::Kind* kind)
{
    for (NameEntry::Kind k : {NameEntry::Kind::Application, NameEntry::Kind::Window, NameEntry::Kind::Menu,
                              NameEntry::Kind::Function, NameEntry::Kind::Layout}) {
        if (nameKindText(k).compare(text, Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

QList<NameEntry> ClassRegistry::names() const
{
    finishDeferredLoad();
    QList<NameEntry> out;
    // Every library's entry is taken, also those a plain name does not reach, so that which() can
    // show them.
    for (const auto& list : m_classes) {
        for (const auto& n : list) {
            const ClassEntry& c = *n.item;
            // Any class that is neither application nor menu is listed as a window.
            const NameEntry::Kind kind = c.kind == ClassKind::Application ? NameEntry::Kind::Application
                : c.kind == ClassKind::Menu                               ? NameEntry::Kind::Menu
                                                                          : NameEntry::Kind::Window;
            out.append({kind, c.name, n.library, c.file});
        }
    }
    for (const NameEntry& f : m_functionNames)
        out.append(f);
    for (const LayoutStore::Source& s : m_layouts->sources())
        out.append({NameEntry::Kind::Layout, s.name, s.library, s.file});
    // The hashes keep no order: by library rank, then kind, then name.
    std::stable_sort(out.begin(), out.end(), [this](const NameEntry& a, const NameEntry& b) {
        const int ra = rank(a.library), rb = rank(b.library);
        if (ra != rb)
            return ra < rb;
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Gives all definitions of a name in the order of names(), so within one kind the higher-ranked
// library comes first.
QList<NameEntry> ClassRegistry::which(const QString& name) const
{
    QList<NameEntry> out;
    for (const NameEntry& e : names()) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            out.append(e);
    }
    return out;
}

// Forgets the library order too, so ranks start afresh with the next registration. Pointers handed
// out by the find functions are invalid afterwards.
void ClassRegistry::clear()
{
    m_libraries.clear();
    m_classes.clear();
    m_functions.clear();
    m_overloads.clear();
    m_functionNames.clear();
    m_layouts->clear();
}

namespace {

// The project folder as the compiler names it for this file, so that every
// file of the build is named below it.
const QString& projectPrefix()
{
    static const QString prefix = [] {
        const QString self = QString::fromUtf8(std::source_location::current().file_name());
        // Must be this file's own path below the project folder. From
        // "/src/app/runtime/app/classregistry.cpp" it leaves the prefix "/src/app/"; if the ends
        // differ the prefix is empty and file names stay whole.
        const QLatin1String tail("runtime/app/classregistry.cpp");
        return self.endsWith(tail) ? self.chopped(tail.size()) : QString();
    }();
    return prefix;
}

// Name (small letters) → the files that mark themselves as defining it.
QMultiHash<QString, QString>& anchors()
{
    // Local to the function, because anchors in other files may be built before this file's own
    // globals are.
    static QMultiHash<QString, QString> a;
    return a;
}

// Counts the slashes in the common start: "pos/till/a.cpp" and "pos/till/b.cpp" share 2 folders,
// "pos/till/a.cpp" and "pos/service/b.cpp" only 1.
int commonFolderLength(const QString& a, const QString& b)
{
    int n = 0, folders = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n)) {
        if (a.at(n) == u'/')
            ++folders;
        ++n;
    }
    return folders;
}

} // namespace

QString projectSourceFile(const char* file)
{
    const QString f = QString::fromUtf8(file);
    const QString& prefix = projectPrefix();
    return !prefix.isEmpty() && f.startsWith(prefix) ? f.mid(prefix.size()) : f;
}

SourceAnchor::SourceAnchor(const char* name, std::source_location where)
{
    anchors().insert(QString::fromUtf8(name).toLower(), projectSourceFile(where.file_name()));
}

QString Registrar::fileOf(const QString& name, const Where& where) const
{
    const QString site = projectSourceFile(where.file_name());
    // Of two libraries' definitions of one name, the one beside the registration.
    QString best;
    // Below any real count, so the first anchor found is always taken; after that only a closer
    // one replaces it, and a tie keeps the earlier.
    int bestShared = -1;
    const auto& a = anchors();
    // Entries with equal keys lie next to each other in the hash, so the walk ends at the first
    // other key.
    for (auto it = a.constFind(name.toLower()); it != a.cend() && it.key() == name.toLower(); ++it) {
        const int shared = commonFolderLength(it.value(), site);
        if (shared > bestShared) {
            best = it.value();
            bestShared = shared;
        }
    }
    // An anchor sharing no folder with the registration is taken to belong to something else, and
    // the registering file is named instead.
    return best.isEmpty() || bestShared == 0 ? site : best;
}

// The three kinds of registration below and this one share fileOf(), so that names() can tell
// where each is defined.
void Registrar::add(ClassKind kind, const QString& name, ClassFactory factory, OpenMode mode, Where where)
{
    ClassEntry e;
    e.name = name;
    e.library = m_library;
    e.kind = kind;
    e.factory = std::move(factory);
    e.openMode = mode;
    e.file = fileOf(name, where);
    // The entry is handed over whole; the registry reports a duplicate itself, and nothing comes
    // back from here.
    m_registry.addClass(std::move(e));
}

void Registrar::function(const QString& name, GlobalFunction fn, Where where)
{
    m_registry.addFunction(m_library, name, std::move(fn), fileOf(name, where));
}

void Registrar::function(const QString& name, int argCount, GlobalFunction fn, Where where)
{
    m_registry.addFunction(m_library, name, argCount, std::move(fn), fileOf(name, where));
}

void Registrar::layout(const QString& name, const QString& text, Where where)
{
    m_registry.addLayout(m_library, name, text, fileOf(name, where));
}

} // namespace rt
