/*
 * Renders a value as text under a display picture of up to four sections: positive, negative, zero
 * and null. format() calls formatChecked(), which sends numbers to formatNumber() and dates and
 * times to formatTemporal(); a text value is first read as the kind of value the picture asks for.
 * Those routines return nullopt when value and picture do not go together, and the value's own
 * text is shown instead. Numbers are rounded as a magnitude first and laid out over the section's
 * placeholders afterwards.
 */
#include "runtime/core/format.h"

#include "runtime/core/decimal.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace rt {

namespace {

// ---------------------------------------------------------------------------
// Picture text

// Splits at ';' outside quotes and escapes; a fifth section and beyond are
// ignored.
QStringList splitSections(const QString& picture)
{
    QStringList sections;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        if (c == u'"') {
            // Quotes stay in the section text, and escapes below stay with their backslash,
            // because the section parsers resolve them later. Dropping them here would turn a
            // quoted "0" into a placeholder.
            quoted = !quoted;
        } else if (c == u'\\' && !quoted && i + 1 < picture.size()) {
            cur += c;
            cur += picture.at(++i);
            continue;
        } else if (c == u';' && !quoted) {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // Added even when empty, so the result has at least one section and callers take the first
    // without a check.
    sections << cur;
    return sections.mid(0, 4);
}

// A section's text with quotes and escapes resolved, for sections that only
// show text (the null section, a negative or zero section without digits).
QString literalText(const QString& section)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' && !quoted && i + 1 < section.size())
            out += section.at(++i);
        else
            out += c;
    }
    // A section of blanks stands for an empty cell.
    return out.trimmed().isEmpty() ? QString() : out;
}

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// The general text: shortest exact numbers, ISO dates, texts as they are.
QString generalText(const Value& v)
{
    if (v.type() == Type::Decimal)
        return v.asDecimal().toShortString();
    return v.toString();
}

// ---------------------------------------------------------------------------
// Number pictures

struct NumberSection {
    // Literal is text to copy, Zero a place that is always filled, Hash a place shown only when
    // needed, and Point the decimal point.
    enum Kind { Literal, Zero, Hash, Point };
    struct Token {
        Kind kind;
        QString text; // Literal only
        bool fraction = false;
    };
    QList<Token> tokens;
    bool grouping = false;
    bool percent = false;
    int intPlaceholders = 0;
    int decimals = 0;
    bool hasPoint = false;

    bool hasPlaceholders() const { return intPlaceholders > 0 || decimals > 0; }
};

// Breaks a section into tokens and counts its places. "#,##0.00" gives four integer places, two
// decimals and grouping. Decimals are counted only after a point, so a section with decimals has a
// Point token; renderNumber() depends on that.
NumberSection parseNumberSection(const QString& s)
{
    NumberSection sec;
    auto literal = [&sec](const QString& t) {
        if (!sec.tokens.isEmpty() && sec.tokens.last().kind == NumberSection::Literal)
            sec.tokens.last().text += t;
        else
            sec.tokens.append({NumberSection::Literal, t, sec.hasPoint});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"') {
            // A quote that is never closed runs to the end of the section.
            const qsizetype end = s.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            literal(s.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(QString(s.at(++i)));
        } else if (c == u'0' || c == u'#') {
            sec.tokens.append({c == u'0' ? NumberSection::Zero : NumberSection::Hash, {}, sec.hasPoint});
            if (sec.hasPoint)
                ++sec.decimals;
            else
                ++sec.intPlaceholders;
        } else if (c == u'.' && !sec.hasPoint) {
            sec.hasPoint = true;
            sec.tokens.append({NumberSection::Point, {}, false});
        } else if (c == u',' && !sec.hasPoint && sec.intPlaceholders > 0) {
            // The comma only switches grouping on and leaves no token; renderNumber() places the
            // commas itself. Before the first integer place or after the point it is ordinary
            // text.
            sec.grouping = true;
        } else {
            // The sign is both a flag, which multiplies the value by 100, and text to print. A
            // quoted or escaped '%' is taken by the branches above and only printed.
            if (c == u'%')
                sec.percent = true;
            literal(QString(c));
        }
    }
    return sec;
}

