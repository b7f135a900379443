#pragma once

#include <QString>

namespace rt {

// The file name of the project's shared library "name" ("rt", "delivo",
// "rt_network", …) by its soname: "libtarvo-<name>.so.<major>", the name
// programs are linked against and the one every load by name opens.
QString libraryFile(const QString& name);

} // namespace rt
