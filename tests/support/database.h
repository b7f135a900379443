#pragma once

#include <QString>

namespace tarvo::test {

// A database file built from the project's db/ scripts (schema and seed, and
// with demo the demo firm), with rt::sqlca() connected to it. An existing
// file at that path is replaced; sqlca() is disconnected first. The scripts
// run once per process; later calls copy that result. False (with a warning
// naming the failure) when the scripts fail or the connect does.
bool freshDatabase(const QString& file, bool demo = false);

} // namespace tarvo::test
