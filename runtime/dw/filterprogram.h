#pragma once

#include "runtime/dw/expression.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rt {

// A row's item of a column a filter program reads in place, kept apart from
// the row (see FilterTexts): its text at offset in a pool of characters,
// null, or to be read from the row (an item that is no stored text).
struct TextSpan {
    static constexpr uint32_t Null = 0xffffffffu, FromRow = 0xfffffffeu;
    uint32_t offset = 0;
    uint32_t size = FromRow;
};

// The kept items of one row: the item of textColumns()[k] is
// spans[places[k]], its characters in pool.
struct KeptTexts {
    const TextSpan* spans = nullptr;
    const int* places = nullptr;
    const char16_t* pool = nullptr;
};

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
    // cells: the row's items as context.rowCells(row) gives them.
    bool passes(const ExpressionContext& context, int row, const Cell* cells) const;
    // texts: the row's items of textColumns(), which are then not read from
    // the row. cells may be nullptr: the items are then read through the
    // context, at a cost only where readsCells().
    bool passes(const ExpressionContext& context, int row, const Cell* cells, const KeptTexts& texts) const;
    // Whether some part reads items in place other than those of
    // textColumns().
    bool readsCells() const;
    // Each row's answer rests on its own items alone (no part runs through
    // the interpreter, which may look at other rows): rows may be asked in
    // any grouping.
    bool rowByRow() const;
    // The columns whose stored texts the program reads in place: a pass
    // over rows that lie out of the cache asks for them ahead.
    const std::vector<int>& textColumns() const;

    FilterProgram(FilterProgram&&) noexcept;
    FilterProgram& operator=(FilterProgram&&) noexcept;
    ~FilterProgram();

    struct Impl;

private:
    FilterProgram();
    bool run(const ExpressionContext& context, int row, const Cell* cells, const KeptTexts* texts) const;
    std::unique_ptr<Impl> m_impl;
};

// On by default; tests and the fuzz target turn it off to compare with the
// interpreter.
void setFilterProgramsEnabled(bool on);
bool filterProgramsEnabled();

} // namespace rt
