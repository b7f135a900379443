#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>

namespace rt {

// An edit mask of a masked edit or a grid column: what may be typed, and how
// a value shows under it.
// Number masks ("###", "###,###,##0.00", "##.00######"): one digit per
// '#' or '0' before the point (at least one), one point where the mask has
// one and at most the mask's decimals after it, ',' between integer digits
// where the mask groups, a leading '-' only where negatives are allowed
// (the option, or a second ';' section in the mask).
// Date and time masks ("yyyy-mm-dd", "hh:mm:ss"): fixed positions, two digits
// per field (four for a year of three or more letters), the mask's
// separators typed as they are.
// Any other mask restricts nothing.
class EditMask {
public:
    enum class Kind { Number, DateTime, Text };
    // Acceptable: the text can stand as it is (the empty text stands for
    // null). Intermediate: not yet, but typing on can make it acceptable.
    enum class State { Invalid, Intermediate, Acceptable };

    explicit EditMask(const QString& mask, bool allowNegative = false);

    const QString& mask() const { return m_mask; }
    Kind kind() const { return m_kind; }
    bool allowsNegative() const { return m_allowNegative; }
    void setAllowNegative(bool on) { m_allowNegative = on || m_negativeSection; }
    // Number masks: digits allowed before and after the point.
    int integerDigits() const { return m_intDigits; }
    int decimals() const { return m_decimals; }

    State check(const QString& text) const;
    bool isAcceptable(const QString& text) const { return check(text) == State::Acceptable; }
    // Every place of the mask typed: a number's integer places and its
    // decimals ("123.4" under "##0.#"), each field of a date. A text mask is
    // never full.
    bool isFull(const QString& text) const;

    // The text a value shows under the mask ("" for null).
    QString display(const Value& value) const;

private:
    struct Slot {
        QChar field; // 'y', 'm', 'd', 'h', 'n' (minutes), 's'; null for a separator
        QChar literal;
        int group = 0; // which field of the mask
        int width = 0; // digits of its field
    };

    State checkNumber(const QString& text) const;
    State checkDateTime(const QString& text) const;

    QString m_mask;
    QString m_display; // the picture values are shown with
    Kind m_kind = Kind::Text;
    bool m_allowNegative = false;
    bool m_negativeSection = false;
    bool m_hasPoint = false;
    bool m_grouping = false;
    int m_intDigits = 0;
    int m_decimals = 0;
    QList<Slot> m_slots;
};

} // namespace rt
