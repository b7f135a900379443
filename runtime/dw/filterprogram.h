#pragma once

#include "runtime/dw/expression.h"

#include <memory>
#include <optional>

namespace rt {

// A filter expression turned, once per pass, into a predicate over column
// numbers: comparisons, LIKE, IN, lower(), left() and pos() read the stored
// items in place, without the interpreter's intermediate values. What it
// does not take (computed fields, other functions, arithmetic) runs through
// the interpreter as a part of the predicate. Answers exactly what
// expression.evaluate(context, row).toBool() answers, failures included.
class FilterProgram {
public:
    // Names are resolved against the context's columns. nullopt where the
    // program would only hand the whole expression to the interpreter.
    static std::optional<FilterProgram> build(const Expression& expression, const ExpressionContext& names);

    // Not thread-safe: the program keeps text buffers between rows.
    bool passes(const ExpressionContext& context, int row) const;
    // Asks the processor for the items that passes() reads on rows further
    // on: a pass over stored rows waits on memory more than it computes.
    void prefetch(const ExpressionContext& context, int row) const;

    FilterProgram(FilterProgram&&) noexcept;
    FilterProgram& operator=(FilterProgram&&) noexcept;
    ~FilterProgram();

    struct Impl;

private:
    FilterProgram();
    std::unique_ptr<Impl> m_impl;
};

// On by default; tests and the fuzz target turn it off to compare with the
// interpreter.
void setFilterProgramsEnabled(bool on);
bool filterProgramsEnabled();

} // namespace rt