// intDigits: the rounded integer part without leading zeros ("" for zero);
// fracDigits: exactly sec.decimals digits.
QString renderNumber(const NumberSection& sec, const QString& intDigits, const QString& fracDigits)
{
    const int n = sec.tokens.size();

    // Integer placeholders take digits from the right; the leftmost takes
    // whatever is left over, so the integer part is never cut.
    QList<QString> intOut(n);
    int firstInt = -1;
    for (int i = 0; i < n; ++i) {
        const auto& t = sec.tokens[i];
        if (!t.fraction && (t.kind == NumberSection::Zero || t.kind == NumberSection::Hash)) {
            firstInt = i;
            break;
        }
    }
    // Counts the digits not yet handed out. For 1234567 under "#,##0" the three right places take
    // 7, 6 and 5, and the leftmost takes "1234".
    qsizetype left = intDigits.size();
    for (int i = n - 1; i >= 0; --i) {
        const auto& t = sec.tokens[i];
        if (t.fraction || (t.kind != NumberSection::Zero && t.kind != NumberSection::Hash))
            continue;
        if (left > 0) {
            if (i == firstInt) {
                intOut[i] = intDigits.left(left);
                left = 0;
            } else {
                intOut[i] = intDigits.at(--left);
            }
        } else if (t.kind == NumberSection::Zero) {
            // The digits have run out, so a '0' pads: 5 under "000" gives "005". A '#' keeps its
            // empty string.
            intOut[i] = QStringLiteral("0");
        }
    }
    // No integer placeholder at all: the digits go before the point.
    QString orphan = firstInt < 0 ? intDigits : QString();

    // Padding zeros count as digits too, so grouping covers them: 5 under "0,000" gives "0,005".
    qsizetype totalIntDigits = orphan.size();
    for (const QString& s : intOut)
        totalIntDigits += s.size();

    // '#' decimals drop their trailing zeros; a '0' decimal stops that.
    QList<bool> showFrac(sec.decimals, true);
    {
        // k is the index of the decimal belonging to token i, walking from the right. With digits
        // "500" under "0.0##" the last two are dropped and the '0' place ends the walk, leaving
        // ".5".
        int k = sec.decimals - 1;
        for (int i = n - 1; i >= 0 && k >= 0; --i) {
            const auto& t = sec.tokens[i];
            if (!t.fraction || (t.kind != NumberSection::Zero && t.kind != NumberSection::Hash))
                continue;
            if (t.kind == NumberSection::Hash && fracDigits.at(k) == u'0')
                showFrac[k--] = false;
            else
                break;
        }
    }

    // Decimals that are all optional and all dropped take their point with
    // them: 10 under "#,##0.##" is "10", not "10.".
    const bool showPoint = sec.decimals == 0 || showFrac.contains(true);

    QString out;
    qsizetype intDone = 0;
    // Writes integer digits and adds a comma wherever a multiple of three digits remains. The
    // count runs on across calls, so it does not restart at each placeholder or at literal text
    // between them.
    auto putIntDigits = [&](const QString& digits) {
        for (QChar d : digits) {
            out += d;
            ++intDone;
            const qsizetype fromRight = totalIntDigits - intDone;
            if (sec.grouping && fromRight > 0 && fromRight % 3 == 0)
                out += u',';
        }
    };
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const auto& t = sec.tokens[i];
        switch (t.kind) {
        case NumberSection::Literal: out += t.text; break;
        case NumberSection::Point:
            // Under ".00" the value 12.5 has no integer place, so its "12" is written here, giving
            // "12.50". It gets no commas, since grouping needs an integer place before the comma.
            putIntDigits(orphan);
            // A picture such as "0." has no decimals to drop and keeps its point.
            if (showPoint)
                out += u'.';
            break;
        case NumberSection::Zero:
        case NumberSection::Hash:
            if (t.fraction) {
                if (showFrac[k])
                    out += fracDigits.at(k);
                // Advances for hidden decimals as well, to keep k in line with the digits of
                // fracDigits.
                ++k;
            } else {
                putIntDigits(intOut[i]);
            }
            break;
        }
    }
    return out;
}

// The magnitude of a number, rounded to a section's decimals.
struct Rounded {
    QString intDigits;  // without leading zeros; "" for a zero integer part
    QString fracDigits; // exactly `decimals` digits
    bool isZero = true;
};

