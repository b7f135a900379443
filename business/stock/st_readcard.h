#pragma once

#include <QString>

// One identity-card reading, the texts exactly as the reader delivers them.
struct st_readcard {
    QString name;
    QString sex;
    QString nation;
    QString birth;
    QString idno;
    QString addr;
    QString issue;
    QString beginterm;
    QString endterm;
    QString newaddr;
};
