#pragma once

#include <QString>

namespace pos {

// The drawer of a demo shop's cashier after its sales: a float put in, cash
// taken out, a top-up and points, the shift handed over at the day's end;
// then a second day's deposit and top-up in a shift still open. Made through
// the service's own calls, as the till's windows make them.
bool makeDemoCash(const QString& shop, QString* error);

} // namespace pos
