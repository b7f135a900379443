// The designer's document names a syntax error in the user's words through
// the client's language table, which the fuzzer's build does not hold: the
// runtime's own text stands in for it.
#include "common/syntax_error_text.h"
#include "runtime/dw/layouttext.h"

namespace brix {

QString syntaxErrorText(const rt::SyntaxError& error, int) { return error.message(); }

} // namespace brix
