/*
 * Turns a mask into rules for what may be typed and into a picture for showing values. The
 * constructor does the parsing once: a number mask becomes digit limits and flags, a date mask
 * becomes one slot per character to type. check() then sends the text to the routine for the
 * mask's kind, and isFull() builds on its answer. display() leaves the rendering to format(),
 * using the picture the constructor prepared.
 */
#include "runtime/core/editmask.h"

#include "runtime/core/format.h"

#include <QDate>
#include <algorithm>

namespace rt {

namespace {

bool isDateLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

struct FieldRange {
    int lo;
    int hi;
};

// Inclusive limits of a finished field. Only a year depends on its width: four digits exclude the
// year 0000, while two digits may be 00.
FieldRange rangeOf(QChar field, int width)
{
    switch (field.unicode()) {
    case 'y': return width >= 4 ? FieldRange{1, 9999} : FieldRange{0, 99};
    case 'm': return {1, 12};
    case 'd': return {1, 31};
    case 'h': return {0, 23};
    default: // minutes, seconds
        return {0, 59};
    }
}

// The value 10^n, and 1 for n of zero or less, so a fully typed field is scaled by 1.
int pow10(int n)
{
    int r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

EditMask::EditMask(const QString& mask, bool allowNegative) : m_mask(mask)
{
    const QString first = mask.section(u';', 0, 0);
    // Must be known before setAllowNegative() runs at the end, which combines it with the caller's
    // option.
    m_negativeSection = mask.contains(u';');

    int intDigits = 0;
    int decimals = 0;
    bool point = false;
    bool grouping = false;
    for (QChar c : first) {
        if (c == u'#' || c == u'0')
            ++(point ? decimals : intDigits);
        else if (c == u'.' && !point)
            point = true;
        else if (c == u',' && !point && intDigits > 0)
            grouping = true;
    }
    // One digit place is enough to make a number mask, even when the mask also contains date
    // letters.
    if (intDigits + decimals > 0) {
        m_kind = Kind::Number;
        m_intDigits = intDigits;
        m_decimals = decimals;
        m_hasPoint = point;
        m_grouping = grouping;
        // The whole mask is kept, not just the first section, so that format() can still use the
        // sections for negative and zero values.
        m_display = mask;
    } else if (std::any_of(first.cbegin(), first.cend(), isDateLetter)) {
        m_kind = Kind::DateTime;
        // Fields of fixed width, so that each typed character has its place.
        struct Run {
            QChar letter; // null for a separator
            int count;
            QChar separator;
        };
        QList<Run> runs;
        for (qsizetype i = 0; i < first.size(); ++i) {
            const QChar c = first.at(i);
            if (!isDateLetter(c)) {
                runs.append({QChar(), 0, c});
                continue;
            }
            const QChar l = c.toLower();
            int count = 1;
            while (i + 1 < first.size() && first.at(i + 1).toLower() == l) {
                ++count;
                ++i;
            }
            runs.append({l, count, QChar()});
        }
        for (qsizetype r = 0; r < runs.size(); ++r) {
            if (runs[r].letter.isNull())
                continue;
            // Separators have a null letter, so both searches pass over them. In "yyyy-mm-dd
            // hh:mm" the first "mm" has y and d as neighbours and stays a month; the second
            // follows h and becomes minutes.
            if (runs[r].letter == u'm') {
                // Minutes after an hour or before seconds, as in display formats.
                QChar prev, next;
                for (qsizetype j = r - 1; j >= 0 && prev.isNull(); --j)
                    prev = runs[j].letter;
                for (qsizetype j = r + 1; j < runs.size() && next.isNull(); ++j)
                    next = runs[j].letter;
                if (prev == u'h' || next == u's')
                    runs[r].letter = u'n';
            }
            // "d.m.yyy" is therefore typed as two digits, two digits and four digits.
            runs[r].count = (runs[r].letter == u'y' && runs[r].count >= 3) ? 4 : 2;
        }
        // The display picture spells every field at its typed width.
        int group = 0;
        for (const Run& run : runs) {
            if (run.letter.isNull()) {
                m_slots.append({QChar(), run.separator, 0, 0});
                // The backslash makes format() take the separator literally, even a character such
                // as ';' that would otherwise split the picture.
                m_display += u'\\';
                m_display += run.separator;
                continue;
            }
            // One slot per character keeps text position i and m_slots[i] in step; checkDateTime()
            // relies on this.
            for (int k = 0; k < run.count; ++k)
                m_slots.append({run.letter, QChar(), group, run.count});
            // Minutes go back to 'm' because format() works them out itself and would print an 'n'
            // as plain text.
            m_display += QString(run.count, run.letter == u'n' ? QChar(u'm') : run.letter);
            ++group;
        }
    }
    setAllowNegative(allowNegative);
}

EditMask::State EditMask::check(const QString& text) const
{
    switch (m_kind) {
    case Kind::Number: return checkNumber(text);
    case Kind::DateTime: return checkDateTime(text);
    case Kind::Text: break;
    }
    return State::Acceptable;
}

// Acceptable is not enough here: "5" is acceptable under "##0.#" but not full, since that takes
// three integer digits and one decimal.
bool EditMask::isFull(const QString& text) const
{
    if (check(text) != State::Acceptable || text.trimmed().isEmpty())
        return false;
    switch (m_kind) {
    case Kind::Number: {
        int integer = 0, fraction = 0;
        bool point = false;
        for (const QChar c : text) {
            if (c == u'.')
                point = true;
            else if (c.isDigit())
                ++(point ? fraction : integer);
        }
        return integer >= std::max(m_intDigits, 1) && fraction >= m_decimals;
    }
    case Kind::DateTime: return text.size() == m_slots.size();
    case Kind::Text: break;
    }
    return false;
}

// Judges the text after each keystroke. Commas are checked for their neighbours only, not for
// their place: "1,2" passes under a grouping mask with two or more integer places.
EditMask::State EditMask::checkNumber(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return State::Acceptable;
    qsizetype i = 0;
    if (t.at(0) == u'-') {
        if (!m_allowNegative)
            return State::Invalid;
        i = 1;
    }
    // A mask without integer places still takes the one digit of "0.50".
    const int maxInt = std::max(m_intDigits, 1);
    int intCount = 0;
    int fracCount = 0;
    bool seenPoint = false;
    bool lastComma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            if (seenPoint) {
                if (++fracCount > m_decimals)
                    return State::Invalid;
            } else if (++intCount > maxInt) {
                return State::Invalid;
            }
            lastComma = false;
        } else if (c == u'.') {
            if (seenPoint || !m_hasPoint)
                return State::Invalid;
            seenPoint = true;
        } else if (c == u',') {
            if (!m_grouping || seenPoint || intCount == 0 || lastComma)
                return State::Invalid;
            lastComma = true;
        } else {
            return State::Invalid;
        }
    }
    // A lone "-" or "." and a trailing comma still wait for a digit. "5." is already acceptable
    // where the mask has a point.
    if ((intCount == 0 && fracCount == 0) || lastComma)
        return State::Intermediate;
    return State::Acceptable;
}

EditMask::State EditMask::checkDateTime(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return State::Acceptable;
    // Also keeps the index into m_slots within bounds in the loop below.
    if (text.size() > m_slots.size())
        return State::Invalid;

    struct Typed {
        QChar field;
        int width = 0;
        int value = 0;
        int digits = 0;
    };
    QList<Typed> groups;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Slot& s = m_slots.at(i);
        const QChar c = text.at(i);
        if (s.field.isNull()) {
            if (c != s.literal)
                return State::Invalid;
            continue;
        }
        if (c < u'0' || c > u'9')
            return State::Invalid;
        // Fields are numbered from left to right, so the list grows by one as typing reaches the
        // next field.
        if (s.group >= groups.size())
            groups.resize(s.group + 1);
        Typed& g = groups[s.group];
        g.field = s.field;
        g.width = s.width;
        g.value = g.value * 10 + (c.unicode() - '0');
        ++g.digits;
    }

