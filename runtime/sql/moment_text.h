#pragma once

#include <QDate>
#include <QTime>

namespace rt::sqlengine {

// "yyyy-mm-dd hh:mm:ss", the form every engine binds a moment in; written by
// hand because QDateTime::toString (or a printf) costs more than the rest of
// a bind. Into out (kMomentBytes), the bytes written; -1 for a year of other
// than four digits.
constexpr int kMomentBytes = 19;
inline int writeMoment(char* out, QDate d, QTime t)
{
    const int y = d.year();
    if (y < 0 || y > 9999)
        return -1;
    auto two = [](char* p, int v) {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    };
    two(out, y / 100);
    two(out + 2, y % 100);
    out[4] = '-';
    two(out + 5, d.month());
    out[7] = '-';
    two(out + 8, d.day());
    out[10] = ' ';
    two(out + 11, t.hour());
    out[13] = ':';
    two(out + 14, t.minute());
    out[16] = ':';
    two(out + 17, t.second());
    return kMomentBytes;
}

} // namespace rt::sqlengine
