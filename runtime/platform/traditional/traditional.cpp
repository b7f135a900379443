/*
 * Converts simplified Chinese text to traditional without changing its length, through an OpenCC
 * wrapper library loaded at first need. openCc finds the data folder, loads the library and keeps
 * the outcome for the process. toTraditional tries the whole text first and goes character by
 * character only when the length came out different.
 */
#include "runtime/platform/traditional/traditional.h"

#include "runtime/core/libraryfile.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <dlfcn.h>

namespace rt {

namespace {

QString dataFolder()
{
    QStringList candidates;
    const QString env = qEnvironmentVariable("TARVO_OPENCC_DIR");
    // The variable's folder comes first, but a folder without the character table is passed over,
    // so a wrong setting falls back to the system folders.
    if (!env.isEmpty())
        candidates << env;
    candidates << QStringLiteral("/usr/share/opencc") << QStringLiteral("/usr/local/share/opencc");
    for (const QString& dir : std::as_const(candidates))
        if (QFile::exists(dir + QStringLiteral("/STCharacters.ocd2")))
            return dir + u'/';
    return {};
}

struct OpenCc {
    using Ready = bool (*)(const QString&);
    using Convert = bool (*)(const QString&, const QString&, QString*);
    QString folder;
    Convert convert = nullptr;
};

// OpenCC loads with the library beside this one, at the first use.
const OpenCc* openCc()
{
    static const OpenCc lib = [] {
        OpenCc l;
        l.folder = dataFolder();
        Dl_info self{};
        if (l.folder.isEmpty() || !dladdr(reinterpret_cast<const void*>(&toTraditional), &self) || !self.dli_fname)
            return l;
        QLibrary file(QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + u'/'
                      + rt::libraryFile(QStringLiteral("rt_opencc"))); // never unloaded
        const auto ready = reinterpret_cast<OpenCc::Ready>(file.resolve("tarvo_opencc_ready"));
        // convert is set only after the library accepts the folder, so a null convert stands for
        // every kind of failure, and that is what openCc tests.
        if (ready && ready(l.folder))
            l.convert = reinterpret_cast<OpenCc::Convert>(file.resolve("tarvo_opencc_convert"));
        return l;
    }();
    return lib.convert ? &lib : nullptr;
}

QString convertOne(const OpenCc& c, const QString& piece)
{
    QString out;
    return c.convert(c.folder, piece, &out) ? out : piece;
}

} // namespace

bool traditionalAvailable() { return openCc() != nullptr; }

QString toTraditional(const QString& text)
{
    // Returning before openCc means an empty text doesn't load the library.
    if (text.isNull() || text.isEmpty())
        return text;
    const OpenCc* c = openCc();
    if (!c)
        return text;
    const QString whole = convertOne(*c, text);
    if (whole.size() == text.size())
        return whole;
    // Some character changed its length: convert one at a time and keep
    // those that would.
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        // A high surrogate takes the next unit with it, since half a pair can't be looked up. For
        // a pair followed by one letter, i goes 0, 2, 3.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, n);
        const QString mapped = convertOne(*c, piece);
        // Each piece adds its own length whichever way this goes, so out ends as long as text.
        out += mapped.size() == piece.size() ? mapped : piece;
        i += n;
    }
    return out;
}

} // namespace rt
