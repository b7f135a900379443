// OpenCC's character table, in a library of its own: OpenCC and the
// libraries it needs load at the first traditional print, not at every
// start of the program (about two milliseconds of it).
#include <QString>

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

#include <memory>

namespace {

// The character table: the dictionary segments the text into single
// characters and the same table converts each of them.
const char* kConfig = R"({
  "name": "Simplified to traditional characters",
  "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "STCharacters.ocd2"}},
  "conversion_chain": [{"dict": {"type": "ocd2", "file": "STCharacters.ocd2"}}]
})";

// Made once, from the data folder of the first call.
const opencc::Converter* converter(const QString& folder)
{
    static std::shared_ptr<opencc::Converter> c = [&folder]() -> std::shared_ptr<opencc::Converter> {
        if (folder.isEmpty())
            return nullptr;
        try {
            opencc::Config config;
            return config.NewFromString(kConfig, folder.toStdString());
        } catch (...) {
            return nullptr;
        }
    }();
    return c.get();
}

} // namespace

// Whether the table of folder (ending in '/') can be used.
extern "C" __attribute__((visibility("default"))) bool tarvo_opencc_ready(const QString& folder)
{
    return converter(folder) != nullptr;
}

// piece converted by the table; false (out untouched) when it cannot be.
extern "C" __attribute__((visibility("default"))) bool tarvo_opencc_convert(const QString& folder,
                                                                           const QString& piece, QString* out)
{
    const opencc::Converter* c = converter(folder);
    if (!c)
        return false;
    try {
        *out = QString::fromStdString(c->Convert(piece.toStdString()));
        return true;
    } catch (...) {
        return false;
    }
}
