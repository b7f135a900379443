// The per-user registry file: read the values the text seems to name, write
// one value and read again. Invariants checked (a breach aborts):
//   - a value that was written reads back as written, as its type only;
//   - every other value reads as it did before the write;
//   - the file the registry wrote reads back the same once reloaded.

#include "runtime/core/registry.h"

#include "fuzz/support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail) { fuzz::fail("fuzz_registry", what, detail); }

using Names = QList<QPair<QString, QString>>;

// Keys and value names as the lines spell them (quotes and escapes left to
// the reader, so some names are not real), plus a missing one.
Names namesIn(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^\\s*\"([^\"\\\\]*)\"\\s*="));
    Names out;
    QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\tarvosoft01");
    for (const QString& raw : text.split(u'\n')) {
        const QString t = raw.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            key = t.mid(1, t.size() - 2);
            out.append({key, QString()});
            continue;
        }
        if (const QRegularExpressionMatch m = name.match(t); m.hasMatch())
            out.append({key, m.captured(1)});
        if (out.size() >= 64)
            break;
    }
    out.append({QStringLiteral("HKEY_CURRENT_USER\\Software\\none"), QStringLiteral("x")});
    return out;
}

// Keys as the registry compares them: "a\\b\\" is the key "a\b".
QString keyOf(const QString& key) { return key.split(u'\\', Qt::SkipEmptyParts).join(u'\\').toLower(); }

struct Read {
    bool hasText = false;
    QString text;
    bool hasNumber = false;
    uint32_t number = 0;
    bool keyExists = false;
};

QList<Read> readAll(const Names& names)
{
    rt::Registry& r = rt::Registry::user();
    QList<Read> out;
    for (const auto& [key, name] : names) {
        Read x;
        x.hasText = r.getString(key, name, x.text);
        x.hasNumber = r.getDword(key, name, x.number);
        x.keyExists = r.keyExists(key);
        if (x.hasText && x.hasNumber)
            fail("a value reads as text and as a number", key + u'/' + name);
        out.append(x);
    }
    return out;
}

void clearFolder()
{
    QDir dir(fuzz::scratch().path());
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("TARVO_REGISTRY", fuzz::scratch().filePath(QStringLiteral("registry.ini")).toUtf8());
    rt::Registry::user().reload();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // What follows the last NUL is the text value to write (a NUL in the
    // file itself marks it damaged, which is worth trying too).
    QString value = QStringLiteral("值\t\"1\"\\");
    if (const qsizetype nul = bytes.lastIndexOf('\0'); nul >= 0) {
        value = QString::fromUtf8(bytes.mid(nul + 1));
        if (bytes.indexOf('\0') == nul)
            bytes.truncate(nul);
    }
    clearFolder();
    const QString path = rt::Registry::user().filePath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    const Names names = namesIn(QString::fromUtf8(bytes));
    const QList<Read> before = readAll(names);

    const QString key = names.first().first;
    const QString name = names.first().second;
    const bool wroteText = rt::Registry::user().setString(key, name, value);
    const bool wroteNumber = rt::Registry::user().setDword(key, name + u'#', 0xA5u + uint32_t(size));
    rt::Registry::user().reload();
    const QList<Read> after = readAll(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool same =
            keyOf(names[i].first) == keyOf(key) && names[i].second.compare(name, Qt::CaseInsensitive) == 0;
        const bool sameNumber =
            keyOf(names[i].first) == keyOf(key) && names[i].second.compare(name + u'#', Qt::CaseInsensitive) == 0;
        if (sameNumber && wroteNumber)
            continue;
        if (same && wroteText) {
            if (!after[i].hasText || after[i].text != value || after[i].hasNumber)
                fail("a written value does not read back", key + u'/' + name + u'=' + value);
        } else if (after[i].hasText != before[i].hasText || after[i].text != before[i].text
                   || after[i].hasNumber != before[i].hasNumber || after[i].number != before[i].number
                   || (before[i].keyExists && !after[i].keyExists)
                   || (!before[i].keyExists && after[i].keyExists && !wroteText && !wroteNumber)) {
            fail("a value the write did not touch changed", names[i].first + u'/' + names[i].second);
        }
    }
    uint32_t n = 0;
    if (wroteNumber && (!rt::Registry::user().getDword(key, name + u'#', n) || n != 0xA5u + uint32_t(size)))
        fail("a written number does not read back", key + u'/' + name + u'#');
    return 0;
}
