#pragma once

// A table that refuses inserts, on either engine: a save that fails midway.

#include "tests/pos/pos_fixture.h"
#include "tests/support/database.h"

namespace postest {

// From now on an insert into table fails: every one, or (with column) that
// of a row whose column holds value.
inline bool refuseInserts(const char* table, const char* column = nullptr, const char* value = nullptr)
{
    const QString t = QString::fromLatin1(table);
    if (tarvo::test::onServer()) {
        const QString cond = column ? QStringLiteral("NEW.%1 = '%2'").arg(QString::fromLatin1(column).toLower(),
                                                                           QString::fromUtf8(value))
                                    : QStringLiteral("true");
        return run(db(), QStringLiteral("CREATE FUNCTION fail_%1() RETURNS trigger AS $f$ BEGIN IF %2 THEN RAISE "
                                        "EXCEPTION 'refused'; END IF; RETURN NEW; END $f$ LANGUAGE plpgsql")
                             .arg(t.toLower(), cond))
            && run(db(), QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                                        "fail_%1()")
                             .arg(t.toLower()))
            && db().commit() == 0;
    }
    const QString when = column ? QStringLiteral(" WHEN NEW.%1 = '%2'").arg(QString::fromLatin1(column),
                                                                          QString::fromUtf8(value))
                                : QString();
    return run(db(), QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1%2 BEGIN SELECT RAISE(ABORT, 'refused'); "
                                    "END")
                         .arg(t, when))
        && db().commit() == 0;
}

} // namespace postest
