#pragma once

// Shared by the tests of the till's dialogs, member services and reports:
// every client library registered, a fresh installation per test, scripted
// message boxes, and rows read back as "a|b|c" texts.

#include "client/globals.h"
#include "runtime/app/message.h"
#include "runtime/sql/transaction.h"
#include "tests/business/masterdata/masterdata_fixture.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/support/database.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace tilldlgtest {

using stocktest::cell;
using stocktest::rows;

// A fresh installation with scripted message boxes; gs_username is the
// cashier's display name.
struct Till {
    Till()
    {
        db = std::make_unique<clienttest::Installation>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_msgtitle = QStringLiteral("Kelmora");
        gs_userid = QStringLiteral("u1");
        gs_username = QStringLiteral("收银甲");
    }
    ~Till()
    {
        dialogs.reset();
        db.reset();
    }
    bool ok() const { return db->ok; }
    bool run(const QString& script) { return mdtest::run(*db, script); }
    QString dbPath() const { return db->folder.filePath(QStringLiteral("Database/Database.mdb")); }
    QStringList shown() const { return dialogs->messages().texts(); }

    std::unique_ptr<clienttest::Installation> db;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

// A second client on the same database.
struct SecondClient {
    explicit SecondClient(const Till& till) { ok = t.connect(tarvo::test::databaseParm(till.dbPath())) == 0; }
    rt::Transaction t;
    bool ok = false;
};

} // namespace tilldlgtest