    // Each field, as far as typed, must still be able to end in range.
    int year = -1, month = -1, day = -1;
    for (const Typed& g : groups) {
        if (g.digits == 0)
            continue;
        // The missing digits are taken as all 0 and then as all 9. A month typed as "1" can become
        // 10 to 19, which meets 1 to 12, so it stands; "2" can only become 20 to 29 and is
        // rejected at once.
        const FieldRange r = rangeOf(g.field, g.width);
        const int scale = pow10(g.width - g.digits);
        const int lowest = g.value * scale;
        const int highest = (g.value + 1) * scale - 1;
        if (highest < r.lo || lowest > r.hi)
            return State::Invalid;
        // Only finished fields enter the calendar test. Under "dd.mm.yyyy", "31.0" still passes,
        // "31.02" fails on the last month digit, and "29.02.2023" fails on the last year digit. A
        // two-digit year counts from 2000.
        if (g.digits == g.width) {
            if (g.field == u'y')
                year = g.width >= 4 ? g.value : 2000 + g.value;
            else if (g.field == u'm')
                month = g.value;
            else if (g.field == u'd')
                day = g.value;
        }
    }
    // Without a year (yet), a leap year lets 29 February through.
    if (month > 0 && day > 0 && !QDate::isValid(year > 0 ? year : 2000, month, day))
        return State::Invalid;
    const bool complete = text.size() == m_slots.size();
    return complete ? State::Acceptable : State::Intermediate;
}

// Null is answered here, so a fourth section in a number mask, which format() would show for null,
// has no effect.
QString EditMask::display(const Value& value) const
{
    if (value.isNull())
        return QString();
    if (m_kind == Kind::Text)
        return value.toString();
    return format(value, m_display);
}

} // namespace rt
