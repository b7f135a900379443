#include "runtime/core/registry.h"

#include "runtime/core/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVector>

#include <optional>

namespace rt {

// File form: one section per key, named by its full path; one line per value,
// the name quoted ("@" for the unnamed value), then either a quoted string or
// dword:<8 hex digits>. Inside quotes \\ \" \n \r \t and \uXXXX escape; the
// file is UTF-8. Blank lines, ';' comments, blanks around '=' and a BOM are
// accepted (people do edit it by hand); anything else means it is damaged.

namespace {

struct Item {
    QString name;
    bool isDword = false;
    QString text;
    uint32_t number = 0;
};

struct Key {
    QString path;
    QVector<Item> items;
};

using Tree = QVector<Key>;

const char* kHeader = "; Per-user registry of the tarvo client. Edit only while no client runs.\n";

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// "HKEY_CURRENT_USER\\Software\\x\\" and "HKEY_CURRENT_USER\Software\x" are
// the same key; control characters cannot live on a section line.
std::optional<QString> normalizeKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    }
    return parts.join(QLatin1Char('\\'));
}

QString quote(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('"'))
            out += QLatin1String("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F || (c.isHighSurrogate() && !(i + 1 < s.size() && s.at(i + 1).isLowSurrogate()))
                 || (c.isLowSurrogate() && !(i > 0 && s.at(i - 1).isHighSurrogate())))
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
std::optional<QString> unquote(const QString& s, qsizetype& pos)
{
    if (pos >= s.size() || s.at(pos) != QLatin1Char('"'))
        return std::nullopt;
    QString out;
    for (++pos; pos < s.size(); ++pos) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return out;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++pos >= s.size())
            return std::nullopt;
        switch (s.at(pos).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'u': {
            bool ok = false;
            const ushort u = s.mid(pos + 1, 4).toUShort(&ok, 16);
            if (!ok || pos + 4 >= s.size())
                return std::nullopt;
            out += QChar(u);
            pos += 4;
            break;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

QString serialize(const Tree& tree)
{
    QString out = QString::fromLatin1(kHeader);
    for (const Key& k : tree) {
        out += QLatin1String("\n[") + k.path + QLatin1String("]\n");
        for (const Item& it : k.items) {
            out += it.name.isEmpty() ? QStringLiteral("@") : quote(it.name);
            out += QLatin1Char('=');
            if (it.isDword)
                out += QStringLiteral("dword:%1").arg(it.number, 8, 16, QLatin1Char('0'));
            else
                out += quote(it.text);
            out += QLatin1Char('\n');
        }
    }
    return out;
}

Key* findKey(Tree& tree, const QString& path)
{
    for (Key& k : tree) {
        if (same(k.path, path))
            return &k;
    }
    return nullptr;
}

Item* findItem(Key& key, const QString& name)
{
    for (Item& it : key.items) {
        if (same(it.name, name))
            return &it;
    }
    return nullptr;
}

std::optional<Tree> parse(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder dec(QStringDecoder::Utf8);
    const QString text = dec(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (dec.hasError())
        return std::nullopt;
    Tree tree;
    Key* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')))
                return std::nullopt;
            const auto path = normalizeKey(t.mid(1, t.size() - 2));
            if (!path)
                return std::nullopt;
            current = findKey(tree, *path);
            if (!current) {
                tree.push_back({*path, {}});
                current = &tree.last();
            }
            continue;
        }
        if (!current)
            return std::nullopt;
        Item item;
        qsizetype pos = 0;
        if (t.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else {
            const auto name = unquote(t, pos);
            if (!name || name->isEmpty())
                return std::nullopt;
            item.name = *name;
        }
        auto skipBlanks = [&] {
            while (pos < t.size() && (t.at(pos) == QLatin1Char(' ') || t.at(pos) == QLatin1Char('\t')))
                ++pos;
        };
        skipBlanks();
        if (pos >= t.size() || t.at(pos) != QLatin1Char('='))
            return std::nullopt;
        ++pos;
        skipBlanks();
        if (t.mid(pos).startsWith(QLatin1String("dword:"))) {
            const QString hex = t.mid(pos + 6);
            bool ok = false;
            item.number = hex.toUInt(&ok, 16);
            if (!ok || hex.size() > 8 || hex.isEmpty())
                return std::nullopt;
            item.isDword = true;
        } else {
            const auto value = unquote(t, pos);
            if (!value || pos != t.size())
                return std::nullopt;
            item.text = *value;
        }
        if (Item* existing = findItem(*current, item.name))
            *existing = item;
        else
            current->items.push_back(item);
    }
    return tree;
}

QString locate()
{
    const QString explicitPath = qEnvironmentVariable("TARVO_REGISTRY");
    if (!explicitPath.isEmpty())
        return explicitPath;
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg + QStringLiteral("/tarvo/registry.ini");
    return QDir::homePath() + QStringLiteral("/.config/tarvo/registry.ini");
}

bool writeFile(const QString& path, const Tree& tree)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialize(tree).toUtf8();
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Sets a damaged file aside (the first free name of "<file>.corrupt",
// "<file>.corrupt.1", …) so that nobody's values are silently lost, and starts
// an empty one. Returns false when the file could not be moved.
bool setAside(const QString& path)
{
    QString target = path + QStringLiteral(".corrupt");
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = path + QStringLiteral(".corrupt.%1").arg(n);
    if (!QFile::rename(path, target))
        return false;
    qWarning("registry file %s was damaged; moved to %s", qPrintable(path), qPrintable(target));
    return writeFile(path, {});
}

// The registry as the file holds it now. ok is false when the file exists but
// could neither be read nor moved aside (then writes must not replace it).
Tree load(const QString& path, bool* ok)
{
    *ok = true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isDir()) {
        QString error;
        if (const std::optional<QByteArray> bytes = readWholeFile(path, &error)) {
            if (auto tree = parse(*bytes))
                return *tree;
        } else {
            qWarning("registry: %s", qPrintable(error));
        }
    }
    *ok = setAside(path);
    return {};
}

// The registry as the file holds it now, read without side effects: nothing
// when it cannot be read or parsed (then only a locked update may act).
std::optional<Tree> peek(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Tree{};
    if (info.isDir())
        return std::nullopt;
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(path, &error);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

} // namespace

struct Registry::Data {
    QString path;
    mutable QMutex mutex;
    // The file's text as last parsed and what it parsed to: the start-up
    // reads the file a score of times before the login, and the same text
    // needs no second parse.
    mutable QByteArray parsedText;
    mutable std::optional<Tree> parsed;

    // The file as it reads now, when it reads and parses; nothing otherwise
    // (then load() or peek() deal with it as before).
    std::optional<Tree> readParsed() const
    {
        const std::optional<QByteArray> bytes = readWholeFile(path, nullptr);
        if (!bytes)
            return std::nullopt;
        if (parsed && *bytes == parsedText)
            return parsed;
        std::optional<Tree> tree = parse(*bytes);
        if (tree) {
            parsedText = *bytes;
            parsed = tree;
        }
        return tree;
    }

    Tree read(bool* ok = nullptr) const
    {
        if (ok)
            *ok = true;
        if (std::optional<Tree> t = readParsed())
            return *t;
        bool good = true;
        Tree t = load(path, &good);
        if (ok)
            *ok = good;
        return t;
    }

    // Read, change, write under a lock file, so that two processes writing
    // at once do not drop each other's values.
    template <typename Change> bool update(Change change)
    {
        if (path.isEmpty())
            return false;
        // Most updates put back what is there already (the start-up writes
        // its data source every time): one that finds nothing to change needs
        // neither the lock file nor a write. The file is only ever replaced
        // whole, so a read without the lock sees one state of it.
        std::optional<Tree> now = readParsed();
        if (!now)
            now = peek(path);
        if (now) {
            bool changed = false;
            const bool done = change(*now, changed);
            if (!changed)
                return done;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(5000))
            return false;
        bool ok = true;
        Tree tree = load(path, &ok);
        if (!ok)
            return false;
        bool changed = false;
        if (!change(tree, changed))
            return false;
        return !changed || writeFile(path, tree);
    }
};

Registry::Registry() : d(new Data) { d->path = locate(); }

Registry& Registry::user()
{
    static Registry r;
    return r;
}

void Registry::reload()
{
    QMutexLocker lock(&d->mutex);
    d->path = locate();
}

QString Registry::filePath() const
{
    QMutexLocker lock(&d->mutex);
    return d->path;
}

bool Registry::getString(const QString& key, const QString& name, QString& out) const
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    Tree tree = d->read();
    Key* k = findKey(tree, *path);
    Item* it = k ? findItem(*k, name) : nullptr;
    if (!it || it->isDword)
        return false;
    out = it->text;
    return true;
}

QString Registry::getString(const QString& key, const QString& name, const QString& fallback) const
{
    QString out;
    return getString(key, name, out) ? out : fallback;
}

bool Registry::getDword(const QString& key, const QString& name, uint32_t& out) const
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    Tree tree = d->read();
    Key* k = findKey(tree, *path);
    Item* it = k ? findItem(*k, name) : nullptr;
    if (!it || !it->isDword)
        return false;
    out = it->number;
    return true;
}

