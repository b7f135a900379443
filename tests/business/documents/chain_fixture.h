#pragma once

// A chain's database for the shop tests: shops "1" and "2" and the office,
// the test's rows written by the owner, rt::sqlca() connected as a shop's
// login (on the tests' server row-level security holds it to its rows; a
// file opens whole). Checks read everything through the owner.

#include "client/globals.h"
#include "runtime/sql/transaction.h"
#include "tests/support/chain_database.h"

#include <QString>
#include <QtDebug>
#include <memory>

namespace chaintest {

struct Chain {
    std::unique_ptr<tarvo::test::ChainDatabase> db;
    std::unique_ptr<rt::Transaction> owner;

    bool make(const char* rows)
    {
        rt::sqlca().disconnect();
        owner.reset();
        db = std::make_unique<tarvo::test::ChainDatabase>();
        QString why;
        if (!db->create(false, &why)) {
            qWarning().noquote() << why;
            return false;
        }
        owner = std::make_unique<rt::Transaction>();
        const bool made = owner->connect(db->ownerParm()) == 0
            && owner->executeScript(QString::fromUtf8(rows)) == 0 && owner->commit() == 0;
        if (!made)
            qWarning().noquote() << owner->sqlErrText();
        return made;
    }

    // The session of a shop (0: the chain's office).
    bool as(int shop)
    {
        rt::Transaction& t = rt::sqlca();
        t.disconnect();
        gv_regid = shop;
        const QString parm = shop == 0 ? db->officeParm() : db->shopParm(QString::number(shop));
        if (t.connect(parm) != 0) {
            qWarning().noquote() << t.sqlErrText();
            return false;
        }
        return true;
    }
};

} // namespace chaintest
