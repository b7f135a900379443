#include "runtime/platform/traditional/traditional.h"

#include <QFile>
#include <QStringList>

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

#include <memory>

namespace rt {

namespace {

// The character table: the dictionary segments the text into single
// characters and the same table converts each of them.
const char* kConfig = R"({
  "name": "Simplified to traditional characters",
  "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "STCharacters.ocd2"}},
  "conversion_chain": [{"dict": {"type": "ocd2", "file": "STCharacters.ocd2"}}]
})";

QString dataFolder()
{
    QStringList candidates;
    const QString env = qEnvironmentVariable("TARVO_OPENCC_DIR");
    if (!env.isEmpty())
        candidates << env;
    candidates << QStringLiteral("/usr/share/opencc") << QStringLiteral("/usr/local/share/opencc");
    for (const QString& dir : std::as_const(candidates))
        if (QFile::exists(dir + QStringLiteral("/STCharacters.ocd2")))
            return dir + u'/';
    return {};
}

const opencc::Converter* converter()
{
    static std::shared_ptr<opencc::Converter> c = []() -> std::shared_ptr<opencc::Converter> {
        const QString dir = dataFolder();
        if (dir.isEmpty())
            return nullptr;
        try {
            opencc::Config config;
            return config.NewFromString(kConfig, dir.toStdString());
        } catch (...) {
            return nullptr;
        }
    }();
    return c.get();
}

QString convertOne(const opencc::Converter& c, const QString& piece)
{
    try {
        return QString::fromStdString(c.Convert(piece.toStdString()));
    } catch (...) {
        return piece;
    }
}

} // namespace

bool traditionalAvailable() { return converter() != nullptr; }

QString toTraditional(const QString& text)
{
    if (text.isNull() || text.isEmpty())
        return text;
    const opencc::Converter* c = converter();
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
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString piece = text.mid(i, n);
        const QString mapped = convertOne(*c, piece);
        out += mapped.size() == piece.size() ? mapped : piece;
        i += n;
    }
    return out;
}

} // namespace rt
