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
    // The templates' lock is read before the question, a trip of its own,
    // so that a lock set while the list is open holds.
    static const char* const kTemplateLock = "the templates' lock is read before the question";
    static const QList<KnownOver> known{
        {QStringLiteral("shop 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("shop 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制"), 3, kTemplateLock},
        {QStringLiteral("office 基础资料/w_djsj 复制 again"), 3, kTemplateLock},
    };
    return known;
}

} // namespace postest
