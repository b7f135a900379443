/*
 * Implements two edit controls, a plain line and a spin box, whose text is held to an EditMask
 * while it is typed. The text is the only store of the value: reading parses it under the mask,
 * and setting writes the mask's display form back. The line checks typing through a separate
 * validator object, while the spin box answers Qt's validate and fixup calls itself and adds a
 * range. In the spin box a flag tells user changes from those made by code, so that "modified" is
 * raised once per finished edit. Event handlers may delete the spin box, so its event methods
 * check that it still exists after raising one.
 */
#include "runtime/ui/maskededit.h"

#include "runtime/ui/controls_p.h"
#include "runtime/ui/keys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace rt {

using detail::raiseEvent;

namespace {

bool isFieldLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

// The positions a date or time mask gives its characters: each field at the
// width it is typed in ('9'), separators as they are.
QString dateTemplate(const QString& mask)
{
    // "yyyy-mm-dd" becomes "9999-99-99". The widths match those of qtFormat().
    QString out;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (!isFieldLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        int n = 0;
        while (i < mask.size() && mask.at(i).toLower() == c.toLower()) {
            ++n;
            ++i;
        }
        // A single letter still takes two places: "d/m/yy" becomes "99/99/99".
        const int width = c.toLower() == u'y' && n >= 3 ? 4 : 2;
        out += QString(width, QLatin1Char('9'));
    }
    return out;
}

// The same mask as a Qt date-time format ("yyyy-MM-dd", "HH:mm:ss").
QString qtFormat(const QString& mask, bool* hasDate, bool* hasTime)
{
    QString out;
    // The letter m is month or minute by position: month until an hour field has been seen, minute
    // after it. "yyyy-mm-dd hh:mm" becomes "yyyy-MM-dd HH:mm".
    bool afterHour = false;
    *hasDate = *hasTime = false;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask.at(i).toLower();
        if (!isFieldLetter(c)) {
            out += mask.at(i++);
            continue;
        }
        int n = 0;
        while (i < mask.size() && mask.at(i).toLower() == c) {
            ++n;
            ++i;
        }
        switch (c.unicode()) {
        case 'y':
            out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            *hasDate = true;
            break;
        case 'm':
            out += afterHour ? QStringLiteral("mm") : QStringLiteral("MM");
            (afterHour ? *hasTime : *hasDate) = true;
            break;
        case 'd':
            out += QStringLiteral("dd");
            *hasDate = true;
            break;
        case 'h':
            out += QStringLiteral("HH");
            afterHour = *hasTime = true;
            break;
        default: out += QStringLiteral("ss"); *hasTime = true;
        }
    }
    return out;
}

QValidator::State toQt(EditMask::State s)
{
    switch (s) {
    case EditMask::State::Acceptable: return QValidator::Acceptable;
    case EditMask::State::Intermediate: return QValidator::Intermediate;
    default: return QValidator::Invalid;
    }
}

// Reads "1,234.50" as 1234.50, taking commas as grouping only. A lone sign or point is a number
// barely begun, so it gives no value rather than 0.
std::optional<Decimal> numberOf(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    if (t.isEmpty() || t == u"-" || t == u"." || t == u"-.")
        return std::nullopt;
    return Decimal::parse(t);
}

Value valueUnder(const EditMask& mask, const QString& text)
{
    // Half-typed text counts as no value at all: callers get null both for an empty field and for
    // an unfinished one.
    if (text.isEmpty() || mask.check(text) != EditMask::State::Acceptable)
        return {};
    switch (mask.kind()) {
    case EditMask::Kind::Number: {
        const auto d = numberOf(text);
        return d ? Value(*d) : Value();
    }
    case EditMask::Kind::DateTime: {
        bool hasDate = false;
        bool hasTime = false;
        // Only the part of the mask before the first semicolon describes the fields.
        const QString f = qtFormat(mask.mask().section(u';', 0, 0), &hasDate, &hasTime);
        if (hasDate && hasTime)
            return Value(QDateTime::fromString(text, f));
        if (hasDate)
            return Value(QDate::fromString(text, f));
        return Value(QTime::fromString(text, f));
    }
    default: return Value(text);
    }
}

} // namespace

// --- validator ---

MaskValidator::MaskValidator(const EditMask& mask, QObject* parent) : QValidator(parent), m_mask(mask) {}

