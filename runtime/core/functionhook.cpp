#include "runtime/core/functionhook.h"

namespace rt {

namespace {
// Function-local statics: the resolvers are installed from static
// initialisers of other files, whose order is not defined.
std::function<const GlobalFunction*(const QString&)>& functionResolver()
{
    static std::function<const GlobalFunction*(const QString&)> r;
    return r;
}
std::function<QString(const QString&)>& layoutResolver()
{
    static std::function<QString(const QString&)> r;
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

void setLayoutResolver(std::function<QString(const QString& lowerName)> resolver)
{
    layoutResolver() = std::move(resolver);
}

QString findLayoutText(const QString& name)
{
    const auto& r = layoutResolver();
    return r ? r(name.toLower()) : QString();
}

} // namespace rt
