#pragma once

#include <QString>

#include <memory>

namespace rt {
class Layout;
class SyntaxError;
} // namespace rt

namespace bizcore {

// Template texts parsed once: a template read again unchanged (the till's
// receipt, read from the template store for every sale) is not parsed
// again. The last few texts of the process are kept, by their whole text,
// for every thread. A text that does not parse is not kept.
class ParsedLayouts {
public:
    // The parse of text, shared and never changed: copy it to change it.
    // Null, with the reason in *error, when text does not parse.
    static std::shared_ptr<const rt::Layout> of(const QString& text, rt::SyntaxError* error = nullptr);
    static constexpr int kept = 8;
};

} // namespace bizcore
