#pragma once

// The chain demo as the console makes it: the chain's database with its
// two shops, then each shop's demo sales made as that shop's own login.

#include "tests/support/chain_database.h"

#include <QString>

extern "C" int tarvo_console_chain_demo_sales(const char* connect, const char* shop, char* error, int size);

namespace postest {

inline bool makeChainDemoSales(tarvo::test::ChainDatabase& chain, QString* why)
{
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
    return true;
}

} // namespace postest
