#pragma once

// The chain demo as the console makes it, in a program folder of its own:
// the chain's database with its two shops, then each shop's demo sales made
// as that shop's own login; the owner's connection to look at it.

#include "client/globals.h"
#include "runtime/sql/transaction.h"
#include "tests/business/templates/templates_fixture.h"
#include "tests/support/chain_database.h"
#include "tests/support/program_folder.h"

#include <QString>

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);

namespace postest {

class ChainDemo {
public:
    ~ChainDemo()
    {
        owner.disconnect();
        gs_path.clear();
    }
    bool make(QString* why)
    {
        if (!tmpltest::loadLibraries()) {
            *why = QStringLiteral("the libraries did not load");
            return false;
        }
        gs_path = folder.path();
        if (!chain.create(true, why))
            return false;
        for (const char* shop : {"1", "2"}) {
            char error[2048] = {0};
            if (!tarvo_console_chain_demo_sales(chain.shopParm(QString::fromLatin1(shop)).toUtf8().constData(), shop,
                                                error, int(sizeof error))) {
                *why = QStringLiteral("shop %1: %2").arg(QLatin1String(shop), QString::fromUtf8(error));
                return false;
            }
        }
        if (owner.connect(chain.ownerParm()) != 0) {
            *why = owner.sqlErrText();
            return false;
        }
        return true;
    }

    tarvo::test::ProgramFolder folder;
    tarvo::test::ChainDatabase chain;
    rt::Transaction owner; // the chain's owner looking, once made
};

} // namespace postest
