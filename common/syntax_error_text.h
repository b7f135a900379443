#pragma once

#include <QString>

namespace rt {
struct SyntaxError;
}

namespace brix {

// A layout's or an expression's syntax error as the user reads it, in the
// interface language: the line, the column and what was expected there
// ("第1行第35列：应为“broken”后的“=”"). The runtime's own text stays its
// English (SyntaxError::message); this is the one place it is put in the
// user's words. lineOffset: lines before the parsed text in what the user
// sees (a file's first line the import drops).
QString syntaxErrorText(const rt::SyntaxError& error, int lineOffset = 0);

// What was expected, in the user's words; an expectation this does not know
// is given as it stands.
QString expectedText(const QString& expected);

} // namespace brix
