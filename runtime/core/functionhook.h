#pragma once

#include "runtime/core/value.h"

#include <QList>
#include <QString>
#include <functional>

namespace rt {

// Global functions are registered by the client libraries (module app) but
// called from layout expressions too (module dw), which must not depend on
// app. app installs the resolvers below; dw asks through them.
using GlobalFunction = std::function<Value(const QList<Value>&)>;

// The resolver receives the name in small letters and returns the function,
// or nullptr when no library registered it. The pointer stays valid until
// the registry is cleared.
void setGlobalFunctionResolver(std::function<const GlobalFunction*(const QString& lowerName)> resolver);
// Case-insensitive; nullptr when unknown or no resolver is installed.
const GlobalFunction* findGlobalFunction(const QString& name);

// Layouts (data-window objects) by name, for assigning a layout by name to a
// datastore: the text from LayoutStore::global() (where app registers the
// libraries' layouts), or a null QString. "library::name" reaches one
// library's own.
QString findLayoutText(const QString& name);

} // namespace rt