// Qt lets a validator rewrite the text and caret it is given; this is used to supply separators in
// date and time masks. Under "yyyy-mm-dd", a 5 typed after "2024" arrives as "20245" with the
// caret at 5. Position 4 of the template is the hyphen, so "2024-5" with the caret at 6 is tried
// instead.
QValidator::State MaskValidator::validate(QString& input, int& pos) const
{
    const EditMask::State s = m_mask.check(input);
    if (s != EditMask::State::Invalid || m_mask.kind() != EditMask::Kind::DateTime || pos < 1)
        return toQt(s);
    // A digit typed where the mask has a separator: put the separator in first.
    const QString tmpl = dateTemplate(m_mask.mask().section(u';', 0, 0));
    // The character just typed stands before the caret.
    const int at = pos - 1;
    if (at < tmpl.size() && tmpl.at(at) != u'9' && input.at(at).isDigit()) {
        QString candidate = input;
        candidate.insert(at, tmpl.at(at));
        // Input and caret are changed only once the mask takes the new text; otherwise the key is
        // refused with both as they came.
        if (m_mask.check(candidate) != EditMask::State::Invalid) {
            input = candidate;
            ++pos;
            return toQt(m_mask.check(input));
        }
    }
    return QValidator::Invalid;
}

// --- masked edit ---

MaskedEdit::MaskedEdit(const QString& mask, QWidget* parent) : SingleLineEdit(parent), m_mask(mask)
{
    setSelectOnFocus(true);
    applyMask();
}

void MaskedEdit::applyMask()
{
    if (!m_validator)
        m_validator = new MaskValidator(m_mask, this);
    m_validator->setMask(m_mask);
    // A text mask runs without a validator, so refusesKey() turns nothing down for it.
    setValidator(m_mask.kind() == EditMask::Kind::Text ? nullptr : m_validator);
    if (m_mask.kind() == EditMask::Kind::Number)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MaskedEdit::setMask(const QString& mask)
{
    const bool negative = m_mask.allowsNegative();
    // Has to be read before the mask is replaced, as the old text parses only under the old mask.
    // Text that was unfinished reads as null and is cleared by setValue() below.
    const Value v = value();
    m_mask = EditMask(mask, negative);
    applyMask();
    setValue(v);
}

void MaskedEdit::setAllowNegative(bool on)
{
    m_mask.setAllowNegative(on);
    applyMask();
}

Value MaskedEdit::value() const { return valueUnder(m_mask, text()); }

// Empty and unfinished text count as 0 here; value() tells them apart from a typed 0.
Decimal MaskedEdit::decimal() const
{
    const Value v = value();
    return v.isNull() ? Decimal(0) : v.toDecimal();
}

void MaskedEdit::setValue(const Value& value) { setText(value.isNull() ? QString() : m_mask.display(value)); }

void MaskedEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving shows a number in the mask's picture ("1234.5" -> "1,234.50");
    // what the user changed still counts as changed.
    if (m_mask.kind() == EditMask::Kind::Number && event->reason() != Qt::PopupFocusReason) {
        const Value v = value();
        if (!v.isNull()) {
            // setText() resets the line's modified flag, so it is saved and put back.
            const bool changed = isModified();
            const QString shown = m_mask.display(v);
            if (shown != text() && m_mask.check(shown) != EditMask::State::Invalid) {
                setText(shown);
                setModified(changed);
            }
        }
    }
    SingleLineEdit::focusOutEvent(event);
}

// --- spin ---

MaskedSpinEdit::MaskedSpinEdit(const QString& mask, QWidget* parent) : QAbstractSpinBox(parent), m_mask(mask)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited comes only from the user's editing, not from setText(), so values shown by code
    // do not set the flag.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_userChanged = true; });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { raiseModified(); });
}

void MaskedSpinEdit::setMask(const QString& mask)
{
    const Value v = value();
    m_mask = EditMask(mask, m_mask.allowsNegative());
    setValue(v);
}

// Takes "0~100" as 0 to 100. Anything but two numbers in rising or equal order returns false and
// leaves the range as it was.
bool MaskedSpinEdit::setSpinRange(const QString& range)
{
    const QStringList parts = range.split(QLatin1Char('~'));
    if (parts.size() != 2)
        return false;
    const auto lo = Decimal::parse(parts.at(0).trimmed());
    const auto hi = Decimal::parse(parts.at(1).trimmed());
    if (!lo || !hi || *hi < *lo)
        return false;
    setSpinRange(*lo, *hi);
    return true;
}

// Callers must pass min not above max, since stepBy() and fixup() hand both to std::clamp, which
// requires it. The text in view is not adjusted to the new range.
void MaskedSpinEdit::setSpinRange(const Decimal& min, const Decimal& max)
{
    m_min = min;
    m_max = max;
    if (min < Decimal(0))
        m_mask.setAllowNegative(true);
}

