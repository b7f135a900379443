/*
 * Copies the string items of chosen columns into one pool of characters, with a span for each row
 * and column, and tracks which buffer each copied row now lies in. A pass opens with begin(),
 * which makes the copy invalid, and closes with passed(), which alone can make it valid again. A
 * row's id is its position at read() and fixes where its spans lie. split() and showAll() move
 * only the ids between the two lists, so no text is copied when rows change buffers.
 */
#include "runtime/dw/filtertexts.h"

#include "runtime/dw/buffers.h"

#include <algorithm>
#include <numeric>

namespace rt {

bool FilterTexts::begin(quint64 changes, const Rows& primary, const Rows& filtered)
{
    // The sizes must match too, because row() looks up a row's id by its index in the buffer
    // without a range check.
    const bool held = m_valid != Never && m_valid == changes && m_primary.size() == primary.size()
        && m_filtered.size() == filtered.size();
    m_valid = Never;
    return held;
}

bool FilterTexts::covers(const std::vector<int>& columns) const
{
    return std::all_of(columns.begin(), columns.end(), [this](int c) {
        return std::find(m_columns.begin(), m_columns.end(), c) != m_columns.end();
    });
}

bool FilterTexts::read(const Rows& primary, const ExpressionContext& ofPrimary, const Rows& filtered,
                       const ExpressionContext& ofFiltered, const std::vector<int>& columns, bool withHeld)
{
    // The merge has to come before clear(), which empties m_columns. Asking for 2 and 5 while 5
    // and 7 are held gives 2, 5, 7.
    std::vector<int> wanted = columns;
    if (withHeld) {
        for (const int c : m_columns)
            if (std::find(wanted.begin(), wanted.end(), c) == wanted.end())
                wanted.push_back(c);
    }
    clear();
    const size_t n = primary.size() + filtered.size();
    if (n >= TextSpan::FromRow)
        return false;
    const size_t k = wanted.size();
    std::vector<TextSpan> spans(n * k);
    std::vector<char16_t> pool;
    // Filled row by row, primary rows first, one span per wanted column: this is the layout row()
    // computes from id times column count.
    TextSpan* out = spans.data();
    for (const auto& [rows, context] : {std::pair{&primary, &ofPrimary}, std::pair{&filtered, &ofFiltered}}) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const int row = int(i) + 1;
            // The cell the program would read: see its sourceCell().
            const Cell* cells = context->rowCells(row);
            for (const int c : wanted) {
                const Cell* cell = cells ? cells + (c - 1) : context->cell(row, c);
                TextSpan& s = *out++;
                if (!cell || !(cell->isString() || cell->isNull())) {
                    s.size = TextSpan::FromRow;
                } else if (cell->isNull()) {
                    s.size = TextSpan::Null;
                } else {
                    const QStringView t = cell->text();
                    // Offsets and sizes stay below the two reserved size values. Members are
                    // assigned only after the loops, so returning here leaves the object cleared.
                    if (pool.size() + size_t(t.size()) >= TextSpan::FromRow)
                        return false;
                    s.offset = uint32_t(pool.size());
                    s.size = uint32_t(t.size());
                    pool.insert(pool.end(), t.utf16(), t.utf16() + t.size());
                }
            }
        }
    }
    m_columns = std::move(wanted);
    m_spans = std::move(spans);
    m_pool = std::move(pool);
    m_primary.resize(primary.size());
    std::iota(m_primary.begin(), m_primary.end(), 0u);
    m_filtered.resize(filtered.size());
    // The ids run on from the primary rows: three primary and two filtered rows get 0, 1, 2 and 3,
    // 4.
    std::iota(m_filtered.begin(), m_filtered.end(), uint32_t(primary.size()));
    return true;
}

std::vector<int> FilterTexts::placesOf(const std::vector<int>& columns) const
{
    std::vector<int> places;
    // A column that is not held gives m_columns.size(), which lies outside the row's spans, so
    // covers() must hold for the columns.
    for (const int c : columns)
        places.push_back(int(std::find(m_columns.begin(), m_columns.end(), c) - m_columns.begin()));
    return places;
}

void FilterTexts::split(const std::vector<char>& shownOfPrimary, const std::vector<char>& shownOfFiltered)
{
    // With primary ids 0, 1, 2 flagged 1, 0, 1 and filtered ids 3, 4 flagged 0, 1, the primary
    // list becomes 0, 2, 4 and the filtered one 1, 3.
    std::vector<uint32_t> shown, hidden;
    shown.reserve(m_primary.size() + m_filtered.size());
    hidden.reserve(m_primary.size() + m_filtered.size());
    for (size_t i = 0; i < m_primary.size(); ++i)
        (shownOfPrimary[i] ? shown : hidden).push_back(m_primary[i]);
    for (size_t i = 0; i < m_filtered.size(); ++i)
        (shownOfFiltered[i] ? shown : hidden).push_back(m_filtered[i]);
    m_primary = std::move(shown);
    m_filtered = std::move(hidden);
}

void FilterTexts::showAll()
{
    m_primary.insert(m_primary.end(), m_filtered.begin(), m_filtered.end());
    m_filtered.clear();
}

void FilterTexts::passed(quint64 changes, bool held)
{
    // clear() also resets m_passed, so it must run before the new count is stored.
    if (!held)
        clear();
    m_passed = changes;
    m_valid = held ? changes : Never;
}

void FilterTexts::clear()
{
    m_columns = {};
    m_spans = {};
    m_pool = {};
    m_primary = {};
    m_filtered = {};
    m_valid = Never;
    m_passed = Never;
}

} // namespace rt
