#pragma once

#include <QString>
#include <QStringView>

// One field of the till's tab-separated files (held sales, "PosSet.txt").
// A value may hold tabs, line breaks or quotes, which the line format cannot
// carry as they are: they travel as \t, \r, \n and \" (a backslash itself
// as \\). Reading turns them back; a backslash before anything else stays
// as it is, so the plain values of older files read unchanged.
namespace bizcore::tilltext {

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