std::optional<Rounded> roundDecimal(Decimal d, int decimals, bool percent)
{
    // The sign is left to formatNumber(). Removing trailing zeros makes the scale count only
    // decimals that matter, which the rounding test below goes by.
    d = d.abs().normalized();
    // Scaled before rounding, so that the decimals apply to the percentage: 0.125 under "0.0%"
    // becomes 12.5, not 10.0. A product that does not fit throws, and format() catches it.
    if (percent)
        d = (d * Decimal(100)).normalized();
    // Round only where the value has more decimals than the picture; padding
    // a large value to many decimals could not be held.
    const Decimal r = d.scale() > decimals ? d.round(decimals) : d;
    Rounded out;
    out.isZero = r.isZero();
    const QString text = r.toString();
    const qsizetype dot = text.indexOf(u'.');
    QString ip = dot < 0 ? text : text.left(dot);
    const QString fp = dot < 0 ? QString() : text.mid(dot + 1);
    // "0.50" leaves an empty integer part. Whether a 0 is shown is then up to the placeholders.
    while (ip.startsWith(u'0'))
        ip.remove(0, 1);
    out.intDigits = ip;
    // Pads with zeros, or cuts, to exactly the section's decimals: 2.5 under "0.00" gives "50".
    // renderNumber() indexes these digits without a check.
    out.fracDigits = fp.leftJustified(decimals, u'0', true);
    return out;
}

// Doubles beyond what a decimal holds are rounded by the C library; every
// other number goes through Decimal.
std::optional<Rounded> roundHugeDouble(double v, int decimals, bool percent)
{
    double a = std::fabs(v) * (percent ? 100.0 : 1.0);
    // Multiplying by 100 for a percent picture can overflow to infinity; the value is then shown
    // as its plain text.
    if (!std::isfinite(a))
        return std::nullopt;
    // At most 30 decimals are asked for, and any further places are filled with zeros below.
    // Doubles of the size that gets here have no fractional part, so nothing is lost.
    const QString text = QString::number(a, 'f', std::min(decimals, 30));
    Rounded out;
    const qsizetype dot = text.indexOf(u'.');
    QString ip = dot < 0 ? text : text.left(dot);
    QString fp = dot < 0 ? QString() : text.mid(dot + 1);
    while (ip.startsWith(u'0'))
        ip.remove(0, 1);
    out.intDigits = ip;
    out.fracDigits = fp.leftJustified(decimals, u'0', true);
    out.isZero = ip.isEmpty() && std::all_of(fp.cbegin(), fp.cend(), [](QChar c) { return c == u'0'; });
    return out;
}

// Either dec is set or huge holds the value. The sign is that of the unrounded value and selects
// the section.
struct Number {
    int sign = 0;
    std::optional<Decimal> dec;
    double huge = 0; // when dec is empty
};

std::optional<Number> toNumber(const Value& v)
{
    Number n;
    if (v.type() == Type::Long) {
        n.dec = Decimal(v.asLong());
    } else if (v.type() == Type::Decimal) {
        n.dec = v.asDecimal();
    } else if (v.type() == Type::Double) {
        const double d = v.asDouble();
        // Tested before the conversion, because Decimal::fromDouble() would turn NaN and
        // infinities into 0.
        if (!std::isfinite(d))
            return std::nullopt;
        // From 1e20 in magnitude the value stays a double and later goes to roundHugeDouble(). The
        // sign is set here because the line after the branches reads it from dec.
        if (std::fabs(d) >= 1e20) {
            n.huge = d;
            n.sign = d > 0 ? 1 : -1;
            return n;
        }
        n.dec = Decimal::fromDouble(d);
    } else {
        return std::nullopt;
    }
    n.sign = n.dec->sign();
    return n;
}

// Takes the section as well as the number, since decimals and percent can differ between sections.
// The section must therefore be chosen before rounding.
std::optional<Rounded> roundNumber(const Number& n, const NumberSection& sec)
{
    if (n.dec)
        return roundDecimal(*n.dec, sec.decimals, sec.percent);
    return roundHugeDouble(n.huge, sec.decimals, sec.percent);
}

