/*
 * Joins prefix, name and TARVO_SOVERSION, a string literal, into one file name.
 */
#include "runtime/core/libraryfile.h"

namespace rt {

QString libraryFile(const QString& name)
{
    return QStringLiteral("libtarvo-") + name + QStringLiteral(".so." TARVO_SOVERSION);
}

} // namespace rt
