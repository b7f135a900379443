#include "runtime/core/functionhook.h"

#include "runtime/core/layoutstore.h"

namespace rt {

namespace {
// A function-local static: the resolver is installed from static
// initialisers of other files, whose order is not defined.
std::function<const GlobalFunction*(const QString&)>& functionResolver()
{
    static std::function<const GlobalFunction*(const QString&)> r;
    return r;
}
} // namespace

void setGlobalFunctionResolver(std::function<const GlobalFunction*(const QString& lowerName)> resolver)
{
    functionResolver() = std::move(resolver);
}

const GlobalFunction* findGlobalFunction(const QString& name)
{
    const auto& r = functionResolver();
    return r ? r(name.toLower()) : nullptr;
}

QString findLayoutText(const QString& name) { return LayoutStore::global().find(name); }

} // namespace rt