static bool setItem(Tree& tree, const QString& path, const Item& item, bool& changed)
{
    Key* k = findKey(tree, path);
    if (!k) {
        tree.push_back({path, {}});
        k = &tree.last();
    }
    if (Item* existing = findItem(*k, item.name)) {
        if (existing->isDword == item.isDword
            && (item.isDword ? existing->number == item.number : existing->text == item.text))
            return true;
        // The spelling first written stays.
        existing->isDword = item.isDword;
        existing->text = item.text;
        existing->number = item.number;
    } else {
        k->items.push_back(item);
    }
    changed = true;
    return true;
}

bool Registry::setString(const QString& key, const QString& name, const QString& value)
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    Item item;
    item.name = name;
    item.text = value;
    QMutexLocker lock(&d->mutex);
    return d->update([&](Tree& tree, bool& changed) { return setItem(tree, *path, item, changed); });
}

bool Registry::setDword(const QString& key, const QString& name, uint32_t value)
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    Item item;
    item.name = name;
    item.isDword = true;
    item.number = value;
    QMutexLocker lock(&d->mutex);
    return d->update([&](Tree& tree, bool& changed) { return setItem(tree, *path, item, changed); });
}

bool Registry::setValues(const QString& key, const QList<RegistryValue>& values)
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    return d->update([&](Tree& tree, bool& changed) {
        for (const RegistryValue& v : values) {
            Item item;
            item.name = v.name;
            item.isDword = v.isDword;
            item.text = v.isDword ? QString() : v.text;
            item.number = v.isDword ? v.number : 0;
            setItem(tree, *path, item, changed);
        }
        return true;
    });
}

bool Registry::keyExists(const QString& key) const
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    const Tree tree = d->read();
    const QString below = *path + QLatin1Char('\\');
    for (const Key& k : tree) {
        // A key exists also when only a key below it was written.
        if (same(k.path, *path) || k.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool Registry::createKey(const QString& key)
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    return d->update([&](Tree& tree, bool& changed) {
        if (!findKey(tree, *path)) {
            tree.push_back({*path, {}});
            changed = true;
        }
        return true;
    });
}

bool Registry::deleteValue(const QString& key, const QString& name)
{
    const auto path = normalizeKey(key);
    if (!path)
        return false;
    QMutexLocker lock(&d->mutex);
    return d->update([&](Tree& tree, bool& changed) {
        Key* k = findKey(tree, *path);
        if (!k)
            return false;
        for (qsizetype i = 0; i < k->items.size(); ++i) {
            if (same(k->items[i].name, name)) {
                k->items.removeAt(i);
                changed = true;
                return true;
            }
        }
        return false;
    });
}

} // namespace rt
