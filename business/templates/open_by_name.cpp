/*
 * Opens windows and dialogs known only by their class name, asking the class registry first, so
 * that an unknown name ends in a message box and not in an open call.
 */
#include "business/templates/open_by_name.h"

#include "client/globals.h"
#include "runtime/app/classregistry.h"
#include "runtime/app/dialogs.h"

namespace bizcore {

namespace {

bool registered(const QString& className)
{
    const rt::ClassEntry* entry = rt::ClassRegistry::global().findClass(className);
    // An entry of another kind counts as missing too, since only a window can be opened here.
    if (entry && entry->kind == rt::ClassKind::Window)
        return true;
    rt::messageBox(gs_msgtitle, QStringLiteral("该功能暂未提供！") + QStringLiteral("（") + className + QStringLiteral("）"));
    return false;
}

} // namespace

rt::WindowRef openByName(const QString& className, const rt::Value& parm, rt::Window* parent)
{
    if (!registered(className))
        return {};
    return rt::openWithParm(className, parm, parent);
}

bool openDialogByName(const QString& className, const rt::Value& parm)
{
    if (!registered(className))
        return false;
    rt::openWithParm(className, parm);
    return true;
}

} // namespace bizcore
