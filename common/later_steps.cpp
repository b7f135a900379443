/*
 * Hands out consecutive ids for queued steps and finds the step behind a reported id by searching
 * the recorded ranges.
 */
#include "common/later_steps.h"

#include "runtime/sql/transaction.h"

#include <algorithm>

namespace brix {

// After clear(), a step of 3 gets ids 1 to 3 and the next starts at 4; a count below 1 is taken as
// 1.
int LaterSteps::add(const LaterStep& step, int count)
{
    const int first = m_next;
    count = std::max(count, 1);
    m_next += count;
    m_ranges.append({first, count, step});
    return first;
}

// The pointer leads into m_ranges, so it must not be kept across add() or clear().
const LaterStep* LaterSteps::find(int id, int* place) const
{
    for (const Range& r : m_ranges)
        if (id >= r.first && id < r.first + r.count) {
            if (place)
                *place = id - r.first + 1;
            return &r.step;
        }
    return nullptr;
}

QString LaterSteps::nameOf(int id) const
{
    int place = 0;
    const LaterStep* s = find(id, &place);
    if (!s)
        return {};
    return s->rows ? QStringLiteral("%1 %2").arg(s->name).arg(place) : s->name;
}

std::optional<QString> LaterSteps::refusalOf(int id, const rt::Transaction& t) const
{
    const LaterStep* s = find(id);
    // A guard not met is no fault of the database: the data changed.
    if (!s || t.sqlDBCode() != rt::sqlengine::kCodeRefused || (s->refusal.isEmpty() && !s->guarded))
        return std::nullopt;
    return s->refusal.isEmpty() ? rt::Transaction::rowsRefusedText() : s->refusal;
}

void LaterSteps::clear()
{
    m_ranges.clear();
    m_next = 1;
}

} // namespace brix
