#pragma once

#include <QString>

namespace bizcore {

// A file or folder of the program folder the client started in (gs_path),
// whatever the current folder is now; existing names are found without
// regard to case.
QString tillPath(const QString& relative);

} // namespace bizcore
