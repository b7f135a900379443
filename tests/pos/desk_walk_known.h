#pragma once

// The desk walk's roads over a goal today, from a program folder that learnt
// nothing: "road" (its name), "road #lock" (inside the shop's lock) or
// "road #later" (the first use dearer than the later one), the figure
// measured and why it is over. A road fails when it grows past its figure;
// one over and not here fails at once.

#include <QList>
#include <QString>

namespace postest {

struct KnownOver {
    QString road;
    qint64 figure = 0;
    const char* why = "";
};

inline const QList<KnownOver>& knownOverRoads()
{
    static const QList<KnownOver> known{};
    return known;
}

} // namespace postest
