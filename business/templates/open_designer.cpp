#include "business/templates/open_designer.h"

#include "common/open_by_name.h"
#include "runtime/ui/window.h"

namespace bizcore {

// By class name: the designer lives in a library above this one.
void openDesigner(const QString& name, const QString& kind)
{
    if (brix::windowClassOrSay(QStringLiteral("w_edit")))
        rt::openWithObject(QStringLiteral("w_edit"), DesignRequest{name, kind});
}

} // namespace bizcore
