#pragma once

#include <QString>

namespace pos {

// A chain demo shop's first trading day (a walk-in paying cash, a member
// paying by card, a serial-numbered item paid by WeChat, a member leaving
// part owed), stored through the till's save as that shop, each receipt
// printed once, on rt::sqlca() connected as the shop's login (or to the
// chain's file). The first failure stops it, naming the step. The console
// reaches it through tarvo_console_chain_demo_sales.
bool makeDemoSales(const QString& shop, QString* error = nullptr);

} // namespace pos
