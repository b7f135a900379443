#include "business/templates/open_by_name.h"

#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"

namespace bizcore {

rt::WindowRef openByName(const QString& className, const rt::Value& parm, rt::Window* parent)
{
    const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(className);
    if (!entry || entry->kind != rt::ClassKind::Window) {
        rt::messageBox(gs_msgtitle, QStringLiteral("该功能暂未提供！") + QStringLiteral("（") + className
                                        + QStringLiteral("）"));
        return {};
    }
    return rt::openWithParm(className, parm, parent);
}

} // namespace bizcore