// Chooses the section by the sign of the value before rounding, then rounds and lays out the
// digits with that section's own settings.
std::optional<QString> formatNumber(const Value& v, const QString& picture)
{
    const std::optional<Number> num = toNumber(v);
    if (!num)
        return std::nullopt;
    const QStringList sections = splitSections(picture);
    const NumberSection positive = parseNumberSection(sections[0]);
    // Without digit places in the first section the picture is not a number picture, whatever the
    // later sections hold.
    if (!positive.hasPlaceholders())
        return std::nullopt;

    // Zero has no integer digits, so the placeholders decide what is seen: "0.00" under
    // "#,##0.00", but an empty text under "#.##".
    auto zeroIn = [](const NumberSection& sec) { return renderNumber(sec, QString(), QString(sec.decimals, u'0')); };

    if (num->sign == 0) {
        // With fewer than three sections zero uses the positive one. A third section without digit
        // places is shown as text, for example a dash.
        if (sections.size() >= 3) {
            const NumberSection zero = parseNumberSection(sections[2]);
            return zero.hasPlaceholders() ? zeroIn(zero) : literalText(sections[2]);
        }
        return zeroIn(positive);
    }

    // A small positive value stays in this section even when it rounds to zero: 0.001 under
    // "0.00;(0.00);none" shows "0.00", not "none".
    if (num->sign > 0) {
        const auto r = roundNumber(*num, positive);
        if (!r)
            return std::nullopt;
        return renderNumber(positive, r->intDigits, r->fracDigits);
    }

    // Negative. The own section carries its sign; otherwise a '-' leads.
    // A value that rounds to zero shows as zero, never as "-0.00".
    if (sections.size() >= 2) {
        // No '-' is added on this path: -5 under "0.00;(0.00)" gives "(5.00)". A section without
        // digit places shows its text for negative values of any size.
        const NumberSection negative = parseNumberSection(sections[1]);
        if (!negative.hasPlaceholders())
            return literalText(sections[1]);
        const auto r = roundNumber(*num, negative);
        if (!r)
            return std::nullopt;
        if (r->isZero)
            return zeroIn(positive);
        return renderNumber(negative, r->intDigits, r->fracDigits);
    }
    const auto r = roundNumber(*num, positive);
    if (!r)
        return std::nullopt;
    if (r->isZero)
        return zeroIn(positive);
    // The sign goes before the whole result, literal text included: -5 under "$0" gives "-$5".
    return QStringLiteral("-") + renderNumber(positive, r->intDigits, r->fracDigits);
}

// ---------------------------------------------------------------------------
// Date and time pictures

// [shortdate] and [time] stand for fixed pictures of ours.
QString expandKeywords(QString picture)
{
    // Must happen before the picture is parsed, because the keywords contain date letters
    // themselves: the s, h and d of "shortdate" would be read as fields.
    picture.replace(QStringLiteral("[shortdate]"), QStringLiteral("yyyy-mm-dd"), Qt::CaseInsensitive);
    picture.replace(QStringLiteral("[time]"), QStringLiteral("hh:mm:ss"), Qt::CaseInsensitive);
    return picture;
}

struct DateToken {
    QChar letter; // 'y', 'm', 'n' (minutes), 'd', 'h', 's'; null for literal text
    int count = 0;
    QString text;
};

bool isDateLetter(QChar c)
{
    const QChar l = c.toLower();
    return l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's';
}

