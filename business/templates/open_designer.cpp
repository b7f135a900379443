#include "business/templates/open_designer.h"

#include "common/open_by_name.h"
#include "runtime/ui/window.h"

namespace bizcore {

// By class name: the designer lives in a library above this one.
void openDesigner(const QString& name, const QString& kind, const QString& base, rt::Window* parent)
{
    if (brix::windowClassOrSay(QStringLiteral("w_edit")))
        rt::openWithObject(QStringLiteral("w_edit"), DesignRequest{name, kind, base}, parent);
}

} // namespace bizcore
