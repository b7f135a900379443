#pragma once

#include "runtime/dw/filterprogram.h"

#include <QtGlobal>

#include <vector>

namespace rt {

class Rows;

// The texts of some columns of a data store's rows, copied into one compact
// block for filters that test them again and again (a search typed anew):
// a pass reads them in order instead of each row's items where they lie.
// They stand for the rows as of a count of the rows' changes; after any other
// change they are out of date and are read anew. They are read on the second
// pass over unchanged rows, so that a filter set once after each retrieve
// pays nothing for them.
class FilterTexts {
public:
    static constexpr quint64 Never = ~quint64(0);

    // Whether they stand for the rows as of `changes` changes. Either way
    // they stand for none from here until passed(): a pass that stops half
    // way leaves nothing out of date behind.
    bool begin(quint64 changes, const Rows& primary, const Rows& filtered);
    // Whether they hold every one of columns.
    bool covers(const std::vector<int>& columns) const;
    // Whether the last pass left the rows as they are at `changes` changes.
    bool unchangedSince(quint64 changes) const { return m_passed == changes; }
    // Reads the columns' texts of both buffers' rows, and those of the
    // columns held so far if withHeld. contexts: over primary and over
    // filtered. False, holding nothing, where the texts are too many for one
    // block.
    bool read(const Rows& primary, const ExpressionContext& ofPrimary, const Rows& filtered,
              const ExpressionContext& ofFiltered, const std::vector<int>& columns, bool withHeld);
    // Where each of columns lies among the spans of a row.
    std::vector<int> placesOf(const std::vector<int>& columns) const;
    // The row at i of the primary (or filter) buffer.
    KeptTexts row(bool filteredBuffer, size_t i, const int* places) const
    {
        const uint32_t id = (filteredBuffer ? m_filtered : m_primary)[i];
        return {m_spans.data() + size_t(id) * m_columns.size(), places, m_pool.data()};
    }
    // The rows as a filter left them: the shown ones of both buffers in the
    // primary one, the others in the filter buffer, each in the order the
    // rows had (shown[i]: row i of that buffer passed).
    void split(const std::vector<char>& shownOfPrimary, const std::vector<char>& shownOfFiltered);
    // Every row shown again: the filter buffer's after the primary ones.
    void showAll();
    // A pass is over; the rows are as they were at `changes` changes (the
    // count its own change gives), and the texts stand for them if held.
    void passed(quint64 changes, bool held);
    void clear();

private:
    std::vector<int> m_columns;    // 1-based
    std::vector<TextSpan> m_spans; // m_columns.size() per row, rows as they were read
    std::vector<char16_t> m_pool;
    std::vector<uint32_t> m_primary, m_filtered; // the rows of each buffer, in order
    quint64 m_valid = Never;                     // the count of changes they stand at
    quint64 m_passed = Never;                    // the count after the latest pass
};

} // namespace rt
