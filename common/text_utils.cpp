#include "common/text_utils.h"

#include "runtime/core/decimal.h"
#include "runtime/core/error.h"
#include "runtime/core/limits.h"
#include "runtime/core/textfile.h"

QStringList f_split(const rt::Value& ps_allchar, const rt::Value& ps_char)
{
    QStringList pieces;
    if (ps_allchar.isNull())
        return pieces;
    const QString text = ps_allchar.toString();
    const QString sep = ps_char.isNull() ? QString() : ps_char.toString();
    if (sep.isEmpty()) {
        if (!text.isEmpty())
            pieces << text;
        return pieces;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = text.indexOf(sep, from);
        if (p < 0)
            break;
        pieces << text.mid(from, p - from);
        from = p + sep.size();
    }
    if (from < text.size())
        pieces << text.mid(from);
    return pieces;
}

int f_strtofile(const rt::Value& ls_str, const rt::Value& ls_file)
{
    if (!ls_str.isNull() && !ls_file.isNull())
        rt::appendLine(ls_file.toString(), ls_str.toString());
    return 1;
}

rt::Value f_replace(const rt::Value& ls_str, const rt::Value& ls_a, const rt::Value& ls_b)
{
    if (ls_str.isNull() || ls_a.isNull())
        return ls_str;
    QString text = ls_str.toString();
    const QString a = ls_a.toString();
    if (a.isEmpty())
        return ls_str;
    qsizetype p = text.indexOf(a);
    if (p < 0)
        return ls_str;
    if (ls_b.isNull())
        return rt::Value();
    const QString b = ls_b.toString();
    // While the text shrinks, searching again from just before the
    // replacement finds what searching from the first character would: no
    // occurrence ends before the one just replaced.
    const bool rescan = b.size() < a.size();
    while (p >= 0) {
        // A replacement longer than what it replaces grows the text with
        // every occurrence: f_replace(space(n), ' ', space(n)) is n².
        if (text.size() - a.size() + b.size() > rt::MaxTextLength)
            throw rt::RuntimeError(rt::textTooLong(u"f_replace()"));
        text.replace(p, a.size(), b);
        const qsizetype from = rescan ? qMax<qsizetype>(0, p - a.size() + 1) : p + b.size();
        p = text.indexOf(a, from);
    }
    return text;
}

namespace {

// Width of one character at the given font size, in the unit of the column width.
rt::Decimal charWidth(qint64 font, bool narrow)
{
    switch (font) {
    case 8: return rt::Decimal::fromParts(narrow ? 2740 : 5555, 2);
    case 9: return rt::Decimal::fromParts(narrow ? 2740 : 6173, 2);
    case 10: return rt::Decimal::fromParts(narrow ? 3225 : 6250, 2);
    case 11: return rt::Decimal::fromParts(narrow ? 3703 : 7142, 2);
    case 12: return rt::Decimal::fromParts(narrow ? 3740 : 7692, 2);
    default: return rt::Decimal::fromParts(0, 2);
    }
}

} // namespace

QString f_zdzh(const rt::Value& ls_str, const rt::Value& ll_font, const rt::Value& ll_collen)
{
    if (ls_str.isNull())
        return {};
    const QString text = ls_str.toString();
    const bool hasFont = !ll_font.isNull();
    const qint64 font = ll_font.toLong();
    const bool hasWidth = !ll_collen.isNull();
    const rt::Decimal colLen(ll_collen.toLong());
    QString result;
    result.reserve(text.size() + text.size() / 8);
    rt::Decimal line = rt::Decimal::fromParts(0, 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the BMP is one wide character; a break never splits its pair.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (hasFont)
            line += charWidth(font, text[i].unicode() < 128);
        if (hasWidth && line >= colLen) {
            result += QStringLiteral("\r\n");
            line = rt::Decimal::fromParts(0, 2);
        }
        result += text[i];
        if (pair)
            result += text[++i];
    }
    return result;
}
