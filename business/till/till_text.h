#pragma once

#include <QString>
#include <QStringView>

// One field of the till's tab-separated files (held sales, "PosSet.txt").
// A value may hold tabs, line breaks or quotes, which the line format cannot
// carry as they are: they travel as \t, \r, \n and \" (a backslash itself
// as \\). A file holds its texts so only when it carries the line
// kEscapedMark; an older file, and one whose texts need none of it, holds
// them as they are (a printer "\\srv\new" reads as written).
namespace bizcore::tilltext {

inline const QString kEscapedMark = QStringLiteral("#escaped");

// Whether the line format cannot carry v as it stands.
inline bool needsEscape(QStringView v)
{
    for (QChar c : v)
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == u'"')
            return true;
    return false;
}

inline QString escape(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '"': out += QStringLiteral("\\\""); break;
        default: out += c; break;
        }
    }
    return out;
}

inline QString unescape(QStringView v)
{
    if (!v.contains(u'\\'))
        return v.toString();
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c != u'\\' || i + 1 == v.size()) {
            out += c;
            continue;
        }
        switch (v[i + 1].unicode()) {
        case '\\':
            out += u'\\';
            ++i;
            break;
        case 't':
            out += u'\t';
            ++i;
            break;
        case 'r':
            out += u'\r';
            ++i;
            break;
        case 'n':
            out += u'\n';
            ++i;
            break;
        case '"':
            out += u'"';
            ++i;
            break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace bizcore::tilltext
