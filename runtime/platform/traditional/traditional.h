#pragma once

#include <QString>

namespace rt {

// Simplified to traditional Chinese, one character at a time, through
// OpenCC's character table alone (STCharacters; the phrase tables would
// change lengths and choices). Every other character, apostrophes and ASCII
// included, stays as it is, and the result is exactly as long as the source:
// a character whose traditional form would take another number of UTF-16
// units is kept. A null text stays null. Without the table (no OpenCC data)
// the text comes back unchanged; traditionalAvailable() tells.
QString toTraditional(const QString& text);
bool traditionalAvailable();

} // namespace rt
