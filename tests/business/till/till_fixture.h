#pragma once

// Shared by the till tests: the libraries loaded as the host loads them, a
// program folder, a database of schema and seed, scripted boxes.

#include "client/globals.h"
#include "client/startup.h"
#include "runtime/app/libraries.h"
#include "runtime/core/value.h"
#include "runtime/sql/transaction.h"
#include "tests/business/stock/stock_fixture.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_dialogs.h"

#include <QStringList>
#include <QtTest>
#include <memory>

namespace tilltest {

using stocktest::cell;
using stocktest::rows;
using tmpltest::loadLibraries;

class Fixture {
public:
    // withDatabase false: only the program folder (gs_path) and the boxes.
    bool setUp(bool withDatabase = true, bool demo = false)
    {
        if (!loadLibraries())
            return false;
        folder = std::make_unique<tarvo::test::ProgramFolder>();
        dialogs = std::make_unique<tarvo::test::ScriptedDialogs>();
        gs_path = folder->path();
        gs_msgtitle = QStringLiteral("送货单管理系统");
        if (withDatabase && !tarvo::test::freshDatabase(dbPath(), demo))
            return false;
        if (withDatabase) {
            startup::loadLanguageTable();
            startup::makeCaches();
            gv_lang = QStringLiteral("1");
        }
        return true;
    }
    void tearDown()
    {
        rt::sqlca().disconnect();
        dialogs.reset();
        folder.reset();
        gs_path.clear();
    }
    QString dbPath() const { return folder->filePath(QStringLiteral("Database/Database.mdb")); }

    std::unique_ptr<tarvo::test::ProgramFolder> folder;
    std::unique_ptr<tarvo::test::ScriptedDialogs> dialogs;
};

} // namespace tilltest