QString MaskedSpinEdit::text() const { return lineEdit()->text(); }

Value MaskedSpinEdit::value() const { return valueUnder(m_mask, text()); }

Decimal MaskedSpinEdit::decimal() const
{
    const Value v = value();
    return v.isNull() ? Decimal(0) : v.toDecimal();
}

void MaskedSpinEdit::show(const Decimal& value) { lineEdit()->setText(m_mask.display(Value(value))); }

void MaskedSpinEdit::setValue(const Value& value)
{
    // Above 0 while code sets the value, so that a step taken meanwhile is not counted as the
    // user's. A count, unlike a flag, survives nested calls.
    ++m_codeSets;
    if (value.isNull())
        lineEdit()->clear();
    else
        show(value.toDecimal());
    m_userChanged = false;
    --m_codeSets;
}

void MaskedSpinEdit::stepBy(int steps)
{
    const Value v = value();
    // An empty field steps from the minimum: with range 0 to 10 and step 1, one step up shows 1
    // and one step down stays at 0.
    Decimal next = (v.isNull() ? m_min : v.toDecimal()) + m_step * Decimal(steps);
    next = std::clamp(next, m_min, m_max);
    show(next);
    // show() uses setText(), which sends no textEdited, so the change is marked by hand.
    // "modified" waits until the edit ends.
    if (m_codeSets == 0)
        m_userChanged = true;
    if (hasFocus())
        lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled MaskedSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    const Value v = value();
    // With no value yet, either direction gives one, as stepBy() starts from the minimum.
    if (v.isNull())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (v.toDecimal() < m_max)
        e |= StepUpEnabled;
    if (v.toDecimal() > m_min)
        e |= StepDownEnabled;
    return e;
}

QValidator::State MaskedSpinEdit::validate(QString& input, int& pos) const
{
    const EditMask::State s = m_mask.check(input);
    if (s != EditMask::State::Acceptable || input.isEmpty())
        return toQt(s);
    // Out of range can still become right by typing on (1 on the way to 10).
    const auto d = numberOf(input);
    // Too large a number is let through as well: with range 10 to 100, "500" can be typed and
    // fixup() brings it to 100.
    if (d && (*d < m_min || *d > m_max))
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

// Qt calls this when an edit ends on text that is not acceptable. With range 10 to 100, "5"
// becomes 10 in the mask's picture; text without a number is left alone.
void MaskedSpinEdit::fixup(QString& input) const
{
    const auto d = numberOf(input);
    if (!d)
        return;
    input = m_mask.display(Value(std::clamp(*d, m_min, m_max)));
}

void MaskedSpinEdit::raiseModified()
{
    if (!m_userChanged)
        return;
    // Cleared before the handler runs, so that leaving the field, which can get here twice, raises
    // the event once.
    m_userChanged = false;
    if (onModified)
        raiseEvent(this, "modified", onModified);
}

void MaskedSpinEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusInEvent(event);
    if (m_selectOnFocus)
        lineEdit()->selectAll();
    if (onGetFocus)
        raiseEvent(this, "getfocus", onGetFocus);
}

void MaskedSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // The base class can emit editingFinished, whose "modified" handler may delete this control.
    QPointer<MaskedSpinEdit> self(this);
    QAbstractSpinBox::focusOutEvent(event); // fixes the text up, ends the edit
    if (!self)
        return;
    // Opening a popup such as a context menu does not count as leaving. After a real exit this
    // does nothing if editingFinished has already reported the change.
    if (event->reason() != Qt::PopupFocusReason)
        raiseModified();
    if (self && onLoseFocus)
        raiseEvent(this, "losefocus", onLoseFocus);
}

void MaskedSpinEdit::keyPressEvent(QKeyEvent* event)
{
    if (onKey) {
        const int code = virtualKeyCode(event);
        const int flags = keyFlags(event->modifiers());
        QPointer<MaskedSpinEdit> self(this);
        raiseEvent(this, "ue_key", [&] { onKey(code, flags); });
        if (!self)
            return;
    }
    if (refusesKey(lineEdit(), event)) {
        // Accepted, so that the refused key does not travel on to the parent widget.
        event->accept();
        beep();
        return;
    }
    // Kept to tell whether this key changed the text: in an already full field, a key that alters
    // nothing must not move the focus on.
    const QString before = text();
    QAbstractSpinBox::keyPressEvent(event);
    if (m_autoSkip && !event->text().isEmpty() && text() != before && m_mask.isFull(text()))
        focusNextChild();
}

} // namespace rt
