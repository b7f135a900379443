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
    // One calendar conversion for the three parts, not one each.
    int y = 0, month = 0, day = 0;
    d.getDate(&y, &month, &day);
    if (y < 0 || y > 9999)
        return -1;
    const int ms = t.isValid() ? t.msecsSinceStartOfDay() : 0;
    auto two = [](char* p, int v) {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    };
    two(out, y / 100);
    two(out + 2, y % 100);
    out[4] = '-';
    two(out + 5, month);
    out[7] = '-';
    two(out + 8, day);
    out[10] = ' ';
    two(out + 11, ms / 3600000);
    out[13] = ':';
    two(out + 14, ms / 60000 % 60);
    out[16] = ':';
    two(out + 17, ms / 1000 % 60);
    return kMomentBytes;
}

} // namespace rt::sqlengine
