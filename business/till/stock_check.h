#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace rt {
class DataStore;
}

namespace bizcore {

// The tills' stock check before checkout: the first product whose lines of
// one key (the columns given) together sell more than the stock the first
// of them was entered with (kc), by its name trimmed; nullopt when none
// does. A key without a stock figure never fails.
std::optional<QString> overStock(const rt::DataStore& lines, const QStringList& keyColumns);

} // namespace bizcore