// Splits a picture into runs of one date letter, whatever their case, and literal text between
// them. The minutes rule needs both neighbours of a run, so it is applied in a second pass.
QList<DateToken> parseDatePicture(const QString& s)
{
    QList<DateToken> tokens;
    auto literal = [&tokens](const QString& t) {
        if (!tokens.isEmpty() && tokens.last().letter.isNull())
            tokens.last().text += t;
        else
            tokens.append({QChar(), 0, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? s.size() : end;
            literal(s.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(QString(s.at(++i)));
        } else if (isDateLetter(c)) {
            const QChar l = c.toLower();
            int count = 1;
            while (i + 1 < s.size() && s.at(i + 1).toLower() == l) {
                ++count;
                ++i;
            }
            tokens.append({l, count, {}});
        } else {
            literal(QString(c));
        }
    }
    // "m" right after an hour or right before seconds is minutes.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Literal text is skipped in both directions. In "mm:ss" the next field is s, so the run
        // means minutes; in "yyyy/mm" there is no h before it and no s after it, so it stays a
        // month.
        if (tokens[i].letter != u'm')
            continue;
        QChar prev, next;
        for (qsizetype j = i - 1; j >= 0; --j)
            if (!tokens[j].letter.isNull()) {
                prev = tokens[j].letter;
                break;
            }
        for (qsizetype j = i + 1; j < tokens.size(); ++j)
            if (!tokens[j].letter.isNull()) {
                next = tokens[j].letter;
                break;
            }
        if (prev == u'h' || next == u's')
            tokens[i].letter = u'n';
    }
    return tokens;
}

bool hasDateTokens(const QList<DateToken>& tokens)
{
    for (const auto& t : tokens)
        if (!t.letter.isNull())
            return true;
    return false;
}

// Two or more letters pad to two digits: March is "3" under "m" and "03" under "mm" or "mmm", as
// there are no month names. Three or more letters of the year give four digits, fewer give two, so
// 1905 is "05" under "yy".
QString renderDate(const QList<DateToken>& tokens, QDate d, QTime t)
{
    auto num = [](int v, int count) {
        return count >= 2 ? QString::number(v).rightJustified(2, u'0') : QString::number(v);
    };
    QString out;
    for (const auto& tok : tokens) {
        switch (tok.letter.unicode()) {
        case 0: out += tok.text; break;
        case 'y':
            out += tok.count >= 3 ? QString::number(d.year()).rightJustified(4, u'0')
                                  : QString::number(d.year() % 100).rightJustified(2, u'0');
            break;
        case 'm': out += num(d.month(), tok.count); break;
        case 'd': out += num(d.day(), tok.count); break;
        case 'h': out += num(t.hour(), tok.count); break;
        case 'n': out += num(t.minute(), tok.count); break;
        case 's': out += num(t.second(), tok.count); break;
        }
    }
    return out;
}

// A time alone shows the runtime's base date where a picture asks for one.
const QDate kBaseDate(1900, 1, 1);

// Uses the first section only. A picture without date letters gives nullopt, so that the caller
// falls back to the value's own text.
std::optional<QString> formatTemporal(const Value& v, const QString& picture)
{
    const QList<DateToken> tokens = parseDatePicture(expandKeywords(splitSections(picture).first()));
    if (!hasDateTokens(tokens))
        return std::nullopt;
    switch (v.type()) {
    // A date alone is shown with midnight where the picture has time fields.
    case Type::Date: return renderDate(tokens, v.asDate(), QTime(0, 0));
    case Type::Time: return renderDate(tokens, kBaseDate, v.asTime());
    case Type::DateTime: return renderDate(tokens, v.asDateTime().date(), v.asDateTime().time());
    default: return std::nullopt;
    }
}

// Which kind of value a picture asks for, to read a text value by.
enum class PictureKind { Number, Temporal, Other };

PictureKind pictureKind(const QString& picture)
{
    // Digit places are looked for before date letters, so a picture with both counts as a number
    // picture. Later sections have no say.
    const QString first = splitSections(picture).first();
    if (parseNumberSection(first).hasPlaceholders())
        return PictureKind::Number;
    if (hasDateTokens(parseDatePicture(expandKeywords(first))))
        return PictureKind::Temporal;
    return PictureKind::Other;
}

// The separators in the text decide what it is read as: '-' or '/' for a date, ':' for a time,
// both for a date with time. Text with none of them, or that does not convert to a valid value,
// gives nullopt.
std::optional<Value> temporalOfText(const QString& text)
{
    const Value t(text.trimmed());
    const bool hasTime = text.contains(u':');
    const bool hasDate = text.contains(u'-') || text.contains(u'/');
    if (hasDate && hasTime) {
        const QDateTime dt = t.toDateTime();
        if (dt.isValid())
            return Value(dt);
    } else if (hasDate) {
        const QDate d = t.toDate();
        if (d.isValid())
            return Value(d);
    } else if (hasTime) {
        const QTime tm = t.toTime();
        if (tm.isValid())
            return Value(tm);
    }
    return std::nullopt;
}

QString formatChecked(const Value& v, const QString& picture)
{
    // Null comes before the test for a blank picture and before any look at the type. Only a
    // fourth section gives it a text; otherwise it is empty.
    if (v.isNull()) {
        const QStringList sections = splitSections(picture);
        return sections.size() >= 4 ? literalText(sections[3]) : QString();
    }
    if (isBlank(picture))
        return v.toString();
    if (picture.trimmed().compare(QStringLiteral("[general]"), Qt::CaseInsensitive) == 0)
        return generalText(v);

    // Stays empty when the picture does not suit the value; the return at the end then shows the
    // value as it is.
    std::optional<QString> out;
    switch (v.type()) {
    case Type::Long:
    case Type::Decimal:
    case Type::Double: out = formatNumber(v, picture); break;
    case Type::Date:
    case Type::Time:
    case Type::DateTime: out = formatTemporal(v, picture); break;
    case Type::String:
        // Text is converted only to match the picture: "12.5" under "0.00" becomes "12.50", while
        // "abc" cannot be parsed and stays "abc".
        switch (pictureKind(picture)) {
        case PictureKind::Number:
            if (const auto d = Decimal::parse(v.asString()))
                out = formatNumber(Value(*d), picture);
            break;
        case PictureKind::Temporal:
            if (const auto t = temporalOfText(v.asString()))
                out = formatTemporal(*t, picture);
            break;
        case PictureKind::Other: break;
        }
        break;
    default: break;
    }
    return out ? *out : v.toString();
}

} // namespace

// Lets no exception out, so callers need no handler. If even the plain text cannot be made, the
// result is empty.
QString format(const Value& value, const QString& picture)
{
    try {
        return formatChecked(value, picture);
    } catch (...) {
        // A value too large for the picture's decimals: show it unformatted.
        try {
            return value.toString();
        } catch (...) {
            return QString();
        }
    }
}

} // namespace rt
